/*
 * Decides when a running nester should stop. SolutionUpdated stores the latest solution and
 * derives the packing density from it; IsCanceled compares that stored state with the optional
 * height, time and density limits, so its answer is only as current as the last update.
 */
#include "analysis/nesting/MUserOperatorNesterForCorvane.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

using Controller = MUserOperatorNesterForCorvane::NesterProgressController;

Controller::NesterProgressController(NesterImpl::Nester const& nester, StopConditions const& stop,
                                     std::shared_ptr<NesterImpl::Container> const& container,
                                     std::vector<double> const& volumes, int voxelSize, std::size_t numberOfParts)
    : m_nester(nester), m_stop(stop), m_container(container), m_voxelSize(voxelSize), m_numberOfParts(numberOfParts),
      m_mark(std::clock()), m_volumes(volumes)
{
}

void Controller::SolutionUpdated()
{
    std::size_t const count = m_solution.parts.size() + m_solution.notPlacedParts.size();
    int const height = m_solution.height;
    m_solution = m_nester.GetSolution();
    // Only a changed number of handled parts or a changed height restarts the clock, so the time
    // limit measures processor time without such a change, not the whole run.
    if (m_solution.parts.size() + m_solution.notPlacedParts.size() != count || m_solution.height != height)
        m_mark = std::clock();
    double volume = 0.0;
    for (auto const& e : m_solution.parts)
        if (e.partIndex < m_volumes.size())
            volume += m_volumes[e.partIndex];
    auto const d = m_container->GetDimensions(m_solution.height);
    // Edge of a voxel in mm, so the volumes passed in have to be in cubic mm. A box of 10 x 10 x 5
    // voxels of 2 mm holds 4000; parts of 1000 give a density of 0.25.
    double const mm = static_cast<double>(m_voxelSize) / TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    double const box = std::fabs(static_cast<double>(d[1] - d[0])) * std::fabs(static_cast<double>(d[3] - d[2])) *
                       std::fabs(static_cast<double>(d[5] - d[4])) * mm * mm * mm;
    m_density = box > 0.0 ? volume / box : 0.0;
}

bool Controller::IsCanceled()
{
    std::size_t const handled = m_solution.parts.size() + m_solution.notPlacedParts.size();
    // The height counts only once the placed and not placed parts add up to the full number.
    // m_stopped is not reset here, so a limit once reached keeps the answer true.
    if (m_stop.heightTarget && handled == m_numberOfParts &&
        static_cast<long>(m_solution.height) * m_voxelSize <= *m_stop.heightTarget)
        m_stopped = true;
    if (m_stop.timeLimit && static_cast<double>(std::clock() - m_mark) / static_cast<double>(CLOCKS_PER_SEC) > *m_stop.timeLimit)
        m_stopped = true;
    if (m_stop.densityTarget && m_density > *m_stop.densityTarget)
        m_stopped = true;
    return m_stopped;
}
