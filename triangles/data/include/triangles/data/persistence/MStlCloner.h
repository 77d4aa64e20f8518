#pragma once

#include <cstdint>
#include <memory>

class MMTransform;
class MStlBase;
class MStlBaseTreeCopy;
class MStlFeature;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlGraph;
class MStlGraphEdge;
class MStlPoint;
class MStlSurface;
class MStlSurfaceBorderPoint;
class MStlTriangle;
class IAmANamedStlMask;
template <class E, class T> class MDataMask;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// Copies one mesh (the source, only read) into another (the target): points, the triangles of every
// surface, the feature tree with surfaces, curves, curve sets and graphs, the named colour and data masks,
// name, storage state and material. It remembers the target element made for every source point,
// triangle and graph edge, and the destinations of feature-tree items in its tree copy, so that objects
// hanging on the source mesh can carry their data over: while a cloner lives it is registered under its
// (source, target) pair, and the source's listeners of events 8 (copy) and 22 (add) find it with
// GetCloner. Both meshes must outlive the cloner. Copies run on the caller's thread and cannot be
// cancelled; the registry takes a lock of its own.
class MStlCloner
{
public:
    using Progress = std::shared_ptr<TrevSDK::Common::IProgressDelegate>;

    // What happens after the copy: material and event 8 (copy), or event 22 (add).
    enum MCloneMode : std::int32_t
    {
        eCloneCopy = 0,
        eCloneAdd = 1
    };

    // Maps a point given in internal units in place; applied to every new target point.
    class Transformation
    {
    public:
        virtual ~Transformation() = default;
        virtual void Transform(long& x, long& y, long& z) const = 0;
    };

    // A transformation through an MMTransform (not owned): the point as a position, each result truncated
    // toward zero. A point the transform cannot map stays unchanged.
    class TransformationMMTransform : public Transformation
    {
    public:
        explicit TransformationMMTransform(MMTransform const* transform) : _transform(transform) {}
        void Transform(long& x, long& y, long& z) const override;

    private:
        MMTransform const* _transform;
    };

    // Registers itself under (source, target), replacing an earlier entry of the pair; makes the element
    // maps on the source's masks and the tree copy. Throws std::bad_alloc.
    MStlCloner(MStlBase const& source, MStlBase& target);
    // Deletes the tree copy and the maps and removes the registry entry of its pair.
    virtual ~MStlCloner();
    MStlCloner(MStlCloner const&) = delete;
    MStlCloner& operator=(MStlCloner const&) = delete;

    // Options (see the member comments below for the defaults).
    void SetCloneVisibility(bool on) { _cloneVisibility = on; }
    void SetCloneColorMasks(bool on) { _cloneColorMasks = on; }
    void SetCloneScalarMasks(bool on) { _cloneScalarMasks = on; }
    void SetCloneVectorMasks(bool on) { _cloneVectorMasks = on; }
    void SetCloneIndexMasks(bool on) { _cloneIndexMasks = on; }
    void SetMergeEqualPoints(bool on) { _mergeEqualPoints = on; }
    void SetInvertSurfaces(bool on) { _invertSurfaces = on; }
    void SetMergeSurfaceAndGraphs(bool on) { _mergeSurfaceAndGraphs = on; }
    void SetMergeEqualGraphLines(bool on) { _mergeEqualGraphLines = on; }
    void SetCloneMode(MCloneMode mode) { _mode = mode; }
    MCloneMode GetCloneMode() const { return _mode; }

    // Stores the transformation (not owned; null switches transforming off) and forgets every target
    // point; with resetFeatureItems later copies also make new features, surfaces, curves and curve sets.
    void SetTransformation(Transformation const* transformation, bool resetFeatureItems);
    // The items of the source feature go into the chosen target feature; returns the target feature.
    MStlFeature* SetTarget(MStlFeature const* source, MStlFeature* target);
    // Later copies make new features, surfaces, curves and curve sets.
    void ResetTargetFeatureItems();

    // The whole copy (storage state, name, geometry and feature tree, masks of a standard source,
    // material or add event). Progress "TrevSDK.Triangles.Data.MStlCloner.CloneStl", not cancellable.
    // False when the copy of an on-disk storage failed (the target's storage holder tells why); the
    // listeners are told in every case.
    bool CloneStl(Progress progress = nullptr);
    // One root feature only, with its items; target points as needed. No masks, name, state or events.
    void CloneSurfaces(Progress progress = nullptr);
    void CloneCurves(Progress progress = nullptr);
    void CloneGraphs(Progress progress = nullptr);
    // One triangle into the surface the surface copy would choose; null when it collapses.
    MStlTriangle* CloneTriangle(MStlTriangle const* triangle);
    // One edge into the graph the graph copy would choose; null when it collapses or an edge was reused.
    MStlGraphEdge* CloneEdge(MStlGraphEdge const* edge);

