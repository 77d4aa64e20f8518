// What the window says through the states of a print and of a connection, in the real program with the
// build processor and the scripted printer: a heat-up is a heating stage on the print page and in the
// print's row, at 0 % of the print, and a pause asked for meanwhile waits for it; the user's Stop ends as a
// stop and an emergency stop as a halt, neither as a failure; the disconnect after an emergency stop says
// that the heaters may still be on; a disconnected printer shows its heaters off and no latest
// temperatures; an idle printer whose connection is lost says so, and why.
#include "PreviewSupport.h"
#include "PrintedFileSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include <QColor>
#include <QQuickItem>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace ViewsTest
{
namespace
{

int PrinterState(ProgramDriver& driver)
{
    return Evaluate(driver, "m_printer_state.m_value").toInt();
}

/// The text of the visible item named `name`; empty when there is none.
QString Shown(ProgramDriver& driver, char const* name, QObject* within = nullptr)
{
    QQuickItem* item = driver.Find(name, within);
    return item != nullptr && item->isVisible() ? item->property("text").toString() : QString();
}

/// The message of the print's row in the operations list while it runs; empty when there is none.
QString PrintRow(ProgramDriver& driver)
{
    for (QQuickItem* row : driver.FindAll("operationRow"))
        if (row->isVisible() && row->property("name").toString() == "Printing project." &&
            !row->property("complete").toBool())
            return row->property("message").toString();
    return {};
}

void ClickShown(ProgramDriver& driver, char const* name)
{
    QQuickItem* button = driver.WaitForItem(name, 30000);
    ASSERT_TRUE(driver.WaitFor(
        [&] { return button != nullptr && button->isVisible() && button->isEnabled(); }, 30000))
        << name;
    ASSERT_TRUE(driver.Click(button)) << name;
}

bool DialogOpen(ProgramDriver& driver, char const* name)
{
    QObject* dialog = driver.FindObject(name);
    return dialog != nullptr && dialog->property("opened").toBool();
}

// The sliced file heats the nozzle to 190 °C with M109; the scripted printer warms by 12 °C a second, so the
// print waits some fifteen seconds before its first move.
TEST(PrinterStatesScenario, AHeatUpIsAHeatingStageAndAPauseMeanwhileWaitsForIt)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "heating-printer";
    ScriptedPrinter printer(folder, 12.0, 0.002);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "heating-box.stl";
    WriteBox(stl, 30, 30, 10);
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, stl, print,
                                             [](auto& material) { material.ExtrusionTemperature = 190.0; }));
        ASSERT_TRUE(driver.Click(print));
        // What the print's row says on its way, sampled while the test waits.
        std::set<std::string> rows;
        auto const sample = [&] {
            if (QString const row = PrintRow(driver); !row.isEmpty())
                rows.insert(row.toStdString());
        };
        QRegularExpression const nozzle("^Heating nozzle 1: (\\d+) / 190 °C$");
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                sample();
                return Shown(driver, "printStage").startsWith("Heating nozzle 1: ");
            },
            300000))
            << "the heat-up is shown; the page says " << Shown(driver, "printStage").toStdString();
        QString const stage = Shown(driver, "printStage");
        EXPECT_TRUE(QRegularExpression("^Heating nozzle 1: \\d+ / 190 °C · 0 %$").match(stage).hasMatch())
            << stage.toStdString() << ": the heater, its temperature and target, and none of the print done";
        ASSERT_TRUE(driver.WaitFor([&] { return nozzle.match(PrintRow(driver)).hasMatch(); }, 10000))
            << "the row says the heat-up too: " << PrintRow(driver).toStdString();
        int const before = nozzle.match(PrintRow(driver)).captured(1).toInt();
        EXPECT_LT(before, 170) << "a heat-up under way";
        EXPECT_EQ(PrinterState(driver), 7) << "the printer prints while it waits";
        driver.Screenshot("print-heating.png");

        // A pause during the wait is taken once the nozzle is warm, and the page says so meanwhile.
        ASSERT_NO_FATAL_FAILURE(ClickShown(driver, "pauseButton"));
        ASSERT_TRUE(
            driver.WaitFor([&] { return Shown(driver, "printStage").contains(", then pausing"); }, 10000))
            << Shown(driver, "printStage").toStdString();
        EXPECT_TRUE(Shown(driver, "printStage").startsWith("Heating nozzle 1: "))
            << Shown(driver, "printStage").toStdString();
        EXPECT_TRUE(PrintRow(driver).endsWith(", then pausing")) << PrintRow(driver).toStdString();
        driver.WaitForFrame();
        EXPECT_FALSE(driver.Find("printStage")->property("truncated").toBool()) << "the stage is read whole";
        driver.Screenshot("print-heating-then-pausing.png");
        // The temperature rises in the stage as the reports come in.
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                auto const match =
                    QRegularExpression("^Heating nozzle 1: (\\d+) / ").match(Shown(driver, "printStage"));
                return match.hasMatch() && match.captured(1).toInt() > before;
            },
            30000))
            << Shown(driver, "printStage").toStdString();
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                sample();
                return PrinterState(driver) == 9;
            },
            120000))
            << "paused once heated; state " << PrinterState(driver);
        EXPECT_TRUE(driver.WaitFor([&] { return Shown(driver, "printStage").startsWith("Paused · "); }))
            << Shown(driver, "printStage").toStdString();
        for (auto const& row : rows)
            EXPECT_FALSE(QString::fromStdString(row).endsWith(" ."))
                << "\"" << row << "\": no separator without its detail";
        std::cerr << rows.size() << " row messages seen:";
        for (auto const& row : rows)
            std::cerr << " \"" << row << "\"";
        std::cerr << "\n";

        // The user's Stop ends the print as asked: no failure, in its words, and no dialog.
        ASSERT_NO_FATAL_FAILURE(ClickShown(driver, "stopButton"));
        ASSERT_TRUE(driver.WaitFor(
            [&] { return Shown(driver, "printResult") == "Print stopped as you asked."; }, 60000))
            << Shown(driver, "printResult").toStdString();
        QColor const colour = driver.Find("printResult")->property("color").value<QColor>();
        EXPECT_NE(colour, QColor("#c0392b")) << "not in the failure's red";
        EXPECT_FALSE(driver.WaitFor([&] { return DialogOpen(driver, "printFailureDialog"); }, 2000));
        EXPECT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 4; }, 60000)) << "idle again";
        // The print's row and the status bar say the stop too, the build processor's words kept in the row.
        QQuickItem* ended = nullptr;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                for (QQuickItem* row : driver.FindAll("operationRow"))
                    if (row->isVisible() && row->property("name").toString() == "Printing project." &&
                        row->property("complete").toBool())
                        ended = row;
                return ended != nullptr;
            },
            10000));
        EXPECT_EQ(Shown(driver, "operationState", ended).toStdString(), "Stopped");
        EXPECT_EQ(Shown(driver, "operationMessage", ended).toStdString(), "Stopped as you asked.");
        EXPECT_EQ(Shown(driver, "operationError", ended).toStdString(), "Job was manually aborted.");
        EXPECT_TRUE(driver.WaitFor(
            [&] { return Shown(driver, "statusText") == "Printing project: Stopped as you asked."; }, 10000))
            << Shown(driver, "statusText").toStdString();
        driver.Screenshot("print-stopped-as-asked.png");
    });
    EXPECT_EQ(result, 0);
}

