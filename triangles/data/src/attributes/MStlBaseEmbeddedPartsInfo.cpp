/*
 * Records which triangles of a mesh belong to embedded parts, with a two-bit value per surface
 * and, once needed, a two-bit value per triangle that can override it. The info object owns the
 * parts and listens to its mesh: it passes values on when a triangle's state is copied, rebuilds
 * the parts on a copied mesh through the cloner, and clears itself when the mesh is cleared or
 * destroyed. Saving and loading store one byte per triangle in persisted order, so writer and
 * reader must both take that order from PersistedOrder.
 */
#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"

#include "persistence/MSaxStlIO.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/persistence/MStlCloner.h"

#include <algorithm>
#include <vector>

namespace
{
// The mask indices of the triangles in persisted order: in standard storage the mesh's triangle
// numbering, in compact and on-disk storage the indices 0 to the triangle count minus one.
std::vector<unsigned long> PersistedOrder(MStlBase& mesh)
{
    std::vector<unsigned long> order;
    if (MSaxStlIO::IsStandard(mesh))
    {
        // Set up before the array is fetched and kept until the block ends, so that the numbering
        // is in use for as long as it is read.
        MStlBaseTriangleIndexedAccess access(&mesh, true, true);
        MBlockArray<MStlTriangle*> const* array = mesh.GetIndexed().GetTriangleArray();
        if (array != nullptr)
        {
            order.reserve(array->size());
            // Position in the result is the place in the file, and the value is the mask index. An
            // order of {4, 0, 2} means that the first stored byte belongs to the triangle with
            // mask index 4.
            for (unsigned long i = 0; i < array->size(); ++i)
                order.push_back((*array)[i]->GetMaskIndex());
        }
        return order;
    }
    unsigned long const n = mesh.GetHybrid().GetNumTriangles();
    order.resize(n);
    for (unsigned long i = 0; i < n; ++i)
        order[i] = i;
    return order;
}

// Reads the content of "EmbeddedPartInfo": one part per "Part", its label from "Name" and its triangle
// values from "TriangleInfo".
class MStlBaseEmbeddedPartsInfoSax : public ISAXPersistHelper
{
public:
    explicit MStlBaseEmbeddedPartsInfoSax(MStlBaseEmbeddedPartsInfo* info) : _info(info) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Part")
        {
            // The new part stays current until the next "Part" tag, so the "Name" and
            // "TriangleInfo" that follow are applied to it.
            _part = _info->AddEmbeddedPart();
            return true;
        }
        // Content tags count only directly inside a "Part" and after a part has been made; _part
        // would otherwise be null below.
        if (_part == nullptr || reader.GetParentTag(1) != "Part")
            return false;
        if (tag == "Name")
        {
            std::string label;
            reader.ReadValue(label);
            _part->SetLabel(label);
            return true;
        }
        if (tag == "TriangleInfo")
        {
            _ReadTriangleInfo(reader);
            return false;
        }
        return false;
    }

private:
    // One byte per triangle of the mesh; a blob shorter than the mesh's triangles is a read error, checked
    // before anything is allocated.
    void _ReadTriangleInfo(MSAXReader& reader)
    {
        MStlBase& mesh = *_part->GetStl();
        // SetInfo writes to the mask without creating it, and it does not invalidate the cached
        // count, so both are done here first.
        _part->_CreateTriangleMask();
        _part->_InvalidateCount();
        std::vector<unsigned long> const order = PersistedOrder(mesh);
        if (order.empty())
            return;
        MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "EmbeddedPartInfo");
        int const available = in.GetBlobSize();
        if (available < 0 || static_cast<std::uint64_t>(available) < order.size())
            MSaxStlIO::FailRead("EmbeddedPartInfo: \"TriangleInfo\" holds " + std::to_string(available) +
                                " bytes for " + std::to_string(order.size()) + " triangles");
        // The buffer is capped at 1048576 bytes, so large meshes are read in pieces: 2500000
        // triangles take two full chunks and a last one of 402848 bytes.
        std::vector<char> bytes(std::min<std::size_t>(order.size(), 1u << 20));
        std::size_t done = 0;
        while (done < order.size())
        {
            int const chunk = static_cast<int>(std::min(bytes.size(), order.size() - done));
            if (in.ReadBuffer(bytes.data(), chunk) != chunk)
                MSaxStlIO::FailRead("EmbeddedPartInfo: \"TriangleInfo\" ends early");
            // The mask holds two bits per triangle, so the higher bits of a byte are dropped: a
            // stored 6 becomes 2.
            for (int i = 0; i < chunk; ++i)
                _part->SetInfo(order[done + static_cast<std::size_t>(i)],
                               static_cast<MStlBaseEmbeddedPartsInfo::eInfo>(bytes[i] & 3));
            done += static_cast<std::size_t>(chunk);
        }
    }

    MStlBaseEmbeddedPartsInfo* _info;
    MStlBaseEmbeddedPartsInfo::MPart* _part = nullptr;
};

