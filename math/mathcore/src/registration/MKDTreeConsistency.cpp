// The consistency check of the k-d tree and its text dump.

#include "math/mathcore/registration/MKDTreePointLocator.h"

#include <cfloat>
#include <iomanip>
#include <memory>

namespace
{
// Bounds are stored as min, max pairs: axis i occupies slots 2i and 2i + 1.
void WriteBounds(std::ofstream& out, double const* bounds)
{
    for (int i = 0; i < 3; ++i)
        out << "min" << i << "=\"" << bounds[2 * i] << "\" max" << i << "=\"" << bounds[2 * i + 1] << "\" ";
}
} // namespace

// Verifies that each point lies in exactly one leaf and inside the region its ancestors' splits
// define. With a null path the stream stays closed and the output is dropped, but the checks still
// run. A tree without a root passes only when there are no points.
bool MKDTreePointLocator::TreeIsConsistent(const char* path)
{
    std::ofstream out;
    if (path != nullptr)
        out.open(path, std::ios::out | std::ios::trunc);
    // The trailing parentheses set the flags to false; the recursion relies on that to spot
    // duplicates.
    std::unique_ptr<bool[]> seen(new bool[m_point_count]());
    double bounds[6] = {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX};
    if (m_root && !_TreeIsConsistentRecurse(out, m_root.get(), seen.get(), bounds))
        return false;
    for (std::size_t k = 0; k < m_point_count; ++k)
        if (!seen[k])
        {
            out << "Point " << k << " is missing from the tree!";
            return false;
        }
    return true;
}

bool MKDTreePointLocator::_TreeIsConsistentRecurse(std::ofstream& out, MKDTreeNode* node, bool* seen,
                                                   double* bounds)
{
    out << std::setw(8);
    if (!node->IsLeaf())
    {
        const int a = node->m_axis;
        out << "<node axis=" << '"' << static_cast<short>(node->m_axis) << '"' << ' ' << "splitValue=" << '"'
            << node->m_split_value << '"' << ' ';
        WriteBounds(out, bounds);
        out << ">\n";
        if (a > 2 || !node->m_left || !node->m_right)
            return false;
        const double s = node->m_split_value;
        // Written as a negation so that a NaN split value is rejected too.
        if (!(s >= bounds[2 * a] && s <= bounds[2 * a + 1]))
            return false;
        // The bounds array is shared by the whole recursion, so each side is narrowed for one
        // child and restored afterwards. Without that the right subtree would be tested against
        // the left one's limit.
        const double savedMax = bounds[2 * a + 1];
        bounds[2 * a + 1] = s;
        const bool left = _TreeIsConsistentRecurse(out, node->m_left.get(), seen, bounds);
        bounds[2 * a + 1] = savedMax;
        if (!left)
            return false;
        const double savedMin = bounds[2 * a];
        bounds[2 * a] = s;
        const bool right = _TreeIsConsistentRecurse(out, node->m_right.get(), seen, bounds);
        bounds[2 * a] = savedMin;
        return right;
    }
    out << "<leaf ";
    WriteBounds(out, bounds);
    out << ">\n";
    for (std::size_t index : node->m_indices)
    {
        // The range test must come first, as it guards the access to seen. A flag already set
        // means the index occurs twice.
        if (index >= m_point_count || seen[index])
            return false;
        seen[index] = true;
        MMPoint3d<double> const& p = m_points[index].m_point;
        // The lower bound is inclusive and the upper exclusive, so with a split at 5 a coordinate
        // of 5 belongs to the right child.
        for (int i = 0; i < 3; ++i)
            if (p[i] < bounds[2 * i] || p[i] >= bounds[2 * i + 1])
                return false;
        out << "<point id=\"" << index << "\" ";
        for (int i = 0; i < 3; ++i)
            out << "x" << i << "=\"" << p[i] << "\" ";
        out << "/>\n";
    }
    out << "</leaf>\n";
    return true;
}
