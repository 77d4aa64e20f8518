/*
 * Builds an axis-aligned box from six gridded faces whose borders are shared point by point. A
 * face receives four border vectors: it fills the empty ones with new points and reuses the filled
 * ones, so the order in which faces are built decides who creates an edge and who borrows it. Rows
 * are produced one at a time, and each is joined to the one before it.
 */
#include "BoxObjects.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cmath>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
// The three axis indices must be a permutation of 0, 1 and 2, otherwise one coordinate is
// overwritten and another is not set. The right face, for example, passes 2 for rows, 1 for
// columns and 0 for the fixed x.
MStlPoint* AddAxisPoint(MStlBase& mesh, int rowAxis, double rowValue, int columnAxis, double columnValue,
                        int fixedAxis, double fixedValue)
{
    MMPoint3d<double> p;
    p[rowAxis] = rowValue;
    p[columnAxis] = columnValue;
    p[fixedAxis] = fixedValue;
    return mesh.AddPoint(p, false);
}

std::vector<MStlPoint*> Reversed(std::vector<MStlPoint*> const& v)
{
    // The braces select the iterator-range constructor, because reverse iterators do not convert
    // to MStlPoint*.
    return {v.rbegin(), v.rend()};
}
} // namespace

std::uint64_t BoxFaceCount(double size, double edgeLength)
{
    // A size of 10 with an edge of 3 gives 4 parts. The lower limit of 1 keeps a zero size from
    // producing a face without rows or columns, which would make the interpolation divide by zero.
    return edgeLength > 0.0 ? std::max<std::uint64_t>(1, CeilToCount(size / edgeLength)) : 1;
}

void AddBoxFaceRowPoints(MStlBase& mesh, std::vector<MStlPoint*>& row, std::vector<MStlPoint*>& startColumn,
                         std::vector<MStlPoint*>& endColumn, bool startShared, bool endShared,
                         std::uint64_t rowIndex, int rowAxis, double rowValue, int columnAxis, double c0,
                         double c1, int fixedAxis, double fixedValue)
{
    // The row must already hold m + 1 entries, with m at least 1.
    std::uint64_t const m = row.size() - 1;
    if (startShared)
        row[0] = startColumn[rowIndex];
    else
        row[0] = startColumn[rowIndex] =
            AddAxisPoint(mesh, rowAxis, rowValue, columnAxis, c0, fixedAxis, fixedValue);
    // Inner points are spaced evenly: from 0 to 10 with m = 4 they lie at 2.5, 5 and 7.5. The two
    // ends use c0 and c1 directly, so they carry no rounding from the division.
    for (std::uint64_t i = 1; i < m; ++i)
        row[i] = AddAxisPoint(mesh, rowAxis, rowValue, columnAxis,
                              c0 + static_cast<double>(i) * (c1 - c0) / static_cast<double>(m), fixedAxis,
                              fixedValue);
    if (endShared)
        row[m] = endColumn[rowIndex];
    else
        row[m] = endColumn[rowIndex] =
            AddAxisPoint(mesh, rowAxis, rowValue, columnAxis, c1, fixedAxis, fixedValue);
}

void AddBoxFaceRowTriangles(MStlBase& mesh, std::uint64_t m, std::vector<MStlPoint*> const& previous,
                            std::vector<MStlPoint*> const& row, MStlSurface* surface)
{
    for (std::uint64_t c = 0; c < m; ++c)
    {
        // Both triangles share the diagonal from previous[c] to row[c + 1]. Their normal points
        // along column direction cross row direction, so reversing one of the two directions turns
        // the face over.
        mesh.AddTriangle(previous[c], previous[c + 1], row[c + 1], surface);
        mesh.AddTriangle(previous[c], row[c + 1], row[c], surface);
    }
}

