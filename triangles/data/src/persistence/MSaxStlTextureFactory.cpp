/*
 * Saves the textures of a mesh as "Texture" elements with binary blobs and builds them again when
 * read. MSaxStlTextureFactory walks the textures on writing and adds a new one for each "Texture"
 * tag on reading; MSaxStlTexture then handles the content of that one texture. Reading is spread
 * over many HandleTag calls, so counts, image sizes and triangle slots wait in members until the
 * "Data" element that needs them. The elements therefore depend on their order: triangle indices
 * before coordinates, layout and image size before data. InitAfterLoading finishes the texture
 * once its parameters are known.
 */
#include "triangles/data/persistence/MSaxStlTextureFactory.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"

#include <bit>
#include <cmath>
#include <limits>

namespace
{
using MSaxStlIO::FailRead;

bool IsStandard(MStlBase const& mesh)
{
    return mesh.GetHybrid().GetState() == MStlHybrid::Standard;
}

// The running number of a triangle in the active triangle numbering; 0xFFFFFFFF without one.
std::uint32_t TriangleNumber(MStlTriangle const* t)
{
    return t->GetOwnerKind() == 6 ? static_cast<std::uint32_t>(t->_GetOwnerValue()) : 0xFFFFFFFFu;
}

bool WriteFloat(MSAXWriter& writer, char const* tag, float value)
{
    return writer.WriteValue(tag, value, 8, false);
}

bool WriteDouble(MSAXWriter& writer, char const* tag, double value)
{
    return writer.WriteValue(tag, value, 17, false);
}

bool WriteLayout(MSAXWriter& writer, char const* dim, char const* type, std::uint64_t count)
{
    bool ok = writer.WriteValue("Dim", std::string(dim));
    // The call stands left of "&& ok" so that it runs even after an earlier failure; turned round,
    // the remaining elements would be skipped.
    ok = writer.WriteValue("DataType", std::string(type)) && ok;
    return MSaxStlIO::WriteUnsigned(writer, "Count", count) && ok;
}

// A float element; an unreadable one is a read error.
float ReadFloat(MSAXReader& reader, char const* tag)
{
    std::string const text = MSaxStlIO::Text(reader);
    char* end = nullptr;
    float const value = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so "1.5x" leaves end on the "x" and is
    // refused. Empty text needs its own test, since end then points at the terminator and would
    // pass. "inf" and "nan" do parse; callers that cannot use them must test for finiteness.
    if (text.empty() || end == nullptr || *end != '\0')
        FailRead(std::string("Texture: unreadable \"") + tag + "\" \"" + text + "\"");
    return value;
}

bool ReadDouble(MSAXReader& reader, double& value)
{
    std::string const text = MSaxStlIO::Text(reader);
    char* end = nullptr;
    double const v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0')
        return false;
    value = v;
    return true;
}

bool ReadFlag(MSAXReader& reader, char const* tag)
{
    bool value = false;
    if (!MSaxStlIO::ReadBool(reader, value))
        FailRead(std::string("Texture: unreadable \"") + tag + "\"");
    return value;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The factory persister

bool MSaxStlTextureFactory::Write(MSAXWriter& writer) const
{
    MStlBase* mesh = m_object;
    MStlTextureFactory* factory = mesh != nullptr ? mesh->GetTextureFactory() : nullptr;
    // Having no mesh, no factory or no textures counts as success, and then no "Textures" element
    // appears at all.
    if (factory == nullptr)
        return true;
    std::vector<MStlTexture*> const textures = factory->GetTextures();
    if (textures.empty())
        return true;
    // Has to stay alive throughout the loop: TriangleNumber reads the active numbering, and
    // _WriteNumbers stores the result for a Standard mesh.
    MStlBaseSetTriangleIndices numbering(mesh, true);
    bool ok = writer.WriteStartTag("Textures");
    for (MStlTexture* texture : textures)
    {
        // Textures without triangles are left out, so of three textures with one empty only two
        // come back on reading.
        if (texture->GetNumTriangles() == 0)
            continue;
        ok = writer.WriteStartTag("Texture") && ok;
        ok = MSaxStlTexture(texture, mesh, _options).Write(writer) && ok;
        ok = writer.WriteEndTag("Texture") && ok;
    }
    return writer.WriteEndTag("Textures") && ok;
}

bool MSaxStlTextureFactory::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_object == nullptr)
        return false;
    if (tag == "Textures")
        return true;
    if (tag == "Texture" && reader.GetParentTag(1) == "Textures")
    {
        // The texture joins the mesh before any of its content is read, and the helper fills it in
        // step by step. The helper is made with new because it must outlive this call: it carries
        // the counts and slots from one tag to the next.
        MStlTexture* texture = m_object->GetTextureFactory(true)->AddTexture();
        reader.PushTagHandlerHelper(new MSaxStlTexture(texture, m_object, _options));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// One texture: writing

MSaxStlTexture::MSaxStlTexture(MStlTexture* texture, MStlBase* mesh, MSaxStlTextureOptionsWrite const& options)
    : MSAXPersistHelper<MStlTexture>(texture), _mesh(mesh), _options(options)
{
}

// Expects "TriangleIndices" to be open. Triangle numbers and coordinate groups are parallel lists:
// group i belongs to number i, which is how _ReadCoordinates pairs them again. A blob that cannot
// be had ends the method at once with the current elements still open, so the caller has to give
// up as well.
bool MSaxStlTexture::_WriteNumbers(MSAXWriter& writer, std::vector<unsigned long> const& slots) const
{
    MStlTexture const& t = *m_object;
    std::string const name = MSaxStlIO::BlobName("textures_ox0x", &t);
    ISAXBlobWrite* blob = MSaxStlIO::RequestBlob(writer, name);
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return false;
    bool ok = true;
    {
        MSaxStlIO::Words32Out words(blob->GetOutputStream());
        // A Standard mesh stores the running numbers here, while slots holds mask indices that
        // serve only to look up the coordinates; both follow the order of GetTriangles. Otherwise
        // the slot itself is the stored number.
        if (IsStandard(*_mesh))
            for (MStlTriangle const* tri : t.GetTriangles())
                words.Put(TriangleNumber(tri));
        else
            for (unsigned long i : slots)
                words.Put(static_cast<std::uint32_t>(i));
        words.Flush();
        ok = words.IsGood();
    }
    ok = WriteLayout(writer, "1", "ulong", slots.size()) && ok;
    ok = writer.WriteValue("Data", blob) && ok;
    ok = writer.WriteEndTag("TriangleIndices") && ok;

    ok = writer.WriteStartTag("TextureCoordinates") && ok;
    ISAXBlobWrite* coordinates = MSaxStlIO::RequestBlob(writer, name);
    if (coordinates == nullptr || coordinates->GetOutputStream() == nullptr)
        return false;
    {
        MSaxStlIO::Words32Out words(coordinates->GetOutputStream());
        for (unsigned long i : slots)
        {
            MStlTextureCoordinatesEx const* e = t._GetCoordinatesEx(i);
            for (int k = 0; k < 3; ++k)
            {
                // Each float goes out as its bit pattern, 1.0 as 0x3F800000, in the order u0 v0 u1
                // v1 u2 v2. A slot without coordinates still gets six zero words; skipping it
                // would shift every later group to the wrong triangle.
                words.Put(std::bit_cast<std::uint32_t>(e != nullptr ? e->u[k] : 0.0f));
                words.Put(std::bit_cast<std::uint32_t>(e != nullptr ? e->v[k] : 0.0f));
            }
        }
        words.Flush();
        ok = words.IsGood() && ok;
    }
    ok = WriteLayout(writer, "6", "float", slots.size()) && ok;
    ok = writer.WriteValue("Data", coordinates) && ok;
    ok = writer.WriteEndTag("TextureCoordinates") && ok;

    TrevSDK::Common::ImageBitmap const& image = t.GetImage();
    ok = writer.WriteStartTag("Image") && ok;
    ok = MSaxStlIO::WriteUnsigned(writer, "Width", image.GetWidth()) && ok;
    ok = MSaxStlIO::WriteUnsigned(writer, "Height", image.GetHeight()) && ok;
    ok = WriteFloat(writer, "WidthOverHeight", image.GetAspect()) && ok;
    ok = writer.WriteStartTag("Pixels") && ok;
    ISAXBlobWrite* pixels = MSaxStlIO::RequestBlob(writer, name);
    if (pixels == nullptr || pixels->GetOutputStream() == nullptr)
        return false;
    {
        MSaxStlIO::Words32Out words(pixels->GetOutputStream());
        // Row by row with x running fastest: in an image 4 wide, pixel (1, 2) is word 2 * 4 + 1 =
        // 9. _ReadPixels fills the image in the same sequence. Only the low 32 bits of a pixel are
        // kept.
        for (std::uint64_t y = 0; y < image.GetHeight(); ++y)
            for (std::uint64_t x = 0; x < image.GetWidth(); ++x)
                words.Put(static_cast<std::uint32_t>(image.GetPixel(x, y)));
        words.Flush();
        ok = words.IsGood() && ok;
    }
    ok = WriteLayout(writer, "1", "ulong", image.GetWidth() * image.GetHeight()) && ok;
    ok = writer.WriteValue("Data", pixels) && ok;
    ok = writer.WriteEndTag("Pixels") && ok;
    return writer.WriteEndTag("Image") && ok;
}

// A failed element is remembered in ok while the rest are still written. Only a false from
// _WriteNumbers stops the writing early, because elements may then have been left open.
bool MSaxStlTexture::Write(MSAXWriter& writer) const
{
    if (m_object == nullptr || _mesh == nullptr)
        return false;
    MStlTexture& t = *m_object;
    bool ok = writer.RegisterReference(&t);
    ok = writer.WriteValue("Label", t.GetName()) && ok;
    ok = MSaxStlIO::WriteBool(writer, "Visible", t.IsVisible()) && ok;
    ok = MSaxStlIO::WriteBool(writer, "Selected", t.IsSelected()) && ok;
    ok = writer.WriteStartTag("TriangleIndices") && ok;
    if (_options.structureOnly)
        ok = writer.WriteEndTag("TriangleIndices") && ok;
    else
    {
        std::vector<unsigned long> slots;
        if (IsStandard(*_mesh))
            for (MStlTriangle const* tri : t.GetTriangles())
                slots.push_back(tri->GetMaskIndex());
        else
            slots = t.GetTriangleIndices();
        // Closes "TriangleIndices", then writes the coordinates and the image.
        if (!_WriteNumbers(writer, slots))
            return false;
    }
    ok = writer.WriteStartTag("TextureParameters") && ok;
    ok = WriteFloat(writer, "Offset0", t.GetOffset(0, true)) && ok;
    ok = WriteFloat(writer, "Offset1", t.GetOffset(1, true)) && ok;
    ok = WriteFloat(writer, "Scale0", t.GetScale(0)) && ok;
    ok = WriteFloat(writer, "Scale1", t.GetScale(1)) && ok;
    ok = WriteFloat(writer, "Rotation", t.GetRotation()) && ok;
    ok = MSaxStlIO::WriteBool(writer, "Tile", t.GetTileImage()) && ok;
    ok = MSaxStlIO::WriteUnsigned(writer, "Type", t.GetProjection()) && ok;
    ok = MSaxStlIO::WriteBool(writer, "KeepHeight", t.GetKeepRatio()) && ok;
    ok = WriteDouble(writer, "BitmapSizeX", t.GetBitmapSize(0)) && ok;
    ok = WriteDouble(writer, "BitmapSizeY", t.GetBitmapSize(1)) && ok;
    ok = writer.WriteEndTag("TextureParameters") && ok;
    if (MStlTextureParametersDisplacement const* d = t.GetParametersDisplacement())
    {
        ok = writer.WriteStartTag("ParametersDisplacement") && ok;
        ok = d->Write(writer) && ok;
        ok = writer.WriteEndTag("ParametersDisplacement") && ok;
    }
    if (MStlTextureParametersLabel const* l = t.GetParametersLabel())
    {
        ok = writer.WriteStartTag("ParametersLabel") && ok;
        ok = l->Write(writer) && ok;
        ok = writer.WriteEndTag("ParametersLabel") && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------------------
// One texture: reading

void MSaxStlTexture::_ReadNumbers(MSAXReader& reader)
{
    if (_count == 0)
        return;
    MStlTexture& t = *m_object;
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "TriangleIndices");
    bool const standard = IsStandard(*_mesh);
    // For a Standard mesh the stored numbers are positions in this array. A missing array counts
    // as zero triangles, so every number is refused before the array is used.
    MBlockArray<MStlTriangle*> const* array = standard ? _mesh->GetIndexed().GetTriangleArray() : nullptr;
    std::uint64_t const triangles = standard ? (array != nullptr ? array->size() : 0)
                                             : _mesh->GetHybrid().GetNumTriangles();
    MStlTextureCoordinates const zero;
    // "Count" comes from the file, so the reservation is capped by the mesh: a count of 4000000000
    // for 12 triangles reserves 12 entries.
    _numbers.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(_count, triangles)));
    MSaxStlIO::ReadRecords32(
        in, _count, 1, "TriangleIndices",
        [&](std::uint32_t const* v) {
            std::uint64_t const n = *v;
            // Valid numbers run from 0 to triangles - 1: with 12 triangles, 11 passes and 12 is a
            // read error. This also guards the array access below.
            if (n >= triangles)
                FailRead("TriangleIndices: the number " + std::to_string(n) + " names no triangle of the " +
                         std::to_string(triangles));
            bool added = false;
            unsigned long slot = 0;
            if (standard)
            {
                MStlTriangle* tri = (*array)[n];
                // Position n leads to the triangle, but its coordinates are looked up by mask
                // index, so that is what _numbers has to keep. The triangle is added with
                // placeholder coordinates, which _ReadCoordinates overwrites.
                slot = tri->GetMaskIndex();
                added = t.AddTriangle(tri, zero, true);
            }
            else
            {
                slot = static_cast<unsigned long>(n);
                added = t.AddTriangle(slot, zero, true);
            }
            if (!added)
                FailRead("TriangleIndices: triangle " + std::to_string(n) + " cannot carry a texture");
            // The position in _numbers equals the position in the blob, as a refused triangle ends
            // the reading; _ReadCoordinates depends on that to find the slot of group i.
            _numbers.push_back(slot);
            return true;
        },
        [](std::uint64_t) { return false; });
}

void MSaxStlTexture::_ReadCoordinates(MSAXReader& reader)
{
    if (_count == 0)
        return;
    // Needs the triangle indices to be read first. Fewer groups than triangles are accepted, and
    // the remaining triangles keep their placeholder; more would run past the end of _numbers.
    if (_count > _numbers.size())
        FailRead("TextureCoordinates: " + std::to_string(_count) + " coordinate groups for " +
                 std::to_string(_numbers.size()) + " triangles");
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "TextureCoordinates");
    std::int64_t const available = in.GetBlobSize();
    // A group is six floats of 4 bytes, 24 in all, so 100 bytes hold at most 4 groups. Dividing
    // the size instead of multiplying the count avoids an overflow and also keeps _count * 2 below
    // in range.
    if (available < 0 || _count > static_cast<std::uint64_t>(available) / 24u)
        FailRead("TextureCoordinates: \"Count\" " + std::to_string(_count) + " exceeds its data");
    std::size_t i = 0;
    // Six words per group, read as two records of three.
    std::uint32_t group[6];
    int half = 0;
    MSaxStlIO::ReadRecords32(
        in, _count * 2, 3, "TextureCoordinates",
        [&](std::uint32_t const* w) {
            // The first record brings u0 v0 u1 into group[0] to group[2], the second v1 u2 v2 into
            // group[3] to group[5]. Only when half reaches 2 is the group complete, and half goes
            // back to 0.
            for (int k = 0; k < 3; ++k)
                group[half * 3 + k] = w[k];
            if (++half < 2)
                return true;
            half = 0;
            // A slot without coordinate storage drops its group, yet i still moves on; otherwise
            // the following groups would land on the wrong triangles.
            if (MStlTextureCoordinatesEx* e = m_object->_GetCoordinatesEx(_numbers[i]))
                for (int k = 0; k < 3; ++k)
                {
                    e->u[k] = std::bit_cast<float>(group[2 * k]);
                    e->v[k] = std::bit_cast<float>(group[2 * k + 1]);
                }
            ++i;
            return true;
        },
        [](std::uint64_t) { return false; });
}

