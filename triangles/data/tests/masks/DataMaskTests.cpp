/*
 * Checks tables of values kept beside elements and addressed by an index stored in each element.
 * An owner passes a new mask on to a container, which hands out indices in batches of 128, grows
 * its masks to the index count and writes their default into a slot as its index is given out. The
 * tests follow that path through growth, release, copying, refusal, bulk registration and failed
 * growth. The bit-packed variant is mostly sized directly, without the container. Owners are
 * declared before their masks because a mask unregisters with its owner when it is destroyed.
 */
#include "triangles/data/masks/MDataMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
// The container writes the index through SetMaskIndex and the masks read it back through
// GetMaskIndex, so these two methods are the whole contract an element has to meet.
struct Element
{
    unsigned long index = 0;
    unsigned long GetMaskIndex() const { return index; }
    void SetMaskIndex(unsigned long i) { index = i; }
};
// Exists to be a different type from Element, so that a mask over it is of a kind the Element
// container has to turn down.
struct OtherElement
{
    unsigned long GetMaskIndex() const { return 0; }
    void SetMaskIndex(unsigned long) {}
};

// An owner that places masks of Element in one container.
class Owner : public IDataMaskOwner
{
public:
    bool RegisterMask(IDataMask* mask) override
    {
        // The throw comes before AddMask, so in this case the container never sees the mask that
        // is being built.
        if (m_throw)
            throw std::runtime_error("refused");
        return m_container.AddMask(mask);
    }
    void UnregisterMask(IDataMask const* mask) override
    {
        // Counted even when the container holds no such mask, because the result of RemoveMask is
        // ignored. That lets a test see an unregistration that had nothing to remove.
        ++m_unregistered;
        m_container.RemoveMask(mask);
    }
    MDataMaskContainer<Element> m_container;
    bool m_throw = false;
    int m_unregistered = 0;
};
} // namespace

TEST(DataMask, FirstIndexCreatesBatchOf128)
{
    Owner owner;
    MDataMask<Element, float> mask(owner, 2.5f);
    EXPECT_EQ(mask.GetSize(), 0u);
    Element e;
    owner.m_container.RegisterMaskObject(e);
    EXPECT_EQ(e.index, 0u);
    // The batch of 128 less the one index given to e.
    EXPECT_EQ(owner.m_container.GetNumFreeIndices(), 127u);
    EXPECT_EQ(mask.GetSize(), 128u);
    for (int i = 1; i < 128; ++i)
        EXPECT_EQ(owner.m_container._GetNewID(), static_cast<unsigned long>(i));
    // The first batch is used up after index 127, so this call brings in a second one and the mask
    // grows with it to 2 * 128 slots.
    EXPECT_EQ(owner.m_container._GetNewID(), 128u);
    EXPECT_EQ(mask.GetSize(), 256u);
    EXPECT_EQ(owner.m_container.GetReleaseThreshold(), 4294967295UL);
}

TEST(DataMask, ReleasedIndexComesBackWithDefault)
{
    Owner owner;
    MDataMask<Element, int> mask(owner, -1);
    for (int i = 0; i < 10; ++i)
        owner.m_container._GetNewID();
    // The loop handed out 0 to 9, so 5 is in use here and gets a value that can be told from the
    // default.
    mask.SetInfo(5, 42);
    owner.m_container._ReleaseID(5);
    EXPECT_EQ(mask.GetInfo(5), 42); // release leaves the slot
    // A released index goes out before untouched ones: 5 comes back although 10 has never been
    // used.
    EXPECT_EQ(owner.m_container._GetNewID(), 5u);
    // The default is written when the index is handed out, not when it is released. A value must
    // therefore be set after the element has its index, or it would be lost.
    EXPECT_EQ(mask.GetInfo(5), -1);
}

// Values written across the first block boundaries survive the growth of the mask.
class DataMaskBoundary : public ::testing::TestWithParam<unsigned long>
{
};

