/*
 * Condenses a database into a summary of counts, lengths and indices. Convert goes through the
 * unique parts first, recording mesh sizes and slice contents and noting each part's index, and
 * then lists for each platform the indices of the parts placed on it. That order matters, as the
 * platforms look up what the first pass noted. The Describe overloads do the slice work, with
 * lengths in the slice data's own coordinates.
 */
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/ProjectSummaryOperations.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

namespace TrevAM::Summary
{
namespace
{

double Distance(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    // The subtraction is done on integers, so the difference is exact before it becomes a double.
    // Steps of 3 and 4 give 5.
    return std::hypot(static_cast<double>(x1 - x0), static_cast<double>(y1 - y0));
}

Contour Describe(M2DSliceContour const& source)
{
    Contour contour;
    contour.isClosed = source.IsClosed();
    contour.isOuter = source.IsOuter();
    std::uint64_t const n = source.GetNumPoints();
    contour.numPoints = n;
    M2DSliceContourPoint const* first = source.GetFirstPoint();
    if (n == 0 || first == nullptr)
        return contour;
    M2DSliceContourPoint const* last = source.GetLastPoint();
    // A closed contour may repeat its first point at the end, and the repeat is not counted. A
    // square stored as 5 points gives 4.
    if (contour.isClosed && n > 2 && last->x == first->x && last->y == first->y)
        --contour.numPoints;
    // Around the ring, the step from the last point back to the first included.
    M2DSliceContourPoint const* p = first;
    // Runs over all n stored points, not the reduced count. The repeated point adds a step of
    // length 0, so a square of side 10 has length 40 either way. The points must form a ring, as
    // the last one's next is followed too.
    for (std::uint64_t i = 0; i < n; ++i, p = p->next)
        contour.totalLength += Distance(p->x, p->y, p->next->x, p->next->y);
    return contour;
}

VectorBlock Describe(M2DSliceVectorBlock const& source)
{
    VectorBlock block;
    block.typeInfo = source.GetTypeInfo();
    block.numVectors = source.size();
    // Adds up the vectors themselves; the jumps from one vector's end to the next one's start are
    // not included.
    for (M2DSliceVector const& v : source)
        block.totalLength += Distance(v.x1, v.y1, v.x2, v.y2);
    return block;
}

void Describe(M2DSliceStack const& stack, SliceStack& summary)
{
    unsigned long const n = stack.GetNumSlices();
    summary.SetNumSlices(n);
    for (unsigned long s = 0; s < n; ++s)
    {
        M2DSlice const* slice = stack.GetSlice(s);
        Slice& record = summary.slices[s];
        // A missing slice keeps the record that SetNumSlices made, so later slices stay at their
        // own index.
        if (slice == nullptr)
            continue;
        record.height = slice->GetZArea().GetZ();
        M2DSliceContourLayer const& border = slice->GetBorder();
        record.numContours = border.GetNumContours();
        // The record may come with entries from SetNumSlices, so the list is emptied before the
        // real contours are added.
        record.contours.clear();
        for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            record.contours.push_back(Describe(*c));
        M2DSliceVectorLayer const& vectors = slice->GetVectors();
        record.numVectorBlocks = vectors.GetNumBlocks();
        record.vectorBlocks.clear();
        for (M2DSliceVectorBlock const* b = vectors.GetFirstBlock(); b != nullptr; b = b->next)
            record.vectorBlocks.push_back(Describe(*b));
    }
}

} // namespace

bool SummaryCreator::Convert(TrevAM::Database const& database, Database& summary)
{
    TrevAM::Database::ConstUniqueParts parts;
    database.GetAllUniqueParts(parts);
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        // Starts from the summary's default part; a part without a mesh or slice stack keeps the
        // default values there.
        UniquePart record = summary.defaultUniquePart;
        TrevAM::UniquePart const& part = *parts[i];
        if (MStlBase const* mesh = part.GetStl())
        {
            record.mesh.numTriangles = mesh->GetNumTriangles();
            record.mesh.numVertices = mesh->GetPointList().GetNumberOfPoints();
        }
        if (M2DSliceStack const* stack = part.GetSliceStack())
            Describe(*stack, record.sliceStack);
        summary.uniqueParts.push_back(std::move(record));
        m_indices[parts[i].get()] = i;
    }
    // With parts A and B noted as 0 and 1, a platform holding B, A, B is recorded as 1, 0, 1. A
    // null platform still gets an empty record, so the platforms keep their positions.
    for (auto const& platform : database.m_platforms)
    {
        Platform record;
        if (platform)
            for (auto const& instance : platform->GetPartInstanceList())
            {
                TrevAM::UniquePart const* part = instance ? instance->GetUniquePart().get() : nullptr;
                // An instance of a part the database does not list counts as part 0.
                record.parts.emplace_back(m_indices.try_emplace(part, 0).first->second);
            }
        summary.platforms.push_back(std::move(record));
    }
    return true;
}

} // namespace TrevAM::Summary
