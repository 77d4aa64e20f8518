// The print page as the user meets it while the program prints to the scripted printer: at the window's
// default size and at its minimum size, idle, printing and paused, no two of the page's controls overlap and
// none lies outside the page, computed from the items' geometry.
#include "PreviewSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ViewsTest
{
namespace
{

struct Control
{
    QQuickItem* item;
    QRectF shown; ///< its rectangle in the window, cut to every clipping item above it
};

bool IsControl(QQuickItem const* item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
           item->inherits("QQuickLabel") || item->inherits("QQuickTextField") ||
           (item->parentItem() != nullptr && item->parentItem()->objectName() == "temperaturePlotLoader");
}

/// The page's visible controls with what of them shows; controls inside another control (a combo box's
/// text) count as part of it.
void CollectControls(QQuickItem* item, QRectF clip, std::vector<Control>& found)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    QRectF const rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->clip())
        clip = clip.intersected(rect);
    if (IsControl(item))
    {
        QRectF const shown = rect.intersected(clip);
        if (shown.width() > 0.5 && shown.height() > 0.5)
            found.push_back({item, shown});
        return;
    }
    for (QQuickItem* child : item->childItems())
        CollectControls(child, clip, found);
}

QString Describe(QQuickItem const* item)
{
    QString const text = item->property("text").toString();
    QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    return text.isEmpty() ? name : name + " \"" + text + "\"";
}

/// The page's visible controls, none overlapping another and all inside the page; `what` names the case.
void ExpectApart(ProgramDriver& driver, QQuickItem* page, std::string const& what)
{
    driver.WaitForFrame();
    QRectF const area = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    // The page ends above the status bar.
    QQuickItem* statusBar = driver.Find("statusBar");
    ASSERT_NE(statusBar, nullptr);
    EXPECT_LE(area.bottom(), statusBar->mapToScene({0, 0}).y() + 0.5) << what;
    std::vector<Control> controls;
    // Only items that clip cut what shows: a control that spills out of the page counts whole.
    CollectControls(page, QRectF(-1e6, -1e6, 2e6, 2e6), controls);
    EXPECT_GE(controls.size(), 6u) << what;
    auto const text = [](QRectF const& r) {
        return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ") to (" +
               std::to_string(r.right()) + ", " + std::to_string(r.bottom()) + ")";
    };
    for (Control const& control : controls)
        EXPECT_TRUE(area.contains(control.shown)) << what << ": " << Describe(control.item).toStdString() << " at "
                                                  << text(control.shown) << ", the page " << text(area);
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
        {
            QRectF const common = controls[i].shown.intersected(controls[j].shown);
            EXPECT_FALSE(common.width() > 0.5 && common.height() > 0.5)
                << what << ": " << Describe(controls[i].item).toStdString() << " and "
                << Describe(controls[j].item).toStdString() << " overlap";
        }
}

void CollectChoosers(QQuickItem* item, std::vector<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickComboBox"))
        found.push_back(item);
    for (QQuickItem* child : item->childItems())
        CollectChoosers(child, found);
}

/// Checks the page at the window's present size: the settings scrolled to the top, then to each chooser in
/// turn, which must then show whole, within the settings' scrolling area.
void ExpectNoOverlap(ProgramDriver& driver, std::string const& what)
{
    QQuickItem* page = driver.Find("printPage");
    QQuickItem* scroll = driver.Find("printSettingsScroll");
    ASSERT_TRUE(page && scroll);
    auto* flickable = scroll->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    flickable->setProperty("contentY", 0);
    ExpectApart(driver, page, what);
    std::vector<QQuickItem*> choosers;
    CollectChoosers(scroll, choosers);
    EXPECT_GE(choosers.size(), 3u) << what;
    QRectF const viewport = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
    for (QQuickItem* chooser : choosers)
    {
        // Scrolled as far as it takes to bring the chooser's bottom into view.
        QQuickItem* content = flickable->property("contentItem").value<QQuickItem*>();
        double const bottom = chooser->mapToItem(content, QPointF(0, chooser->height())).y();
        double const top = chooser->mapToItem(content, QPointF(0, 0)).y();
        flickable->setProperty("contentY", std::max(0.0, std::min(top, bottom - flickable->height())));
        driver.WaitForFrame();
        QRectF const whole = chooser->mapRectToScene(QRectF(0, 0, chooser->width(), chooser->height()));
        EXPECT_TRUE(viewport.contains(whole)) << what << ": a chooser scrolled into view shows whole";
        ExpectApart(driver, page, what + ", scrolled to a chooser");
    }
    flickable->setProperty("contentY", 0);
}

int CountChoosers(QQuickItem const* item)
{
    if (item == nullptr)
        return 0;
    int count = item->objectName().startsWith("profileChooser_") && item->isVisible();
    for (QQuickItem const* child : item->childItems())
        count += CountChoosers(child);
    return count;
}

TEST(PrintPageScenario, ControlsNeverOverlapIdlePrintingAndPausedAtMinimumAndDefaultSize)
{
    // Heaters that reach their targets at once and moves of 50 ms each: the cube prints for minutes.
    ScriptedPrinter printer(std::filesystem::path(ScratchFolder()) / "print-page-printer", 1000.0, 0.05);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const cube = ScratchFolder() + "print-page-cube.stl";
    WriteBox(cube, 90, 90, 20);
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, cube, print));
        ASSERT_TRUE(driver.WaitFor([&] { return CountChoosers(driver.Find("printSettings")) >= 3; }, 30000))
            << "the profile choosers are shown";

        int const minimumWidth = driver.Window().minimumWidth(), minimumHeight = driver.Window().minimumHeight();
        ASSERT_GT(minimumWidth, 0);
        ASSERT_GT(minimumHeight, 0);
        auto const eachSize = [&](std::string const& state, char const* picture) {
            ASSERT_NO_FATAL_FAILURE(Resize(driver, minimumWidth, minimumHeight));
            ExpectNoOverlap(driver, state + " at the minimum size");
            // The temperature plot, while it shows, keeps the height its axes need.
            QQuickItem* plot = driver.Find("temperaturePlotLoader");
            if (plot != nullptr && plot->isVisible())
                EXPECT_GE(plot->height(), 90.0)
                    << state << ": the plot is " << plot->height() << " px tall at the minimum size";
            if (picture != nullptr)
                driver.Screenshot(picture);
            ASSERT_NO_FATAL_FAILURE(Resize(driver, 1280, 800));
            ExpectNoOverlap(driver, state + " at the default size");
        };
        ASSERT_NO_FATAL_FAILURE(eachSize("idle", "print-page-idle-minimum.png"));

        auto state = [&] { return Evaluate(driver, "m_printer_state.m_value").toInt(); };
        ASSERT_TRUE(driver.Click(print));
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 7; }, 300000)) << "printing; state " << state();
        ASSERT_TRUE(driver.WaitFor([&] {
            QQuickItem* plot = driver.Find("temperaturePlotLoader");
            return plot != nullptr && plot->isVisible();
        }));
        ASSERT_NO_FATAL_FAILURE(eachSize("printing", "print-page-printing-minimum.png"));

        QQuickItem* pause = driver.WaitForItem("pauseButton");
        ASSERT_TRUE(driver.Click(pause));
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 9; }, 120000)) << "paused; state " << state();
        ASSERT_NO_FATAL_FAILURE(eachSize("paused", "print-page-paused-minimum.png"));

        ASSERT_TRUE(driver.Click(driver.WaitForItem("stopButton")));
        EXPECT_TRUE(driver.WaitFor([&] { return state() == 4; }, 120000)) << "state " << state();
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
