#pragma once
// An FDM build: the build-wide strategy, one data instance per sliced part, and what processing makes
// for the whole build (lowest slice, raft, brim, skirt, global support, the written G-code layers).

#include "am/build/DataInstance.h"

#include "math/mathcore/M3DBoundingBox.h"
#include "slices/slicedata/M2DSliceXYArea.h"

#include <vector>

namespace FDMProcessing
{

class BuildProject
{
public:
    BuildProject() = default;
    BuildProject(BuildProject const&) = delete;
    BuildProject& operator=(BuildProject const&) = delete;
    BuildProject(BuildProject&&) = default;
    BuildProject& operator=(BuildProject&&) = default;

    /// Appends a square tower beside the parts, printed on every layer of the build, when there is
    /// room on the platform; otherwise leaves the project unchanged. Throws std::invalid_argument when
    /// `NumContours` exceeds MaxTowerContours.
    void AddAuxiliaryStructure(
        M3DBoundingBox<long> const& platformBox,
        struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure const& parameters);

    /// Chooses the tower's square of side `size` on the first side of the parts with room, 10 mm away
    /// from them; false (area empty) when it fits nowhere.
    bool _CalculatePosition(M3DBoundingBox<long> const& platformBox, M2DSliceXYArea& area, long size) const;
    /// One vector block per concentric outline of the square.
    std::vector<M2DSliceVectorBlock> _CreateAuxiliaryStructure(
        M2DSliceXYArea const& area,
        struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure const& parameters) const;

    /// The largest number of tower outlines accepted.
    static constexpr std::uint64_t MaxTowerContours = 1000;

    GenericBuildParametersFDM::TotalStrategy m_strategy;
    std::vector<DataInstance> m_instances;
    boost::shared_ptr<M2DSlice> m_lowestSlice;
    boost::shared_ptr<M2DSliceStack> m_raftStack;
    boost::shared_ptr<M2DSlice> m_skirtSlice;
    boost::shared_ptr<M2DSlice> m_brimSlice;
    boost::shared_ptr<M2DSliceStack> m_globalSupportToolpath;
    boost::shared_ptr<M2DSliceStack> m_gcodeOutput;
};

} // namespace FDMProcessing
