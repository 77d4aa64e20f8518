/*
 * Runs the nester on voxelized parts and turns its answers, given in voxels and nester indexes,
 * into transforms and input indexes for the caller. _RunNester sets up the container, the
 * callbacks and the parts; during the run NesterAdapter passes updated solutions through
 * _UpdateSolution to the controller. The final solution stays in m_lastSolution, from which the
 * interlocking check fills m_interlocking. AvoidInterlocking builds on both results of such a run:
 * it makes the old placements starting points, preprocesses the stuck parts again with another
 * fill level and runs the nester once more.
 */
#include "analysis/nesting/MUserOperatorVirazEziru3D.h"

#include "analysis/nesting/LayerAligner.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/VolumeDistribution.h"
#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"

#include <algorithm>
#include <cmath>

using namespace NesterImpl;
using Op = MUserOperatorVirazEziru3D;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// Hands every better nester solution to the caller as placements and asks the caller whether to stop.
class NesterAdapter : public Nester::ProgressController
{
public:
    using Update = std::function<void(Op::Solution&, Nester::OutputSolution const&)>;
    // Controller and nester are kept by reference, so both must outlive the use of the adapter. In
    // _RunNester the nester is a local declared ahead of it.
    NesterAdapter(Op::ProgressController& controller, Update update, Nester const& nester)
        : m_controller(controller), m_update(std::move(update)), m_nester(nester)
    {
    }
    // The controller's handler runs inside this call, so a slow handler holds up whoever reports
    // the update.
    void SolutionUpdated() override
    {
        Nester::OutputSolution const s = m_nester.GetSolution();
        Op::Solution out;
        m_update(out, s);
        m_controller.OnSolutionUpdated(out);
    }
    bool IsCanceled() override { return m_controller.IsStopped(); }

private:
    Op::ProgressController& m_controller;
    Update m_update;
    Nester const& m_nester;
};
} // namespace

// Returns 2 when the nester reports 1, and then m_lastSolution keeps its earlier value. Other
// nester codes count as a finished run and give 0.
int Op::_RunNester()
{
    int const mode = static_cast<int>(m_nesting->solutionMode);
    long const v = m_runVoxelSize;
    Nester nester;
    auto adapter = std::make_shared<NesterAdapter>(
        *m_controller, [this](Solution& out, Nester::OutputSolution const& s) { _UpdateSolution(out, s); }, nester);
    bool const searching = mode == FixedBox || mode == SliceDistribution || mode == SliceDistributionInBox;
    nester.SetParams({!searching, searching, 0, false});
    // Container size in whole voxels. Truncation keeps the grid within the given dimensions: 1050
    // with voxels of 100 gives 10, not 11.
    P const size{static_cast<long>(m_voxelizedContainer->dimensions.x / static_cast<double>(v)),
                 static_cast<long>(m_voxelizedContainer->dimensions.y / static_cast<double>(v)),
                 static_cast<long>(m_voxelizedContainer->dimensions.z / static_cast<double>(v))};
    // SliceDistributionInBox is both a searching mode and a height mode, so the two flags are
    // worked out separately.
    bool const heightMode = mode == HeightInBox || mode == SliceDistributionInBox;
    std::shared_ptr<Container> container;
    // The radius is half the x size in voxels and may end in .5: 25 voxels give 12.5. The y size
    // plays no part for a cylinder.
    if (m_voxelizedContainer->isCylindrical)
        container = std::make_shared<CylindricalContainer>(static_cast<double>(size.x) * 0.5, size.z, heightMode);
    else if (heightMode)
        container = std::make_shared<BoxContainer>(size);
    else
        container = std::make_shared<FixedBoxContainer>(size);
    nester.SetProgressController(adapter);
    nester.SetContainer(container);
    nester.SetMaxNumThreads(m_performance.numThreads);
    // The caller knows its parts by input index.
    nester.SetOnFixedPartsIntersect([this](std::vector<std::size_t> const& parts) {
        std::vector<std::size_t> input;
        for (auto k : parts)
            input.push_back(_InputIndex(k));
        m_controller->OnFixedPartsIntersect(input);
    });
    if (m_secondary)
    {
        auto calculator = m_secondary;
        Nester::SolutionPenaltyFunction f = [calculator](Nester::Solution const& s) { return calculator->GetMetricValue(s); };
        nester.SetSecondaryPenaltyCalculator(f, true, mode == SliceDistribution);
    }
    // The order of adding matters: partIndex in a solution is used to look up m_nesterParts, so
    // this loop must not skip or reorder entries.
    for (auto const& p : m_nesterParts)
        nester.AddPart(p->nesterPart);
    if (nester.Operate() == 1)
        return 2;
    // Has to be stored before the check below, which reads its parts from m_lastSolution.
    m_lastSolution = nester.GetSolution();
    if (m_nesting->checkInterlocking)
        _PerformInterlockingCheck();
    return 0;
}

