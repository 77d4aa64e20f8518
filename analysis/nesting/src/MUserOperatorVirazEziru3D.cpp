/*
 * Prepares parts and a container for a voxel nesting run and reports progress to a controller.
 * _Operate rebuilds the stored parts as run copies, sets aside movable ones that are too long,
 * grows the container, may reorient parts, voxelises on several threads and sets up the secondary
 * penalty before _RunNester. Run state lives in members that are cleared at the start. The order
 * matters: voxelising needs m_voxelizedContainer and m_runVoxelSize, and the penalty needs the
 * voxelised parts. Nester parts are numbered without those set aside, and m_nested maps them back
 * to run parts.
 */
#include "analysis/nesting/MUserOperatorVirazEziru3D.h"

#include "analysis/nesting/OptimizeVolumeDistribution.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/PartVoxelizer.h"
#include "analysis/nesting/voxel/VolumeDistribution.h"
#include "analysis/nesting/voxel/VoxelMorphology.h"
#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <mutex>

using namespace NesterImpl;
using Op = MUserOperatorVirazEziru3D;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

long RoundHalfAway(double v)
{
    return std::lround(v);
}

unsigned long VoxelCount(MMPoint3d<double> const& d, long v)
{
    // Whole voxels per axis, remainders dropped: 100 x 50 x 29 at size 10 counts 10 * 5 * 2 = 100.
    // An extent of zero or less makes the count 0. v must be positive.
    auto q = [v](double e) { return e <= 0.0 ? 0UL : static_cast<unsigned long>(e / static_cast<double>(v)); };
    return q(d.x) * q(d.y) * q(d.z);
}

// The part with another spacing distance and `turn` applied after each of its mesh and stack transforms.
Op::InputPart Rebuilt(Op::InputPart const& p, int distance, MMTransformMatrix const& turn)
{
    // Transforms are matched to meshes and stacks by index. The result is a new part, so p keeps
    // its own transforms.
    Op::InputPart out(p.priority, distance, p.freedomRestrictions, p.interlockingSafetyLevel);
    for (std::size_t i = 0; i < p.GetStls().size(); ++i)
    {
        MMTransformMatrix t = p.GetStlTransforms()[i];
        t.PreMultiply(turn);
        out.AddStl(*p.GetStls()[i], t);
    }
    for (std::size_t i = 0; i < p.GetSliceStacks().size(); ++i)
    {
        MMTransformMatrix t = p.GetSliceStackTransforms()[i];
        t.PreMultiply(turn);
        out.AddSliceStack(*p.GetSliceStacks()[i], t);
    }
    return out;
}
} // namespace

Op::NestingParams::NestingParams() : voxelSize(static_cast<double>(RoundHalfAway(UnitsPerMm() * 2.0))) {}

// The constructing thread becomes the owner, and the controller is called on that thread only. A
// total of 0 is raised to 1 to avoid dividing by zero.
Op::ProgressControllerWrapper::ProgressControllerWrapper(unsigned long total, ProgressController& controller)
    : m_owner(std::this_thread::get_id()), m_total(total == 0 ? 1 : total), m_controller(controller)
{
}

void Op::ProgressControllerWrapper::UpdateProgress()
{
    // fetch_add returns the old value, hence the + 1: with a total of 4, the third step reports
    // 0.75. Steps counted by other threads show up in the owner's next report.
    unsigned long const n = m_count.fetch_add(1) + 1;
    if (_IsOwner())
        m_controller.OnProgress(static_cast<double>(n) / static_cast<double>(m_total));
}

void Op::ProgressControllerWrapper::Tick()
{
    if (_IsOwner())
        m_controller.OnProgress(static_cast<double>(m_count.load()) / static_cast<double>(m_total));
}

bool Op::ProgressControllerWrapper::IsStopped()
{
    // Other threads get false without asking the controller. In the parallel loop the calling
    // thread is a worker too, so its own false return is what stops the rest.
    return _IsOwner() && m_controller.IsStopped();
}

Op::MUserOperatorVirazEziru3D() : m_performance(static_cast<int>(RoundHalfAway(UnitsPerMm() * 2.0)), 4) {}
Op::~MUserOperatorVirazEziru3D() = default;

std::size_t Op::AddPart(InputPart const& part)
{
    m_parts.push_back(part);
    return m_parts.size() - 1;
}

