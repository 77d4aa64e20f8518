#pragma once

// A two-way space-partitioning tree over the vertices of one mesh for nearest and k-nearest vertex
// queries, and its per-mesh cache.
#include "math/mathcore/MMPoint3d.h"

#include <deque>
#include <utility>
#include <vector>

class MStlBase;
class MStlPoint;

namespace MeshQueries
{
// One vertex, copied when the tree is built.
struct Vertex3D
{
    MStlPoint const* point = nullptr; ///< the mesh point; null is the invalid vertex
    long x = 0, y = 0, z = 0;         ///< its coordinates (internal units)
};

class M3DPointTree
{
public:
    // The vertices kept by a k-nearest query with their squared distances: a max-heap, farthest first.
    class BinaryHeap
    {
    public:
        explicit BinaryHeap(int capacity) : _capacity(capacity) {}
        // Appends while not full; otherwise replaces the farthest. The caller checks that it is nearer.
        void insert(Vertex3D const& v, double const& distanceSqr);
        std::vector<std::pair<Vertex3D, double>> const& GetContent() const { return _content; }
        int GetCapacity() const { return _capacity; }

    private:
        void _HeapIfy(std::size_t i);
        std::vector<std::pair<Vertex3D, double>> _content;
        int _capacity;
    };

    // Copies the mesh's points in point-list order and builds the tree (leaves of at most 50 vertices; a
    // node of coincident vertices ends as a larger leaf). The tree never reads the mesh again.
    explicit M3DPointTree(MStlBase const& mesh);
    explicit M3DPointTree(std::vector<Vertex3D> vertices);
    M3DPointTree(M3DPointTree const&) = delete;
    M3DPointTree& operator=(M3DPointTree const&) = delete;

    // Lowers `bestSqr` to the squared distance of the nearest vertex within it and stores that vertex;
    // false, with both unchanged, when no vertex lies within it. Of vertices at equal distance the one
    // visited last wins.
    bool NearestPoint(MMPoint3d<double> const& query, Vertex3D& vertex, double& bestSqr) const;
    // The k nearest vertices within `maxSqr` (fewer when there are fewer), farthest first; empty for k <= 0.
    BinaryHeap NNearestPoints(MMPoint3d<double> const& query, int k, double const& maxSqr) const;

    std::size_t GetNumberOfVertices() const { return _vertices.size(); }

private:
    struct Node
    {
        double box[6]; ///< minimum x, y, z, maximum x, y, z
        std::size_t begin = 0, end = 0;
        int axis = -1; ///< the split axis; -1 for a leaf
        Node const* left = nullptr;
        Node const* right = nullptr;
    };

    void _Build();
    Node* _Make(std::size_t begin, std::size_t end, int axis, int unsplit);
    static double _BoxDistanceSqr(Node const& n, MMPoint3d<double> const& q);
    double _DistanceSqr(std::size_t i, MMPoint3d<double> const& q) const;
    bool _Nearest(Node const& n, MMPoint3d<double> const& q, Vertex3D& vertex, double& bestSqr) const;
    void _NNearest(Node const& n, MMPoint3d<double> const& q, BinaryHeap& heap, double maxSqr) const;

    std::vector<Vertex3D> _vertices;
    std::deque<Node> _nodes;
    Node const* _root = nullptr;
};

// The point tree cached on a mesh: built on the first request, rebuilt on the first request after the
// mesh changed, owned by the mesh.
class M3DPointTreeProperty
{
public:
    // The mesh's up-to-date tree, valid until a later call rebuilds it or the mesh is destroyed. All
    // callers are serialised on a class-wide recursive lock, held while a tree is built. Null without mesh.
    static M3DPointTree const* GetInstance(MStlBase const* mesh);
};
} // namespace MeshQueries
