/*
 * Checks the transform stack, a list of owned transforms that stands for their product, and the
 * Concat functions that build such products. The back element acts first, so a stack of a and b
 * maps p to a(b(p)), and the inverse runs from the front. Concat drops identities, multiplies
 * neighbouring matrices into one and falls back to a stack when a factor has no matrix. Ownership
 * is the other theme: inputs are cloned unless the caller offers them through a flag or an extra
 * pointer, and the result belongs to the caller.
 */
#include "TransformTestHelpers.h"

#include "math/mathcore/MMTransformStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace transform_test;

// A transform without a matrix, standing in for the field transforms: bends x into y by a factor.
class Shear : public MMTransform
{
public:
    explicit Shear(double k) : _k(k) {}
    MMTransform* Clone() const override { return new Shear(*this); }
    bool ConvertToFloat16(float*) const override { return false; }
    // Negating the factor is a full inverse because x is left alone: with 3, (1, 2, 3) goes to (1,
    // 5, 3), and -3 brings it back. A refusal must come before the sign changes.
    bool Invert() override
    {
        if (_k == 42.0)
            return false; // a shear that refuses to be inverted
        _k = -_k;
        return true;
    }
    bool IsIdentity() const override { return _k == 0.0; }
    // Lets a test read the factor after a downcast, since shears cannot be compared with ==.
    double K() const { return _k; }

protected:
    // There is no shift, so points and directions are treated alike. The new point is built in
    // full before it is assigned, which allows out and in to be the same object.
    bool _Transform(Vec& out, Vec const& in, bool) const override
    {
        out = Vec(in.x, in.y + _k * in.x, in.z);
        return true;
    }
    bool _InverseTransform(Vec& out, Vec const& in, bool) const override
    {
        out = Vec(in.x, in.y - _k * in.x, in.z);
        return true;
    }

private:
    double _k;
};

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(Vec(x, y, z));
    return m;
}

MMTransformMatrix Scale(double s)
{
    MMTransformMatrix m;
    m.MakeScale1D(s);
    return m;
}

// Maps p as a point. A failure is recorded but does not stop the test, and the value returned is
// then whatever the transform left in q.
Vec Apply(MMTransform const& t, Vec const& p)
{
    Vec q;
    EXPECT_TRUE(t.Transform(q, p, false));
    return q;
}

TEST(TransformStack, EmptyStackIsIdentity)
{
    MMTransformStack s;
    EXPECT_TRUE(s.IsIdentity());
    EXPECT_EQ(Apply(s, Vec(1, 2, 3)), Vec(1, 2, 3));
    Vec back;
    EXPECT_TRUE(s.InverseTransform(back, Vec(1, 2, 3), true));
    EXPECT_EQ(back, Vec(1, 2, 3));
    EXPECT_TRUE(s.Invert());
    EXPECT_EQ(s.GetSize(), 0u);
    float m[16];
    // Even an empty stack offers no matrix, although it acts as the identity.
    EXPECT_FALSE(s.ConvertToFloat16(m));
    double d[16];
    EXPECT_FALSE(s.ConvertToDouble16(d));
}

// The scale was added last and acts first: (1, 1, 1) becomes (2, 2, 2) and then (3, 2, 2).
TEST(TransformStack, BackElementIsAppliedFirst)
{
    MMTransformStack s;
    s.PostMultiply(Translation(1, 0, 0));
    s.PostMultiply(Scale(2));
    EXPECT_EQ(Apply(s, Vec(1, 1, 1)), Vec(3, 2, 2));
    Vec back;
    EXPECT_TRUE(s.InverseTransform(back, Vec(3, 2, 2), false));
    EXPECT_EQ(back, Vec(1, 1, 1));
    // PreMultiply adds at the front, so the shear acts last and turns (3, 2, 2) into (3, 2 + 3,
    // 2).
    s.PreMultiply(Shear(1));
    EXPECT_EQ(Apply(s, Vec(1, 1, 1)), Vec(3, 5, 2));
    EXPECT_FALSE(s.IsIdentity());
}