TEST_P(DataMaskBoundary, ValuesSurviveGrowth)
{
    unsigned long const n = GetParam();
    Owner owner;
    MDataMask<Element, unsigned long> mask(owner, 7);
    std::vector<Element> elements(n);
    for (auto& e : elements)
    {
        // The mask grows by 128 slots at a time during this loop, so values written early have to
        // outlive many growth steps.
        owner.m_container.RegisterMaskObject(e);
        mask.SetInfo(e, e.index * 3 + 1);
    }
    // A mask that joins late is brought to the current index count at once, with its own default
    // in the slots of elements registered before it.
    MDataMask<Element, unsigned long> late(owner, 9);
    EXPECT_EQ(late.GetSize(), owner.m_container.GetIndexCount());
    for (auto const& e : elements)
    {
        ASSERT_EQ(mask.GetInfo(e), e.index * 3 + 1);
        ASSERT_EQ(late.GetInfo(e), 9u);
    }
    // Rounds up to whole batches: 1024 elements need 1151 / 128 = 8 batches, or 1024 indices,
    // while 1025 need 9 batches, or 1152.
    EXPECT_EQ(owner.m_container.GetIndexCount(), (n + 127) / 128 * 128);
}

// One below, at and one above the first block of 1024 slots, then one past the second.
INSTANTIATE_TEST_SUITE_P(Blocks, DataMaskBoundary, ::testing::Values(1023ul, 1024ul, 1025ul, 2049ul));

TEST(DataMask, ContainerRefusesOtherKindsAndUnknownRemovals)
{
    MDataMaskContainer<Element> container;
    Owner otherOwner;
    // Registers with otherOwner, not with the container under test, which at this point knows
    // nothing of it.
    MDataMask<Element, int> mine(otherOwner, 0);
    class OtherOwner : public IDataMaskOwner
    {
    public:
        // Refusing by returning false does not stop the construction: the mask below exists
        // without being placed anywhere.
        bool RegisterMask(IDataMask*) override { return false; }
        void UnregisterMask(IDataMask const*) override {}
    } other;
    MDataMask<OtherElement, int> foreign(other, 0);
    EXPECT_FALSE(container.AddMask(nullptr));
    EXPECT_FALSE(container.AddMask(&foreign));
    EXPECT_EQ(container.GetNumberOfMasks(), 0u);
    // Being registered in another container of the same kind does not count here.
    EXPECT_FALSE(container.RemoveMask(&mine));
    EXPECT_TRUE(container.AddMask(&mine));
    // Taken out by hand, since the destructor of the mask reports to otherOwner and not to this
    // container.
    EXPECT_TRUE(container.RemoveMask(&mine));
}

TEST(DataMask, CopyMaskInfoOnlyFlaggedResetEvery)
{
    Owner owner;
    MDataMask<Element, int> flagged(owner, 0), plain(owner, 0);
    flagged.SetCopyFlag(true);
    Element a, b;
    owner.m_container.RegisterMaskObject(a);
    owner.m_container.RegisterMaskObject(b);
    flagged.SetInfo(a, 5);
    plain.SetInfo(a, 6);
    // The first argument is the source, the second the target. Only a mask with the copy flag set
    // takes part, so b keeps the default 0 in the plain one.
    owner.m_container.CopyMaskInfo(a, b);
    EXPECT_EQ(flagged.GetInfo(b), 5);
    EXPECT_EQ(plain.GetInfo(b), 0);
    // Unlike copying, a reset reaches both masks whatever their copy flag is.
    owner.m_container.ResetMaskObject(a);
    EXPECT_EQ(flagged.GetInfo(a), 0);
    EXPECT_EQ(plain.GetInfo(a), 0);
    plain.SetInfo(a, 1);
    plain.SetInfo(b, 2);
    // Swapping on the mask itself does not depend on the copy flag, which is unset here.
    plain.SwapInfo(a, b);
    EXPECT_EQ(plain.GetInfo(a), 2);
    EXPECT_EQ(plain.GetInfo(b), 1);
}

TEST(DataMask, CopyFromFillResetAndDefault)
{
    Owner owner;
    MDataMask<Element, int> a(owner, 1), b(owner, 2);
    // One index is enough to give both masks 128 slots, which is why slot 100 can be read below
    // although its index was never handed out.
    owner.m_container._GetNewID();
    a.Fill(4);
    EXPECT_EQ(a.GetInfo(100ul), 4);
    a.Reset();
    EXPECT_EQ(a.GetInfo(100ul), 1);
    a.SetInfo(3, 33);
    b.SetCopyFlag(true);
    // Values and default come over from the source, while the target keeps its own copy flag: a
    // never had it set.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetInfo(3), 33);
    EXPECT_EQ(b.GetDefault(), 1);
    EXPECT_TRUE(b.GetCopyFlag());
    // Changes what later resets write. Slots already filled are left alone.
    a.SetDefault(8);
    EXPECT_EQ(a.GetInfo(3), 33);
}

