/*
 * Places parts in a container by turning them into voxel objects, running a Nester on them and
 * converting the voxel positions back into one transform per part. Operate wraps _Operate, which
 * sorts out parts that are too large, chooses a voxel size, voxelizes in parallel, nests, and for
 * container type 4 nests twice more to improve the result. The controllers decide when a nester
 * stops and feed the progress bar. Three numberings meet here: m_parts as the caller sees it,
 * m_fitting and parts in the nester's order, and in the extra rounds the order of the parts kept.
 */
#include "analysis/nesting/MUserOperatorAutoplacement.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/MultithreadedLoop.h"
#include "analysis/nesting/voxel/Nester.h"
#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <exception>
#include <thread>

using namespace NesterImpl;
using TrevSDK::Common::IncrementalProgressReporter;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
char const* const kScope = "Auto-placement";

struct NesterInputPart
{
    // The input points into this voxel object, so the pair has to stay alive while a nester uses
    // it.
    VoxelizedPart voxelized;
    std::shared_ptr<Nester::InputPart> input = std::make_shared<Nester::InputPart>();
};
using NesterParts = std::vector<std::shared_ptr<NesterInputPart>>;

double Elapsed(std::clock_t start)
{
    return static_cast<double>(std::clock() - start) / static_cast<double>(CLOCKS_PER_SEC);
}

void SetTo(IncrementalProgressReporter& r, double fraction)
{
    r = static_cast<unsigned long long>(static_cast<double>(r.GetMaxValue()) * fraction);
}

// Stops when all parts are handled and no better solution came for the time limit (processor time of
// the whole process), or, before that, past the second limit; also on a cancelled progress.
class TimeController : public Nester::ProgressController
{
public:
    // Keeps references to the reporter and the nester, which must both outlive the controller's
    // use.
    TimeController(double limit, double secondLimit, std::size_t parts, IncrementalProgressReporter& r, Nester const& n)
        : m_limit(limit), m_secondLimit(secondLimit), m_parts(parts), m_start(std::clock()), m_reporter(r), m_nester(n)
    {
    }
    void SolutionUpdated() override
    {
        double const e = Elapsed(m_start);
        _Progress(e);
        auto const s = m_nester.GetSolution();
        // Parts the nester gave up on count as handled too; otherwise one part that does not fit
        // would keep the time limit from applying.
        m_handled = static_cast<int>(s.parts.size() + s.notPlacedParts.size());
        if (static_cast<std::size_t>(m_handled) >= m_parts)
            m_allHandled = true;
        // The elapsed time is tested before the clock restarts, so a solution that arrives after
        // the limit still stops the run. The restart makes the limit a wait since the last update,
        // not a total running time.
        _Test(e);
        m_start = std::clock();
    }
    bool IsCanceled() override
    {
        double const e = Elapsed(m_start);
        _Test(e);
        _Progress(e);
        return m_stop;
    }

private:
    void _Test(double e)
    {
        // Nothing sets m_stop back, so a stop once decided holds even though a later update
        // restarts the clock.
        if ((m_allHandled && e >= m_limit) || (!m_allHandled && e > m_secondLimit) || m_reporter.IsCancelled())
            m_stop = true;
    }
    void _Progress(double e)
    {
        // The first half of the bar shows the share of handled parts, the second the longest wait
        // against the limit. With 3 of 4 parts handled it stands at 0.375; with all handled and a
        // wait of 4 s out of 10 s, at 0.7.
        if (!m_allHandled)
            SetTo(m_reporter, std::min(0.5, 0.5 * m_handled / static_cast<double>(std::max<std::size_t>(1, m_parts))));
        else if (e > m_longest)
        {
            // Only a new longest wait moves the bar; otherwise it would jump back each time the
            // clock restarts.
            m_longest = e;
            SetTo(m_reporter, std::min(1.0, 0.5 + 0.5 * (m_limit > 0 ? e / m_limit : 1.0)));
        }
    }

    double m_limit;
    double m_secondLimit;
    std::size_t m_parts;
    std::clock_t m_start;
    double m_longest = 0.0;
    bool m_stop = false;
    bool m_allHandled = false;
    IncrementalProgressReporter& m_reporter;
    int m_handled = 0;
    Nester const& m_nester;
};