void Op::_UpdateSolution(Solution& out, Nester::OutputSolution const& s) const
{
    double const v = m_runVoxelSize;
    // Converts voxels to units and takes off the gap between the two container origins twice, for
    // bottom and top. Example: 12 voxels of 100 with the voxelized container starting 50 lower
    // give 1200 - 100 = 1100.
    out.height = v * s.height - 2.0 * (m_container->origin.z - m_voxelizedContainer->origin.z);
    out.notPlacedParts = m_setAside;
    for (auto k : s.notPlacedParts)
        out.notPlacedParts.push_back(_InputIndex(k));
    for (auto const& e : s.parts)
    {
        std::size_t const input = _InputIndex(e.partIndex);
        P const o = m_nesterParts.at(e.partIndex)->voxelizedPart.GetOrigin();
        // The transform is built in the order in which it acts on the part: the reorientation, the
        // shift that brings the voxel origin to zero, the nester's turn, then the placement.
        // Turning before the shift to zero would swing the part away from its voxels.
        Solution::PartInfo info;
        info.partIndex = input;
        info.transform = m_reorientations.at(input);
        info.transform.PreMultiply(Translation(-static_cast<double>(o.x), -static_cast<double>(o.y), -static_cast<double>(o.z)));
        info.transform.PreMultiply(e.orientation->GetMatrix());
        // Position in voxels to world: with voxels of 100, position 3 and a container origin of
        // 50, the shift is 350.
        info.transform.PreMultiply(Translation(v * static_cast<double>(e.position.x) + m_voxelizedContainer->origin.x,
                                               v * static_cast<double>(e.position.y) + m_voxelizedContainer->origin.y,
                                               v * static_cast<double>(e.position.z) + m_voxelizedContainer->origin.z));
        out.parts.push_back(info);
    }
    auto const& layer = m_nesting->zMinAlignLayerThickness;
    // The thickness is cut to a whole unit: 30.9 aligns to 30, while 0.5 would become 0 and is
    // therefore skipped.
    if (layer && *layer > 0.0 && static_cast<long>(*layer) > 0)
    {
        long const d = static_cast<long>(*layer);
        std::vector<P> points;
        for (auto& info : out.parts)
        {
            // A copy of the placement relative to the container, so the aligner measures layers
            // from the container's truncated origin and not from world zero.
            MMTransformMatrix m = info.transform;
            m.PreMultiply(Translation(-std::trunc(m_container->origin.x), -std::trunc(m_container->origin.y),
                                      -std::trunc(m_container->origin.z)));
            // The part as the caller gave it: the solution transform already holds any turn.
            points.clear();
            // GetPartPoints appends, hence the clear above; without it the points of earlier parts
            // would take part in this part's shift.
            UserOperatorUtils::GetPartPoints(points, m_parts.at(info.partIndex));
            LayerAligner aligner;
            aligner.SetParams({d, m});
            aligner.SetShiftFromPoints(points.begin(), points.end());
            info.transform.PreMultiply(aligner.GetTransform());
        }
    }
    if (m_secondary)
        out.secondaryMetric = m_secondary->GetMetricValue(s);
}