TEST(DataMask, DestructionUnregisters)
{
    Owner owner;
    {
        MDataMask<Element, int> mask(owner, 0);
        EXPECT_EQ(owner.m_container.GetNumberOfMasks(), 1u);
    }
    EXPECT_EQ(owner.m_container.GetNumberOfMasks(), 0u);
    EXPECT_EQ(owner.m_unregistered, 1);
}

TEST(DataMask, ThrowingOwnerLeavesNoHalfRegisteredMask)
{
    Owner owner;
    owner.m_throw = true;
    EXPECT_THROW((MDataMask<Element, int>(owner, 0)), std::runtime_error);
    // The constructor withdraws the mask from the owner before the exception leaves it, so an
    // owner must accept UnregisterMask for a mask it never stored.
    EXPECT_EQ(owner.m_unregistered, 1);
    EXPECT_EQ(owner.m_container.GetNumberOfMasks(), 0u);
}

struct BitCase
{
    // Bits per slot. Widths 1, 2 and 4 store values; in the cases below, slots of width 3 or 8
    // read back as 0.
    unsigned char width;
    unsigned char value;
    unsigned char expected; // what reading back gives
};

class DataMaskBitsWidth : public ::testing::TestWithParam<BitCase>
{
};

TEST_P(DataMaskBitsWidth, StoresLowBitsOfSupportedWidths)
{
    BitCase const c = GetParam();
    Owner owner;
    MDataMaskBits<Element> bits(owner, c.width, 0);
    owner.m_container._GetNewID();
    // Zeros between the values reveal a write that spills into the neighbouring slot, since
    // several slots share a byte.
    for (unsigned long i = 0; i < 128; ++i)
        bits.Set(i, static_cast<unsigned char>(i % 2 ? c.value : 0));
    for (unsigned long i = 0; i < 128; ++i)
        ASSERT_EQ(bits.Get(i), i % 2 ? c.expected : 0) << i;
}

// Values too big for the width lose their high bits: 6 is binary 110, of which two bits keep 10,
// or 2, and 0x1A in four bits keeps 0x0A.
INSTANTIATE_TEST_SUITE_P(Widths, DataMaskBitsWidth,
                         ::testing::Values(BitCase{1, 1, 1}, BitCase{1, 3, 1}, BitCase{2, 3, 3},
                                           BitCase{2, 6, 2}, BitCase{4, 15, 15}, BitCase{4, 0x1A, 0x0A},
                                           BitCase{3, 7, 0}, BitCase{8, 255, 0}));

// A bit mask copied from another takes its bytes and its default: a slot reset afterwards reads the
// copied default.
TEST(DataMaskBits, CopyFromTakesTheBytesAndTheDefault)
{
    Owner owner;
    MDataMaskBits<Element> from(owner, 2, 3), to(owner, 2, 1);
    // Sized by hand, because no index is handed out in this test and the masks would otherwise
    // have no slots.
    from._SetSize(10);
    to._SetSize(10);
    from.Set(4, 2);
    to.CopyFrom(from);
    EXPECT_EQ(to.GetDefault(), 3);
    EXPECT_EQ(to.Get(4), 2);
    EXPECT_EQ(to.Get(5), 3);
    // Takes a slot index, not a value: it writes the stored default into slot 4.
    to._SetDefault(4);
    EXPECT_EQ(to.Get(4), 3);
}

TEST(DataMaskBits, SizeIsOneByteMoreAndDefaultsFillNewBytes)
{
    Owner owner;
    MDataMaskBits<Element> bits(owner, 2, 3);
    bits._SetSize(10);
    // 10 slots of 2 bits give 20 / 8 = 2 whole bytes, plus one, so 3 bytes with room for 12 slots.
    EXPECT_EQ(bits.GetNumBytes(), 3u);
    for (unsigned long i = 0; i < 12; ++i)
        EXPECT_EQ(bits.Get(i), 3);
    Element a, b;
    // The indices are set directly, as the container plays no part here. Slots 1 and 2 lie in the
    // same byte, so swapping must change only their own bits.
    a.index = 1;
    b.index = 2;
    bits.Set(1, 1);
    bits.Set(2, 2);
    bits.SwapInfo(a, b);
    EXPECT_EQ(bits.Get(1), 2);
    EXPECT_EQ(bits.Get(2), 1);
    bits.CopyInfo(a, b);
    EXPECT_EQ(bits.Get(2), 2);
    // Slot 3 shares that byte too and still has the default after the swap and the copy.
    EXPECT_EQ(bits.Get(3), 3);
}

