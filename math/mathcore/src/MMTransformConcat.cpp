// Concatenation of transforms into their cheapest product, and equality of transforms of any kind.
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTransformStack.h"

#include <memory>

namespace
{

// Whether the caller lets the function take this input over.
bool MayTake(bool const* flag)
{
    // A null flag counts as a refusal, so callers who want to keep their inputs can pass nullptr.
    return flag != nullptr && *flag;
}

// The input itself when it may be taken over (the caller's flag is then cleared), else a clone.
MMTransform* TakeOrClone(MMTransform const& t, bool* mayTake)
{
    if (MayTake(mayTake))
    {
        *mayTake = false;
        // The caller's object becomes the result. The cleared flag tells the caller that it no
        // longer owns the object and must not delete it, so the flag may be set only for objects
        // created with new.
        return const_cast<MMTransform*>(&t);
    }
    return t.Clone();
}

// Same hand-over as TakeOrClone, but with the stack type kept so that elements can be added to the
// result.
MMTransformStack* TakeOrCopyStack(MMTransformStack const& s, bool* mayTake)
{
    if (MayTake(mayTake))
    {
        *mayTake = false;
        return const_cast<MMTransformStack*>(&s);
    }
    return s.Clone();
}

// Computes a times b and reuses one of the inputs if allowed, a before b. Since matrix products
// depend on the order, a is extended on its right and b on its left. One flag at most is cleared;
// the other input still belongs to its owner.
MMTransform* ConcatMatrices(MMTransformMatrix const& a, MMTransformMatrix const& b, bool* mayTakeA,
                            bool* mayTakeB)
{
    if (MayTake(mayTakeA))
    {
        *mayTakeA = false;
        auto* result = const_cast<MMTransformMatrix*>(&a);
        result->PostMultiply(b);
        return result;
    }
    if (MayTake(mayTakeB))
    {
        *mayTakeB = false;
        auto* result = const_cast<MMTransformMatrix*>(&b);
        result->PreMultiply(a);
        return result;
    }
    auto* result = new MMTransformMatrix(a);
    result->PostMultiply(b);
    return result;
}

// Appends t to the back of the stack: moved when it may be taken over, else cloned.
void AppendBack(MMTransformStack& stack, MMTransform const& t, bool* mayTake)
{
    if (MayTake(mayTake))
    {
        *mayTake = false;
        // The identity is a placeholder that makes room at the back. SetLast then replaces it with
        // t itself, which avoids a clone.
        stack.PostMultiply(MMTransformIdentity());
        stack.SetLast(const_cast<MMTransform*>(&t));
    }
    else
    {
        stack.PostMultiply(t);
    }
}

// Mirror image of AppendBack for the front end.
void PushFront(MMTransformStack& stack, MMTransform const& t, bool* mayTake)
{
    if (MayTake(mayTake))
    {
        *mayTake = false;
        stack.PreMultiply(MMTransformIdentity());
        stack.SetFirst(const_cast<MMTransform*>(&t));
    }
    else
    {
        stack.PreMultiply(t);
    }
}

} // namespace

// Returns a times b as a new or taken-over object that the caller owns. Cheap results are tried
// first: the other input if one is the identity, then a single matrix, and a stack last. A flag
// that is still true on return means the caller still owns that input. With onlyIfSingle set, a
// product that would need a stack is reported as null.
MMTransform* _Concat(bool& isStack, MMTransform const& a, MMTransform const& b, bool* mayTakeA,
                     bool* mayTakeB, bool onlyIfSingle)
{
    if (a.IsIdentity())
    {
        isStack = false;
        return TakeOrClone(b, mayTakeB);
    }
    if (b.IsIdentity())
    {
        isStack = false;
        return TakeOrClone(a, mayTakeA);
    }
    auto const* matrixA = dynamic_cast<MMTransformMatrix const*>(&a);
    auto const* matrixB = dynamic_cast<MMTransformMatrix const*>(&b);
    if (matrixA != nullptr && matrixB != nullptr)
    {
        isStack = false;
        return ConcatMatrices(*matrixA, *matrixB, mayTakeA, mayTakeB);
    }
    isStack = true;
    // This exit comes before either input is taken over, so both flags still hold and the caller
    // can try another way.
    if (onlyIfSingle)
        return nullptr;

    auto const* stackA = dynamic_cast<MMTransformStack const*>(&a);
    auto const* stackB = dynamic_cast<MMTransformStack const*>(&b);
    if (stackA != nullptr && stackB != nullptr)
    {
        MMTransformStack* result = TakeOrCopyStack(*stackA, mayTakeA);
        if (MayTake(mayTakeB))
        {
            *mayTakeB = false;
            // The elements move to the result and the emptied stack object is deleted here,
            // because its flag has just told the caller to let go of it.
            auto* other = const_cast<MMTransformStack*>(stackB);
            result->PostAddStackTakeOverTransformations(*other);
            delete other;
        }
        else
        {
            result->PostAddStack(*stackB);
        }
        return result;
    }
    if (stackA != nullptr)
    {
        MMTransformStack* result = TakeOrCopyStack(*stackA, mayTakeA);
        MMTransform const& back = (*result)[static_cast<int>(result->GetSize()) - 1];
        bool mayTakeBack = true; // the result stack owns its back element
        bool nestedIsStack = false;
        // Tries to melt b into the last element so that the stack does not grow. For a stack [M1,
        // S, M2] with matrices M1 and M2, a matrix b gives [M1, S, M2*b]. If no single transform
        // can hold the product, b's flag is still intact and b is appended.
        MMTransform* single = _Concat(nestedIsStack, back, b, &mayTakeBack, mayTakeB, true);
        if (single != nullptr)
            result->SetLast(single); // deletes the old back element unless it became the product
        else
            AppendBack(*result, b, mayTakeB);
        return result;
    }
    if (stackB != nullptr)
    {
        MMTransformStack* result = TakeOrCopyStack(*stackB, mayTakeB);
        MMTransform const& front = (*result)[0];
        bool mayTakeFront = true;
        bool nestedIsStack = false;
        // Same attempt at the other end: a stands to the left of the stack and can merge with the
        // first element alone.
        MMTransform* single = _Concat(nestedIsStack, a, front, mayTakeA, &mayTakeFront, true);
        if (single != nullptr)
            result->SetFirst(single);
        else
            PushFront(*result, a, mayTakeA);
        return result;
    }
    auto* result = new MMTransformStack();
    // b goes in first and a is then put before it, which leaves the order a, b.
    PushFront(*result, b, mayTakeB);
    PushFront(*result, a, mayTakeA);
    return result;
}

