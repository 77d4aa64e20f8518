/*
 * Keeps a list of surface textures with their displacement settings, and copies, saves and
 * restores them. A new entry starts without a texture and is then filled by CopyFrom or by a
 * SurfaceTextureSaxRead. Tagged documents name a texture by an index that is resolved later,
 * whereas binary records use an id from the texture registry that is looked up at once. In both
 * forms a texture that can't be found leaves the entry in place with its settings and no texture.
 */
#include "am/assemblies/SurfaceTextures.h"

#include "EntryLists.h"
#include "SaxValues.h"
#include "TextureReferences.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/common/objects/Units.h"
#include "common/filesystem/MFile.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/persistence/MStlCloner.h"
#include "triangles/io/native/MStlFileIOPersist.h"

#include <algorithm>
#include <cmath>

namespace TrevAM
{

namespace
{

// Start tag, identifier, the five displacement settings, the two own settings, end tag.
constexpr std::uint64_t kRecordBytes = 1 + 8 + (1 + 4 * 8) + 1 + 8 + 1;

} // namespace

// The default width is 10 mm in internal units, rounded to the nearest integer; at 1000 units per
// mm, for instance, it would be 10000.
SurfaceTextureParameters::SurfaceTextureParameters()
    : m_sliceZoneWidth(static_cast<std::int64_t>(
          std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 10.0)))
{
}

bool SurfaceTextureParameters::Write(MSAXWriter& writer) const
{
    bool ok = MStlTextureParametersDisplacement::Write(writer);
    ok = SaxValues::WriteElement(writer, "ForSlicingOnly", m_forSlicingOnly) && ok;
    ok = SaxValues::WriteElement(writer, "SliceZoneWidth", static_cast<long>(m_sliceZoneWidth)) && ok;
    return ok;
}

// Takes its own two tags and leaves the others to the base class, the counterpart of Write, which
// puts out the base elements first.
bool SurfaceTextureParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "ForSlicingOnly")
        return reader.ReadValue(m_forSlicingOnly);
    if (tag == "SliceZoneWidth")
    {
        long value = m_sliceZoneWidth;
        bool const read = reader.ReadValue(value);
        m_sliceZoneWidth = value;
        return read;
    }
    return MStlTextureParametersDisplacement::HandleTag(tag, reader);
}

// Copies setting by setting, so a setting added to the class needs a line here too, or CopyFrom of
// a texture loses it.
void SurfaceTextureParameters::CopySettingsFrom(SurfaceTextureParameters const& other)
{
    m_enabled = other.m_enabled;
    m_dispWhite = other.m_dispWhite;
    m_dispBlack = other.m_dispBlack;
    m_maxError = other.m_maxError;
    m_minEdgeLength = other.m_minEdgeLength;
    m_forSlicingOnly = other.m_forSlicingOnly;
    m_sliceZoneWidth = other.m_sliceZoneWidth;
}

SurfaceTexture::SurfaceTexture(MStlTexture* texture)
    : m_texture(texture), m_parameters(std::make_unique<SurfaceTextureParameters>())
{
}

SurfaceTexture::~SurfaceTexture() = default;

std::string SurfaceTexture::GetName() const
{
    // The texture may be gone (an unresolved reference, an unknown identifier, a destroyed texture).
    MStlTexture const* texture = GetTexture();
    return texture != nullptr ? texture->GetName() : std::string();
}

void SurfaceTexture::AddPropertiesTo(std::ostringstream& out) const
{
    std::string const unit = Units::GetDistanceUnitString();
    out << "----------------------------------------------\n";
    out << "Surface Roughness        : \"" << GetName() << "\"\n";
    out << "  - Depth black          : "
        << Units::ConvertToUserUnits(static_cast<double>(m_parameters->m_dispBlack)) << " " << unit << "\n";
    out << "  - Depth white          : "
        << Units::ConvertToUserUnits(static_cast<double>(m_parameters->m_dispWhite)) << " " << unit << "\n";
}

// Settings are copied as they are, but a texture belongs to a mesh, so the target needs its own
// counterpart. The cloner for the two meshes supplies it. If a component, a mesh, the source
// texture or the cloner's tree copy is missing, the target ends up without a texture.
void SurfaceTexture::CopyFrom(SurfaceTexture const& source, AssemblyComponent const* sourceComponent,
                              AssemblyComponent* targetComponent)
{
    m_parameters->CopySettingsFrom(*source.m_parameters);
    MStlTexture* destination = nullptr;
    MStlTexture const* sourceTexture = source.GetTexture();
    MStlBase const* sourceMesh = sourceComponent != nullptr ? sourceComponent->GetShape().GetStl() : nullptr;
    MStlBase* targetMesh = targetComponent != nullptr ? targetComponent->GetShapeUpdate().GetStl() : nullptr;
    if (sourceTexture != nullptr && sourceMesh != nullptr && targetMesh != nullptr)
    {
        MStlSharedCloner cloner(sourceMesh, targetMesh);
        if (cloner.GetStlCloner() != nullptr && cloner.GetStlCloner()->GetTreeCopy() != nullptr)
            destination = cloner.GetStlCloner()->GetTreeCopy()->GetDestination(sourceTexture, true);
    }
    // Also called with null, so that a texture held from before does not stay beside the new
    // settings.
    SetTexture(destination);
}

SurfaceTextures::~SurfaceTextures()
{
    _Clear();
}

// The list shares ownership of the entry and the caller gets a plain pointer. Adding more entries
// does not move the object, but the pointer must not be used once the entry is removed.
SurfaceTexture* SurfaceTextures::AddSurfaceTexture(MStlTexture* texture)
{
    m_textures.push_back(boost::shared_ptr<SurfaceTexture>(new SurfaceTexture(texture)));
    return m_textures.back().get();
}

