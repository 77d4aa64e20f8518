#pragma once

// A static bounding-volume tree over small object handles. Header only: every library instantiates it
// over its own objects.
#include "math/mathcore/M3DBoundingBox.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace MeshQueries
{

// Construction settings of a tree.
struct TreeParams
{
    bool precalculateBoxes = true;   ///< compute every object's box once and keep it beside the object
    unsigned long leafCapacity = 10; ///< nodes with this many objects or fewer are not split
};

// Threads that build a tree. The tree is the same for any number of them: same nodes in the same order,
// same object order.
struct TreeWorkers
{
    /// How many threads build a tree over this many objects (empty: one).
    std::function<unsigned(std::size_t)> count;
    /// Runs work(0) ... work(threads - 1) at the same time, returns when all have ended and passes on the
    /// first exception; needed when `count` answers more than one.
    std::function<void(unsigned, std::function<void(unsigned)> const&)> run;
};

namespace Detail
{
inline M3DBoundingBox<double> ToDouble(M3DBoundingBox<long> const& b)
{
    return M3DBoundingBox<double>(static_cast<double>(b[0]), static_cast<double>(b[1]),
                                  static_cast<double>(b[2]), static_cast<double>(b[3]),
                                  static_cast<double>(b[4]), static_cast<double>(b[5]));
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
        M3DBoundingBox<long> box; ///< union of the objects' boxes (truncated toward zero)
        unsigned long first = 0;  ///< first object index
        unsigned long end = 0;    ///< one past the last object index
        Node* children[3] = {nullptr, nullptr, nullptr}; ///< packed left, middle, right; null on a leaf
        bool IsLeaf() const { return children[0] == nullptr; }
    };

    // Copies [first, last) and builds the whole tree; `calculator(object)` answers the object's
    // M3DBoundingBox<long>. Memory exhaustion propagates.
    // With `workers`, the boxes are computed and the ranges split on several threads (the calculator is
    // then called on them at the same time); the tree is the same as with one thread.
    template <class It, class Calculator>
    M3DObjectTree(It first, It last, Calculator const& calculator, TreeParams params,
                  TreeWorkers const& workers = {})
        : _params(params)
    {
        for (; first != last; ++first)
            _objects.push_back(*first);
        _chunk = std::max<unsigned long>(1, std::min<unsigned long>(1000, _objects.size()));
        _Threads threads;
        threads.run = &workers.run;
        if (workers.count && workers.run)
            threads.count = std::max(1u, workers.count(_objects.size()));
        _ConstructNodes(calculator, threads);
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
    // A range still to be decided: split into up to three children, or kept as a leaf.
    struct Task
    {
        std::uint32_t parent = 0; ///< index of the parent in the previous level
        int slot = 0;             ///< the child slot in the parent
        unsigned long first = 0, end = 0;
        M3DBoundingBox<double> box; ///< union of the objects' boxes
        unsigned tried = 0;
        int startAxis = 0;
        unsigned long leftEnd = 0, rightBegin = 0;
        M3DBoundingBox<double> parts[3]; ///< boxes of the left, middle and right parts once split
        int axis = -1;                   ///< the split axis, -1 when the task is not split
    };

    // A decided node before it gets its place: nodes are laid out level by level once all are known.
    struct Found
    {
        M3DBoundingBox<long> box;
        unsigned long first = 0, end = 0;
        std::uint32_t parent = 0; ///< index of the parent in the previous level
        int slot = 0;
    };
    using Levels = std::vector<std::vector<Found>>;

    // The threads of one build.
    struct _Threads
    {
        unsigned count = 1;
        std::function<void(unsigned, std::function<void(unsigned)> const&)> const* run = nullptr;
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

    // Runs body(begin, end, thread) over [0, n) cut into one block per thread.
    template <class Body> static void _ForBlocks(_Threads const& threads, unsigned long n, Body const& body)
    {
        unsigned const count = threads.count;
        if (count <= 1 || n < count)
        {
            body(0ul, n, 0u);
            return;
        }
        (*threads.run)(count, [&](unsigned t) { body(n * t / count, n * (t + 1) / count, t); });
    }

    // Runs job(k) for k in [0, n), handed out to the threads in order as they become free.
    template <class Job> static void _ForJobs(_Threads const& threads, std::size_t n, Job const& job)
    {
        if (threads.count <= 1 || n <= 1)
        {
            for (std::size_t k = 0; k < n; ++k)
                job(k);
            return;
        }
        std::atomic<std::size_t> next{0};
        (*threads.run)(threads.count, [&](unsigned) {
            for (std::size_t k = next++; k < n; k = next++)
                job(k);
        });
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

    // Three-way partition of the task's range in place (below, straddling, above the split value); each
    // object is looked at once and its box added to the box of its part.
    template <class Calculator>
    void _SplitArrayIntoLeftMiddleAndRight(Task& t, double split, Calculator const& calc,
                                           std::vector<M3DBoundingBox<long>>& boxes)
    {
        int const axis = t.axis;
        unsigned long leftEnd = t.first, rightBegin = t.end, i = t.first;
        M3DBoundingBox<double> parts[3];
        auto swap = [&](unsigned long a, unsigned long b) {
            std::swap(_objects[a], _objects[b]);
            if (!boxes.empty())
                std::swap(boxes[a], boxes[b]);
        };
        while (i < rightBegin)
        {
            M3DBoundingBox<long> const b = _Box(calc, boxes, i);
            if (split > static_cast<double>(b[2 * axis + 1]))
            {
                Detail::Unite(parts[0], b);
                swap(i, leftEnd);
                ++leftEnd;
                ++i;
            }
            else if (static_cast<double>(b[2 * axis]) > split)
            {
                Detail::Unite(parts[2], b);
                --rightBegin;
                swap(i, rightBegin);
            }
            else
            {
                Detail::Unite(parts[1], b);
                ++i;
            }
        }
        t.leftEnd = leftEnd;
        t.rightBegin = rightBegin;
        std::copy(parts, parts + 3, t.parts);
    }

    // Picks the task's split axis and partitions its range (its box is known); a task that is not split
    // becomes a leaf.
    template <class Calculator>
    void _Decide(Task& t, Calculator const& calc, std::vector<M3DBoundingBox<long>>& boxes)
    {
        t.axis = -1;
        if (t.end - t.first <= _params.leafCapacity || t.tried == 7u)
            return;
        int axis = t.startAxis;
        while (t.tried & (1u << axis))
            axis = (axis + 1) % 3;
        t.axis = axis;
        double const split = (t.box[2 * axis] + t.box[2 * axis + 1]) * 0.5;
        _SplitArrayIntoLeftMiddleAndRight(t, split, calc, boxes);
    }

    // A box corner in whole units. An empty range spans +-DBL_MAX: such corners keep their side of the
    // range instead of all wrapping to the same value (NaN, which no box should hold, becomes 0).
    static long _Corner(double v)
    {
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (v >= limit)
            return std::numeric_limits<long>::max();
        if (v < -limit)
            return std::numeric_limits<long>::min();
        return v == v ? static_cast<long>(v) : 0;
    }

    // Records the decided tasks of a level in `found` and answers the tasks of the next level.
    static std::vector<Task> _NextLevel(std::vector<Task> const& current, std::vector<Found>& found)
    {
        std::vector<Task> next;
        found.reserve(found.size() + current.size());
        for (Task const& t : current)
        {
            Found f;
            for (int v = 0; v < 6; ++v)
                f.box[v] = _Corner(t.box[v]);
            f.first = t.first;
            f.end = t.end;
            f.parent = t.parent;
            f.slot = t.slot;
            auto const index = static_cast<std::uint32_t>(found.size());
            found.push_back(f);
            if (t.axis < 0)
                continue;
            int slot = 0;
            auto add = [&](unsigned long a, unsigned long b, unsigned tried,
                           M3DBoundingBox<double> const& box) {
                if (a == b)
                    return;
                Task c;
                c.parent = index;
                c.slot = slot++;
                c.first = a;
                c.end = b;
                c.box = box;
                c.tried = tried;
                c.startAxis = (t.axis + 1) % 3;
                next.push_back(c);
            };
            add(t.first, t.leftEnd, t.tried, t.parts[0]);
            add(t.leftEnd, t.rightBegin, t.tried | (1u << t.axis), t.parts[1]);
            add(t.rightBegin, t.end, t.tried, t.parts[2]);
        }
        return next;
    }

    // Builds the subtree of one task on the calling thread; levels[d] receives its nodes d levels down,
    // in the order of a whole-tree level walk, with parents indexed within levels[d - 1].
    template <class Calculator>
    void _Subtree(Task root, Calculator const& calc, std::vector<M3DBoundingBox<long>>& boxes, Levels& levels)
    {
        root.parent = 0;
        std::vector<Task> current(1, root);
        while (!current.empty())
        {
            for (Task& t : current)
                _Decide(t, calc, boxes);
            levels.emplace_back();
            current = _NextLevel(current, levels.back());
        }
    }

    // Level by level, as one thread would: every level's ranges are decided (split in place, which leaves
    // the other ranges alone), then the next level's are made. With several threads, the first levels spread
    // their ranges over the threads; once a level has enough ranges, each builds its whole subtree on one
    // thread. The nodes are then laid out level by level in the same order as with one thread.
    template <class Calculator> void _ConstructNodes(Calculator const& calc, _Threads& threads)
    {
        unsigned long const n = _objects.size();
        std::vector<M3DBoundingBox<long>> boxes;
        if (_params.precalculateBoxes)
        {
            boxes.resize(n);
            _ForBlocks(threads, n, [&](unsigned long b, unsigned long e, unsigned) {
                for (unsigned long i = b; i < e; ++i)
                    boxes[i] = calc(_objects[i]);
            });
        }
        std::vector<Task> current(1);
        current[0].end = n;
        std::vector<M3DBoundingBox<double>> rootParts(threads.count);
        _ForBlocks(threads, n, [&](unsigned long b, unsigned long e, unsigned th) {
            rootParts[th] = _CalculateBoundingBoxOfRange(calc, boxes, b, e);
        });
        for (auto const& p : rootParts)
            for (int a = 0; a < 3; ++a)
            {
                current[0].box[2 * a] = std::min(current[0].box[2 * a], p[2 * a]);
                current[0].box[2 * a + 1] = std::max(current[0].box[2 * a + 1], p[2 * a + 1]);
            }

        Levels levels;
        std::size_t const subtreesFrom = threads.count > 1 ? 16 * std::size_t(threads.count) : 0;
        while (!current.empty() && (subtreesFrom == 0 || current.size() < subtreesFrom))
        {
            _ForJobs(threads, current.size(), [&](std::size_t k) { _Decide(current[k], calc, boxes); });
            levels.emplace_back();
            current = _NextLevel(current, levels.back());
        }
        if (!current.empty())
        {
            // Largest ranges first, so that the threads finish together.
            std::vector<std::size_t> byWork(current.size());
            for (std::size_t k = 0; k < byWork.size(); ++k)
                byWork[k] = k;
            std::stable_sort(byWork.begin(), byWork.end(), [&](std::size_t a, std::size_t b) {
                return current[a].end - current[a].first > current[b].end - current[b].first;
            });
            std::vector<Levels> subtrees(current.size());
            _ForJobs(threads, byWork.size(),
                     [&](std::size_t k) { _Subtree(current[byWork[k]], calc, boxes, subtrees[byWork[k]]); });
            std::vector<std::uint32_t> offsets(subtrees.size());
            for (std::size_t d = 0;; ++d)
            {
                bool any = false;
                std::vector<Found> level;
                for (std::size_t j = 0; j < subtrees.size(); ++j)
                {
                    if (d >= subtrees[j].size())
                        continue;
                    any = true;
                    auto const start = static_cast<std::uint32_t>(level.size());
                    for (Found f : subtrees[j][d])
                    {
                        f.parent = d == 0 ? current[j].parent : f.parent + offsets[j];
                        if (d == 0)
                            f.slot = current[j].slot;
                        level.push_back(f);
                    }
                    offsets[j] = start;
                }
                if (!any)
                    break;
                levels.push_back(std::move(level));
            }
        }

        std::vector<Node*> above, made;
        for (std::size_t d = 0; d < levels.size(); ++d)
        {
            made.resize(levels[d].size());
            for (std::size_t k = 0; k < levels[d].size(); ++k)
            {
                Found const& f = levels[d][k];
                Node* node = _NewNode();
                node->box = f.box;
                node->first = f.first;
                node->end = f.end;
                if (d == 0)
                    _root = node;
                else
                    above[f.parent]->children[f.slot] = node;
                made[k] = node;
            }
            std::swap(above, made);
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
