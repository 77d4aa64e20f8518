#pragma once

// One pass of the scan-and-load rows: open a layer file through the container iterator, load every layer,
// and flag the run when layers or vectors (2000 per layer) go missing. keepBytes 0: the scan keeps no
// slices, so every layer is read from the file again (the path of layers past the budget and of re-reads).

#include "am/sliceio/M2DSliceContainerIterator.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

inline void ScanAndLoadOnce(benchmark::State& state, std::string const& path, unsigned short fileType,
                            unsigned long layers,
                            std::size_t keepBytes = M2DSliceContainerIterator::DefaultKeepBytes)
{
    M2DSliceContainerIterator it(path, fileType, true, 0, true, keepBytes);
    if (it.GetNumSlices() != layers)
        state.SkipWithError("the scan lost layers");
    std::size_t vectors = 0;
    for (unsigned long i = 0; i < it.GetNumSlices(); ++i)
    {
        M2DSlice slice;
        it.GetSlice(slice, i);
        vectors += slice.GetVectors().GetNumVectorsTotal();
    }
    if (vectors != std::size_t(layers) * 2000)
        state.SkipWithError("vectors lost");
}
