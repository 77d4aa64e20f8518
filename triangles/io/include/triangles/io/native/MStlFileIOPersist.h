#pragma once

#include "triangles/io/native/MStlFileIO.h"

class MStlBaseElementInfo;
class MStlTexture;
class MStlTriangle;
class MStlTextureParametersDisplacement;
class MStlTextureParametersLabel;

/// An object that stores one piece of a mesh in the stream of an MStlFileIO (through `GetFile`).
class IStlFileIOPersist
{
public:
    virtual ~IStlFileIOPersist() = default;
    /// Reads the piece. False when the record does not fit what remains of its frame (nothing applied).
    virtual bool Load(MStlFileIO& io) = 0;
    /// Writes the piece. False when the file reported a failed write.
    virtual bool Save(MStlFileIO& io) = 0;
};

/// The record of a mesh's element information: default edge thickness and tolerance and, when set, a
/// thickness and a tolerance per graph edge in graph-edge order (the graphs of the graphs feature and
/// its sub-features, own graphs first, each graph's edges in list order). Holds pointers only.
class MStlBaseElementInfoMStlFileIO : public IStlFileIOPersist
{
public:
    /// Reads into and writes from `info`.
    explicit MStlBaseElementInfoMStlFileIO(MStlBaseElementInfo* info) : m_info(info), m_infoConst(info) {}
    /// Writes only.
    explicit MStlBaseElementInfoMStlFileIO(MStlBaseElementInfo const* info) : m_infoConst(info) {}
    /// The whole record must fit the frame and use it up (the same edges as when saved); else
    /// nothing is applied and false is returned.
    bool Load(MStlFileIO& io) override;
    bool Save(MStlFileIO& io) override;

private:
    MStlBaseElementInfo* m_info = nullptr;
    MStlBaseElementInfo const* m_infoConst = nullptr;
};

/// The plugin section "ElementInfo" (order 0): a presence flag, then the element-information record.
class MStlBaseElementInfoMStlFileIOPlugin : public MStlFileIOPlugin
{
public:
    MStlBaseElementInfoMStlFileIOPlugin();
    std::string GetTypeString() const override;
    void SavePlugin(MStlBase& mesh, MStlFileIO& io) override;
    /// Flag 0 removes the mesh's element information; a record that does not fit is not applied.
    void LoadPlugin(MStlBase& mesh, MStlFileIO& io) override;
};

/// The plugin section "EmbeddedParts" (order 0): a presence flag, the part count and per part its
/// label, a mask flag and with it one byte (0 to 3) per triangle in triangle order.
class MStlBaseEmbeddedPartsInfoFileIOPlugin : public MStlFileIOPlugin
{
public:
    MStlBaseEmbeddedPartsInfoFileIOPlugin();
    std::string GetTypeString() const override;
    void SavePlugin(MStlBase& mesh, MStlFileIO& io) override;
    /// Flag 0 deletes the mesh's embedded parts; the file's parts are appended behind existing ones.
    /// A section that does not fit its frame, or holds masks for another number of triangles, is
    /// not applied.
    void LoadPlugin(MStlBase& mesh, MStlFileIO& io) override;
};

/// The textures of a mesh (the "StlTextures" section): a presence flag, the count and one record per
/// texture (name, textured triangles by index with their coordinates, image, placement, flags,
/// label and displacement parameters, registered id, projection type).
namespace TextureRecords
{
struct TextureRecord;
} // namespace TextureRecords

class MStlTextureFileIO : public IStlFileIOPersist
{
public:
    explicit MStlTextureFileIO(MStlBase* mesh) : m_mesh(mesh) {}
    /// The whole section is checked against its frame before anything is applied (image sizes
    /// against overflow and the frame); triangle indices that name no triangle of the mesh are passed
    /// over. False, nothing applied, when it does not fit.
    bool Load(MStlFileIO& io) override;
    bool Save(MStlFileIO& io) override;
    /// One displacement record directly on a file (for other texture records).
    static void WriteDisplacementParameters(MStlTextureParametersDisplacement const* parameters, MFile* file);
    /// False on a short read (the parameters are then left unchanged).
    static bool ReadDisplacementParameters(MStlTextureParametersDisplacement* parameters, MFile* file);
    /// One texture record of a texture of this mesh (its triangles by number in the mesh).
    void Write(MStlTexture const* texture, MStlFileIO& io);
    /// Reads one texture record into `texture` (triangles by number in this mesh; numbers naming no
    /// triangle are passed over). False, the texture untouched, when the record does not fit the
    /// rest of the file.
    bool Read(MStlTexture* texture, MStlFileIO& io);
    /// One label record.
    static void WriteLabelParameters(MStlTextureParametersLabel const* parameters, MStlFileIO& io);
    /// False on a short read (the parameters are then left unchanged).
    static bool ReadLabelParameters(MStlTextureParametersLabel* parameters, MStlFileIO& io);

private:
    void _Write(MStlTexture const* texture, MStlFileIO& io, std::vector<std::uint64_t> const* index);
    void _Apply(MStlTexture* texture, TextureRecords::TextureRecord const& record,
                std::vector<MStlTriangle*> const& triangles);
    std::vector<std::uint64_t> _TriangleNumbers() const;
    std::vector<MStlTriangle*> _TriangleTable() const;
    MStlBase* m_mesh;
};

/// The plugin section "StlTextures" (order 0).
class MStlTextureFileIOPlugin : public MStlFileIOPlugin
{
public:
    MStlTextureFileIOPlugin();
    std::string GetTypeString() const override;
    void SavePlugin(MStlBase& mesh, MStlFileIO& io) override;
    void LoadPlugin(MStlBase& mesh, MStlFileIO& io) override;
    /// The order of this plugin, for plugins that must follow it.
    static unsigned long GetSaveLoadOrderStatic() { return 0; }
};