// Filled rows must have m + 1 entries and filled columns n + 1, in this face's own direction.
// Column entries 0 and n are written while the first and last rows are made, so passing filled
// rows with empty columns leaves null pointers at those ends.
void CreateBoxFace(MStlBase& mesh, std::vector<MStlPoint*>& firstRow, std::vector<MStlPoint*>& lastRow,
                   std::vector<MStlPoint*>& startColumn, std::vector<MStlPoint*>& endColumn, int rowAxis,
                   std::uint64_t n, double r0, double r1, int columnAxis, std::uint64_t m, double c0,
                   double c1, int fixedAxis, double fixedValue, char const* name)
{
    MStlSurface* surface = mesh.GetMainFeature()->AddNewSurface(nullptr);
    if (surface != nullptr)
        surface->SetName(name);
    // Must be read before the resizes below, after which neither column is empty and new points
    // could no longer be told from shared ones.
    bool const startShared = !startColumn.empty(), endShared = !endColumn.empty();
    if (!startShared)
        startColumn.resize(n + 1);
    if (!endShared)
        endColumn.resize(n + 1);
    auto makeRow = [&](std::vector<MStlPoint*>& row, std::uint64_t r, double value) {
        row.resize(m + 1);
        AddBoxFaceRowPoints(mesh, row, startColumn, endColumn, startShared, endShared, r, rowAxis, value,
                            columnAxis, c0, c1, fixedAxis, fixedValue);
    };
    if (firstRow.empty())
        makeRow(firstRow, 0, r0);
    // A copy, since the swaps in the loop would otherwise destroy the first row that the caller
    // hands on to another face.
    std::vector<MStlPoint*> previous = firstRow, row;
    for (std::uint64_t r = 1; r < n; ++r)
    {
        makeRow(row, r, r0 + static_cast<double>(r) * (r1 - r0) / static_cast<double>(n));
        AddBoxFaceRowTriangles(mesh, m, previous, row, surface);
        previous.swap(row);
    }
    if (lastRow.empty())
        makeRow(lastRow, n, r1);
    // With n = 1 the loop above does not run, and this call joins the first row directly to the
    // last.
    AddBoxFaceRowTriangles(mesh, m, previous, lastRow, surface);
}

// Right and left come first because they have no edge in common. Bottom and top then borrow their
// columns, and back and front borrow everything. With one quad per face, right and left add 4
// points each, the other faces add none, and the box has 8 points and 12 triangles.
void CreateBoxObject(CStlPrimitiveBox const& box, MStlBase& mesh, double edgeLength)
{
    std::uint64_t const nX = BoxFaceCount(box.SizeX, edgeLength), nY = BoxFaceCount(box.SizeY, edgeLength),
                        nZ = BoxFaceCount(box.SizeZ, edgeLength);
    double const x0 = box.Center.x - box.SizeX / 2.0, x1 = box.Center.x + box.SizeX / 2.0;
    double const y0 = box.Center.y - box.SizeY / 2.0, y1 = box.Center.y + box.SizeY / 2.0;
    double const z0 = box.Center.z - box.SizeZ / 2.0, z1 = box.Center.z + box.SizeZ / 2.0;
    // Constructed before the first point is added and destroyed on return, so it spans all six
    // faces.
    TrevSDK::Triangles::Data::TemporarySortModeSwitcher unsorted(&mesh, 0, false);
    using Row = std::vector<MStlPoint*>;
    // Right (x1): rows z, columns y0 -> y1.
    Row rightFirst, rightLast, rightStart, rightEnd;
    CreateBoxFace(mesh, rightFirst, rightLast, rightStart, rightEnd, 2, nZ, z0, z1, 1, nY, y0, y1, 0, x1,
                  "Right");
    // Left (x0): rows z, columns y1 -> y0.
    Row leftFirst, leftLast, leftStart, leftEnd;
    CreateBoxFace(mesh, leftFirst, leftLast, leftStart, leftEnd, 2, nZ, z0, z1, 1, nY, y1, y0, 0, x0, "Left");
    // Bottom (y0): rows z, columns x0 -> x1, between the left face's end and the right face's start.
    Row bottomFirst, bottomLast;
    CreateBoxFace(mesh, bottomFirst, bottomLast, leftEnd, rightStart, 2, nZ, z0, z1, 0, nX, x0, x1, 1, y0,
                  "Bottom");
    // Top (y1): rows z, columns x1 -> x0, between the right face's end and the left face's start.
    Row topFirst, topLast;
    CreateBoxFace(mesh, topFirst, topLast, rightEnd, leftStart, 2, nZ, z0, z1, 0, nX, x1, x0, 1, y1, "Top");
    // Back (z0): rows y0 -> y1, columns x1 -> x0; all four sides exist already.
    Row backFirst = Reversed(bottomFirst), backLast = topFirst, backStart = rightFirst,
        backEnd = Reversed(leftFirst);
    CreateBoxFace(mesh, backFirst, backLast, backStart, backEnd, 1, nY, y0, y1, 0, nX, x1, x0, 2, z0, "Back");
    // Front (z1): rows y0 -> y1, columns x0 -> x1.
    Row frontFirst = bottomLast, frontLast = Reversed(topLast), frontStart = Reversed(leftLast),
        frontEnd = rightLast;
    CreateBoxFace(mesh, frontFirst, frontLast, frontStart, frontEnd, 1, nY, y0, y1, 0, nX, x0, x1, 2, z1,
                  "Front");
}

double RoundSizeToUnits(double millimetres, double unitsPerMm)
{
    return static_cast<double>(std::llround(millimetres * unitsPerMm));
}

} // namespace TrevSDK::Triangles::Primitives
