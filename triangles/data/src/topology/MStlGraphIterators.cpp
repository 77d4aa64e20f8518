/*
 * Walks the graphs of a feature and, if asked, of its sub-features, giving a feature's own graphs
 * before those of its children. The state is the current feature, the graph index in it, its
 * position among its siblings and a path with the positions of its ancestors below the root. The
 * end stands on the root with an index equal to its graph count, and both directions of the walk
 * start from or return to that form.
 */
#include "triangles/data/topology/MStlGraphIterators.h"

#include "triangles/data/mesh/MStlBase.h"

namespace
{
// Signed, because the backward walk uses a graph index of -1 for "before the first graph".
int NumGraphs(MStlFeature const* feature)
{
    return static_cast<int>(feature->GetNumGraphs(false));
}
} // namespace

template <bool Const>
MStlIteratorFeatureGraphGeneric<Const> MStlIteratorFeatureGraphGeneric<Const>::Begin(Feature* feature,
                                                                                     bool recursive)
{
    // The end's root and mode, standing before the root's first graph.
    MStlIteratorFeatureGraphGeneric it = End(feature, recursive);
    if (feature == nullptr)
        return it;
    it._graphIndex = 0;
    // Stays put if the root has a graph; otherwise it moves to the first graph below, or to the
    // end when there is none.
    it._MoveForward();
    return it;
}

template <bool Const>
MStlIteratorFeatureGraphGeneric<Const> MStlIteratorFeatureGraphGeneric<Const>::End(Feature* feature,
                                                                                   bool recursive)
{
    MStlIteratorFeatureGraphGeneric it;
    it._recursive = recursive;
    // Without a feature, begin and end are the same default iterator, so the walk is empty.
    if (feature == nullptr)
        return it;
    it._root = it._current = feature;
    it._graphIndex = NumGraphs(feature);
    return it;
}

template <bool Const>
MStlIteratorFeatureGraphGeneric<Const> MStlIteratorFeatureGraphGeneric<Const>::Begin(
    std::conditional_t<Const, MStlBase const, MStlBase>* mesh)
{
    return Begin(mesh != nullptr ? mesh->GetGraphsFeature() : nullptr, true);
}

template <bool Const>
MStlIteratorFeatureGraphGeneric<Const> MStlIteratorFeatureGraphGeneric<Const>::End(
    std::conditional_t<Const, MStlBase const, MStlBase>* mesh)
{
    return End(mesh != nullptr ? mesh->GetGraphsFeature() : nullptr, true);
}

template <bool Const>
MStlIteratorFeatureGraphGeneric<Const>& MStlIteratorFeatureGraphGeneric<Const>::operator++()
{
    ++_graphIndex;
    _MoveForward();
    return *this;
}

// Example: the root has one graph and the children A, without graphs, and B, with one. From the
// root's graph the walk enters A, finds nothing, steps to its sibling B and stops at graph 0. The
// next step climbs back to the root and ends there.
template <bool Const> void MStlIteratorFeatureGraphGeneric<Const>::_MoveForward()
{
    if (_current == nullptr)
        return;
    // After a climb the finished feature's sub-features are done: look for a sibling, not a child.
    bool descend = true;
    while (_graphIndex >= NumGraphs(_current))
    {
        if (descend && _recursive && _current->GetNumFeatures(false) > 0)
        {
            // The root has no position of its own, so nothing is saved when leaving it for a
            // child.
            if (_current != _root)
                _path.push_back(_position);
            _current = _current->GetFeature(0);
            _position = 0;
            _graphIndex = 0;
            continue;
        }
        if (_current == _root)
        {
            // Restores the exact form that End builds, so that the comparison with it succeeds.
            _graphIndex = NumGraphs(_root);
            _position = 0;
            return;
        }
        Feature* parent = _current->GetParentFeature();
        if (_position + 1 < parent->GetNumFeatures(false))
        {
            _current = parent->GetFeature(++_position);
            _graphIndex = 0;
            descend = true;
            continue;
        }
        _current = parent;
        // The parent's graphs were given before its children; a full index keeps them from being
        // repeated.
        _graphIndex = NumGraphs(parent);
        if (parent != _root && !_path.empty())
        {
            _position = _path.back();
            _path.pop_back();
        }
        else
            _position = 0;
        descend = false;
    }
}

template <bool Const> void MStlIteratorFeatureGraphGeneric<Const>::_DescendToLast()
{
    while (_recursive && _current->GetNumFeatures(false) > 0)
    {
        if (_current != _root)
            _path.push_back(_position);
        _position = _current->GetNumFeatures(false) - 1;
        _current = _current->GetFeature(_position);
    }
    // Gives -1 for a feature without graphs, which makes operator-- go on searching backwards.
    _graphIndex = NumGraphs(_current) - 1;
}

template <bool Const>
MStlIteratorFeatureGraphGeneric<Const>& MStlIteratorFeatureGraphGeneric<Const>::operator--()
{
    if (_current == nullptr)
        return *this;
    // The search may already have moved through several features before it finds that no graph
    // lies in front.
    MStlIteratorFeatureGraphGeneric const saved = *this;
    if (_current == _root && _graphIndex >= NumGraphs(_root))
        _DescendToLast();
    else
        --_graphIndex;
    while (_graphIndex < 0)
    {
        if (_current == _root)
        {
            // Before the first graph of the walk: stay on the first graph.
            *this = saved;
            return *this;
        }
        Feature* parent = _current->GetParentFeature();
        if (_position > 0)
        {
            _current = parent->GetFeature(--_position);
            _DescendToLast();
            continue;
        }
        _current = parent;
        if (parent != _root && !_path.empty())
        {
            _position = _path.back();
            _path.pop_back();
        }
        else
            _position = 0;
        // Going backwards, a parent's own graphs come after all its children, starting with the
        // last.
        _graphIndex = NumGraphs(parent) - 1;
    }
    return *this;
}

// The member templates are defined here, so other sources can link only against these two forms.
template class MStlIteratorFeatureGraphGeneric<false>;
template class MStlIteratorFeatureGraphGeneric<true>;
