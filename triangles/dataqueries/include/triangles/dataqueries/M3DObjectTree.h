#pragma once

// A static bounding-volume tree over small object handles. Header only, so that every library can
// instantiate it over its own objects without linking the query library.
#include "math/mathcore/M3DBoundingBox.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace MeshQueries
{

// Construction settings of a tree.
struct TreeParams
{
    bool precalculateBoxes = true;  ///< compute every object's box once and keep it beside the object
    unsigned long leafCapacity = 10; ///< nodes with this many objects or fewer are not split
};

namespace Detail
{
inline M3DBoundingBox<double> ToDouble(M3DBoundingBox<long> const& b)
{
    return M3DBoundingBox<double>(static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2]),
                                  static_cast<double>(b[3]), static_cast<double>(b[4]), static_cast<double>(b[5]));
}
inline void Unite(M3DBoundingBox<double>& into, M3DBoundingBox<long> const& b)
{
    for (int a = 0; a < 3; ++a)
    {
        into[2 * a] = std::min(into[2 * a], static_cast<double>(b[2 * a]));
        into[2 * a + 1] = std::max(into[2 * a + 1], static_cast<double>(b[2 * a + 1]));
    }
}
} // namespace Detail

template <class Object, class Checker> class IntersectionIterator;

// The tree: objects in one array in tree order, every node a contiguous range of it. Splits are
// three-way (below, straddling, above the midpoint of a cyclically chosen axis); an axis along which
// objects straddled is not tried again below the straddling child. Immutable once built.
template <class Object> class M3DObjectTree
{
public:
    struct Node
    {
        M3DBoundingBox<long> box;           ///< union of the objects' boxes (truncated toward zero)
        unsigned long first = 0;            ///< first object index
        unsigned long end = 0;              ///< one past the last object index
        Node* children[3] = {nullptr, nullptr, nullptr}; ///< packed left, middle, right; null on a leaf
        bool IsLeaf() const { return children[0] == nullptr; }
    };

    // Copies [first, last) and builds the whole tree; `calculator(object)` answers the object's
    // M3DBoundingBox<long>. Memory exhaustion propagates.
    template <class It, class Calculator>
    M3DObjectTree(It first, It last, Calculator const& calculator, TreeParams params) : _params(params)
    {
        for (; first != last; ++first)
            _objects.push_back(*first);
        _chunk = std::max<unsigned long>(1, std::min<unsigned long>(1000, _objects.size()));
        _ConstructNodes(calculator);
    }
    M3DObjectTree(M3DObjectTree const&) = delete;
    M3DObjectTree& operator=(M3DObjectTree const&) = delete;

    Node const* GetRoot() const { return _root; }
    std::vector<Object> const& GetObjects() const { return _objects; }
    unsigned long GetNumberOfObjects() const { return _objects.size(); }
    TreeParams const& GetParams() const { return _params; }

    // Best-first search below `node`. The query answers `DistanceSqr(M3DBoundingBox<double>)` for boxes
    // and `DistanceSqr(Object const&)` for objects (+infinity rejects or prunes). `best` and `bestObject`
    // hold the best match on return (unchanged when nothing beat the initial best); a later object at an
    // equal distance replaces an earlier one.
    template <class Query>
    void _NearestObject(Node const* node, Query& query, double& best, Object& bestObject) const
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        if (node->IsLeaf())
        {
            for (unsigned long i = node->first; i < node->end; ++i)
            {
                double const d = query.DistanceSqr(_objects[i]);
                if (best >= d && d < inf)
                {
                    best = d;
                    bestObject = _objects[i];
                }
            }
            return;
        }
        std::pair<double, Node const*> order[3];
        int n = 0;
        for (Node const* child : node->children)
            if (child != nullptr)
                order[n++] = {query.DistanceSqr(Detail::ToDouble(child->box)), child};
        // A stable network: swaps only on strictly greater.
        if (n >= 2 && order[0].first > order[1].first)
            std::swap(order[0], order[1]);
        if (n == 3)
        {
            if (order[1].first > order[2].first)
                std::swap(order[1], order[2]);
            if (order[0].first > order[1].first)
                std::swap(order[0], order[1]);
        }
        for (int k = 0; k < n; ++k)
            if (best >= order[k].first && order[k].first < inf)
                _NearestObject(order[k].second, query, best, bestObject);
    }

    // Calls processor(object) for every object below `node` that the checker does not reject. The
    // checker's GetIntersection answers for a box (M3DBoundingBox<long>) 1 skip, 2 descend, 0 take the
    // whole subtree untested, and for an object 1 reject, anything else accept.
    template <class Checker, class Processor>
    void _ProcessIntersections(Node const* node, Checker& checker, Processor& processor) const
    {
        if (node->IsLeaf())
        {
            _ProcessRange(node->first, node->end, checker, processor);
            return;
        }
        for (Node const* child : node->children)
        {
            if (child == nullptr)
                break;
            int const code = checker.GetIntersection(child->box);
            if (code == 2)
                _ProcessIntersections(child, checker, processor);
            else if (code == 0)
                _ProcessRange(child->first, child->end, checker, processor);
        }
    }

    // A lazy walk over the objects that `_ProcessIntersections` would report (see IntersectionIterator).
    template <class Checker>
    IntersectionIterator<Object, Checker> BeginIntersection(std::shared_ptr<Checker> checker) const
    {
        return IntersectionIterator<Object, Checker>(this, std::move(checker));
    }

