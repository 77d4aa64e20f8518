// The model store and the list view models that mirror it.
#include "app/onlinemodels/ModelHarborDatabase.h"
#include "app/onlinemodels/ModelHarborListViewModel.h"
#include "testsupport/RecordingLogger.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace ModelHarbor;

/// Records the rows announced to it.
class RecordingListModel final : public IGenericListModel
{
public:
    // The announcements are kept as text in one list, so a test can compare kind, row and order in
    // a single check.
    void AddItem(int row) override { events.push_back("add " + std::to_string(row)); }
    void RemoveItem(int row) override { events.push_back("remove " + std::to_string(row)); }
    void EmitDataChanged(std::uint64_t) override {}
    // Keeps the adapter the view model registers; the test reads roles and data through it, as a
    // real list model would.
    void SetVMAdapter(IVMAdapter* a) override { adapter = a; }

    std::vector<std::string> events;
    IVMAdapter* adapter = nullptr;
};

std::shared_ptr<Model> MakeModel(std::int64_t id, std::string const& title = "")
{
    auto model = std::make_shared<Model>();
    model->id = id;
    model->title = title;
    return model;
}

// Clear announces a removal for each of the four lists, also for an empty one, and the user change
// each time it is called. The user count goes 1, 2, 3: the first Clear, SetUser, the second Clear.
TEST(ModelHarborDatabaseTest, ClearEmptiesEachListOnceAndAnnouncesTheEmptyUser)
{
    ModelHarborDatabase store;
    int userChanges = 0;
    store.userChanged.AddHandler([&] { ++userChanges; });
    std::vector<std::string> removals;
    // The handler captures the list pointer by value, because the loop variable changes with each
    // round; the name is then found by comparing addresses.
    for (auto* list : {&store.catalogue, &store.favorites, &store.uploads, &store.searchResults})
        list->Event_ItemsRemoving().AddHandler([&removals, list, &store](auto const& items) {
            char const* name = list == &store.catalogue   ? "catalogue"
                               : list == &store.favorites ? "favorites"
                               : list == &store.uploads   ? "uploads"
                                                          : "search";
            removals.push_back(std::string(name) + " " + std::to_string(items.size()));
        });
    store.Clear();
    EXPECT_EQ(userChanges, 1) << "also for an empty store";

    store.catalogue.AddItem(MakeModel(1));
    store.catalogue.AddItem(MakeModel(2));
    store.uploads.AddItem(MakeModel(3));
    store.SetUser({"u", "A", "B", "/p", "e"});
    EXPECT_EQ(userChanges, 2);
    // Drops what the first Clear recorded, so the comparison below sees the second one alone.
    removals.clear();
    store.Clear();
    EXPECT_EQ(removals, (std::vector<std::string>{"catalogue 2", "favorites 0", "uploads 1", "search 0"}));
    EXPECT_EQ(store.user, UserInfo());
    EXPECT_EQ(userChanges, 3);
}

// Rows are found by model id and not by position in the list, which is what the repeated id 7
// brings out. The inner block ends the view model's life before the list's, so the last check can
// show that it stopped listening.
TEST(ModelHarborListViewModelTest, RowsFollowTheListAndReadTheRoles)
{
    TrevTest::RecordingLogger logger;
    ObservableCollection<Model> list;
    RecordingListModel model;
    {
        ModelHarborListViewModel viewModel(model, list, logger);
        ASSERT_NE(model.adapter, nullptr);
        auto first = MakeModel(7, "gear");
        first->description = "d";
        first->favorite = true;
        first->previewImageUrl = "/7.png";
        first->authorFirstName = "A";
        first->authorLastName = "B";
        list.AddItem(first);
        list.AddItem(MakeModel(8));
        // The third model sits at index 2 but is announced as row 0, the row of the first model
        // with id 7.
        list.AddItem(MakeModel(7, "again"));
        EXPECT_EQ(model.events, (std::vector<std::string>{"add 0", "add 1", "add 0"}))
            << "a repeated id takes the row of its first model";

        std::map<int, std::string> const expected{{1, "m_title"},         {2, "m_description"}, {3, "m_favorite"},
                                                  {4, "m_id"},            {5, "m_preview_url"}, {6, "m_first_name"},
                                                  {7, "m_last_name"}};
        // These numbers are the roles that GetData takes as its first argument; the row is the
        // second.
        EXPECT_EQ(model.adapter->GetRoleNames(), expected);
        EXPECT_EQ(boost::get<std::string>(model.adapter->GetData(1, 0)), "gear");
        EXPECT_EQ(boost::get<std::string>(model.adapter->GetData(2, 0)), "d");
        EXPECT_TRUE(boost::get<bool>(model.adapter->GetData(3, 0)));
        // boost::get needs the exact type held by the variant, so the id has to be stored as long
        // long even where std::int64_t is long.
        EXPECT_EQ(boost::get<long long>(model.adapter->GetData(4, 1)), 8);
        EXPECT_EQ(boost::get<std::string>(model.adapter->GetData(5, 0)), "/7.png");
        EXPECT_EQ(boost::get<std::string>(model.adapter->GetData(6, 0)), "A");
        EXPECT_EQ(boost::get<std::string>(model.adapter->GetData(7, 0)), "B");

        model.events.clear();
        // Matches the models at rows 0 and 1 and leaves "again". The higher row is announced
        // first, so that its removal does not shift the one still to come.
        list.RemoveItems([](Model const& m) { return m.id == 8 || m.title == "gear"; });
        EXPECT_EQ(model.events, (std::vector<std::string>{"remove 1", "remove 0"}));
        EXPECT_TRUE(logger.Has("trace: removing item with id = 8"));
        EXPECT_TRUE(logger.Has("trace: added item with id = 7"));
    }
    model.events.clear();
    // The list outlives the view model, so a handler left behind would still be called here and
    // record an event.
    list.AddItem(MakeModel(9));
    EXPECT_TRUE(model.events.empty()) << "a destroyed view model hears nothing";
}

} // namespace