// The inverse of a product is the product of the inverses in reverse order, so both the elements
// and their sequence change. (3, 2, 2) is first shifted to (2, 2, 2) and then halved to (1, 1, 1).
TEST(TransformStack, InvertReversesAndInverts)
{
    MMTransformStack s;
    s.PostMultiply(Translation(1, 0, 0));
    s.PostMultiply(Scale(2));
    ASSERT_TRUE(s.Invert());
    ASSERT_EQ(s.GetSize(), 2u);
    EXPECT_TRUE(s[0] == Scale(0.5));
    EXPECT_TRUE(s[1] == Translation(-1, 0, 0));
    EXPECT_EQ(Apply(s, Vec(3, 2, 2)), Vec(1, 1, 1));

    // With three elements the middle one keeps its place but still has to be inverted, which is
    // easy to miss when the ends are swapped in pairs.
    MMTransformStack odd;
    odd.PostMultiply(Translation(1, 0, 0));
    odd.PostMultiply(Shear(3));
    odd.PostMultiply(Scale(4));
    const Vec p(1, 2, 3);
    const Vec q = Apply(odd, p);
    ASSERT_TRUE(odd.Invert());
    ExpectPointNear(Apply(odd, q), p, 1e-15);
}

// A failing element leaves the whole stack as it was.
TEST(TransformStack, FailedInvertChangesNothing)
{
    MMTransformStack s;
    s.PostMultiply(Translation(1, 0, 0));
    // The element that refuses sits between two that can be inverted, so one of them may already
    // have been processed when the failure shows up.
    s.PostMultiply(Shear(42));
    s.PostMultiply(Scale(2));
    const MMTransformStack before(s);
    EXPECT_FALSE(s.Invert());
    ASSERT_EQ(s.GetSize(), 3u);
    EXPECT_TRUE(s[0] == before[0]);
    EXPECT_TRUE(s[2] == before[2]);
    // The shear is checked through its factor, because == gives false for shears even when nothing
    // has changed.
    EXPECT_EQ(dynamic_cast<Shear const&>(s[1]).K(), 42.0);
    EXPECT_EQ(Apply(s, Vec(1, 1, 1)), Apply(before, Vec(1, 1, 1)));

    MMTransformStack singular;
    singular.PostMultiply(Scale(0));
    EXPECT_FALSE(singular.Invert());
}

TEST(TransformStack, FailingElementStopsTheTransform)
{
    MMTransformStack s;
    s.PostMultiply(Translation(0, 0, 1));
    s.PostMultiply(Scale(0));
    Vec out(9, 9, 9);
    // The translation is undone first, then the scale by 0 refuses. Only the return value is
    // checked; out has no promised content after a failure.
    EXPECT_FALSE(s.InverseTransform(out, Vec(1, 1, 1), false));
}

TEST(TransformStack, CopiesAreDeep)
{
    MMTransformStack s;
    s.PostMultiply(Translation(1, 0, 0));
    std::unique_ptr<MMTransformStack> clone(s.Clone());
    MMTransformStack copy(s);
    MMTransformStack assigned;
    // The target owns an element beforehand, which the assignment must replace and not keep in
    // front of the new ones.
    assigned.PostMultiply(Shear(5));
    assigned = s;
    // Changing the source afterwards shows whether a copy still shares its element: the source now
    // triples, while the copies must go on shifting by 1.
    s.SetFirst(Scale(3));
    EXPECT_EQ(Apply(s, Vec(1, 1, 1)), Vec(3, 3, 3));
    for (MMTransformStack const* other : {clone.get(), &copy, &assigned})
        EXPECT_EQ(Apply(*other, Vec(1, 1, 1)), Vec(2, 1, 1));
    // Releasing the old elements before copying would leave nothing to copy here.
    assigned = assigned;
    EXPECT_EQ(assigned.GetSize(), 1u);
}

