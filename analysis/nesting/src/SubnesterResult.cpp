/*
 * Converts the nester's voxel placements into the result solution and flags parts that may be
 * interlocked. _GenerateResultSolution builds each part's transform, the common bounding box and
 * the packing density. _PerformInterlockingCheck then writes its flags into the entries made
 * there, so it has to run second. Both walk the placed parts in the same order, which is what ties
 * a flag to its part.
 */
#include "analysis/nesting/MUserOperatorSubnester.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"
#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <climits>
#include <cmath>
#include <functional>

using namespace NesterImpl;
using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}
} // namespace

void MUserOperatorSubnester::_GenerateResultSolution(Nester::OutputSolution const& solution,
                                                     std::vector<VoxelizedPart> const& parts)
{
    Solution& out = *m_solution;
    double const s = m_voxelSize;
    double volume = 0.0;
    M3DBoundingBox<long> box;
    std::vector<MMPoint3dIntegerTypes<long>> points;
    for (auto const& e : solution.parts)
    {
        Solution::PartInfo info;
        info.partIndex = e.partIndex;
        auto const o = parts.at(e.partIndex).GetOrigin();
        MMTransformMatrix m;
        // The order of the three steps matters: the voxel origin moves to zero, the part is turned
        // about it, and the result is shifted to its place. Positions count voxels, so position 3
        // with voxel size 10 shifts by 30.
        m.PreMultiply(Translation(-static_cast<double>(o.x), -static_cast<double>(o.y), -static_cast<double>(o.z)));
        m.PreMultiply(e.orientation->GetMatrix());
        m.PreMultiply(Translation(s * static_cast<double>(e.position.x), s * static_cast<double>(e.position.y),
                                  s * static_cast<double>(e.position.z)));
        info.transform = m;
        out.parts.push_back(info);

        InputPart const& part = m_parts[e.partIndex];
        points.clear();
        UserOperatorUtils::GetPartPoints(points, part);
        // The box is measured on the part's own points, not on its voxels, so the clearance does
        // not lower the density.
        for (auto const& p : points)
        {
            auto const q = m(MMPoint3d<double>(static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)), false);
            for (int a = 0; a < 3; ++a)
            {
                long const v = static_cast<long>(std::trunc(q[a]));
                box[2 * a] = std::min(box[2 * a], v);
                box[2 * a + 1] = std::max(box[2 * a + 1], v);
            }
        }
        for (auto const* mesh : part.GetStls())
            volume += mesh->Volume();
    }
    out.boundingBox = box;
    double const u = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // Box lengths are converted to millimetres before multiplying, so the mesh volumes have to be
    // in cubic millimetres. At 1000 units per mm, a box of 2000 per side is 8 cubic mm, and meshes
    // totalling 4 give a density of 0.5.
    double const blockVolume = out.parts.empty() ? 0.0
                                                 : (std::fabs(static_cast<double>(box[1] - box[0])) / u) *
                                                       (std::fabs(static_cast<double>(box[3] - box[2])) / u) *
                                                       (std::fabs(static_cast<double>(box[5] - box[4])) / u);
    // A flat or empty block holds no volume: its density is 0, not a division by zero.
    out.packingDensity = blockVolume > 0.0 ? volume / blockVolume : 0.0;
}

void MUserOperatorSubnester::_PerformInterlockingCheck(Nester::OutputSolution const& solution,
                                                       std::vector<VoxelizedPart> const& parts,
                                                       std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d)
{
    IncrementalProgressReporter reporter(d, "Subnesting", solution.parts.size(), true);
    VoxelBasedInterlockingChecker checker;
    for (auto const& e : solution.parts)
        checker.AddVoxelObjectWithPlacing(parts.at(e.partIndex).GetVoxelObject(), e.position, *e.orientation, false);
    // The checker gets this vector and the callback before Operate, and the results are read from
    // the vector afterwards, so both must stay alive until it returns.
    std::vector<bool> answers;
    checker.SetFlagVector(answers);
    // A negative count is raised to 0, since the unsigned conversion would turn it into a huge
    // progress value.
    std::function<void(int)> callback = [&reporter](int n) { reporter = static_cast<unsigned long long>(std::max(0, n)); };
    checker.SetCallBack(callback);
    checker.Operate();
    // A true answer clears the part and a false one marks it as possibly interlocked. The double
    // bound covers lists of unequal length; entries without an answer keep their flag.
    for (std::size_t k = 0; k < answers.size() && k < m_solution->parts.size(); ++k)
        m_solution->parts[k].possiblyInterlocked = !answers[k];
    reporter = reporter.GetMaxValue();
}
