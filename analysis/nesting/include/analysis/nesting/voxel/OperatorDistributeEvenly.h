#pragma once

#include "analysis/nesting/voxel/Nester.h"

#include <vector>

namespace NesterImpl
{
/// Spreads parts evenly over a box or an upright cylinder: the parts, inflated by a border of r voxels,
/// are nested in the container enlarged by r, and r is lowered run by run, each run starting from the
/// previous placement, until every part has a place. Once the inflation is taken off, about r voxels of
/// free space stay around each part.
class OperatorDistributeEvenly
{
public:
    struct Params
    {
        long sizeX = 100; ///< container size in voxels
        long sizeY = 100;
        long sizeZ = 100;
        bool cylindrical = false;          ///< an upright cylinder in the box instead of the box
        double timeLimit = 2147483647.0;   ///< processor seconds; no run starts after a run took longer
        int maxNumThreads = 2147483647;    ///< worker threads of each nester run
        bool keepPartsOnFloor = false;     ///< parts stay at the lowest z
    };

    /// Keeps the record's address; it must stay valid until Operate returns.
    void AddPart(Nester::InputPart const& part) { m_parts.push_back(&part); }
    void SetParams(Params const& params)
    {
        m_params = params;
        m_hasParams = true;
    }
    /// Optional; told of each better solution and asked for cancellation. Kept by reference.
    void SetProgressController(Nester::ProgressController& controller) { m_controller = &controller; }

    /// 2 no part, 1 no parameters, 3 a nester could not make its grids, 4 cancelled after a run, 0 done.
    /// The solution is the first that placed the most parts, moved back by its run's border, with fixed
    /// parts at their input positions and the height sizeZ; notPlacedParts lists what the last run left.
    int Operate();
    Nester::OutputSolution GetSolution() const { return m_solution; }

    /// The smallest border at which the inflated parts fill more than 70 % of the enlarged box, at most
    /// a quarter of sizeX; 1 below a size of 8.
    int _GetInitialExpansion() const;

private:
    void _PrepareSolution(Nester::OutputSolution const& s, int border);

    std::vector<Nester::InputPart const*> m_parts;
    Params m_params;
    bool m_hasParams = false;
    Nester::ProgressController* m_controller = nullptr;
    Nester::OutputSolution m_solution;
};
} // namespace NesterImpl
