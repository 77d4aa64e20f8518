/*
 * Keeps an ordered chain of owned transforms that acts as their product, with the last element
 * reaching a point first. Elements enter as clones or as pointers whose ownership passes to the
 * stack, and an empty chain is the identity. Forward mapping walks the deque from back to front
 * and inverse mapping from front to back, so any change to the element order changes the result.
 */
#include "math/mathcore/MMTransformStack.h"

#include <cassert>
#include <memory>

MMTransformStack::MMTransformStack() = default;

MMTransformStack::MMTransformStack(MMTransformStack const& other) : MMTransform(other)
{
    PostAddStack(other);
}

MMTransformStack& MMTransformStack::operator=(MMTransformStack const& other)
{
    if (&other != this)
    {
        // Cloning into copy comes before the old elements are deleted, so an exception from Clone
        // leaves this stack unchanged. The takeover then empties copy, whose destructor has
        // nothing left to free.
        MMTransformStack copy(other);
        _DoMakeIdentity();
        PostAddStackTakeOverTransformations(copy);
    }
    return *this;
}

MMTransformStack::~MMTransformStack()
{
    _DoMakeIdentity();
}

void MMTransformStack::_DoMakeIdentity()
{
    for (MMTransform* t : _transforms)
        delete t;
    _transforms.clear();
}

MMTransformStack* MMTransformStack::Clone() const
{
    auto* copy = new MMTransformStack();
    copy->PostAddStack(*this);
    return copy;
}

bool MMTransformStack::ConvertToFloat16(float*) const
{
    return false;
}

bool MMTransformStack::ConvertToDouble16(double*) const
{
    return false;
}

void MMTransformStack::PreMultiply(MMTransform const& t)
{
    // The unique_ptr frees the clone if push_front throws; it lets go once the deque holds the
    // pointer.
    std::unique_ptr<MMTransform> copy(t.Clone());
    _transforms.push_front(copy.get());
    copy.release();
}

void MMTransformStack::PostMultiply(MMTransform const& t)
{
    std::unique_ptr<MMTransform> copy(t.Clone());
    _transforms.push_back(copy.get());
    copy.release();
}

void MMTransformStack::PostAddStack(MMTransformStack const& other)
{
    // Copy first: other may be this stack.
    const std::deque<MMTransform*> elements = other._transforms;
    for (MMTransform const* t : elements)
        PostMultiply(*t);
}

void MMTransformStack::PostAddStackTakeOverTransformations(MMTransformStack& other)
{
    assert(&other != this);
    if (&other == this)
        return;
    // The pointers change owner here: other is cleared without deleting, so that this stack alone
    // frees them.
    _transforms.insert(_transforms.end(), other._transforms.begin(), other._transforms.end());
    other._transforms.clear();
}

void MMTransformStack::SetFirst(MMTransform const& t)
{
    // The clone exists before the old front is deleted, so t may be the front element itself.
    SetFirst(t.Clone());
}

// Takes ownership of t. Passing the current front again is fine, but a pointer held at another
// position would end up deleted twice.
void MMTransformStack::SetFirst(MMTransform* t)
{
    if (_transforms.empty())
    {
        // Nothing to replace: the stack simply takes the transform.
        _transforms.push_front(t);
        return;
    }
    if (_transforms.front() != t)
        delete _transforms.front();
    _transforms.front() = t;
}

void MMTransformStack::SetLast(MMTransform const& t)
{
    SetLast(t.Clone());
}

void MMTransformStack::SetLast(MMTransform* t)
{
    if (_transforms.empty())
    {
        // Nothing to replace: the stack simply takes the transform.
        _transforms.push_back(t);
        return;
    }
    if (_transforms.back() != t)
        delete _transforms.back();
    _transforms.back() = t;
}

MMTransform const& MMTransformStack::operator[](int index) const
{
    assert(index >= 0 && static_cast<std::size_t>(index) < _transforms.size());
    return *_transforms[static_cast<std::size_t>(index)];
}

std::size_t MMTransformStack::GetSize() const
{
    return _transforms.size();
}

// Tests the elements, not their product: a non-identity A followed by its inverse gives false,
// while an empty stack gives true.
bool MMTransformStack::IsIdentity() const
{
    for (MMTransform const* t : _transforms)
    {
        if (!t->IsIdentity())
            return false;
    }
    return true;
}

bool MMTransformStack::_Equal(MMTransformStack const& other) const
{
    if (_transforms.size() != other._transforms.size())
        return false;
    for (std::size_t i = 0; i < _transforms.size(); ++i)
    {
        if (!(*_transforms[i] == *other._transforms[i]))
            return false;
    }
    return true;
}

bool MMTransformStack::Invert()
{
    // Invert copies first so that a failing element leaves the stack as it was.
    std::deque<std::unique_ptr<MMTransform>> inverted;
    // The inverse of A B is inverse(B) inverse(A), hence the backward walk: [A, B, C] becomes the
    // inverses of C, B, A in that order.
    for (auto it = _transforms.rbegin(); it != _transforms.rend(); ++it)
    {
        std::unique_ptr<MMTransform> copy((*it)->Clone());
        if (!copy->Invert())
            return false;
        inverted.push_back(std::move(copy));
    }
    _DoMakeIdentity();
    for (auto& t : inverted)
        _transforms.push_back(t.release());
    return true;
}

bool MMTransformStack::_Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const
{
    // Works in place on out, which is left partly transformed if an element fails. For [A, B] the
    // result is A(B(in)).
    out = in;
    for (auto it = _transforms.rbegin(); it != _transforms.rend(); ++it)
    {
        if (!(*it)->Transform(out, direction))
            return false;
    }
    return true;
}

bool MMTransformStack::_InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                         bool direction) const
{
    out = in;
    for (MMTransform const* t : _transforms)
    {
        if (!t->InverseTransform(out, direction))
            return false;
    }
    return true;
}