MStlBaseEmbeddedPartsInfoSaxParser const g_embeddedPartsParser;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// MPart

MStlBaseEmbeddedPartsInfo::MPart::MPart(MStlBase* mesh)
    : _mesh(mesh), _surfaces(std::make_unique<MDataMaskBits<MStlSurface>>(mesh->GetMasks(), 2, 0)),
      _label(mesh->GetName() != nullptr ? mesh->GetName() : ""),
      _countValid(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "EmbeddedPart")
{
}

MStlBaseEmbeddedPartsInfo::MPart::~MPart() = default;

void MStlBaseEmbeddedPartsInfo::MPart::_CreateTriangleMask()
{
    // The initial value eAsSurface makes each triangle defer to its surface, so creating the mask
    // does not change which triangles are in the part.
    if (_triangles == nullptr)
        _triangles = std::make_unique<MDataMaskBits<MStlTriangle>>(_mesh->GetMasks(), 2, eAsSurface);
}

// Leaves a triangle that is already in the part as it is, including its flag: adding it again with
// another flag has no effect.
void MStlBaseEmbeddedPartsInfo::MPart::AddTriangle(MStlTriangle const& triangle, bool flag)
{
    bool current = false;
    if (HasTriangle(triangle, current))
        return;
    _CreateTriangleMask();
    _triangles->Set(triangle, flag ? eInPartFlagged : eInPart);
    _countValid.Invalidate();
}

// The triangle's own value is asked first; eNotInPart and the two in-part values settle the
// matter, and eAsSurface or a missing mask passes the question to the surface. So a triangle
// marked eNotInPart stays out even if its surface is in the part. The flag is written only when
// the result is true.
bool MStlBaseEmbeddedPartsInfo::MPart::HasTriangle(MStlTriangle const& triangle, bool& flag) const
{
    if (_triangles != nullptr)
    {
        unsigned char const v = _triangles->Get(triangle);
        if (v == eNotInPart)
            return false;
        if (v != eAsSurface)
        {
            flag = v == eInPartFlagged;
            return true;
        }
    }
    // A triangle that defers but has no surface is not in the part.
    MStlSurface const* surface = triangle.GetSurface();
    if (surface == nullptr)
        return false;
    unsigned char const s = _surfaces->Get(*surface);
    if (s == eNotInPart)
        return false;
    flag = s == eInPartFlagged;
    return true;
}

void MStlBaseEmbeddedPartsInfo::MPart::RemoveTriangle(MStlTriangle const& triangle)
{
    bool flag = false;
    if (!HasTriangle(triangle, flag))
        return;
    _CreateTriangleMask();
    // Stored as eNotInPart rather than eAsSurface, because the latter would let a surface in the
    // part bring the triangle straight back.
    _triangles->Set(triangle, eNotInPart);
    _countValid.Invalidate();
}

MStlBaseEmbeddedPartsInfo::eInfo MStlBaseEmbeddedPartsInfo::MPart::GetInfo(MStlTriangle const& triangle) const
{
    // Gives the raw value, which may be eAsSurface; use HasTriangle for actual membership. The
    // triangle mask must exist, since it is not checked here.
    return static_cast<eInfo>(_triangles->Get(triangle));
}

void MStlBaseEmbeddedPartsInfo::MPart::SetInfo(MStlTriangle const& triangle, eInfo const& value)
{
    // Needs the mask from _CreateTriangleMask and leaves the cached count alone, so a caller that
    // changes membership this way must also call _InvalidateCount. The overload taking an index
    // follows the same rules.
    _triangles->Set(triangle, static_cast<unsigned char>(value & 3));
}