private:
    struct Task
    {
        Node** target = nullptr;
        unsigned long first = 0, end = 0;
        M3DBoundingBox<double> box;
        unsigned tried = 0;
        int startAxis = 0;
        unsigned long leftEnd = 0, rightBegin = 0;
        int axis = -1; ///< the split axis, -1 when the task is not split
    };

    template <class Calculator>
    M3DBoundingBox<long> _Box(Calculator const& calc, std::vector<M3DBoundingBox<long>> const& boxes,
                              unsigned long i) const
    {
        return boxes.empty() ? calc(_objects[i]) : boxes[i];
    }

    template <class Checker, class Processor>
    void _ProcessRange(unsigned long first, unsigned long end, Checker& checker, Processor& processor) const
    {
        for (unsigned long i = first; i < end; ++i)
            if (checker.GetIntersection(_objects[i]) != 1)
                processor(_objects[i]);
    }

    Node* _NewNode()
    {
        if (_used == _chunk || _chunks.empty())
        {
            _chunks.push_back(std::make_unique<Node[]>(_chunk));
            _used = 0;
        }
        return &_chunks.back()[_used++];
    }

    template <class Calculator>
    M3DBoundingBox<double> _CalculateBoundingBoxOfRange(Calculator const& calc,
                                                        std::vector<M3DBoundingBox<long>> const& boxes,
                                                        unsigned long first, unsigned long end) const
    {
        M3DBoundingBox<double> box;
        for (unsigned long i = first; i < end; ++i)
            Detail::Unite(box, _Box(calc, boxes, i));
        return box;
    }

    template <class Calculator>
    void _SplitArrayIntoLeftMiddleAndRight(int axis, double split, Calculator const& calc,
                                           std::vector<M3DBoundingBox<long>>& boxes, unsigned long first,
                                           unsigned long end, unsigned long& leftEnd, unsigned long& rightBegin)
    {
        leftEnd = first;
        rightBegin = end;
        unsigned long i = first;
        auto swap = [&](unsigned long a, unsigned long b) {
            std::swap(_objects[a], _objects[b]);
            if (!boxes.empty())
                std::swap(boxes[a], boxes[b]);
        };
        while (i < rightBegin)
        {
            M3DBoundingBox<long> const b = _Box(calc, boxes, i);
            double const lo = static_cast<double>(b[2 * axis]);
            double const hi = static_cast<double>(b[2 * axis + 1]);
            if (split > hi)
            {
                swap(i, leftEnd);
                ++leftEnd;
                ++i;
            }
            else if (lo > split)
            {
                --rightBegin;
                swap(i, rightBegin);
            }
            else
                ++i;
        }
    }

    template <class Calculator>
    void _Decide(Task& t, Calculator const& calc, std::vector<M3DBoundingBox<long>>& boxes)
    {
        t.box = _CalculateBoundingBoxOfRange(calc, boxes, t.first, t.end);
        t.axis = -1;
        if (t.end - t.first <= _params.leafCapacity || t.tried == 7u)
            return;
        int axis = t.startAxis;
        while (t.tried & (1u << axis))
            axis = (axis + 1) % 3;
        t.axis = axis;
        double const split = (t.box[2 * axis] + t.box[2 * axis + 1]) * 0.5;
        _SplitArrayIntoLeftMiddleAndRight(axis, split, calc, boxes, t.first, t.end, t.leftEnd, t.rightBegin);
    }

    template <class Calculator> void _ConstructNodes(Calculator const& calc)
    {
        std::vector<M3DBoundingBox<long>> boxes;
        if (_params.precalculateBoxes)
        {
            boxes.resize(_objects.size());
            for (unsigned long i = 0; i < _objects.size(); ++i)
                boxes[i] = calc(_objects[i]);
        }
        std::vector<Task> current(1), next;
        current[0].target = &_root;
        current[0].end = _objects.size();
        _Decide(current[0], calc, boxes);
        while (!current.empty())
        {
            std::vector<Node*> made(current.size());
            for (std::size_t k = 0; k < current.size(); ++k)
            {
                Task const& t = current[k];
                Node* node = _NewNode();
                for (int v = 0; v < 6; ++v)
                    node->box[v] = static_cast<long>(t.box[v]);
                node->first = t.first;
                node->end = t.end;
                *t.target = node;
                made[k] = node;
            }
            for (std::size_t k = 0; k < current.size(); ++k)
            {
                Task const& t = current[k];
                if (t.axis < 0)
                    continue;
                int slot = 0;
                auto add = [&](unsigned long a, unsigned long b, unsigned tried) {
                    if (a == b)
                        return;
                    Task c;
                    c.target = &made[k]->children[slot++];
                    c.first = a;
                    c.end = b;
                    c.tried = tried;
                    c.startAxis = (t.axis + 1) % 3;
                    next.push_back(c);
                };
                add(t.first, t.leftEnd, t.tried);
                add(t.leftEnd, t.rightBegin, t.tried | (1u << t.axis));
                add(t.rightBegin, t.end, t.tried);
            }
            for (Task& t : next)
                _Decide(t, calc, boxes);
            current.clear();
            std::swap(current, next);
        }
    }

    std::vector<Object> _objects;
    Node* _root = nullptr;
    std::vector<std::unique_ptr<Node[]>> _chunks;
    unsigned long _chunk = 1;
    unsigned long _used = 0;
    TreeParams _params;
};

