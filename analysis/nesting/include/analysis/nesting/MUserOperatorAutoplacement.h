#pragma once

#include "analysis/nesting/InputPartBase.h"
#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/optional.hpp>

#include <memory>
#include <vector>

class MStlBase;

/// Places parts in a build volume with the voxel nester: the caller describes the build volume, where
/// the parts gather (container type), how long to search, the parts and the locked areas; Operate
/// voxelizes the parts, nests them and leaves for each handled part the transform that moves it to its
/// place. Internal units throughout.
class MUserOperatorAutoplacement
{
public:
    struct ContainerParams
    {
        long sizeX = 100, sizeY = 100, sizeZ = 100;  ///< build volume extents
        long originX = 0, originY = 0, originZ = 0;  ///< its minimum corner
    };

    /// The platform's penalty per cell, row after row (column c, row r at c + r * columns).
    class PenaltyGrid
    {
    public:
        PenaltyGrid(unsigned long columns, unsigned long rows);
        void SetPenalty(unsigned long column, unsigned long row, long value);
        long GetPenalty(unsigned long column, unsigned long row) const { return m_penalties[column + row * m_columns]; }
        unsigned long GetColumns() const { return m_columns; }
        unsigned long GetRows() const { return m_rows; }
        bool IsEmpty() const { return m_penalties.empty(); }

    private:
        unsigned long m_columns;
        unsigned long m_rows;
        std::vector<long> m_penalties;
    };

    struct AutoplacementParams
    {
        int containerType = 0;                       ///< 0 to 8
        long sweetSpotX = 0, sweetSpotY = 0, sweetSpotZ = 0; ///< attraction point of type 5
        int partModel = 2;                           ///< 0 footprint box, 1 projected, other 3-D voxels
        boost::optional<PenaltyGrid> penaltyGrid;    ///< used by type 6
    };

    struct StopCriteriaParams
    {
        struct TimeStopCriteria
        {
            double seconds = 5.0;
            boost::optional<double> secondLimit;
        };
        boost::optional<unsigned long> iterations;
        boost::optional<TimeStopCriteria> time;
    };

    enum EPartPlacement : int { Free = 0, MovedNotTurned = 1, Fixed = 2 };

    class InputPart : public UserOperatorUtils::InputPartBase
    {
    public:
        InputPart(int priority, int spacingDistance, EPartPlacement placement)
            : InputPartBase(spacingDistance), priority(priority), placement(placement)
        {
        }
        int priority;
        bool locked = false;
        EPartPlacement placement;
    };

    struct LockedArea
    {
        LockedArea(MStlBase const& m, MMTransformMatrix const& t) : mesh(&m), transform(t) {}
        MStlBase const* mesh;
        MMTransformMatrix transform;
    };

    struct Solution
    {
        struct PartInfo
        {
            unsigned long partIndex = 0;
            MMTransformMatrix transform; ///< applied after the part's own transform
        };
        std::vector<PartInfo> parts;
    };

    MUserOperatorAutoplacement();
    ~MUserOperatorAutoplacement();

    void SetContainerParams(ContainerParams const& p) { m_container = p; }
    void SetAutoplacementParams(AutoplacementParams const& p) { m_params = p; }
    void SetStopCriteriaParams(StopCriteriaParams const& p) { m_stop = p; }
    void SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> d) { m_delegate = std::move(d); }
    unsigned long AddPart(InputPart const& part);
    void AddLockedArea(LockedArea const& area);

    /// 0 on success; 1 for missing or bad parameters (no parts, a type outside 0 to 8, a size <= 0, type
    /// 6 without a penalty grid); 2 when the nester fails or an error occurs (the earlier solution is
    /// kept); 3 when cancelled.
    int Operate();
    bool GetSolution(Solution& out) const;

    std::vector<unsigned long> const& GetFittingParts() const { return m_fitting; }
    std::vector<unsigned long> const& GetOversizedParts() const { return m_oversized; }
    int GetVoxelSize() const { return m_voxelSize; }

private:
    int _Operate();

    std::vector<InputPart> m_parts;
    std::vector<unsigned long> m_fitting;
    std::vector<unsigned long> m_oversized;
    boost::optional<AutoplacementParams> m_params;
    boost::optional<ContainerParams> m_container;
    StopCriteriaParams m_stop;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> m_delegate;
    boost::optional<Solution> m_solution;
    int m_voxelSize = 0;
};