// Stops after a number of solution updates, or as soon as the progress is cancelled.
class IterationsController : public Nester::ProgressController
{
public:
    IterationsController(unsigned long iterations, IncrementalProgressReporter& r) : m_iterations(iterations), m_reporter(r) {}
    void SolutionUpdated() override
    {
        ++m_updates;
        SetTo(m_reporter, m_iterations == 0 ? 1.0 : std::min(1.0, static_cast<double>(m_updates) / static_cast<double>(m_iterations)));
    }
    // With 0 iterations this is true from the first call.
    bool IsCanceled() override { return m_updates >= m_iterations || m_reporter.IsCancelled(); }

private:
    unsigned long m_iterations;
    unsigned long m_updates = 0;
    IncrementalProgressReporter& m_reporter;
};

std::shared_ptr<Nester::ProgressController> CreateController(MUserOperatorAutoplacement::StopCriteriaParams const& stop,
                                                             int containerType, std::size_t parts,
                                                             IncrementalProgressReporter& r, Nester const& nester,
                                                             bool allowSecondLimit)
{
    // A time criterion takes precedence over an iteration count.
    if (stop.time)
    {
        // For type 8 the limit is zero, so the run stops at the first test after all parts are
        // handled.
        double const limit = containerType == 8 ? 0.0 : stop.time->seconds;
        // DBL_MAX stands for no second limit: the elapsed time cannot exceed it.
        double const second = stop.time->secondLimit && allowSecondLimit ? *stop.time->secondLimit : DBL_MAX;
        return std::make_shared<TimeController>(limit, second, parts, r, nester);
    }
    if (stop.iterations)
        return std::make_shared<IterationsController>(*stop.iterations, r);
    // Without a criterion no controller is set, and the caller has to check for null.
    return nullptr;
}

std::shared_ptr<Container> MakeContainer(int type, P const& d)
{
    switch (type)
    {
    // Types 0 to 4 differ only in the flags of the same container template. Types 5, 6 and 8 share
    // the fixed box and get their character elsewhere: 5 and 6 from the penalty function, 8 from
    // the zero time limit.
    case 0: return std::make_shared<BoxContainerMultipurpose<false, true, false, false, false, false>>(d);
    case 1: return std::make_shared<BoxContainerMultipurpose<false, false, false, true, false, false>>(d);
    case 2: return std::make_shared<BoxContainerMultipurpose<true, false, false, false, false, false>>(d);
    case 3: return std::make_shared<BoxContainerMultipurpose<false, false, true, false, false, false>>(d);
    case 4: return std::make_shared<BoxContainerMultipurpose<false, true, false, true, false, false>>(d);
    // The radius is half the x size, so the y size plays no part in a cylinder.
    case 7: return std::make_shared<CylindricalContainer>(static_cast<double>(d.x) * 0.5, d.z, true);
    default: return std::make_shared<FixedBoxContainer>(d);
    }
}

// The box of a part's voxel object turned by an orientation.
M3DBoundingBox<long> Turned(NesterInputPart const& p, Orientation const& r)
{
    return r.ApplyTo(p.voxelized.GetVoxelObject().GetBoundingBox());
}

// The run's penalty grid: the caller's grid averaged over blocks to w x h cells.
std::vector<long> Resample(MUserOperatorAutoplacement::PenaltyGrid const& g, long w, long h)
{
    std::vector<long> out(static_cast<std::size_t>(std::max(0L, w * h)), 0);
    long const c = static_cast<long>(g.GetColumns());
    long const r = static_cast<long>(g.GetRows());
    // Block sizes are rounded up so that no column or row is left out. For 10 columns in 4 cells
    // bw is 3 and the blocks start at 0, 2, 5 and 7, so neighbours may share a column. If the
    // caller's grid is the coarser one, several cells repeat the same value.
    long const bw = (c + w - 1) / w;
    long const bh = (r + h - 1) / h;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
        {
            long const x0 = x * c / w, x1 = std::min(x0 + bw, c);
            long const y0 = y * r / h, y1 = std::min(y0 + bh, r);
            double sum = 0;
            long n = 0;
            for (long yy = y0; yy < y1; ++yy)
                for (long xx = x0; xx < x1; ++xx, ++n)
                    sum += static_cast<double>(g.GetPenalty(static_cast<unsigned long>(xx), static_cast<unsigned long>(yy)));
            out[static_cast<std::size_t>(x + y * w)] = n > 0 ? std::lround(sum / static_cast<double>(n)) : 0;
        }
    return out;
}
} // namespace