MStlBaseEmbeddedPartsInfo::eInfo MStlBaseEmbeddedPartsInfo::MPart::GetInfo(unsigned long index) const
{
    return static_cast<eInfo>(_triangles->Get(index));
}

void MStlBaseEmbeddedPartsInfo::MPart::SetInfo(unsigned long index, eInfo const& value)
{
    _triangles->Set(index, static_cast<unsigned char>(value & 3));
}

MStlBaseEmbeddedPartsInfo::eInfo
MStlBaseEmbeddedPartsInfo::MPart::GetSurfaceInfo(MStlSurface const& surface) const
{
    return static_cast<eInfo>(_surfaces->Get(surface));
}

void MStlBaseEmbeddedPartsInfo::MPart::SetSurfaceInfo(MStlSurface const& surface, eInfo const& value)
{
    _surfaces->Set(surface, static_cast<unsigned char>(value & 3));
    // One surface value can decide for many triangles, namely those that defer to it, so the count
    // has to be taken again.
    _countValid.Invalidate();
}

// Counts on demand and keeps the result until it is invalidated. Flagged and unflagged triangles
// both count, whether they are in through their own value or through their surface.
unsigned long MStlBaseEmbeddedPartsInfo::MPart::GetNumTriangles() const
{
    if (_countValid.IsValid())
        return _count;
    unsigned long count = 0;
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        bool flag = false;
        if (HasTriangle(node->element, flag))
            ++count;
    });
    _count = count;
    _countValid.SetValidated();
    return _count;
}

// Copies the raw value, so a source that defers to its surface leaves the target deferring to its
// own surface, which may be a different one. Without a mask there is no own value to pass on.
void MStlBaseEmbeddedPartsInfo::MPart::CopyTriangleInfo(MStlTriangle const* from, MStlTriangle const* to)
{
    if (_triangles != nullptr && from != nullptr && to != nullptr)
        _triangles->Set(*to, _triangles->Get(*from));
}

// ---------------------------------------------------------------------------------------------------------
// The info

MStlBaseEmbeddedPartsInfo* MStlBaseEmbeddedPartsInfo::GetDependency(MStlBase* mesh, bool create)
{
    // The mesh is used without a check and must not be null.
    return mesh->GetDependencies().GetStlDependency<MStlBaseEmbeddedPartsInfo>(
        GetDepTypeIndex<MStlBaseEmbeddedPartsInfo>(mesh), create);
}

void MStlBaseEmbeddedPartsInfo::DeleteDependency(MStlBase* mesh)
{
    mesh->GetDependencies().DeleteStlDependency(GetDepTypeIndex<MStlBaseEmbeddedPartsInfo>(mesh));
}

MStlBaseEmbeddedPartsInfo::MStlBaseEmbeddedPartsInfo(MStlBase* mesh)
    : IStlDependencySax(mesh), MStlCallback(mesh)
{
    if (mesh == nullptr)
        return;
    _EnableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
    _EnableEvent(STL_EVENT_CLEARED);
    _EnableEvent(STL_EVENT_DESTROYED);
    _EnableEvent(STL_EVENT_COPIED);
}

MStlBaseEmbeddedPartsInfo::~MStlBaseEmbeddedPartsInfo()
{
    _Clear();
}

MStlBaseEmbeddedPartsInfo::MPart* MStlBaseEmbeddedPartsInfo::AddEmbeddedPart()
{
    // Parts are held by pointer, so the address returned here stays valid when later parts make
    // the vector grow.
    _parts.push_back(std::make_unique<MPart>(_mesh));
    return _parts.back().get();
}

// Switches only the copying of parts to a cloned mesh; the other events stay enabled.
void MStlBaseEmbeddedPartsInfo::EnableCloning(bool enable)
{
    if (_GetStl() == nullptr)
        return;
    if (enable)
        _EnableEvent(STL_EVENT_COPIED);
    else
        _DisableEvent(STL_EVENT_COPIED);
}

