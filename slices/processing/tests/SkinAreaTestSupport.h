#pragma once
// Helpers of the tests of the skin-based stack operators: stacks of stacked boxes, material areas per
// layer, a delegate that cancels after a number of questions, and the same splits computed by
// python3-shapely from the layers exported as WKT.

#include "SliceProcessingTestSupport.h"

#include "common/progress/IProgressDelegate.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace skintest
{
// An axis-aligned box of `layers` layers of thickness 1000, its square side from `from` to `to`.
struct Box
{
    std::int64_t from, to;
    int layers;
};

// The boxes stacked from z = 1000 upward, one layer per 1000 units.
inline M2DSliceStack Stacked(std::vector<Box> const& boxes)
{
    M2DSliceStack stack;
    std::int64_t z = 1000;
    for (Box const& b : boxes)
        for (int k = 0; k < b.layers; ++k, z += 1000)
            slicetest::AddContour(*stack.AddSlicePosition(z)->GetBorderUpdate(),
                                  slicetest::RectCW(b.from, b.from, b.to, b.to))
                ->SetOuter(true);
    return stack;
}

// Three boxes as a pyramid (widest at the bottom) and the same upside down (overhangs).
inline std::vector<Box> Pyramid()
{
    return {{0, 30000, 3}, {6000, 24000, 3}, {12000, 18000, 3}};
}
inline std::vector<Box> Overhangs()
{
    return {{12000, 18000, 3}, {6000, 24000, 3}, {0, 30000, 3}};
}
// A flange one layer thick around a column: nothing above covers its underside.
inline std::vector<Box> Flange()
{
    return {{12000, 18000, 3}, {6000, 24000, 1}, {12000, 18000, 5}};
}

// Material area per layer z (holes negative).
inline std::map<std::int64_t, double> Areas(M2DSliceStack const& stack)
{
    std::map<std::int64_t, double> out;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        out[stack.GetSlice(i)->GetZArea().z] = slicetest::MaterialArea(stack.GetSlice(i)->GetBorder());
    return out;
}

// Every contour's points, per layer: equal stacks have equal outlines.
inline std::vector<std::vector<slicetest::Poly>> Outlines(M2DSliceStack const& stack)
{
    std::vector<std::vector<slicetest::Poly>> out;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        out.emplace_back();
        for (auto const* c = stack.GetSlice(i)->GetBorder().GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
            out.back().push_back(slicetest::Points(*c));
    }
    return out;
}

// Answers "cancelled" from its n-th question on (0: never).
class CancelAfter : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit CancelAfter(int n) : m_n(n) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return m_n > 0 && ++m_asked >= m_n; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

private:
    int m_n;
    mutable std::atomic<int> m_asked{0};
};

inline bool HaveShapely()
{
    return TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c 'import shapely'") == 0;
}

// The layers' contours as "z<TAB>POLYGON ((...))" lines.
inline std::string ExportWkt(M2DSliceStack const& stack)
{
    std::ostringstream out;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const& s = *stack.GetSlice(i);
        for (auto const* c = s.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            out << s.GetZArea().z << "\tPOLYGON ((";
            slicetest::Poly const p = slicetest::Points(*c);
            for (std::size_t k = 0; k <= p.size(); ++k)
                out << (k ? ", " : "") << p[k % p.size()].x << ' ' << p[k % p.size()].y;
            out << "))\n";
        }
    }
    return out.str();
}

// The reference splits: each layer's rough down-skin is the layer minus the layer below grown by the
// tolerance, grown by the tolerance again; the down-skin of a layer unites the rough ones of `count`
// layers down to it and keeps what lies in the layer (the up-skin likewise upward).
//   skins D U t           -> z down up volume
//   transition T h        -> z remaining transition (tolerance 100)
//   zcomp C P t           -> z output
inline char const* kShapelyScript = R"PY(
import sys
from shapely import wkt
from shapely.geometry import Polygon
from shapely.ops import unary_union
path, mode, *args = sys.argv[1:]
layers = {}
for line in open(path):
    z, g = line.rstrip('\n').split('\t')
    layers.setdefault(int(z), []).append(wkt.loads(g))
zs = sorted(layers)
L = [unary_union(layers[z]) for z in zs]
N = len(L)
empty = Polygon()
def rough(k, t, step):
    other = L[k + step] if 0 <= k + step < N else empty
    return L[k].difference(other.buffer(t)).buffer(t)
def skin(k, count, t, step):
    parts = [rough(k + step * j, t, step) for j in range(count) if 0 <= k + step * j < N]
    return unary_union(parts).intersection(L[k]) if parts else empty
if mode == 'skins':
    D, U, t = int(args[0]), int(args[1]), float(args[2])
    for k in range(N):
        d = skin(k, D, t, -1) if D else empty
        u = skin(k, U, t, +1) if U else empty
        print(zs[k], d.area, u.area, L[k].difference(d).difference(u).area)
elif mode == 'transition':
    T, h = int(args[0]), int(args[1])
    for k in range(N):
        d = skin(k, T, 100, -1) if T else empty
        u = skin(k, T, 100, +1) if T else empty
        if zs[k] > h * T:
            remaining, down = L[k].difference(d).difference(u), d
        else:
            remaining, down = L[k].difference(u), empty
        print(zs[k], remaining.area, unary_union([u, down]).area)
elif mode == 'zcomp':
    C, P, t = int(args[0]), int(args[1]), float(args[2])
    removed = [skin(k, C, t, -1) if C else empty for k in range(N)]
    out = [L[k].difference(removed[k]) for k in range(N)]
    for i in range(N if P else 0):
        g = removed[i]
        if i + 1 < N:
            g = g.difference(removed[i + 1]).buffer(t).intersection(removed[i])
        for j in range(P):
            q = i + j + C
            if q < N:
                out[q] = out[q].union(g)
    for k in range(N):
        print(zs[k], out[k].area)
)PY";

// Runs the reference for the stack; per z the printed figures.
inline std::map<std::int64_t, std::vector<double>> Shapely(M2DSliceStack const& input,
                                                           std::string const& mode)
{
    std::string const wkt = TrevTest::ScratchPath("layers.wkt");
    std::string const script = TrevTest::ScratchPath("skins.py");
    TrevTest::WriteBytes(wkt, ExportWkt(input));
    TrevTest::WriteBytes(script, kShapelyScript);
    auto const run = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + script + "' '" + wkt + "' " + mode);
    EXPECT_EQ(run.status, 0) << run.output;
    std::map<std::int64_t, std::vector<double>> out;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::int64_t z = 0;
        fields >> z;
        double v = 0;
        while (fields >> v)
            out[z].push_back(v);
    }
    return out;
}

// The slack of an area comparison, units squared: the offsets and shapely's buffers round the corners of
// grown areas with different chords, and the offsets reduce points (a pyramid step of 30 mm differs by
// about 0.01 mm^2 at a tolerance of 0.25 mm).
inline double AreaTolerance(double tolerance)
{
    return 2.0e5 + 0.02 * tolerance * tolerance;
}
} // namespace skintest
