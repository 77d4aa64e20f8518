#pragma once

// A bounding-volume tree over the triangles of one mesh that takes single triangles in and out without a
// rebuild. It is built top-down with a three-way split (below, straddling, above the middle of the node
// box); every node keeps its own box with a validity flag, leaves keep their triangles in vectors, and a
// triangle added later descends to the child whose box grows least in volume.
#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/dataqueries/Intersections.h"
#include "triangles/dataqueries/MutableTreeResults.h"
#include "triangles/dataqueries/TreeBlockPool.h"
#include "triangles/dataqueries/TrianglesGroupBBox3D.h"
#include "triangles/wrappers/StlHandles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace MeshQueries
{

// The tree over a writable mesh handle. `Pool` supplies the node and leaf blocks (TreeBlockPool's
// interface: a constructor taking the block size, SetChunkSize, Allocate answering null when it cannot
// supply a block, ReleaseAll). The mesh must outlive the tree. Not locked: one thread at a time.
template <class Handle, class Pool = TreeBlockPool> class M3DTriangleTreeMutable
{
public:
    using Triangle = TrevMesh::StlBase::Handle::Triangle;
    using TriangleBox = TriangleBBox3D<Handle>;
    class Leaf;

    // The number of blocks a pool allocates whenever it runs dry.
    static constexpr std::size_t ChunkSize = 1000;
    static constexpr double Largest = 1.7976931348623157e308;

    // A node or a leaf: its box, whether the box is up to date, its parent (null for the root).
    class BaseNode
    {
    public:
        BaseNode(M3DTriangleTreeMutable* tree, BaseNode* parent) : _parent(parent), _tree(tree) {}
        // Recomputes the box when it is not valid.
        virtual void UpdateBBox() = 0;
        virtual ~BaseNode() = default;
        BaseNode(BaseNode const&) = delete;
        BaseNode& operator=(BaseNode const&) = delete;
        // Inserts the triangle below this node; answers the leaf that now holds it.
        virtual Leaf* AddTriangle(Triangle triangle) = 0;
        // The nearest triangle below this node whose squared distance is at most `best` (lowered to the
        // distance found); INVALID_TRIANGLE when none.
        virtual Triangle NearestTriangle(MMPoint3d<double> const& point, double& best) const = 0;
        // Appends the triangles below this node that meet the closed box.
        virtual void GetTrianglesInsideBBox(std::vector<Triangle>& out,
                                            M3DBoundingBox<double> const& box) const = 0;
        // The nearest triangle below this node that origin + s * direction meets for s in [0, t] (t lowered
        // to the hit); INVALID_TRIANGLE when none.
        virtual Triangle ProjectPoint(MMPoint3d<double> const& origin, MMPoint3d<double> const& direction,
                                      double& t) const = 0;
        virtual bool IsLeaf() const = 0;

        TrianglesGroupBBox3D const& GetBox() const { return _box; }
        bool IsValid() const { return _valid; }
        BaseNode* GetParent() const { return _parent; }

        // Clears valid from `from` upwards, stopping at the first node already invalid (its ancestors
        // are invalid too).
        static void _InvalidateUpwards(BaseNode* from)
        {
            for (BaseNode* n = from; n != nullptr && n->_valid; n = n->_parent)
                n->_valid = false;
        }

    protected:
        TrianglesGroupBBox3D _box;
        bool _valid = true;
        BaseNode* _parent;
        M3DTriangleTreeMutable* _tree;
        friend class M3DTriangleTreeMutable;
    };

    // An inner node with up to three children: left (entirely below the split value), middle
    // (straddling it), right (entirely above it). It never gains or loses children after construction.
    class Node final : public BaseNode
    {
    public:
        using BaseNode::BaseNode;
        ~Node() override = default;

        BaseNode* GetChild(int k) const { return _children[k]; }
        bool IsLeaf() const override { return false; }

        void UpdateBBox() override
        {
            if (this->_valid)
                return;
            TrianglesGroupBBox3D box;
            for (BaseNode* child : _children)
                if (child != nullptr)
                {
                    child->UpdateBBox();
                    box.Append(child->_box);
                }
            this->_box = box;
            this->_valid = true;
        }

        Leaf* AddTriangle(Triangle triangle) override
        {
            TriangleBox const tb = M3DTriangleTreeMutable::_CornerBox(triangle);
            TrianglesGroupBBox3D scratch;
            int chosen = -1;
            double smallest = 0;
            for (int k = 0; k < 3; ++k)
                if (_children[k] != nullptr)
                {
                    _children[k]->UpdateBBox();
                    double const delta = _children[k]->_box.CalcDeltaVolumeOnAppending(tb, scratch);
                    if (chosen < 0 || delta < smallest)
                    {
                        chosen = k;
                        smallest = delta;
                    }
                }
            this->_box.CalcDeltaVolumeOnAppending(tb, scratch);
            this->_box = scratch;
            return _children[chosen]->AddTriangle(triangle);
        }

        Triangle NearestTriangle(MMPoint3d<double> const& point, double& best) const override
        {
            std::pair<double, BaseNode*> records[3];
            int n = 0;
            for (BaseNode* child : _children)
                if (child != nullptr)
                {
                    child->UpdateBBox();
                    if (!child->_box.IsEmpty())
                        records[n++] = {child->_box.DistanceSqr(point), child};
                }
            std::stable_sort(records, records + n,
                             [](auto const& a, auto const& b) { return a.first < b.first; });
            Triangle answer{};
            for (int i = 0; i < n; ++i)
            {
                if (records[i].first > best)
                    break;
                Triangle const found = records[i].second->NearestTriangle(point, best);
                if (found.triangle != nullptr)
                    answer = found;
            }
            return answer;
        }

        void GetTrianglesInsideBBox(std::vector<Triangle>& out,
                                    M3DBoundingBox<double> const& box) const override
        {
            for (int a = 0; a < 3; ++a)
                if (!(box[2 * a + 1] >= box[2 * a]))
                    return;
            for (BaseNode* child : _children)
            {
                if (child == nullptr)
                    continue;
                child->UpdateBBox();
                TrianglesGroupBBox3D const& b = child->_box;
                if (b.IsEmpty())
                    continue;
                bool meets = true;
                for (int a = 0; a < 3 && meets; ++a)
                    meets = b.Max(a) >= b.Min(a) && !(b.Min(a) > box[2 * a + 1]) && !(box[2 * a] > b.Max(a));
                if (meets)
                    child->GetTrianglesInsideBBox(out, box);
            }
        }

        Triangle ProjectPoint(MMPoint3d<double> const& origin, MMPoint3d<double> const& direction,
                              double& t) const override
        {
            double entry[3] = {Largest, Largest, Largest};
            for (int k = 0; k < 3; ++k)
            {
                BaseNode* child = _children[k];
                if (child == nullptr)
                    continue;
                child->UpdateBBox();
                TrianglesGroupBBox3D const& b = child->_box;
                if (b.IsEmpty())
                    continue;
                int count = 0;
                double parameters[2] = {0, 0};
                Intersections::LineSegment_Box_Intersection(
                    0.0, t, origin, direction, MMPoint3d<double>(b.Min(0), b.Min(1), b.Min(2)),
                    MMPoint3d<double>(b.Max(0), b.Max(1), b.Max(2)), true, count, parameters);
                if (count > 0)
                    entry[k] = parameters[0];
            }
            int order[3];
            int n = 0;
            if (entry[1] < Largest)
                order[n++] = 1;
            bool const left = entry[0] < Largest, right = entry[2] < Largest;
            if (left && right)
            {
                order[n++] = entry[0] < entry[2] ? 0 : 2;
                order[n++] = entry[0] < entry[2] ? 2 : 0;
            }
            else if (left)
                order[n++] = 0;
            else if (right)
                order[n++] = 2;
            Triangle answer{};
            for (int i = 0; i < n; ++i)
            {
                double const before = t;
                Triangle const found = _children[order[i]]->ProjectPoint(origin, direction, t);
                if (found.triangle != nullptr && t < before)
                    answer = found;
            }
            return answer;
        }

    private:
        BaseNode* _children[3] = {nullptr, nullptr, nullptr};
        friend class M3DTriangleTreeMutable;
    };

    // A leaf: its triangles in no particular order.
    class Leaf final : public BaseNode
    {
    public:
        using BaseNode::BaseNode;
        ~Leaf() override = default;

        std::vector<Triangle> const& GetTriangles() const { return _triangles; }
        bool IsLeaf() const override { return true; }

        void UpdateBBox() override
        {
            if (this->_valid)
                return;
            this->_box = _BoxOfTriangles();
            this->_valid = true;
        }

        Leaf* AddTriangle(Triangle triangle) override
        {
            _triangles.push_back(triangle);
            TrianglesGroupBBox3D grown;
            this->_box.CalcDeltaVolumeOnAppending(M3DTriangleTreeMutable::_CornerBox(triangle), grown);
            if (grown != this->_box)
            {
                this->_box = grown;
                BaseNode::_InvalidateUpwards(this->_parent);
            }
            return this;
        }

        Triangle NearestTriangle(MMPoint3d<double> const& point, double& best) const override
        {
            Triangle answer{};
            for (Triangle t : _triangles)
            {
                double const d = Distances::Get3DSquaredPoint2Triangle(point, t.triangle->GetVertex(0),
                                                                       t.triangle->GetVertex(1),
                                                                       t.triangle->GetVertex(2), nullptr);
                if (d <= best)
                {
                    best = d;
                    answer = t;
                }
            }
            return answer;
        }

        void GetTrianglesInsideBBox(std::vector<Triangle>& out,
                                    M3DBoundingBox<double> const& box) const override
        {
            for (Triangle t : _triangles)
            {
                MMPoint3d<double> const corners[3] = {t.triangle->GetVertex(0), t.triangle->GetVertex(1),
                                                      t.triangle->GetVertex(2)};
                if (box.DoesIntersectTriangle(corners))
                    out.push_back(t);
            }
        }

        Triangle ProjectPoint(MMPoint3d<double> const& origin, MMPoint3d<double> const& direction,
                              double& t) const override
        {
            Triangle answer{};
            for (Triangle tri : _triangles)
            {
                double s = 0;
                if (Intersections::LineSegment_Triangle_Intersection(
                        0.0, t, origin, direction, tri.triangle->GetVertex(0), tri.triangle->GetVertex(1),
                        tri.triangle->GetVertex(2), &s))
                {
                    t = s;
                    answer = tri;
                }
            }
            return answer;
        }

        // Takes the triangle out of the vector (the last one fills its place); false when it is not here.
        bool _Remove(Triangle triangle)
        {
            auto found = std::find(_triangles.begin(), _triangles.end(), triangle);
            if (found == _triangles.end())
                return false;
            *found = _triangles.back();
            _triangles.pop_back();
            return true;
        }

    private:
        TrianglesGroupBBox3D _BoxOfTriangles() const
        {
            TrianglesGroupBBox3D box, scratch;
            for (Triangle t : _triangles)
            {
                box.CalcDeltaVolumeOnAppending(M3DTriangleTreeMutable::_CornerBox(t), scratch);
                box = scratch;
            }
            return box;
        }

        std::vector<Triangle> _triangles;
        friend class M3DTriangleTreeMutable;
    };

    using LeafProperty = MDataMask<MStlTriangle, Leaf*>;

    // A tree over the handle's mesh, not built yet. Mode 0 gives leaves of 10 triangles, mode 1 leaves of
    // 30; any other mode throws std::invalid_argument.
    M3DTriangleTreeMutable(Handle const& handle, int mode)
        : _handle(handle), _mode(mode), _leafCapacity(_CapacityOfMode(mode)), _nodePool(sizeof(Node)),
          _leafPool(sizeof(Leaf))
    {
    }
    // DestroyTree; the pools' memory goes with them.
    ~M3DTriangleTreeMutable() { DestroyTree(); }
    M3DTriangleTreeMutable(M3DTriangleTreeMutable const&) = delete;
    M3DTriangleTreeMutable& operator=(M3DTriangleTreeMutable const&) = delete;

    Handle const& GetHandle() const { return _handle; }
    int GetMode() const { return _mode; }
    unsigned long GetLeafCapacity() const { return _leafCapacity; }
    // Whether a build computes every triangle's integer box once and partitions on those (default true).
    void SetPrecomputeBoxes(bool precompute) { _precomputeBoxes = precompute; }
    bool GetPrecomputeBoxes() const { return _precomputeBoxes; }
    // The root, null before the first build, after DestroyTree and after a failed build.
    BaseNode* GetRoot() const { return _root; }

    // The leaf holding the triangle, null when the triangle is in no leaf or there is no tree.
    Leaf* GetLeafOfTriangle(Triangle triangle) const
    {
        return _leafOf ? _leafOf->GetInfo(*triangle.triangle) : nullptr;
    }
    // Records the leaf that holds the triangle (nothing without a tree).
    void _SetLeafOfTriangle(Triangle triangle, Leaf* leaf)
    {
        if (_leafOf)
            _leafOf->SetInfo(*triangle.triangle, leaf);
    }

    // Destroys the current tree and builds one over every triangle of the mesh. When a pool cannot supply
    // a node or a leaf, std::bad_alloc passes out and the tree stays unbuilt (root null); other memory
    // failures likewise.
    void BuildTree()
    {
        DestroyTree();
        MStlBase* mesh = _handle.GetMeshContainer();
        if (mesh == nullptr)
            return;
        try
        {
            std::vector<Entry> entries;
            entries.reserve(mesh->GetNumTriangles());
            for (auto it = _handle.BeginTriangle(); it != _handle.EndTriangle(); ++it)
            {
                Entry e{*it, {}};
                if (_precomputeBoxes)
                    e.box = _CornerBox(e.triangle);
                entries.push_back(e);
            }
            _leafOf = std::make_unique<LeafProperty>(mesh->GetMasks(), nullptr);
            Entry* first = entries.data();
            Entry* last = first + entries.size();
            if (entries.size() <= _leafCapacity)
                _MakeLeaf(first, last, nullptr, &_root);
            else
                _MakeNode(first, last, 0, 0u, nullptr, &_root);
        }
        catch (...)
        {
            DestroyTree();
            throw;
        }
    }

    // Destroys every node and leaf, releases both pools whole and drops the leaf-of-triangle property;
    // the root becomes null.
    void DestroyTree()
    {
        _Destroy(_root);
        _root = nullptr;
        _nodePool.ReleaseAll();
        _leafPool.ReleaseAll();
        _leafOf.reset();
    }

    // The nearest triangle that the ray from `origin` along `direction` (any length) meets, at a ray
    // parameter of 0 or more. The empty result without a tree, for a zero direction or when nothing is hit.
    ProjectPointResult<Handle> ProjectPoint(MMPoint3d<double> const& origin,
                                            MMPoint3d<double> const& direction) const
    {
        if (_root == nullptr)
            return {};
        double const c[3] = {direction.x, direction.y, direction.z};
        int big = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(c[a]) > std::fabs(c[big]))
                big = a;
        double const m = std::fabs(c[big]);
        if (!(m > 0))
            return {};
        double const p = c[(big + 1) % 3] / m, q = c[(big + 2) % 3] / m;
        double const length = m * std::sqrt(1.0 + p * p + q * q);
        MMPoint3d<double> const unit(direction.x / length, direction.y / length, direction.z / length);
        double t = Largest;
        Triangle const hit = _root->ProjectPoint(origin, unit, t);
        if (hit.triangle == nullptr)
            return {};
        return ProjectPointResult<Handle>(_handle, t, hit, origin + unit * t);
    }

    // The integer box of a triangle's corners, without margin.
    static TriangleBox _CornerBox(Triangle triangle)
    {
        std::array<long, 3> corners[3];
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = triangle.triangle->GetPoint(k);
            corners[k] = {p->GetX(), p->GetY(), p->GetZ()};
        }
        return TriangleBox::FromCorners(corners);
    }

