// Cross-section area profiles of parts and the height profile of a nesting solution.
#include "analysis/nesting/voxel/VolumeDistribution.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/surface/MStlOperatorFastCrossSectionArea.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace NesterImpl
{
namespace
{
// Profiles hold areas in square millimetres, so areas in internal units are divided by this. The
// units per mm are rounded to a whole number before squaring.
double SquaredUnitsPerMm()
{
    double const u = static_cast<double>(std::lround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()));
    return u * u;
}

// Volume enclosed by the triangles (internal units cubed), from the signed tetrahedra on the origin.
double EnclosedVolume(std::vector<UserOperatorUtils::Triangle> const& triangles)
{
    double sum = 0;
    for (auto const& t : triangles)
    {
        MMPoint3d<double> const a(t[0].x, t[0].y, t[0].z), b(t[1].x, t[1].y, t[1].z), c(t[2].x, t[2].y, t[2].z);
        // Six times the signed volume of the tetrahedron from the origin to this triangle. Over a
        // closed mesh the parts outside cancel out, wherever the origin lies.
        sum += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    // The absolute value makes the result independent of whether the triangles wind inwards or
    // outwards.
    return std::abs(sum) / 6.0;
}
} // namespace

// The part is kept by pointer and read in CalculateDistributions, so it must still exist then. A
// step below 1 is raised to 1, as positions are divided by it.
InputPartVolumeDistributionCalculator::InputPartVolumeDistributionCalculator(UserOperatorUtils::InputPartBase const& part,
                                                                             int step, MMPoint3d<double> const& origin)
    : m_part(&part), m_step(std::max(step, 1)), m_origin(origin)
{
}

// Builds one area profile per axis, in layers of m_step counted from m_origin, and m_range with
// the first and last layer index of each. Meshes are the source; slice stacks are not read here.
void InputPartVolumeDistributionCalculator::CalculateDistributions()
{
    std::vector<UserOperatorUtils::Triangle> triangles;
    UserOperatorUtils::GetPartTriangles(triangles, *m_part);
    // Clearing first means that a part without triangles ends with empty profiles, which
    // GetZVolumeDistribution tests for, and that a second call does not add to the first.
    m_range = M3DBoundingBox<long>();
    for (auto& p : m_profiles)
        p.clear();
    if (triangles.empty())
        return;
    MStlBase mesh;
    // The lowest corner on each axis; it is needed further down for a part so thin that no cut
    // meets it.
    long lo[3] = {std::numeric_limits<long>::max(), std::numeric_limits<long>::max(), std::numeric_limits<long>::max()};
    for (auto const& t : triangles)
    {
        mesh.AddTriangle(t[0].x, t[0].y, t[0].z, t[1].x, t[1].y, t[1].z, t[2].x, t[2].y, t[2].z, nullptr);
        for (int k = 0; k < 3; ++k)
        {
            lo[0] = std::min(lo[0], t[k].x);
            lo[1] = std::min(lo[1], t[k].y);
            lo[2] = std::min(lo[2], t[k].z);
        }
    }
    double const q = m_step;
    double const unit2 = SquaredUnitsPerMm();
    double const origin[3] = {m_origin.x, m_origin.y, m_origin.z};
    long first[3] = {0, 0, 0}, last[3] = {0, 0, 0};
    MStlOperatorFastCrossSectionArea op;
    op.SetInputModel(&mesh);
    for (int a = 0; a < 3; ++a)
    {
        MStlOperatorFastCrossSectionArea::MParams params;
        params.m_cutDistance = q;
        params.m_lineDistance = 5000.0;
        // Cuts start from the grid origin on this axis, so that profiles of different parts can be
        // added layer by layer.
        params.m_cutOrigin = origin[a];
        params.m_areaMode = MStlOperatorFastCrossSectionArea::eAllRegions;
        op.SetParams(params);
        // The comparisons give 1 for the current axis and 0 for the others, hence a unit vector
        // along axis a.
        MMPoint3d<double> const direction(a == 0, a == 1, a == 2);
        std::vector<std::pair<double, double>> cuts;
        op.GetCrossSectionAreas(cuts, direction);
        auto& profile = m_profiles[static_cast<std::size_t>(a)];
        if (cuts.empty())
        {
            // Thinner than a step: one layer holding the volume spread over one step.
            first[a] = last[a] = static_cast<long>(std::floor((lo[a] - origin[a]) / q));
            // Dividing the volume by the step gives the mean area over one layer, so the entry has
            // the same unit as a cut area.
            profile.push_back(EnclosedVolume(triangles) / q / unit2);
            continue;
        }
        // Cut positions lie on the grid origin + k * q; round, so that a position a hair below its grid
        // value keeps its index.
        auto index = [&](double position) { return std::lround((position - origin[a]) / q); };
        // Relies on the cuts being sorted by rising position: the front gives the lowest layer,
        // the back the highest. Both ends count, so layers 3 to 7 make 5 entries.
        first[a] = index(cuts.front().second);
        last[a] = index(cuts.back().second);
        profile.assign(static_cast<std::size_t>(last[a] - first[a] + 1), 0.0);
        // Layers without a cut stay at 0. Cuts that round to the same layer are added up, not
        // overwritten.
        for (auto const& [area, position] : cuts)
            profile[static_cast<std::size_t>(index(position) - first[a])] += area / unit2;
    }
    m_range = M3DBoundingBox<long>(first[0], last[0], first[1], last[1], first[2], last[2]);
}

// Gives the profile along z for a part turned by orientation and moved by position, without
// cutting the mesh again. The position must be in layers of this calculator's step, not in voxels.
ModelVolumeDistribution InputPartVolumeDistributionCalculator::GetZVolumeDistribution(
    MMPoint3dIntegerTypes<long> const& position, Orientation const& orientation) const
{
    ModelVolumeDistribution out;
    if (m_profiles[2].empty())
        return out;
    auto const turned = orientation.ApplyTo(m_range);
    // Turning the point (1, 2, 3) shows which part axis ends up along z: the size of the z value
    // names the axis, its sign the direction. A z of -1 means the x axis points down, so profile 0
    // is used in reverse.
    auto const up = orientation.ApplyTo(MMPoint3dIntegerTypes<long>(1, 2, 3)).z;
    out.values = m_profiles[static_cast<std::size_t>(std::labs(up) - 1)];
    if (up < 0)
        std::reverse(out.values.begin(), out.values.end());
    // The profile starts at the low z end of the turned range, shifted by the position.
    out.startLayer = static_cast<std::int32_t>(turned[4] + position.z);
    return out;
}

// Adds the profiles up on a common height range and lets the metric judge the sum. Example: 3
// values from layer 2 and 4 values from layer 4 cover layers 2 to 7, so the total has 6 entries
// and the second profile is added from entry 2 on.
double CalculateSolutionVolumeDistributionMetric(VolumeDistributionMetric metric,
                                                 std::vector<ModelVolumeDistribution> const& profiles)
{
    if (profiles.empty())
        return 0;
    long z0 = std::numeric_limits<long>::max(), z1 = std::numeric_limits<long>::min();
    for (auto const& p : profiles)
    {
        z0 = std::min(z0, static_cast<long>(p.startLayer));
        // One past the last layer, so that z1 - z0 is the number of layers.
        z1 = std::max(z1, static_cast<long>(p.startLayer) + static_cast<long>(p.values.size()));
    }
    std::vector<double> total(static_cast<std::size_t>(std::max(0L, z1 - z0)), 0.0);
    for (auto const& p : profiles)
        for (std::size_t k = 0; k < p.values.size(); ++k)
            total[static_cast<std::size_t>(p.startLayer - z0) + k] += p.values[k];
    return metric(total);
}

MeanSquaredDifferenceWeighted::MeanSquaredDifferenceWeighted()
{
    for (std::size_t k = 0; k < m_weights.size(); ++k)
    {
        // The bell curve peaks at a layer distance of 1, where the exponent is 0, so neighbouring
        // layers weigh most and the weight falls off with distance.
        double const d = static_cast<double>(k) - 1.0;
        m_weights[k] = 8.920620580763854 * std::exp(-0.5 * d * d / 20.0);
    }
}

// Rates how uneven the layers are; lower is more even. Weighted squared differences between nearby
// layers are joined by a small share for all pairs, then divided by the number of pairs.
double MeanSquaredDifferenceWeighted::operator()(std::vector<double> const& v) const
{
    std::size_t const n = v.size();
    // With fewer than two layers there is no pair, and the division at the end would be by zero.
    if (n < 2)
        return 0;
    double a = 0;
    // Starts at 1, as a layer does not differ from itself. Pairs further apart than the table
    // reaches count through the term b alone, which keeps the work proportional to n.
    for (std::size_t k = 1; k < std::min<std::size_t>(n, m_weights.size()); ++k)
    {
        double s = 0;
        for (std::size_t j = 0; j + k < n; ++j)
            s += (v[j + k] - v[j]) * (v[j + k] - v[j]);
        a += m_weights[k] * s;
    }
    // The sum over all layer pairs of their squared difference is n times the squared deviations from
    // the mean; this form is exactly 0 for equal layers.
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= static_cast<double>(n);
    double deviation = 0;
    for (double x : v)
        deviation += (x - mean) * (x - mean);
    // For the layers 1 and 3 the mean is 2 and the deviation 2, so b is 4, the squared difference
    // of their single pair.
    double const b = static_cast<double>(n) * deviation;
    return (a + 0.1 * b) / (static_cast<double>(n) * static_cast<double>(n - 1) / 2.0);
}

SolutionSliceVolumeDistributionCalculator::SolutionSliceVolumeDistributionCalculator(VolumeDistributionMetric metric,
                                                                                     int voxelSize)
    : m_voxelSize(voxelSize), m_metric(std::move(metric))
{
}

// Parts are addressed by their place in m_parts, so they must be added in the order of the
// partIndex values used in solutions. Profiles are finer than voxels: with a voxel size of 100 and
// a subdivision of 4 the step is 25.
void SolutionSliceVolumeDistributionCalculator::AddInputPart(UserOperatorUtils::InputPartBase const& part,
                                                             MMPoint3dIntegerTypes<long> const& origin)
{
    m_parts.emplace_back(part, std::max(m_voxelSize / m_subdivision, 1),
                         MMPoint3d<double>(static_cast<double>(origin.x), static_cast<double>(origin.y),
                                           static_cast<double>(origin.z)));
}

void SolutionSliceVolumeDistributionCalculator::AddFixedInputPart(UserOperatorUtils::InputPartBase const& part,
                                                                  MMPoint3dIntegerTypes<long> const& origin,
                                                                  MMPoint3dIntegerTypes<long> const& voxelPosition)
{
    // The index is taken before AddInputPart appends the part; after the call it would point one
    // too far.
    m_fixedParts.push_back(m_parts.size());
    m_fixedPositions.push_back(voxelPosition);
    AddInputPart(part, origin);
}

// Has to run before the metric is asked for, since parts without computed profiles add nothing to
// it. Returns false once partDone has asked to stop; an empty partDone is allowed.
bool SolutionSliceVolumeDistributionCalculator::PreOperate(std::function<bool()> const& partDone)
{
    // Atomic because several workers may set it. The profiles need no lock, as each index works on
    // its own entry of m_parts. partDone itself is called from the workers and must cope with
    // that.
    std::atomic<bool> cancelled{false};
    std::size_t const threads = std::max(1u, std::thread::hardware_concurrency());
    PerformMultithreadedLoop(threads, m_parts.size(), [&](std::size_t i, std::size_t) {
        m_parts[i].CalculateDistributions();
        if (partDone && !partDone())
        {
            cancelled = true;
            return false;
        }
        return true;
    });
    return !cancelled;
}

double SolutionSliceVolumeDistributionCalculator::_Metric(std::vector<Nester::Solution::PartInfo> const& parts,
                                                          bool addFixed) const
{
    // Factor from voxels to profile layers: at a subdivision of 4, voxel position 3 is layer 12.
    long const f = m_subdivision;
    std::vector<ModelVolumeDistribution> profiles;
    profiles.reserve(parts.size() + (addFixed ? m_fixedParts.size() : 0));
    for (auto const& info : parts)
    {
        auto const& p = info.position;
        profiles.push_back(m_parts.at(info.partIndex).GetZVolumeDistribution({f * p.x, f * p.y, f * p.z}, *info.orientation));
    }
    if (addFixed)
        for (std::size_t k = 0; k < m_fixedParts.size(); ++k)
        {
            // Fixed parts keep the placement they were added with, so their recorded position is
            // used with the identity orientation.
            auto const& p = m_fixedPositions[k];
            profiles.push_back(m_parts.at(m_fixedParts[k]).GetZVolumeDistribution({f * p.x, f * p.y, f * p.z},
                                                                                  GetOrientations().Identity()));
        }
    return CalculateSolutionVolumeDistributionMetric(m_metric, profiles);
}

// Measures the parts listed in the output solution and adds no fixed ones, unlike the overload
// below.
double SolutionSliceVolumeDistributionCalculator::GetMetricValue(Nester::OutputSolution const& solution) const
{
    return _Metric(solution.parts, false);
}

double SolutionSliceVolumeDistributionCalculator::GetMetricValue(Nester::Solution const& solution) const
{
    return _Metric(solution.parts, true);
}
} // namespace NesterImpl
