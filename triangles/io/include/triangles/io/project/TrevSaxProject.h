#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXCompatibilityInfo.h"
#include "fileio/sax/SAXTypes.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/io/project/SaxProjectObjects.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class MSAXWriter;

/// A coordinate system of a project file: a matrix and the system it refers to ("To").
class TrevSaxCoordinateSystem : public ISAXPersist
{
public:
    TrevSaxCoordinateSystem() = default;
    TrevSaxCoordinateSystem(MMTransformMatrix const& matrix, TrevSaxCoordinateSystem* parent)
        : m_matrix(matrix), m_parent(parent)
    {
    }
    TrevSaxCoordinateSystem(TrevSaxCoordinateSystem const&) = delete;
    TrevSaxCoordinateSystem& operator=(TrevSaxCoordinateSystem const&) = delete;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    /// "id", "To" and "TransformMatrix" (16 numbers).
    bool Write(MSAXWriter& writer) const override;
    MMTransformMatrix const& GetMatrix() const { return m_matrix; }
    TrevSaxCoordinateSystem* GetParent() const { return m_parent; }

private:
    MMTransformMatrix m_matrix;
    TrevSaxCoordinateSystem* m_parent = nullptr;
    unsigned m_pendingParent = 0;
};

/// Fills `info` with the compatibility information of product `productName`.
void InitCompatibilityInfo(MSAXCompatibilityInfo& info, std::string const& productName);

/// Writes a project file: compatibility information, the coordinate systems and the objects.
class TrevSaxProjectWriter
{
public:
    using eStlCompressionMode = MSaxStlOptions::eCompressionMode;

    TrevSaxProjectWriter();
    virtual ~TrevSaxProjectWriter();
    TrevSaxProjectWriter(TrevSaxProjectWriter const&) = delete;
    TrevSaxProjectWriter& operator=(TrevSaxProjectWriter const&) = delete;

    /// Appends an object; an owned one is deleted with the writer.
    void AddObject(ISaxProjectObject const* object, bool owned);
    /// Appends a mesh (registered first when needed) with the identity or the given transform.
    void AddStl(MStlBaseHandle const& mesh);
    void AddStl(MStlBaseHandle const& mesh, MMTransformMatrix const& transform);
    void SetCompatibilityInfo(MSAXCompatibilityInfo const* info) { m_compatibility = info; }
    void SetProductName(std::string const& name) { m_productName = name; }
    void SetStlCompression(eStlCompressionMode mode) { m_compression = mode; }
    void SetArchiveOptions(ESAXCompressionLevel const& level, bool largeArchive)
    {
        m_compressionLevel = level;
        m_largeArchive = largeArchive;
    }
    void SetValidation(bool on) { m_validation = on; }

    /// Writes the file (plain XML with `xml`, else an archive). False when the writer cannot be made,
    /// the file cannot be opened, a hook or object fails or the close fails; the target then keeps
    /// what it held.
    virtual bool Write(std::string const& path, bool xml);

protected:
    virtual bool _InitializeSaxWriter();
    virtual bool _WriteCompatibilityInfo();
    virtual bool _WriteTransformations();
    virtual bool _WriteObjects();
    bool _Write();
    MSAXWriter* GetSaxWriter() const { return m_writer.get(); }
    void SetSaxWriter(std::unique_ptr<MSAXWriter> writer);

private:
    void _AbandonWriting();

    std::unique_ptr<MSAXWriter> m_writer;
    std::vector<std::unique_ptr<TrevSaxCoordinateSystem>> m_systems;
    TrevSaxCoordinateSystem m_world;
    std::vector<std::pair<ISaxProjectObject const*, bool>> m_objects;
    MSAXCompatibilityInfo const* m_compatibility = nullptr;
    std::string m_productName = "TrevStl";
    eStlCompressionMode m_compression = MSaxStlOptions::eCompressionNone;
    bool m_validation = false;
    ESAXCompressionLevel m_compressionLevel = eSAXCompressionDefault;
    bool m_largeArchive = true;
};

/// Reads a project file through registered object handlers (the four built-in ones and those
/// added). `Read` never throws for errors of the file: result 0 success, 1 read failure,
/// 3 incompatible file.
class TrevSaxProjectReader : public ISAXPersist
{
public:
    /// `firstFlag` is stored and not consulted; with `objectsKeepMeshes` false the callers of GetStls
    /// take the meshes over.
    TrevSaxProjectReader(bool firstFlag, bool objectsKeepMeshes);
    ~TrevSaxProjectReader() override;
    TrevSaxProjectReader(TrevSaxProjectReader const&) = delete;
    TrevSaxProjectReader& operator=(TrevSaxProjectReader const&) = delete;

    /// Appends (not owned) and attaches a handler; handlers are asked last-added first.
    void AddHandler(ISaxProjectObjectHandler* handler);
    /// Reads one file (a second call returns false).
    bool Read(std::string const& path);
    int GetResult() const { return m_result; }
    /// After a failed Read: the text of what failed it (the file error's message), empty when unknown.
    std::string const& GetError() const { return m_error; }
    void SetCompatibilityInfo(MSAXCompatibilityInfo const* info) { m_checkAgainst = info; }
    void SetProductName(std::string const& name) { m_productName = name; }
    MSaxStlOptions::MReadMode GetModelReadMode() const { return m_readMode; }
    void SetModelReadMode(MSaxStlOptions::MReadMode mode) { m_readMode = mode; }

    /// The read objects of kind T, in reading order (the vector is emptied first).
    template <class T> void GetObjects(std::vector<std::shared_ptr<T>>& out) const
    {
        out.clear();
        for (auto const& object : m_objects)
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                out.push_back(typed);
    }
    std::vector<MStlBaseHandle> const& GetStls();
    std::vector<StandAlonePoint> const& GetPoints();
    std::vector<StandAloneLine> const& GetLines();
    std::vector<StandAlonePlane> const& GetPlanes();
    /// The matrix of the coordinate system of the first mesh object of `mesh` that has one, else the
    /// world system's matrix. Parents are not composed in.
    MMTransformMatrix const& GetTransformation(MStlBaseHandle mesh) const;
    void ClearCoordSystems() { m_systems.clear(); }
    void ClearObjects() { m_objects.clear(); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Appends a read object (used by the handlers).
    void _AddObject(std::shared_ptr<ISaxProjectObject> const& object) { m_objects.push_back(object); }

private:
    std::string m_productName = "TrevStl";
    MSAXCompatibilityInfo m_fileCompatibility;
    MSAXCompatibilityInfo m_ownCompatibility;
    MSAXCompatibilityInfo const* m_checkAgainst = nullptr;
    std::vector<std::unique_ptr<TrevSaxCoordinateSystem>> m_systems;
    TrevSaxCoordinateSystem m_world;
    std::vector<std::unique_ptr<ISaxProjectObjectHandler>> m_builtIn;
    std::vector<ISaxProjectObjectHandler*> m_handlers;
    std::vector<std::shared_ptr<ISaxProjectObject>> m_objects;
    std::vector<MStlBaseHandle> m_meshes;
    std::vector<StandAlonePoint> m_points;
    std::vector<StandAloneLine> m_lines;
    std::vector<StandAlonePlane> m_planes;
    MSaxStlOptions::MReadMode m_readMode = MSaxStlOptions::eReadStandard;
    bool m_inWorld = false;
    bool m_firstFlag;
    int m_result = 0;
    std::string m_error;
    bool m_readOnce = false;
    bool m_objectsKeepMeshes;
};
