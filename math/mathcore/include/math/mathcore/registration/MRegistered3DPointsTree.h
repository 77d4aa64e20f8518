#pragma once

#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/registration/MDataArray2D.h"
#include "math/mathcore/registration/MRegistrationCostInfo.h"

#include <cstddef>
#include <list>
#include <vector>

// One set in the registration tree.
struct MRegistered3DPointsTreeNode
{
    MMTransformMatrix m_relative_transform; // this set's coordinates into its parent's; identity in the root
    MMTransformMatrix m_wcs_transform;      // this set's coordinates into world coordinates
    MRegistrationCostInfo m_cost;           // cost of the registration onto the parent
    std::list<std::size_t> m_children;      // child sets in the order they were attached
    std::size_t m_index = static_cast<std::size_t>(-1); // the set's index; -1 while not in the tree
};

// The cheapest registration tree over a square matrix of pairwise costs, grown by Prim's method from a
// root set, with the world transform of every set composed along the tree. Not synchronised.
class MRegistered3DPointsTree
{
public:
    // Walks the edges of Prim's minimum spanning tree over a dense cost matrix (O(n^2) per step). Ties
    // keep the first minimal edge in row-major order; an infinite cost is never taken.
    class MRegistration3DPointsInfoMSPIterator
    {
    public:
        // Starts at set 0 (at its end for an empty matrix).
        explicit MRegistration3DPointsInfoMSPIterator(MDataArray2D<MRegistrationCostInfo> const& costs);
        MRegistration3DPointsInfoMSPIterator(MRegistration3DPointsInfoMSPIterator const& other) = default;
        MRegistration3DPointsInfoMSPIterator& operator=(MRegistration3DPointsInfoMSPIterator const& other) =
            default;
        void Copy(MRegistration3DPointsInfoMSPIterator const& other) { *this = other; }

        // Restarts from start (a set index below the number of sets; otherwise the iterator is at its end).
        void Begin(std::size_t const& start);
        // One step of Prim's method: the cheapest edge from a visited to an unvisited set.
        void Next();
        bool IsAtEnd() const;

        std::size_t m_parent = static_cast<std::size_t>(-1); // set already in the tree; -1 at the end
        std::size_t m_child = static_cast<std::size_t>(-1);  // set added by the current edge; -1 at the end
        std::vector<bool> m_visited;
        MDataArray2D<MRegistrationCostInfo> m_costs;

    private:
        void _Build(MDataArray2D<MRegistrationCostInfo> const& costs);
        void _GotoEnd();
    };

    MRegistered3DPointsTree() = default;
    virtual ~MRegistered3DPointsTree() = default;

    // Builds the spanning tree from root: node c of each edge (p, c) gets relative transform
    // pairTransforms(c, p), cost costs(c, p) and world transform worldTransforms[c]. False, tree unchanged,
    // with fewer than 2 sets. Throws std::out_of_range when a matrix or vector is too short.
    bool Build(MDataArray2D<MRegistrationCostInfo> const& costs,
               MDataArray2D<MMTransformMatrix> const& pairTransforms,
               std::vector<MMTransformMatrix> const& worldTransforms, std::size_t const& root);
    // world(k) = world(parent) relative(k) depth first from the root (which keeps its world transform).
    // Throws std::out_of_range on a tree without a root.
    void UpdateWcsTransforms();

    std::vector<MRegistered3DPointsTreeNode> const& GetNodes() const { return m_nodes; }
    std::vector<MRegistered3DPointsTreeNode>& GetNodes() { return m_nodes; }
    std::size_t GetRoot() const { return m_root; }

protected:
    void _UpdateWcsTransforms(std::size_t const& index, MMTransformMatrix const& parentWcs);

private:
    std::vector<MRegistered3DPointsTreeNode> m_nodes;
    std::size_t m_root = static_cast<std::size_t>(-1);
};
