#pragma once
// The layer heights a read-back print preview shows.

#include "BuildProcessingTestSupport.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <iomanip>
#include <set>
#include <sstream>
#include <string>

namespace BuildProcessingTest
{
/// The heights of every layer of every slice stack the database's platforms show.
inline std::set<std::string> PreviewHeights(TrevAM::Database const& database)
{
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::set<std::string> heights;
    for (auto const& platform : database.m_platforms)
        for (auto const& instance : platform->GetPartInstanceList())
        {
            M2DSliceStack const* stack = instance->GetUniquePart()->GetSliceStack();
            if (stack == nullptr)
                continue;
            for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            {
                std::ostringstream z;
                z << std::fixed << std::setprecision(4) << double(stack->GetSliceZPosition(i)) / perMm;
                heights.insert(z.str());
            }
        }
    return heights;
}
} // namespace BuildProcessingTest
