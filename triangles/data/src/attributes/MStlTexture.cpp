/*
 * Manages one texture on a mesh: which triangles it covers, their texture coordinates, its
 * placement and its border. The per-triangle entries live in the factory, looked up by triangle
 * index and texture, while this class keeps the count and cached lists. Coordinates are stored
 * normalised and without rotation, scale and offset; these are applied on reading and undone on
 * writing, so changing the placement touches no entry. Lists and border are rebuilt on request
 * after a change has marked them invalid, and the factory is asked to spread its own invalidity
 * before either flag is tested.
 */
#include "triangles/data/attributes/MStlTexture.h"

#include "triangles/data/attributes/MStlTextureBorder.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/attributes/MStlTextureParameters.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool IsStandard(MStlBase const* mesh)
{
    return mesh->GetHybrid().GetState() == MStlHybrid::Standard;
}
} // namespace

// Lets the border calculation treat the covered triangles as the inside of an area.
bool TextureBorderPredicate::IsInside(MStlTriangle const* triangle) const
{
    return texture->HasTriangle(triangle);
}

MStlTexture::MStlTexture(MStlBase* mesh, MStlTextureFactory* factory, bool temporary)
    : _mesh(mesh), _conditions(this), _temporary(temporary), _factory(factory)
{
    // Both sides start at one millimetre in internal units. They must not be zero, because
    // coordinates and offsets are divided by them.
    double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    _bitmapSize[0] = units;
    _bitmapSize[1] = units;
}

MStlTexture::~MStlTexture()
{
    if (_mesh != nullptr)
    {
        // The event goes out before any triangle is removed, so listeners can still query the
        // coverage. Temporary textures come and go without it.
        if (!_temporary)
        {
            MStlCallBackEventParameters p;
            p.m_texture = this;
            _mesh->_RaiseEvent(STL_EVENT_TEXTURE_DESTROYED, p);
        }
        if (_count > 0 && IsStandard(_mesh))
        {
            // Triangles are collected first and removed afterwards, so that the walk tests a
            // coverage that does not change under it.
            std::vector<MStlTriangle const*> covered;
            _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                if (HasTriangle(&node->element))
                    covered.push_back(&node->element);
            });
            for (MStlTriangle const* t : covered)
                RemoveTriangle(t);
        }
    }
    _mesh = nullptr;
    _UnregisterObject(this);
}

MStlTexture& MStlTexture::operator=(MStlTexture const& source)
{
    // Assignment copies the look of the texture only; mesh, covered triangles and their
    // coordinates stay those of the target.
    CopyImageProperties(source);
    return *this;
}

// ---------------------------------------------------------------------------------------------------------
// Coverage and coordinates

unsigned long MStlTexture::_IndexOf(MStlTriangle const* triangle) const
{
    return triangle->GetMaskIndex();
}

bool MStlTexture::HasTriangle(MStlTriangle const* triangle) const
{
    return triangle != nullptr && HasTriangle(_IndexOf(triangle));
}

bool MStlTexture::HasTriangle(unsigned long index) const
{
    // A zero count answers without asking the factory, so the count must already be raised when a
    // new entry is to be found.
    return _count != 0 && _factory->_GetTextureInfo(index, this) != nullptr;
}

MStlTextureCoordinatesEx* MStlTexture::_GetCoordinatesEx(MStlTriangle const* triangle) const
{
    return triangle != nullptr ? _GetCoordinatesEx(_IndexOf(triangle)) : nullptr;
}

MStlTextureCoordinatesEx* MStlTexture::_GetCoordinatesEx(unsigned long index) const
{
    return _count != 0 ? _factory->_GetTextureInfo(index, this) : nullptr;
}

