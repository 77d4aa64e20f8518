/*
 * Stores the textures of a mesh in the native file and restores them, as the plugin registered for
 * the type "StlTextures". Saving turns the triangles of a texture into numbers that do not depend
 * on memory addresses, then writes coordinates, pixels, placement and optional parameters in a
 * fixed order. Loading parses records into plain structures first and changes the mesh only after
 * parsing has succeeded. The write and read functions mirror one another field by field, so a
 * change to one side needs the same change on the other. Single textures and parameter blocks can
 * also be written and read on their own.
 */
#include "triangles/io/native/MStlFileIOPersist.h"

#include "native/NativeBody.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

#include <cstring>
#include <optional>

using namespace TrevSDK::Triangles::IO::Native;

namespace TextureRecords
{
struct TexturedTriangle
{
    // Position of the triangle in TriangleOrder for standard storage, or the hybrid's own triangle
    // index otherwise.
    std::uint64_t index = 0;
    MStlTextureCoordinates coordinates;
};

// One texture record as read, applied only once the whole section has been read.
struct TextureRecord
{
    std::string name;
    std::vector<TexturedTriangle> triangles;
    std::uint64_t width = 0, height = 0;
    std::vector<std::uint64_t> pixels;
    float offset[2] = {}, scale[2] = {}, rotation = 0;
    double bitmapSize[2] = {};
    bool tile = false, keepRatio = false, selected = false, visible = true;
    // An empty optional means the file's presence flag was false, and _Apply then leaves that
    // parameter block alone.
    std::optional<MStlTextureParametersLabel> label;
    std::optional<MStlTextureParametersDisplacement> displacement;
    // The registered identifier; 0 means that the texture was not registered when it was saved.
    std::uint64_t id = 0;
    std::uint32_t projection = 0;
};

void WriteDisplacement(Writer& out, MStlTextureParametersDisplacement const& d)
{
    out.Bool(d.m_enabled);
    out.I64(d.m_dispWhite);
    out.I64(d.m_dispBlack);
    out.I64(d.m_maxError);
    out.I64(d.m_minEdgeLength);
}

// Must read the fields in the order WriteDisplacement writes them, since the stream carries no
// field names.
void ReadDisplacement(Reader& in, MStlTextureParametersDisplacement& d)
{
    d.m_enabled = in.Bool();
    d.m_dispWhite = in.I64();
    d.m_dispBlack = in.I64();
    d.m_maxError = in.I64();
    d.m_minEdgeLength = in.I64();
}

void WriteLabel(Writer& out, MStlTextureParametersLabel const& l)
{
    out.Bool(l.m_enabled);
    out.LongString(l.m_template);
    out.LongString(l.m_font);
    out.Bool(l.m_bold);
    out.Bool(l.m_italic);
    out.Bool(l.m_underline);
    out.Bool(l.m_strikeout);
    out.I64(l.m_maxEdge);
    out.I64(l.m_height);
}

// Mirrors WriteLabel field for field; the strings have variable length, so one field out of step
// shifts what follows.
void ReadLabel(Reader& in, MStlTextureParametersLabel& l)
{
    l.m_enabled = in.Bool();
    l.m_template = in.LongString();
    l.m_font = in.LongString();
    l.m_bold = in.Bool();
    l.m_italic = in.Bool();
    l.m_underline = in.Bool();
    l.m_strikeout = in.Bool();
    l.m_maxEdge = in.I64();
    l.m_height = in.I64();
}

// Parses one record without touching a mesh. A short or damaged record leaves through
// NativeFormatError, which the callers turn into false.
TextureRecord ReadRecord(Reader& in)
{
    TextureRecord r;
    r.name = in.LongString();
    // A triangle takes 32 bytes: 8 for its index and 24 for three u and three v floats.
    std::uint64_t const count = in.Count(8 + 24);
    r.triangles.resize(static_cast<std::size_t>(count));
    for (TexturedTriangle& t : r.triangles)
    {
        t.index = in.U64();
        for (float& u : t.coordinates.u)
            u = in.F32();
        for (float& v : t.coordinates.v)
            v = in.F32();
    }
    r.width = in.U64();
    r.height = in.U64();
    // The pixel count is checked for overflow and against the frame before the bitmap is made.
    if (r.width != 0 && r.height > (in.Remaining() / 8) / r.width)
        Reader::Fail();
    // The product cannot overflow here, because the check above bounds it by the bytes left. With
    // 800 bytes remaining and a width of 10, the height may be at most 10. A width or height of 0
    // gives no pixels.
    r.pixels.resize(static_cast<std::size_t>(r.width * r.height));
    for (std::uint64_t& p : r.pixels)
        p = in.U64();
    r.offset[0] = in.F32();
    r.offset[1] = in.F32();
    r.scale[0] = in.F32();
    r.scale[1] = in.F32();
    r.rotation = in.F32();
    r.bitmapSize[0] = in.F64();
    r.bitmapSize[1] = in.F64();
    r.tile = in.Bool();
    r.keepRatio = in.Bool();
    r.selected = in.Bool();
    r.visible = in.Bool();
    // A flag precedes the optional block; emplace creates the structure only when the flag is set.
    if (in.Bool())
        ReadLabel(in, r.label.emplace());
    if (in.Bool())
        ReadDisplacement(in, r.displacement.emplace());
    r.id = in.U64();
    r.projection = in.U32();
    return r;
}
} // namespace TextureRecords