// A lazy depth-first walk over the objects of a tree that a checker accepts. The checker answers
// GetIntersection for a node box (1 prune, anything else descend) and for an object (1 reject). Valid
// while the tree lives.
template <class Object, class Checker> class IntersectionIterator
{
public:
    using Tree = M3DObjectTree<Object>;
    using Node = typename Tree::Node;

    IntersectionIterator() = default;
    IntersectionIterator(Tree const* tree, std::shared_ptr<Checker> checker)
        : _tree(tree), _checker(std::move(checker))
    {
        if (_tree != nullptr && _tree->GetRoot() != nullptr)
            _stack.push_back(_tree->GetRoot());
        _GoToNextObject();
    }

    bool IsAtEnd() const { return _stack.empty(); }
    Object const& dereference() const
    {
        return _tree->GetObjects()[_stack.back()->first + static_cast<unsigned long>(_position)];
    }
    void increment() { _GoToNextObject(); }
    bool equal(IntersectionIterator const& o) const
    {
        if (IsAtEnd() || o.IsAtEnd())
            return IsAtEnd() == o.IsAtEnd();
        return _position == o._position && _stack == o._stack;
    }

private:
    void _GoToNextObject()
    {
        while (!_stack.empty())
        {
            Node const* node = _stack.back();
            if (_position == -2)
            {
                if (_checker->GetIntersection(node->box) == 1)
                {
                    _stack.pop_back();
                    continue;
                }
                if (!node->IsLeaf())
                {
                    _stack.pop_back();
                    for (int k = 2; k >= 0; --k)
                        if (node->children[k] != nullptr)
                            _stack.push_back(node->children[k]);
                    continue;
                }
                _position = -1;
            }
            ++_position;
            while (node->first + static_cast<unsigned long>(_position) < node->end)
            {
                if (_checker->GetIntersection(_tree->GetObjects()[node->first + _position]) != 1)
                    return;
                ++_position;
            }
            _stack.pop_back();
            _position = -2;
        }
    }

    Tree const* _tree = nullptr;
    std::shared_ptr<Checker> _checker;
    std::vector<Node const*> _stack;
    int _position = -2;
};

} // namespace MeshQueries