// Asks the checker which placed parts can be taken out and stores one entry per part under its
// input index.
void Op::_PerformInterlockingCheck()
{
    m_interlocking.results.clear();
    VoxelBasedInterlockingChecker checker;
    // The checker works through pointers to this vector and to the callback, so both must live
    // until Operate has returned.
    std::vector<bool> answers;
    checker.SetFlagVector(answers);
    // At least 1, so that the progress is never divided by zero. With 12 placed parts, a report of
    // 3 becomes 0.25.
    double const placed = static_cast<double>(std::max<std::size_t>(1, m_lastSolution.parts.size()));
    std::function<void(int)> callback = [this, placed](int i) { m_controller->OnInterlockingCheckProgress(i / placed); };
    checker.SetCallBack(callback);
    for (auto const& e : m_lastSolution.parts)
    {
        Nester::InputPart const& n = *m_nesterParts.at(e.partIndex)->nesterPart;
        checker.AddVoxelObjectWithPlacing(*n.voxelObject, e.position, *e.orientation,
                                          n.freedomRestrictions == Nester::InputPart::Fixed);
        // Pushed in the same order as the parts are added to the checker, so answers[i] belongs to
        // results[i]. The false is a placeholder until the answers are copied.
        m_interlocking.results.push_back({_InputIndex(e.partIndex), false});
    }
    if (checker.Operate() != 0)
    {
        // After a failed check the list must be empty: leftover false entries would count as stuck
        // parts in AvoidInterlocking.
        m_interlocking.results.clear();
        return;
    }
    for (std::size_t i = 0; i < m_interlocking.results.size() && i < answers.size(); ++i)
        m_interlocking.results[i].canBeRemoved = answers[i];
}

// Returns 1 when a needed object is missing, otherwise the result of _RunNester. An exception
// gives 2, the same code as a failed nester run.
int Op::AvoidInterlocking()
{
    if (!m_controller || !m_container || !m_nesting || !m_voxelizedContainer)
        return 1;
    try
    {
        for (auto const& e : m_lastSolution.parts)
        {
            Nester::InputPart& n = *m_nesterParts.at(e.partIndex)->nesterPart;
            n.useInitialPlacement = true;
            n.orientation = e.orientation;
            n.position = e.position;
            // Priorities are pushed to the end of their group: -5 becomes -1 and 4 becomes 9,
            // while 0 and values above 9 stay as they are.
            if (n.priority < 0)
                n.priority = -1;
            else if (n.priority >= 1 && n.priority <= 9)
                n.priority = 9;
        }
        std::vector<std::size_t> stuck;
        for (auto const& r : m_interlocking.results)
            if (!r.canBeRemoved)
                stuck.push_back(r.partIndex);
        // m_nested leads from nester index to input index. The stuck list holds input indexes, so
        // the map is turned round once before the threads start and is just read by them.
        std::map<std::size_t, std::size_t> nesterOf;
        for (auto const& [k, e] : m_nested)
            nesterOf[e] = k;
        ProgressControllerWrapper wrapper(stuck.size(), *m_controller);
        PerformMultithreadedLoop(std::max(1u, std::thread::hardware_concurrency()), stuck.size(), [&](std::size_t j, std::size_t) {
            m_runParts.at(stuck[j]).interlockingSafetyLevel = FillAlways;
            std::size_t const k = nesterOf.at(stuck[j]);
            // A copy, because the source belongs to the very entry k that is about to be
            // preprocessed again.
            VoxelizedPart const own = m_nesterParts[k]->voxelizedPart;
            _PreprocessPartAfterVoxelization(own, k);
            wrapper.UpdateProgress();
            return !wrapper.IsStopped();
        });
        wrapper.Tick();
        return _RunNester();
    }
    catch (...)
    {
        return 2;
    }
}
