#include "app/import/StlRepair.h"

#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/editing/MZeroTriangleRemover.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshOrder.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace TrevBuilder::Import
{

namespace
{

using TrevSDK::Common::BranchingProgressReporter;
using TrevSDK::Common::IProgressDelegate;

// Thrown between the steps of a repair whose progress was cancelled.
struct Cancelled : std::runtime_error
{
    Cancelled() : std::runtime_error("cancelled") {}
};

void DoNormals(MStlBase& mesh, FixParameters const& p, FixReport& report, std::shared_ptr<IProgressDelegate> progress)
{
    // Collapsed triangles have no orientation of their own; recalculating with removal takes them out
    // (and closes the slivers they leave) before the orientation is judged.
    std::uint64_t const collapsed = CountCollapsedTriangles(mesh);
    mesh.RecalculateNormals(true);
    report.collapsed += collapsed;

    MStlBaseOperatorFixNormals fix;
    fix.SetStl(&mesh);
    fix.AddMode(MStlBaseOperatorFixNormals::EdgeBased | MStlBaseOperatorFixNormals::ShellPositiveVolume, false);
    fix.SetEdgeTolerances(long(p.normal_edge_tolerance), long(p.normal_edge_tolerance_2), double(p.normal_edge_angle),
                          long(p.normal_edge_count));
    fix.SetNumberfTrianglesToTest(1);
    fix.Operate(std::move(progress));
    report.flipped += fix.GetNumberOfFlippedTriangles();
    fix.ClearOperator();
}

// The stitch passes change the mesh only near the edges they stitch: while they run, each pass's trace of
// the bad-edge border searches again only around the points whose triangles changed.
class ReusingBadEdgeVerdicts
{
public:
    explicit ReusingBadEdgeVerdicts(MStlBase& mesh) : _feature(mesh.GetMainFeature())
    {
        if (_feature != nullptr)
            _feature->SetBadEdgesReusingVerdicts(true);
    }
    ~ReusingBadEdgeVerdicts()
    {
        if (_feature != nullptr)
            _feature->SetBadEdgesReusingVerdicts(false);
    }
    ReusingBadEdgeVerdicts(ReusingBadEdgeVerdicts const&) = delete;
    ReusingBadEdgeVerdicts& operator=(ReusingBadEdgeVerdicts const&) = delete;

private:
    MStlSurfaceList* _feature;
};

void DoStitch(MStlBase& mesh, FixParameters& p, std::shared_ptr<IProgressDelegate> progress)
{
    // The trial analysis changes nothing; what it finds across the edges is kept for the first pass's trace.
    ReusingBadEdgeVerdicts const reusing(mesh);
    if (p.auto_stitch_tolerance)
    {
        p.stitch_tolerance = AdviseStitchTolerance(mesh);
        p.stitch_iterations = 4;
    }
    BranchingProgressReporter reporter(progress, "TrevBuilder.Import.StlRepair.DoStitch", true);
    std::vector<std::int64_t> const passes = StitchPassTolerances(p.stitch_tolerance, p.stitch_iterations);
    for (std::int64_t const tolerance : passes)
    {
        if (reporter.IsCancelled())
            throw Cancelled();
        MStlSurfaceStitcher stitcher;
        mesh.RecalculateNormals(true);
        long const t = long(tolerance);
        stitcher.SetStl(&mesh);
        stitcher.SetMode(MStlSurfaceStitcher::StitchAll, false);
        stitcher.SetTolerances(t, t / 2, double(p.stitch_angle), 1);
        stitcher.SetStitchCompleteStl(true);
        stitcher.Operate(reporter.CreateNestedDelegate(1.0 / double(passes.size())));
    }
    if (reporter.IsCancelled())
        throw Cancelled();
}

// The verdict of one triangle: true when each of its edges is shared with exactly one other triangle,
// which runs it the other way; nullopt when its points' triangle lists cannot tell. The edges are judged
// in order, the first that is not paired decides.
std::optional<bool> EdgesPaired(DLIST_ELEMENT<MStlTriangle> const* node)
{
    MStlTriangle const& t = node->element;
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* a = t.GetPoint(k);
        MStlPoint const* b = t.GetPoint((k + 1) % 3);
        if (a == b || a == t.GetPoint((k + 2) % 3) || !a->HasNeighbourArray())
            return std::nullopt;
        int sharing = 0;
        int opposite = 0;
        for (std::uint32_t i = 0; i < a->GetNumTriangles(); ++i)
        {
            DLIST_ELEMENT<MStlTriangle> const* other = a->GetNeighbour(i);
            if (other == nullptr)
                return std::nullopt;
            if (other == node)
                continue;
            for (int j = 0; j < 3; ++j)
                if (other->element.GetPoint(j) == b)
                {
                    ++sharing;
                    opposite += other->element.GetPoint((j + 1) % 3) == a ? 1 : 0;
                }
        }
        if (sharing != 1 || opposite != 1)
            return false;
    }
    return true;
}

// Fewer triangles than this per thread are judged on fewer threads.
constexpr std::size_t TrianglesPerThread = std::size_t(1) << 16;

// Whether every triangle edge a->b of the mesh's triangles (listed in mesh order) is met by exactly one
// other triangle, which runs it b->a: the rule of the mesh's bad-edge count, answered from the points'
// triangle lists without sorting every edge. None (std::nullopt) when the mesh keeps no such lists or a
// triangle repeats a corner; the caller then counts.
// Otherwise the verdict of the first triangle in mesh order that is not paired (see EdgesPaired). The
// triangles are judged in runs on several threads; the first run's first verdict that is not true wins,
// which is the one a walk in mesh order finds.
std::optional<bool> AllEdgesPaired(MStlBase const& mesh, std::vector<MStlTriangle*> const& triangles)
{
    if (mesh.GetHybrid().GetState() != MStlHybrid::Standard || !mesh.GetKeepNeighbourInfo())
        return std::nullopt;
    std::size_t const n = triangles.size();
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, TrianglesPerThread);
    std::vector<std::optional<bool>> verdicts(threads, true);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int w) {
        for (std::size_t k = n * w / threads, end = n * (w + 1) / threads; k < end; ++k)
        {
            std::optional<bool> const verdict = EdgesPaired(DListNodeOf(triangles[k]));
            if (verdict != true)
            {
                verdicts[w] = verdict;
                return;
            }
        }
    });
    for (std::optional<bool> const& verdict : verdicts)
        if (verdict != true)
            return verdict;
    return true;
}

} // namespace