// An emergency stop in the middle of a print halts the printer: the print page says a halt, not a failure.
// The disconnect that follows cannot switch the halted printer's heaters off, and the window says so; the
// disconnected printer's heater switches show off and its plot's legend no latest values.
TEST(PrinterStatesScenario, AnEmergencyStopIsAHaltAndTheDisconnectAfterItWarnsOfTheHeaters)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "halt-printer";
    ScriptedPrinter printer(folder, 1000.0, 0.02);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "halt-box.stl";
    WriteBox(stl, 30, 30, 10);
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, stl, print,
                                             [](auto& material) { material.ExtrusionTemperature = 190.0; }));
        ASSERT_TRUE(driver.Click(print));
        ASSERT_TRUE(
            driver.WaitFor([&] { return Shown(driver, "printStage").startsWith("Printing · "); }, 300000))
            << "printing: " << Shown(driver, "printStage").toStdString();
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        // The heater switch shows on while the nozzle prints hot.
        QQuickItem* heater = driver.Find("heaterSwitch", driver.Find("nozzle0"));
        ASSERT_NE(heater, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(heater, "checked", true));
        ASSERT_NO_FATAL_FAILURE(ClickShown(driver, "emergencyStop"));
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 4; }, 60000)) << "the print ends";

        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        ASSERT_TRUE(driver.WaitFor(
            [&] { return Shown(driver, "printResult") == "Print halted by the emergency stop."; }, 30000))
            << Shown(driver, "printResult").toStdString();
        EXPECT_NE(driver.Find("printResult")->property("color").value<QColor>(), QColor("#c0392b"))
            << "not in the failure's red";
        EXPECT_FALSE(DialogOpen(driver, "printFailureDialog"));
        EXPECT_TRUE(driver.WaitFor(
            [&] { return Shown(driver, "statusText") == "Printing project: Halted by the emergency stop."; },
            10000))
            << Shown(driver, "statusText").toStdString();
        driver.Screenshot("print-halted-by-the-emergency-stop.png");

        // The disconnect: the halted printer takes no heater line, and the window warns of it.
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        QQuickItem* connect = driver.WaitForItem("connectButton");
        ASSERT_EQ(connect->property("text").toString().toStdString(), "Disconnect");
        ASSERT_TRUE(driver.Click(connect));
        ASSERT_TRUE(driver.WaitFor([&] { return DialogOpen(driver, "connectionFailureDialog"); }, 60000))
            << "the warning is shown in a dialog";
        QObject* dialog = driver.FindObject("connectionFailureDialog");
        EXPECT_EQ(dialog->property("title").toString().toStdString(), "Printer disconnected");
        QQuickItem* text = driver.Find("failureText", dialog);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString().toStdString(),
                  "The printer did not take the heater lines before the disconnect; check that its heaters "
                  "are off.");
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 1; }, 30000)) << "disconnected";
        driver.Screenshot("disconnect-heaters-warning.png");
        QMetaObject::invokeMethod(dialog, "close");
        ASSERT_TRUE(driver.WaitFor([&] { return !DialogOpen(driver, "connectionFailureDialog"); }, 10000));

        // Disconnected: no heater shows on, and the legend shows no latest temperature.
        driver.WaitForFrame();
        for (char const* row : {"nozzle0", "bedRow"})
        {
            QQuickItem* heaterSwitch = driver.Find("heaterSwitch", driver.Find(row));
            ASSERT_NE(heaterSwitch, nullptr) << row;
            EXPECT_FALSE(heaterSwitch->property("checked").toBool())
                << row << "'s heater switch while disconnected";
        }
        QQuickItem* plot = driver.Find("controlsPlot");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(Shown(driver, "latest_m_nozzle_1", plot).toStdString(), "Nozzle 1 –");
        EXPECT_EQ(Shown(driver, "latest_m_bed", plot).toStdString(), "Bed –");
        EXPECT_EQ(connect->property("text").toString().toStdString(), "Connect");
        driver.Screenshot("printer-controls-disconnected.png");
    });
    EXPECT_EQ(result, 0);
}

