#pragma once

// Closes narrow gaps between open surface borders of a mesh, analyses the gap widths for an advised
// tolerance, or (mode 2) finds a consensus on the orientation of the mesh's shells.
#include "triangles/data/stitching/MTempList.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TrevSDK::Common
{
class IProgressDelegate;
class IncrementalProgressReporter;
}
class MStlBase;
class MStlFeature;
class MStlPoint;
class MStlSurface;
class MStlSurfaceBorderContour;
class MStlSurfaceBorderPoint;
class MStlShellManager;
class MMShell;
class MStlTriangle;
template <class E> class MDataMaskBits;

class MStlSurfaceStitcher
{
public:
    // 0 stitch all contours, 1 stitch marked contours only, 2 shell orientation consensus; 3 is stored as
    // 0 with same-direction pairs analysed too.
    enum Mode : signed char
    {
        StitchAll = 0,
        StitchMarked = 1,
        ShellConsensus = 2,
        StitchAllAnalyseBoth = 3
    };

    MStlSurfaceStitcher();
    ~MStlSurfaceStitcher();
    MStlSurfaceStitcher(MStlSurfaceStitcher const&) = delete;
    MStlSurfaceStitcher& operator=(MStlSurfaceStitcher const&) = delete;

    void SetStl(MStlBase* mesh) { _mesh = mesh; }
    void SetMode(Mode mode, bool analyse);
    // Largest gap closed and the snap length (internal units), the largest angle between joined edges
    // (degrees) and the number of passes (the tolerance halves from the last pass back to the first).
    void SetTolerances(long distance, long snap, double angleDegrees, long passes);
    void AddSurface(MStlSurface* surface) { _surfaces.push_back(surface); }
    // Every surface of the feature and, recursively, of its sub-features.
    void AddFeature(MStlFeature* feature);
    // Stitch the mesh's bad-edge border instead of the added surfaces.
    void SetStitchCompleteStl(bool on) { _stitchCompleteStl = on; }
    // A caller's one-bit triangle mask: the consensus toggles bits instead of inverting triangles.
    void SetFlipMask(MDataMaskBits<MStlTriangle>* mask) { _flipMask = mask; }
    // Histogram bins of the analysis (default 1000). 0 records nothing and advises 0.
    void SetBinCount(unsigned long bins) { _binCount = bins; }
    unsigned long GetBinCount() const { return _binCount; }

    // Runs the job on the calling thread. Without a mesh nothing happens.
    void Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    unsigned long GetNumberFlippedTriangles() const { return _flipped; }
    void GetOpposingEdgeAnalysis(std::vector<double>& out) const { out = _opposing; }
    void GetNonOpposingEdgeAnalysis(std::vector<double>& out) const { out = _nonOpposing; }
    void GetSameShellEdgeAnalysis(std::vector<double>& out) const { out = _sameShell; }
    unsigned long GetNumberEdgesWithNeighbour() const { return _edgesWithNeighbour.size(); }
    // The bin width in internal units (tolerance / bins, integer division); 0 without bins.
    double GetSegmentRange() const;
    void GetSuperShellVector(std::map<int, int>& out) const { out = _superShells; }
    // Advised tolerances in internal units from the last analysis; 0 when no bin satisfies the rule.
    long GetAdvisedStitchTolerance() const;
    long GetAdvisedStitchTolerance2() const;

    // Accessors of the pair steps.
    MStlBase* GetStl() const { return _mesh; }
    signed char GetMode() const { return _mode; }
    bool GetAnalyse() const { return _analyse; }
    bool GetOpposingOnly() const { return _opposingOnly; }
    long GetDistanceTolerance() const { return _distance; }
    long GetSnapLength() const { return _snap; }
    double GetAngleCosine() const { return _cosine; }
    int GetWeightExponent() const { return _weightExponent; }
    MDataMaskBits<MStlTriangle>* GetFlipMask() const { return _flipMask; }
    MStlShellManager* GetShellManager() const { return _shellManager; }
    std::vector<double>& _Histogram(bool opposing) { return opposing ? _opposing : _nonOpposing; }
    // An edge is known by its two mesh points: the list elements and border points that carry it come
    // from pools, are made anew by every pass and handed out again, so their addresses name no edge.
    void _AddEdgeWithNeighbour(MTempListElement<M3dTempElement>* e);
    void _SetPartner(MStlSurfaceBorderContour* c) { _partner[c] = 1; }
    void _ClearPartner(MStlSurfaceBorderContour* c) { _partner[c] = 0; }
    unsigned char GetPartnerFlag(MStlSurfaceBorderContour const* c) const;

