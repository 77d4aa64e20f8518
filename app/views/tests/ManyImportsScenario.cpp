// Hundreds of imports in the real program while the user scrolls the part list and clicks its rows, then
// everything deleted: the list, the collection behind it and the scene stay in step throughout.
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/PartDatabase.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace ViewsTest
{
namespace
{

/// Scrolls the list back and forth and clicks one of its visible rows now and then, from the event loop,
/// until stopped; counts what it did.
class BusyUser
{
public:
    BusyUser(ProgramDriver& driver, QQuickItem& list) : _driver(driver), _list(&list)
    {
        QObject::connect(&_timer, &QTimer::timeout, [this] { Step(); });
        _timer.start(15);
    }
    void Stop() { _timer.stop(); }
    int scrolls = 0;
    int clicks = 0;

private:
    void Step()
    {
        if (!_list)
            return;
        double const end = std::max(0.0, _list->property("contentHeight").toDouble() - _list->height());
        double y = _list->property("contentY").toDouble() + _direction * 37.0;
        if (y > end || y < 0)
        {
            _direction = -_direction;
            y = std::clamp(y, 0.0, end);
        }
        _list->setProperty("contentY", y);
        ++scrolls;
        if (scrolls % 7 != 0)
            return;
        std::vector<QQuickItem*> const rows = RowsTopDown(_driver, "partListItemArea");
        if (rows.empty())
            return;
        // Now one row alone, now one more with Ctrl.
        QQuickItem* const row = rows[static_cast<std::size_t>(scrolls / 7) % rows.size()];
        if (_driver.Click(row, (scrolls / 7) % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier))
            ++clicks;
    }

    ProgramDriver& _driver;
    QPointer<QQuickItem> _list;
    QTimer _timer;
    double _direction = 1.0;
};

/// The part ids the list shows, through its model, in row order; and whether they are the database's.
bool ListMatchesDatabase(ProgramDriver& driver, QQuickItem& list)
{
    auto* const model = qvariant_cast<QAbstractItemModel*>(list.property("model"));
    if (model == nullptr)
        return false;
    auto const& parts = driver.Session().context.GetPartDatabase().GetItems();
    if (model->rowCount() != static_cast<int>(parts.size()))
        return false;
    int const idRole = model->roleNames().key("m_id", -1);
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row, 0), idRole).toULongLong() != parts[static_cast<std::size_t>(row)]->GetID())
            return false;
    return true;
}

} // namespace

TEST(ManyImportsScenario, FiveHundredImportsWhileTheListScrollsAndRowsAreClickedThenAllDeleted)
{
    std::string const cube = TestDataFolder() + "/stl/cube_ascii.stl";
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* const list = driver.Find("partList");
        ASSERT_NE(list, nullptr);
        driver.WaitFor([&] { return DismissWarning(driver); }, 1000);
        auto user = std::make_unique<BusyUser>(driver, *list);
        // The rows and the operations move on however slowly the build runs: a wait ends only when neither
        // did for minutes.
        auto const rows = [&] { return list->property("count").toInt(); };
        auto const advance = [&] { return rows() + OperationsProgress(driver); };
        // Ten imports of fifty, each sent when the one before has all its rows.
        for (int batch = 1; batch <= 10; ++batch)
        {
            driver.Invoke(ImportCommand(std::vector<std::string>(50, cube)));
            ASSERT_TRUE(WaitWhileAdvancing(
                driver, [&] { return rows() == 50 * batch; }, advance, 240000))
                << "batch " << batch << ": " << rows() << " rows";
            DismissWarning(driver);
        }
        ASSERT_TRUE(WaitForOperationsToEnd(driver, 480000));
        DismissWarning(driver);
        EXPECT_TRUE(ListMatchesDatabase(driver, *list));
        driver.Screenshot("many-imports-500-parts.png");
        user->Stop();
        std::cerr << "while importing: " << user->scrolls << " scroll steps, " << user->clicks << " row clicks\n";
        EXPECT_GT(user->clicks, 0);

        driver.Invoke("PartList.DeleteAll");
        user = std::make_unique<BusyUser>(driver, *list);
        ASSERT_TRUE(WaitWhileAdvancing(
            driver, [&] { return rows() == 0; }, rows, 60000));
        driver.WaitForFrame();
        user->Stop();
        EXPECT_TRUE(driver.Session().context.GetPartDatabase().GetItems().empty());
        EXPECT_TRUE(ListMatchesDatabase(driver, *list));
        driver.Screenshot("many-imports-all-deleted.png");
    });
    EXPECT_EQ(result, 0);
}

} // namespace ViewsTest