void MSaxStlTexture::_ReadPixels(MSAXReader& reader)
{
    if (_width == 0 || _height == 0)
        return;
    if (_width > std::numeric_limits<std::uint64_t>::max() / _height)
        FailRead("Pixels: " + std::to_string(_width) + " x " + std::to_string(_height) + " pixels overflow");
    std::uint64_t const count = _width * _height;
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "Pixels");
    std::int64_t const available = in.GetBlobSize();
    // Four bytes per pixel: 100 x 50 pixels need 20000 bytes. This is checked before Create, so
    // sizes that the data cannot back do not reach the allocation.
    if (available < 0 || count > static_cast<std::uint64_t>(available) / 4u)
        FailRead("Pixels: " + std::to_string(_width) + " x " + std::to_string(_height) +
                 " pixels exceed the data of the image");
    TrevSDK::Common::ImageBitmap& image = m_object->GetImage();
    image.Create(static_cast<unsigned long>(_width), static_cast<unsigned long>(_height));
    float const fallback = static_cast<float>(static_cast<double>(_width) / static_cast<double>(_height));
    // A ratio that is zero, negative, infinite or not a number is replaced by width over height,
    // 2.0 for 200 x 100. NaN already fails the first comparison.
    image.SetAspect(_aspect > 0.0f && std::isfinite(_aspect) ? _aspect : fallback);
    std::uint64_t* pixels = image.GetPixels();
    std::uint64_t i = 0;
    MSaxStlIO::ReadRecords32(
        in, count, 1, "Pixels",
        [&](std::uint32_t const* w) {
            pixels[i++] = *w;
            return true;
        },
        [](std::uint64_t) { return false; });
}