void Op::SetNestingParams(NestingParams const& p)
{
    m_nesting = p;
    // The fraction is cut off, and a coarser size found earlier by the memory check is
    // overwritten.
    m_performance.voxelSize = static_cast<int>(p.voxelSize);
}

bool Op::IsRamEnoughForCurWorkingMode()
{
    if (!m_container || !m_nesting)
        return false;
    // Works directly on m_performance, so the thread count and voxel size found here carry over
    // into the next run.
    return _Operate_CalcPerformanceParams(m_performance, *m_container, *m_nesting);
}

bool Op::_Operate_CalcPerformanceParams(PerformanceParams& p, ContainerParams const& c, NestingParams const& n)
{
    long v = p.voxelSize;
    if (v <= 0)
        return false;
    unsigned long const m = n.ramSize;
    unsigned long count = VoxelCount(c.dimensions, v);
    unsigned long budget = m / 10;
    // Mode 0 keeps the voxel size and just tells whether the count fits; the other modes may
    // coarsen it until it does.
    if (n.workingMode == 0)
    {
        p.numThreads = 4;
        return count <= budget;
    }
    if (n.workingMode == 1)
    {
        if (count <= budget)
            p.numThreads = 4;
        else
        {
            int t = 4;
            do
            {
                // The budget is half the memory divided by the resulting thread count plus one,
                // which for four threads is the tenth used above. With m = 2400, 250 voxels fit
                // 1200 / 4 = 300 and get 3 threads. 500 voxels exceed 300 and 400, fit 600 and get
                // 1 thread.
                budget = (m / 2) / static_cast<unsigned long>(t);
                --t;
            } while (t >= 2 && count > budget);
            p.numThreads = t;
        }
    }
    // A step of 0 would make the loop endless, hence the minimum of 1. Growth ends at the latest
    // when a voxel is longer than a container side, since the count is then 0.
    long const step = std::max(1L, RoundHalfAway(UnitsPerMm() * 0.25));
    while (count > budget)
    {
        v += step;
        count = VoxelCount(c.dimensions, v);
    }
    p.voxelSize = static_cast<int>(std::min<long>(v, INT_MAX));
    return true;
}

int Op::Operate()
{
    try
    {
        return _Operate();
    }
    catch (...)
    {
        return 2; // a failed preparation or run reaches the caller as a code
    }
}