using namespace TextureRecords;

namespace
{
// Where a single record read may stop: a plugin frame's end while a plugin loads, else the file's end.
long long RecordLimit(MStlFileIO const& io)
{
    return io.GetReadLimit() > 0 ? io.GetReadLimit() : static_cast<long long>(io.GetFile()->SIZE());
}
} // namespace

void MStlTextureFileIO::WriteDisplacementParameters(MStlTextureParametersDisplacement const* parameters, MFile* file)
{
    Writer out(*file);
    WriteDisplacement(out, *parameters);
}

// Bounded by the file's size, since this call receives only a file and no plugin frame limit.
bool MStlTextureFileIO::ReadDisplacementParameters(MStlTextureParametersDisplacement* parameters, MFile* file)
{
    Reader in(*file, file->SIZE());
    // Parsing goes into a local, so the caller's parameters keep their old values when the read
    // fails.
    MStlTextureParametersDisplacement read;
    try
    {
        ReadDisplacement(in, read);
    }
    catch (NativeFormatError const&)
    {
        return false;
    }
    *parameters = read;
    return true;
}

void MStlTextureFileIO::WriteLabelParameters(MStlTextureParametersLabel const* parameters, MStlFileIO& io)
{
    Writer out(*io.GetFile());
    WriteLabel(out, *parameters);
}

// Stops at the limit RecordLimit picks, and on failure returns false with the caller's label
// unchanged.
bool MStlTextureFileIO::ReadLabelParameters(MStlTextureParametersLabel* parameters, MStlFileIO& io)
{
    Reader in(*io.GetFile(), RecordLimit(io));
    MStlTextureParametersLabel read;
    try
    {
        ReadLabel(in, read);
    }
    catch (NativeFormatError const&)
    {
        return false;
    }
    *parameters = read;
    return true;
}

// Builds the inverse of the triangle order, from mask slot to number. If the triangles in order
// have slots 5 and 2, the table has six entries: entry 5 is 0, entry 2 is 1 and the others are all
// ones, meaning no triangle. Outside standard storage it stays empty, as indices are written
// directly there.
std::vector<std::uint64_t> MStlTextureFileIO::_TriangleNumbers() const
{
    // Triangle numbers in triangle order, looked up by the triangles' mask slots.
    std::vector<std::uint64_t> index;
    if (m_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        std::vector<MStlTriangle*> const triangles = TriangleOrder(*m_mesh);
        for (std::size_t i = 0; i < triangles.size(); ++i)
        {
            unsigned long const slot = triangles[i]->GetMaskIndex();
            if (slot >= index.size())
                index.resize(slot + 1, ~std::uint64_t{0});
            index[slot] = i;
        }
    }
    return index;
}

void MStlTextureFileIO::Write(MStlTexture const* texture, MStlFileIO& io)
{
    std::vector<std::uint64_t> const index = _TriangleNumbers();
    _Write(texture, io, &index);
}

// The texture is changed only after the whole record has been parsed, so a false result leaves it
// as it was.
bool MStlTextureFileIO::Read(MStlTexture* texture, MStlFileIO& io)
{
    Reader in(*io.GetFile(), RecordLimit(io));
    TextureRecord record;
    try
    {
        record = ReadRecord(in);
    }
    catch (NativeFormatError const&)
    {
        return false;
    }
    _Apply(texture, record, _TriangleTable());
    return true;
}