// Runs on the info of the new mesh and pulls the parts over from the source. It relies on the
// cloner that links the two meshes, and without one nothing is copied. Parts are added after those
// already present.
void MStlBaseEmbeddedPartsInfo::_OnClone(MStlBaseEmbeddedPartsInfo const& source)
{
    MStlBase* sourceMesh = source._mesh;
    MStlCloner* cloner = MStlCloner::GetCloner(sourceMesh, _mesh);
    if (cloner == nullptr || sourceMesh == nullptr)
        return;
    std::vector<MStlSurface*> surfaces;
    sourceMesh->GetMainFeature()->_CollectSurfaces(surfaces);
    for (auto const& from : source._parts)
    {
        MPart* to = AddEmbeddedPart();
        to->SetLabel(from->GetLabel());
        for (MStlSurface* surface : surfaces)
            if (MStlSurface* destination = cloner->GetTreeCopy()->GetDestination(surface, true))
                to->SetSurfaceInfo(*destination, from->GetSurfaceInfo(*surface));
        // If the source has no triangle values, the surface values copied above already describe
        // the part in full.
        if (!from->HasTriangleValues())
            continue;
        to->_CreateTriangleMask();
        sourceMesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (MStlTriangle* target = cloner->GetTargetTriangle(&node->element))
                to->SetInfo(*target, from->GetInfo(node->element));
        });
        // Needed because SetInfo does not invalidate the count itself.
        to->_InvalidateCount();
    }
}

void MStlBaseEmbeddedPartsInfo::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& p)
{
    switch (id)
    {
    case STL_EVENT_DESTROYED:
    case STL_EVENT_CLEARED:
        _Clear();
        break;
    case STL_EVENT_TRIANGLE_STATE_COPIED:
        // Both triangles must belong to this mesh, because the masks cover its elements alone.
        // Copies between meshes are handled by STL_EVENT_COPIED. The receiver is m_triangle and
        // the source m_triangle2.
        if (p.m_triangle != nullptr && p.m_triangle2 != nullptr &&
            p.m_triangle->GetStl() == p.m_triangle2->GetStl() && p.m_triangle->GetStl() == _mesh)
            for (auto const& part : _parts)
                part->CopyTriangleInfo(p.m_triangle2, p.m_triangle);
        break;
    case STL_EVENT_COPIED:
        if (p.m_stl != nullptr && p.m_stl != _mesh)
            if (MStlBaseEmbeddedPartsInfo* target = GetDependency(p.m_stl, true))
                target->_OnClone(*this);
        break;
    default:
        break;
    }
}

std::string MStlBaseEmbeddedPartsInfo::GetDependencyTagSax() const
{
    return "EmbeddedPartInfo";
}

bool MStlBaseEmbeddedPartsInfo::PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const&)
{
    reader.PushTagHandlerHelper(new MStlBaseEmbeddedPartsInfoSax(this));
    return true;
}

bool MStlBaseEmbeddedPartsInfo::WriteSax(MSAXWriter& writer, MSaxStlOptions const&) const
{
    bool ok = true;
    std::vector<unsigned long> order;
    bool ordered = false;
    for (auto const& part : _parts)
    {
        // The call stands before "&& ok" so that writing goes on after an earlier failure, while
        // the failure is still reported at the end.
        ok = writer.WriteStartTag("Part") && ok;
        ok = writer.WriteValue("Name", part->GetLabel()) && ok;
        if (part->HasTriangleValues())
        {
            // The order is built for the first part that has triangle values and then shared by
            // the later ones, so it is computed at most once and not at all if no part needs it.
            if (!ordered)
            {
                order = PersistedOrder(*_mesh);
                ordered = true;
            }
            ISAXBlobWrite* blob = writer.GetBlob();
            if (blob == nullptr || blob->GetOutputStream() == nullptr)
                return false;
            std::vector<char> bytes(order.size());
            // The byte at position i belongs to the triangle with mask index order[i]; the reader
            // puts it back through its own PersistedOrder, so mask indices may differ between the
            // saved and the loaded mesh.
            for (std::size_t i = 0; i < order.size(); ++i)
                bytes[i] = static_cast<char>(part->GetInfo(order[i]));
            if (!bytes.empty() && blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size())) !=
                                      static_cast<int>(bytes.size()))
                ok = false;
            ok = writer.WriteValue("TriangleInfo", blob) && ok;
        }
        ok = writer.WriteEndTag("Part") && ok;
    }
    return ok;
}

IStlDependencySax* MStlBaseEmbeddedPartsInfoSaxParser::_CreateDependency(MStlBase* mesh)
{
    // Attaches the info to the mesh if it has none, so that the parts being read have an owner.
    return MStlBaseEmbeddedPartsInfo::GetDependency(mesh, true);
}
