// The side panel's pages and the warning dialog seen from outside the program: xdotool clicks the tabs and
// buttons where they are on the screen, import takes the pictures from the X server, and the pixels show
// which page or dialog is up.
#include "BlackBoxSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/frameworkqt/UINotificationService.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace ViewsTest
{
namespace
{

TEST(BlackBoxPagesScenario, EachTabClickedThroughTheXServerShowsItsPage)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        QQuickItem* tabs = driver.WaitForItem("sideTabs");
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(driver.WaitForItem("pageContainer"));
        QImage previous = PictureThroughX(driver, "start");
        ASSERT_FALSE(previous.isNull());

        struct Row
        {
            char const* tab;
            char const* loader;
            char const* page;
            char const* picture;
            int index;
        };
        // Prepare is open at the start: it comes last, back from Explore.
        for (Row const& row : {Row{"tabPrint", "printLoader", "printPage", "print-tab", 1},
                               Row{"tabPrinter", "printerLoader", "printerPage", "printer-tab", 2},
                               Row{"tabExplore", "exploreLoader", "explorePage", "explore-tab", 3},
                               Row{"tabPrepare", "prepareLoader", "pageContainer", "prepare-tab", 0}})
        {
            SCOPED_TRACE(row.tab);
            QQuickItem* tab = driver.WaitForItem(row.tab);
            ASSERT_NE(tab, nullptr);
            ASSERT_TRUE(ClickThroughX(driver, *tab));
            ASSERT_TRUE(driver.WaitForProperty(tabs, "currentIndex", row.index, 20000));
            QQuickItem* page = nullptr;
            ASSERT_TRUE(driver.WaitFor(
                [&] {
                    page = driver.Find(row.page);
                    return page != nullptr && page->isVisible() && page->width() > 0;
                },
                30000));
            QQuickItem* loader = driver.Find(row.loader);
            ASSERT_NE(loader, nullptr);

            QImage const picture = PictureThroughX(driver, row.picture);
            ASSERT_FALSE(picture.isNull());
            EXPECT_FALSE(IsBlank(picture));
            EXPECT_EQ(picture.size(), driver.Window().size());
            // Another page fills the panel, and the clicked tab is drawn as the current one.
            QRect const panel = SceneRect(*loader).toAlignedRect();
            EXPECT_GT(CountDifferent(picture, previous, panel), panel.width() * panel.height() / 50)
                << "the panel changed from the previous page";
            QRect const button = SceneRect(*tab).toAlignedRect();
            EXPECT_GT(CountDifferent(picture, previous, button), button.width() * button.height() / 10)
                << "the tab's look changed when it became current";
            // The current tab is drawn light, the others dark (sampled beside their labels).
            for (char const* other : {"tabPrepare", "tabPrint", "tabPrinter", "tabExplore"})
            {
                QRect const r = SceneRect(*driver.Find(other)).toAlignedRect();
                int const shade = qGray(picture.pixel(r.left() + 4, r.center().y()));
                if (QString(other) == row.tab)
                    EXPECT_GT(shade, 200) << other << " is current";
                else
                    EXPECT_LT(shade, 100) << other << " is not current";
            }
            previous = picture;
        }
    });
    EXPECT_EQ(result, 0);
}

/// The dialog's OK button, found as the user would see it.
QQuickItem* OkButton(ProgramDriver const& driver)
{
    for (QQuickItem* button : driver.FindAll(""))
        if (button->property("text").toString() == "OK" && button->isVisible() &&
            button->inherits("QQuickAbstractButton"))
            return button;
    return nullptr;
}

/// The mean brightness of the picture inside `area`.
double Brightness(QImage const& image, QRect const& area)
{
    QRect const inside = area.intersected(image.rect());
    double sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return inside.isEmpty() ? 0 : sum / (inside.width() * inside.height());
}

TEST(BlackBoxPagesScenario, TheWarningDialogIsClosedByAClickOnOk)
{
    if (!HaveBlackBoxTools())
        GTEST_SKIP() << "xdotool or import is not installed";
    int const result = RunProgram([](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        QObject* show = driver.MapNode("m_notification_service", "m_notification_show");
        QObject* dialogObject = driver.FindObject("warningDialog");
        ASSERT_TRUE(show && dialogObject);
        QImage const before = PictureThroughX(driver, "before-warning");
        ASSERT_FALSE(before.isNull());

        driver.Session().context.GetNotificationService().ShowWarning(static_cast<EWarningCode>(14));
        ASSERT_TRUE(driver.WaitFor([&] { return dialogObject->property("opened").toBool(); }, 20000));
        QQuickItem* ok = nullptr;
        ASSERT_TRUE(driver.WaitFor([&] { return (ok = OkButton(driver)) != nullptr; }, 20000));
        // The dialog's frame: its popup item, the parent chain of the OK button up to the overlay's child.
        QQuickItem* frame = ok;
        while (frame->parentItem() != nullptr && frame->parentItem()->parentItem() != nullptr &&
               frame->parentItem()->width() < driver.Window().width())
            frame = frame->parentItem();
        QRect const frameRect = SceneRect(*frame).toAlignedRect();
        QRect const okRect = SceneRect(*ok).toAlignedRect();
        QRect const corner(0, 0, 80, 80);
        // The dialog's frame covers the window there, the modal dialog dims the window around it and the OK
        // button is drawn, once the opening has been drawn: pictures are taken until they show it.
        auto const shown = [&](QImage const& open) {
            return !open.isNull() && !IsBlank(open) && QRect(QPoint(), open.size()).contains(frameRect.center()) &&
                   CountDifferent(open, before, frameRect) > frameRect.width() * frameRect.height() / 2 &&
                   Brightness(open, corner) < Brightness(before, corner) - 10 &&
                   CountDifferent(open, before, okRect) > okRect.width() * okRect.height() / 4;
        };
        QImage open;
        EXPECT_TRUE(driver.WaitFor([&] { return shown(open = PictureThroughX(driver, "warning-14")); }, 20000))
            << "the dialog's frame, the dimmed window or the OK button is not drawn";

        ASSERT_TRUE(ClickThroughX(driver, *ok));
        ASSERT_TRUE(driver.WaitFor([&] { return !dialogObject->property("visible").toBool(); }, 20000));
        EXPECT_TRUE(driver.WaitForProperty(show, "m_value", false, 20000)) << "the warning is acknowledged";
        // The window shows again where the dialog was, undimmed, once the closing has been drawn.
        auto const gone = [&](QImage const& closed) {
            return !closed.isNull() &&
                   CountDifferent(closed, before, frameRect) < frameRect.width() * frameRect.height() / 20 &&
                   std::abs(Brightness(closed, corner) - Brightness(before, corner)) <= 3;
        };
        QImage closed;
        EXPECT_TRUE(driver.WaitFor([&] { return gone(closed = PictureThroughX(driver, "warning-closed")); }, 20000))
            << "the window does not show again where the dialog was";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
