/*
 * Computes centre lines by copying slice contours into the centre-line operator's border type,
 * running the operator and copying the lines back. One overload runs the parameter sets in turn
 * over a shrinking working copy of the input, while the other makes a single run without filters.
 * Both hold the calculator's own lock from the first copy to the last. The factories only choose
 * the parameter sets and wrap a new calculator in a shared pointer.
 */
#include "slices/processingvroni/M2DSliceCenterLineCalculator.h"

#include "SliceBorderBridge.h"

#include "slices/centerline/BorderConnectionFilter.h"
#include "slices/centerline/MOperatorCenterLine2DVroni.h"
#include "slices/centerline/ParallelismFilter.h"
#include "slices/centerline/PeaksFilter.h"
#include "slices/centerline/RadiusFilter.h"
#include "slices/slicedata/M2DSliceRegions.h"

#include <boost/thread/locks.hpp>

#include <memory>

namespace M2DSliceUtilities
{
namespace
{
// Appends the filters a parameter set switches on, in their fixed order.
void AppendFilters(MOperatorCenterLine2DVroni& op, CenterLineCalculator::Parameters const& p)
{
    using namespace CenterLine2D;
    // Filters are built on the info of the operator they are appended to, so every run needs new
    // ones, appended before it operates.
    CenterLineInfo* info = op.GetCenterLineInfo();
    if (p.useParallelismFilter)
    {
        // The unique_ptr frees the filter if setting its parameters throws; release() then gives
        // it up to the operator.
        auto filter = std::make_unique<ParallelismFilter>(info);
        filter->SetParams(p.parallelismMinLength, p.parallelismMaxAngle);
        op.AppendFilter(filter.release());
    }
    if (p.useRadiusFilter)
    {
        auto filter = std::make_unique<RadiusFilter>(info);
        // The restore length is half the limit, rounded down: 100000 gives 50000, and 1001 gives
        // 500.
        filter->SetParams(static_cast<unsigned long>(p.radiusFilterLimit),
                          static_cast<unsigned long>(p.radiusFilterLimit / 2), RadiusFilter::RemoveGreater);
        op.AppendFilter(filter.release());
    }
    if (p.usePeaksFilter)
    {
        auto filter = std::make_unique<PeaksFilter>(info);
        filter->SetParams(p.peaksAngle);
        op.AppendFilter(filter.release());
    }
    if (p.useBorderConnectionFilter)
    {
        auto filter = std::make_unique<BorderConnectionFilter>(info);
        // With false, a contour whose centre line is removed entirely does not get a point kept in
        // its place.
        filter->SetParams(p.borderConnectionMaxLength, false);
        op.AppendFilter(filter.release());
    }
}

// Removes every contour of the working layer except the outer contours that no centre line of the run
// lies inside or on.
void KeepOuterContoursWithoutCentreLine(M2DSliceContourLayer& working, M2DSliceContourLayer const& lines)
{
    // Built once, ahead of the loop that tests every outer contour against them. A run without
    // lines leaves this empty, and then all outer contours stay.
    std::vector<M2DSliceRegion> lineRegions;
    for (M2DSliceContour const* c = lines.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        lineRegions.emplace_back(c);
    M2DSliceContour* s = working.GetFirstContour();
    while (s != nullptr)
    {
        // Read before the contour may be deleted below.
        M2DSliceContour* const next = s->GetNextContour();
        // Holes go even when their outer contour stays, so the next set sees that contour as
        // solid.
        bool keep = s->IsOuter();
        if (keep)
        {
            // Made from the outer contour alone, so a line lying within one of its holes would
            // count as inside too.
            M2DSliceRegion const region(s);
            for (M2DSliceRegion const& line : lineRegions)
                if (region.GetPosition(line) != M2DSliceRegion::Outside)
                {
                    keep = false;
                    break;
                }
        }
        if (!keep)
        {
            working.UnlinkContour(s);
            delete s;
        }
        s = next;
    }
}
} // namespace

CenterLineCalculator::CenterLineCalculator(Parameters const& p) : parameterSets(1, p) {}

CenterLineCalculator::CenterLineCalculator(std::vector<Parameters>& sets) : parameterSets(sets) {}

CenterLineCalculator::~CenterLineCalculator() = default;

bool CenterLineCalculator::CalculateMedialAxis(M2DSliceContourLayer const& input, M2DSliceContourLayer& output)
{
    // Comes before any look at the parameter sets, so an empty input succeeds even when there are
    // none.
    if (input.GetNumContours() == 0)
        return true;
    boost::lock_guard<boost::recursive_mutex> guard(GetLocalMutex());
    // Contours are deleted between runs, which must not touch the caller's layer.
    M2DSliceContourLayer working(input);
    unsigned result = MOperatorCenterLine2DVroni::NoInput;
    bool ran = false;
    // Stops early once every outer contour has a centre line; the remaining sets are then not run.
    for (std::size_t i = 0; i < parameterSets.size() && working.GetNumContours() > 0; ++i)
    {
        // A new operator for each set keeps the filters and lines of the earlier sets out of this
        // run.
        MOperatorCenterLine2DVroni op;
        AppendFilters(op, parameterSets[i]);
        CenterLineBorder kitInput;
        std::vector<M2DSliceContour*> sources;
        CopyToCenterLineBorder(working, kitInput, sources);
        op.SetInput(kitInput);
        _OnOperatorReady(op, i);
        // Overwritten by each run, so the last one decides. If a first run fails without lines,
        // all outer contours go on to the second set, and its success makes the call return true.
        result = op.Operate();
        ran = true;
        CenterLineBorder lines;
        op.GetOutputCenterLine(lines);
        // Collected apart from the output, because the check below must see this run's lines only,
        // not what the output held before.
        M2DSliceContourLayer run;
        AppendToSliceLayer(lines, run);
        output.Add(run, false);
        // The working layer only matters to a later set.
        if (i + 1 < parameterSets.size())
            KeepOuterContoursWithoutCentreLine(working, run);
    }
    return ran && result == MOperatorCenterLine2DVroni::NoError;
}

bool CenterLineCalculator::CalculateMedialAxis(M2DSliceContourLayer const& input,
                                               M2DSliceMedialAxis::MedialAxisInfo& info)
{
    if (input.GetNumContours() == 0)
        return true;
    boost::lock_guard<boost::recursive_mutex> guard(GetLocalMutex());
    MOperatorCenterLine2DVroni op;
    CenterLineBorder kitInput;
    std::vector<M2DSliceContour*> sources;
    CopyToCenterLineBorder(input, kitInput, sources);
    op.SetInput(kitInput);
    // Returns before anything is appended, so a failure leaves info as it was.
    if (op.Operate() != MOperatorCenterLine2DVroni::NoError)
        return false;
    CenterLineBorder lines;
    op.GetOutputCenterLine(lines);
    AppendToSliceLayer(lines, info);
    return true;
}

CenterLineCalculatorFactory::CenterLineCalculatorFactory(CenterLineCalculator::Parameters const& p)
    : parameterSets(1, p)
{
}

CenterLineCalculatorFactory::CenterLineCalculatorFactory(std::vector<CenterLineCalculator::Parameters>&& sets)
    : parameterSets(sets)
{
}

boost::shared_ptr<M2DSliceMedialAxis::ICalculator> CenterLineCalculatorFactory::CreateMedialAxisCalculator()
{
    // The constructor takes a non-const reference; the local copy keeps the factory's own sets out
    // of its reach.
    std::vector<CenterLineCalculator::Parameters> sets = parameterSets;
    return boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(new CenterLineCalculator(sets));
}

CenterLineCalculator::Parameters MedialAxisCalculatorFactoryFDM::GetParameters()
{
    // Starts from the defaults, so the border-connection length stays at 1200 although its filter
    // is off. What differs from the defaults is the two angles, 60 instead of 30, and the radius
    // limit.
    CenterLineCalculator::Parameters p;
    p.useParallelismFilter = true;
    p.useRadiusFilter = true;
    p.usePeaksFilter = true;
    p.useBorderConnectionFilter = false;
    p.parallelismMinLength = 2000;
    p.parallelismMaxAngle = 60.0;
    p.radiusFilterLimit = 100000;
    p.peaksAngle = 60.0;
    return p;
}

boost::shared_ptr<M2DSliceMedialAxis::ICalculator> MedialAxisCalculatorFactoryFDM::CreateMedialAxisCalculator()
{
    return boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(new CenterLineCalculator(GetParameters()));
}
} // namespace M2DSliceUtilities