TEST(TransformStack, AddingStacks)
{
    MMTransformStack a, b;
    a.PostMultiply(Translation(1, 0, 0));
    b.PostMultiply(Scale(2));
    b.PostMultiply(Translation(0, 1, 0));
    a.PostAddStack(b);
    EXPECT_EQ(a.GetSize(), 3u);
    EXPECT_EQ(b.GetSize(), 2u);
    // From the back: the origin moves to (0, 1, 0), is scaled to (0, 2, 0) and shifted to (1, 2,
    // 0).
    EXPECT_EQ(Apply(a, Vec(0, 0, 0)), Vec(1, 2, 0));
    // Source and target are the same list, so the number of elements to add must be settled before
    // the list starts to grow.
    a.PostAddStack(a); // doubling itself
    EXPECT_EQ(a.GetSize(), 6u);
    MMTransformStack c;
    // The elements change owner instead of being cloned, which is why b ends up empty.
    c.PostAddStackTakeOverTransformations(b);
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(Apply(c, Vec(0, 0, 0)), Vec(0, 2, 0));
}

TEST(TransformStack, ReplacingEnds)
{
    MMTransformStack s;
    s.PostMultiply(Translation(1, 0, 0));
    s.PostMultiply(Translation(0, 1, 0));
    // The pointer forms take ownership of the new object and the reference forms store a copy.
    // Either way the element that stood there is replaced.
    s.SetLast(new Shear(2));
    s.SetFirst(new MMTransformIdentity());
    EXPECT_EQ(Apply(s, Vec(1, 0, 0)), Vec(1, 2, 0));
    s.SetLast(Scale(5));
    EXPECT_EQ(Apply(s, Vec(1, 0, 0)), Vec(5, 0, 0));
    EXPECT_TRUE(s[0].IsIdentity());

    MMTransformStack empty;
    // An empty stack has no end to replace, so the transform becomes its first element.
    empty.SetLast(new Shear(1));
    ASSERT_EQ(empty.GetSize(), 1u);
    EXPECT_EQ(Apply(empty, Vec(1, 0, 0)), Vec(1, 1, 0));
    empty.SetFirst(Scale(2)); // now replaces the one element
    ASSERT_EQ(empty.GetSize(), 1u);
    EXPECT_EQ(Apply(empty, Vec(1, 0, 0)), Vec(2, 0, 0));
}

TEST(TransformStack, ConcatOfTwoMatricesIsOneMatrix)
{
    std::unique_ptr<MMTransform> product(Concat(Translation(1, 0, 0), Scale(2)));
    auto* matrix = dynamic_cast<MMTransformMatrix*>(product.get());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(Apply(*matrix, Vec(1, 1, 1)), Vec(3, 2, 2));
}

// The identity is recognised both as its own type and as a matrix with identity content. The
// result is a clone, not the input's address: shear lives on the stack and must not be deleted by
// the unique_ptr.
TEST(TransformStack, ConcatWithIdentityCopiesTheOther)
{
    const Shear shear(2);
    std::unique_ptr<MMTransform> a(Concat(MMTransformIdentity(), shear));
    ASSERT_NE(dynamic_cast<Shear*>(a.get()), nullptr);
    EXPECT_NE(a.get(), &shear);
    std::unique_ptr<MMTransform> b(Concat(shear, MMTransformMatrix()));
    ASSERT_NE(dynamic_cast<Shear*>(b.get()), nullptr);
}

TEST(TransformStack, ConcatOfMatrixAndOtherIsAStackOfClones)
{
    const MMTransformMatrix t = Translation(1, 0, 0);
    const Shear shear(2);
    std::unique_ptr<MMTransform> product(Concat(t, shear));
    auto* stack = dynamic_cast<MMTransformStack*>(product.get());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetSize(), 2u);
    EXPECT_NE(dynamic_cast<MMTransformMatrix const*>(&(*stack)[0]), nullptr);
    EXPECT_NE(dynamic_cast<Shear const*>(&(*stack)[1]), nullptr);
    // The shear is at the back and acts first: (1, 0, 0) becomes (1, 2, 0) and then (2, 2, 0).
    EXPECT_EQ(Apply(*stack, Vec(1, 0, 0)), Vec(2, 2, 0));
}

