#pragma once

// Which triangles of a fixed set, carried through a fixed transformation, touch an axis-aligned box.
#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMTransformMatrix.h"

#include "math/mathcore/MMPoint3d.h"

#include <memory>
#include <vector>

class MStlTriangle;

namespace MeshQueries
{
template <class Object> class M3DObjectTree;
}

class MTransformedModelQuery
{
public:
    // Builds a box tree over the triangles' transformed forms (the matrix maps every vertex as a point,
    // translation included). The triangles are not owned: they must stay alive and unchanged for the
    // life of the object. Memory exhaustion propagates.
    MTransformedModelQuery(std::vector<MStlTriangle const*> const& triangles,
                           MMTransformMatrix const& matrix);
    ~MTransformedModelQuery();
    MTransformedModelQuery(MTransformedModelQuery const&) = delete;
    MTransformedModelQuery& operator=(MTransformedModelQuery const&) = delete;

    // Every triangle whose transformed form shares a point with the closed box (transformed frame,
    // internal units), each at most once, in tree order. A box with a minimum above its maximum finds
    // nothing. Safe to call from several threads at once.
    std::vector<MStlTriangle const*> GetTrianglesInBBox(M3DBoundingBox<double> const& box) const;

    // A triangle in the tree with its transformed corners, so that the leaf tests read the tree's own
    // array in order instead of the mesh's points.
    struct Entry
    {
        MStlTriangle const* triangle = nullptr;
        MMPoint3d<double> corners[3];
    };

    // The tree's node and object test for one query box: 2 contact, 1 no contact (never 0).
    class MBBoxIntersectionChecker
    {
    public:
        MBBoxIntersectionChecker(M3DBoundingBox<double> const& box, MMTransformMatrix const& matrix);
        // 2 when both boxes are valid and overlap as closed boxes, else 1.
        int GetIntersection(M3DBoundingBox<double> const& nodeBox) const;
        int GetIntersection(M3DBoundingBox<long> const& nodeBox) const;
        // 2 when the transformed closed triangle shares a point with the box, else 1.
        int GetIntersection(MStlTriangle const* triangle) const;
        // The same for a triangle whose corners are already transformed.
        int GetIntersection(Entry const& entry) const;

    private:
        M3DBoundingBox<double> _box;
        int _Test(MMPoint3d<double> const* corners) const;
        MMTransformMatrix _matrix;
        double _elements[16]; ///< the matrix row by row
        bool _affine = false; ///< last row (0, 0, 0, 1): points map without the homogeneous divide
    };

    // Construction settings: leaf size of the tree.
    static constexpr unsigned long LeafSize = 30;

private:
    std::unique_ptr<MeshQueries::M3DObjectTree<Entry>> _tree;
    MMTransformMatrix _matrix;
};
