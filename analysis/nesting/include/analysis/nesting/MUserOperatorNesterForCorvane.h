#pragma once

#include "analysis/nesting/voxel/Nester.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <ctime>
#include <memory>
#include <vector>

class MStlBase;

/// Places meshes in a box-shaped build volume with the voxel nester or the even distribution, by a
/// nesting mode and stop conditions. Every part gets a new transform; a part that found no place is
/// parked beside the volume. Optionally keeps parts that already sit well, checks the packing for
/// interlocked parts and aligns each placed part's lowest point to a layer grid. Internal units.
///
/// Operate never changes the stored parts, container or stop conditions: repeated runs on the same
/// input work from the same values.
class MUserOperatorNesterForCorvane
{
public:
    /// 0 to 5 the nester's orientation sets, 6 fixed; other values count as 0.
    enum EFreedomRestrictions : int { AnyOrientation = 0, Fixed = 6 };
    /// 0 nester in a box, 1 even distribution in 3-D, 2 to 8 nester on the floor with walls that move
    /// in (2 x min, 3 y min, 4 x max, 5 y max, 6 x and y min, 7 x and y max, 8 all four), 9 even
    /// distribution on the floor.
    enum ENestingMode : unsigned int { NestInBox = 0, DistributeEvenly = 1, DistributeEvenlyOnFloor = 9 };

    struct InputPart
    {
        MStlBase const* mesh = nullptr; ///< not owned; valid while Operate runs
        MMTransformMatrix transform;
        int interval = 100000;          ///< distance kept to other parts, >= 0
        EFreedomRestrictions freedomRestrictions = AnyOrientation;
    };

    struct ContainerParams
    {
        ContainerParams() = default;
        ContainerParams(MMPoint3dIntegerTypes<long> const& d, MMPoint3dIntegerTypes<long> const& o) : dimensions(d), origin(o) {}
        ContainerParams(MMPoint3dIntegerTypes<long> const& d, MMPoint3dIntegerTypes<long> const& o, int layerThickness)
            : dimensions(d), origin(o), zMinAlignLayerThickness(layerThickness)
        {
        }
        MMPoint3dIntegerTypes<long> dimensions{1000000, 1000000, 1000000};
        MMPoint3dIntegerTypes<long> origin{0, 0, 0};
        boost::optional<int> zMinAlignLayerThickness; ///< > 0; present: lowest points go onto layers
    };

    struct NestingParams
    {
        NestingParams() = default;
        NestingParams(ENestingMode m, bool fromCurrent, bool interlocking)
            : mode(m), startFromCurrent(fromCurrent), checkInterlocking(interlocking)
        {
        }
        ENestingMode mode = NestInBox;
        bool startFromCurrent = false;
        bool checkInterlocking = true;
    };

    struct StopConditions
    {
        boost::optional<int> heightTarget;     ///< every part handled and height at most this
        boost::optional<double> densityTarget; ///< fill density above this fraction
        boost::optional<double> timeLimit;     ///< processor seconds without a change of part count or height
    };

    struct Solution
    {
        struct PartInfo
        {
            std::size_t partIndex = 0;
            MMTransformMatrix transform;
            bool isPlaced = false;
            bool possiblyInterlocked = true; ///< false only when the check showed the part can be lifted out
        };
        int height = 0;
        std::vector<PartInfo> parts; ///< placed parts first, then the parked ones
    };

    class NesterProgressController : public NesterImpl::Nester::ProgressController
    {
    public:
        NesterProgressController(NesterImpl::Nester const& nester, StopConditions const& stop,
                                 std::shared_ptr<NesterImpl::Container> const& container, std::vector<double> const& volumes,
                                 int voxelSize, std::size_t numberOfParts);
        void SolutionUpdated() override;
        bool IsCanceled() override;
        double GetDensity() const { return m_density; }

    private:
        NesterImpl::Nester::OutputSolution m_solution;
        NesterImpl::Nester const& m_nester;
        StopConditions m_stop;
        std::shared_ptr<NesterImpl::Container> m_container;
        int m_voxelSize;
        std::size_t m_numberOfParts;
        std::clock_t m_mark;
        bool m_stopped = false;
        double m_density = 0.0;
        std::vector<double> m_volumes;
    };

    MUserOperatorNesterForCorvane() = default;

    std::size_t AddPart(InputPart const& part);
    void SetContainerParams(ContainerParams const& p) { m_container = p; }
    void SetNestingParams(NestingParams const& p) { m_nesting = p; }
    void SetStopConditions(StopConditions const& s) { m_stop = s; }

    /// 0 success; 1 no usable voxel size (an interval below 2), the nester or the even distribution
    /// failed, or an error occurred (the earlier solution stays); 2 incomplete or bad input: a missing
    /// setting, no stop criterion outside the even-distribution modes, a mode above 9, a layer thickness
    /// <= 0, a negative interval or no part.
    int Operate();
    Solution const* GetLastSolution() const { return m_solution.get_ptr(); }

    /// The voxel size for these parts (intervals already raised by any alignment) in this container and
    /// mode; 0 when an interval is below 2.
    static int _ChooseVoxelSize(std::vector<InputPart> const& parts, ContainerParams const& container, ENestingMode mode);

    /// One run's voxelized part with its nester record (defined with the operator's code).
    struct NesterInputPart;

private:
    int _Operate();
    int _CheckInputParameters() const;

    std::vector<InputPart> m_parts;
    boost::optional<ContainerParams> m_container;
    boost::optional<NestingParams> m_nesting;
    boost::optional<StopConditions> m_stop;
    boost::optional<Solution> m_solution;
};
