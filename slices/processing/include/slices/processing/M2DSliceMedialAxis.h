#pragma once
// The medial-axis (centre-line) calculator interface of slice processing and its richer result record.
// The centre-line library implements it; the offset corrector calls it.

#include "slices/boolean/M2dGraph.h"
#include "triangles/data/masks/MDataMask.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <boost/shared_ptr.hpp>

namespace M2DSliceMedialAxis
{
// The result of a medial-axis calculation: the centre lines as the contours of the layer (open polylines),
// and a graph of the medial axis with a value per graph point and a contour-point link per graph line.
// The masks are registered with the graph, so they grow with its points and lines.
class MedialAxisInfo : public M2DSliceContourLayer
{
public:
    MedialAxisInfo();
    // The masks unregister themselves before the graph goes.
    ~MedialAxisInfo() override;
    MedialAxisInfo(MedialAxisInfo const&) = delete;
    MedialAxisInfo& operator=(MedialAxisInfo const&) = delete;

    M2dGraph& GetGraph() { return graph; }
    // A value per graph point (default 0.0).
    MDataMask<M2dGraphPoint, double>& GetPointValues() { return pointValues; }
    // A contour point per graph line (default null).
    MDataMask<M2dGraphLine, M2DSliceContourPoint*>& GetLineLinks() { return lineLinks; }

private:
    M2dGraph graph;
    MDataMask<M2dGraphPoint, double> pointValues{&graph.GetMaskOwner(), 0.0};
    MDataMask<M2dGraphLine, M2DSliceContourPoint*> lineLinks{&graph.GetMaskOwner(), nullptr};
};

// A calculator of the centre lines of the areas of a contour layer (outer contours with their holes).
// Implementations may be shared between threads and serialise their calls themselves.
class ICalculator
{
public:
    virtual ~ICalculator() = default;
    // Appends the centre lines of the areas bounded by `area` to `axis`; true on success. An area without
    // contours gives true and leaves `axis` untouched.
    virtual bool CalculateMedialAxis(M2DSliceContourLayer const& area, M2DSliceContourLayer& axis) = 0;
    // The same into the contour layer of `info` (the centre-line library leaves its graph and masks empty).
    virtual bool CalculateMedialAxis(M2DSliceContourLayer const& area, MedialAxisInfo& info) = 0;
};

// Makes medial-axis calculators.
class IMedialAxisCalculatorFactory
{
public:
    virtual ~IMedialAxisCalculatorFactory() = default;
    // A new calculator (never shared with an earlier call).
    virtual boost::shared_ptr<ICalculator> CreateMedialAxisCalculator() = 0;
};
} // namespace M2DSliceMedialAxis
