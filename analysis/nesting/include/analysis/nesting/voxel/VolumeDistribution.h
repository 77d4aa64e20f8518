#pragma once

#include "analysis/nesting/InputPartBase.h"
#include "analysis/nesting/voxel/Nester.h"
#include "analysis/nesting/voxel/Orientation.h"

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace NesterImpl
{
/// One placed part's cross-section areas along the build height.
struct ModelVolumeDistribution
{
    std::int32_t startLayer = 0; ///< height index, in sampling steps, of the first value
    std::vector<double> values;  ///< areas in mm² of consecutive layers upward from startLayer
};

/// A metric of a height profile of areas; lower is more even.
using VolumeDistributionMetric = std::function<double(std::vector<double> const&)>;

/// Cross-section area profiles of one input part along its three axes, sampled every `step` internal
/// units from `origin`, and from them the height profile of the part turned and placed.
class InputPartVolumeDistributionCalculator
{
public:
    /// Keeps a reference to the part (the caller keeps it alive); a step below 1 is taken as 1.
    InputPartVolumeDistributionCalculator(UserOperatorUtils::InputPartBase const& part, int step,
                                          MMPoint3d<double> const& origin);

    /// Cuts the part's transformed meshes across each axis. Along an axis no cut meets (a part thinner
    /// than the step), the profile is one layer at the part's lowest sample whose area is the part's volume
    /// divided by the step. A part without triangles keeps empty profiles.
    void CalculateDistributions();

    /// The profile along the height of the part turned by `orientation` and shifted by `position` (in
    /// sampling steps). Empty before CalculateDistributions.
    ModelVolumeDistribution GetZVolumeDistribution(MMPoint3dIntegerTypes<long> const& position,
                                                   Orientation const& orientation) const;

    /// Per axis the first and the last sample index of the cuts (inclusive).
    M3DBoundingBox<long> GetSampleRange() const { return m_range; }
    /// Areas in mm² of axis 0 (x), 1 (y) or 2 (z), from the first to the last sample index.
    std::vector<double> const& GetProfile(int axis) const { return m_profiles[static_cast<std::size_t>(axis)]; }

private:
    UserOperatorUtils::InputPartBase const* m_part;
    int m_step;
    MMPoint3d<double> m_origin;
    M3DBoundingBox<long> m_range;
    std::array<std::vector<double>, 3> m_profiles;
};

/// Adds the profiles into one height profile, zeros between them, and evaluates the metric on it. No
/// profile gives 0; an empty metric throws std::bad_function_call.
double CalculateSolutionVolumeDistributionMetric(VolumeDistributionMetric metric,
                                                 std::vector<ModelVolumeDistribution> const& profiles);

/// Weighted squared differences of layers up to 49 apart (neighbours weigh most), plus a tenth of the
/// squared differences of all layer pairs, averaged over the pairs. Equal layers give 0, and so does a
/// profile of fewer than two layers.
class MeanSquaredDifferenceWeighted
{
public:
    MeanSquaredDifferenceWeighted();
    double operator()(std::vector<double> const& values) const;
    std::array<double, 50> const& GetWeights() const { return m_weights; }

private:
    std::array<double, 50> m_weights{};
};

/// The volume-distribution metric of nester solutions: per-part calculators in the nester's part order,
/// profiles computed once by PreOperate, then read from any number of threads.
class SolutionSliceVolumeDistributionCalculator
{
public:
    /// Parts are sampled every voxelSize / 4 internal units (at least 1).
    SolutionSliceVolumeDistributionCalculator(VolumeDistributionMetric metric, int voxelSize);

    /// Appends a part with its voxel origin (world position of its voxel (0, 0, 0)); the part is kept by
    /// reference.
    void AddInputPart(UserOperatorUtils::InputPartBase const& part, MMPoint3dIntegerTypes<long> const& origin);
    /// As AddInputPart, recording the part as fixed at the voxel position.
    void AddFixedInputPart(UserOperatorUtils::InputPartBase const& part, MMPoint3dIntegerTypes<long> const& origin,
                           MMPoint3dIntegerTypes<long> const& voxelPosition);

    /// Computes every part's profiles on all cores; calls `partDone` once per part, possibly from several
    /// threads at once. Returns false, leaving the remaining parts uncomputed, when `partDone` returns
    /// false (cancel).
    bool PreOperate(std::function<bool()> const& partDone);

    /// The metric of a nester result (fixed parts included in it) or of an internal solution (the recorded
    /// fixed parts are added). Throws std::out_of_range for a part index that was never added.
    double GetMetricValue(Nester::OutputSolution const& solution) const;
    double GetMetricValue(Nester::Solution const& solution) const;

    int GetSubdivisionFactor() const { return m_subdivision; }

private:
    double _Metric(std::vector<Nester::Solution::PartInfo> const& parts, bool addFixed) const;

    std::vector<InputPartVolumeDistributionCalculator> m_parts;
    std::vector<std::size_t> m_fixedParts;
    std::vector<MMPoint3dIntegerTypes<long>> m_fixedPositions;
    int m_voxelSize;
    VolumeDistributionMetric m_metric;
    int m_subdivision = 4;
};
} // namespace NesterImpl
