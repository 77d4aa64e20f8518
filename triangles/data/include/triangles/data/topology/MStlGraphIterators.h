#pragma once

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <type_traits>
#include <vector>

class MStlBase;

// Walks the graphs of a feature tree: a feature's own graphs in list order, then (when recursive) each
// sub-feature's subtree in full before the next one (depth-first pre-order). Features without graphs are
// passed over. The end position is (current = root, graph index = root's own graph count). Changing the
// tree while an iterator stands in it leaves the iterator undefined. Const selects the read-only form.
template <bool Const> class MStlIteratorFeatureGraphGeneric
{
public:
    using Feature = std::conditional_t<Const, MStlFeature const, MStlFeature>;
    using Graph = std::conditional_t<Const, MStlGraph const, MStlGraph>;

    // Root, current, graph index and recursive flag zero.
    MStlIteratorFeatureGraphGeneric() = default;
    // The read-only form is made from the mutable one (same position).
    template <bool C = Const, class = std::enable_if_t<C>>
    MStlIteratorFeatureGraphGeneric(MStlIteratorFeatureGraphGeneric<false> const& other)
        : _root(other._root), _current(other._current), _position(other._position), _path(other._path),
          _graphIndex(other._graphIndex), _recursive(other._recursive)
    {
    }

    // The first graph of the walk over the feature (the end position when there is none).
    static MStlIteratorFeatureGraphGeneric Begin(Feature* feature, bool recursive);
    // The end position of the walk; all zero for a null feature.
    static MStlIteratorFeatureGraphGeneric End(Feature* feature, bool recursive);
    // The same over the mesh's graphs feature, recursive.
    static MStlIteratorFeatureGraphGeneric Begin(std::conditional_t<Const, MStlBase const, MStlBase>* mesh);
    static MStlIteratorFeatureGraphGeneric End(std::conditional_t<Const, MStlBase const, MStlBase>* mesh);

    // The current graph (not at the end).
    Graph* operator*() const { return _current->GetGraph(static_cast<unsigned long>(_graphIndex)); }
    Graph* operator->() const { return **this; }
    operator Graph*() const { return **this; }

    // The next graph of the walk.
    MStlIteratorFeatureGraphGeneric& operator++();
    MStlIteratorFeatureGraphGeneric operator++(int)
    {
        MStlIteratorFeatureGraphGeneric old = *this;
        ++*this;
        return old;
    }
    // The previous graph; from the end position the last graph of the walk. Stepping back from the first
    // graph leaves the iterator on it.
    MStlIteratorFeatureGraphGeneric& operator--();
    MStlIteratorFeatureGraphGeneric operator--(int)
    {
        MStlIteratorFeatureGraphGeneric old = *this;
        --*this;
        return old;
    }

    // Equal when graph index, current feature and recursive flag are equal.
    friend bool operator==(MStlIteratorFeatureGraphGeneric const& a, MStlIteratorFeatureGraphGeneric const& b)
    {
        return a._graphIndex == b._graphIndex && a._current == b._current && a._recursive == b._recursive;
    }
    friend bool operator!=(MStlIteratorFeatureGraphGeneric const& a, MStlIteratorFeatureGraphGeneric const& b)
    {
        return !(a == b);
    }

    Feature* GetRoot() const { return _root; }
    Feature* GetCurrentFeature() const { return _current; }
    int GetGraphIndex() const { return _graphIndex; }
    bool IsRecursive() const { return _recursive; }

private:
    friend class MStlIteratorFeatureGraphGeneric<true>;

    void _MoveForward();
    // Descends through last sub-features to the deepest last feature of the current one.
    void _DescendToLast();

    Feature* _root = nullptr;
    Feature* _current = nullptr;
    // Position of the current feature among its parent's sub-features, and those of its ancestors below
    // the root's children.
    unsigned long _position = 0;
    std::vector<unsigned long> _path;
    int _graphIndex = 0;
    bool _recursive = false;
};

extern template class MStlIteratorFeatureGraphGeneric<false>;
extern template class MStlIteratorFeatureGraphGeneric<true>;

using MStlIteratorFeatureGraph = MStlIteratorFeatureGraphGeneric<false>;
using MStlIteratorFeatureGraphConst = MStlIteratorFeatureGraphGeneric<true>;

