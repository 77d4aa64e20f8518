/*
 * Checks a growable array that stores its elements in blocks of 1024. Growing adds blocks without
 * moving existing elements, and shrinking frees blocks no longer needed.
 */
#include "triangles/data/mesh/MBlockArray.h"

#include <gtest/gtest.h>

#include <string>

TEST(BlockArray, ResizeAllocatesWholeBlocks)
{
    MBlockArray<float> a;
    a.resize(1500, 1.0f);
    // 1500 elements need two blocks of 1024, hence the capacity of 2048.
    EXPECT_EQ(a.GetNumBlocks(), 2u);
    EXPECT_EQ(a.capacity(), 2048u);
    a.resize(1024, 2.0f);
    EXPECT_EQ(a.GetNumBlocks(), 1u);
    EXPECT_EQ(a.capacity(), 1024u);
    a.resize(1025, 3.0f);
    EXPECT_EQ(a.GetNumBlocks(), 2u);
    EXPECT_EQ(a[1024], 3.0f);
    EXPECT_EQ(a[1023], 1.0f);
    // The size does not change, so no element is new and the value 9 is written nowhere.
    a.resize(1025, 9.0f);
    EXPECT_EQ(a[1024], 3.0f);
    a.resize(0);
    EXPECT_EQ(a.GetNumBlocks(), 0u);
    EXPECT_EQ(a.capacity(), 0u);
}

TEST(BlockArray, RegrowingWritesTheNewValue)
{
    MBlockArray<int> a;
    a.resize(1500, 7);
    // 1200 elements still need the second block, so the old sevens may remain in its memory and
    // regrowing has to write over them.
    a.resize(1200, 0);
    a.resize(1500, 8);
    for (unsigned long i = 1200; i < 1500; ++i)
        ASSERT_EQ(a[i], 8);
    EXPECT_EQ(a[1199], 7);
}

TEST(BlockArray, ElementsNeverMove)
{
    MBlockArray<int> a;
    a.resize(10, 1);
    // Pointers to elements may be kept across growth, as long as the element itself is not cut off
    // by a smaller size.
    int* address = &a[5];
    a.resize(100000, 2);
    EXPECT_EQ(address, &a[5]);
}

TEST(BlockArray, AssignCopiesAndEmptyAssignFrees)
{
    MBlockArray<std::string> a, b, empty;
    a.resize(3000, "x");
    a[2999] = "last";
    b.resize(10, "y");
    b.Assign(a);
    EXPECT_EQ(b.size(), 3000u);
    EXPECT_EQ(b[2999], "last");
    EXPECT_EQ(b[0], "x");
    a.resize(5, "z");
    b.Assign(a);
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(b.GetNumBlocks(), 1u);
    b.Assign(empty);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.GetNumBlocks(), 0u);
}
