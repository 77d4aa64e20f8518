#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"

#include <limits>
#include <memory>
#include <string>

class MStlBase;
class MStlGraphEdge;
class MSAXReader;
class MSAXWriter;
template <class E, class T> class MDataMask;

// The thickness of a graph edge: a diameter at each end, in internal length units. A record whose first
// diameter is -1 is unset (the edge then uses the mesh-wide default).
struct MStlGraphEdgeThickness
{
    long m_diameter1 = 0; // diameter at the edge's first point ("Diameter1" in files)
    long m_diameter2 = 0; // diameter at the edge's second point ("Diameter2")

    MStlGraphEdgeThickness() = default;
    MStlGraphEdgeThickness(long diameter1, long diameter2) : m_diameter1(diameter1), m_diameter2(diameter2) {}
    // The record that marks an edge without a thickness of its own.
    static MStlGraphEdgeThickness Unset() { return {-1, -1}; }
    bool IsSet() const { return m_diameter1 != -1; }
    bool operator==(MStlGraphEdgeThickness const& other) const
    {
        return m_diameter1 == other.m_diameter1 && m_diameter2 == other.m_diameter2;
    }
};

// What a mesh knows about its graph edges beyond their end points: a thickness per edge and a tolerance
// per edge, each with a mesh-wide default. Per-edge values live in graph-edge masks of the mesh, made with
// the first per-edge value; edges are addressed by themselves or by their mask index (in compact storage
// the index of the compact edge). Lengths are internal units.
class MStlBaseElementInfo
{
public:
    // Default thickness (0, 0), default tolerance 0.05 mm in the current internal unit; no masks.
    explicit MStlBaseElementInfo(MStlBase* mesh);
    ~MStlBaseElementInfo();
    MStlBaseElementInfo(MStlBaseElementInfo const&) = delete;
    MStlBaseElementInfo& operator=(MStlBaseElementInfo const&) = delete;

    MStlBase* GetStl() { return _mesh; }
    MStlBase const* GetStl() const { return _mesh; }

    // The default thickness; setting it marks the mesh's extremes (field 10) out of date.
    MStlGraphEdgeThickness const& GetDefaultEdgeThickness() const { return _defaultThickness; }
    void SetDefaultEdgeThickness(MStlGraphEdgeThickness const& thickness);
    // The default tolerance; setting it marks nothing.
    long GetDefaultEdgeTolerance() const { return _defaultTolerance; }
    void SetDefaultEdgeTolerance(long tolerance) { _defaultTolerance = tolerance; }

    bool IsEdgeThicknessMaskDefined() const { return _thickness != nullptr; }
    bool IsEdgeToleranceMaskDefined() const { return _tolerance != nullptr; }

    // The edge's own thickness, else a reference to the default record (callers may compare addresses).
    MStlGraphEdgeThickness const& GetEdgeThickness(MStlGraphEdge const& edge) const;
    MStlGraphEdgeThickness const& GetEdgeThickness(unsigned long maskIndex) const;
    // Marks field 10, makes the mask when missing and stores the record (an unset record restores the
    // default for the edge).
    void SetEdgeThickness(MStlGraphEdge const& edge, MStlGraphEdgeThickness const& thickness);
    void SetEdgeThickness(unsigned long const& maskIndex, MStlGraphEdgeThickness const& thickness);
    // The edge's own tolerance (a value of at least 0), else the default.
    long GetEdgeTolerance(MStlGraphEdge const& edge) const;
    long GetEdgeTolerance(unsigned long maskIndex) const;
    // Makes the mask when missing and stores the value (a negative value restores the default).
    void SetEdgeTolerance(MStlGraphEdge const& edge, long tolerance);
    void SetEdgeTolerance(unsigned long const& maskIndex, long tolerance);

    // The smallest / largest diameter of every edge's effective thickness (of the default's two without a
    // thickness mask); the largest / smallest long when no edge is visited (on-disk storage included).
    long GetMinEdgeThicknessDiameter() const;
    long GetMaxEdgeThicknessDiameter() const;

    // Deletes both masks; the defaults stay.
    void Clear();

    void _MakeEdgeThicknessMask();
    void _MakeEdgeToleranceMask();

private:
    MStlBase* _mesh;
    MStlGraphEdgeThickness _defaultThickness;
    std::unique_ptr<MDataMask<MStlGraphEdge, MStlGraphEdgeThickness>> _thickness;
    long _defaultTolerance;
    std::unique_ptr<MDataMask<MStlGraphEdge, long>> _tolerance;
};

// The element info as a mesh dependency in its process-wide slot: it widens the mesh's extremes by the
// edge thickness and persists itself under the tag "ElementInfo".
class MStlBaseElementInfoStlDependency : public IStlDependencySax
{
public:
    explicit MStlBaseElementInfoStlDependency(MStlBase* mesh);
    ~MStlBaseElementInfoStlDependency() override;

    MStlBaseElementInfo& GetElementInfo() { return _info; }
    MStlBaseElementInfo const& GetElementInfo() const { return _info; }

    // The mesh's element info dependency, made when the slot is empty.
    static MStlBaseElementInfoStlDependency* CreateInstance(MStlBase* mesh);
    // The dependency in the mesh's slot; made and attached when missing and create is set, else null.
    static MStlBaseElementInfoStlDependency* GetDependency(MStlBase const* mesh, bool create);
    // Deletes the mesh's dependency (if any) and empties the slot.
    static void DestroyInstance(MStlBase* mesh);

    // Each end of every edge widens the box as a ball of half its diameter (truncated), after the
    // optional transform; nothing in on-disk storage.
    void UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin, long& zMax,
                           MMTransform const* transform) const override;
    // "ElementInfo".
    std::string GetDependencyTagSax() const override;
    // Writes the element's content; false when a value does not fit the 32 bits the file stores, or when
    // a write failed.
    bool WriteSax(MSAXWriter& writer, MSaxStlOptions const& options) const override;
    // Pushes a reader of the element's content.
    bool PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const& options) override;

private:
    MStlBaseElementInfo _info;
};

// The process-wide parser of "ElementInfo" elements: makes the mesh's element info when one is read.
class MStlBaseElementInfoParser : public IStlDependencySaxParser
{
public:
    MStlBaseElementInfoParser();

protected:
    MStlBaseElementInfoStlDependency* _CreateDependency(MStlBase* mesh) override;
};

// Reads or writes one element info inside its "ElementInfo" element. Per-edge blobs follow the mesh's
// edge numbering (the graphs' writing order) and carry no count: the reader takes the count from the mesh
// and refuses a blob that holds fewer values.
class MStlBaseElementInfoSax : public ISAXPersistHelper
{
public:
    // For reading into the element info (not owned).
    explicit MStlBaseElementInfoSax(MStlBaseElementInfo* info);
    // For writing only.
    explicit MStlBaseElementInfoSax(MStlBaseElementInfo const* info);

    // Reads "DefaultEdgeThickness" with its "Diameter1" and "Diameter2", "Tolerance", "EdgesThickness" and
    // "EdgesTolerance"; other tags are refused. A malformed number or a short blob throws
    // TrevSDK::FileIO::MSAXError::MGenericRead.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // Writes the defaults and, when the masks exist, the per-edge blobs; false when a value does not fit
    // 32 bits (nothing of the blobs is written then) or a write failed.
    bool Write(MSAXWriter& writer) const override;
    // The element info is never referred to.
    ISAXReference* GetObjectReference() override { return nullptr; }

private:
    MStlBaseElementInfo* _target;
    MStlBaseElementInfo const* _source;
};
