/*
 * Exercises the deferred handshake between a validity field and the bits registered with it. A bit
 * starts out not valid, SetValidated sets it, and Invalidate on the field leaves a pending mark
 * that the next read or validation of one bit hands to the others. Order therefore matters: the
 * tests mark the field, touch one bit, then read another. Multi bits, copies and destruction in
 * either order build on that.
 */
#include "triangles/data/mesh/MValidity.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Validity, NewBitIsInvalidUntilValidatedAndFieldMarkClearsIt)
{
    MValidityField field("test");
    MValidityBit bit(&field, "bit");
    EXPECT_FALSE(bit.IsValid());
    bit.SetValidated();
    EXPECT_TRUE(bit.IsValid());
    field.Invalidate();
    EXPECT_FALSE(bit.IsValid());
    bit.SetValidated();
    EXPECT_TRUE(bit.IsValid());
}

TEST(Validity, MarkReachesEveryBitEvenWhenOnlyOneIsRead)
{
    MValidityField field;
    MValidityBit a(&field), b(&field);
    a.SetValidated();
    b.SetValidated();
    field.Invalidate();
    EXPECT_FALSE(a.IsValid());
    a.SetValidated();
    // Validating a again must not swallow the mark: b, unread since Invalidate, still has to see
    // it.
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(a.IsValid());
}

TEST(Validity, ValidatingPassesPendingMarkOnFirst)
{
    MValidityField field;
    MValidityBit a(&field), b(&field);
    b.SetValidated();
    field.Invalidate();
    a.SetValidated(); // passes the mark on to b
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(a.IsValid());
}

TEST(Validity, MultiBitNeedsEveryField)
{
    MStlValidity fields;
    for (int marked : {7, 1})
    {
        // A fresh multi bit each round: field 7 is marked in the first, field 1 in the second, so
        // either alone must clear it.
        MValidityMultiBit multi;
        multi.Register(fields._IndexToPtr(7), "visible");
        multi.Register(fields._IndexToPtr(1), "topology");
        multi.SetValidated();
        EXPECT_TRUE(multi.IsValid());
        fields.Invalidate(marked);
        EXPECT_FALSE(multi.IsValid()) << "field " << marked;
        multi.SetValidated();
        EXPECT_TRUE(multi.IsValid());
        multi.Invalidate();
        EXPECT_FALSE(multi.IsValid());
    }
}

TEST(Validity, IndexToPtrRange)
{
    MStlValidity fields;
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(fields._IndexToPtr(i), nullptr);
    EXPECT_EQ(fields._IndexToPtr(12), nullptr);
    EXPECT_EQ(fields._IndexToPtr(-1), nullptr);
}

TEST(Validity, CopyRegistersWithSameFieldButIsInvalid)
{
    MValidityField field;
    MValidityBit bit(&field);
    bit.SetValidated();
    MValidityBit copy(bit);
    EXPECT_TRUE(copy.IsRegisteredBit());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(field._GetNumBits(), 2u);
    MValidityBit assigned;
    assigned = bit;
    EXPECT_FALSE(assigned.IsValid());
    EXPECT_EQ(field._GetNumBits(), 3u);
    // A bit that was valid on another field reads not valid once it is assigned.
    MValidityField other;
    MValidityBit moved(&other);
    moved.SetValidated();
    moved = bit;
    EXPECT_FALSE(moved.IsValid());
    // Assignment has to leave the old field before joining the new one, so other's count falls
    // from 1 to 0.
    EXPECT_EQ(other._GetNumBits(), 0u);
    moved.Unregister();
    field.Invalidate();
    // The pending mark reaches bit through copy, so both must still share the field after moved
    // has left.
    copy.SetValidated();
    EXPECT_FALSE(bit.IsValid());
}

TEST(Validity, BitOutlivingItsFieldKeepsLastFlag)
{
    MValidityBit bit;
    {
        MValidityField field;
        bit.Register(&field);
        bit.SetValidated();
    }
    // The field's destructor has to detach its bits, or this bit would keep a dangling pointer.
    EXPECT_FALSE(bit.IsRegisteredBit());
    EXPECT_TRUE(bit.IsValid());
}

TEST(Validity, BitDestroyedFirstLeavesField)
{
    MValidityField field;
    {
        MValidityBit bit(&field);
        EXPECT_EQ(field._GetNumBits(), 1u);
    }
    EXPECT_EQ(field._GetNumBits(), 0u);
    MValidityBit other(&field);
    EXPECT_EQ(other.Unregister(), &field);
    EXPECT_EQ(other.Unregister(), nullptr);
}