bool MStlTexture::AddTriangle(MStlTriangle const* triangle, MStlTextureCoordinates const& c, bool normalised)
{
    if (triangle == nullptr)
        return false;
    // A triangle that is already covered counts as success, but its coordinates are left alone and
    // c is ignored. Use SetCoordinates to change them.
    if (HasTriangle(triangle))
        return true;
    if (_factory->_CreateTextureInfo(triangle, this) == nullptr)
        return false;
    // The count has to go up before SetCoordinates at the end, whose lookup finds nothing while it
    // is zero.
    ++_count;
    // A valid list is extended in place; an invalid one is left, since the next rebuild picks up
    // the new entry anyway.
    if (_listsValid)
        _triangles.push_back(triangle);
    _Announce();
    _InvalidateBorder();
    return SetCoordinates(triangle, c, normalised);
}

bool MStlTexture::AddTriangle(unsigned long index, MStlTextureCoordinates const& c, bool normalised)
{
    if (HasTriangle(index))
        return true;
    if (_factory->_CreateTextureInfo(index, this) == nullptr)
        return false;
    ++_count;
    if (_listsValid)
        _indices.push_back(index);
    _Announce();
    _InvalidateBorder();
    return SetCoordinates(index, c, normalised);
}

bool MStlTexture::RemoveTriangle(MStlTriangle const* triangle)
{
    return triangle != nullptr && RemoveTriangle(_IndexOf(triangle));
}

bool MStlTexture::RemoveTriangle(unsigned long index)
{
    // False means there was no entry to remove, and then count, lists and border stay untouched.
    if (!_factory->_RemoveTextureInfo(index, this))
        return false;
    _OnEntryDropped();
    _Announce();
    _InvalidateBorder();
    return true;
}

// Keeps count and lists in step after the factory has lost an entry. Finding the entry in a list
// would need a search, so the lists are marked for rebuilding instead. At zero the result is known
// to be empty, so they are cleared and valid at once.
void MStlTexture::_OnEntryDropped()
{
    if (_count > 0)
        --_count;
    _listsValid = false;
    if (_count == 0)
    {
        _triangles.clear();
        _indices.clear();
        _listsValid = true;
    }
}

bool MStlTexture::SetCoordinates(MStlTriangle const* triangle, MStlTextureCoordinates const& c, bool normalised)
{
    return triangle != nullptr && SetCoordinates(_IndexOf(triangle), c, normalised);
}

// Writes coordinates in the reverse order of GetCoordinates: first divide by the bitmap size, then
// undo the placement. With a size of 10 and no placement, u = 5 is stored as 0.5. Fails if the
// triangle is not covered.
bool MStlTexture::SetCoordinates(unsigned long index, MStlTextureCoordinates const& c, bool normalised)
{
    MStlTextureCoordinatesEx* entry = _GetCoordinatesEx(index);
    if (entry == nullptr)
        return false;
    MStlTextureCoordinates stored = c;
    if (!normalised)
    {
        float const su = static_cast<float>(_bitmapSize[0]);
        float const sv = static_cast<float>(_bitmapSize[1]);
        for (int k = 0; k < 3; ++k)
        {
            stored.u[k] /= su;
            stored.v[k] /= sv;
        }
    }
    _TransformInverse(stored);
    for (int k = 0; k < 3; ++k)
    {
        // A NaN is stored as 0 so that it cannot spread into later calculations; infinite values
        // are not caught here.
        entry->u[k] = std::isnan(stored.u[k]) ? 0.0f : stored.u[k];
        entry->v[k] = std::isnan(stored.v[k]) ? 0.0f : stored.v[k];
    }
    return true;
}

bool MStlTexture::GetCoordinates(MStlTriangle const* triangle, MStlTextureCoordinates& c, bool normalised) const
{
    return triangle != nullptr && GetCoordinates(_IndexOf(triangle), c, normalised);
}

bool MStlTexture::GetCoordinates(unsigned long index, MStlTextureCoordinates& c, bool normalised) const
{
    MStlTextureCoordinatesEx const* entry = _GetCoordinatesEx(index);
    if (entry == nullptr)
        return false;
    // Works on a copy, so the shift and placement below never reach the stored entry.
    MStlTextureCoordinates out = *entry;
    // For projection 1 a triangle lying wholly at negative u moves up by one: -0.25 becomes 0.75.
    // All three corners move together, which keeps its shape; with mixed signs nothing is shifted.
    if (_projection == 1 && out.u[0] < 0.0f && out.u[1] < 0.0f && out.u[2] < 0.0f)
        for (float& u : out.u)
            u += 1.0f;
    _Transform(out);
    if (!normalised)
    {
        float const su = static_cast<float>(_bitmapSize[0]);
        float const sv = static_cast<float>(_bitmapSize[1]);
        for (int k = 0; k < 3; ++k)
        {
            out.u[k] *= su;
            out.v[k] *= sv;
        }
    }
    c = out;
    return true;
}

