/*
 * Drives the two adapter templates with a small item type and checks what a list model would see.
 * ThingVMAdapter binds role numbers to accessors of Thing, and ThingListAdapter uses it to connect
 * an ObservableCollection to a recording model. The model, the logger and the adapter's hooks
 * write into one shared Journal, so a test can compare the order of model calls, log lines and
 * hooks as a single list of strings. Tests that look at one later step clear the journal just
 * before it.
 */
#include "Recording.h"

#include "app/framework/GenericListModelAdapter.h"
#include "app/framework/GenericVMAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using FrameworkTest::Journal;
using FrameworkTest::RecordingListModel;
using FrameworkTest::RecordingLogger;
using Calls = std::vector<std::string>;

// The accessors return different types so that the bindings reach several alternatives of
// RoleValue. The negative size shows that the sign survives the wrapping.
struct Thing
{
    Thing(std::uint64_t id_, std::string name_) : id(id_), name(std::move(name_)) {}
    std::uint64_t GetID() const { return id; }
    std::string GetName() const { return name; }
    // Counting the calls lets a test tell a skipped write from a write of an equal value, which
    // the name alone could not show.
    void SetName(std::string const& value)
    {
        name = value;
        ++setterCalls;
    }
    bool GetFlag() const { return flag; }
    float GetWeight() const { return 1.5f; }
    unsigned long GetCount() const { return 7; }

    std::uint64_t id;
    std::string name;
    bool flag = false;
    long long size = -3;
    int setterCalls = 0;
};

class ThingVMAdapter : public GenericVMAdapter<Thing>
{
public:
    // Role numbers follow the order of these calls: a is 1, b is 2, count is 3, size is 4 and flag
    // is 5. The tests use the bare numbers, so a binding inserted in the middle shifts them.
    ThingVMAdapter()
    {
        _BindDataMethods("a", &Thing::GetName, &Thing::SetName);
        _BindDataMethodGet("b", &Thing::GetWeight);
        _BindDataMethodGet("count", &Thing::GetCount);
        _BindDataMember("size", &Thing::size);
        // This role gets a setter and no getter, which the tests use to see how reads and writes
        // behave when one half is missing.
        _AddPropertySetter<bool>("flag", [](Thing& thing, bool value)
                                 {
                                     thing.flag = value;
                                     return true;
                                 });
        // A second getter under a known name keeps its number and replaces the first.
        _AddPropertyGetter("b", [](Thing const&) { return 2.5f; });
    }
    using GenericVMAdapter<Thing>::GetOrCreateProperty;
};

TEST(GenericVMAdapterTest, RolesAreDenseInFirstRegistrationOrder)
{
    ThingVMAdapter adapter;
    EXPECT_EQ(adapter.GetPropertyNames(),
              (std::map<int, std::string>{{1, "a"}, {2, "b"}, {3, "count"}, {4, "size"}, {5, "flag"}}));
    EXPECT_EQ(adapter.GetOrCreateProperty("count"), 3);
    // An unknown name is registered on the spot under the next free number, here 6 after the five
    // bound names.
    EXPECT_EQ(adapter.GetOrCreateProperty("Count"), 6); // case matters
}

TEST(GenericVMAdapterTest, GettersWrapTheirTypesAlternative)
{
    ThingVMAdapter adapter;
    Thing const thing(1, "n");
    struct Row
    {
        int role;
        int alternative;
    };
    // which() is the zero-based position of the held type in the variant, so these numbers change
    // if the alternatives of RoleValue are reordered. A string gives 4, a float 0, an unsigned
    // long 5 and a long long 2.
    for (Row const row : {Row{1, 4}, Row{2, 0}, Row{3, 5}, Row{4, 2}})
        EXPECT_EQ(adapter.GetPropertyValue(row.role, thing).which(), row.alternative) << "role " << row.role;
    // 2.5 and not 1.5 proves that the second getter registered for "b" is the one in use.
    EXPECT_EQ(boost::get<float>(adapter.GetPropertyValue(2, thing)), 2.5f);
    EXPECT_EQ(boost::get<long long>(adapter.GetPropertyValue(4, thing)), -3);
}

TEST(GenericVMAdapterTest, WritesCallTheSetterOnlyForANewValueOfTheRightAlternative)
{
    ThingVMAdapter adapter;
    Thing thing(1, "old");
    // Writing the value the item already has returns false and leaves the setter uncalled.
    EXPECT_FALSE(adapter.SetPropertyValue(1, thing, RoleValue(std::string("old"))));
    EXPECT_EQ(thing.setterCalls, 0);
    EXPECT_TRUE(adapter.SetPropertyValue(1, thing, RoleValue(std::string("new"))));
    EXPECT_EQ(thing.name, "new");
    EXPECT_EQ(thing.setterCalls, 1);
    // The integer is not converted to bool: the write throws and the flag keeps its value.
    EXPECT_THROW(adapter.SetPropertyValue(5, thing, RoleValue(1)), boost::bad_get);
    EXPECT_FALSE(thing.flag);
    // With no getter there is no old value to compare with, yet the write still goes through.
    EXPECT_TRUE(adapter.SetPropertyValue(5, thing, RoleValue(true)));
    EXPECT_TRUE(thing.flag);
}

