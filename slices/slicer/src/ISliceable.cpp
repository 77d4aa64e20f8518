/*
 * Splits a slicing context into parts over a run of its targets, joins the errors of such parts
 * again, and gives the slice options their default lengths in internal units.
 */
#include "slices/slicer/ISliceable.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace
{
// Millimetres in the internal units in force, rounded half away from zero to 32 bits, then widened.
std::int64_t MillimetresToUnits32(double mm)
{
    double const units = std::round(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    return static_cast<std::int64_t>(static_cast<std::int32_t>(units));
}
} // namespace

// The range is half-open and cut off at the parent's end: of three targets, the range 1 to 5 takes
// targets 1 and 2. Errors are not taken over, and the z area list stays the parent's.
ISliceable::ContextSliceStack::ContextSliceStack(ContextSliceStack const& parent, unsigned long first,
                                                 unsigned long last)
    : zAreaTypeInfo(parent.zAreaTypeInfo), zAreas(parent.zAreas)
{
    for (unsigned long i = first; i < last && i < parent.targets.size(); ++i)
        targets.push_back(parent.targets[i]);
}

void ISliceable::ContextSliceStack::AppendErrors(ContextSliceStack const& other)
{
    errors.insert(errors.end(), other.errors.begin(), other.errors.end());
}

ISliceable::ContextSlice::ContextSlice(ContextSlice const& parent, unsigned long first, unsigned long last)
    : zArea(parent.zArea)
{
    for (unsigned long i = first; i < last && i < parent.targets.size(); ++i)
        targets.push_back(parent.targets[i]);
}

void ISliceable::ContextSlice::AppendErrors(ContextSlice const& other)
{
    errors.insert(errors.end(), other.errors.begin(), other.errors.end());
}

// Brings the single target and the list into step. The list wins when both are set, and with
// neither set both stay empty.
void ISliceable::ContextSlice::Align()
{
    if (targets.empty())
    {
        if (target != nullptr)
            targets.push_back(target);
    }
    else
        target = targets.front();
}

StlBaseSliceOptions::GraphToContours::GraphToContours() : toleranceMinimal(MillimetresToUnits32(0.05)) {}

StlBaseSliceOptions::StlBaseSliceOptions() : triangleDistance(MillimetresToUnits32(0.01)) {}
