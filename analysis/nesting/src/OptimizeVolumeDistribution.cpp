// Choosing the build direction of a part that keeps its largest cross-section small.
#include "analysis/nesting/OptimizeVolumeDistribution.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/surface/MUserOperatorPartOrientationMaxCut.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/dataqueries/SphereSplitTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UserOperatorUtils
{
// Looks for the direction within angle degrees of +z that has the smallest value from the cut
// computation, and builds a turn about the centre of the part's bounding box from it. Without
// triangles or candidates, or when the cut computation fails, a default matrix is returned.
MMTransformMatrix OptimizeVolumeDistribution(InputPartBase const& part, double angle)
{
    std::vector<Triangle> triangles;
    GetPartTriangles(triangles, part);
    if (triangles.empty())
        return MMTransformMatrix();
    MStlBase mesh;
    // The opposite extremes let the first vertex set both bounds; the early return above
    // guarantees that there is one.
    long lo[3] = {std::numeric_limits<long>::max(), std::numeric_limits<long>::max(), std::numeric_limits<long>::max()};
    long hi[3] = {std::numeric_limits<long>::min(), std::numeric_limits<long>::min(), std::numeric_limits<long>::min()};
    for (auto const& t : triangles)
    {
        mesh.AddTriangle(t[0].x, t[0].y, t[0].z, t[1].x, t[1].y, t[1].z, t[2].x, t[2].y, t[2].z, nullptr);
        for (int k = 0; k < 3; ++k)
        {
            long const c[3] = {t[k].x, t[k].y, t[k].z};
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        }
    }

    std::vector<MMPoint3d<double>> candidates;
    SphereSplitTree::GetUniformlyDistributedPoints(candidates, angle < 15.0 ? 4 : 1);
    // For 30 degrees the limit is about 0.866, so a direction with z / length = 0.9 stays and one
    // with 0.5 goes.
    double const limit = std::cos(angle * M_PI / 180.0);
    for (std::size_t i = 0; i < candidates.size();)
    {
        auto const& d = candidates[i];
        double const length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        double const c = length > 0 ? std::clamp(d.z / length, -1.0, 1.0) : 0.0;
        if (c < limit)
        {
            // The last element fills the gap, so i does not advance and the moved element is
            // tested next.
            candidates[i] = candidates.back();
            candidates.pop_back();
        }
        else
            ++i;
    }
    if (candidates.empty())
        return MMTransformMatrix();

    MUserOperatorPartOrientationMaxCut maxCut;
    maxCut.SetInputModel(&mesh);
    maxCut.SetInputOrientations(candidates);
    if (maxCut.Operate() != 0)
        return MMTransformMatrix();
    // The values are read by candidate index, so the list must not change after it was handed
    // over. On equal values the earlier candidate wins.
    auto const values = maxCut.GetCalculatedValues();
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size() && i < candidates.size(); ++i)
        if (values[i] < values[best])
            best = i;

    MMPoint3d<double> const centre(static_cast<double>((lo[0] + hi[0]) / 2), static_cast<double>((lo[1] + hi[1]) / 2),
                                   static_cast<double>((lo[2] + hi[2]) / 2));
    MMTransformMatrix toOrigin, frame, back, result;
    toOrigin.AddTranslation(MMPoint3d<double>(-centre.x, -centre.y, -centre.z));
    frame.MakeNewZAxis(MMPoint3d<double>(0, 0, 0), candidates[best]);
    back.AddTranslation(centre);
    // The order matters: move the centre to the origin, turn, move back.
    result.PreMultiply(toOrigin);
    result.PreMultiply(frame);
    result.PreMultiply(back);
    return result;
}
} // namespace UserOperatorUtils
