// The state stack of the 3-D view and the selection state.
#include "app/core/ApplicationState.h"
#include "app/core/ApplicationContext.h"
#include "app/core/ApplicationStateSelection.h"
#include "app/core/Part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Manager = IApplicationStateManager;

/// Writes its hooks and clicks into a shared journal.
class JournalState final : public IApplicationState, public IMouseListener, public IKeyboardListener
{
public:
    // Keeps a reference to the journal, so the journal must outlive the state. The tests declare
    // it before the manager that owns the states, which makes it the last to go.
    JournalState(std::string name, std::vector<std::string>& journal)
        : _name(std::move(name)), _journal(journal)
    {
    }
    void OnEnter() override { _journal.push_back(_name + " enter"); }
    void OnExit() override { _journal.push_back(_name + " exit"); }
    void OnSuspend() override { _journal.push_back(_name + " suspend"); }
    void OnResume() override { _journal.push_back(_name + " resume"); }
    // Position and modifiers are dropped, so the journal tells which state got an event but not
    // with what values.
    void OnMouseDown(Vector2, Manager::EKeyModifiers) override { _journal.push_back(_name + " down"); }
    void OnMouseMove(Vector2, Manager::EKeyModifiers) override { _journal.push_back(_name + " move"); }
    void OnMouseUp(Vector2, Manager::EKeyModifiers) override { _journal.push_back(_name + " up"); }
    void OnEscapeReleased() override { _journal.push_back(_name + " escape"); }

private:
    std::string _name;
    std::vector<std::string>& _journal;
};

// Returns the base type because SetDefaultState and PushState take a variable of exactly this
// pointer type by reference; a pointer to JournalState would not bind to it.
std::unique_ptr<IApplicationState> State(std::string name, std::vector<std::string>& journal)
{
    return std::make_unique<JournalState>(std::move(name), journal);
}

TEST(ApplicationStateManagerTest, TheTopStateGetsTheEventsAndTheHooksRunInOrder)
{
    std::vector<std::string> journal;
    auto manager = CreateApplicationStateManager();
    // With an empty stack, events and a pop are ignored instead of failing.
    manager->OnMouseUp({1, 2}, Manager::None);
    manager->OnEscapeReleased();
    manager->PopState();
    EXPECT_TRUE(journal.empty()) << "no state, nothing happens";

    auto base = State("default", journal);
    manager->SetDefaultState(base);
    // The manager has taken ownership and left the caller's pointer empty.
    EXPECT_EQ(base, nullptr);
    manager->OnMouseUp({1, 2}, Manager::None);
    auto page = State("page", journal);
    // Pushing suspends the state below before the new one enters, hence "default suspend" and then
    // "page enter".
    manager->PushState(page);
    manager->OnMouseDown({1, 2}, Manager::Shift);
    auto ring = State("ring", journal);
    manager->PushState(ring);
    manager->OnMouseMove({1, 2}, Manager::None);
    manager->OnEscapeReleased();
    // Popping mirrors the push: "ring exit" comes first, then "page resume", and the next mouse
    // event goes to the page again.
    manager->PopState();
    manager->OnMouseUp({1, 2}, Manager::None);
    manager->PopState();
    // One pop more than there were pushes. The default state stays, so the journal ends with
    // "default resume" and has no "default exit". It has no "default enter" either: setting the
    // default state runs no hook.
    manager->PopState();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"default up", "default suspend", "page enter", "page down",
                                        "page suspend", "ring enter", "ring move", "ring escape", "ring exit",
                                        "page resume", "page up", "page exit", "default resume"}));
}

TEST(ApplicationStateManagerTest, PushWithoutDefaultStateSuspendsNobody)
{
    std::vector<std::string> journal;
    auto manager = CreateApplicationStateManager();
    auto page = State("page", journal);
    manager->PushState(page);
    std::unique_ptr<IApplicationState> none;
    // A null state is ignored. Had it been stacked, the single pop below would have removed it and
    // "page exit" would be absent.
    manager->PushState(none);
    manager->PopState();
    EXPECT_EQ(journal, (std::vector<std::string>{"page enter", "page exit"})) << "no state is pushed as none";
}