TEST(TransformStack, ConcatMergesMatricesIntoStackEnds)
{
    MMTransformStack s;
    s.PostMultiply(Shear(1));
    s.PostMultiply(Translation(1, 0, 0));
    std::unique_ptr<MMTransform> right(Concat(s, Scale(2)));
    auto* stack = dynamic_cast<MMTransformStack*>(right.get());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetSize(), 2u); // the scale went into the back matrix
    // The merged matrix takes (1, 0, 0) to (3, 0, 0), and the shear then adds 3 to y.
    EXPECT_EQ(Apply(*stack, Vec(1, 0, 0)), Vec(3, 3, 0));
    std::unique_ptr<MMTransform> left(Concat(Scale(2), *stack));
    stack = dynamic_cast<MMTransformStack*>(left.get());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetSize(), 3u); // the front is a shear: pushed in front
    EXPECT_EQ(Apply(*stack, Vec(1, 0, 0)), Vec(6, 6, 0));
    // Where the two copies meet, a translation stands next to a shear, so nothing can be merged
    // and 2 + 2 elements remain.
    std::unique_ptr<MMTransform> both(Concat(s, s));
    EXPECT_EQ(dynamic_cast<MMTransformStack&>(*both).GetSize(), 4u);
    EXPECT_EQ(s.GetSize(), 2u); // inputs untouched
}

TEST(TransformStack, ConcatTakingInputsOver)
{
    // Two matrices, a taken over: the product is a itself.
    auto* a = new MMTransformMatrix(Translation(1, 0, 0));
    // The take flags work both ways: true offers the object, and the call clears the flag once it
    // has taken it. isStack starts with the opposite of the expected answer, so a call that never
    // writes it would be noticed.
    bool takeA = true, takeB = false, isStack = true;
    const MMTransformMatrix b = Scale(2);
    std::unique_ptr<MMTransform> product(_Concat(isStack, *a, b, &takeA, &takeB, false));
    EXPECT_FALSE(isStack);
    EXPECT_FALSE(takeA);
    // From here on product owns a, so the test must not delete it as well.
    EXPECT_EQ(product.get(), a);
    EXPECT_EQ(Apply(*product, Vec(1, 1, 1)), Vec(3, 2, 2));

    // Two stacks, b taken over: b's elements are moved and b is deleted.
    auto* sa = new MMTransformStack();
    sa->PostMultiply(Shear(1));
    auto* sb = new MMTransformStack();
    sb->PostMultiply(Shear(2));
    takeA = false;
    takeB = true;
    std::unique_ptr<MMTransform> joined(_Concat(isStack, *sa, *sb, &takeA, &takeB, false));
    EXPECT_TRUE(isStack);
    EXPECT_FALSE(takeB);
    // The first stack was not offered, so the result is a different object and the test still has
    // to delete sa itself.
    EXPECT_NE(joined.get(), sa);
    EXPECT_EQ(sa->GetSize(), 1u); // not taken over: untouched
    EXPECT_EQ(dynamic_cast<MMTransformStack&>(*joined).GetSize(), 2u);
    delete sa;

    // Only a single product wanted: none for a shear and a matrix.
    bool t1 = true, t2 = true;
    Shear shear(1);
    // With the last argument true the call returns null when the product does not fit into one
    // matrix. Flags that are still set mean that the caller keeps both inputs, which matters here
    // since shear is a local object.
    EXPECT_EQ(_Concat(isStack, shear, b, &t1, &t2, true), nullptr);
    EXPECT_TRUE(isStack);
    EXPECT_TRUE(t1);
    EXPECT_TRUE(t2);
}