    // The target point of a source point, made when missing (copied with its state, transformed, merged
    // with an equal target point when merging is on).
    MStlPoint* GetTargetVertex(MStlPoint const* point);
    // The recorded target edge or triangle; null when the element was not cloned.
    MStlGraphEdge* GetTargetEdge(MStlGraphEdge const* edge) const;
    MStlTriangle* GetTargetTriangle(MStlTriangle const* triangle) const;
    // The destinations of feature-tree items (owned by the cloner).
    MStlBaseTreeCopy* GetTreeCopy() const { return _treeCopy.get(); }
    MStlBase const& GetSource() const { return *_source; }
    MStlBase& GetTarget() const { return *_target; }

    // The registered cloner of exactly that pair, or null.
    static MStlCloner* GetCloner(MStlBase const* source, MStlBase* target);

protected:
    // Makes one triangle in the target surface (corners 1, 0, 2 when inverting); null when the list
    // refuses it. Records it in the triangle map and copies state (and visibility when asked).
    virtual MStlTriangle* _CloneTriangle(MStlSurface* targetSurface, MStlTriangle const* triangle);
    // Makes one edge in the target graph, or reuses an existing one when merging graph lines (then null).
    virtual MStlGraphEdge* _CloneEdge(MStlGraph* targetGraph, MStlGraphEdge const* edge);
    // Copy the source's main, curves and graphs feature.
    virtual void _CloneSurfacesFeature(Progress progress);
    virtual void _CloneCurvesFeature(Progress progress);
    virtual void _CloneGraphsFeature(Progress progress);

    // Forgets every target point.
    void _ResetTargetVertices();
    // The target's storage holder takes a copy of the source's compact or on-disk storage (the latter
    // answers whether it succeeded).
    void _CloneCompact();
    bool _CloneOnDisk();

private:
    void _CloneStandard(Progress progress);
    void _ClonePoints(Progress progress);
    void _CloneFeature(MStlFeature const& feature, Progress progress);
    void _CloneSurface(MStlSurface const& surface, Progress progress);
    void _CloneCurveSet(MStlFeatureItemCurveSet const& set, Progress progress);
    void _CloneCurve(MStlFeatureItemCurve const& curve, Progress progress);
    void _CloneGraph(MStlGraph const& graph, Progress progress);
    MStlSurface* _TargetSurfaceOf(MStlSurface const* surface);
    MStlGraph* _TargetGraphOf(MStlGraph const* graph);
    void _CloneMasks(Progress progress);
    void _CloneColorMasks(Progress progress);
    void _CloneDataMasks(Progress progress);
    bool _CloneColorMask(IAmANamedStlMask const* mask, Progress progress);
    bool _CloneDataMask(IAmANamedStlMask const* mask, Progress progress);
    template <class M> void _ClonePointMask(M const& source, char const* scope, Progress progress);
    template <class M> void _CloneTriangleMask(M const& source, char const* scope, Progress progress);
    void _Notify();
    // The border-point values (u, v) and breakpoint flag of a copied curve point.
    static void _CopyBorderPointValues(MStlSurfaceBorderPoint const& source, MStlSurfaceBorderPoint* target);

    MStlBase const* _source;
    MStlBase* _target;
    std::unique_ptr<MStlBaseTreeCopy> _treeCopy;
    MCloneMode _mode = eCloneCopy;
    std::unique_ptr<MDataMask<MStlPoint, MStlPoint*>> _pointMap;
    std::unique_ptr<MDataMask<MStlGraphEdge, MStlGraphEdge*>> _edgeMap;
    std::unique_ptr<MDataMask<MStlTriangle, MStlTriangle*>> _triangleMap;
    Transformation const* _transformation = nullptr;
    bool _cloneColorMasks = true;        // copy the named colour masks
    bool _cloneScalarMasks = true;       // copy the named scalar masks
    bool _cloneVectorMasks = true;       // copy the named vector masks
    bool _cloneIndexMasks = true;        // copy the named index masks
    bool _invertSurfaces = false;        // swap the first two corners of every cloned triangle
    bool _mergeSurfaceAndGraphs = false; // everything into the main surface and the first graph
    bool _mergeEqualPoints = false;      // reuse target points of equal coordinates
    bool _cloneVisibility = false;       // new triangles take the source's visibility
    bool _mergeEqualGraphLines = false;  // reuse target edges between the same two points
};

// Uses the cloner already registered for a (source, target) pair, or makes and owns one.
class MStlSharedCloner
{
public:
    MStlSharedCloner(MStlBase const* source, MStlBase* target);
    // Deletes the cloner when it made it.
    ~MStlSharedCloner();
    MStlSharedCloner(MStlSharedCloner const&) = delete;
    MStlSharedCloner& operator=(MStlSharedCloner const&) = delete;

    MStlCloner* GetStlCloner() const { return _cloner; }
    // Whether this object made (and owns) the cloner.
    bool OwnsCloner() const { return _owned; }

private:
    MStlCloner* _cloner;
    bool _owned;
};
