/*
 * Walks the feature tree of a mesh in pre-order, parent before children, and lists the surfaces
 * and points found there. Instead of recursion, the feature iterators keep the child index of the
 * current feature and a stack of its ancestors' indexes; both must change together on each step
 * down or up. MStlIteratorFeatureSurface takes the root's own surfaces first, then lets a feature
 * iterator lead it through the descendants. An iterator at its end has a null _current.
 */
#include "triangles/data/topology/MStlTopologyIterators.h"

#include "triangles/data/mesh/MStlBase.h"

// _stack is a unique_ptr made on the first descent, so a copy gets its own vector and can step
// without moving the other.
MStlIteratorFeatureFeatureConst::MStlIteratorFeatureFeatureConst(MStlIteratorFeatureFeatureConst const& other)
    : _current(other._current), _root(other._root), _index(other._index),
      _stack(other._stack ? std::make_unique<std::vector<unsigned long>>(*other._stack) : nullptr),
      _recursive(other._recursive)
{
}

MStlIteratorFeatureFeatureConst& MStlIteratorFeatureFeatureConst::operator=(
    MStlIteratorFeatureFeatureConst const& other)
{
    if (this == &other)
        return *this;
    _current = other._current;
    _root = other._root;
    _index = other._index;
    _stack = other._stack ? std::make_unique<std::vector<unsigned long>>(*other._stack) : nullptr;
    _recursive = other._recursive;
    return *this;
}

// The root itself isn't visited: the walk starts at its first child, and a null or childless root
// gives an iterator already at its end.
MStlIteratorFeatureFeatureConst MStlIteratorFeatureFeatureConst::Begin(MStlFeature const* root,
                                                                       bool recursive)
{
    MStlIteratorFeatureFeatureConst it;
    it._recursive = recursive;
    it._root = root;
    if (root != nullptr && root->GetNumFeatures(false) > 0)
        it._current = root->GetFeature(0);
    return it;
}

void MStlIteratorFeatureFeatureConst::_Increment()
{
    if (_current == nullptr)
        return;
    MStlBase const* mesh = _current->GetStl();
    // The curves feature ends the walk, even if it has children or later siblings.
    if (mesh != nullptr && mesh->GetCurvesFeature() == _current)
    {
        _current = nullptr;
        _index = 0;
        return;
    }
    if (_recursive && _current->GetNumFeatures(false) > 0)
    {
        if (!_stack)
            _stack = std::make_unique<std::vector<unsigned long>>();
        _stack->push_back(_index);
        _index = 0;
        _current = _current->GetFeature(0);
        return;
    }
    MStlFeature const* parent = _current->GetParentFeature();
    if (parent != nullptr && _index + 1 < parent->GetNumFeatures(false))
    {
        _current = parent->GetFeature(++_index);
        return;
    }
    // Climbs until an ancestor has another sibling. With A (children A1, A2) and B under the root,
    // A2 is the last child, so 0 is popped, the walk is back on A, and index 1 gives B. An empty
    // stack means the top level is used up, which keeps the climb below the root.
    while (_stack && !_stack->empty())
    {
        unsigned long const popped = _stack->back();
        _stack->pop_back();
        _current = _current->GetParentFeature();
        MStlFeature const* up = _current->GetParentFeature();
        if (up != nullptr && popped + 1 < up->GetNumFeatures(false))
        {
            _index = popped + 1;
            _current = up->GetFeature(_index);
            return;
        }
    }
    _current = nullptr;
    _index = 0;
}

void MStlIteratorFeatureFeatureConst::_Decrement()
{
    // The end holds no position to step back from, so the walk is replayed from the start and its
    // last stop kept. This costs a full pass.
    if (_current == nullptr)
    {
        MStlIteratorFeatureFeatureConst walk = Begin(_root, _recursive);
        MStlIteratorFeatureFeatureConst last = walk;
        while (!walk.IsEnd())
        {
            last = walk;
            walk._Increment();
        }
        *this = last;
        return;
    }
    // The predecessor is the last, deepest descendant of the sibling before: from B, with A (A1,
    // A2) ahead of it, that's A2.
    if (_index > 0)
    {
        MStlFeature const* parent = _current->GetParentFeature();
        _current = parent->GetFeature(--_index);
        while (_recursive && _current->GetNumFeatures(false) > 0)
        {
            if (!_stack)
                _stack = std::make_unique<std::vector<unsigned long>>();
            _stack->push_back(_index);
            _index = _current->GetNumFeatures(false) - 1;
            _current = _current->GetFeature(_index);
        }
        return;
    }
    // A first child comes directly after its parent, so the way back is one level up.
    if (_recursive && _stack && !_stack->empty())
    {
        _index = _stack->back();
        _stack->pop_back();
        _current = _current->GetParentFeature();
        return;
    }
    *this = Begin(_root, _recursive);
}

MStlIteratorFeatureSurface MStlIteratorFeatureSurface::Begin(MStlFeature const* feature, bool recursive)
{
    MStlIteratorFeatureSurface it;
    it._recursive = recursive;
    it._root = feature;
    it._current = feature;
    if (feature == nullptr)
        return it;
    if (feature->GetNumSurfaces(false) == 0)
    {
        it._index = 0;
        // Standing before the first own surface: the increment looks further.
        it._index = static_cast<unsigned long>(-1);
        // The index wraps from the largest unsigned value to 0, which isn't below a count of 0, so
        // the search goes on to the descendants, or to the end when not recursive.
        it._Increment();
        if (it._current == feature)
            it._index = 0;
    }
    return it;
}

