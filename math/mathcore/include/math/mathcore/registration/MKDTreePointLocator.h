#pragma once

#include "math/mathcore/MBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/registration/MPointLocator.h"

#include <cstddef>
#include <fstream>
#include <memory>
#include <vector>

// Nearest-neighbour queries over a copy of a point set in a k-d tree with leaves of up to 10 points,
// searched with bounds-overlap-ball and ball-within-bounds pruning. Building is O(n log^2 n); queries
// are const and allocate nothing, so concurrent queries on a built locator are safe (building is not
// safe together with anything). Output indices are positions in the vector given to BuildLocator.
class MKDTreePointLocator : public MPointLocator
{
public:
    // One copied point.
    struct MKDTreePointData
    {
        std::size_t m_index = 0;   // position in the vector given to BuildLocator
        MMPoint3d<double> m_point; // its coordinates
    };

    // A node: inner (axis 0..2, both children) or leaf (axis 999, the indices of its points).
    struct MKDTreeNode
    {
        double m_split_value = 0.0;
        unsigned short m_axis = 999;
        std::vector<std::size_t> m_indices;
        std::unique_ptr<MKDTreeNode> m_left;  // the smaller coordinates
        std::unique_ptr<MKDTreeNode> m_right; // the larger coordinates

        bool IsLeaf() const { return !m_left && !m_right; }
    };

    // Strict weak orders of two points by one coordinate: NaN after every number, equal coordinates
    // (NaN included) in the order of their indices.
    using CompareFunction = bool (*)(MKDTreePointData const*, MKDTreePointData const*);
    static bool _CompareX(MKDTreePointData const* a, MKDTreePointData const* b);
    static bool _CompareY(MKDTreePointData const* a, MKDTreePointData const* b);
    static bool _CompareZ(MKDTreePointData const* a, MKDTreePointData const* b);
    static const CompareFunction m_compare_functions[3];

    // Bucket size 10, no tree, no points.
    MKDTreePointLocator();
    ~MKDTreePointLocator() override;
    MKDTreePointLocator(MKDTreePointLocator const&) = delete;
    MKDTreePointLocator& operator=(MKDTreePointLocator const&) = delete;

    // Replaces tree and points by a tree over a copy of points. Throws std::bad_alloc.
    void BuildLocator(std::vector<MMPoint3d<double>> const& points);
    // Sets the record's distance to the largest double, then FindClosestPointWithinRadius.
    bool FindClosestPoint(MClosestPointInfo& info) const override;
    // The closest point strictly closer than the record's distance to its query point; among equally
    // close points the first one visited. On success the record gets the point, its index and the
    // distance; otherwise only its output index is set to -1.
    bool FindClosestPointWithinRadius(MClosestPointInfo& info) const override;
    // Checks that every point lies in exactly one leaf inside its cell and every split inside its cell,
    // and writes the tree as an XML-like text to path (an unopenable path writes nothing; the check still
    // runs). A locator never built is consistent when it has no points.
    bool TreeIsConsistent(const char* path);
    // Back to the constructed state.
    void SetDefaults();

    std::size_t GetPointCount() const { return m_point_count; }
    MKDTreeNode const* GetRoot() const { return m_root.get(); }

protected:
    void _FreeSearchStructure();
    std::unique_ptr<MKDTreeNode> _BuildTree();
    std::unique_ptr<MKDTreeNode> _BuildTreeRecursive(std::size_t const& n, MKDTreePointData** items);
    void _TerminateTree(MKDTreeNode* node, std::size_t const& n, MKDTreePointData** items);
    void _Resize(std::size_t const& n);
    bool _SearchForClosestPoint(MKDTreePointData& best, std::size_t& bestIndex, double& bestDistance2,
                                MBoundingBoxND<double, 3>& box, MKDTreePointData const& query,
                                MKDTreeNode* node) const;
    bool _BoundsOverlapBall(double& distance2, MBoundingBoxND<double, 3>& box,
                            MKDTreePointData const& query) const;
    bool _TreeIsConsistentRecurse(std::ofstream& out, MKDTreeNode* node, bool* seen, double* bounds);

private:
    std::size_t m_bucket_size = 10;
    std::unique_ptr<MKDTreeNode> m_root;
    std::unique_ptr<MKDTreePointData[]> m_points;
    std::size_t m_point_count = 0;
};
