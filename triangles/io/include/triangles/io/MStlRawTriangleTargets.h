#pragma once

#include "math/mathcore/MBoundingBox.h"
#include "triangles/io/MStlRawTrianglePipeline.h"

// A target that measures the box of the file triangles it receives (file units).
class MStlRawTriangleTargetBoundingBox : public IStlRawTriangleTarget
{
public:
    MStlRawTriangleTargetBoundingBox() = default;
    // Empties the box.
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // Widens the box by the three corners of the file triangle; true.
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    void StopAddingTriangles() override {}
    // The box; empty (min +DBL_MAX, max -DBL_MAX) when no triangle came.
    MBoundingBox3D<double> const& GetBoundingBox() const { return _box; }

private:
    MBoundingBox3D<double> _box;
};

// A target that counts the triangles it receives and asks for no more past a limit.
class MStlRawTriangleTargetNumberOfTrianglesEstimate : public IStlRawTriangleTarget
{
public:
    explicit MStlRawTriangleTargetNumberOfTrianglesEstimate(unsigned long const& limit) : _limit(limit) {}
    // Sets the count to 0.
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // Counts one; true while the count is below the limit.
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    void StopAddingTriangles() override {}
    // The number of triangles added.
    unsigned long long GetNumberOfTrianglesEstimate() const { return _count; }

private:
    unsigned long long _count = 0;
    unsigned long long _limit;
};