// True when a normalised GetCoordinates would return the stored floats bit for bit. The sign of a
// zero offset matters: -0.0 minus +0.0 stays -0.0, but -0.0 minus -0.0 gives +0.0. The conditions
// must follow any change to _Transform.
bool MStlTexture::PresentsStoredCoordinates() const
{
    bool const plusZeroOffset =
        _offset[0] == 0.0f && _offset[1] == 0.0f && !std::signbit(_offset[0]) && !std::signbit(_offset[1]);
    return _projection != 1 && _rotation == 0.0f && _scale[0] == 1.0f && _scale[1] == 1.0f && plusZeroOffset;
}

// Rotates in a space where u is stretched by the image's aspect, so that a non-square image turns
// without shearing. With aspect 2 and 90 degrees, (1, 0) becomes (0, -2) up to rounding. The
// aspect must not be zero when there is a rotation.
void MStlTexture::_ApplyRotation(float& u, float& v, float r) const
{
    if (r == 0.0f)
        return;
    double const rad = static_cast<double>(r) * kPi / 180.0;
    float const s = static_cast<float>(std::sin(rad));
    float const co = static_cast<float>(std::cos(rad));
    float const a = _image.GetAspect();
    // Both results need the old u and v, so neither is overwritten until both are known.
    float const nu = (v * s + u * a * co) / a;
    float const nv = v * co - u * a * s;
    u = nu;
    v = nv;
}

// Exact counterpart of _ApplyRotation with the sine's sign swapped: in the same example (0, -2)
// goes back to (1, 0).
void MStlTexture::_ApplyInverseRotation(float& u, float& v, float r) const
{
    if (r == 0.0f)
        return;
    double const rad = static_cast<double>(r) * kPi / 180.0;
    float const s = static_cast<float>(std::sin(rad));
    float const co = static_cast<float>(std::cos(rad));
    float const a = _image.GetAspect();
    float const nu = (u * a * co - v * s) / a;
    float const nv = u * a * s + v * co;
    u = nu;
    v = nv;
}

void MStlTexture::_Transform(MStlTextureCoordinates& c) const
{
    // Most textures are neither rotated, scaled nor moved; the steps left out would give the same floats.
    if (_rotation != 0.0f)
        for (int k = 0; k < 3; ++k)
            _ApplyRotation(c.u[k], c.v[k], _rotation);
    bool const plusZeroOffset = _offset[0] == 0.0f && _offset[1] == 0.0f && !std::signbit(_offset[0]) &&
                                !std::signbit(_offset[1]);
    if (_scale[0] == 1.0f && _scale[1] == 1.0f && plusZeroOffset)
        return;
    for (int k = 0; k < 3; ++k)
    {
        // Scale comes before offset: with scale 2 and offset 0.5, a stored 0.75 is presented as
        // 1.0.
        c.u[k] = c.u[k] * _scale[0] - _offset[0];
        c.v[k] = c.v[k] * _scale[1] - _offset[1];
    }
}

