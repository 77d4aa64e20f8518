/*
 * Pins down how Event numbers, orders and removes handlers, above all when handlers change the
 * table while a notification is running. In the parameterized rows, setUp registers handlers that
 * push their names to a shared list, and the test compares that list after a first and a second
 * notification. The later tests cover throwing and empty handlers, and managed handlers, where a
 * Listener held in the caller's unique_ptr ties a registration to the life of that slot. Slot and
 * event may be destroyed in either order.
 */
#include "common/shared/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;

TEST(EventTest, IdsCountUpAndAreNeverReused)
{
    Event<> event;
    EXPECT_EQ(event.AddHandler([] {}).GetValue(), 1u);
    EXPECT_EQ(event.AddHandler([] {}).GetValue(), 2u);
    EXPECT_EQ(event.AddHandler([] {}).GetValue(), 3u);
    event.RemoveHandler(EventHandlerId(2));
    // Notifying after the removal gives the event an occasion to drop the entry, and the next id
    // is still 4 and not the freed 2.
    event.NotifyChanged();
    EXPECT_EQ(event.AddHandler([] {}).GetValue(), 4u);
    // The invalid id sorts below 1, the first id handed out, so it cannot match a real handler.
    EXPECT_LT(InvalidEventId, EventHandlerId(1));
}

TEST(EventTest, HandlersRunInRegistrationOrderWithTheArguments)
{
    Event<int, std::string const&> event;
    Calls calls;
    // The name is captured by value because the loop variable is gone when the handler runs. The
    // pointer stays valid since it refers to a string literal.
    for (char const* name : {"A", "B", "C"})
        event.AddHandler([&calls, name](int n, std::string const& s)
                         { calls.push_back(name + std::to_string(n) + s); });
    event.NotifyChanged(1, "x");
    event.NotifyChanged(2, "y");
    EXPECT_EQ(calls, (Calls{"A1x", "B1x", "C1x", "A2y", "B2y", "C2y"}));
}

// One notification per row, with handlers that change the table while it runs.
struct ChangeDuringNotification
{
    // This text becomes the test's name, so it must be unique among the rows and consist of
    // letters, digits and underscores.
    char const* what;
    std::function<void(Event<>&, Calls&, std::vector<EventHandlerId>&)> setUp; // registers A, B, C (ids 1..3) and more
    Calls first;  // calls of the first notification
    Calls second; // calls of the next one
};

// Registers a handler that logs its name and then runs extra. The handler keeps copies of name and
// extra but refers to calls, which must therefore outlive the notifications. The new id is
// appended to ids, so ids[0] belongs to the first handler added.
void AddNamed(Event<>& event, Calls& calls, std::vector<EventHandlerId>& ids, std::string const& name,
              std::function<void()> extra = {})
{
    ids.push_back(event.AddHandler(
        [&calls, name, extra]
        {
            // The name is logged before extra runs, so the call is visible even if extra removes
            // this handler or starts another notification.
            calls.push_back(name);
            // Calling an empty std::function throws, and extra is empty by default.
            if (extra)
                extra();
        }));
}

class EventChangeTest : public ::testing::TestWithParam<ChangeDuringNotification>
{
};

