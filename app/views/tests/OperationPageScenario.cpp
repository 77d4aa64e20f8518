// The operation pages' fields as the user meets them: a value typed into the Move page is kept when the user
// moves on with Tab and is what Apply then moves the part to; Escape puts the shown value back.
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ViewsTest
{
namespace
{

QString Text(QQuickItem* field) { return field->property("text").toString(); }

/// Clicks into the field, selects what it holds and types `text` over it.
void TypeInto(ProgramDriver& driver, QQuickItem* field, QString const& text)
{
    ASSERT_TRUE(driver.Click(field));
    ASSERT_TRUE(driver.WaitFor([&] { return field->hasActiveFocus(); }));
    driver.Key(Qt::Key_A, Qt::ControlModifier);
    driver.Type(text);
    ASSERT_EQ(Text(field), text);
}

TEST(OperationPageScenario, MoveFieldKeepsWhatWasTypedWhenTabLeavesIt)
{
    int const result = RunProgram([](ProgramDriver& driver) {
        driver.Invoke(ImportCommand({TestDataFolder() + "/stl/cube_ascii.stl"}));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem").size() == 1; }, 30000));
        ASSERT_TRUE(WaitForOperationsToEnd(driver));
        driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
        ASSERT_TRUE(driver.Click(RowsTopDown(driver, "partListItem")[0]));
        ASSERT_TRUE(driver.WaitFor([&] { return RowsTopDown(driver, "partListItem")[0]->property("isSelected").toBool(); }));
        driver.Window().requestActivate();
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isActive(); }));

        ASSERT_TRUE(driver.Click(driver.WaitForItem("headerTranslatePage")));
        QQuickItem* x = driver.WaitForItem("moveXInput");
        QQuickItem* y = driver.WaitForItem("moveYInput");
        ASSERT_TRUE(x && y);
        ASSERT_TRUE(driver.WaitFor([&] { return x->isVisible() && x->width() > 0; }));
        QQuickItem* xRow = driver.Find("moveX");
        QString const shownY = Text(y);

        // Tab leaves X for Y: the typed value stays and is the page's value.
        ASSERT_NO_FATAL_FAILURE(TypeInto(driver, x, "42"));
        driver.Key(Qt::Key_Tab);
        ASSERT_TRUE(driver.WaitFor([&] { return y->hasActiveFocus(); }));
        EXPECT_EQ(Text(x), "42.00");
        EXPECT_DOUBLE_EQ(xRow->property("sourceValue").toString().toDouble(), 42.0);
        driver.Screenshot("move-field-after-tab.png");

        // Escape puts Y's shown value back; leaving it then writes nothing.
        ASSERT_NO_FATAL_FAILURE(TypeInto(driver, y, "77"));
        driver.Key(Qt::Key_Escape);
        EXPECT_EQ(Text(y), shownY);
        driver.Key(Qt::Key_Tab);
        ASSERT_TRUE(driver.WaitFor([&] { return !y->hasActiveFocus(); }));
        EXPECT_EQ(Text(y), shownY);

        // Apply moves the part's bottom centre to the X left with Tab.
        ASSERT_TRUE(driver.Click(driver.Find("applyButton", driver.Find("translatePage"))));
        auto const part = driver.Session().context.GetPartDatabase().GetAllParts().at(0);
        EXPECT_TRUE(driver.WaitFor([&] {
            std::vector<double> const box = part->GetBoundingBox();
            return std::abs((box[0] + box[3]) / 2 - 42.0) < 1e-3;
        })) << "the part's centre is at x = " << (part->GetBoundingBox()[0] + part->GetBoundingBox()[3]) / 2;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
