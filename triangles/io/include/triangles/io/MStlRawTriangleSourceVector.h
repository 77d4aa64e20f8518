#pragma once

#include "triangles/io/MStlRawTrianglePipeline.h"

#include <memory>
#include <vector>

// A source that chains other sources: their triangles one source after the other.
class MStlRawTriangleSourceVector : public IStlRawTriangleSource
{
public:
    // Refers to the caller's vector (not copied; it must outlive this source).
    explicit MStlRawTriangleSourceVector(std::vector<std::shared_ptr<IStlRawTriangleSource>>& sources)
        : _sources(sources)
    {
    }

    // Starts every source with a fresh context and merges their contexts into this one (colours
    // OR-ed, count known and box valid AND-ed, numbers added, boxes united). Answers true.
    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    // The next triangle of the current source, moving on when it is exhausted.
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    // Stops every source in order.
    void StopGeneratingTriangles() override;

private:
    std::vector<std::shared_ptr<IStlRawTriangleSource>>& _sources;
    std::size_t _current = 0;
};
