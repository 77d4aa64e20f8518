/*
 * Checks that ObservableCollection raises its events around each change, with the right items and
 * at the right moment. EventLog subscribes to the adding, added, removing and removed events and
 * stores the items named together with the content of the collection at that time, so one string
 * shows whether an event came before or after the change. Fill creates items numbered from 0, and
 * Numbers prints them as digits in a row. The remaining tests cover item lifetime, throwing
 * handlers, lookups and destruction.
 */
#include "app/framework/ObservableCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// An item can report its own destruction through a counter it does not own. The counter must
// outlive the item; a null pointer turns the counting off.
struct Item
{
    explicit Item(int n, int* destroyed = nullptr) : number(n), destroyedCount(destroyed) {}
    ~Item()
    {
        if (destroyedCount != nullptr)
            ++*destroyedCount;
    }
    int number;
    int* destroyedCount;
};

using Collection = ObservableCollection<Item>;

std::string Numbers(Collection::ItemList const& items)
{
    std::string text;
    // The list holds reference wrappers, which convert to Item const& here. The numbers are joined
    // without a separator, so the text is unambiguous just for single digits.
    for (Item const& item : items)
        text += std::to_string(item.number);
    return text;
}

std::string Numbers(Collection const& collection)
{
    std::string text;
    for (auto const& item : collection.GetItems())
        text += std::to_string(item->number);
    return text;
}

/// Records every event of a collection with the items it names and the collection's content at that moment.
class EventLog
{
public:
    // The handlers keep this and a reference to the collection, and they are not withdrawn. The
    // log must therefore stay in place for as long as the collection raises events.
    explicit EventLog(Collection& collection)
    {
        // Builds one handler per event name. The returned lambda outlives record, which is fine
        // because its reference is bound to the collection itself and not to a local.
        auto const record = [this, &collection](char const* name)
        {
            return [this, &collection, name](Collection::ItemList const& items)
            { entries.push_back(std::string(name) + " [" + Numbers(items) + "] in " + Numbers(collection)); };
        };
        collection.Event_ItemsAdding().AddHandler(record("adding"));
        collection.Event_ItemsAdded().AddHandler(record("added"));
        collection.Event_ItemsRemoving().AddHandler(record("removing"));
        collection.Event_ItemsRemoved().AddHandler(record("removed"));
    }
    std::vector<std::string> entries;
};

void Fill(Collection& collection, int count)
{
    // An item's number equals its index, so the removal rows can be read as positions too.
    for (int i = 0; i < count; ++i)
        collection.AddItem(std::make_shared<Item>(i));
}

TEST(ObservableCollectionTest, AddRaisesBeforeAndAfter)
{
    Collection collection;
    Fill(collection, 2);
    // Subscribing after Fill keeps the first two additions out of the log.
    EventLog log(collection);
    collection.AddItem(std::make_shared<Item>(7));
    // The content is still 01 in the first event and 017 in the second, so the item goes in
    // between the two.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"adding [7] in 01", "added [7] in 017"}));
}

// The order in remove does not matter: {3, 1} is logged as [13], because matches are reported in
// collection order. The content after "in" is 01234 while removing and 024 once removed.
struct RemovalRow
{
    char const* what;
    std::vector<int> remove; // numbers to remove from 0..4
    char const* removing;    // log line of ItemsRemoving
    char const* removed;     // log line of ItemsRemoved
};

class ObservableCollectionRemoveTest : public ::testing::TestWithParam<RemovalRow>
{
};

TEST_P(ObservableCollectionRemoveTest, RaisesBothEventsWithTheMatchesInOrder)
{
    Collection collection;
    Fill(collection, 5);
    EventLog log(collection);
    std::vector<int> const remove = GetParam().remove;
    collection.RemoveItems([&remove](Item const& item)
                           { return std::find(remove.begin(), remove.end(), item.number) != remove.end(); });
    // Both events are raised even if nothing matches, in which case the item list is empty and the
    // content is the same twice.
    EXPECT_EQ(log.entries, (std::vector<std::string>{GetParam().removing, GetParam().removed}));
}