bool MSaxStlTexture::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_object == nullptr || _mesh == nullptr)
        return false;
    MStlTexture& t = *m_object;
    MStlBaseTriangleIndexedAccess access(_mesh, true, true);
    std::string const parent = reader.GetParentTag(1);
    if (tag == "Label")
    {
        std::string name;
        reader.ReadValue(name);
        t.SetName(name);
        return true;
    }
    if (tag == "Visible")
    {
        t._visible = ReadFlag(reader, "Visible");
        return true;
    }
    if (tag == "Selected")
    {
        t._selected = ReadFlag(reader, "Selected");
        return true;
    }
    if (tag == "TriangleIndices" || tag == "TextureCoordinates" || tag == "Image" || tag == "Pixels" ||
        tag == "TextureParameters")
        return true;
    if (parent == "TriangleIndices" || parent == "TextureCoordinates" || parent == "Pixels")
    {
        char const* type = parent == "TextureCoordinates" ? "float" : "ulong";
        std::int64_t const dim = parent == "TextureCoordinates" ? 6 : 1;
        if (tag == "DataType" || tag == "Dim")
            return MSaxStlIO::CheckLayout(tag, reader, type, dim).value_or(false);
        if (tag == "Count")
        {
            // Pixels are counted from width times height instead, and _count is left alone.
            if (parent == "Pixels")
                return true;
            MSaxStlIO::ReadCount(reader, _count, parent);
            return true;
        }
        if (tag == "Data")
        {
            if (parent == "TriangleIndices")
                _ReadNumbers(reader);
            else if (parent == "TextureCoordinates")
                _ReadCoordinates(reader);
            else
            {
                _ReadPixels(reader);
                return false;
            }
        }
        return true;
    }
    if (parent == "Image")
    {
        if (tag == "Width" || tag == "Height")
        {
            std::uint64_t value = 0;
            if (!MSaxStlIO::ReadUnsigned(reader, value))
                FailRead("Image: unreadable \"" + tag + "\"");
            (tag == "Width" ? _width : _height) = value;
            return true;
        }
        if (tag == "WidthOverHeight")
        {
            _aspect = ReadFloat(reader, "WidthOverHeight");
            return true;
        }
        return false;
    }
    if (parent == "TextureParameters")
    {
        // The comparison serves as the index: false is 0 and true is 1, so "Offset1" goes to
        // _offset[1]. Scales and bitmap sizes are placed likewise.
        if (tag == "Offset0" || tag == "Offset1")
            t._offset[tag == "Offset1"] = ReadFloat(reader, tag.c_str());
        else if (tag == "Scale0" || tag == "Scale1")
        {
            // A scale read as 0 or not finite stays 1: it would divide every stored coordinate.
            float const s = ReadFloat(reader, tag.c_str());
            t._scale[tag == "Scale1"] = s != 0.0f && std::isfinite(s) ? s : 1.0f;
        }
        else if (tag == "Rotation")
            t._rotation = ReadFloat(reader, "Rotation");
        else if (tag == "Tile")
            t._tile = ReadFlag(reader, "Tile");
        else if (tag == "KeepHeight")
            t._keepRatio = ReadFlag(reader, "KeepHeight");
        else if (tag == "Type")
        {
            std::uint64_t type = 0;
            if (!MSaxStlIO::ReadUnsigned(reader, type) || type > 0xFFFFFFFFu)
                FailRead("TextureParameters: unreadable \"Type\"");
            t._projection = static_cast<MStlTexture::MProjection>(type);
        }
        else if (tag == "BitmapSizeX" || tag == "BitmapSizeY")
        {
            int const axis = tag == "BitmapSizeY";
            double size = 0.0;
            // A size that is not positive and finite counts as not read.
            bool const read = ReadDouble(reader, size) && size > 0.0 && std::isfinite(size);
            // A refused size leaves the stored one unchanged, and the flag for that axis tells
            // InitAfterLoading that it is still missing.
            if (read)
                t._bitmapSize[axis] = size;
            (axis == 0 ? _sizeURead : _sizeVRead) = read;
        }
        else
            return false;
        return true;
    }
    if (tag == "ParametersDisplacement")
    {
        reader.PushTagHandler(t.GetParametersDisplacement(true));
        return true;
    }
    if (tag == "ParametersLabel")
    {
        reader.PushTagHandler(t.GetParametersLabel(true));
        return true;
    }
    return false;
}

// HandleTag writes offsets, scales and the like straight into the fields, so InvalidateParams is
// called here, after all parameters are in. One missing or unusable bitmap size is enough to
// trigger the automatic update; with both read, that update is not made.
void MSaxStlTexture::InitAfterLoading()
{
    if (m_object == nullptr)
        return;
    m_object->InvalidateParams();
    if (!_sizeURead || !_sizeVRead)
        m_object->AutoUpdateForAreaPerservation(true);
}