// Every input that may be taken over ends up inside the result itself, not as a clone, and its flag is
// cleared; the products stay a * b.
TEST(TransformStack, ConcatTakesOverEachKindOfInput)
{
    bool isStack = true;
    {
        // An identity in front: the result is b itself.
        const MMTransformIdentity identity;
        auto* b = new Shear(3);
        bool takeA = false, takeB = true;
        std::unique_ptr<MMTransform> product(_Concat(isStack, identity, *b, &takeA, &takeB, false));
        // Comparing addresses shows that the object itself was passed on; a clone would behave the
        // same.
        EXPECT_EQ(product.get(), b);
        EXPECT_FALSE(takeB);
        EXPECT_FALSE(isStack);
    }
    {
        // Two matrices, only b taken over: b is multiplied by a from the left.
        const MMTransformMatrix a = Translation(1, 0, 0);
        auto* b = new MMTransformMatrix(Scale(2));
        bool takeA = false, takeB = true;
        std::unique_ptr<MMTransform> product(_Concat(isStack, a, *b, &takeA, &takeB, false));
        EXPECT_EQ(product.get(), b);
        EXPECT_FALSE(takeB);
        EXPECT_FALSE(isStack);
        // b now holds a * b, so the scale still acts first although b is the object that was
        // changed.
        EXPECT_EQ(Apply(*product, Vec(1, 1, 1)), Vec(3, 2, 2));
    }
    {
        // A stack and a shear that cannot join its back element: the shear is moved to the back.
        MMTransformStack a;
        a.PostMultiply(Shear(1));
        auto* b = new Shear(2);
        bool takeA = false, takeB = true;
        std::unique_ptr<MMTransform> product(_Concat(isStack, a, *b, &takeA, &takeB, false));
        auto* stack = dynamic_cast<MMTransformStack*>(product.get());
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->GetSize(), 2u);
        EXPECT_EQ(&(*stack)[1], b);
        EXPECT_FALSE(takeB);
        EXPECT_TRUE(isStack);
        // The stack a was not offered, so the result works on a clone of it and its length stays
        // 1.
        EXPECT_EQ(a.GetSize(), 1u);
        // The moved shear acts first and gives (1, 2, 0); the one in front then adds 1 to y.
        EXPECT_EQ(Apply(*product, Vec(1, 0, 0)), Vec(1, 3, 0));
    }
    {
        // Neither a stack, both taken over: a new stack of the two objects themselves, a in front.
        auto* a = new MMTransformMatrix(Translation(1, 0, 0));
        auto* b = new Shear(2);
        bool takeA = true, takeB = true;
        std::unique_ptr<MMTransform> product(_Concat(isStack, *a, *b, &takeA, &takeB, false));
        auto* stack = dynamic_cast<MMTransformStack*>(product.get());
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->GetSize(), 2u);
        EXPECT_EQ(&(*stack)[0], a);
        EXPECT_EQ(&(*stack)[1], b);
        EXPECT_FALSE(takeA);
        EXPECT_FALSE(takeB);
        EXPECT_EQ(Apply(*product, Vec(1, 0, 0)), Vec(2, 2, 0));
    }
}

