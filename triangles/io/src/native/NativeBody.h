#pragma once

// The body of the native mesh file: the base information block (points, triangle lists, the main
// feature's tree, curves, graphs, colours, marks, visibility, history), the registered points, the data
// masks and the face groups. One object serves one Save or one Load; its readers throw NativeFormatError,
// which MStlFileIO turns into its result code.

#include "native/NativeStream.h"

#include "triangles/io/native/MStlFileIO.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MStlFeature;
class MStlGraph;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlSubContour;

namespace TrevSDK::Triangles::IO::Native
{

/// Codes of the body beside 7.
constexpr int CodeNoMainFeature = 1;
constexpr int CodeMarkCount = 9;
constexpr int CodeVisibilityCount = 10;
constexpr int CodeSubContourPoint = 11;
constexpr int CodeMaskNotCreated = 12;
constexpr int CodeTrianglesWithoutPoints = 15;

/// Element orders shared by the body and the plugins.
/// Surfaces of the feature tree: own surfaces first, then each sub-feature's, depth first.
std::vector<MStlSurface*> SurfaceOrder(MStlBase const& mesh);
/// The graphs of the graphs feature and its sub-features, own graphs first.
std::vector<MStlGraph*> GraphOrder(MStlBase const& mesh);
/// The graph edges in graph-edge order (standard storage).
std::vector<MStlGraphEdge*> GraphEdgeOrder(MStlBase const& mesh);
/// The triangles of the main feature in triangle order (standard storage).
std::vector<MStlTriangle*> TriangleOrder(MStlBase const& mesh);

class NativeBody
{
public:
    NativeBody(MStlFileIO& io, MStlBase& mesh, MFile& file, MStlFileIO::MInfo const& info,
               MStlFileIO::MStlProperties const& properties, TrevSDK::Common::IncrementalProgressReporter* progress,
               long long limit);
    /// Closes the storage when still open.
    ~NativeBody();

    // Saving; each returns 0 or a code.
    int SaveBaseInfo();
    void SaveRegisteredPoints();
    void SaveMasks();
    void SaveFaceGroups();

    // Loading; each throws NativeFormatError.
    void LoadBaseInfo(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& nested);
    void LoadRegisteredPoints();
    void LoadMasks();
    void LoadFaceGroups();
    /// The standard form of the main feature's surface list (the default of the virtual slots).
    int SaveSurfaceList() { return _SaveSurfaceList(); }
    void LoadSurfaceList() { _LoadSurfaceList(); }
    /// Closes the storage that the base information opened (for reading or writing); 0 or a code.
    int CloseStorage();
    /// Gives a standard mesh's point list its sorted order back once every positional section is read.
    void FinishLoad();

private:
    // Points and triangles.
    void _SavePointList();
    void _LoadPointList();
    void _LoadBaseTriangleList();
    std::uint64_t _PointIndex(MStlPoint const* point) const;
    MStlPoint* _Point(std::uint64_t index) const;
    void _CheckVertex(std::uint64_t index) const;
    void _Advance();
    void _FlushProgress();

    // The feature tree (NativeBodyTopology.cpp).
    int _SaveSurfaceList();
    void _LoadSurfaceList();
    void _SaveSurface(MStlSurface& surface);
    void _LoadSurface(MStlSurface& surface);
    void _SaveBorder(MStlSurfaceBorder* border);
    void _LoadBorder(MStlSurfaceBorder& border);
    void _SaveContour(MStlSurfaceBorderContour& contour, bool fromStorage);
    void _LoadContour(MStlSurfaceBorderContour& contour);
    void _SaveSubContour(MStlSubContour& sub);
    void _LoadSubContour(MStlSurfaceBorderContour& contour);
    void _SaveCurveSet(MStlFeatureItemCurveSet& set);
    void _LoadCurveSet(MStlFeatureItemCurveSet& set);
    void _SaveCurve(MStlFeatureItemCurve& curve);
    void _LoadCurve(MStlFeatureItemCurve& curve);
    void _SaveFeatureItems(MStlFeature& feature, bool withGraphs);
    void _SaveFeature(MStlFeature& feature);
    void _LoadFeature(MStlFeature& feature);
    void _LoadCurveItems(MStlFeature& feature);
    void _SaveGraph(MStlGraph& graph);
    void _LoadGraph(MStlGraph& graph);

    // Per-element data inside the base information (NativeBodyGeometry.cpp).
    void _SaveColorInfo();
    void _LoadColorInfo();
    void _SaveTriangleMarks();
    void _LoadTriangleMarks();
    void _SaveTriangleVisibility();
    void _LoadTriangleVisibility();

    // The mask groups (NativeBodyMasks.cpp).
    std::vector<unsigned long> _Slots(int kind) const;
    std::vector<unsigned long> _TriangleSlots() const;
    std::vector<unsigned long> _PointSlots() const;
    std::vector<unsigned long> _EdgeSlots() const;

    MStlFileIO& _io;
    MStlBase& _mesh;
    Writer _out;
    Reader _in;
    MStlFileIO::MInfo _info;
    MStlFileIO::MStlProperties _properties;
    TrevSDK::Common::IncrementalProgressReporter* _progress;
    static constexpr unsigned long long ProgressStep = 4096;
    unsigned long long _pendingSteps = 0;
    MStlHybrid::MState _state = MStlHybrid::Standard;
    bool _standard = true;
    // Saving: the point numbering of a standard mesh, from the point list to the end of the block.
    std::unique_ptr<MStlBaseSetPointIndices> _numbering;
    // Loading: the points of a standard mesh by index.
    std::vector<MStlPoint*> _points;
    bool _pointsRead = false;
    bool _storageOpen = false;
    std::uint64_t _vertexCount = 0;
    // Loading: the point list's sort mode while points are appended in file order.
    bool _resortPoints = false;
    MStlPointSortMode _sortMode = 0;
    // Loading: the feature records being read inside one another.
    int _featureDepth = 0;
};

} // namespace TrevSDK::Triangles::IO::Native
