/*
 * Exercises the singleton that holds the internal unit, the conversions in MUnit that read it, and
 * the protocol by which observers are first asked and then told about a change. Observers join by
 * being constructed and leave at the end of their scope, so the place where a test declares one
 * decides which calls it sees. The unit is shared by the whole process, so the fixture restores
 * the defaults after each test.
 */
#include "common/shared/MInternalUnits.h"
#include "common/shared/MUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using TrevSDK::Common::MInternalUnits;
using TrevSDK::Common::MInternalUnitsObserver;

namespace
{

// Records every call and answers with a configurable verdict.
class RecordingObserver : public MInternalUnitsObserver
{
public:
    // Holds copies, because the callback receives references to values that live only during the
    // call.
    struct Call
    {
        double oldUnits;
        double newUnits;
        bool changed;
    };

    // The base constructor registers the object, so declaring one in a test is enough to have it
    // polled.
    explicit RecordingObserver(bool allow) : _allow(allow) {}

    // The verdict counts only in the poll; Set ignores it when telling of a change.
    bool _OnInternalUnitsChange(double const& oldUnits, double const& newUnits, bool const& changed) override
    {
        calls.push_back({oldUnits, newUnits, changed});
        return _allow;
    }

    std::vector<Call> calls;

private:
    bool _allow;
};

// Puts the process-wide unit back after each test so that tests stay independent.
class InternalUnitsTest : public ::testing::Test
{
protected:
    // Runs after the test body, when its local observers are already destroyed and can no longer
    // refuse this Set. Setting the factor to 1 afterwards also brings the units per user unit back
    // to 10000.
    void TearDown() override
    {
        MInternalUnits* units = MInternalUnits::GetInstance();
        EXPECT_TRUE(units->Set(10000.0));
        EXPECT_TRUE(units->SetConversionFactor(1.0));
    }
};

TEST_F(InternalUnitsTest, DefaultsAndConversions)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units, MInternalUnits::GetInstance());
    EXPECT_EQ(units->GetInternalUnitsPerMm(), 10000.0);
    EXPECT_EQ(units->GetInternalUnitsPerUserUnit(), 10000.0);
    EXPECT_EQ(units->GetConversionFactor(), 1.0);
    EXPECT_EQ(MUnit::GetIE(), 10000);
    EXPECT_EQ(MUnit::GetISU(), 10000);
    EXPECT_DOUBLE_EQ(MUnit::_ConvertMmToStlUnits(1.5), 15000.0);
    // 25 / 10000 = 0.0025.
    EXPECT_DOUBLE_EQ(MUnit::_ConvertStlUnitsToMm(25), 0.0025);
    EXPECT_DOUBLE_EQ(MUnit::_ConvertUserUnitsToStlUnits(2.0), 20000.0);
}

// With nobody registered the poll has no one to refuse. The factor is 1, so the units per user
// unit follow to 1000 as well.
TEST_F(InternalUnitsTest, SetWithoutObserversChangesTheUnit)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    EXPECT_TRUE(units->CanChange());
    EXPECT_TRUE(units->Set(1000.0));
    EXPECT_EQ(units->GetInternalUnitsPerMm(), 1000.0);
    EXPECT_EQ(units->GetInternalUnitsPerUserUnit(), 1000.0);
    EXPECT_EQ(MUnit::GetIE(), 1000);
    EXPECT_DOUBLE_EQ(MUnit::_ConvertStlUnitsToMm(1000), 1.0);
}

TEST_F(InternalUnitsTest, DefaultObserverRefusesEveryChange)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    {
        // Not overriding the callback leaves the default answer, false. The inner scope ends this
        // observer's life before the last check.
        MInternalUnitsObserver refusing;
        EXPECT_FALSE(units->CanChange());
        EXPECT_FALSE(units->Set(500.0));
        EXPECT_EQ(units->GetInternalUnitsPerMm(), 10000.0);
    }
    // Destroying the observer removes it again.
    EXPECT_TRUE(units->CanChange());
}

TEST_F(InternalUnitsTest, AgreeingObserverIsAskedThenTold)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    RecordingObserver observer(true);
    // Two calls are expected: the poll with zeros and `changed` false, then the notice with the
    // old 10000 and the new 20000.
    ASSERT_TRUE(units->Set(20000.0));
    ASSERT_EQ(observer.calls.size(), 2u);
    EXPECT_EQ(observer.calls[0].oldUnits, 0.0);
    EXPECT_EQ(observer.calls[0].newUnits, 0.0);
    EXPECT_FALSE(observer.calls[0].changed);
    EXPECT_EQ(observer.calls[1].oldUnits, 10000.0);
    EXPECT_EQ(observer.calls[1].newUnits, 20000.0);
    EXPECT_TRUE(observer.calls[1].changed);

    // The same value again: the poll happens, nobody is told of a change.
    observer.calls.clear();
    // Set polls before it compares the values, hence one call and not none.
    EXPECT_TRUE(units->Set(20000.0));
    ASSERT_EQ(observer.calls.size(), 1u);
    EXPECT_FALSE(observer.calls[0].changed);
}