TEST(TransformStack, ConcatOfAList)
{
    const MMTransformMatrix t = Translation(1, 0, 0);
    const MMTransformMatrix s = Scale(2);
    const MMTransformIdentity id;
    Shear shear(1);
    // The casts are there only because the list holds non-const pointers. The transforms must not
    // be changed: t appears twice, and a merge written into it would spoil its second use and the
    // check at the end.
    std::vector<MMTransform*> v{const_cast<MMTransformMatrix*>(&t), const_cast<MMTransformIdentity*>(&id),
                                const_cast<MMTransformMatrix*>(&s), &shear,
                                const_cast<MMTransformMatrix*>(&t)};
    // The extra transform goes in front of the list and is handed over for good: the call sets the
    // pointer to null.
    MMTransform* extra = new MMTransformMatrix(Translation(0, 0, 5));
    std::unique_ptr<MMTransform> product(Concat(v, &extra));
    EXPECT_EQ(extra, nullptr);
    // extra t s shear t applied to (1, 0, 0): t -> (2,0,0), shear -> (2,2,0), s -> (4,4,0), t -> (5,4,0),
    // extra -> (5,4,5).
    EXPECT_EQ(Apply(*product, Vec(1, 0, 0)), Vec(5, 4, 5));
    auto* stack = dynamic_cast<MMTransformStack*>(product.get());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetSize(), 3u); // [extra t s], shear, t

    std::vector<MMTransform*> identities{const_cast<MMTransformIdentity*>(&id)};
    MMTransform* idExtra = new MMTransformIdentity();
    // With nothing but identities the result is an identity matrix instead of a null pointer, and
    // the extra transform is consumed even though it adds nothing.
    std::unique_ptr<MMTransform> none(Concat(identities, &idExtra));
    EXPECT_EQ(idExtra, nullptr);
    ASSERT_NE(dynamic_cast<MMTransformMatrix*>(none.get()), nullptr);
    EXPECT_TRUE(none->IsIdentity());

    std::vector<MMTransform*> one{&shear};
    // Null means that there is no extra transform to put in front.
    std::unique_ptr<MMTransform> single(Concat(one, nullptr));
    EXPECT_NE(single.get(), &shear); // a clone
    EXPECT_NE(dynamic_cast<Shear*>(single.get()), nullptr);

    std::vector<MMTransform*> matrices{const_cast<MMTransformMatrix*>(&t),
                                       const_cast<MMTransformMatrix*>(&s)};
    std::unique_ptr<MMTransform> merged(Concat(matrices, nullptr));
    ASSERT_NE(dynamic_cast<MMTransformMatrix*>(merged.get()), nullptr);
    EXPECT_EQ(Apply(*merged, Vec(1, 1, 1)), Vec(3, 2, 2));
    EXPECT_EQ(Apply(t, Vec(0, 0, 0)), Vec(1, 0, 0)); // v's matrices untouched
}

// Equality looks at what two transforms are made of, not at whether they map points alike, and
// gives the same answer from both sides.
TEST(TransformStack, EqualityOfKinds)
{
    const MMTransformIdentity id;
    const MMTransformMatrix zeroShift = Translation(0, 0, 0);
    EXPECT_TRUE(id == zeroShift);
    EXPECT_TRUE(zeroShift == id);

    MMTransformMatrix nearly;
    // The first element is off by rounding, so the matrix is tagged as a translation and does not
    // count as the identity. Compared element by element with an identity matrix it is within
    // tolerance and therefore equal.
    const std::array<double, 16> rows = {1 + 1e-15, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    nearly.MakeFromDouble16(rows.data());
    EXPECT_FALSE(id == nearly);
    EXPECT_FALSE(nearly == id);
    EXPECT_TRUE(nearly == MMTransformMatrix());

    MMTransformStack one;
    one.PostMultiply(Translation(1, 2, 3));
    // A stack with one element is compared through that element, so it can equal a plain matrix.
    EXPECT_TRUE(one == Translation(1, 2, 3));
    EXPECT_TRUE(Translation(1, 2, 3) == one);
    EXPECT_FALSE(one == Translation(1, 2, 4));

    MMTransformStack two;
    two.PostMultiply(Translation(1, 0, 0));
    two.PostMultiply(Scale(2));
    MMTransformMatrix product = Translation(1, 0, 0);
    product.PostMultiply(Scale(2));
    // Both map points in the same way, yet a stack of two elements does not equal the single
    // matrix of their product.
    EXPECT_FALSE(two == product);
    EXPECT_FALSE(product == two);
    EXPECT_TRUE(two == MMTransformStack(two));
    EXPECT_FALSE(two == one);
    MMTransformStack otherScale;
    otherScale.PostMultiply(Translation(1, 0, 0));
    otherScale.PostMultiply(Scale(3));
    EXPECT_FALSE(two == otherScale) << "same length, one element differs";
    MMTransformStack swapped;
    swapped.PostMultiply(Scale(2));
    swapped.PostMultiply(Translation(1, 0, 0));
    EXPECT_FALSE(two == swapped) << "the same elements in the other order";

    MMTransformStack empty;
    EXPECT_TRUE(empty == id);
    EXPECT_TRUE(id == empty);
    const Shear shear(1);
    // A shear has no matrix to compare, so the answer is false even for an object and itself.
    EXPECT_FALSE(shear == shear);
    EXPECT_FALSE(id == shear);
}

} // namespace
