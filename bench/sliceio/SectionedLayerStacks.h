/*
 * Builds one part's slice stack in two steps: first the part and build style properties on the
 * stack, then the layers, whose vector blocks refer back to those properties by number. The part
 * index sets both the part ID and the X position, so stacks made for different indices can go into
 * one file without overlapping. The caller owns the returned stack.
 */
#pragma once

// The stacks of the sectioned layer-file rows (MTT, SLM): per part and layer a chain of 500 border vectors
// (style 3) and 500 hatch vectors (style 8), with the source properties these writers need.

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentProperties.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <cmath>
#include <memory>
#include <string>

inline std::unique_ptr<M2DSliceStack> MttPartStack(long part, int layers)
{
    auto stack = std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    PersistentProperties& p = *stack->GetProperties();
    p.SetProperty<long>("PartID", part + 1);
    p.SetProperty<bool>("IsSupport", false);
    p.SetProperty<bool>("IsVolumeSupport", false);
    p.SetProperty<std::string>("PartName", "part");
    auto& styles = p._AddProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles", false);
    // These IDs must match the style numbers passed to typed() below, or the blocks would refer to
    // a style that has no properties.
    for (long id : {3L, 8L})
    {
        PersistentProperties& style = *styles.AddProperty();
        style.SetProperty<long>("SLMBuildStyleID", id);
        for (char const* name : {"PointDistance", "ExposureTime", "LaserIndex"})
            style.SetProperty<long>(name, 1);
        for (char const* name :
             {"LaserFocus", "LaserPower", "LaserSpeed", "LaserPowerFactor", "LaserSpeedFactor"})
            style.SetProperty<float>(name, 1.0f);
    }
    stack->SetSliceThickness(1000);
    // Part 0 is centred at 300000 and part 1 at 900000; with a border radius of 250000 that leaves
    // a gap of 100000 between them.
    long const cx = 300000 + 600000 * part;
    for (int layer = 0; layer < layers; ++layer)
    {
        M2DSlice& slice = *stack->AddSlicePosition(1000L * (layer + 1));
        auto vectors = slice.GetVectorsUpdate();
        auto typed = [&](e2DSliceVectorType type, long style) {
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            M2DSliceVectorTypeInfo info(type);
            info.SetIndex(e2DSliceVectorTypeIndexModel, part + 1);
            info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, style);
            block->SetTypeInfo(info);
            return block;
        };
        M2DSliceVectorBlock* border = typed(e2DSliceVectorTypeBorder, 3);
        // The modulo makes point(500) equal point(0), so the last border vector ends exactly where
        // the first one starts.
        auto point = [&](int k) {
            double const a = 2 * M_PI * (k % 500) / 500;
            return std::make_pair(cx + std::lround(250000 * std::cos(a)),
                                  300000 + std::lround(250000 * std::sin(a)));
        };
        for (int k = 0; k < 500; ++k)
            border->emplace_back(point(k).first, point(k).second, point(k + 1).first, point(k + 1).second);
        M2DSliceVectorBlock* hatch = typed(e2DSliceVectorTypeHatching, 8);
        // The end point rises by the layer number, so no two layers have identical hatches: level
        // in layer 0, 999 units higher at the end in layer 999.
        for (long i = 0; i < 500; ++i)
            hatch->emplace_back(cx - 200000, 100000 + 800 * i, cx + 200000, 100000 + 800 * i + layer);
    }
    return stack;
}
