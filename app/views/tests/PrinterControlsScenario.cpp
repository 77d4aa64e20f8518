// The printer page's controls as a user meets them in the real program: the emergency stop in view at the
// default and the smallest window, scroll bars on pages that hold more than they show, scrolling that stops
// where a row begins, the controls that cannot act disabled with the reason after an emergency stop during a
// print, the switches as the printer reports them, and a long log line read whole.
#include "PreviewSupport.h"
#include "PrintedFileSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace ViewsTest
{
namespace
{

/// QQuickScrollBar's policy values.
constexpr int AlwaysOn = 2;

int State(ProgramDriver& driver)
{
    return Evaluate(driver, "m_printer_state.m_value").toInt();
}

/// The vertical scroll bar among the item's children (a ScrollView's or a Flickable's own).
QQuickItem* VerticalScrollBar(QQuickItem* item)
{
    if (item == nullptr)
        return nullptr;
    for (QQuickItem* child : item->childItems())
        if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical)
            return child;
    return nullptr;
}

/// A scroll bar shows whenever its view holds more than it shows: it is then always on, not only while the
/// view moves.
void ExpectAScrollBarWhenNeeded(QQuickItem* bar, std::string const& what)
{
    ASSERT_NE(bar, nullptr) << what;
    bool const more = bar->property("size").toDouble() < 1.0;
    std::cout << what << ": the view shows " << bar->property("size").toDouble() * 100 << " % of what it holds\n";
    if (more)
    {
        EXPECT_TRUE(bar->isVisible()) << what;
        EXPECT_EQ(bar->property("policy").toInt(), AlwaysOn) << what << ": the bar shows without scrolling";
    }
}

/// The item lies wholly inside the window once its layout has settled: an item that has just been shown is
/// placed at the layout's next polish, a frame or more later on a busy machine.
void ExpectInTheWindow(ProgramDriver& driver, QQuickItem* item, std::string const& what)
{
    ASSERT_NE(item, nullptr) << what;
    EXPECT_TRUE(item->isVisible()) << what;
    QRectF const window(0, 0, driver.Window().width(), driver.Window().height());
    driver.WaitFor([&] { return window.contains(SceneRect(*item)); });
    QRectF const rect = SceneRect(*item);
    EXPECT_TRUE(window.contains(rect)) << what << " at " << rect.x() << ", " << rect.y() << " (" << rect.width()
                                       << " x " << rect.height() << ") in a window of " << window.width() << " x "
                                       << window.height();
}

/// The texts and controls below `item` that straddle the top edge of `view`: a sliver of them shows.
std::vector<std::string> CutAtTheTop(QQuickItem& view, QQuickItem& item)
{
    std::vector<std::string> cut;
    for (QQuickItem* child : item.childItems())
    {
        if (!child->isVisible())
            continue;
        if (child->property("font").isValid() && child->height() > 0)
        {
            QRectF const rect = child->mapRectToItem(&view, QRectF(0, 0, child->width(), child->height()));
            if (rect.top() < -0.5 && rect.bottom() > 0.5)
                cut.push_back(child->objectName().toStdString() + " \"" +
                              child->property("text").toString().toStdString() + "\" at " +
                              std::to_string(rect.top()));
        }
        else
        {
            auto const inner = CutAtTheTop(view, *child);
            cut.insert(cut.end(), inner.begin(), inner.end());
        }
    }
    return cut;
}

struct WindowSize
{
    int width;
    int height;
};

class EmergencyStopInView : public ::testing::TestWithParam<WindowSize>
{
};

// At the default size and at the smallest the window allows, the controls page shows the emergency stop
// without scrolling; the controls page and the print page of a two-nozzle printer show their scroll bars.
TEST_P(EmergencyStopInView, TheStopIsInTheWindowAndScrollBarsShowWhereThePageHoldsMore)
{
    WindowSize const size = GetParam();
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        ASSERT_EQ(driver.Window().minimumWidth(), 1024);
        ASSERT_EQ(driver.Window().minimumHeight(), 640);
        ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver, 2));
        ASSERT_NO_FATAL_FAILURE(ProvideProfiles(driver, driver.Session().context));
        ASSERT_NO_FATAL_FAILURE(Resize(driver, size.width, size.height));
        std::string const at = std::to_string(size.width) + "x" + std::to_string(size.height);

        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        QQuickItem* stop = driver.WaitForItem("emergencyStop");
        ExpectInTheWindow(driver, stop, "the emergency stop at " + at);
        EXPECT_TRUE(stop->isEnabled()) << "the emergency stop is always offered";
        ExpectAScrollBarWhenNeeded(driver.Find("controlsScrollBar"), "the controls at " + at);
        // The head controls are reached by scrolling; each wheel step stops where a row begins.
        QQuickItem* scroll = driver.Find("controlsScroll");
        ASSERT_NE(scroll, nullptr);
        ExpectInTheWindow(driver, scroll, "the controls' view at " + at);
        driver.Screenshot(QString::fromStdString("printer-controls-" + at + ".png"));
        for (int step = 0; step < 40 && !scroll->property("atYEnd").toBool(); ++step)
        {
            ASSERT_TRUE(driver.Wheel(scroll, {scroll->width() / 2, scroll->height() / 2}, -120));
            ASSERT_TRUE(driver.WaitFor([&] { return !scroll->property("moving").toBool(); }, 10000));
            driver.WaitForFrame();
            EXPECT_EQ(CutAtTheTop(*scroll, *scroll), std::vector<std::string>{})
                << "after " << step + 1 << " wheel steps at " << at;
        }
        EXPECT_TRUE(scroll->property("atYEnd").toBool()) << "the end of the controls at " << at;
        driver.Screenshot(QString::fromStdString("printer-controls-scrolled-" + at + ".png"));

        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        QQuickItem* second = driver.WaitForItem("materialChooser_2", 30000);
        ASSERT_NE(second, nullptr) << "the second nozzle's material chooser";
        QQuickItem* settings = driver.WaitForItem("printSettingsScroll");
        driver.WaitForFrame();
        ExpectAScrollBarWhenNeeded(VerticalScrollBar(settings), "the print settings at " + at);
        driver.Screenshot(QString::fromStdString("print-page-two-nozzles-" + at + ".png"));
    });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(PrinterControlsScenario, EmergencyStopInView,
                         ::testing::Values(WindowSize{1280, 800}, WindowSize{1024, 640}),
                         [](auto const& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

/// The printer control's published node at `path` (a QML expression after "m_printer_control").
QVariant Control(ProgramDriver& driver, QString const& path)
{
    return Evaluate(driver, "m_printer_control" + path);
}

/// The heater switches and the fan switch show what the printer reported (the view model's published state).
void ExpectSwitchesAsReported(ProgramDriver& driver, std::string const& when)
{
    QQuickItem* nozzle = driver.Find("heaterSwitch", driver.Find("nozzle0"));
    QQuickItem* bed = driver.Find("heaterSwitch", driver.Find("bedRow"));
    QQuickItem* fan = driver.Find("fanSwitch");
    QQuickItem* fanSlider = driver.Find("fanSlider");
    ASSERT_TRUE(nozzle != nullptr && bed != nullptr && fan != nullptr && fanSlider != nullptr) << when;
    EXPECT_EQ(nozzle->property("checked").toBool(),
              Control(driver, ".get(\"m_nozzles\").m_list[0].get(\"m_heating_enabled\").m_value").toBool())
        << "the nozzle heater switch " << when;
    EXPECT_EQ(bed->property("checked").toBool(),
              Control(driver, ".get(\"m_platform_bed\").get(\"m_heating_enabled\").m_value").toBool())
        << "the bed heater switch " << when;
    int const speed = Control(driver, ".get(\"m_fan_current_speed\").m_value").toInt();
    EXPECT_EQ(fan->property("checked").toBool(), speed > 0) << "the fan switch " << when << " at " << speed << " %";
    if (speed > 0)
    {
        EXPECT_EQ(qRound(fanSlider->property("value").toDouble()), speed) << "the fan slider " << when;
    }
}

/// The scripted printer recorded a command that starts with `command`.
bool Recorded(std::filesystem::path const& record, std::string const& command)
{
    auto const lines = RecordedLines(record);
    return std::any_of(lines.begin(), lines.end(), [&](auto const& line) { return line.rfind(command, 0) == 0; });
}

// An emergency stop during a print to the scripted printer, whose G-code heats the nozzle to 190 °C and runs
// the fan at 52 % (M106 S132): while it prints, the heater and fan switches show what the printer reports;
// after the stop the printer halts; every control that could only send it commands is disabled with the
// reason shown, the print button too; the switches keep showing what the printer reported; the log shows
// the printer's long halt line whole.
TEST(PrinterControlsScenario, AnEmergencyStopDuringAPrintDisablesWhatCannotActAndSaysWhy)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "stop-printer";
    std::filesystem::path const record = folder / "record.txt";
    // Moves of 20 ms: the print is under way for minutes, the heaters reach their targets at once.
    ScriptedPrinter printer(folder, 1000.0, 0.02, {"--record", record.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "stop-box.stl";
    WriteBox(stl, 30, 30, 10);
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, stl, print, [](auto& material) {
            material.ExtrusionTemperature = 190.0;
            material.CoolingStrategy.FanControl.DataPoints = {{52.0, 0.0}};
        }));
        // The user tries the nozzle heater before the print: on, then off again.
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        QQuickItem* heater = driver.Find("heaterSwitch", driver.Find("nozzle0"));
        ASSERT_NE(heater, nullptr);
        for (bool const on : {true, false})
        {
            ASSERT_TRUE(driver.Click(heater));
            EXPECT_TRUE(driver.WaitForProperty(heater, "checked", on));
        }
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        ASSERT_TRUE(driver.Click(print));
        ASSERT_TRUE(driver.WaitFor([&] { return State(driver) == 7; }, 300000)) << "printing; state " << State(driver);
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));

        // While printing hot: the printer's target is taken within the view model's hold of 10 s.
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                return Control(driver, ".get(\"m_nozzles\").m_list[0].get(\"m_current_temperature\").m_value").toInt() >
                           150 &&
                       Control(driver, ".get(\"m_nozzles\").m_list[0].get(\"m_heating_enabled\").m_value").toBool();
            },
            60000))
            << "the printer reports its nozzle heating";
        // The host sends the print's M109 S190 as M104 and waits on the reports itself.
        EXPECT_TRUE(Recorded(record, "M104 S190")) << "the print heats the nozzle to 190 °C";
        ASSERT_TRUE(driver.WaitFor([&] { return Recorded(record, "M106 S132"); }, 120000))
            << "the print runs the fan at 52 %";
        ASSERT_TRUE(driver.WaitFor(
            [&] { return Control(driver, ".get(\"m_fan_current_speed\").m_value").toInt() > 0; }, 30000))
            << "the fan speed the print set is published";
        driver.WaitForFrame();
        ASSERT_NO_FATAL_FAILURE(ExpectSwitchesAsReported(driver, "while printing"));
        EXPECT_TRUE(driver.Find("heaterSwitch", driver.Find("nozzle0"))->property("checked").toBool())
            << "the nozzle heater shows on while the nozzle prints hot";
        // S132 is 51.8 % of 255, published truncated.
        EXPECT_EQ(Control(driver, ".get(\"m_fan_current_speed\").m_value").toInt(), 51);
        EXPECT_TRUE(driver.Find("fanSwitch")->property("checked").toBool()) << "the fan shows on while it runs";
        EXPECT_EQ(driver.Find("fanSpeedText")->property("text").toString().toStdString(), "51 %");
        EXPECT_FALSE(driver.Find("homeAll")->isEnabled()) << "no head moves while printing";
        driver.Screenshot("printer-controls-printing.png");

        ASSERT_TRUE(driver.Click(driver.Find("emergencyStop")));
        ASSERT_TRUE(driver.WaitFor([&] { return !Evaluate(driver, "m_printer_halted.m_value").toString().isEmpty(); },
                                   30000))
            << "the printer halts";
        ASSERT_TRUE(driver.WaitFor([&] { return State(driver) != 7; }, 60000)) << "the print ends";
        driver.WaitForFrame();

        // Everything that would only send the halted printer a command is disabled, the stop itself and the
        // disconnect that leads to a reset are not.
        for (char const* name : {"homeAll", "homeX", "homeY", "homeZ", "moveX1", "moveY-10", "moveZ1", "filamentIn0",
                                 "filamentOut0", "fanSwitch", "fanSlider"})
        {
            QQuickItem* item = driver.Find(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_FALSE(item->isEnabled()) << name << " after the emergency stop";
        }
        for (char const* row : {"nozzle0", "bedRow"})
            EXPECT_FALSE(driver.Find("heaterSwitch", driver.Find(row))->isEnabled()) << row << "'s heater switch";
        EXPECT_TRUE(driver.Find("emergencyStop")->isEnabled());
        EXPECT_TRUE(driver.Find("connectButton")->isEnabled()) << "disconnecting stays offered";
        QQuickItem* reason = driver.Find("blockedNote");
        ASSERT_NE(reason, nullptr);
        EXPECT_TRUE(reason->isVisible());
        EXPECT_NE(reason->property("text").toString().indexOf("emergency stop"), -1)
            << reason->property("text").toString().toStdString();
        ExpectInTheWindow(driver, reason, "the reason");
        EXPECT_TRUE(driver.Find("haltedNote")->isVisible());

        // The halted firmware has switched its heaters off; a click on a disabled switch changes nothing. Its
        // last report is not shown as the temperature beside the switch, and the targets' + and - change no
        // number.
        for (char const* row : {"nozzle0", "bedRow"})
        {
            QQuickItem* heaterSwitch = driver.Find("heaterSwitch", driver.Find(row));
            EXPECT_FALSE(heaterSwitch->property("checked").toBool()) << row << ": a halted printer heats no more";
            driver.Click(heaterSwitch);
            EXPECT_FALSE(heaterSwitch->property("checked").toBool()) << row << ": a click on the disabled switch";
            EXPECT_EQ(driver.Find("currentTemperature", driver.Find(row))->property("text").toString(),
                      "– °C")
                << row;
            QQuickItem* spin = driver.Find("targetSpinBox", driver.Find(row));
            ASSERT_NE(spin, nullptr) << row;
            int const before = spin->property("value").toInt();
            for (char const* button : {"up", "down"})
            {
                auto* indicator =
                    spin->property(button).value<QObject*>()->property("indicator").value<QQuickItem*>();
                ASSERT_TRUE(driver.Click(indicator)) << row << " " << button;
                driver.WaitForFrame();
                EXPECT_EQ(spin->property("value").toInt(), before)
                    << row << ": " << button << " changes no number";
            }
        }
        driver.Screenshot("printer-controls-halted.png");

        // The print page offers no print to the halted printer and says why.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        QQuickItem* printAgain = driver.WaitForItem("printButton");
        ASSERT_TRUE(driver.WaitFor([&] { return printAgain->isVisible(); }, 30000));
        EXPECT_FALSE(printAgain->isEnabled()) << "no print to a halted printer";
        QQuickItem* printNote = driver.Find("printBlockedNote");
        ASSERT_NE(printNote, nullptr);
        EXPECT_TRUE(printNote->isVisible());
        ExpectInTheWindow(driver, printNote, "the print page's reason");
        driver.Screenshot("print-page-halted.png");

        // The log: the printer's halt line, longer than the panel is wide, is shown whole, and the panel
        // takes the page's height.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("logTabButton")));
        QQuickItem* logTab = driver.WaitForItem("logTab");
        QQuickItem* haltLine = nullptr;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                for (QQuickItem* line : driver.FindAll("logLineText"))
                    if (line->isVisible() && line->property("text").toString().contains("Printer halted"))
                        haltLine = line;
                return haltLine != nullptr;
            },
            20000))
            << "the halt line in the log";
        QQuickItem* logView = driver.Find("logView");
        // Shown at the end of the list, where it was appended.
        QMetaObject::invokeMethod(logView, "positionViewAtEnd");
        driver.WaitForFrame();
        QString const text = haltLine->property("text").toString();
        std::cout << "the halt line: \"" << text.toStdString() << "\" in " << haltLine->property("lineCount").toInt()
                  << " rows of " << haltLine->width() << " px\n";
        EXPECT_TRUE(text.endsWith("kill() called!")) << text.toStdString();
        EXPECT_FALSE(haltLine->property("truncated").toBool()) << "nothing of the line is cut off";
        EXPECT_LE(haltLine->property("contentWidth").toDouble(), haltLine->width() + 0.5);
        EXPECT_GE(logView->height(), logTab->height() - 200) << "the lines take the page's height";
        driver.Screenshot("communication-log-halted.png");
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