int Op::_Operate()
{
    if (!m_controller || !m_container || !m_nesting)
        return 1;
    NestingParams const& nesting = *m_nesting;
    ContainerParams const& container = *m_container;

    // A fresh run: nothing of an earlier one is kept, and the stored parts stay as given.
    m_runParts.clear();
    m_nesterParts.clear();
    m_nested.clear();
    m_setAside.clear();
    m_secondary.reset();
    m_lastSolution = Nester::OutputSolution();
    m_interlocking.results.clear();
    int extra = 0;
    m_runVoxelSize = m_performance.voxelSize;
    // A layer thickness widens both values: with thickness 5, a voxel size of 20 becomes 22 (22.5
    // cut off) and a spacing distance of 10 becomes 15. m_performance is left alone, so repeated
    // runs do not add up.
    if (nesting.zMinAlignLayerThickness)
    {
        extra = static_cast<int>(*nesting.zMinAlignLayerThickness);
        m_runVoxelSize = static_cast<int>(m_runVoxelSize + *nesting.zMinAlignLayerThickness * 0.5);
    }
    if (m_runVoxelSize <= 0)
        return 1;
    for (auto const& p : m_parts)
        m_runParts.push_back(Rebuilt(p, static_cast<int>(std::min<long>(INT_MAX, static_cast<long>(p.GetDistance()) + extra)),
                                     MMTransformMatrix()));

    double const largest = std::max({container.dimensions.x, container.dimensions.y, container.dimensions.z});
    for (std::size_t i = 0; i < m_runParts.size(); ++i)
    {
        M3DBoundingBox<long> box;
        UserOperatorUtils::GetBoundingBox(box, m_runParts[i]);
        double const e = box[1] < box[0] ? 0.0
                                         : std::max({static_cast<double>(box[1] - box[0]), static_cast<double>(box[3] - box[2]),
                                                     static_cast<double>(box[5] - box[4])});
        // The comparison is strict: in a container of 300 x 200 x 100, a movable part 300 long is
        // set aside and one of 299 is nested. Fixed parts stay in whatever their length. If the
        // second of three parts is set aside, m_nested maps 0 to 0 and 1 to 2.
        if (e < largest || m_runParts[i].freedomRestrictions == Fixed)
            m_nested.emplace(m_nested.size(), i);
        else
            m_setAside.push_back(i);
    }

    int const mode = static_cast<int>(nesting.solutionMode);
    unsigned long const total = (m_runParts.size() - m_setAside.size()) * (mode >= 2 ? 3 : 1);
    ProgressControllerWrapper wrapper(total, *m_controller);

    // The voxelised container: the volume grown by half the smallest spacing distance, in whole voxels.
    long smallest = LONG_MAX;
    // Fixed parts contribute their distance only when no part is movable. all_of is also true for
    // an empty list, and smallest then keeps LONG_MAX.
    bool const allFixed = std::all_of(m_runParts.begin(), m_runParts.end(), [](InputPart const& p) { return p.freedomRestrictions == Fixed; });
    for (auto const& p : m_runParts)
        if (allFixed || p.freedomRestrictions != Fixed)
            smallest = std::min<long>(smallest, p.GetDistance());
    if (smallest == LONG_MAX)
        smallest = 0; // no part: nothing to keep apart
    M3DBoundingBox<long> box(static_cast<long>(container.origin.x), static_cast<long>(container.origin.x + container.dimensions.x),
                             static_cast<long>(container.origin.y), static_cast<long>(container.origin.y + container.dimensions.y),
                             static_cast<long>(container.origin.z), static_cast<long>(container.origin.z + container.dimensions.z));
    PartVoxelizer::ChangeContainerParams(box, static_cast<unsigned long>(std::max(0L, smallest / 2)),
                                         static_cast<unsigned long>(m_runVoxelSize));
    m_voxelizedContainer = std::make_shared<ContainerParams>(
        MMPoint3d<double>(static_cast<double>(box[1] - box[0]), static_cast<double>(box[3] - box[2]), static_cast<double>(box[5] - box[4])),
        container.isCylindrical, MMPoint3d<double>(static_cast<double>(box[0]), static_cast<double>(box[2]), static_cast<double>(box[4])));

    m_reorientations.assign(m_runParts.size(), MMTransformMatrix());
    if (mode == SliceDistribution || mode == SliceDistributionInBox)
        for (std::size_t i = 0; i < m_runParts.size(); ++i)
        {
            wrapper.UpdateProgress();
            if (m_runParts[i].freedomRestrictions != AnyOrientation)
                continue;
            // The matrix is stored by run index, while skipped parts keep a default one. Narrowing
            // the restriction afterwards keeps the search from turning the part freely again.
            m_reorientations[i] = UserOperatorUtils::OptimizeVolumeDistribution(m_runParts[i], 90.0);
            m_runParts[i] = Rebuilt(m_runParts[i], m_runParts[i].GetDistance(), m_reorientations[i]);
            m_runParts[i].freedomRestrictions = VerticalAxisKept;
        }

    _PreparePartsForNesting(wrapper);
    // A stop is not treated as an error: the result is 0 and m_lastSolution stays empty.
    if (m_controller->IsStopped())
        return 0;
    _CreateSecondaryPenaltyCalculator(wrapper);
    wrapper.Tick();
    return _RunNester();
}