// Both inputs stay with the caller; the result is a separate object that the caller must delete.
MMTransform* Concat(MMTransform const& a, MMTransform const& b)
{
    bool isStack = false;
    return _Concat(isStack, a, b, nullptr, nullptr, false);
}

// Multiplies *extra and then the entries of v from left to right. *extra is consumed and its
// pointer set to null, while the entries of v stay the caller's. Null entries and identities are
// skipped, and if nothing remains the result is a fresh identity matrix. The caller owns the
// returned object.
MMTransform* Concat(std::vector<MMTransform*> const& v, MMTransform** extra)
{
    struct Item
    {
        // owned decides whether this function may change or delete the transform. Entries from v
        // are not owned.
        MMTransform* transform;
        bool owned;
    };
    std::vector<Item> items;
    if (extra != nullptr && *extra != nullptr)
    {
        MMTransform* taken = *extra;
        *extra = nullptr;
        if (taken->IsIdentity())
            delete taken;
        else
            items.push_back({taken, true});
    }
    for (MMTransform* t : v)
    {
        if (t != nullptr && !t->IsIdentity())
            items.push_back({t, false});
    }
    if (items.empty())
        return new MMTransformMatrix();

    // Multiply neighbouring matrices into one.
    std::vector<Item> merged;
    // [M1, M2, S, M3] shrinks to [M1*M2, S, M3] before the fold. Matrices separated by another
    // kind of transform must not be joined, as that would change the order of the product.
    for (Item const& item : items)
    {
        auto* matrix = dynamic_cast<MMTransformMatrix*>(item.transform);
        auto* previous = merged.empty() ? nullptr : dynamic_cast<MMTransformMatrix*>(merged.back().transform);
        if (matrix != nullptr && previous != nullptr)
        {
            // The matrix still belongs to the caller, so it is copied before being changed. This
            // also keeps a list that names the same matrix twice correct: the copy is multiplied
            // by the unchanged original.
            if (!merged.back().owned)
            {
                merged.back().transform = previous = new MMTransformMatrix(*previous);
                merged.back().owned = true;
            }
            previous->PostMultiply(*matrix);
            if (item.owned)
                delete item.transform;
        }
        else
        {
            merged.push_back(item);
        }
    }

    // Fold from the front.
    MMTransform* result = merged.front().transform;
    bool resultOwned = merged.front().owned;
    for (std::size_t i = 1; i < merged.size(); ++i)
    {
        // The flags are local copies. One that was true and comes back false means the product
        // took the object over, and deleting it would destroy part of the result.
        bool takeResult = resultOwned;
        bool takeNext = merged[i].owned;
        bool isStack = false;
        MMTransform* product = _Concat(isStack, *result, *merged[i].transform, &takeResult, &takeNext, false);
        if (resultOwned && takeResult)
            delete result; // an intermediate result the product did not take over
        if (merged[i].owned && takeNext)
            delete merged[i].transform;
        result = product;
        resultOwned = true;
    }
    // A single entry from v has gone through no product and is still the caller's, so a clone is
    // returned.
    return resultOwned ? result : result->Clone();
}

// Compares by kind first. The identity equals a matrix or stack that reports itself as identity,
// and a stack of one element is compared through that element. A longer stack does not equal a
// matrix even if its product would be the same, since the product is not formed.
bool operator==(MMTransform const& a, MMTransform const& b)
{
    auto const* identityA = dynamic_cast<MMTransformIdentity const*>(&a);
    auto const* matrixA = dynamic_cast<MMTransformMatrix const*>(&a);
    auto const* stackA = dynamic_cast<MMTransformStack const*>(&a);
    auto const* identityB = dynamic_cast<MMTransformIdentity const*>(&b);
    auto const* matrixB = dynamic_cast<MMTransformMatrix const*>(&b);
    auto const* stackB = dynamic_cast<MMTransformStack const*>(&b);
    if (identityA != nullptr)
    {
        if (identityB != nullptr)
            return true;
        if (matrixB != nullptr || stackB != nullptr)
            return b.IsIdentity();
        return false;
    }
    if (matrixA != nullptr)
    {
        if (matrixB != nullptr)
            return matrixA->_Equal(*matrixB);
        if (identityB != nullptr)
            return a.IsIdentity();
        if (stackB != nullptr && stackB->GetSize() == 1)
            return a == (*stackB)[0];
        return false;
    }
    if (stackA != nullptr)
    {
        if (identityB != nullptr)
            return a.IsIdentity();
        if (stackB != nullptr)
            return stackA->_Equal(*stackB);
        if (stackA->GetSize() == 1)
            return (*stackA)[0] == b;
        return false;
    }
    return false;
}