TEST(ApplicationStateSelectionTest, ClicksSelectOrToggleThePickedPart)
{
    ApplicationContext context;
    auto& parts = context.GetPartDatabase();
    auto a = std::make_shared<Part>("a");
    auto b = std::make_shared<Part>("b");
    parts.AddPart(a);
    parts.AddPart(b);
    std::shared_ptr<Part> under;
    // The picker reads under through a reference, so assigning to it between clicks moves the
    // simulated mouse to another part or to empty space.
    ApplicationStateSelection selection(context, [&](Vector2) { return under; });

    under = a;
    selection.OnMouseUp({}, Manager::None);
    EXPECT_TRUE(a->GetIsSelected());
    EXPECT_FALSE(b->GetIsSelected());
    under = b;
    // Control adds b and leaves a selected; the Shift click that follows, on the same part, takes
    // b out again.
    selection.OnMouseUp({}, Manager::Control);
    EXPECT_TRUE(a->GetIsSelected());
    EXPECT_TRUE(b->GetIsSelected());
    selection.OnMouseUp({}, Manager::Shift);
    EXPECT_FALSE(b->GetIsSelected());
    under = nullptr;
    selection.OnMouseUp({}, Manager::Shift);
    EXPECT_TRUE(a->GetIsSelected()) << "a toggle over empty space changes nothing";
    // A plain click on empty space clears what the additive click before it had left.
    selection.OnMouseUp({}, Manager::None);
    EXPECT_FALSE(a->GetIsSelected());
    EXPECT_FALSE(b->GetIsSelected());
}

// A context without a scene hits nothing, so a click there is one on empty space: a plain (or Alt) click
// deselects the visible parts, Shift or Control change nothing. Hidden parts keep their selection, with the
// scene's pick and with a picker alike.
TEST(ApplicationStateSelectionTest, AClickOnEmptySpaceDeselectsOnlyTheVisiblePartsUnlessAdditive)
{
    struct Case
    {
        char const* what;
        Manager::EKeyModifiers modifiers;
        bool deselects;
    };
    Case const cases[] = {
        {"plain", Manager::None, true},
        {"Alt", Manager::Alt, true},
        {"Shift", Manager::Shift, false},
        {"Control", Manager::Control, false},
    };
    // Both ways of picking run through the same four cases: false uses the context's scene, which
    // is absent here, and true uses a picker that returns no part.
    for (bool withPicker : {false, true})
        for (Case const& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (withPicker ? ", picker" : ", no scene"));
            // A fresh context for each case, so no selection carries over from the one before.
            ApplicationContext context;
            auto& parts = context.GetPartDatabase();
            auto a = std::make_shared<Part>("a");
            auto b = std::make_shared<Part>("b");
            auto hidden = std::make_shared<Part>("hidden");
            for (auto const& part : {a, b, hidden})
            {
                parts.AddPart(part);
                part->SetIsSelected(true);
            }
            // Hidden after it was selected, so the part enters the click both invisible and
            // selected; hiding alone does not deselect it.
            hidden->SetIsVisible(false);
            std::unique_ptr<ApplicationStateSelection> selection =
                withPicker ? std::make_unique<ApplicationStateSelection>(
                                 context, [](Vector2) { return std::shared_ptr<Part>(); })
                           : std::make_unique<ApplicationStateSelection>(context);
            selection->OnMouseUp({3, 4}, c.modifiers);
            EXPECT_EQ(a->GetIsSelected(), !c.deselects);
            EXPECT_EQ(b->GetIsSelected(), !c.deselects);
            // Holds in all eight runs, also where the visible parts are deselected.
            EXPECT_TRUE(hidden->GetIsSelected());
        }
}

} // namespace
