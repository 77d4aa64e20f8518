#pragma once

#include "common/progress/IProgressDelegate.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicer/ISliceable.h"
#include "slices/slicer/MSliceTargetM2DSlice.h"
#include "testsupport/CancellingDelegate.h"
#include "triangles/data/mesh/MStlBase.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SlicerTest
{
using TrevTest::CancellingDelegate;

// A sliceable that records its calls and writes one square per target slice, of side `side` units.
class RecordingSliceable : public ISliceable
{
public:
    mutable std::vector<std::string> calls;
    mutable std::vector<std::size_t> targetCounts;
    std::int64_t extremes[6] = {0, 1000, 0, 1000, 0, 1000};
    bool passCheck = true;
    std::int64_t side = 100;
    // Heights (z of the z area) whose slices are left empty.
    std::function<bool(std::int64_t)> emptyAt = [](std::int64_t) { return false; };
    std::function<void()> onSlice;

protected:
    void _OnGetExtremes(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d, std::int64_t& e,
                        std::int64_t& f) const override
    {
        a = extremes[0], b = extremes[1], c = extremes[2], d = extremes[3], e = extremes[4], f = extremes[5];
    }
    void _OnCreateSliceStackBegin(ContextSliceStack& c) const override
    {
        calls.push_back("begin:" + std::to_string(c.targets.size()));
    }
    void _OnCreateSliceStackEnd(ContextSliceStack&) const override { calls.push_back("end"); }
    bool _OnPreSliceCheck(ContextPreSliceCheck& c) const override
    {
        calls.push_back("check");
        if (!passCheck)
            c.errors.push_back("refused");
        return passCheck;
    }
    bool _OnSliceContext(ContextSlice& c) const override
    {
        calls.push_back("slice:" + std::to_string(c.zArea.z));
        targetCounts.push_back(c.targets.size());
        if (onSlice)
            onSlice();
        if (emptyAt(c.zArea.z))
            return true;
        for (M2DSlice* s : c.targets)
        {
            auto border = s->GetBorderUpdate();
            M2DSliceContour* q = border->AddNewContour();
            q->AppendPoint(0, 0);
            q->AppendPoint(0, side);
            q->AppendPoint(side, side);
            q->AppendPoint(side, 0);
        }
        return true;
    }
};

// Net area of a contour layer (internal units squared): outer contours count positive, holes negative,
// whatever order their points run in.
double NetArea(M2DSliceContourLayer const& layer);
// Number of closed outer contours and of closed holes.
void CountContours(M2DSliceContourLayer const& layer, int& outer, int& holes, int& open);
// Adds a closed box of outward, counter-clockwise triangles from (x0, y0, z0) to (x1, y1, z1).
void AddBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1);
// Writes the layer's closed contours as JSON rings ([[x, y], ...] per contour) for outside checks.
std::string RingsAsJson(M2DSliceContourLayer const& layer);
// The z area of one cut at height z (no thickness).
M2DSliceZArea AreaAt(std::int64_t z);
} // namespace SlicerTest
