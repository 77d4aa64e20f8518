/*
 * Links a set of scans into a minimum spanning tree by pair cost and chains their transforms from
 * the root outwards. The iterator grows the tree one edge at a time, Prim's way, and Build turns
 * each edge into a parent and child node. UpdateWcsTransforms then walks these nodes, so Build
 * must have linked at least one pair first.
 */
#include "math/mathcore/registration/MRegistered3DPointsTree.h"

#include <stdexcept>

namespace
{
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
}

using Iterator = MRegistered3DPointsTree::MRegistration3DPointsInfoMSPIterator;

Iterator::MRegistration3DPointsInfoMSPIterator(MDataArray2D<MRegistrationCostInfo> const& costs)
{
    _Build(costs);
}

void Iterator::_Build(MDataArray2D<MRegistrationCostInfo> const& costs)
{
    m_costs = costs;
    Begin(0);
}

void Iterator::Begin(std::size_t const& start)
{
    m_visited.assign(m_costs.m_rows, false);
    if (start >= m_costs.m_rows)
    {
        _GotoEnd();
        return;
    }
    m_visited[start] = true;
    // Finds the first edge at once, so m_parent and m_child are usable right after Begin.
    Next();
}

void Iterator::Next()
{
    // A default cost is the bar to beat: pairs not below it are not linked, and the walk ends when
    // no such pair is left.
    MRegistrationCostInfo best;
    std::size_t parent = kNone, child = kNone;
    const std::size_t n = m_costs.m_rows;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (!m_visited[i])
            continue;
        // With costs 1 for 0-1, 5 for 0-2 and 2 for 1-2, a start at 0 takes 0-1 and then 1-2, so 2
        // hangs below 1.
        for (std::size_t j = 0; j < n; ++j)
        {
            if (m_visited[j])
                continue;
            MRegistrationCostInfo const& cost = m_costs(i, j);
            if (cost < best)
            {
                best = cost;
                parent = i;
                child = j;
            }
        }
    }
    if (child == kNone)
    {
        _GotoEnd();
        return;
    }
    m_parent = parent;
    m_child = child;
    m_visited[child] = true;
}

bool Iterator::IsAtEnd() const
{
    return m_parent == kNone || m_child == kNone;
}

void Iterator::_GotoEnd()
{
    m_parent = kNone;
    m_child = kNone;
}

bool MRegistered3DPointsTree::Build(MDataArray2D<MRegistrationCostInfo> const& costs,
                                    MDataArray2D<MMTransformMatrix> const& pairTransforms,
                                    std::vector<MMTransformMatrix> const& worldTransforms,
                                    std::size_t const& root)
{
    const std::size_t n = costs.m_rows;
    if (n < 2)
        return false;
    std::vector<MRegistered3DPointsTreeNode> nodes(n);
    Iterator it(costs);
    it.Begin(root);
    // Only the start is visited yet, so the first edge's parent is the root. It must be read
    // before Next replaces it.
    const std::size_t treeRoot = it.m_parent;
    for (; !it.IsAtEnd(); it.Next())
    {
        const std::size_t p = it.m_parent;
        const std::size_t c = it.m_child;
        MRegistered3DPointsTreeNode& parent = nodes.at(p);
        MRegistered3DPointsTreeNode& child = nodes.at(c);
        parent.m_index = p;
        child.m_index = c;
        parent.m_wcs_transform = worldTransforms.at(p);
        child.m_wcs_transform = worldTransforms.at(c);
        parent.m_children.push_back(c);
        // Row child, column parent: the transform later composed with the parent's world
        // transform.
        child.m_relative_transform = pairTransforms(c, p);
        child.m_cost = costs(c, p);
    }
    // Stored only once complete; an exception from at() above leaves the former tree in place.
    m_nodes = std::move(nodes);
    m_root = treeRoot;
    return true;
}

void MRegistered3DPointsTree::UpdateWcsTransforms()
{
    // A copy, because the recursion overwrites the root's own m_wcs_transform before it multiplies
    // by this value.
    const MMTransformMatrix rootWcs = m_nodes.at(m_root).m_wcs_transform;
    _UpdateWcsTransforms(m_root, rootWcs);
}

void MRegistered3DPointsTree::_UpdateWcsTransforms(std::size_t const& index,
                                                   MMTransformMatrix const& parentWcs)
{
    MRegistered3DPointsTreeNode& node = m_nodes.at(index);
    node.m_wcs_transform = node.m_relative_transform;
    node.m_wcs_transform.PreMultiply(parentWcs);
    const MMTransformMatrix wcs = node.m_wcs_transform;
    for (std::size_t child : node.m_children)
        _UpdateWcsTransforms(child, wcs);
}
