/*
 * Cuts a sliceable into one or more slice stacks, with one slice per z area in each target.
 * Operate checks the settings, derives the z areas from the sliceable's extremes and the optional
 * z range, and cuts between the sliceable's begin and end calls. The cutting is offered to
 * _SliceOnWorkers first and done by _SliceHere on the calling thread when that declines. Bad
 * settings are thrown as std::invalid_argument, while a return of false means that the sliceable
 * refused in its own check.
 */
#include "slices/slicer/MOperatorCreateSliceStack.h"

#include "common/progress/ProgressReporters.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

void MOperatorCreateSliceStack::SetTarget(M2DSliceStack* target) { targets.assign(1, target); }

void MOperatorCreateSliceStack::SetTargets(std::vector<M2DSliceStack*> const& list) { targets = list; }

void MOperatorCreateSliceStack::SetZRange(std::pair<std::int64_t, std::int64_t> const& range)
{
    // An empty range is ignored rather than stored, so a range set earlier stays in force.
    if (range.first == range.second)
        return;
    hasZRange = true;
    zRangeMin = std::min(range.first, range.second);
    zRangeMax = std::max(range.first, range.second);
}

// With index 3 and count 120, "Layer%s %lu/%lu" gives "Layer 3/120": the %s adds nothing and "%%"
// would give a single percent sign.
std::string MOperatorCreateSliceStack::FormatProgress(std::string const& format, std::uint64_t index,
                                                      std::uint64_t count)
{
    // The format is rendered here rather than handed to printf: it takes a string (always empty) and
    // two unsigned counts, in that order, and nothing else.
    std::string out;
    int argument = 0;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        std::size_t const start = i;
        if (i + 1 < format.size() && format[i + 1] == '%')
        {
            out += '%';
            ++i;
            continue;
        }
        std::string conversion;
        // At most two l are taken here, so "lu" and "llu" can match below, while a third l ends up
        // as the conversion character and is refused.
        while (i + 1 < format.size() && format[i + 1] == 'l' && conversion.size() < 2)
            conversion += format[++i];
        if (i + 1 >= format.size())
            throw std::invalid_argument("Progress format ends inside a conversion: \"" + format + "\"");
        conversion += format[++i];
        if (argument == 0 && conversion == "s")
            ;
        else if ((argument == 1 || argument == 2) && (conversion == "lu" || conversion == "llu"))
            out += std::to_string(argument == 1 ? index : count);
        else
            throw std::invalid_argument("Progress format conversion \"" + format.substr(start, i + 1 - start) +
                                        "\" is not the expected one (one %s, then two %lu): \"" + format + "\"");
        ++argument;
    }
    // A format without conversions is accepted as constant text. One that stops after the first or
    // second conversion is refused.
    if (argument != 0 && argument != 3)
        throw std::invalid_argument("Progress format must take one %s and two %lu in this order: \"" + format +
                                    "\"");
    return out;
}

bool MOperatorCreateSliceStack::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    if (sliceable == nullptr)
        throw std::invalid_argument("Slice-stack creation has no sliceable");
    if (targets.empty() || std::find(targets.begin(), targets.end(), nullptr) != targets.end())
        throw std::invalid_argument("Slice-stack creation has no target stack");
    if (zAreaTypeInfo.Thickness < 1)
        throw std::invalid_argument("Slice-stack creation needs a z-area thickness of at least 1, not " +
                                    std::to_string(zAreaTypeInfo.Thickness));
    // A trial rendering makes a bad format throw before the sliceable or a target is touched, not
    // in the middle of the run.
    if (!progressFormat.empty())
        FormatProgress(progressFormat, 0, 0);

    ISliceable::ContextPreSliceCheck check;
    if (!sliceable->PreSliceCheck(check))
        return false;

    std::int64_t xMin, xMax, yMin, yMax, zMin, zMax;
    sliceable->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    // The range can only narrow the part: extremes of 0 to 1000 with a range of 500 to 2000 leave
    // 500 to 1000.
    if (hasZRange)
    {
        zMin = std::max(zMin, zRangeMin);
        zMax = std::min(zMax, zRangeMax);
    }
    std::vector<M2DSliceZArea> zAreas;
    Create2DSliceZAreaList(zAreas, zMin, zMax, zAreaTypeInfo);

    ISliceable::ContextSliceStack stackContext;
    stackContext.zAreaTypeInfo = zAreaTypeInfo;
    stackContext.targets = targets;
    stackContext.zAreas = &zAreas;
    sliceable->CreateSliceStackBegin(stackContext);

    TrevSDK::Common::IncrementalProgressReporter reporter(delegate, "TrevStlSlicer.MOperatorCreateSliceStack",
                                                          zAreas.size(), true);
    // The workers decline only before they cut anything, so the fallback never adds a z area
    // twice.
    if (!_SliceOnWorkers(zAreas, reporter))
        _SliceHere(zAreas, reporter);
    for (M2DSliceStack* stack : targets)
        stack->RemoveEmptyLayersAtFrontAndEnd();
    sliceable->CreateSliceStackEnd(stackContext);
    return true;
}

void MOperatorCreateSliceStack::_PrintProgress(std::size_t index, std::size_t count) const
{
    if (progressFormat.empty())
        return;
    std::string const line = FormatProgress(progressFormat, index, count);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void MOperatorCreateSliceStack::_SliceHere(std::vector<M2DSliceZArea> const& zAreas,
                                           TrevSDK::Common::IncrementalProgressReporter& reporter)
{
    M2DSliceVectorTypeInfo const border(e2DSliceVectorTypeBorder);
    ISliceable::ContextSlice context;
    context.targets.assign(targets.size(), nullptr);
    for (std::size_t i = 0; i < zAreas.size(); ++i)
    {
        // Cancelling takes effect between two z areas, and the layers cut before it stay in the
        // targets.
        if (reporter.IsCancelled())
            throw std::runtime_error("Slicing aborted");
        _PrintProgress(i + 1, zAreas.size());
        ++reporter;
        context.zArea = zAreas[i];
        for (std::size_t j = 0; j < targets.size(); ++j)
        {
            M2DSlice* slice = targets[j]->AddSlicePosition(zAreas[i]);
            context.targets[j] = slice;
            slice->GetZArea() = zAreas[i];
            M2DSliceUtilities::SetDefaultTypeInfo(*slice, border);
        }
        // The context is reused for each z area, so what the last cut left in it is cleared: its
        // single target and its errors.
        context.target = nullptr;
        context.errors.clear();
        sliceable->SliceContext(context);
    }
}