TEST_P(EventChangeTest, Notifications)
{
    // A new event for each row makes the ids start at 1, so the rows can write EventHandlerId(2)
    // for B.
    Event<> event;
    Calls calls;
    std::vector<EventHandlerId> ids;
    GetParam().setUp(event, calls, ids);
    event.NotifyChanged();
    EXPECT_EQ(calls, GetParam().first);
    // Clearing keeps the two notifications apart; handlers added or removed during the first one
    // show their lasting effect in the second.
    calls.clear();
    event.NotifyChanged();
    EXPECT_EQ(calls, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EventChangeTest,
    ::testing::Values(
        ChangeDuringNotification{"self_removal_runs_once",
                                 [](Event<>& e, Calls& c, std::vector<EventHandlerId>& ids)
                                 {
                                     AddNamed(e, c, ids, "A");
                                     // B removes itself while it is running. The walk must still
                                     // reach C, and the next notification leaves B out.
                                     AddNamed(e, c, ids, "B", [&e] { e.RemoveHandler(EventHandlerId(2)); });
                                     AddNamed(e, c, ids, "C");
                                 },
                                 {"A", "B", "C"},
                                 {"A", "C"}},
        ChangeDuringNotification{"added_during_runs_last_in_same_notification",
                                 [](Event<>& e, Calls& c, std::vector<EventHandlerId>& ids)
                                 {
                                     AddNamed(e, c, ids, "A",
                                              [&e, &c, &ids]
                                              {
                                                  // The size is 3 only during the first notification.
                                                  // Adding D makes it 4, so A does not add another
                                                  // handler in the second one.
                                                  if (ids.size() == 3)
                                                      AddNamed(e, c, ids, "D");
                                              });
                                     AddNamed(e, c, ids, "B");
                                     AddNamed(e, c, ids, "C");
                                 },
                                 {"A", "B", "C", "D"},
                                 {"A", "B", "C", "D"}},
        // A withdrawn subscriber may already be gone: a later handler removed during the walk is skipped.
        ChangeDuringNotification{"later_handler_removed_during_walk_is_skipped",
                                 [](Event<>& e, Calls& c, std::vector<EventHandlerId>& ids)
                                 {
                                     // A runs in both notifications, so the second removal of id 3
                                     // finds nothing and must be harmless.
                                     AddNamed(e, c, ids, "A", [&e] { e.RemoveHandler(EventHandlerId(3)); });
                                     AddNamed(e, c, ids, "B");
                                     AddNamed(e, c, ids, "C");
                                 },
                                 {"A", "B"},
                                 {"A", "B"}},
        // The inner notification must not erase entries under the outer walk.
        ChangeDuringNotification{"nested_notification_with_removal",
                                 [](Event<>& e, Calls& c, std::vector<EventHandlerId>& ids)
                                 {
                                     // The flag is shared because setUp has returned by the time
                                     // the handler runs, and copies of the handler must see the
                                     // same value.
                                     auto nested = std::make_shared<bool>(false);
                                     AddNamed(e, c, ids, "A");
                                     AddNamed(e, c, ids, "B",
                                              [&e, nested]
                                              {
                                                  if (*nested)
                                                      return;
                                                  *nested = true;
                                                  // The outer walk has called A and B when B withdraws
                                                  // both and notifies again. The inner walk finds C
                                                  // alone, then the outer walk goes on to C as well,
                                                  // giving A, B, C, C. The second notification has
                                                  // just C left.
                                                  e.RemoveHandler(EventHandlerId(1));
                                                  e.RemoveHandler(EventHandlerId(2));
                                                  e.NotifyChanged();
                                              });
                                     AddNamed(e, c, ids, "C");
                                 },
                                 {"A", "B", "C", "C"},
                                 {"C"}},
        ChangeDuringNotification{"removing_unknown_invalid_and_twice_changes_nothing",
                                 [](Event<>& e, Calls& c, std::vector<EventHandlerId>& ids)
                                 {
                                     AddNamed(e, c, ids, "A");
                                     AddNamed(e, c, ids, "B");
                                     // Neither the invalid id nor 99 belongs to a handler, and B's
                                     // id is removed twice. The one effect left is that B is gone.
                                     e.RemoveHandler(InvalidEventId);
                                     e.RemoveHandler(EventHandlerId(99));
                                     e.RemoveHandler(ids[1]);
                                     e.RemoveHandler(ids[1]);
                                 },
                                 {"A"},
                                 {"A"}}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(EventTest, AHandlerRemovedBetweenNotificationsIsNotCalled)
{
    Event<> event;
    int a = 0;
    int b = 0;
    event.AddHandler([&a] { ++a; });
    EventHandlerId const id = event.AddHandler([&b] { ++b; });
    event.NotifyChanged();
    event.RemoveHandler(id);
    event.NotifyChanged();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // The count shows that the entry itself is gone and is not merely skipped.
    EXPECT_EQ(event.GetHandlerCount(), 1u);
}

TEST(EventTest, AThrowingHandlerStopsTheNotificationAndTheEventStaysUsable)
{
    Event<> event;
    Calls calls;
    bool fail = true;
    event.AddHandler([&calls] { calls.push_back("A"); });
    // The failure flag is captured by reference, so the test can switch the exception off without
    // registering a new handler.
    event.AddHandler(
        [&calls, &fail]
        {
            calls.push_back("B");
            if (fail)
                throw std::runtime_error("B");
        });
    event.AddHandler([&calls] { calls.push_back("C"); });
    // The exception leaves NotifyChanged at once, so C is not called.
    EXPECT_THROW(event.NotifyChanged(), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"A", "B"}));
    fail = false;
    calls.clear();
    // A full run after the aborted one shows that the interrupted walk left nothing behind that
    // would block or skip handlers.
    event.NotifyChanged();
    EXPECT_EQ(calls, (Calls{"A", "B", "C"}));
}

TEST(EventTest, AnEmptyHandlerThrowsBadFunctionCall)
{
    Event<> event;
    // An empty handler is accepted at registration; the exception comes when the notification
    // tries to call it.
    event.AddHandler(Event<>::Handler());
    EXPECT_THROW(event.NotifyChanged(), std::bad_function_call);
    Event<> none;
    EXPECT_NO_THROW(none.NotifyChanged());
}

TEST(EventTest, ManagedHandlersEndWithTheirSlot)
{
    Event<int> event;
    int calls = 0;
    std::unique_ptr<Listener> slot;
    // The call fills the slot with a Listener that knows its event and id. Whoever holds the slot
    // holds the registration.
    event.AddManagedHandler(slot, [&calls](int) { ++calls; });
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetEvent(), &event);
    event.NotifyChanged(0);
    // Destroying the Listener withdraws the handler, so the second notification is not counted and
    // the event ends up with no handlers.
    slot.reset();
    event.NotifyChanged(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.GetHandlerCount(), 0u);
}

