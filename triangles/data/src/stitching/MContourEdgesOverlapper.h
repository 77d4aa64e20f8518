#pragma once

// Mode 2 of the surface stitcher: pairs border edges within the tolerance through a box tree and lets the
// normals step vote on the orientation of their shells.
#include "triangles/data/mesh/SList.h"
#include "triangles/data/stitching/MStlSurfacePointStitcher.h"
#include "math/mathcore/M3DObjectTree.h"

#include <memory>
#include <vector>

namespace TrevSDK::Common
{
class IProgressDelegate;
}
class MStlSurfaceBorderContour;
class MStlSurfaceBorderPoint;
class MStlSurfaceStitcher;
class MStlTriangle;

class MContourEdgesOverlapper
{
public:
    // One border edge with one or two triangles running along it in its direction and none against it.
    struct MEdgeElement
    {
        MStlSurfaceBorderPoint* point = nullptr;
        DLIST_ELEMENT<MStlTriangle>* first = nullptr;
        DLIST_ELEMENT<MStlTriangle>* second = nullptr;
        M3DBoundingBox<long> box;
        MKeptEdge edge; ///< the edge from the point's mesh point to its successor's
        M3DBoundingBox<long> const& GetBoundingBox() const { return box; }
    };

    // 2 when the boxes overlap on all three axes (closed), 1 when apart or either is empty.
    class IntersectionChecker
    {
    public:
        void SetBoundingBox(M3DBoundingBox<long> const& b) { _box = b; }
        int GetIntersection(M3DBoundingBox<long> const& b) const;
        int GetIntersection(MEdgeElement const* e) const { return GetIntersection(e->box); }

    private:
        M3DBoundingBox<long> _box;
    };

    class IntersectionProcessor
    {
    public:
        explicit IntersectionProcessor(MStlSurfaceStitcher* stitcher);
        void SetParameters(M3DBoundingBox<long> const& box, MEdgeElement* current)
        {
            _box = box;
            _current = current;
        }
        void operator()(MEdgeElement* e);
        // The normals step's votes go to the list while it is set (see MStlSurfacePointStitcherNormals).
        void SetVotes(std::vector<MStlSurfacePointStitcherNormals::Vote>* votes) { _normals.SetVotes(votes); }
        void Cast(MStlSurfacePointStitcherNormals::Vote const& vote) const { _normals.Cast(vote); }

    private:
        MEdgeElement* _current = nullptr;
        M3DBoundingBox<long> _box;
        MStlSurfacePointStitcherNormals _normals;
        MStlSurfaceStitcher* _stitcher;
    };

    // Builds the elements of the contours and the tree over them.
    MContourEdgesOverlapper(std::vector<MStlSurfaceBorderContour*>& contours, MStlSurfaceStitcher* stitcher,
                            long tolerance, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    ~MContourEdgesOverlapper();
    MContourEdgesOverlapper(MContourEdgesOverlapper const&) = delete;
    MContourEdgesOverlapper& operator=(MContourEdgesOverlapper const&) = delete;

    // Hands every pair within the tolerance to the normals step; answers whether progress was cancelled
    // (false at once when construction did not finish).
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    std::size_t GetNumElements() const { return _elements.size(); }

private:
    // The search around element k, handing its pairs to the processor.
    void _Search(std::size_t k, IntersectionChecker& checker, IntersectionProcessor& processor) const;

    int _workers = 1;
    bool _constructed = false;
    std::vector<std::unique_ptr<MEdgeElement>> _elements;
    MStlSurfaceStitcher* _stitcher;
    std::unique_ptr<MeshQueries::M3DObjectTree<MEdgeElement*>> _tree;
    long _tolerance;
};