FixParameters AutofixParameters() { return FixParameters(); }

std::uint64_t CountCollapsedTriangles(MStlBase& mesh)
{
    mesh.RecalculateNormals(false);
    if (std::optional<std::uint64_t> const met = mesh.GetNumCollapsedOfNormals())
        return *met;
    std::uint64_t count = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (MZeroTriangleRemover::_IsCollapsed(node->element))
            ++count;
    });
    return count;
}

std::vector<std::int64_t> StitchPassTolerances(std::int64_t tolerance, std::int32_t passes)
{
    std::vector<std::int64_t> tolerances;
    for (std::int32_t k = passes - 1; k >= 0; --k)
        // Halving more than 62 times leaves nothing of any 64-bit tolerance.
        tolerances.push_back(k > 62 ? 0 : tolerance / (std::int64_t(1) << k));
    return tolerances;
}

std::int64_t SearchStitchTolerance(double boxEdgesMm,
                                   std::function<AdvisedStitchTolerances(double trialMm)> const& trial)
{
    double const d = boxEdgesMm * 0.001;
    double const m = d > 0.5 ? d : 0.5;
    double const h = m * 0.5;
    double t = 0.5;
    for (;;)
    {
        AdvisedStitchTolerances const advised = trial(t);
        std::int64_t a = advised.first;
        double next = 2.0 * t;
        if (next > h && next < m)
            next = m;
        if (next > m && a == 0)
            a = advised.second;
        t = next;
        if (a != 0 || t > m)
            return a;
    }
}

std::int64_t AdviseStitchTolerance(MStlBase& mesh)
{
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::int64_t const s = (std::int64_t(mesh.GetXMax()) - mesh.GetXMin()) +
                           (std::int64_t(mesh.GetYMax()) - mesh.GetYMin()) +
                           (std::int64_t(mesh.GetZMax()) - mesh.GetZMin());
    return SearchStitchTolerance(double(s) / unitsPerMm, [&](double t) {
        MStlSurfaceStitcher stitcher;
        stitcher.SetStl(&mesh);
        stitcher.AddFeature(mesh.GetMainFeature());
        stitcher.SetMode(MStlSurfaceStitcher::StitchAllAnalyseBoth, true);
        stitcher.SetBinCount(50);
        stitcher.SetTolerances(long(unitsPerMm * t), 0, 10.0, 1);
        stitcher.Operate(nullptr);
        return AdvisedStitchTolerances{stitcher.GetAdvisedStitchTolerance(), stitcher.GetAdvisedStitchTolerance2()};
    });
}