TEST_F(InternalUnitsTest, OneRefusalStopsTheChange)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    RecordingObserver agreeing(true);
    RecordingObserver refusing(false);
    EXPECT_FALSE(units->Set(3.0));
    EXPECT_EQ(units->GetInternalUnitsPerMm(), 10000.0);
    // The poll stops at the first refusal, and the order of the observers is not fixed by the
    // test, so `agreeing` may or may not have been asked. What must hold is that neither was told
    // of a change.
    for (auto const* observer : {&agreeing, &refusing})
    {
        for (auto const& call : observer->calls)
            EXPECT_FALSE(call.changed);
    }
}

TEST_F(InternalUnitsTest, CopiedObserverRegistersItselfOnce)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    RecordingObserver first(true);
    // The copy registers through the base's copy constructor, so both objects must get their own
    // poll and notice.
    RecordingObserver second(first);
    first.calls.clear();
    ASSERT_TRUE(units->Set(40000.0));
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(second.calls.size(), 2u);
    // Adding an already registered observer does not register it twice.
    units->_AddObserver(&first);
    first.calls.clear();
    // A double registration would show up as four calls here.
    ASSERT_TRUE(units->Set(50000.0));
    EXPECT_EQ(first.calls.size(), 2u);
}

// An observer that calls back into the singleton from its callback, on the same thread.
class ReentrantObserver : public MInternalUnitsObserver
{
public:
    bool _OnInternalUnitsChange(double const&, double const&, bool const& changed) override
    {
        // Only in the telling phase: the nested poll asks this observer again with `changed` false.
        if (changed)
        {
            seenUnits = MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
            seenUserUnits = MInternalUnits::GetInstance()->GetInternalUnitsPerUserUnit();
            // Set still holds the lock at this point, so this works only if the same thread may
            // lock it again. The nested poll re-enters this method with `changed` false and gets
            // true.
            nestedPoll = MInternalUnits::GetInstance()->CanChange();
        }
        return true;
    }
    // The starting values differ from the expected ones, so a notice that never came fails the
    // tests.
    bool nestedPoll = false;
    double seenUnits = 0.0;
    double seenUserUnits = 0.0;
};

TEST_F(InternalUnitsTest, ObserverMayCallBackIntoTheSingleton)
{
    ReentrantObserver observer;
    // Had the lock not allowed re-entry, this call could not complete normally.
    ASSERT_TRUE(MInternalUnits::GetInstance()->Set(12345.0));
    EXPECT_EQ(observer.seenUnits, 12345.0);
    EXPECT_TRUE(observer.nestedPoll);
}

// Observers used to be told before the units per user unit followed, and read the old value.
TEST_F(InternalUnitsTest, ObserverToldOfAChangeSeesTheNewUserUnit)
{
    // With a factor of 2, the new unit gives 5000 * 2 = 10000 per user unit; a stale value would
    // read 20000.
    ASSERT_TRUE(MInternalUnits::GetInstance()->SetConversionFactor(2.0));
    ReentrantObserver observer;
    ASSERT_TRUE(MInternalUnits::GetInstance()->Set(5000.0));
    EXPECT_EQ(observer.seenUnits, 5000.0);
    EXPECT_EQ(observer.seenUserUnits, 10000.0);
}

TEST_F(InternalUnitsTest, ConversionFactorScalesUserUnits)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    EXPECT_TRUE(units->SetConversionFactor(25.4));
    EXPECT_DOUBLE_EQ(units->GetInternalUnitsPerUserUnit(), 254000.0);
    // GetISU truncates, so a product even slightly below 254000 would fail here.
    EXPECT_EQ(MUnit::GetISU(), 254000);
    EXPECT_DOUBLE_EQ(MUnit::_ConvertUserUnitsToStlUnits(1.0), 254000.0);
    // A later unit change keeps the factor.
    ASSERT_TRUE(units->Set(1000.0));
    EXPECT_DOUBLE_EQ(units->GetInternalUnitsPerUserUnit(), 25400.0);
}

// Values that would make the conversions divide by zero or produce NaN are refused.
TEST_F(InternalUnitsTest, UnusableValuesAreRefused)
{
    MInternalUnits* units = MInternalUnits::GetInstance();
    // Zero and -5 fail the sign check, NaN and infinity the finite check. No observer is
    // registered, so the refusals come from the values alone.
    for (double bad :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        EXPECT_FALSE(units->Set(bad)) << bad;
        EXPECT_FALSE(units->SetConversionFactor(bad)) << bad;
    }
    // A refused value must leave both stored numbers untouched.
    EXPECT_EQ(units->GetInternalUnitsPerMm(), 10000.0);
    EXPECT_EQ(units->GetConversionFactor(), 1.0);
}

} // namespace
