#pragma once

#include "analysis/nesting/InputPartBase.h"
#include "analysis/nesting/voxel/Nester.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace NesterImpl
{
class SolutionSliceVolumeDistributionCalculator;
}

/// Packs parts into a box or an upright cylinder with the voxel nester. Sets aside parts too large for
/// the volume, fits voxel size and thread count to the memory granted, can turn free parts so that
/// their slice volume spreads evenly, fills tunnels of parts whose safety level asks for it, and hands
/// every better solution to the caller's progress controller. Afterwards it can tell which parts may be
/// interlocked and run again with those parts made safer. Internal units at the interface.
///
/// Each Operate starts afresh from the parts and parameters as the caller set them; the turns, raised
/// spacings and voxel size of a run live in that run's copies.
class MUserOperatorVirazEziru3D
{
public:
    enum EFreedomRestrictions : int { AnyOrientation = 0, VerticalAxisKept = 1, Fixed = 6 };
    /// 0 none; 1 tunnels filled whatever the part (first filling mode); 2 only parts with tunnels.
    enum EInterlockingSafetyLevel : int { NoSafety = 0, FillAlways = 1, FillTunnelsOnly = 2 };
    /// 0 box minimising height, 1 fixed box, 2 and 3 with the slice-volume distribution as second goal.
    enum ESolutionMode : int { HeightInBox = 0, FixedBox = 1, SliceDistribution = 2, SliceDistributionInBox = 3 };

    class InputPart : public UserOperatorUtils::InputPartBase
    {
    public:
        InputPart(int priority, double spacingDistance, EFreedomRestrictions restrictions, EInterlockingSafetyLevel level)
            : InputPartBase(static_cast<int>(spacingDistance)), priority(priority), freedomRestrictions(restrictions),
              interlockingSafetyLevel(level)
        {
        }
        int priority;
        EFreedomRestrictions freedomRestrictions;
        EInterlockingSafetyLevel interlockingSafetyLevel;
    };

    struct ContainerParams
    {
        ContainerParams(MMPoint3d<double> const& d, bool cylindrical, MMPoint3d<double> const& o)
            : dimensions(d), isCylindrical(cylindrical), origin(o)
        {
        }
        MMPoint3d<double> dimensions; ///< a cylinder: x the diameter, z the height
        bool isCylindrical;
        MMPoint3d<double> origin;     ///< minimum corner
    };

    struct NestingParams
    {
        NestingParams();
        unsigned long ramSize = 0; ///< bytes the nester may use
        bool checkInterlocking = false;
        int workingMode = 0;       ///< 0 keep the voxel size, 1 fewer threads then coarser voxels, other coarser voxels
        bool startFromCurrent = false;
        double voxelSize;          ///< internal units; 2 mm by default
        ESolutionMode solutionMode = HeightInBox;
        boost::optional<double> zMinAlignLayerThickness;
    };

    struct PerformanceParams
    {
        PerformanceParams(int v, int threads) : voxelSize(v), numThreads(threads) {}
        int voxelSize;
        int numThreads;
    };

    struct Solution
    {
        struct PartInfo
        {
            std::size_t partIndex = 0;
            MMTransformMatrix transform; ///< applied after the part's mesh transforms as given
        };
        double height = 0.0;
        std::vector<PartInfo> parts;
        std::vector<std::size_t> notPlacedParts; ///< set-aside parts first, then those without place
        double secondaryMetric = 0.0;
    };

    struct InterlockingCheckResults
    {
        struct InterlockingCheckRes
        {
            std::size_t partIndex = 0;
            bool canBeRemoved = false;
        };
        std::vector<InterlockingCheckRes> results;
    };

    /// Implemented by the caller; called on the thread that runs Operate or AvoidInterlocking.
    class ProgressController
    {
    public:
        virtual void OnSolutionUpdated(Solution const& solution) = 0;
        virtual void OnProgress(double fraction) = 0;
        virtual bool IsStopped() = 0;
        virtual void OnInterlockingCheckProgress(double fraction) = 0;
        /// Input indices of fixed parts that overlap.
        virtual void OnFixedPartsIntersect(std::vector<std::size_t> const& parts) = 0;
        virtual ~ProgressController() = default;
    };