// Undoes _Transform step by step from the end: add the offset, divide by the scale, then rotate
// back. For the numbers there, (1.0 + 0.5) / 2 gives 0.75 again. The scale must not be zero.
void MStlTexture::_TransformInverse(MStlTextureCoordinates& c) const
{
    for (int k = 0; k < 3; ++k)
    {
        c.u[k] = (c.u[k] + _offset[0]) / _scale[0];
        c.v[k] = (c.v[k] + _offset[1]) / _scale[1];
        _ApplyInverseRotation(c.u[k], c.v[k], _rotation);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Lists

std::vector<MStlTriangle const*> const& MStlTexture::GetTriangles() const
{
    // Must come before the flag is tested, so that a list the factory invalidates in this call is
    // rebuilt now and not handed out stale.
    _SpreadInvalidity();
    if (!_listsValid)
        _ValidateVector();
    return _triangles;
}

std::vector<unsigned long> const& MStlTexture::GetTriangleIndices() const
{
    _SpreadInvalidity();
    if (!_listsValid)
        _ValidateVector();
    return _indices;
}

void MStlTexture::_SpreadInvalidity() const
{
    if (_factory != nullptr)
        _factory->_SpreadInvalidity();
}

// Fills only the list that fits the storage: triangle pointers for standard storage, indices
// otherwise. The other one is left empty. Without a mesh or any covered triangle both are empty
// and count as valid.
void MStlTexture::_ValidateVector() const
{
    _triangles.clear();
    _indices.clear();
    if (_mesh != nullptr && _count != 0)
    {
        if (!IsStandard(_mesh))
        {
            unsigned long const n = _mesh->GetHybrid().GetNumTriangles();
            for (unsigned long i = 0; i < n; ++i)
                if (_factory->_GetTextureInfo(i, this) != nullptr)
                    _indices.push_back(i);
        }
        else
            _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                if (HasTriangle(&node->element))
                    _triangles.push_back(&node->element);
            });
    }
    _listsValid = true;
}

// Gives the covered triangles as indices whatever the storage, by reading the mask index where
// only pointers are listed.
std::vector<unsigned long> MStlTexture::_CoveredSlots() const
{
    std::vector<unsigned long> slots;
    if (_mesh == nullptr)
        return slots;
    if (IsStandard(_mesh))
        for (MStlTriangle const* t : GetTriangles())
            slots.push_back(t->GetMaskIndex());
    else
        slots = GetTriangleIndices();
    return slots;
}

void MStlTexture::InvalidateParams()
{
    _InvalidateBorder();
    _listsValid = false;
}

void MStlTexture::_InvalidateBorder()
{
    _borderValid = false;
    // The border object is emptied but kept, so a pointer obtained earlier stays allocated while
    // its content is gone until the next calculation.
    if (_border != nullptr)
        _border->ClearBorder();
}

void MStlTexture::_InvalidateTextures(MStlBase* mesh) const
{
    if (!_temporary && mesh != nullptr)
        mesh->InvalidateField(MStlValidity::Textures);
}

// ---------------------------------------------------------------------------------------------------------
// Image and placement

void MStlTexture::SetScale(int axis, float scale)
{
    // Zero is refused because _TransformInverse divides by the scale. The old scale stays in
    // force.
    if (scale == 0.0f || !std::isfinite(scale))
        return;
    // Size times scale stays constant: size 10 at scale 1 becomes size 5 at scale 2.
    _bitmapSize[axis] *= static_cast<double>(_scale[axis] / scale);
    _scale[axis] = scale;
    _Announce();
}

float MStlTexture::GetOffset(int axis, bool normalised) const
{
    return normalised ? _offset[axis] : static_cast<float>(static_cast<double>(_offset[axis]) * _bitmapSize[axis]);
}

void MStlTexture::SetOffset(int axis, float value, bool normalised)
{
    // The offset is kept as a fraction of the bitmap size, so a later change of that size also
    // changes the offset read back in internal units.
    _offset[axis] = normalised ? value : static_cast<float>(static_cast<double>(value) / _bitmapSize[axis]);
    _Announce();
}

void MStlTexture::SetRotation(float degrees)
{
    _rotation = degrees;
    _Announce();
}

void MStlTexture::SetTileImage(bool tile)
{
    _tile = tile;
    _Announce();
}

void MStlTexture::SetKeepRatio(bool keep)
{
    _keepRatio = keep;
    _Announce();
}

