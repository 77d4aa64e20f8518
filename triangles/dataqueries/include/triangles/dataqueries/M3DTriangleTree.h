#pragma once

// A static tree over all triangles of a mesh handle, and the queries callers run on it.
#include "triangles/data/mesh/MeshWorkers.h"
#include "math/mathcore/M3DObjectTree.h"
#include "triangles/dataqueries/WrapperTreeUtilities.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace MeshQueries
{

// A heap-held, type-erased intersection iterator over triangle handles.
template <class Object> class IntersectionIteratorFacade
{
public:
    class IteratorInterface
    {
    public:
        virtual ~IteratorInterface() = default;
        virtual bool IsAtEnd() const = 0;
        virtual Object const& dereference() const = 0;
        virtual void increment() = 0;
        virtual bool equal(IteratorInterface const& other) const = 0;
        virtual std::unique_ptr<IteratorInterface> Copy() const = 0;
    };
    template <class Iterator> class VirtualIteratorWrapper : public IteratorInterface
    {
    public:
        explicit VirtualIteratorWrapper(Iterator it) : _it(std::move(it)) {}
        bool IsAtEnd() const override { return _it.IsAtEnd(); }
        Object const& dereference() const override { return _it.dereference(); }
        void increment() override { _it.increment(); }
        bool equal(IteratorInterface const& other) const override
        {
            if (IsAtEnd() || other.IsAtEnd())
                return IsAtEnd() == other.IsAtEnd();
            auto const* o = dynamic_cast<VirtualIteratorWrapper const*>(&other);
            return o != nullptr && _it.equal(o->_it);
        }
        std::unique_ptr<IteratorInterface> Copy() const override
        {
            return std::make_unique<VirtualIteratorWrapper>(_it);
        }

    private:
        Iterator _it;
    };

    explicit IntersectionIteratorFacade(std::unique_ptr<IteratorInterface> impl) : _impl(std::move(impl)) {}
    IntersectionIteratorFacade(IntersectionIteratorFacade const& o)
        : _impl(o._impl ? o._impl->Copy() : nullptr)
    {
    }
    IntersectionIteratorFacade& operator=(IntersectionIteratorFacade const& o)
    {
        _impl = o._impl ? o._impl->Copy() : nullptr;
        return *this;
    }
    bool IsAtEnd() const { return _impl == nullptr || _impl->IsAtEnd(); }
    Object const& dereference() const { return _impl->dereference(); }
    void increment() { _impl->increment(); }
    bool equal(IntersectionIteratorFacade const& o) const
    {
        if (IsAtEnd() || o.IsAtEnd())
            return IsAtEnd() == o.IsAtEnd();
        return _impl->equal(*o._impl);
    }

private:
    std::unique_ptr<IteratorInterface> _impl;
};

// The tree over a mesh handle's triangles. Construction modes: 1 leaves of at most 30 triangles; 0 and 2
// leaves of at most 10. The tree must be rebuilt after the mesh changes.
template <class Handle> class M3DTriangleTree
{
public:
    using Triangle = TrevMesh::StlBase::Handle::Triangle;
    using Tree = M3DObjectTree<Triangle>;
    using LineChecker = WrapperTreeUtilities::IntersectionCheckerLineSegment<Handle>;
    using Iterator = IntersectionIteratorFacade<Triangle>;

    explicit M3DTriangleTree(Handle const& handle = Handle(), int mode = 0) : _handle(handle), _mode(mode)
    {
        _params.precalculateBoxes = true;
        _params.leafCapacity = mode == 1 ? 30 : 10;
    }

    void SetHandle(Handle const& handle) { _handle = handle; }
    Handle const& GetHandle() const { return _handle; }
    int GetMode() const { return _mode; }
    unsigned long GetLeafCapacity() const { return _params.leafCapacity; }

    // Builds over the handle's whole triangle range.
    void BuildTree() { BuildTree(_handle.BeginTriangle(), _handle.EndTriangle()); }
    // Builds over [first, last); the previous tree is dropped only once the new one is complete. The
    // process-wide thread settings say how many threads build it; the tree is the same for any number.
    template <class It> void BuildTree(It first, It last)
    {
        using TrevSDK::Triangles::Data::RunOnWorkers;
        using TrevSDK::Triangles::Data::WorkerThreadCount;
        constexpr std::size_t perThread = 20000;
        TreeWorkers workers;
        workers.count = [](std::size_t n) { return WorkerThreadCount(n, perThread); };
        workers.run = [](unsigned count, std::function<void(unsigned)> const& work) {
            RunOnWorkers(count, work);
        };
        auto tree = std::make_unique<Tree>(first, last, WrapperTreeUtilities::BBoxCalculator<Handle>(_handle),
                                           _params, workers);
        // The corners in tree order, so that line walks read them contiguously instead of through the mesh:
        // as 32-bit integers when every coordinate fits (half the memory), else as doubles.
        unsigned long const n = tree->GetNumberOfObjects();
        unsigned const threads = WorkerThreadCount(n, perThread);
        auto blocks = [&](auto const& copy) {
            if (threads <= 1)
                copy(0ul, n);
            else
                RunOnWorkers(threads, [&](unsigned t) { copy(n * t / threads, n * (t + 1) / threads); });
        };
        std::vector<std::int32_t> small(n * 9);
        std::atomic<bool> fits{true};
        blocks([&](unsigned long begin, unsigned long end) {
            auto const& objects = tree->GetObjects();
            for (unsigned long i = begin; i < end && fits.load(std::memory_order_relaxed); ++i)
            {
#if defined(__GNUC__)
                // The triangles lie scattered in memory: ask for a later triangle, and for the points of
                // a nearer one, while this one is read.
                if (i + 16 < end)
                    __builtin_prefetch(objects[i + 16].triangle);
                if (i + 8 < end)
                    for (int k = 0; k < 3; ++k)
                        __builtin_prefetch(objects[i + 8].triangle->GetPoint(k));
#endif
                for (int k = 0; k < 3; ++k)
                {
                    MStlPoint const* p = objects[i].triangle->GetPoint(k);
                    long const v[3] = {p->GetX(), p->GetY(), p->GetZ()};
                    for (int a = 0; a < 3; ++a)
                    {
                        if (v[a] < std::numeric_limits<std::int32_t>::min() ||
                            v[a] > std::numeric_limits<std::int32_t>::max())
                            fits = false;
                        small[9 * i + 3 * k + a] = static_cast<std::int32_t>(v[a]);
                    }
                }
            }
        });
        std::vector<double> large;
        if (!fits)
        {
            small = std::vector<std::int32_t>();
            large.resize(n * 9);
            blocks([&](unsigned long begin, unsigned long end) {
                for (unsigned long i = begin; i < end; ++i)
                {
                    MMPoint3d<double> c[3];
                    WrapperTreeUtilities::GetCorners(tree->GetObjects()[i], c);
                    for (int k = 0; k < 3; ++k)
                        for (int a = 0; a < 3; ++a)
                            large[9 * i + 3 * k + a] = c[k][a];
                }
            });
        }
        _tree = std::move(tree);
        _corners32 = std::move(small);
        _corners = std::move(large);
    }
    void ClearTree()
    {
        _tree.reset();
        _corners32.clear();
        _corners.clear();
    }

    // The object tree (null before the first build).
    Tree const* GetTree() const
    {
        return _tree.get();
    }

    // The triangles that the segment start + t * direction (direction normalised), t in [tMin, tMax],
    // meets (edges and corners included), each once. At the end at once without a tree.
    Iterator Begin_IteratorByLineSegment(MMPoint3d<double> const& start, MMPoint3d<double> const& direction,
                                         double const& tMin, double const& tMax) const
    {
        if (!_tree)
            return Iterator(nullptr);
        LineChecker const checker(_handle, start, direction, tMin, tMax);
        return Iterator(std::make_unique<LineSegmentIterator>(this, checker.GetStart(),
                                                              checker.GetDirection(), tMin, tMax));
    }

    // Projects `point` along the line through it in `direction` (need not be unit) onto the mesh: the
    // triangle met nearest to the point (either side) and the point met. Invalid triangle when none.
    Triangle ProjectPoint(MMPoint3d<double> const& point, MMPoint3d<double> const& direction,
                          MMPoint3d<double>& hit) const
    {
        Triangle best = TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
        MMPoint3d<double> d = direction;
        if (!_tree || !d.Normalise())
            return best;
        double const big = std::numeric_limits<double>::max();
        double bestT = std::numeric_limits<double>::infinity();
        for (Iterator it = Begin_IteratorByLineSegment(point, d, -big, big); !it.IsAtEnd(); it.increment())
        {
            MMPoint3d<double> c[3];
            WrapperTreeUtilities::GetCorners(it.dereference(), c);
            double t = 0;
            if (!Intersections::LineSegment_Triangle_Intersection(-big, big, point, d, c[0], c[1], c[2], &t))
                continue;
            if (std::fabs(t) < std::fabs(bestT))
            {
                bestT = t;
                best = it.dereference();
            }
        }
        if (best.triangle != nullptr)
            hit = point + d * bestT;
        return best;
    }

    // The triangle nearest to `point` and its squared distance; invalid triangle for an empty tree.
    Triangle NearestTriangle(MMPoint3d<double> const& point, double& distanceSqr) const
    {
        Triangle best = TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
        distanceSqr = std::numeric_limits<double>::infinity();
        if (!_tree)
            return best;
        WrapperTreeUtilities::NearestQueryToPoint query(point);
        _tree->_NearestObject(_tree->GetRoot(), query, distanceSqr, best);
        return best;
    }

private:
    // The line-segment walk: nodes whose boxes the segment crosses, depth first with the first child first,
    // then each leaf triangle the segment meets. A child's box is tested before it is stacked, so every
    // stacked node is known to cross.
    class LineSegmentIterator : public Iterator::IteratorInterface
    {
    public:
        LineSegmentIterator(M3DTriangleTree const* owner, MMPoint3d<double> const& start,
                            MMPoint3d<double> const& direction, double tMin, double tMax)
            : _owner(owner), _start(start), _direction(direction), _tMin(tMin), _tMax(tMax)
        {
            for (int a = 0; a < 3; ++a)
            {
                double const d = _direction[a];
                _inverse[a] = 1.0 / d;
                _negative[a] = d < 0;
                if (d == 0 || !std::isfinite(_inverse[a]))
                    _special = true;
            }
            _stack.reserve(64);
            Node const* root = owner->_tree->GetRoot();
            if (root != nullptr && tMin < tMax && _Crosses(root->box))
                _stack.push_back(root);
            _GoToNextObject();
        }
        bool IsAtEnd() const override { return _stack.empty(); }
        Triangle const& dereference() const override
        {
            return _owner->_tree->GetObjects()[_stack.back()->first + static_cast<unsigned long>(_position)];
        }
        void increment() override { _GoToNextObject(); }
        bool equal(typename Iterator::IteratorInterface const& other) const override
        {
            if (IsAtEnd() || other.IsAtEnd())
                return IsAtEnd() == other.IsAtEnd();
            auto const* o = dynamic_cast<LineSegmentIterator const*>(&other);
            return o != nullptr && o->_position == _position && o->_stack == _stack;
        }
        std::unique_ptr<typename Iterator::IteratorInterface> Copy() const override
        {
            return std::make_unique<LineSegmentIterator>(*this);
        }

    private:
        using Node = typename Tree::Node;
        // Slab test with the inverse direction. Every triangle lies at least one unit inside the boxes of
        // its nodes, so rounding here never loses a triangle that the exact triangle test meets; a box the
        // segment only grazes may be entered in vain.
        bool _Crosses(M3DBoundingBox<long> const& b) const
        {
            if (_special)
                return _CrossesSpecial(b);
            double lo = _tMin, hi = _tMax;
            for (int a = 0; a < 3; ++a)
            {
                double const bl = static_cast<double>(b[2 * a]), bh = static_cast<double>(b[2 * a + 1]);
                double const tl = (bl - _start[a]) * _inverse[a], th = (bh - _start[a]) * _inverse[a];
                // A box with a maximum below its minimum gives near > far and fails here too.
                lo = std::max(lo, _negative[a] ? th : tl);
                hi = std::min(hi, _negative[a] ? tl : th);
            }
            return lo <= hi;
        }
        // Directions with a zero (or tiny) component: such an axis only bounds the start point, or does not
        // clip at all when its inverse overflows.
        bool _CrossesSpecial(M3DBoundingBox<long> const& b) const
        {
            double lo = _tMin, hi = _tMax;
            for (int a = 0; a < 3; ++a)
            {
                double const bl = static_cast<double>(b[2 * a]), bh = static_cast<double>(b[2 * a + 1]);
                if (bh < bl)
                    return false;
                if (_direction[a] == 0)
                {
                    if (_start[a] < bl - Intersections::Epsilon || _start[a] > bh + Intersections::Epsilon)
                        return false;
                    continue;
                }
                if (!std::isfinite(_inverse[a]))
                    continue;
                double const tl = (bl - _start[a]) * _inverse[a], th = (bh - _start[a]) * _inverse[a];
                lo = std::max(lo, _negative[a] ? th : tl);
                hi = std::min(hi, _negative[a] ? tl : th);
            }
            return lo <= hi;
        }
        // Asks for the memory that visiting a stacked node reads first: its children's boxes, or its first
        // triangles' corners. The walk is bound by these loads.
        void _Prefetch(Node const* node) const
        {
#if defined(__GNUC__)
            if (node->IsLeaf())
            {
                bool const small = !_owner->_corners32.empty();
                char const* c =
                    small ? reinterpret_cast<char const*>(_owner->_corners32.data() + 9 * node->first)
                          : reinterpret_cast<char const*>(_owner->_corners.data() + 9 * node->first);
                unsigned long const bytes = (node->end - node->first) * 9 * (small ? 4 : 8);
                for (unsigned long at = 0; at < bytes && at < 2048; at += 64)
                    __builtin_prefetch(c + at);
            }
            else
            {
                // A node's children were made one after another.
                char const* c = reinterpret_cast<char const*>(node->children[0]);
                for (unsigned long at = 0; at < 3 * sizeof(Node); at += 64)
                    __builtin_prefetch(c + at);
            }
#else
            (void)node;
#endif
        }
        bool _Meets(unsigned long i) const
        {
            if (!_owner->_corners32.empty())
            {
                std::int32_t const* c = &_owner->_corners32[9 * i];
                return _Meets(MMPoint3d<double>(c[0], c[1], c[2]), MMPoint3d<double>(c[3], c[4], c[5]),
                              MMPoint3d<double>(c[6], c[7], c[8]));
            }
            double const* c = &_owner->_corners[9 * i];
            return _Meets(MMPoint3d<double>(c[0], c[1], c[2]), MMPoint3d<double>(c[3], c[4], c[5]),
                          MMPoint3d<double>(c[6], c[7], c[8]));
        }
        bool _Meets(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& c) const
        {
            return Intersections::LineSegment_Triangle_Intersection(_tMin, _tMax, _start, _direction, a, b, c,
                                                                    nullptr);
        }
        void _GoToNextObject()
        {
            while (!_stack.empty())
            {
                Node const* node = _stack.back();
                if (_position == -2)
                {
                    if (!node->IsLeaf())
                    {
                        _stack.pop_back();
                        for (int k = 2; k >= 0; --k)
                        {
                            Node const* child = node->children[k];
                            if (child != nullptr && _Crosses(child->box))
                            {
                                _stack.push_back(child);
                                _Prefetch(child);
                            }
                        }
                        continue;
                    }
                    _position = -1;
                }
                for (++_position; node->first + static_cast<unsigned long>(_position) < node->end;
                     ++_position)
                    if (_Meets(node->first + static_cast<unsigned long>(_position)))
                        return;
                _stack.pop_back();
                _position = -2;
            }
        }

        M3DTriangleTree const* _owner;
        MMPoint3d<double> _start, _direction;
        double _tMin, _tMax;
        double _inverse[3];
        bool _negative[3];
        bool _special = false; ///< a direction component is zero or its inverse overflows
        std::vector<Node const*> _stack;
        int _position = -2;
    };

    Handle _handle;
    int _mode;
    TreeParams _params;
    std::unique_ptr<Tree> _tree;
    std::vector<std::int32_t> _corners32; ///< nine coordinates per triangle in tree order, when all fit
    std::vector<double> _corners;         ///< the same as doubles, when some coordinate does not fit
};

} // namespace MeshQueries