    // Makes an element for the border point and inserts it into the pending (0) or active (1) list.
    void _AddToTempList(MStlSurfaceBorderPoint* point, unsigned int list);
    // Inserts a border point on p after b (and splits the mesh edge); null when p is already an end.
    MStlSurfaceBorderPoint* _InsertBorderPointAfter(MStlSurfaceBorderPoint* b, MStlPoint* p, bool flag);
    // Replaces a by b in every triangle and border point.
    void _ReplacePointByPoint(MStlPoint* a, MStlPoint* b);
    void _IncrementShellOverlap(unsigned long i, unsigned long j, double w);
    void _IncrementShellOverlapInverted(unsigned long i, unsigned long j, double w);

private:
    // The shells (into _shells) and the surface borders, brought up to date for the shell consensus.
    void _TakeShellsAndBorders();
    // Whether every surface with triangles has a border out of date, which its recalculation rewrites.
    bool _AllSurfaceBordersOutOfDate() const;
    // The main feature's one surface with triangles; null when there are none or several.
    MStlSurface* _SurfaceHoldingEveryTriangle() const;
    void _CreateStitchContours();
    void _DeleteStitchContours();
    void _PrepareLists();
    void _DeleteTempLists();
    void _Sweep(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // Whether an edge waiting for the sweep runs between two equal points.
    bool _AnyCollapsedEdge() const;
    // The sweep of an analysis whose edges are none collapsed, its pairs analysed on the worker threads.
    void _SweepAnalysisOnWorkers(unsigned int threads,
                                 TrevSDK::Common::IncrementalProgressReporter& reporter);
    void _InvertNecessaryShells();
    void _IndexPoint(MStlSurfaceBorderPoint* b);

    MStlBase* _mesh = nullptr;
    signed char _mode = 0;
    bool _analyse = false;
    long _distance = 100;
    long _fullDistance = 100;
    long _snap = 100;
    double _cosine = 0.9;
    long _passes = 1;
    int _weightExponent = 1;
    std::unique_ptr<MTempList<M3dTempElement>> _pending;
    std::unique_ptr<MTempList<M3dTempElement>> _active;
    // What the lists' elements keep of their edges, one entry an element made.
    std::deque<MKeptEdge> _keptEdges;
    std::vector<MStlSurfaceBorderContour*> _stitchContours;
    std::vector<MStlSurface*> _surfaces;
    bool _stitchCompleteStl = false;
    MStlShellManager* _shellManager = nullptr;
    std::vector<std::map<unsigned long, double>> _invertedOverlap;
    std::vector<std::map<unsigned long, double>> _overlap;
    std::vector<MMShell*> _shells;
    std::set<MMShell*> _shellSet;
    std::map<int, int> _superShells;
    unsigned long _flipped = 0;
    std::vector<double> _opposing;
    std::vector<double> _nonOpposing;
    std::vector<double> _sameShell;
    unsigned long _binCount = 1000;
    std::set<std::pair<MStlPoint const*, MStlPoint const*>> _edgesWithNeighbour;
    MDataMaskBits<MStlTriangle>* _flipMask = nullptr;
    bool _opposingOnly = true;
    std::unordered_map<MStlSurfaceBorderContour const*, unsigned char> _partner;
    std::unordered_multimap<MStlPoint*, MStlSurfaceBorderPoint*> _pointIndex;
    class MStlSurfacePointStitcher* _pointStitcher = nullptr;
};