// The root and the recursion flag are kept because _Decrement searches from them.
MStlIteratorFeatureSurface MStlIteratorFeatureSurface::End(MStlFeature const* feature, bool recursive)
{
    MStlIteratorFeatureSurface it;
    it._recursive = recursive;
    it._root = feature;
    it._walker = MStlIteratorFeatureFeatureConst();
    return it;
}

void MStlIteratorFeatureSurface::_End()
{
    _current = nullptr;
    _index = 0;
    _walker = MStlIteratorFeatureFeatureConst();
}

void MStlIteratorFeatureSurface::_Increment()
{
    if (_current == nullptr)
        return;
    ++_index;
    if (_index < _current->GetNumSurfaces(false))
        return;
    if (!_recursive)
    {
        _End();
        return;
    }
    // While _current isn't the root, _walker stands on the same feature. It is started on leaving
    // the root and just moved on after that.
    if (_current == _root)
        _walker = MStlIteratorFeatureFeatureConst::Begin(_root, true);
    else
        _walker._Increment();
    while (!_walker.IsEnd() && _walker.GetFeature()->GetNumSurfaces(false) == 0)
        _walker._Increment();
    if (_walker.IsEnd())
    {
        _End();
        return;
    }
    _current = _walker.GetFeature();
    _index = 0;
}

void MStlIteratorFeatureSurface::_Decrement()
{
    if (_current != nullptr && _index > 0)
    {
        --_index;
        return;
    }
    MStlIteratorFeatureSurface const begin = Begin(_root, _recursive);
    if (_current != nullptr && *this == begin)
        return;
    if (_recursive)
    {
        if (_current == nullptr)
        {
            _walker = MStlIteratorFeatureFeatureConst::Begin(_root, true);
            MStlIteratorFeatureFeatureConst last;
            bool any = false;
            for (auto w = _walker; !w.IsEnd(); w._Increment())
            {
                last = w;
                any = true;
            }
            if (any)
                _walker = last;
            else
                _walker = MStlIteratorFeatureFeatureConst();
        }
        else if (_current != _root)
        {
            // Stepped back from the first feature, the walker would stay there; from its end, it
            // would jump to the last. So the first feature is tested for beforehand, and an ended
            // walker means falling back to the root's own surfaces.
            MStlIteratorFeatureFeatureConst const first = MStlIteratorFeatureFeatureConst::Begin(_root, true);
            if (_walker == first)
                _walker = MStlIteratorFeatureFeatureConst();
            else
                _walker._Decrement();
        }
        else
            _walker = MStlIteratorFeatureFeatureConst();
        MStlIteratorFeatureFeatureConst const first = MStlIteratorFeatureFeatureConst::Begin(_root, true);
        while (!_walker.IsEnd() && _walker.GetFeature()->GetNumSurfaces(false) == 0)
        {
            if (_walker == first)
            {
                _walker = MStlIteratorFeatureFeatureConst();
                break;
            }
            _walker._Decrement();
        }
        if (!_walker.IsEnd())
        {
            _current = _walker.GetFeature();
            _index = _current->GetNumSurfaces(false) - 1;
            return;
        }
    }
    if (_root != nullptr && _root->GetNumSurfaces(false) > 0)
    {
        _current = _root;
        _index = _root->GetNumSurfaces(false) - 1;
        return;
    }
    *this = begin;
}

MStlIteratorStlFeature::MStlIteratorStlFeature(MStlBase const* mesh)
    : _mesh(mesh), _current(mesh->GetMainFeature())
{
}

// The main feature itself is the first stop, and the curves feature follows its whole tree. With
// one child A under main, the climb from A pops 0, returns to main, finds the stack empty and
// moves to the curves feature; the next step ends the walk.
void MStlIteratorStlFeature::_Increment()
{
    if (_current == nullptr)
        return;
    if (_current == _mesh->GetCurvesFeature())
    {
        _current = nullptr;
        _index = 0;
        return;
    }
    if (_current->GetNumFeatures(false) > 0)
    {
        _stack.push_back(_index);
        _index = 0;
        _current = _current->GetFeature(0);
        return;
    }
    while (true)
    {
        MStlFeature* parent = _current->GetParentFeature();
        if (parent == nullptr || _stack.empty())
        {
            _current = _mesh->GetCurvesFeature();
            _index = 0;
            _stack.clear();
            return;
        }
        if (_index + 1 < parent->GetNumFeatures(false))
        {
            _current = parent->GetFeature(++_index);
            return;
        }
        _index = _stack.back();
        _stack.pop_back();
        _current = parent;
    }
}

// Collects each point once without a search: all corners are marked 1, then a point is taken at
// its first mark and reset to 0. Two triangles with a common edge have 6 corners but give 4
// points. Earlier status bytes are overwritten, and the surface's points end at 0.
MStlContainerSurfacePoint::MStlContainerSurfacePoint(MStlSurface const* surface)
{
    for (auto const* node = surface->GetBeginTriangleConst(); node != nullptr; node = node->next)
        for (int k = 0; k < 3; ++k)
            node->element.GetPoint(k)->SetStatusByte(1);
    for (auto const* node = surface->GetBeginTriangleConst(); node != nullptr; node = node->next)
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint* p = node->element.GetPoint(k);
            if (p->GetStatusByte() == 1)
            {
                _points.push_back(p);
                p->SetStatusByte(0);
            }
        }
}
