#pragma once

#include "analysis/nesting/InputPartBase.h"
#include "analysis/nesting/voxel/Nester.h"
#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <ctime>
#include <memory>
#include <vector>

namespace TrevSDK::Common
{
class IncrementalProgressReporter;
}

/// Packs a group of parts as tightly as possible into a small box or a sphere: voxelizes the parts and
/// runs the voxel nester again and again in containers that shrink along the free axes, each run starting
/// from the previous packing. The solution gives, per placed part, the transform (applied after the
/// part's own mesh transforms) that moves it into the packed block, the block's box and packing density,
/// and which parts may be interlocked. Internal units throughout.
class MUserOperatorSubnester
{
public:
    static constexpr int MAX_NUM_THREADS = 4;
    static constexpr int MAX_LINEAR_PART_SIZE_IN_VOXELS = 100;
    static constexpr int MAX_TIME_BETWEEN_UPDATE_BOX = 3;     ///< seconds, box subnesting
    static constexpr int MAX_TIME_BETWEEN_UPDATE_SPHERE = 10; ///< seconds, every other type

    /// 0 box, 1 sphere; other values behave as box subnesting with the longer time limit.
    enum ESubnestingType : int { Box = 0, Sphere = 1 };
    /// The nester's freedom restrictions 0 to 5; any other value counts as 0.
    enum EFreedomRestrictions : int
    {
        AnyOrientation = 0,
        VerticalAxisKept = 1,
        UprightQuarterTurns = 2,
        HalfTurnsUprightOrFlipped = 3,
        UprightHalfTurns = 4,
        IdentityOnly = 5,
    };
    /// 0 shrinks along x, y, z; 1 x, y; 2 x, z; 3 y, z; 4 x; 5 y; 6 z; 7 a sphere.
    enum EContainerType : int { XYZ = 0, XY = 1, XZ = 2, YZ = 3, X = 4, Y = 5, Z = 6, SphereContainer = 7 };

    struct InputParams
    {
        explicit InputParams(ESubnestingType type) : subnestingType(type) {}
        ESubnestingType subnestingType;
        boost::optional<unsigned long> maxIterations; ///< solution updates per nester run instead of a time limit
        boost::optional<long> sizeX, sizeY, sizeZ;    ///< fixed box sizes; an axis without one is minimised
    };

    class InputPart : public UserOperatorUtils::InputPartBase
    {
    public:
        InputPart(int spacingDistance, EFreedomRestrictions restrictions)
            : InputPartBase(spacingDistance), freedomRestrictions(restrictions)
        {
        }
        EFreedomRestrictions freedomRestrictions;
    };

    struct Solution
    {
        struct PartInfo
        {
            std::size_t partIndex = 0;
            MMTransformMatrix transform;
            bool possiblyInterlocked = false;
        };
        std::vector<PartInfo> parts;   ///< placed parts only, in the nester's order
        double packingDensity = 0.0;   ///< mesh volume over the block's box volume; 0 for a flat or empty block
        M3DBoundingBox<long> boundingBox;
    };

    /// Stops a nester run once every part has been handled and no better solution came for the time limit
    /// (processor time of the whole process), or when the progress is cancelled.
    class NesterProgressControllerTimeBased : public NesterImpl::Nester::ProgressController
    {
    public:
        NesterProgressControllerTimeBased(TrevSDK::Common::IncrementalProgressReporter& reporter, unsigned long timeLimit,
                                          unsigned long numberOfParts, NesterImpl::Nester const& nester);
        void SolutionUpdated() override;
        bool IsCanceled() override;

    private:
        double _IdleTime() const;
        void _UpdateProgress(double idle);

        std::clock_t m_mark;
        double m_longestIdle = 0.0;
        bool m_stop = false;
        bool m_allPartsHandled = false;
        TrevSDK::Common::IncrementalProgressReporter& m_reporter;
        unsigned long m_timeLimit;
        unsigned long m_numberOfParts;
        NesterImpl::Nester const& m_nester;
    };

    /// Stops a nester run after a number of solution updates, or when the progress is cancelled.
    class NesterProgressControllerIterationsBased : public NesterImpl::Nester::ProgressController
    {
    public:
        NesterProgressControllerIterationsBased(unsigned long maximum, TrevSDK::Common::IncrementalProgressReporter& reporter)
            : m_reporter(reporter), m_maximum(maximum)
        {
        }
        void SolutionUpdated() override;
        bool IsCanceled() override;

    private:
        unsigned long m_count = 0;
        TrevSDK::Common::IncrementalProgressReporter& m_reporter;
        unsigned long m_maximum;
    };

    MUserOperatorSubnester();
    ~MUserOperatorSubnester();

    /// Appends a copy; returns its index.
    std::size_t AddPart(InputPart const& part);
    void SetParams(InputParams const& params) { m_params = params; }
    void SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d) { m_delegate = d; }

    /// 0 success (solution replaced); 1 no part; 2 no parameters; 3 a nester run failed or an error
    /// occurred; 4 box subnesting with all three sizes given; 5 cancelled. After 3 and 5 the earlier
    /// solution stays.
    int Operate();
    /// False when no solution exists.
    bool GetSolution(Solution& out) const;

    /// The voxel size the next Operate uses: half the smallest spacing distance (1 mm when that is not
    /// positive), raised so that no part spans more than MAX_LINEAR_PART_SIZE_IN_VOXELS voxels.
    int _ChooseOptimalVoxelSize() const;
    int _CheckInputParams() const;

private:
    int _Operate();
    bool _VoxelizeParts(std::vector<NesterImpl::VoxelizedPart>& out, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d) const;
    bool _MinContainerVolumeOptimization(NesterImpl::Nester::OutputSolution& solution, std::vector<NesterImpl::VoxelizedPart> const& parts,
                                         std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d);
    std::vector<EContainerType> _GetContainerTypesForMinimization() const;
    MMPoint3dIntegerTypes<long> _GetInitialContainerDimensions(std::vector<NesterImpl::VoxelizedPart> const& parts);
    bool _RunNester(NesterImpl::Nester::OutputSolution& solution, std::shared_ptr<NesterImpl::Container> const& container,
                    std::vector<std::shared_ptr<NesterImpl::Nester::InputPart>> const& parts,
                    std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d) const;
    void _GenerateResultSolution(NesterImpl::Nester::OutputSolution const& solution, std::vector<NesterImpl::VoxelizedPart> const& parts);
    void _PerformInterlockingCheck(NesterImpl::Nester::OutputSolution const& solution, std::vector<NesterImpl::VoxelizedPart> const& parts,
                                   std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& d);

    std::vector<InputPart> m_parts;
    boost::optional<Solution> m_solution;
    int m_voxelSize = 0;
    boost::optional<InputParams> m_params;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> m_delegate;
};