// Walks the edges of one graph in list order; null is the end.
template <bool Const> class MStlIteratorGraphEdgeGeneric
{
public:
    using Node = std::conditional_t<Const, DLIST_ELEMENT<MStlGraphEdge> const, DLIST_ELEMENT<MStlGraphEdge>>;
    using Edge = std::conditional_t<Const, MStlGraphEdge const, MStlGraphEdge>;
    using Graph = std::conditional_t<Const, MStlGraph const, MStlGraph>;

    MStlIteratorGraphEdgeGeneric() = default;
    // No current element, whatever the graph (use Begin to start).
    explicit MStlIteratorGraphEdgeGeneric(Graph*) {}
    explicit MStlIteratorGraphEdgeGeneric(Node* node) : _node(node) {}
    template <bool C = Const, class = std::enable_if_t<C>>
    MStlIteratorGraphEdgeGeneric(MStlIteratorGraphEdgeGeneric<false> const& other) : _node(other.GetElement())
    {
    }

    // The first element of the graph's list (null for an empty graph) / the end (null).
    static MStlIteratorGraphEdgeGeneric Begin(Graph* graph)
    {
        return MStlIteratorGraphEdgeGeneric(graph != nullptr ? graph->GetFirstEdge() : nullptr);
    }
    static MStlIteratorGraphEdgeGeneric End(Graph*) { return MStlIteratorGraphEdgeGeneric(); }

    Edge& operator*() const { return _node->element; }
    Edge* operator->() const { return &_node->element; }
    operator Edge*() const { return _node != nullptr ? &_node->element : nullptr; }
    operator Node*() const { return _node; }
    Node* GetElement() const { return _node; }

    MStlIteratorGraphEdgeGeneric& operator++()
    {
        _node = _node->next;
        return *this;
    }
    MStlIteratorGraphEdgeGeneric& operator--()
    {
        _node = _node->previous;
        return *this;
    }
    MStlIteratorGraphEdgeGeneric operator++(int)
    {
        MStlIteratorGraphEdgeGeneric old = *this;
        _node = _node->next;
        return old;
    }
    MStlIteratorGraphEdgeGeneric operator--(int)
    {
        MStlIteratorGraphEdgeGeneric old = *this;
        _node = _node->previous;
        return old;
    }
    friend bool operator==(MStlIteratorGraphEdgeGeneric const& a, MStlIteratorGraphEdgeGeneric const& b)
    {
        return a._node == b._node;
    }
    friend bool operator!=(MStlIteratorGraphEdgeGeneric const& a, MStlIteratorGraphEdgeGeneric const& b)
    {
        return a._node != b._node;
    }

private:
    Node* _node = nullptr;
};

using MStlIteratorGraphEdge = MStlIteratorGraphEdgeGeneric<false>;
using MStlIteratorGraphEdgeConst = MStlIteratorGraphEdgeGeneric<true>;

struct MStlIteratorStlEdgeTraits
{
    using Feature = MStlFeature;
    using Mesh = MStlBase;
    using Node = DLIST_ELEMENT<MStlGraphEdge>;
    using GraphIterator = MStlIteratorFeatureGraph;
};
struct MStlIteratorStlEdgeConstTraits
{
    using Feature = MStlFeature const;
    using Mesh = MStlBase const;
    using Node = DLIST_ELEMENT<MStlGraphEdge> const;
    using GraphIterator = MStlIteratorFeatureGraphConst;
};

// Walks every edge of every graph of a feature tree (always recursive): graphs in the order of the feature
// graph iterator, each graph's edges in list order; empty graphs are passed over. The end is a null edge.
template <class Derived, class Traits> class MStlIteratorStlEdgeGeneric
{
public:
    using Node = typename Traits::Node;
    using GraphIterator = typename Traits::GraphIterator;

    MStlIteratorStlEdgeGeneric() = default;

    // The first edge of the walk over the feature and its sub-features.
    static Derived Begin(typename Traits::Feature* feature)
    {
        Derived it;
        it._end = GraphIterator::End(feature, true);
        it._next = GraphIterator::Begin(feature, true);
        it._Search();
        return it;
    }
    // Begin over the mesh's graphs feature.
    static Derived Begin(typename Traits::Mesh* mesh) { return Begin(mesh->GetGraphsFeature()); }
    static Derived End(typename Traits::Feature* feature)
    {
        Derived it;
        it._next = it._end = GraphIterator::End(feature, true);
        return it;
    }
    static Derived End(typename Traits::Mesh* mesh) { return End(mesh->GetGraphsFeature()); }

    // The next edge (_GoToNextGraphEdge).
    Derived& operator++()
    {
        _node = _node->next;
        if (_node == nullptr)
            _Search();
        return static_cast<Derived&>(*this);
    }
    Derived operator++(int)
    {
        Derived old = static_cast<Derived&>(*this);
        ++*this;
        return old;
    }
    // The previous edge (_GoToPreviousGraphEdge); from the end the last edge of the walk.
    Derived& operator--()
    {
        if (_node != nullptr)
        {
            _node = _node->previous;
            if (_node != nullptr)
                return static_cast<Derived&>(*this);
            // _next stands after the graph of the old edge: step back over that graph.
            --_next;
        }
        // Step back to the graph before _next, passing over empty graphs.
        while (_node == nullptr && _next != GraphIterator::Begin(_end.GetRoot(), true))
        {
            --_next;
            _node = _next->GetLastEdge();
        }
        // _next stands on the graph of the current edge; keep it one graph further.
        if (_node != nullptr)
            ++_next;
        return static_cast<Derived&>(*this);
    }
    Derived operator--(int)
    {
        Derived old = static_cast<Derived&>(*this);
        --*this;
        return old;
    }

    Node* GetElement() const { return _node; }
    auto& operator*() const { return _node->element; }
    auto* operator->() const { return &_node->element; }
    operator Node*() const { return _node; }
    explicit operator bool() const { return _node != nullptr; }
    friend bool operator==(MStlIteratorStlEdgeGeneric const& a, MStlIteratorStlEdgeGeneric const& b)
    {
        return a._node == b._node;
    }
    friend bool operator!=(MStlIteratorStlEdgeGeneric const& a, MStlIteratorStlEdgeGeneric const& b)
    {
        return a._node != b._node;
    }

private:
    void _Search()
    {
        while (_node == nullptr && _next != _end)
        {
            _node = _next->GetFirstEdge();
            ++_next;
        }
    }

    Node* _node = nullptr;
    GraphIterator _next;
    GraphIterator _end;
};

class MStlIteratorStlEdge : public MStlIteratorStlEdgeGeneric<MStlIteratorStlEdge, MStlIteratorStlEdgeTraits>
{
};
class MStlIteratorStlEdgeConst
    : public MStlIteratorStlEdgeGeneric<MStlIteratorStlEdgeConst, MStlIteratorStlEdgeConstTraits>
{
};