void SurfaceTextures::RemoveSurfaceTexture(SurfaceTexture& texture)
{
    EntryLists::Remove(m_textures, texture);
}

// Takes entries off the back, so the list lets go of the newest one first.
void SurfaceTextures::_Clear()
{
    while (!m_textures.empty())
        m_textures.pop_back();
}

void SurfaceTextures::CopyFrom(SurfaceTextures const& source, AssemblyComponent const* sourceComponent,
                               AssemblyComponent* targetComponent)
{
    // Without this test, copying a list onto itself would clear the source before it is read.
    if (&source == this)
        return;
    _Clear();
    for (auto const& entry : source.m_textures)
        AddSurfaceTexture(nullptr)->CopyFrom(*entry, sourceComponent, targetComponent);
}

bool SurfaceTextures::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "SurfaceTexture")
        return false;
    // The entry joins the list before its content is read, which keeps the entries in document
    // order; the pushed handler then fills it through the pointer.
    reader.PushTagHandlerHelper(new SurfaceTextureSaxRead(AddSurfaceTexture(nullptr)));
    return true;
}

bool SurfaceTextures::Write(MSAXWriter& writer) const
{
    return EntryLists::WriteElements(writer, "SurfaceTexture", m_textures,
                                     [](SurfaceTexture const* entry, MSAXWriter& w) {
                                         return SurfaceTextureSaxWrite(entry).Write(w);
                                     });
}

// Replaces the present entries. kRecordBytes adds up to 1 + 8 + 33 + 1 + 8 + 1 = 52 and must
// follow any change to the fields that SurfaceTextureSaxWrite::_WriteFileIO stores.
bool SurfaceTextures::_ReadFileIO()
{
    _Clear();
    return EntryLists::ReadRecords(*m_file, kRecordBytes, [&] {
        return SurfaceTextureSaxRead(AddSurfaceTexture(nullptr)).ReadFileIO(*m_fileIO);
    });
}

bool SurfaceTextures::_WriteFileIO() const
{
    return EntryLists::WriteRecords(*m_file, m_textures, [&](SurfaceTexture const* entry) {
        return SurfaceTextureSaxWrite(entry).WriteFileIO(*m_fileIO);
    });
}

bool SurfaceTextureSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Texture")
    {
        // The braces pass references to the two members, so ReadElement sets them directly; an
        // unreadable index leaves them unchanged.
        TextureReferences::ReadElement(reader, this, {m_pendingTexture, m_hasPendingTexture});
        return true;
    }
    if (tag == "Properties")
    {
        // The parameters object already exists inside the texture and reads its own tags, so no
        // new handler is made for it.
        reader.PushTagHandler(&m_texture->GetParametersUpdate());
        return true;
    }
    return false;
}

void SurfaceTextureSaxRead::ResolveReferences(MSAXReader& reader)
{
    if (!m_hasPendingTexture)
        return;
    // Resolve also clears m_hasPendingTexture through the reference it is given, so a second call
    // does nothing. An index that does not resolve sets the texture to null.
    m_texture->SetTexture(TextureReferences::Resolve(reader, {m_pendingTexture, m_hasPendingTexture}));
}

// Reads in the order of _WriteFileIO: start tag, id, displacement settings, the slicing flag, the
// width, end tag. The texture is set before the settings are read, so a record that breaks off
// later may leave the entry partly changed.
bool SurfaceTextureSaxRead::_ReadFileIO()
{
    unsigned char tag = 0;
    unsigned long id = 0;
    if (m_file->READ(&tag, 1) != 1 || m_file->READ(&id, 1) != 1)
        return false;
    m_texture->SetTexture(TextureReferences::FindRegistered(id));
    SurfaceTextureParameters& p = m_texture->GetParametersUpdate();
    if (!MStlTextureFileIO::ReadDisplacementParameters(&p, m_file))
        return false;
    long width = 0;
    bool const ok = m_file->READ(&p.m_forSlicingOnly, 1) == 1 && m_file->READ(&width, 1) == 1 &&
                    m_file->READ(&tag, 1) == 1;
    // The width is stored only if the rest of the record, end tag included, could be read.
    if (ok)
        p.m_sliceZoneWidth = width;
    return ok;
}

bool SurfaceTextureSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteReference("Texture", m_texture->GetTexture());
    ok = writer.WriteStartTag("Properties") && ok;
    ok = m_texture->GetParameters().Write(writer) && ok;
    return writer.WriteEndTag("Properties") && ok;
}

bool SurfaceTextureSaxWrite::_WriteFileIO() const
{
    _WriteTag(0);
    // A texture is entered in the registry here, which gives it the id that FindRegistered looks
    // up on reading; no texture is stored as 0.
    unsigned long const id = TextureReferences::RegisteredId(m_texture->GetTexture());
    bool ok = m_file->WRITE(&id, 1) == 1;
    SurfaceTextureParameters const& p = m_texture->GetParameters();
    MStlTextureFileIO::WriteDisplacementParameters(&p, m_file);
    long const width = p.m_sliceZoneWidth;
    ok = m_file->WRITE(&p.m_forSlicingOnly, 1) == 1 && ok;
    ok = m_file->WRITE(&width, 1) == 1 && ok;
    _WriteTag(255);
    // The tag and displacement calls add nothing to ok, so the state of the file is checked as
    // well to catch a failure in them.
    return ok && m_file->GET_RESULT() == MFile::RESULT_OK;
}

} // namespace TrevAM