struct BitDefaultCase
{
    unsigned char width;
    unsigned char defaultValue;
    unsigned char expected; // what every new slot reads
};

class DataMaskBitsDefault : public ::testing::TestWithParam<BitDefaultCase>
{
};

TEST_P(DataMaskBitsDefault, GrowingFillsNewSlotsWithTheDefaultAndKeepsOldValues)
{
    BitDefaultCase const c = GetParam();
    Owner owner;
    MDataMaskBits<Element> bits(owner, c.width, c.defaultValue);
    bits._SetSize(10);
    // Counts the slots that fit in the allocated bytes, not the 10 asked for: with width 4 that is
    // 10 * 4 / 8 + 1 = 6 bytes, or 12 slots.
    unsigned long const first = bits.GetNumBytes() * 8 / c.width;
    for (unsigned long i = 0; i < first; ++i)
        ASSERT_EQ(bits.Get(i), c.expected) << i;
    // Every third old slot gets a zero, so that growth overwriting old slots with a nonzero
    // default would show.
    for (unsigned long i = 0; i < first; i += 3)
        bits.Set(i, 0);
    bits._SetSize(5000);
    // With width 2 this is 10000 / 8 + 1 = 1251 bytes, or 5004 slots, and the spare ones hold the
    // default as well.
    EXPECT_EQ(bits.GetNumBytes(), 5000ul * c.width / 8 + 1);
    unsigned long const all = bits.GetNumBytes() * 8 / c.width;
    for (unsigned long i = 0; i < all; ++i)
        ASSERT_EQ(bits.Get(i), i < first && i % 3 == 0 ? 0 : c.expected) << i;
}

// Defaults are cut to the width like stored values: 7 in two bits becomes 3, 2 in one bit becomes
// 0 and 0x35 in four bits becomes 5.
INSTANTIATE_TEST_SUITE_P(Widths, DataMaskBitsDefault,
                         ::testing::Values(BitDefaultCase{1, 1, 1}, BitDefaultCase{1, 0, 0},
                                           BitDefaultCase{1, 2, 0}, BitDefaultCase{2, 2, 2},
                                           BitDefaultCase{2, 7, 3}, BitDefaultCase{4, 9, 9},
                                           BitDefaultCase{4, 0x35, 5}, BitDefaultCase{3, 7, 0},
                                           BitDefaultCase{8, 255, 0}));

namespace
{
// Indices handed out before a registration of many elements at once: `before` new ones, of which those
// in `released` are given back again (in that order).
struct BulkCase
{
    char const* name;
    unsigned long before;
    std::vector<unsigned long> released;
    unsigned long n;
};

// What a container shows after the case: every element's index, the index count, the free indices and
// the next 300 indices it hands out, and the mask's size.
std::vector<unsigned long> AfterRegistering(BulkCase const& c, bool atOnce)
{
    Owner owner;
    MDataMask<Element, int> mask(owner, -3);
    for (unsigned long i = 0; i < c.before; ++i)
        owner.m_container._GetNewID();
    for (unsigned long index : c.released)
    {
        // Leaves a mark in the slot, so an index that came back without being reset to -3 would
        // show up as 11.
        mask.SetInfo(index, 11);
        owner.m_container._ReleaseID(index);
    }
    std::vector<Element> elements(c.n);
    // The bulk call asks for each element by its position through the callback, which must return
    // a reference because the index is written into the element.
    if (atOnce)
        owner.m_container.RegisterMaskObjects(c.n, [&elements](unsigned long i) -> Element& { return elements[i]; });
    else
        for (Element& e : elements)
            owner.m_container.RegisterMaskObject(e);
    std::vector<unsigned long> seen;
    for (Element const& e : elements)
    {
        seen.push_back(e.index);
        // The default -3 wraps to a large unsigned number, which does no harm as both routes
        // convert it alike.
        seen.push_back(static_cast<unsigned long>(mask.GetInfo(e)));
    }
    seen.push_back(owner.m_container.GetIndexCount());
    seen.push_back(owner.m_container.GetNumFreeIndices());
    seen.push_back(mask.GetSize());
    // At most 127 indices are free after a case, so 300 more use those up and run into new
    // batches, which also compares the order of the free ones.
    for (int k = 0; k < 300; ++k)
        seen.push_back(owner.m_container._GetNewID());
    return seen;
}
} // namespace