void MStlTexture::SetBitmapSize(double sizeU, double sizeV, bool keepScaled)
{
    double const sizes[2] = {sizeU, sizeV};
    for (int axis = 0; axis < 2; ++axis)
    {
        double const size = sizes[axis];
        // Written as a negation so that NaN is rejected too. Only the bad axis is skipped; the
        // other one is still set.
        if (!(size > 0.0) || !std::isfinite(size))
            continue;
        // Adjusts the scale against the size so that their product holds: going from 10 to 20 at
        // scale 1 gives quotient 2 and scale 0.5.
        if (keepScaled)
        {
            float const quotient = static_cast<float>(size / _bitmapSize[axis]);
            float const scale = _scale[axis] / quotient;
            if (scale != 0.0f && std::isfinite(scale))
            {
                double const old = _scale[axis];
                _scale[axis] = scale;
                _bitmapSize[axis] *= old / static_cast<double>(scale);
                _Announce();
            }
        }
        // Sets the exact size, also after the scaled branch, whose float steps may leave a
        // rounding error.
        _bitmapSize[axis] = size;
    }
    _Announce();
}

void MStlTexture::Select(bool selected)
{
    _selected = selected;
    _Announce();
    _InvalidateBorder();
}

void MStlTexture::SetVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    _Announce();
    if (_factory != nullptr)
        _factory->_InvalidateUntextured(1);
}

// Created on first demand only; without create the result is null for a texture that never had
// such parameters. The texture keeps ownership.
MStlTextureParametersDisplacement* MStlTexture::GetParametersDisplacement(bool create)
{
    if (create && _displacement == nullptr)
        _displacement = std::make_unique<MStlTextureParametersDisplacement>();
    return _displacement.get();
}

MStlTextureParametersLabel* MStlTexture::GetParametersLabel(bool create)
{
    if (create && _label == nullptr)
        _label = std::make_unique<MStlTextureParametersLabel>();
    return _label.get();
}

// Copies image, name, placement and parameters, but not coverage, selection or visibility. Stored
// coordinates do not change, so the target's triangles show them through the new placement.
void MStlTexture::CopyImageProperties(MStlTexture const& source)
{
    if (&source == this)
        return;
    _keepRatio = source._keepRatio;
    _name = source._name;
    _offset[0] = source._offset[0];
    _offset[1] = source._offset[1];
    _rotation = source._rotation;
    _scale[0] = source._scale[0];
    _scale[1] = source._scale[1];
    _tile = source._tile;
    _projection = source._projection;
    _bitmapSize[0] = source._bitmapSize[0];
    _bitmapSize[1] = source._bitmapSize[1];
    _image = source._image;
    // The values are copied into the target's own object, so the two textures share none. If the
    // source has no parameters, those of the target remain.
    if (source._displacement != nullptr)
        *GetParametersDisplacement(true) = *source._displacement;
    if (source._label != nullptr)
        *GetParametersLabel(true) = *source._label;
    // The event below is raised on the source's mesh, so it needs one; a temporary target is not
    // reported.
    if (_temporary || source._mesh == nullptr)
        return;
    MStlCallBackEventParameters p;
    p.m_stl = source._mesh;
    p.m_stl2 = _mesh;
    p.m_texture = const_cast<MStlTexture*>(&source);
    p.m_texture2 = this;
    // Raised last, so listeners see the target with all properties in place.
    source._mesh->_RaiseEvent(STL_EVENT_TEXTURE_IMAGE_COPIED, p);
}

// ---------------------------------------------------------------------------------------------------------
// Border

MStlSurfaceBorder* MStlTexture::GetBorderOfTexture()
{
    if (_mesh == nullptr)
        return nullptr;
    _SpreadInvalidity();
    if (!_borderValid)
        _CalculateBorder();
    return _border.get();
}

void MStlTexture::_CalculateBorder()
{
    if (_mesh == nullptr)
        return;
    if (_border == nullptr)
        _border = std::make_unique<MStlSurfaceBorder>(_mesh);
    // Walks all triangles of the main feature and lets the predicate pick the covered ones, so the
    // cost follows the size of the mesh and not that of the texture.
    MStlSurfaceList* main = _mesh->GetMainFeature();
    CreateBorderOfArea(MStlIteratorStlTriangle::Begin(main), MStlIteratorStlTriangle::End(main), _border.get(),
                       TextureBorderPredicate{this, _mesh});
    _borderValid = true;
}
