// Even distribution by nesting inflated parts with a shrinking border.
#include "analysis/nesting/voxel/OperatorDistributeEvenly.h"

#include "analysis/nesting/voxel/VoxelObjectOps.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

namespace NesterImpl
{
namespace
{
bool IsFixed(Nester::InputPart const& p)
{
    return p.freedomRestrictions == Nester::InputPart::Fixed;
}

// Grows each part by border into the element with the same index. The vector is sized first
// because each expander writes into its element.
std::vector<VoxelObject> Inflate(std::vector<Nester::InputPart const*> const& parts, int border)
{
    std::vector<VoxelObject> out(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        VoxelObjectExpander expander(out[i], *parts[i]->voxelObject, border);
        expander.Operate();
    }
    return out;
}

// Ends a run as soon as every part has been tried, or, with a border, as soon as one part failed; passes
// each run's better solutions on.
class RunController : public Nester::ProgressController
{
public:
    // The nester, the outer controller and bestPlaced are not owned and have to stay alive while
    // the controller is used. bestPlaced is shared by all runs, so a solution is passed on only
    // when it holds more parts than any passed on before.
    RunController(Nester& nester, std::size_t parts, bool stopWhenPartNotPlaced, Nester::ProgressController* outer,
                  std::function<void(Nester::OutputSolution const&)> improved, std::size_t& bestPlaced)
        : m_nester(nester), m_parts(parts), m_stopWhenPartNotPlaced(stopWhenPartNotPlaced), m_outer(outer),
          m_improved(std::move(improved)), m_bestPlaced(bestPlaced)
    {
    }
    void SolutionUpdated() override
    {
        auto const s = m_nester.GetSolution();
        if (m_stopWhenPartNotPlaced && !s.notPlacedParts.empty())
            m_stop = true;
        if (s.parts.size() + s.notPlacedParts.size() == m_parts)
            m_stop = true;
        if (s.parts.size() > m_bestPlaced)
        {
            m_bestPlaced = s.parts.size();
            m_improved(s);
            if (m_outer != nullptr)
                m_outer->SolutionUpdated();
        }
    }
    // Once raised, here or in SolutionUpdated, m_stop stays set for the rest of the run.
    bool IsCanceled() override
    {
        if (m_outer != nullptr && m_outer->IsCanceled())
            m_stop = true;
        return m_stop;
    }

private:
    Nester& m_nester;
    std::size_t m_parts;
    bool m_stopWhenPartNotPlaced;
    Nester::ProgressController* m_outer;
    std::function<void(Nester::OutputSolution const&)> m_improved;
    std::size_t& m_bestPlaced;
    bool m_stop = false;
};
} // namespace

// Finds the first border at which the inflated parts fill more than 70 % of the box, itself
// enlarged by the border on both sides. A quarter of sizeX is the cap: sizeX 40 gives at most 10,
// and sizeX below 8 gives 1.
int OperatorDistributeEvenly::_GetInitialExpansion() const
{
    int r = 1;
    if (m_params.sizeX < 8)
        return 1;
    for (;;)
    {
        double volume = 0;
        for (auto const& o : Inflate(m_parts, r))
            volume += o.GetVolume();
        double const box = static_cast<double>(m_params.sizeX + 2 * r) * static_cast<double>(m_params.sizeY + 2 * r) *
                           static_cast<double>(m_params.sizeZ + 2 * r);
        if (volume > 0.7 * box)
            return r;
        ++r;
        if (r >= m_params.sizeX / 4)
            return r;
    }
}

// Converts a run's solution to the real container by subtracting the border: with border 5, x = 12
// becomes 7. Fixed parts take their input position directly.
void OperatorDistributeEvenly::_PrepareSolution(Nester::OutputSolution const& s, int border)
{
    m_solution = s;
    m_solution.notPlacedParts.clear();
    for (auto& entry : m_solution.parts)
    {
        auto const& input = *m_parts.at(entry.partIndex);
        if (IsFixed(input))
        {
            entry.position = input.position;
            entry.orientation = &GetOrientations().Identity();
        }
        else
            entry.position = {entry.position.x - border, entry.position.y - border, entry.position.z - border};
    }
    // The nester's own height refers to the container enlarged by the border, so the real one is
    // set instead.
    m_solution.height = static_cast<int>(m_params.sizeZ);
}

// Repeats the nesting with a shrinking border until all parts are placed, border 0 has been tried
// or the time is up. Returns 2 without parts, 1 without parameters, 3 when the nester cannot build
// a grid and 4 when cancelled from outside. The controller fills m_solution during the runs, so 3
// and 4 keep what was reported so far.
int OperatorDistributeEvenly::Operate()
{
    if (m_parts.empty())
        return 2;
    if (!m_hasParams)
        return 1;
    int r = _GetInitialExpansion();
    std::clock_t t = std::clock();
    Nester::OutputSolution previous;
    int shift = 0;
    std::size_t bestPlaced = 0;
    for (bool first = true; previous.parts.size() < m_parts.size(); first = false)
    {
        // The limit measures the previous run; the first run always starts.
        if (!first && static_cast<double>(std::clock() - t) / CLOCKS_PER_SEC > m_params.timeLimit)
            break;
        t = std::clock();

        std::shared_ptr<Container> container;
        if (m_params.cylindrical)
            container = std::make_shared<CylindricalContainer>(
                0.5 * static_cast<double>(std::max(m_params.sizeX, m_params.sizeY) + 2 * r), m_params.sizeZ + 2 * r, false);
        else
            container = std::make_shared<BoxContainer>(
                MMPoint3dIntegerTypes<long>(m_params.sizeX + 2 * r, m_params.sizeY + 2 * r, m_params.sizeZ + 2 * r));

        // These positions still belong to the previous border. When r goes from 12 to 10, x = 30
        // becomes 28, and 30 - 12 = 28 - 10 = 18 is the same place in the real container.
        for (auto& entry : previous.parts)
            if (!IsFixed(*m_parts.at(entry.partIndex)))
                entry.position = {entry.position.x + shift, entry.position.y + shift, entry.position.z + shift};

        // The inputs point into this vector, so it has to outlive the nester and keep its size.
        std::vector<VoxelObject> const inflated = Inflate(m_parts, r);
        std::vector<std::shared_ptr<Nester::InputPart>> inputs;
        for (std::size_t i = 0; i < m_parts.size(); ++i)
        {
            auto part = std::make_shared<Nester::InputPart>();
            part->voxelObject = &inflated[i];
            part->freedomRestrictions = m_parts[i]->freedomRestrictions;
            part->priority = 0;
            if (IsFixed(*m_parts[i]))
                part->position = {m_parts[i]->position.x + r, m_parts[i]->position.y + r, m_parts[i]->position.z + r};
            inputs.push_back(part);
        }
        // Parts placed by the previous run start from their old places, and the higher priority
        // puts them ahead of the parts that are still to find one.
        for (auto const& entry : previous.parts)
        {
            if (IsFixed(*m_parts.at(entry.partIndex)))
                continue;
            auto& part = *inputs.at(entry.partIndex);
            part.position = entry.position;
            part.orientation = entry.orientation;
            part.priority = 10;
            part.useInitialPlacement = true;
        }

        Nester nester;
        Nester::MParams params;
        params.thoroughPartAdding = false;
        params.limitHeightStepAttempts = false;
        // With the minimum at full height, the nester's lower bound is never below its current
        // height and the height steps are skipped.
        params.minimalHeight = container->GetMaximalHeight();
        params.keepPartsOnFloor = m_params.keepPartsOnFloor;
        nester.SetParams(params);
        nester.SetMaxNumThreads(m_params.maxNumThreads);
        nester.SetContainer(container);
        int const border = r;
        auto controller = std::make_shared<RunController>(
            nester, m_parts.size(), r != 0, m_controller,
            [this, border](Nester::OutputSolution const& s) { _PrepareSolution(s, border); }, bestPlaced);
        nester.SetProgressController(controller);
        for (auto const& part : inputs)
            nester.AddPart(part);
        if (nester.Operate() == 1)
            return 3;
        // Only the outer controller is asked, because a stop raised by the run's own controller is
        // a normal end.
        if (m_controller != nullptr && m_controller->IsCanceled())
            return 4;
        // A run that stopped early is taken over too: the parts it did place seed the next one.
        previous = nester.GetSolution();

        // Large borders shrink faster: from 22 the sequence is 19, 17, 15, 13, 11, 9 and then down
        // by 1 to 0.
        shift = r > 20 ? -3 : (r > 10 ? -2 : -1);
        r += shift;
        if (r < 0)
            break;
    }
    m_solution.notPlacedParts = previous.notPlacedParts;
    return 0;
}
} // namespace NesterImpl