// The scripted printer's port goes away after a few commands while it is connected and idle (its temperature
// polls): the controls offer Connect again and the window says that the connection was lost, and why, in a
// dialog and in the status bar.
TEST(PrinterStatesScenario, AnIdlePrinterWhoseConnectionIsLostIsSaidInTheWindow)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "lost-idle-printer";
    ScriptedPrinter printer(folder, 1000.0, 0, {"--hangup-after", "12"});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver));
        ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        ASSERT_TRUE(driver.WaitFor([&] { return DialogOpen(driver, "connectionFailureDialog"); }, 90000))
            << "the loss is shown in a dialog; state " << PrinterState(driver);
        QObject* dialog = driver.FindObject("connectionFailureDialog");
        EXPECT_EQ(dialog->property("title").toString().toStdString(), "Printer disconnected");
        QQuickItem* text = driver.Find("failureText", dialog);
        ASSERT_NE(text, nullptr);
        QString const said = text->property("text").toString();
        EXPECT_TRUE(said.startsWith("The connection to the printer was lost.")) << said.toStdString();
        EXPECT_TRUE(said.contains("switched on") && said.contains("cable")) << said.toStdString();
        EXPECT_FALSE(DialogOpen(driver, "connectFailureDialog"))
            << "no failed connect: the connect had worked";
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 1; }, 30000)) << "disconnected";
        QQuickItem* connect = driver.Find("connectButton");
        ASSERT_NE(connect, nullptr);
        EXPECT_TRUE(driver.WaitFor([&] { return connect->property("text").toString() == "Connect"; }, 10000));
        // The plot keeps the history it drew, but the legend shows no latest temperature of a lost printer.
        QQuickItem* plot = driver.Find("controlsPlot");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(Shown(driver, "latest_m_nozzle_1", plot).toStdString(), "Nozzle 1 –");
        // The status bar tells the loss, not the connect before it.
        EXPECT_TRUE(driver.WaitFor(
            [&] { return Shown(driver, "statusText") == "Printer connection failed: " + said; }, 10000))
            << Shown(driver, "statusText").toStdString();
        driver.Screenshot("printer-connection-lost-while-idle.png");
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