MUserOperatorAutoplacement::PenaltyGrid::PenaltyGrid(unsigned long columns, unsigned long rows)
    : m_columns(columns), m_rows(rows), m_penalties(columns * rows, 0)
{
}

void MUserOperatorAutoplacement::PenaltyGrid::SetPenalty(unsigned long column, unsigned long row, long value)
{
    // Cells are stored row after row; a position outside the grid is ignored.
    if (column < m_columns && row < m_rows)
        m_penalties[column + row * m_columns] = value;
}

MUserOperatorAutoplacement::MUserOperatorAutoplacement()
{
    m_stop.time = StopCriteriaParams::TimeStopCriteria{};
}

MUserOperatorAutoplacement::~MUserOperatorAutoplacement() = default;

unsigned long MUserOperatorAutoplacement::AddPart(InputPart const& part)
{
    m_parts.push_back(part);
    // This index is what the solution reports as partIndex. Locked areas take numbers from the
    // same list, so the indices of the parts need not be consecutive.
    return m_parts.size() - 1;
}

void MUserOperatorAutoplacement::AddLockedArea(LockedArea const& area)
{
    // A locked area is an ordinary fixed part with a mark on it. The mark keeps it out of the
    // choice of voxel size and out of the reported solution, while the nester still gets it as an
    // obstacle.
    InputPart part(0, 0, Fixed);
    part.locked = true;
    part.AddStl(*area.mesh, area.transform);
    m_parts.push_back(part);
}

bool MUserOperatorAutoplacement::GetSolution(Solution& out) const
{
    // False until a run has succeeded, and then out is left as it was.
    if (!m_solution)
        return false;
    out.parts = m_solution->parts;
    return true;
}

int MUserOperatorAutoplacement::Operate()
{
    try
    {
        return _Operate();
    }
    catch (...)
    {
        return 2; // the operators report failure by code; the earlier solution stays
    }
}

