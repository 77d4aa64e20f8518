#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MRegisteredObjects.h"
#include "triangles/data/persistence/MSaxStlOptions.h"

#include <memory>
#include <string>

class MStlBase;
class TrevSaxCoordinateSystem;
class TrevSaxProjectReader;

using MStlBaseHandle = MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase>;

/// One object of a project file, stored as one element named after its kind. Owned by whoever made
/// it (the writer for objects added as owned, shared by the reader and its callers when read).
class ISaxProjectObject
{
public:
    /// `name` is the element name of the kind; `transform` (may be null) is copied.
    ISaxProjectObject(std::string name, MMTransformMatrix const* transform);
    virtual ~ISaxProjectObject();
    ISaxProjectObject(ISaxProjectObject const&) = delete;
    ISaxProjectObject& operator=(ISaxProjectObject const&) = delete;

    virtual bool IsValid() const = 0;
    /// Writes the kind's children into the open element.
    virtual bool WriteContent(MSAXWriter& writer) const = 0;
    /// Writes the kind's element with its content; the content's result.
    bool Write(MSAXWriter& writer) const;

    std::string const& GetName() const { return m_name; }
    /// The object's own transformation; null when none was given.
    MMTransformMatrix const* GetTransform() const { return m_transform.get(); }
    /// The coordinate system of the file the object refers to (not owned); null when none.
    TrevSaxCoordinateSystem* GetCoordinateSystem() const { return m_coordinateSystem; }
    void SetCoordinateSystem(TrevSaxCoordinateSystem* system) { m_coordinateSystem = system; }
    /// Reference id read from "CoordinateSystem", waiting for resolution (0 for none).
    unsigned m_pendingCoordinateSystem = 0;
    bool m_hasPendingCoordinateSystem = false;

private:
    std::string m_name;
    std::unique_ptr<MMTransformMatrix> m_transform;
    TrevSaxCoordinateSystem* m_coordinateSystem = nullptr;
};

/// Recognises the element of one kind and creates its object while a project file is read.
class ISaxProjectObjectHandler
{
public:
    explicit ISaxProjectObjectHandler(std::string tag) : m_tag(std::move(tag)) {}
    virtual ~ISaxProjectObjectHandler() = default;
    /// When `tag` equals the handler's tag exactly, creates the object (_CreateObject). A handler not
    /// attached to a reader declines every element (false).
    virtual bool HandleTag(std::string const& tag, MSAXReader& reader) const;
    std::string const& GetTag() const { return m_tag; }
    TrevSaxProjectReader* GetReader() const { return m_reader; }
    /// Set by the reader that adopts the handler.
    void _SetReader(TrevSaxProjectReader* reader) { m_reader = reader; }

protected:
    virtual bool _CreateObject(MSAXReader& reader) const = 0;
    /// Appends the object to the attached reader's objects; nothing when not attached.
    void _PushObject(std::shared_ptr<ISaxProjectObject> const& object) const;

private:
    TrevSaxProjectReader* m_reader = nullptr;
    std::string m_tag;
};

/// A point, line or plane of a project file, in millimetres as read and in internal units once a
/// coordinate system placed it.
struct StandAlonePoint : public ISAXReference
{
    MMPoint3d<double> Point; ///< the point
    std::string label;       ///< its label
};
struct StandAloneLine : public ISAXReference
{
    MMPoint3d<double> Point1; ///< first end
    MMPoint3d<double> Point2; ///< second end
    std::string label;        ///< its label
};
struct StandAlonePlane : public ISAXReference
{
    MMPoint3d<double> Center; ///< centre
    MMPoint3d<double> Normal; ///< unit normal (zero when it transformed to zero)
    std::string label;        ///< its label
};

/// A registered mesh ("Stl"): its label and its persisted form.
class MSaxProjectObjectStl : public ISaxProjectObject
{
public:
    /// Takes a handle on the mesh, a copy of `transform` and whether destroying the object destroys
    /// the mesh.
    MSaxProjectObjectStl(MStlBaseHandle const& mesh, MMTransformMatrix const& transform, bool ownsMesh);
    ~MSaxProjectObjectStl() override;
    bool IsValid() const override { return m_mesh.IsValid(); }
    /// "CoordinateSystem" (when placed), "Label" (when the mesh has a name) and "Mesh".
    bool WriteContent(MSAXWriter& writer) const override;
    /// The mesh handle; with `release` the caller takes the mesh over.
    MStlBaseHandle& GetStl(bool release);
    void SetOwnsMesh(bool owns) { m_ownsMesh = owns; }
    void SetCompression(MSaxStlOptions::eCompressionMode mode) { m_options.compression = mode; }
    void SetOptions(MSaxStlOptions const& options) { m_options = options; }
    MSaxStlOptions& GetOptions() { return m_options; }
    MSaxStlOptions const& GetOptions() const { return m_options; }

private:
    bool m_ownsMesh;
    MStlBaseHandle m_mesh;
    MSaxStlOptions m_options;
};

/// The read-only kinds: their objects write no content.
class MSaxProjectObjectPoint : public ISaxProjectObject
{
public:
    MSaxProjectObjectPoint() : ISaxProjectObject("Point3D", nullptr) {}
    bool IsValid() const override { return true; }
    bool WriteContent(MSAXWriter&) const override { return true; }
    StandAlonePoint m_value;
};
class MSaxProjectObjectLine : public ISaxProjectObject
{
public:
    MSaxProjectObjectLine() : ISaxProjectObject("Line3D", nullptr) {}
    bool IsValid() const override { return true; }
    bool WriteContent(MSAXWriter&) const override { return true; }
    StandAloneLine m_value;
};
class MSaxProjectObjectPlane : public ISaxProjectObject
{
public:
    MSaxProjectObjectPlane() : ISaxProjectObject("Plane3D", nullptr) {}
    bool IsValid() const override { return true; }
    bool WriteContent(MSAXWriter&) const override { return true; }
    StandAlonePlane m_value;
};

/// The handlers of the built-in kinds ("Stl", "Point3D", "Line3D", "Plane3D").
class MSaxProjectObjectHandlerStl : public ISaxProjectObjectHandler
{
public:
    MSaxProjectObjectHandlerStl() : ISaxProjectObjectHandler("Stl") {}

protected:
    bool _CreateObject(MSAXReader& reader) const override;
};
class MSaxProjectObjectHandlerPoint : public ISaxProjectObjectHandler
{
public:
    MSaxProjectObjectHandlerPoint() : ISaxProjectObjectHandler("Point3D") {}

protected:
    bool _CreateObject(MSAXReader& reader) const override;
};
class MSaxProjectObjectHandlerLine : public ISaxProjectObjectHandler
{
public:
    MSaxProjectObjectHandlerLine() : ISaxProjectObjectHandler("Line3D") {}

protected:
    bool _CreateObject(MSAXReader& reader) const override;
};
class MSaxProjectObjectHandlerPlane : public ISaxProjectObjectHandler
{
public:
    MSaxProjectObjectHandlerPlane() : ISaxProjectObjectHandler("Plane3D") {}

protected:
    bool _CreateObject(MSAXReader& reader) const override;
};