std::vector<MStlTriangle*> MStlTextureFileIO::_TriangleTable() const
{
    // Other storage addresses triangles by index, so it needs no pointer table and gets an empty
    // one.
    return m_mesh->GetHybrid().GetState() == MStlHybrid::Standard ? TriangleOrder(*m_mesh)
                                                                   : std::vector<MStlTriangle*>();
}

bool MStlTextureFileIO::Save(MStlFileIO& io)
{
    Writer out(*io.GetFile());
    MStlTextureFactory const* factory = m_mesh->GetTextureFactory();
    // The flag separates a mesh without a texture factory from one whose factory holds no
    // textures; Load creates a factory only for the latter.
    out.Bool(factory != nullptr);
    if (factory == nullptr)
        return true;
    // Built once and shared by the textures, as building it walks the mesh's triangles.
    std::vector<std::uint64_t> const index = _TriangleNumbers();
    out.U64(factory->GetTextures().size());
    for (MStlTexture const* texture : factory->GetTextures())
        _Write(texture, io, &index);
    return io.GetFile()->GET_RESULT() == MFile::RESULT_OK;
}

void MStlTextureFileIO::_Write(MStlTexture const* texture, MStlFileIO& io, std::vector<std::uint64_t> const* index)
{
    Writer out(*io.GetFile());
    out.LongString(texture->GetName());
    texture->_SpreadInvalidity();
    texture->_ValidateVector();
    auto const coordinates = [&](MStlTextureCoordinatesEx const* c) {
        // Missing coordinates are written as zeros, so a triangle still fills the 24 bytes that
        // ReadRecord expects.
        for (int k = 0; k < 3; ++k)
            out.F32(c != nullptr ? c->u[k] : 0.0f);
        for (int k = 0; k < 3; ++k)
            out.F32(c != nullptr ? c->v[k] : 0.0f);
    };
    if (m_mesh->GetHybrid().GetState() != MStlHybrid::Standard)
    {
        std::vector<unsigned long> const& indices = texture->GetTriangleIndices();
        out.U64(indices.size());
        for (unsigned long i : indices)
        {
            out.U64(i);
            coordinates(texture->_GetCoordinatesEx(i));
        }
    }
    else
    {
        std::vector<MStlTriangle const*> const& triangles = texture->GetTriangles();
        out.U64(triangles.size());
        for (MStlTriangle const* t : triangles)
        {
            unsigned long const slot = t->GetMaskIndex();
            // A triangle without a number is written as all ones. On loading, that value is beyond
            // the mesh's triangle count, so _Apply passes over it while its coordinates are still
            // consumed.
            out.U64(slot < index->size() ? (*index)[slot] : ~std::uint64_t{0});
            coordinates(texture->_GetCoordinatesEx(t));
        }
    }
    TrevSDK::Common::ImageBitmap const& image = texture->GetImage();
    out.U64(image.GetWidth());
    out.U64(image.GetHeight());
    std::uint64_t const pixels = image.GetWidth() * image.GetHeight();
    for (std::uint64_t i = 0; i < pixels; ++i)
        out.U64(image.GetPixels()[i]);
    out.F32(texture->_offset[0]);
    out.F32(texture->_offset[1]);
    out.F32(texture->_scale[0]);
    out.F32(texture->_scale[1]);
    out.F32(texture->_rotation);
    out.F64(texture->_bitmapSize[0]);
    out.F64(texture->_bitmapSize[1]);
    out.Bool(texture->_tile);
    out.Bool(texture->_keepRatio);
    out.Bool(texture->_selected);
    out.Bool(texture->_visible);
    MStlTextureParametersLabel const* label = texture->GetParametersLabel();
    out.Bool(label != nullptr);
    if (label != nullptr)
        WriteLabel(out, *label);
    MStlTextureParametersDisplacement const* displacement = texture->GetParametersDisplacement();
    out.Bool(displacement != nullptr);
    if (displacement != nullptr)
        WriteDisplacement(out, *displacement);
    MRegisteredRecord<MStlTexture>* record = GetMapObject(texture);
    // Zero stands for an unregistered texture, so _Apply knows not to register it.
    out.U64(record != nullptr ? record->m_id.m_value : 0);
    out.U32(texture->_projection);
}

