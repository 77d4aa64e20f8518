#pragma once
// Turns a filled build project into toolpaths: per part its toolpath and (per-part) support, then the
// build-wide support, the lowest slice, raft, brim and skirt. Every toolpath block is labelled with the
// print head that prints it.

#include "am/build/BuildProject.h"

#include "common/progress/IProgressDelegate.h"
#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/slicedata/ISource2DSlices.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace FDMProcessing
{

class OperatorProcessing
{
public:
    struct Options
    {
        /// Support computed once over all parts instead of per part.
        bool m_globalSupport = false;
    };

    /// The largest raft following-layer count and brim ring count accepted.
    static constexpr std::uint64_t MaxRaftLayers = 1000;
    static constexpr std::uint64_t MaxBrimContours = 1000;

    OperatorProcessing() = default;

    void SetOptions(Options const& options) { m_options = options; }
    void SetProject(BuildProject* project) { m_project = project; }
    void SetMedialAxisCalculator(boost::shared_ptr<M2DSliceMedialAxis::ICalculator> calculator)
    {
        m_medialAxis = std::move(calculator);
    }

    /// Processes the project; false only when the progress was cancelled (work done stays). Throws
    /// std::invalid_argument without a project, or naming the strategy field whose value would bound
    /// a loop or place layers badly.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    // ---- steps, public for their own tests ----
    void _ProcessInstance(DataInstance& instance,
                          std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    void _ProcessToolPath(DataInstance& instance,
                          std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    /// Calls `function` on the type info of every vector block of every layer.
    static void _AddVectorTypeInfo(M2DSliceStack& stack,
                                   std::function<void(M2DSliceVectorTypeInfo&)> const& function);

    /// Build-wide support.
    void _ProcessSupport(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    /// Per-part support.
    void _ProcessSupport(DataInstance& instance,
                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    void _ProcessSupportInternal(ISource2DSlices const& parts, boost::shared_ptr<M2DSliceStack>& supportArea,
                                 boost::shared_ptr<M2DSliceStack>& supportToolpath,
                                 GenericBuildParametersFDM::TotalStrategy& strategy, std::int64_t gap,
                                 std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    void _CreateLowestSlice();
    void _GetLowestSlices(std::vector<M2DSlice const*>& slices);
    std::int64_t _GetLowestPartHeight() const;
    bool _FindContoursIntersections(
        std::vector<std::pair<std::uint64_t, boost::shared_ptr<M2DSlice>>>& slices) const;

    void _ProcessRaft();
    void _ProcessBrim();
    void _ProcessSkirt();

    /// Refuses strategy values that would bound loops or place layers badly (std::invalid_argument).
    static void CheckBuildWideStrategy(GenericBuildParametersFDM::TotalStrategy const& strategy);

private:
    BuildProject* m_project = nullptr;
    Options m_options;
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> m_medialAxis;
};

/// The print head of a strategy nozzle index (counted from 1): index - 1.
inline std::int64_t PrintHead(std::int64_t nozzleIndex)
{
    return nozzleIndex - 1;
}

/// The print head of a part toolpath block of the given vector type (perimeter, volume, down or up).
std::int64_t PartPrintHead(GenericBuildParametersFDM::TotalStrategy const& strategy, std::int32_t vectorType);
/// The print head of a support toolpath block of the given vector type (perimeter, volume or roof).
std::int64_t SupportPrintHead(
    struct GenericBuildParametersFDM::ParametersSupportAndRaft::Support const& support,
    std::int32_t vectorType);

/// Raft and brim switches of a strategy as the build steps read them.
inline bool RaftRuns(GenericBuildParametersFDM::TotalStrategy const& s)
{
    return s.SupportAndRaft.Raft.Enabled && !s.SupportAndRaft.Brim.Enabled;
}
inline bool BrimRuns(GenericBuildParametersFDM::TotalStrategy const& s)
{
    return s.SupportAndRaft.Brim.Enabled && !s.SupportAndRaft.Raft.Enabled;
}

} // namespace FDMProcessing
