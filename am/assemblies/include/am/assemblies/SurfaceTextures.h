#pragma once

#include "am/common/objects/ObjectPersistence.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class MStlTexture;

namespace TrevAM
{

class AssemblyComponent;

/// The displacement settings of a surface texture (lengths in internal units): those of the mesh
/// texture's displacement parameters, then "ForSlicingOnly" and "SliceZoneWidth" (10 mm by default).
class SurfaceTextureParameters : public MStlTextureParametersDisplacement
{
public:
    SurfaceTextureParameters();
    /// The base's five elements, then "ForSlicingOnly" and "SliceZoneWidth".
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Copies all seven settings.
    void CopySettingsFrom(SurfaceTextureParameters const& other);

    bool m_forSlicingOnly = false;
    std::int64_t m_sliceZoneWidth = 0;
};

/// A displacement texture on a region of a component's mesh: a registered handle to one texture of the
/// mesh and the settings with which it is applied.
class SurfaceTexture
{
public:
    using TextureHandle = MRegisteredHandle<MRegisteredID<MStlTexture>, MStlTexture>;

    /// The texture (may be null; registered when not yet) and default settings.
    explicit SurfaceTexture(MStlTexture* texture);
    ~SurfaceTexture();
    SurfaceTexture(SurfaceTexture const&) = delete;
    SurfaceTexture& operator=(SurfaceTexture const&) = delete;

    /// The texture, null when there is none or it was destroyed.
    MStlTexture* GetTexture() const { return m_texture.GetObject(); }
    TextureHandle const& GetTextureHandle() const { return m_texture; }
    /// Points at the texture (registering it); null clears.
    void SetTexture(MStlTexture* texture) { m_texture = texture; }
    SurfaceTextureParameters const& GetParameters() const { return *m_parameters; }
    SurfaceTextureParameters& GetParametersUpdate() { return *m_parameters; }

    /// The texture's name; empty without a texture.
    std::string GetName() const;
    /// Appends the "Surface Roughness" lines of the component's property text (an empty name without a
    /// texture).
    void AddPropertiesTo(std::ostringstream& out) const;
    /// Copies the settings of `source` and points at the copy of its texture in the target component's
    /// mesh (through the cloner copying the source component's mesh into the target's, or a new one);
    /// no texture when there is no copy.
    void CopyFrom(SurfaceTexture const& source, AssemblyComponent const* sourceComponent,
                  AssemblyComponent* targetComponent);

private:
    TextureHandle m_texture;
    std::unique_ptr<SurfaceTextureParameters> m_parameters;
};

/// The surface textures of a component, persisted as "SurfaceTexture" elements and in undo records.
class SurfaceTextures : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    SurfaceTextures() = default;
    ~SurfaceTextures() override;
    SurfaceTextures(SurfaceTextures const&) = delete;
    SurfaceTextures& operator=(SurfaceTextures const&) = delete;

    /// A new surface texture for the texture (null allowed), owned by the list.
    SurfaceTexture* AddSurfaceTexture(MStlTexture* texture);
    /// Removes that very entry (nothing when it is not in the list).
    void RemoveSurfaceTexture(SurfaceTexture& texture);
    void Clear() { _Clear(); }
    void _Clear();
    /// Replaces the list by copies of the source's entries (see SurfaceTexture::CopyFrom).
    void CopyFrom(SurfaceTextures const& source, AssemblyComponent const* sourceComponent,
                  AssemblyComponent* targetComponent);
    std::vector<boost::shared_ptr<SurfaceTexture>> const& GetSurfaceTextures() const { return m_textures; }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    /// A count larger than the rest of the file can hold is a format error: false, nothing appended.
    /// Texture identifiers are those of this process's texture registry.
    bool _ReadFileIO() override;
    bool _WriteFileIO() const override;

private:
    std::vector<boost::shared_ptr<SurfaceTexture>> m_textures;
};

/// Reads one "SurfaceTexture" element ("Texture" reference, "Properties") or one undo record.
class SurfaceTextureSaxRead : public ISAXPersistHelper, public IUndoPersistRead
{
public:
    explicit SurfaceTextureSaxRead(SurfaceTexture* texture) : m_texture(texture) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;

protected:
    bool _ReadFileIO() override;

private:
    SurfaceTexture* m_texture;
    ISAXReference* m_pendingTexture = nullptr;
    bool m_hasPendingTexture = false;
};

/// Writes one "SurfaceTexture" element's content or one undo record.
class SurfaceTextureSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite
{
public:
    explicit SurfaceTextureSaxWrite(SurfaceTexture const* texture) : m_texture(texture) {}
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteFileIO() const override;

private:
    SurfaceTexture const* m_texture;
};

} // namespace TrevAM