TEST(GenericVMAdapterTest, MissingGettersAndSettersThrowBadFunctionCall)
{
    ThingVMAdapter adapter;
    Thing thing(1, "n");
    EXPECT_THROW(adapter.GetPropertyValue(5, thing), std::bad_function_call); // "flag" has only a setter
    // The float matches the type of role 2, so the exception comes from the missing setter and not
    // from a wrong alternative.
    EXPECT_THROW(adapter.SetPropertyValue(2, thing, RoleValue(1.0f)), std::bad_function_call);
    EXPECT_THROW(adapter.GetPropertyValue(42, thing), std::bad_function_call);
}

class ThingListAdapter : public GenericListModelAdapter<Thing, ThingVMAdapter>
{
public:
    // Virtual calls made while the base is being constructed do not reach the overrides below, so
    // no hook can use _journal before it is bound. The journal is held by reference and must
    // outlive the adapter.
    ThingListAdapter(IGenericListModel& model, ObservableCollection<Thing>& things,
                     TrevSDK::Common::Logging::ILogger& logger, Journal& journal)
        : GenericListModelAdapter(model, things, logger), _journal(journal)
    {
    }

protected:
    void _ItemAdded(Thing& thing) override { _journal.calls.push_back("hook added " + thing.name); }
    void _ItemRemoving(Thing& thing) override { _journal.calls.push_back("hook removing " + thing.name); }

private:
    Journal& _journal;
};

// The journal is declared first because the model and the logger are constructed from it. Adapters
// are locals of the test bodies, so they are destroyed before the model, logger and collection
// they were given.
class ListAdapterTest : public ::testing::Test
{
protected:
    void Add(std::uint64_t id, std::string const& name) { things.AddItem(std::make_shared<Thing>(id, name)); }

    Journal journal;
    RecordingListModel model{journal};
    RecordingLogger logger{journal};
    ObservableCollection<Thing> things;
};

TEST_F(ListAdapterTest, ItemsPresentAtStartAreCountedButNotAnnounced)
{
    Add(10, "a");
    Add(11, "b");
    ThingListAdapter adapter(model, things, logger, journal);
    ASSERT_NE(model.adapter, nullptr);
    EXPECT_EQ(model.adapter->GetCount(), 2);
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_EQ(boost::get<std::string>(model.adapter->GetData(1, 1)), "b");
}

TEST_F(ListAdapterTest, AdditionsAndRemovalsReachTheModelInOrder)
{
    ThingListAdapter adapter(model, things, logger, journal);
    Add(10, "a");
    Add(11, "b");
    Add(12, "c");
    journal.Clear();
    Add(13, "d");
    // The model hears of the new index 3 first, then the log line is written, and the hook comes
    // last.
    EXPECT_EQ(journal.calls, (Calls{"add 3", "trace: added item with id = 13", "hook added d"}));

    journal.Clear();
    things.RemoveItems([](Thing const& thing) { return thing.id == 10 || thing.id == 12; });
    // Log lines and hooks run first, in collection order, while the items can still be read. The
    // model is then told the indices from the highest down: ids 10 and 12 sit at 0 and 2, and
    // removing 2 first keeps index 0 valid.
    EXPECT_EQ(journal.calls, (Calls{"trace: removing item with id = 10", "hook removing a",
                                    "trace: removing item with id = 12", "hook removing c", "remove 2", "remove 0"}));

    journal.Clear();
    things.RemoveItems([](Thing const&) { return false; });
    EXPECT_TRUE(journal.calls.empty());
    // Ids 11 and 13 are left, so 13 has moved from index 3 to 1.
    EXPECT_EQ(model.adapter->GetIndexOfItemWithId(13), 1);
    EXPECT_THROW(model.adapter->GetIndexOfItemWithId(10), ObservableCollection<Thing>::ItemNotFoundException);
}

TEST_F(ListAdapterTest, SetDataWritesTheRowsItem)
{
    ThingListAdapter adapter(model, things, logger, journal);
    Add(10, "a");
    Add(11, "b");
    EXPECT_TRUE(model.adapter->SetData(1, 1, RoleValue(std::string("B"))));
    EXPECT_EQ(things.GetItems()[1]->name, "B");
    EXPECT_EQ(model.adapter->GetRoleNames().at(1), "a");
}

TEST_F(ListAdapterTest, DefaultHooksOnlyLog)
{
    {
        GenericListModelAdapter<Thing, ThingVMAdapter> adapter(model, things, logger);
        Add(10, "a");
        things.RemoveItems([](Thing const&) { return true; });
    }
    // The default hooks log their own text where the overrides above would write to the journal.
    // The comparison comes after the adapter's scope has ended, so it also shows that destruction
    // logs nothing.
    EXPECT_EQ(journal.calls, (Calls{"add 0", "trace: added item with id = 10", "trace: _ItemAdded",
                                    "trace: removing item with id = 10", "trace: ItemRemoving", "remove 0"}));
}

TEST_F(ListAdapterTest, ADestroyedAdapterHearsNothing)
{
    {
        // The adapter must withdraw its handlers from the collection when it is destroyed, or the
        // changes below would call into a dead object.
        ThingListAdapter adapter(model, things, logger, journal);
    }
    Add(10, "a");
    things.RemoveItems([](Thing const&) { return true; });
    EXPECT_TRUE(journal.calls.empty());
}

} // namespace