void Op::_PreparePartsForNesting(ProgressControllerWrapper& wrapper)
{
    // Created before the threads start, so the list does not grow under them and a worker changes
    // just its own entry c.
    for (std::size_t c = 0; c < m_nested.size(); ++c)
        m_nesterParts.push_back(std::make_shared<NesterInputPart>());
    long const v = m_runVoxelSize;
    P const co{static_cast<long>(m_voxelizedContainer->origin.x), static_cast<long>(m_voxelizedContainer->origin.y),
               static_cast<long>(m_voxelizedContainer->origin.z)};
    bool const fromCurrent = m_nesting->startFromCurrent;
    std::exception_ptr kept;
    std::mutex keptMutex;
    PerformMultithreadedLoop(std::max(1u, std::thread::hardware_concurrency()), m_nested.size(), [&](std::size_t c, std::size_t) {
        try
        {
            InputPart const& p = m_runParts[_InputIndex(c)];
            Nester::InputPart& n = *m_nesterParts[c]->nesterPart;
            int const r = static_cast<int>(p.freedomRestrictions);
            n.freedomRestrictions = r >= 0 && r <= 6 ? static_cast<Nester::InputPart::FreedomRestrictions>(r) : Nester::InputPart::AnyOrientation;
            bool const automatic = n.freedomRestrictions != Nester::InputPart::Fixed && !fromCurrent;
            n.position = P{0, 0, 0};
            n.useInitialPlacement = fromCurrent;
            n.priority = p.priority;
            std::vector<UserOperatorUtils::Triangle> triangles;
            UserOperatorUtils::GetPartTriangles(triangles, p);
            VoxelizedPart voxelized;
            PartVoxelizer voxelizer;
            voxelizer.SetParams({v, p.GetDistance() / 2, true, automatic});
            voxelizer.SetOrigin(co);
            voxelizer.SetOutputPart(&voxelized);
            voxelizer.Operate(triangles.data(), triangles.data() + triangles.size());
            _PreprocessPartAfterVoxelization(voxelized, c);
            n.priority = p.priority;
            if (automatic)
            {
                // The offset from the container origin is rounded to whole voxels: 47 at voxel
                // size 10 gives (47 + 5) / 10 = 5.
                P const o = voxelized.GetOrigin();
                for (int a = 0; a < 3; ++a)
                    n.position[a] = ((o[a] - co[a]) + v / 2) / v;
            }
            wrapper.UpdateProgress();
            return !wrapper.IsStopped();
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(keptMutex);
            kept = std::current_exception();
            return false;
        }
    });
    // The loop has joined its threads by now, so kept can be read without the lock. Operate turns
    // the exception into 2.
    if (kept)
        std::rethrow_exception(kept);
}

void Op::_PreprocessPartAfterVoxelization(VoxelizedPart const& given, std::size_t c)
{
    NesterInputPart& target = *m_nesterParts[c];
    Nester::InputPart& n = *target.nesterPart;
    EInterlockingSafetyLevel const level = m_runParts[_InputIndex(c)].interlockingSafetyLevel;
    if (level == NoSafety)
        target.voxelizedPart = given;
    else
    {
        VoxelizedPart filled;
        // The origin is carried over by hand, because the penalty calculator later reads it from
        // the stored part.
        filled.SetOrigin(given.GetOrigin());
        bool const any = FillTunnels(filled.GetVoxelObject(), given.GetVoxelObject(),
                                     level == FillTunnelsOnly ? EFillingMode::FillTunnelsOnly : EFillingMode::FillAlways);
        target.voxelizedPart = filled;
        if (n.priority <= 0)
            n.useInitialPlacement = !any;
        if (any)
            n.priority -= 5;
    }
    // Points into target, which m_nesterParts keeps alive, and not into given, which is gone once
    // the worker's call ends.
    n.voxelObject = &target.voxelizedPart.GetVoxelObject();
}

void Op::_CreateSecondaryPenaltyCalculator(ProgressControllerWrapper& wrapper)
{
    int const mode = static_cast<int>(m_nesting->solutionMode);
    if (mode != SliceDistribution && mode != SliceDistributionInBox)
        return;
    auto calculator = std::make_shared<SolutionSliceVolumeDistributionCalculator>(MeanSquaredDifferenceWeighted(), m_runVoxelSize);
    // Parts are added in nester order, so the calculator's numbering agrees with the nester's, and
    // before PreOperate, which works on the parts added so far.
    for (std::size_t i = 0; i < m_nesterParts.size(); ++i)
    {
        NesterInputPart const& n = *m_nesterParts[i];
        InputPart const& p = m_runParts[_InputIndex(i)];
        if (n.nesterPart->freedomRestrictions == Nester::InputPart::Fixed)
            calculator->AddFixedInputPart(p, n.voxelizedPart.GetOrigin(), n.nesterPart->position);
        else
            calculator->AddInputPart(p, n.voxelizedPart.GetOrigin());
    }
    calculator->PreOperate([&wrapper] {
        wrapper.UpdateProgress();
        return true;
    });
    m_secondary = calculator;
}
