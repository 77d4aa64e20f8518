/*
 * Compares two project summaries level by level, from database through parts and platforms down to
 * contours and vector blocks. The context's flags choose which levels count, and a level switched
 * off is treated as equal. Lists are compared by position, so the same entries in another order
 * are unequal. The first difference ends the comparison.
 */
#include "am/qrxfileio/ProjectSummaryOperations.h"

#include <cmath>

namespace TrevAM::Summary
{

bool SummaryCompare::AreEqual(Database const& a, Database const& b) const
{
    if (m_context.uniqueParts.compare && !AreEqualUniqueParts(a, b))
        return false;
    return !m_context.platforms.compare || AreEqualPlatforms(a, b);
}

bool SummaryCompare::AreEqualPlatforms(Database const& a, Database const& b) const
{
    // Equal sizes are checked first, so the index in the loop is valid for both lists.
    if (a.platforms.size() != b.platforms.size())
        return false;
    for (std::size_t i = 0; i < a.platforms.size(); ++i)
        if (!AreEqual(a.platforms[i], b.platforms[i]))
            return false;
    return true;
}

bool SummaryCompare::AreEqualUniqueParts(Database const& a, Database const& b) const
{
    if (a.uniqueParts.size() != b.uniqueParts.size())
        return false;
    for (std::size_t i = 0; i < a.uniqueParts.size(); ++i)
        if (!AreEqual(a.uniqueParts[i], b.uniqueParts[i]))
            return false;
    return true;
}

bool SummaryCompare::AreEqual(UniquePart const& a, UniquePart const& b) const
{
    // Meshes are compared by triangle count alone; the number of vertices plays no part.
    if (m_context.meshes.compare && !AreEqual(a.mesh, b.mesh))
        return false;
    // The stacks count only if both the slice stack and the slice flags are set; with either off,
    // even different numbers of slices pass.
    return !(m_context.sliceStacks.compare && m_context.slices.compare) ||
           AreEqual(a.sliceStack, b.sliceStack);
}

bool SummaryCompare::AreEqual(Mesh const& a, Mesh const& b) const
{
    return a.numTriangles == b.numTriangles;
}

bool SummaryCompare::AreEqual(SliceStack const& a, SliceStack const& b) const
{
    if (!m_context.slices.compare)
        return true;
    if (a.slices.size() != b.slices.size())
        return false;
    for (std::size_t i = 0; i < a.slices.size(); ++i)
        if (!AreEqual(a.slices[i], b.slices[i]))
            return false;
    return true;
}

bool SummaryCompare::AreEqual(Slice const& a, Slice const& b) const
{
    // Heights must match exactly, with no tolerance.
    if (m_context.slices.compareHeights && a.height != b.height)
        return false;
    // These counts are compared even when the contour and vector block flags are off; the flags
    // add the comparison of the single entries.
    if (a.numContours != b.numContours || a.numVectorBlocks != b.numVectorBlocks ||
        a.vectorsPerBlock != b.vectorsPerBlock)
        return false;
    if (m_context.contours.compare)
    {
        if (a.contours.size() != b.contours.size())
            return false;
        for (std::size_t i = 0; i < a.contours.size(); ++i)
            if (!AreEqual(a.contours[i], b.contours[i]))
                return false;
    }
    if (m_context.vectorBlocks.compare)
    {
        if (a.vectorBlocks.size() != b.vectorBlocks.size())
            return false;
        for (std::size_t i = 0; i < a.vectorBlocks.size(); ++i)
            if (!AreEqual(a.vectorBlocks[i], b.vectorBlocks[i]))
                return false;
    }
    return true;
}

bool SummaryCompare::AreEqual(Contour const& a, Contour const& b) const
{
    // NaN lengths never compare equal.
    return a.numPoints == b.numPoints && a.totalLength == b.totalLength && a.isClosed == b.isClosed &&
           a.isOuter == b.isOuter;
}

bool SummaryCompare::AreEqual(VectorBlock const& a, VectorBlock const& b) const
{
    if (a.numVectors != b.numVectors)
        return false;
    if (m_context.vectorBlocks.compareLengths)
    {
        double const difference = std::fabs(a.totalLength - b.totalLength);
        // The tolerance is a fraction of a's length. With 0.01 and a length of 200 the limit is 2,
        // so 201.5 passes and 203 does not. The negated test also makes NaN unequal, and at length
        // 0 only an equal length passes.
        if (!(difference <= m_context.vectorBlocks.tolerance * a.totalLength))
            return false;
    }
    return a.typeInfo == b.typeInfo;
}

// Only the number of instances matters here, not which unique parts they use.
bool SummaryCompare::AreEqual(Platform const& a, Platform const& b) const
{
    return a.parts.size() == b.parts.size();
}

} // namespace TrevAM::Summary