TEST(EventTest, ASecondManagedHandlerOnTheSameSlotWithdrawsTheFirst)
{
    Event<> event;
    Calls calls;
    std::unique_ptr<Listener> slot;
    event.AddManagedHandler(slot, [&calls] { calls.push_back("first"); });
    // Reusing the slot replaces its Listener, which ends the first registration. The new handler
    // gets id 2, since the first id is not given out again.
    event.AddManagedHandler(slot, [&calls] { calls.push_back("second"); });
    event.NotifyChanged();
    EXPECT_EQ(calls, (Calls{"second"}));
    EXPECT_EQ(slot->GetId(), EventHandlerId(2));
}

TEST(EventTest, RemovingAManagedHandlerDetachesItsListener)
{
    Event<> event;
    std::unique_ptr<Listener> slot;
    event.AddManagedHandler(slot, [] {});
    // Removal by id leaves the Listener in the slot but clears its event and id, so nothing
    // remains for it to withdraw when the slot is destroyed later.
    event.RemoveHandler(slot->GetId());
    EXPECT_EQ(slot->GetEvent(), nullptr);
    EXPECT_EQ(slot->GetId(), InvalidEventId);
}

TEST(EventTest, ASlotOutlivingItsEventTouchesNothing)
{
    // Declared outside the block so that the event dies first; the event's destruction has to
    // clear the pointer the Listener holds.
    std::unique_ptr<Listener> slot;
    {
        Event<> event;
        event.AddManagedHandler(slot, [] {});
    }
    EXPECT_EQ(slot->GetEvent(), nullptr);
    slot.reset(); // must not reach the destroyed event (ASan would report it)
}

} // namespace