int MUserOperatorAutoplacement::_Operate()
{
    // Returns 0 for success, 1 for unusable input, 2 when a nester fails and 3 when cancelled.
    // m_solution is assigned only at the very end, so the other outcomes keep the earlier
    // solution.
    if (!m_container || !m_params || m_parts.empty())
        return 1;
    ContainerParams const& c = *m_container;
    AutoplacementParams const& a = *m_params;
    if (a.containerType < 0 || a.containerType > 8 || c.sizeX <= 0 || c.sizeY <= 0 || c.sizeZ <= 0)
        return 1;
    // Type 6 gets its penalties from the caller's grid and cannot run without one.
    if (a.containerType == 6 && (!a.penaltyGrid || a.penaltyGrid->IsEmpty()))
        return 1;

    // Classification by largest extent.
    m_fitting.clear();
    m_oversized.clear();
    // This is a coarse filter: only the longest sides are compared, and an equal one already
    // counts as too large. A part that passes may still not fit, which is left to the nester.
    double const containerLargest = std::max({static_cast<double>(c.sizeX), static_cast<double>(c.sizeY), static_cast<double>(c.sizeZ)});
    for (unsigned long i = 0; i < m_parts.size(); ++i)
    {
        M3DBoundingBox<long> box;
        UserOperatorUtils::GetBoundingBox(box, m_parts[i]);
        double largest = 0;
        if (box[1] >= box[0])
            largest = std::max({static_cast<double>(box[1] - box[0]), static_cast<double>(box[3] - box[2]),
                                static_cast<double>(box[5] - box[4])});
        // A part without geometry (an empty slice stack, say) has nothing to place: it is reported
        // unmoved with the parts that do not fit.
        bool const placeable = box[1] >= box[0] && largest < containerLargest;
        (placeable ? m_fitting : m_oversized).push_back(i);
    }
    std::size_t const n = m_fitting.size();

    // Voxel size.
    long voxel = LONG_MAX;
    // The voxel is half the smallest distance among the parts that are not locked: distances of
    // 2000 and 3000 units give 1000.
    for (auto i : m_fitting)
        if (!m_parts[i].locked)
            voxel = std::min<long>(voxel, m_parts[i].GetDistance() / 2);
    // Reached when there are only locked parts, or a distance of 0 or 1 halves to 0. One
    // millimetre is used instead.
    if (voxel == LONG_MAX || voxel <= 0)
        voxel = std::lround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    // Keeps the grid to about 400 voxels along each side. A side of 1000000 units with a voxel of
    // 1000 would need 1000 of them, so the voxel grows to 2500.
    for (long s : {c.sizeX, c.sizeY, c.sizeZ})
        if (s / voxel > 400)
            voxel = s / 400;
    // The voxel size is a divisor from here on and must not be 0.
    voxel = std::max(1L, voxel);
    // A slice stack is voxelized only when no slice is thicker than a voxel.
    for (auto i : m_fitting)
    {
        // This may raise the voxel above the size chosen so far. It is capped at INT_MAX because
        // the size is passed on as an int.
        unsigned long thickness = 0;
        if (UserOperatorUtils::GetMaximalSliceThickness(thickness, m_parts[i]) && thickness > static_cast<unsigned long>(voxel))
            voxel = static_cast<long>(std::min<unsigned long>(thickness, INT_MAX));
    }
    m_voxelSize = static_cast<int>(voxel);
    // The grid is one voxel larger than the container on each side, so its origin lies one voxel
    // before the container's. The final transforms must start from this origin, not from the
    // container's.
    P const gridOrigin{c.originX - voxel, c.originY - voxel, c.originZ - voxel};
    P const gridBox{c.sizeX + 2 * voxel, c.sizeY + 2 * voxel, c.sizeZ + 2 * voxel};

    int const type = a.containerType;
    // The nested reporters share the bar: half for voxelizing and half for nesting, or for type 4
    // a quarter each and the rest for the two extra rounds.
    IncrementalProgressReporter progress(m_delegate, kScope, type == 4 ? 4 * n : 2 * n, true);
    NesterParts parts(n);
    // All entries exist before the threads start, so each worker writes only to its own parts[k]
    // and needs no lock.
    for (auto& p : parts)
        p = std::make_shared<NesterInputPart>();
    {
        IncrementalProgressReporter prep(progress.CreateNestedDelegate(type == 4 ? 0.25 : 0.5), kScope, n, true);
        PerformMultithreadedLoop(std::max(1u, std::thread::hardware_concurrency()), n, [&](std::size_t k, std::size_t) {
            InputPart const& p = m_parts[m_fitting[k]];
            NesterInputPart& out = *parts[k];
            Nester::InputPart& in = *out.input;
            in.priority = p.priority;
            // The order of the tests matters: an explicit placement wins over the slice rule, and
            // slices win over the part model. A free slice stack is thus limited to upright
            // quarter turns, and so are the flat models 0 and 1, while other free parts may take
            // any orientation.
            if (p.placement == Fixed)
                in.freedomRestrictions = Nester::InputPart::Fixed;
            else if (p.placement == MovedNotTurned)
                in.freedomRestrictions = Nester::InputPart::IdentityOnly;
            else if (p.DoesContainSlices())
                in.freedomRestrictions = Nester::InputPart::UprightQuarterTurns;
            else if (p.placement != Free)
                in.freedomRestrictions = Nester::InputPart::Fixed;
            else if (a.partModel == 0 || a.partModel == 1)
                in.freedomRestrictions = Nester::InputPart::UprightQuarterTurns;
            else
                in.freedomRestrictions = Nester::InputPart::AnyOrientation;
            if (a.partModel == 0)
            {
                M3DBoundingBox<long> box;
                UserOperatorUtils::GetBoundingBox(box, p);
                // Each part grows by half its distance on each side, plus 10 units, so that two
                // touching slabs are still a full distance apart.
                long const g = p.GetDistance() / 2 + 10;
                for (int ax = 0; ax < 3; ++ax)
                {
                    box[2 * ax] -= g;
                    box[2 * ax + 1] += g;
                }
                out.voxelized.SetOrigin({box[0], box[2], box[4]});
                long const dx = box[1] - box[0], dy = box[3] - box[2];
                // The slab is one layer high, and its sides are rounded up to whole voxels so that
                // it covers the entire footprint: 2300 units at a voxel of 1000 take 3.
                out.voxelized.GetVoxelObject().AddVoxels(
                    M3DBoundingBox<long>(0, (dx + voxel - 1) / voxel, 0, (dy + voxel - 1) / voxel, 0, 1));
                P const o = out.voxelized.GetOrigin();
                // Adding half a voxel rounds to the nearest cell: an offset of 3400 gives 3, one
                // of 3600 gives 4.
                for (int ax = 0; ax < 3; ++ax)
                    in.position[ax] = (o[ax] - gridOrigin[ax] + voxel / 2) / voxel;
                // Every footprint slab lies in the floor layer, where the movable slabs are placed; a fixed
                // slab kept at its own height would block nothing (or fall outside the one-layer grid).
                in.position.z = 0;
            }
            else
            {
                bool const fixed = in.freedomRestrictions == Nester::InputPart::Fixed;
                // A fixed part is voxelized from the grid's own origin, so its voxels already have
                // grid coordinates and its position stays 0. Other parts get no prescribed origin,
                // and the one used is read back for the transform.
                boost::optional<P> origin;
                if (fixed)
                    origin = gridOrigin;
                UserOperatorUtils::VoxelizeInputPart(out.voxelized, p, origin, p.GetDistance() / 2, static_cast<int>(voxel));
                if (a.partModel == 1)
                {
                    // The projection flattens the part. A fixed one is then shifted by its lowest
                    // layer so that it starts at layer 0: a bottom at layer 12 gives z = -12.
                    out.voxelized.GetVoxelObject().ProjectOnXYPlane();
                    if (fixed && !out.voxelized.GetVoxelObject().GetBoxes().empty())
                        in.position.z = -out.voxelized.GetVoxelObject().GetBoundingBox()[4];
                }
            }
            // Only a pointer is handed over; the voxels stay owned by parts, which lives until the
            // end of this method.
            in.voxelObject = &out.voxelized.GetVoxelObject();
            ++prep;
            return !prep.IsCancelled();
        });
        // Cancellation makes the workers stop early and leaves some parts unvoxelized, so nothing
        // may be nested after it.
        if (prep.IsCancelled())
            return 3;
    }
    if (progress.IsCancelled())
        return 3;

    // Grid dimensions, z lowered to the tallest part.
    P dims{gridBox.x / voxel, gridBox.y / voxel, gridBox.z / voxel};
    long tallest = 0;
    for (auto const& p : parts)
    {
        auto const b = p->voxelized.GetVoxelObject().GetBoundingBox();
        // An inverted box means that no voxels were produced, so there is no height to count.
        if (b[1] < b[0])
            continue;
        // A part that may take any orientation can end up standing on end, so its longest side
        // counts as its height.
        long const h = p->input->freedomRestrictions == Nester::InputPart::AnyOrientation
                           ? std::max({b[1] - b[0], b[3] - b[2], b[5] - b[4]})
                           : b[5] - b[4];
        tallest = std::max(tallest, h);
    }
    dims.z = std::min(dims.z, tallest);

    Nester::OutputSolution solution;
    {
        IncrementalProgressReporter nesting(progress.CreateNestedDelegate(type == 4 ? 0.25 : 0.5), kScope, 2 * n, true);
        Nester nester;
        auto controller = CreateController(m_stop, type, n, nesting, nester, true);
        if (controller)
            nester.SetProgressController(controller);
        // Parts are added in the order of parts, so the index the nester reports also selects the
        // entry in parts and m_fitting.
        for (auto const& p : parts)
            nester.AddPart(p->input);
        nester.SetContainer(MakeContainer(type, dims));
        nester.SetParams({false, true, 0, true});
        if (type == 6)
        {
            // The grid is resampled to the cells of this run, and the function shares ownership of
            // it, so it lives as long as the nester keeps the function.
            auto grid = std::make_shared<std::vector<long>>(Resample(*a.penaltyGrid, dims.x, dims.y));
            long const w = dims.x, h = dims.y;
            nester.SetSecondaryPenaltyCalculator(
                Nester::PartPenaltyFunction([grid, w, h, &parts](std::size_t k, P const& pos, Orientation const& r) {
                    auto const b = Turned(*parts[k], r);
                    long const x0 = pos.x + b[0], x1 = pos.x + b[1], y0 = pos.y + b[2], y1 = pos.y + b[3];
                    // This must come before the sum, which would otherwise read outside the grid.
                    // Such a position gets a very large penalty. A far edge equal to w or h
                    // already counts as outside.
                    if (x0 < 0 || x1 >= w || y0 < 0 || y1 >= h)
                        return 100000000.0;
                    // The penalty is the sum over the cells under the part's turned bounding box,
                    // so gaps in its outline count too.
                    double sum = 0;
                    for (long y = y0; y < y1; ++y)
                        for (long x = x0; x < x1; ++x)
                            sum += static_cast<double>((*grid)[static_cast<std::size_t>(x + y * w)]);
                    return sum;
                }),
                false, true);
        }
        else
        {
            // Types without a branch below are drawn towards the grid's origin. Types 2 and 3 use
            // the opposite corner of the floor, 5 the caller's point converted to voxels, and 7
            // the middle of the floor.
            P spot{0, 0, 0};
            if (type == 2 || type == 3)
                spot = {dims.x, dims.y, 0};
            else if (type == 5)
                spot = {(a.sweetSpotX - gridOrigin.x) / voxel, (a.sweetSpotY - gridOrigin.y) / voxel,
                        (a.sweetSpotZ - gridOrigin.z) / voxel};
            else if (type == 7)
                spot = {dims.x / 2, dims.y / 2, 0};
            nester.SetSecondaryPenaltyCalculator(
                Nester::PartPenaltyFunction([spot, &parts](std::size_t k, P const& pos, Orientation const& r) {
                    auto const b = Turned(*parts[k], r);
                    double d2 = 0;
                    for (int ax = 0; ax < 3; ++ax)
                    {
                        // Measures from the centre of the turned box, in whole voxels: a box from
                        // 0 to 5 at position 10 has its centre at 12. The square root is left out,
                        // as it would not change which position is nearer.
                        double const d = static_cast<double>((b[2 * ax] + b[2 * ax + 1]) / 2 + pos[ax] - spot[ax]);
                        d2 += d * d;
                    }
                    return d2;
                }),
                false, true);
        }
        int const rc = nester.Operate();
        nesting = nesting.GetMaxValue();
        if (rc == 1)
            return 2;
        if (nesting.IsCancelled() || progress.IsCancelled())
            return 3;
        // Copied out because the nester ends with this block.
        solution = nester.GetSolution();
    }

    if (type == 4)
    {
        IncrementalProgressReporter opt(progress.CreateNestedDelegate(0.5), kScope, 4 * n, true);
        // Type 4 goes on from the layout just found: each round nests the placed parts again from
        // their current positions, first in a container with the flags of type 0 and then in one
        // with those of type 1.
        for (int kind = 0; kind < 2; ++kind)
        {
            // In this round the nester numbers the parts by their place in kept.parts, so this
            // copy is needed to translate the indices back afterwards.
            Nester::OutputSolution const kept = solution;
            IncrementalProgressReporter round(opt.CreateNestedDelegate(0.5), kScope, 2 * m_parts.size(), true);
            Nester nester;
            auto controller = CreateController(m_stop, type, kept.parts.size(), round, nester, false);
            // The extents start at 0, so the new container spans the grid's origin as well as the
            // movable parts. Fixed parts do not enlarge it.
            long lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
            for (auto const& e : kept.parts)
            {
                if (m_parts[m_fitting[e.partIndex]].placement == Fixed)
                    continue;
                auto const b = Turned(*parts[e.partIndex], *e.orientation);
                for (int ax = 0; ax < 3; ++ax)
                {
                    lo[ax] = std::min(lo[ax], b[2 * ax] + e.position[ax]);
                    hi[ax] = std::max(hi[ax], b[2 * ax + 1] + e.position[ax]);
                }
            }
            P const d{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
            if (kind == 0)
                nester.SetContainer(std::make_shared<BoxContainerMultipurpose<false, true, false, false, false, false>>(d));
            else
                nester.SetContainer(std::make_shared<BoxContainerMultipurpose<false, false, false, true, false, false>>(d));
            for (auto const& e : kept.parts)
            {
                // A copy is changed, so the inputs in parts keep their own starting data for the
                // next round. Parts the previous nesting could not place are not in kept.parts and
                // drop out here.
                auto input = std::make_shared<Nester::InputPart>(*parts[e.partIndex]->input);
                input->useInitialPlacement = true;
                input->position = e.position;
                input->orientation = e.orientation;
                nester.AddPart(input);
            }
            if (controller)
                nester.SetProgressController(controller);
            int const rc = nester.Operate();
            round = round.GetMaxValue();
            solution = nester.GetSolution();
            // Restores the numbering of parts: if kept.parts[2] had partIndex 5, a reported 2
            // becomes 5 again. Without this the next round and the transforms would pick the wrong
            // parts.
            for (auto& e : solution.parts)
                e.partIndex = kept.parts.at(e.partIndex).partIndex;
            for (auto& i : solution.notPlacedParts)
                i = kept.parts.at(i).partIndex;
            if (rc == 1)
                return 2;
            if (round.IsCancelled() || progress.IsCancelled())
                return 3;
        }
    }

    // The transforms.
    Solution out;
    for (auto const& e : solution.parts)
    {
        unsigned long const index = m_fitting[e.partIndex];
        InputPart const& p = m_parts[index];
        if (p.locked)
            continue;
        Solution::PartInfo info;
        info.partIndex = index;
        // Parts that may not move keep the default transform. The second test catches placements
        // other than Fixed that were restricted to it above.
        if (p.placement != Fixed && parts[e.partIndex]->input->freedomRestrictions != Nester::InputPart::Fixed)
        {
            // Three moves in order, each PreMultiply acting after those before it: the voxel
            // origin goes to zero, the part is turned about that point, then it goes to its cell.
            // With a grid origin of -1000, a voxel of 1000 and position 5 the target is 4000, so
            // an unturned part with its origin at 500 moves by 3500.
            P const o = parts[e.partIndex]->voxelized.GetOrigin();
            MMTransformMatrix m;
            m.MakeTranslation(MMPoint3d<double>(static_cast<double>(-o.x), static_cast<double>(-o.y), static_cast<double>(-o.z)));
            m.PreMultiply(e.orientation->GetMatrix());
            MMTransformMatrix t;
            t.MakeTranslation(MMPoint3d<double>(static_cast<double>(gridOrigin.x + voxel * e.position.x),
                                                static_cast<double>(gridOrigin.y + voxel * e.position.y),
                                                static_cast<double>(gridOrigin.z + voxel * e.position.z)));
            m.PreMultiply(t);
            info.transform = m;
        }
        out.parts.push_back(info);
    }
    // Parts that were too large are reported with a default transform. Those the nester could not
    // place are not added at all, so a caller recognises them by their missing index.
    for (auto i : m_oversized)
        if (!m_parts[i].locked)
            out.parts.push_back({i, MMTransformMatrix()});
    for (auto& info : out.parts)
        if (m_parts[info.partIndex].DoesContainSlices())
        {
            double m[16];
            info.transform.ConvertToDouble16(m);
            m[11] = 0.0; // row 2, column 3: slice stacks keep their height
            info.transform.MakeFromDouble16(m);
        }
    // The single place where a result is published; all the early returns lie before it.
    m_solution = out;
    return 0;
}
