#pragma once

#include "math/mathcore/MMTransform.h"

#include <cstddef>
#include <deque>
#include <vector>

// An ordered list of owned transforms applied one after the other. The stack E0 (front) ... En-1 (back)
// is the product E0 E1 ... En-1: a point is transformed by the back element first and by the front
// element last. An empty stack is the identity. Every transform stored from a reference is a Clone;
// the stack deletes its elements through their virtual destructors.
class MMTransformStack : public MMTransform
{
public:
    // The empty stack.
    MMTransformStack();
    // A deep copy.
    MMTransformStack(MMTransformStack const& other);
    MMTransformStack& operator=(MMTransformStack const& other);
    // Deletes every element.
    ~MMTransformStack() override;

    // A deep copy owned by the caller.
    MMTransformStack* Clone() const override;
    // A stack has no single matrix: false.
    bool ConvertToFloat16(float* matrix16) const override;
    bool ConvertToDouble16(double* matrix16) const override;

    // Pushes a clone at the front: t is applied after all others.
    void PreMultiply(MMTransform const& t);
    // Pushes a clone at the back: t is applied before all others.
    void PostMultiply(MMTransform const& t);
    // Pushes clones of other's elements at the back, in other's front-to-back order.
    void PostAddStack(MMTransformStack const& other);
    // Moves other's elements to the back of this stack in the same order and leaves other empty; this
    // stack owns them afterwards. other must not be this stack.
    void PostAddStackTakeOverTransformations(MMTransformStack& other);
    // Replaces the front element (deleting it) by a clone of t; an empty stack just takes the clone.
    void SetFirst(MMTransform const& t);
    // Replaces the front element (deleting it) by t and takes ownership of t, which must be heap memory
    // of a transform class; an empty stack just takes t.
    void SetFirst(MMTransform* t);
    // The same two forms for the back element.
    void SetLast(MMTransform const& t);
    void SetLast(MMTransform* t);
    // The stored element at index (front = 0), not a copy; index must be below GetSize().
    MMTransform const& operator[](int index) const;
    // The number of elements.
    std::size_t GetSize() const;

    // True when every element is an identity (an empty stack too).
    bool IsIdentity() const override;
    // Element-wise transform equality from the front; false for different lengths.
    bool _Equal(MMTransformStack const& other) const;
    // Reverses the order and inverts every element. All or nothing: when an element has no inverse the
    // result is false and the stack is left as it was. An empty stack stays the identity: true.
    bool Invert() override;

protected:
    // Back to front; false at the first failing element (out keeps the partial result).
    bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const override;
    // Inverse of each element from front to back; false at the first failure.
    bool _InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                           bool direction) const override;

private:
    // Deletes every element and empties the queue.
    void _DoMakeIdentity();

    std::deque<MMTransform*> _transforms;
};

// The product a b (b applied first) in its cheapest form: identities dropped, two matrices multiplied
// into one matrix, anything else one flattened stack. The result is new and owned by the caller.
MMTransform* Concat(MMTransform const& a, MMTransform const& b);

// The product a b as one transform. mayTakeA and mayTakeB, when they point to true, allow the function
// to take that input over: to use it as (part of) the result or delete it. The caller must own such an
// input on the heap and not use it as const elsewhere; when the function takes an input over it sets the
// caller's bool to false, and the caller must not delete it any more. A null pointer or false leaves the
// input untouched. isStack tells whether the result is a stack (or would be). With onlyIfSingle the
// function returns null instead of building a stack. Otherwise the result is owned by the caller.
MMTransform* _Concat(bool& isStack, MMTransform const& a, MMTransform const& b, bool* mayTakeA,
                     bool* mayTakeB, bool onlyIfSingle);

// The product extra v[0] v[1] ... v[n-1] as one new transform owned by the caller. When extra points to a
// transform the function takes it over and sets *extra to null. Identities are left out; v keeps
// ownership of its elements. Nothing left gives a new identity matrix.
MMTransform* Concat(std::vector<MMTransform*> const& v, MMTransform** extra);

// Equality of transforms of any kind: identity against anything by IsIdentity, matrices element-wise
// within 1.4901161193847656e-06, stacks element by element; a stack of one element compares as that
// element. Products are never multiplied out, and other kinds of transform are never equal.
bool operator==(MMTransform const& a, MMTransform const& b);
