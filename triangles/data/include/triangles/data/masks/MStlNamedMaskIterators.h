#pragma once

#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"

#include <vector>

// Walks the named masks of class M in a list of the mesh's mask factory (the data list, or with Colour
// set the colour list), in registration order, skipping masks of other classes.
template <class M, bool Colour> class MStlIteratorNamedStlMask
{
public:
    using List = std::vector<IAmANamedStlMask*>;
    MStlIteratorNamedStlMask() = default;

    static MStlIteratorNamedStlMask Begin(MStlBase* mesh)
    {
        List const& list = _ListOf(mesh);
        MStlIteratorNamedStlMask it(list.data(), list.data() + list.size());
        it._Validate();
        return it;
    }
    static MStlIteratorNamedStlMask End(MStlBase* mesh)
    {
        List const& list = _ListOf(mesh);
        return MStlIteratorNamedStlMask(list.data() + list.size(), list.data() + list.size());
    }

    bool operator!=(MStlIteratorNamedStlMask const& o) const
    {
        return _current != o._current || _position != o._position || _end != o._end;
    }
    bool operator==(MStlIteratorNamedStlMask const& o) const { return !(*this != o); }
    operator M*() const { return _current; }
    M& operator*() const { return *_current; }
    M* operator->() const { return _current; }
    MStlIteratorNamedStlMask& operator++()
    {
        if (_position == _end)
            return *this;
        ++_position;
        _Validate();
        return *this;
    }
    MStlIteratorNamedStlMask operator++(int)
    {
        MStlIteratorNamedStlMask before = *this;
        ++*this;
        return before;
    }
    // Clears the current mask and moves to the first entry of the class at or after the position.
    void _Validate()
    {
        _current = nullptr;
        for (; _position != _end; ++_position)
            if ((_current = dynamic_cast<M*>(*_position)) != nullptr)
                return;
    }

private:
    MStlIteratorNamedStlMask(IAmANamedStlMask* const* position, IAmANamedStlMask* const* end)
        : _position(position), _end(end)
    {
    }
    static List const& _ListOf(MStlBase* mesh)
    {
        return Colour ? mesh->GetMaskFactory().GetColorMasks() : mesh->GetMaskFactory().GetDataMasks();
    }

    IAmANamedStlMask* const* _position = nullptr;
    IAmANamedStlMask* const* _end = nullptr;
    M* _current = nullptr;
};

template <class M> using MStlIteratorNamedStlDataMask = MStlIteratorNamedStlMask<M, false>;
template <class M> using MStlIteratorNamedStlColorMask = MStlIteratorNamedStlMask<M, true>;