INSTANTIATE_TEST_SUITE_P(Rows, ObservableCollectionRemoveTest,
                         ::testing::Values(RemovalRow{"nothing_matches", {}, "removing [] in 01234", "removed [] in 01234"},
                                           RemovalRow{"rows_1_and_3", {3, 1}, "removing [13] in 01234", "removed [13] in 024"},
                                           RemovalRow{"first_and_last", {0, 4}, "removing [04] in 01234", "removed [04] in 123"},
                                           RemovalRow{"neighbours", {1, 2, 3}, "removing [123] in 01234", "removed [123] in 04"},
                                           RemovalRow{"everything", {0, 1, 2, 3, 4}, "removing [01234] in 01234", "removed [01234] in "}),
                         [](auto const& info) { return std::string(info.param.what); });

TEST(ObservableCollectionTest, ARemovedItemLivesUntilAfterItemsRemoved)
{
    Collection collection;
    int destroyed = 0;
    collection.AddItem(std::make_shared<Item>(5, &destroyed));
    // Both variables start at -1, so a handler that never ran cannot be mistaken for one that saw
    // 0.
    int seen = -1;
    int destroyedDuringEvent = -1;
    collection.Event_ItemsRemoved().AddHandler(
        [&](Collection::ItemList const& items)
        {
            seen = items.front().get().number;
            destroyedDuringEvent = destroyed;
        });
    collection.RemoveItems([](Item const&) { return true; });
    // The handler receives references, so the collection has to keep the removed item alive until
    // the event is over. The counter is 0 inside the handler and 1 after RemoveItems returns, as
    // the test holds no pointer of its own.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(destroyedDuringEvent, 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(ObservableCollectionTest, AThrowingItemsRemovingHandlerLeavesTheCollectionUnchanged)
{
    Collection collection;
    Fill(collection, 3);
    collection.Event_ItemsRemoving().AddHandler([](Collection::ItemList const&) { throw std::runtime_error("no"); });
    EXPECT_THROW(collection.RemoveItems([](Item const&) { return true; }), std::runtime_error);
    // The event comes before the first item is taken out, so an exception from its handler calls
    // off the whole removal.
    EXPECT_EQ(Numbers(collection), "012");
}

TEST(ObservableCollectionTest, AThrowingItemsAddingHandlerLeavesTheItemOut)
{
    Collection collection;
    // The id is kept so that the throwing handler can be withdrawn; the second AddItem then shows
    // that the failed one did no lasting harm.
    EventHandlerId const id =
        collection.Event_ItemsAdding().AddHandler([](Collection::ItemList const&) { throw std::runtime_error("no"); });
    EXPECT_THROW(collection.AddItem(std::make_shared<Item>(1)), std::runtime_error);
    EXPECT_TRUE(collection.GetItems().empty());
    collection.Event_ItemsAdding().RemoveHandler(id);
    collection.AddItem(std::make_shared<Item>(1));
    EXPECT_EQ(Numbers(collection), "1");
}

TEST(ObservableCollectionTest, LookupsAnswerTheFirstMatchOrThrow)
{
    Collection collection;
    auto const even = [](Item const& item) { return item.number % 2 == 0; };
    // An empty collection throws just as a search without a match does, so callers need no
    // separate check for emptiness.
    EXPECT_THROW(collection.GetFirstIndexOfItem(even), Collection::ItemNotFoundException);
    EXPECT_THROW(collection.GetFirstItemWhere(even), Collection::ItemNotFoundException);
    collection.AddItem(std::make_shared<Item>(1));
    collection.AddItem(std::make_shared<Item>(4));
    collection.AddItem(std::make_shared<Item>(6));
    // Of 1, 4 and 6 the last two are even; the lookup stops at 4, which has index 1.
    EXPECT_EQ(collection.GetFirstIndexOfItem(even), 1u);
    EXPECT_EQ(collection.GetFirstItemWhere(even).number, 4);
    EXPECT_THROW(collection.GetFirstIndexOfItem([](Item const&) { return false; }), Collection::ItemNotFoundException);
}

TEST(ObservableCollectionTest, DestructionRaisesNoEventAndDetachesManagedListeners)
{
    // The slot and the counter are declared outside the block so that they can be inspected after
    // the collection is gone.
    std::unique_ptr<Listener> slot;
    int events = 0;
    {
        Collection collection;
        Fill(collection, 2);
        // One managed and one plain handler are registered, so a removal event raised on
        // destruction would be counted through either kind.
        collection.Event_ItemsRemoving().AddManagedHandler(slot, [&events](Collection::ItemList const&) { ++events; });
        collection.Event_ItemsRemoved().AddHandler([&events](Collection::ItemList const&) { ++events; });
    }
    EXPECT_EQ(events, 0);
    EXPECT_EQ(slot->GetEvent(), nullptr);
}

} // namespace