    /// Counts progress from any thread; only the creating thread reports it and asks whether to stop.
    class ProgressControllerWrapper
    {
    public:
        ProgressControllerWrapper(unsigned long total, ProgressController& controller);
        void UpdateProgress();
        void Tick();
        bool IsStopped();

    private:
        bool _IsOwner() const { return std::this_thread::get_id() == m_owner; }
        std::atomic<unsigned long> m_count{0};
        std::thread::id m_owner;
        unsigned long m_total;
        ProgressController& m_controller;
    };

    /// One nested part: its voxelized form and the nester's record pointing at it.
    struct NesterInputPart
    {
        NesterImpl::VoxelizedPart voxelizedPart;
        std::shared_ptr<NesterImpl::Nester::InputPart> nesterPart = std::make_shared<NesterImpl::Nester::InputPart>();
    };

    MUserOperatorVirazEziru3D();
    ~MUserOperatorVirazEziru3D();

    std::size_t AddPart(InputPart const& part);
    void SetProgressController(ProgressController& controller) { m_controller = &controller; }
    void SetContainerParams(ContainerParams const& p) { m_container = p; }
    void SetNestingParams(NestingParams const& p);
    /// Fits the performance parameters to the memory by the working mode; false without container or
    /// nesting parameters, or when working mode 0 finds the memory too small.
    bool IsRamEnoughForCurWorkingMode();
    PerformanceParams const& GetPerformanceParams() const { return m_performance; }

    /// 0 done (also when stopped during preparation); 1 no controller, container or nesting parameters,
    /// or a voxel size <= 0; 2 the nester failed or an error occurred.
    int Operate();
    InterlockingCheckResults const& GetInterlockingCheckResults() const { return m_interlocking; }
    /// Runs the nester again from the last placement, with the parts found interlocked given filled
    /// tunnels. 1 before a prepared Operate; otherwise as Operate's run.
    int AvoidInterlocking();

    /// The memory rule: voxel count of the container against the budget; changes `p` as the working
    /// mode allows. False for a voxel size <= 0.
    static bool _Operate_CalcPerformanceParams(PerformanceParams& p, ContainerParams const& c, NestingParams const& n);

private:
    int _Operate();
    void _PreparePartsForNesting(ProgressControllerWrapper& wrapper);
    void _PreprocessPartAfterVoxelization(NesterImpl::VoxelizedPart const& given, std::size_t c);
    void _CreateSecondaryPenaltyCalculator(ProgressControllerWrapper& wrapper);
    int _RunNester();
    void _UpdateSolution(Solution& out, NesterImpl::Nester::OutputSolution const& s) const;
    void _PerformInterlockingCheck();
    std::size_t _InputIndex(std::size_t nesterIndex) const { return m_nested.at(nesterIndex); }

    std::vector<InputPart> m_parts;
    std::vector<InputPart> m_runParts; ///< this run's copies: spacings raised, turns applied
    std::vector<std::shared_ptr<NesterInputPart>> m_nesterParts;
    std::map<std::size_t, std::size_t> m_nested; ///< nester index -> input index
    std::vector<std::size_t> m_setAside;
    std::shared_ptr<ContainerParams> m_voxelizedContainer;
    std::vector<MMTransformMatrix> m_reorientations;
    NesterImpl::Nester::OutputSolution m_lastSolution;
    ProgressController* m_controller = nullptr;
    boost::optional<ContainerParams> m_container;
    boost::optional<NestingParams> m_nesting;
    InterlockingCheckResults m_interlocking;
    PerformanceParams m_performance;
    int m_runVoxelSize = 0;
    std::shared_ptr<NesterImpl::SolutionSliceVolumeDistributionCalculator> m_secondary;
};
