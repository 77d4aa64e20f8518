#pragma once

#include "triangles/data/editing/MStlBorder.h"
#include "triangles/data/stitching/MTempList.h"

#include "math/mathcore/MMPoint3d.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class MStlBase;
class MStlPoint;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// One border edge of the pairwise stitcher: it starts at the border point and ends at its successor; the
// box spans the two mesh points (internal units).
struct MStlStitchTempElement
{
    MStlBorderPoint* point = nullptr;     // start of the edge (null once the point left its contour)
    MStlBorderContour* contour = nullptr; // the contour of the point
    std::int64_t yMin = 0, yMax = 0, zMin = 0, zMax = 0, xMin = 0, xMax = 0;
};

// Closes narrow gaps between the contours of a mesh border whose points stand on mesh points: a sweep
// along x pairs border edges whose boxes come within the distance tolerance, and each pair of opposing
// edges is joined by moving mesh points together and splitting the triangle of an edge that receives a
// point of the other. The mesh keeps neighbour information; its point list is re-sorted at the end.
// Runs on the calling thread; the pool of temporary elements is process-wide and locked.
class MStlStitcher
{
public:
    using Element = MTempListElement<MStlStitchTempElement>;

    // The border is not owned; with none, the bad-edge border of the mesh's fixer is taken, and a mesh
    // without a fixer leaves the stitcher without a border (EXECUTE then does nothing).
    MStlStitcher(MStlBase* mesh, MStlBorder* border);
    ~MStlStitcher();
    MStlStitcher(MStlStitcher const&) = delete;
    MStlStitcher& operator=(MStlStitcher const&) = delete;

    // Only edges starting at marked border points take part.
    void SET(bool onlyMarked) { _onlyMarked = onlyMarked; }
    // Distance tolerance and snap length in internal units, a third length (kept, unused) and the
    // largest angle between opposing edges in degrees.
    void SET_TOLERANCES(long distance, long snap, long third, double angleDegrees);
    // Stitches the border; reports progress and stops early when cancelled (pairs done so far stay).
    void EXECUTE(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    // Moves every triangle of `from` to `to` and every border point on `from` onto `to`; `from` becomes
    // `to`. Nothing when they are equal.
    void BRING_POINT_TO_POINT(MStlPoint*& from, MStlPoint*& to);
    // Cosine of the angle between b − a and d − c (0 when one of them has length 0).
    static double CosAngle(MStlPoint const* a, MStlPoint const* b, MStlPoint const* c, MStlPoint const* d);
    // Replaces p by its orthogonal projection on the line through a and b and answers the projection's
    // signed position along the line from a, in length units.
    static double ProjectPointOnLine(MMPoint3d<double>* p, MMPoint3d<double> const* a, MMPoint3d<double> const* b);

    std::int64_t GetDistanceTolerance() const { return _distance; }
    std::int64_t GetSnapLength() const { return _snap; }
    double GetAngleCosine() const { return _cosine; }
    MStlBorder* GetBorder() const { return _border; }

private:
    friend class MStlHelpStitcher;
    Element* NEW_TEMP_ELEMENT(MStlBorderPoint* point, MStlBorderContour* contour);
    void ADJUST(Element* element, MStlBorderPoint* point, MStlBorderContour* contour);
    void _Queue(Element* element);
    // The border points standing on each mesh point, kept while EXECUTE runs so that bringing one point
    // onto another costs the points moved, not a walk over the whole border.
    void _Index(MStlBorderPoint* point);
    void _Unindex(MStlBorderPoint* point);

    MStlBase* _mesh;
    MStlBorder* _border;
    std::int64_t _distance;
    std::int64_t _snap = 100;
    std::int64_t _third = 100;
    double _cosine;
    bool _onlyMarked = false;
    MTempList<MStlStitchTempElement> _pending;
    MTempList<MStlStitchTempElement> _active;
    std::unordered_map<MStlPoint*, std::vector<MStlBorderPoint*>> _onPoint;
    bool _indexed = false;
};