TEST(DataMask, RegisteringManyAtOnceHandsOutTheIndicesOfOneByOne)
{
    BulkCase const cases[] = {
        {"none", 0, {}, 0},
        {"fresh, one", 0, {}, 1},
        {"fresh, one batch", 0, {}, 128},
        {"fresh, past a batch", 0, {}, 1000},
        {"part of a batch left", 50, {}, 1000},
        {"batch used up before", 128, {}, 129},
        {"released ones first", 300, {17, 4, 250}, 500},
        {"released ones only", 300, {17, 4, 250}, 2},
    };
    // Registering one by one serves as the reference for the bulk route.
    for (BulkCase const& c : cases)
        EXPECT_EQ(AfterRegistering(c, false), AfterRegistering(c, true)) << c.name;
}

namespace
{
// A mask whose growth fails past a limit, as when memory runs out.
class LimitedMask : public MDataMaskBase<Element>
{
public:
    // Registration happens at the end of construction, when limit and size are already 0. The
    // container must still have no indices then, or sizing the new mask would exceed the limit.
    explicit LimitedMask(Owner& owner) : MDataMaskBase<Element>(&owner) { _RegisterWithOwner(); }
    void CopyInfo(Element const&, Element const&) override {}
    void SwapInfo(Element const&, Element const&) override {}
    void _SetSize(unsigned long n) override
    {
        // Throws before size changes, so a failed growth leaves the mask as it was.
        if (n > limit)
            throw std::bad_alloc();
        size = n;
    }
    void _SetDefault(unsigned long index) override
    {
        // Catches a container that resets a slot before this mask has been grown to hold it.
        if (index >= size)
            ADD_FAILURE() << "slot " << index << " of " << size;
    }
    unsigned long limit = 0, size = 0;
};
} // namespace

// Memory running out while the masks grow for new indices, one at a time or many at once: the index count
// and the free indices stay as they were, and once memory is there again the indices handed out lie
// within every mask and none twice.
TEST(DataMask, MasksThatCannotGrowLeaveTheIndicesAsTheyWere)
{
    for (bool many : {false, true})
    {
        SCOPED_TRACE(many ? "many at once" : "one at a time");
        Owner owner;
        // Registered before the limited mask, so it may already have grown when that one throws.
        // Only the counts of the container are checked right after the failure.
        MDataMask<Element, int> values(owner, 7);
        LimitedMask limited(owner);
        limited.limit = 128;
        std::vector<Element> elements(300);
        for (int k = 0; k < 128; ++k)
            owner.m_container.RegisterMaskObject(elements[std::size_t(k)]);
        ASSERT_EQ(owner.m_container.GetIndexCount(), 128u);
        ASSERT_EQ(owner.m_container.GetNumFreeIndices(), 0u);
        // All 128 indices are in use, so either route needs at least 256 slots and hits the limit
        // of 128.
        if (many)
            EXPECT_THROW(owner.m_container.RegisterMaskObjects(
                             172, [&](unsigned long k) -> Element& { return elements[128 + k]; }),
                         std::bad_alloc);
        else
            EXPECT_THROW(owner.m_container.RegisterMaskObject(elements[128]), std::bad_alloc);
        EXPECT_EQ(owner.m_container.GetIndexCount(), 128u);
        EXPECT_EQ(owner.m_container.GetNumFreeIndices(), 0u);

        limited.limit = 1000;
        // The same elements are registered again: 128 + 172 = 300 indices take three batches,
        // hence the count of 384.
        owner.m_container.RegisterMaskObjects(172, [&](unsigned long k) -> Element& { return elements[128 + k]; });
        std::vector<unsigned long> indices;
        for (Element const& e : elements)
        {
            indices.push_back(e.index);
            EXPECT_LT(e.index, limited.size);
            EXPECT_LT(e.index, values.GetSize());
        }
        // Sorting puts equal indices side by side, where adjacent_find detects them.
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
        EXPECT_EQ(owner.m_container.GetIndexCount(), 384u);
        // The count that a storage switch forces on the container, likewise.
        limited.limit = 500;
        EXPECT_THROW(owner.m_container._RaiseIndexCountTo(600), std::bad_alloc);
        EXPECT_EQ(owner.m_container.GetIndexCount(), 384u);
        // The count is raised to exactly 500 and not rounded up to a whole batch.
        owner.m_container._RaiseIndexCountTo(500);
        EXPECT_EQ(owner.m_container.GetIndexCount(), 500u);
        EXPECT_EQ(values.GetSize(), 500u);
    }
}