RepairResult AnalyzeStl(MStlBase& mesh, PartInfo::Quality& quality, RepairStepReport const& onStep)
{
    try
    {
        // The analysis takes many short steps on the worker threads: they keep their threads.
        TrevSDK::Triangles::Data::MeshWorkerGroup workers;
        TrevSDK::Triangles::Data::MeshWorkerScope const scope(workers);
        // The steps below take the triangles from one list of them instead of walking the mesh each.
        TrevSDK::Triangles::Data::MeshOrderScope const order(mesh);
        std::optional<bool> const paired = AllEdgesPaired(mesh, order.Triangles());
        bool const closed = paired.value_or(false);
        quality.badEdges = closed ? 0 : mesh.GetProperties().GetNumBadEdges();
        MStlBaseOperatorFixNormals fix;
        fix.SetStl(&mesh);
        fix.AddMode(MStlBaseOperatorFixNormals::EdgeBased | MStlBaseOperatorFixNormals::ShellPositiveVolume, true);
        // One surface with every edge paired has no border for the edge-based step to judge by.
        fix.SetEdgesPaired(closed && mesh.GetMainFeature()->GetNumSurfaces(true) == 1);
        fix.Operate(nullptr);
        quality.invertedNormals = fix.GetNumberOfFlippedTriangles();
        // The bad edges were counted above, from the same list of triangles the orientation check took;
        // the steps are reported in the order the user reads the counts.
        if (onStep)
            onStep("Calculating Bad Edges", 0.8f);
        if (onStep)
            onStep("Calculating number of shells", 0.9f);
        // The shell manager the orientation step attached to the mesh holds the shells it just found.
        MStlShellManager* shells = MStlShellManager::GetDependency(&mesh, true);
        quality.shells = shells != nullptr ? shells->GetNumberShells() : MStlShellManager(&mesh).GetNumberShells();
        return {};
    }
    catch (std::exception const& e)
    {
        return {std::string("The analysis of the mesh failed: ") + e.what()};
    }
}

RepairResult FixStl(MStlBase& mesh, FixParameters& parameters, FixReport& report,
                    std::shared_ptr<IProgressDelegate> progress, RepairStepReport const& onStep)
{
    report = FixReport();
    report.trianglesBefore = mesh.GetNumTriangles();
    try
    {
        // The repair takes many short steps on the worker threads: they keep their threads.
        TrevSDK::Triangles::Data::MeshWorkerGroup workers;
        TrevSDK::Triangles::Data::MeshWorkerScope const scope(workers);
        double const normalsShare = !parameters.fix_normals ? 0.0 : parameters.stitch ? 0.1 : 0.9;
        BranchingProgressReporter reporter(progress, "TrevBuilder.Import.StlRepair.Fix", true);
        if (parameters.fix_normals)
            DoNormals(mesh, parameters, report, reporter.CreateNestedDelegate(normalsShare));
        if (reporter.IsCancelled())
            throw Cancelled();
        if (onStep)
            onStep("Fixing Bad Edges", static_cast<float>(0.1 + normalsShare));
        report.badEdgesBefore = mesh.GetProperties().GetNumBadEdges();
        if (parameters.stitch)
            DoStitch(mesh, parameters, reporter.CreateNestedDelegate(0.9 - normalsShare));
        // The last pass leaves the normals of its new triangles to the caller.
        mesh.RecalculateNormals(true);
        report.badEdgesAfter = mesh.GetProperties().GetNumBadEdges();
        report.stitchTolerance = parameters.stitch_tolerance;
        report.trianglesAfter = mesh.GetNumTriangles();
        return {};
    }
    catch (std::exception const& e)
    {
        report.trianglesAfter = mesh.GetNumTriangles();
        if (dynamic_cast<Cancelled const*>(&e) != nullptr)
            return {"cancelled"};
        return {std::string("The repair of the mesh failed: ") + e.what()};
    }
}

} // namespace TrevBuilder::Import