private:
    struct Entry
    {
        Triangle triangle;
        TriangleBox box;
    };

    static unsigned long _CapacityOfMode(int mode)
    {
        if (mode == 0)
            return 10;
        if (mode == 1)
            return 30;
        throw std::invalid_argument("triangle tree mode " + std::to_string(mode) + " is neither 0 nor 1");
    }

    TriangleBox _BoxOf(Entry const& e) const { return _precomputeBoxes ? e.box : _CornerBox(e.triangle); }

    static TrianglesGroupBBox3D _ToGroupBox(long const* mn, long const* mx)
    {
        return TrianglesGroupBBox3D(MMPoint3d<double>(double(mn[0]), double(mn[1]), double(mn[2])),
                                    MMPoint3d<double>(double(mx[0]), double(mx[1]), double(mx[2])));
    }

    TrianglesGroupBBox3D _UnionBox(Entry const* first, Entry const* last) const
    {
        if (first == last)
            return TrianglesGroupBBox3D();
        TriangleBox u = _BoxOf(*first);
        for (Entry const* e = first + 1; e != last; ++e)
        {
            TriangleBox const b = _BoxOf(*e);
            for (int a = 0; a < 3; ++a)
            {
                u.box[a] = std::min(u.box[a], b.box[a]);
                u.box[3 + a] = std::max(u.box[3 + a], b.box[3 + a]);
            }
        }
        return _ToGroupBox(u.box, u.box + 3);
    }

    // A block of the pool, or std::bad_alloc: a node that cannot be had never silently drops triangles.
    static void* _Allocate(Pool& pool)
    {
        pool.SetChunkSize(ChunkSize);
        void* block = pool.Allocate();
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }

    // Each object is linked into `slot` as soon as it exists, so that a failure further down leaves a tree
    // that DestroyTree can take apart.
    void _MakeLeaf(Entry* first, Entry* last, BaseNode* parent, BaseNode** slot)
    {
        Leaf* leaf = new (_Allocate(_leafPool)) Leaf(this, parent);
        *slot = leaf;
        leaf->_box = _UnionBox(first, last);
        leaf->_triangles.reserve(static_cast<std::size_t>(last - first));
        for (Entry* e = first; e != last; ++e)
        {
            leaf->_triangles.push_back(e->triangle);
            _leafOf->SetInfo(*e->triangle.triangle, leaf);
        }
    }

    void _MakeNode(Entry* first, Entry* last, int startAxis, unsigned excluded, BaseNode* parent,
                   BaseNode** slot)
    {
        Node* node = new (_Allocate(_nodePool)) Node(this, parent);
        *slot = node;
        int axis = startAxis;
        while (excluded & (1u << axis))
            axis = (axis + 1) % 3;
        node->_box = _UnionBox(first, last);
        double const split = (node->_box.Min(axis) + node->_box.Max(axis)) * 0.5;
        Entry* leftEnd = first;
        Entry* rightBegin = last;
        Entry* cursor = first;
        while (cursor < rightBegin)
        {
            TriangleBox const b = _BoxOf(*cursor);
            double const low = double(b.box[axis]), high = double(b.box[3 + axis]);
            if (split > high)
            {
                std::swap(*cursor, *leftEnd);
                ++leftEnd;
                ++cursor;
            }
            else if (low > split)
            {
                --rightBegin;
                std::swap(*cursor, *rightBegin);
            }
            else
                ++cursor;
        }
        int const next = (axis + 1) % 3;
        Entry* const parts[4] = {first, leftEnd, rightBegin, last};
        for (int k = 0; k < 3; ++k)
        {
            Entry* const b = parts[k];
            Entry* const e = parts[k + 1];
            if (b == e)
                continue;
            unsigned const childExcluded = k == 1 ? (excluded | (1u << axis)) : excluded;
            if (static_cast<unsigned long>(e - b) <= _leafCapacity || childExcluded == 7u)
                _MakeLeaf(b, e, node, &node->_children[k]);
            else
                _MakeNode(b, e, next, childExcluded, node, &node->_children[k]);
        }
    }

    void _Destroy(BaseNode* n)
    {
        if (n == nullptr)
            return;
        if (!n->IsLeaf())
        {
            Node* node = static_cast<Node*>(n);
            for (BaseNode* child : node->_children)
                _Destroy(child);
            node->~Node();
        }
        else
            static_cast<Leaf*>(n)->~Leaf();
    }

    Handle _handle;
    int _mode;
    unsigned long _leafCapacity;
    BaseNode* _root = nullptr;
    bool _precomputeBoxes = true;
    Pool _nodePool;
    Pool _leafPool;
    std::unique_ptr<LeafProperty> _leafOf;
};

} // namespace MeshQueries

// The tree over whole writable meshes is compiled once in the library.
extern template class MeshQueries::M3DTriangleTreeMutable<
    TrevMesh::StlBase::Handle::StlImpl<TrevMesh::StlBase::Handle::StlBasePolicy>>;