// Collects the records before asking for the factory, so a section that fails to parse adds no
// textures to the mesh. A false presence flag is a success with nothing to do.
bool MStlTextureFileIO::Load(MStlFileIO& io)
{
    Reader in(*io.GetFile(), io.GetReadLimit());
    std::vector<TextureRecord> records;
    try
    {
        if (!in.Bool())
            return true;
        // The smallest record is 86 bytes: name length 8, triangle count 8, bitmap size 16, five
        // floats 20, two doubles 16, four flags 4, two presence flags 2, identifier 8 and
        // projection 4.
        std::uint64_t const count = in.Count(8 + 8 + 16 + 20 + 16 + 4 + 2 + 8 + 4);
        for (std::uint64_t i = 0; i < count; ++i)
            records.push_back(ReadRecord(in));
    }
    catch (NativeFormatError const&)
    {
        return false;
    }
    MStlTextureFactory* factory = m_mesh->GetTextureFactory(true);
    std::vector<MStlTriangle*> const triangles = _TriangleTable();
    for (TextureRecord& r : records)
        _Apply(factory->AddTexture(), r, triangles);
    return true;
}

// Transfers a parsed record to a texture. The table must follow the same triangle order the
// numbers were made from, or coordinates land on the wrong triangles.
void MStlTextureFileIO::_Apply(MStlTexture* texture, TextureRecord const& r,
                               std::vector<MStlTriangle*> const& triangles)
{
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    bool const standard = hybrid.GetState() == MStlHybrid::Standard;
    std::uint64_t const numTriangles = standard ? triangles.size() : hybrid.GetNumTriangles();
    MStlTextureCoordinates const zero;
    texture->SetName(r.name);
    for (TexturedTriangle const& t : r.triangles)
    {
        // An index that names no triangle of this mesh is passed over.
        if (t.index >= numTriangles)
            continue;
        MStlTextureCoordinatesEx* c = nullptr;
        if (standard)
        {
            MStlTriangle const* triangle = triangles[static_cast<std::size_t>(t.index)];
            // The triangle is added with zero coordinates, and the stored values are then copied
            // into the entry the texture holds for it.
            texture->AddTriangle(triangle, zero, true);
            c = texture->_GetCoordinatesEx(triangle);
        }
        else
        {
            texture->AddTriangle(static_cast<unsigned long>(t.index), zero, true);
            c = texture->_GetCoordinatesEx(static_cast<unsigned long>(t.index));
        }
        if (c != nullptr)
        {
            std::memcpy(c->u, t.coordinates.u, sizeof c->u);
            std::memcpy(c->v, t.coordinates.v, sizeof c->v);
        }
    }
    TrevSDK::Common::ImageBitmap& image = texture->GetImage();
    // The bitmap gets its size before the copy, which writes width times height 64-bit values into
    // its buffer.
    image.Create(static_cast<unsigned long>(r.width), static_cast<unsigned long>(r.height));
    if (!r.pixels.empty())
        std::memcpy(image.GetPixels(), r.pixels.data(), r.pixels.size() * sizeof(std::uint64_t));
    // Comes after the pixel copy, which would otherwise overwrite the alpha set here.
    image.SetAlphaForAllPixels(255);
    texture->_offset[0] = r.offset[0];
    texture->_offset[1] = r.offset[1];
    texture->_scale[0] = r.scale[0];
    texture->_scale[1] = r.scale[1];
    texture->_rotation = r.rotation;
    texture->_bitmapSize[0] = r.bitmapSize[0];
    texture->_bitmapSize[1] = r.bitmapSize[1];
    texture->_tile = r.tile;
    texture->_keepRatio = r.keepRatio;
    texture->_selected = r.selected;
    texture->_visible = r.visible;
    if (r.label)
        *texture->GetParametersLabel(true) = *r.label;
    if (r.displacement)
        *texture->GetParametersDisplacement(true) = *r.displacement;
    if (r.id != 0)
        GetObjectMap(static_cast<MStlTexture const*>(texture))
            .RegisterObjectWithID(texture, MRegisteredID<MStlTexture>(r.id));
    texture->_projection = r.projection;
}

MStlTextureFileIOPlugin::MStlTextureFileIOPlugin() : MStlFileIOPlugin(0) {}

std::string MStlTextureFileIOPlugin::GetTypeString() const
{
    // This string is written into the file and compared on loading, so changing it would make
    // existing texture frames go unmatched and be skipped.
    return "StlTextures";
}

void MStlTextureFileIOPlugin::SavePlugin(MStlBase& mesh, MStlFileIO& io)
{
    MStlTextureFileIO(&mesh).Save(io);
}

void MStlTextureFileIOPlugin::LoadPlugin(MStlBase& mesh, MStlFileIO& io)
{
    MStlTextureFileIO(&mesh).Load(io);
}
