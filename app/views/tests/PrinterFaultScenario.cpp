// Printing through the real program and build processor to the scripted printer when the print is
// interrupted: a pause and a resume take the head back to where the printer stopped and the printer
// executes every command of the file once, while the print page shows the progress, the time left and the
// pause, which the print's row and the status bar say too, and the end is said where the user looks, a
// printer unplugged or halted in the middle of a print is reported in a dialog that says so, and the user's
// own Stop is not; a connect to a printer that does not answer shows that it connects, then what to check.
#include "BlackBoxSupport.h"
#include "PreviewSupport.h"
#include "PrintedFileSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OperationDatabase.h"
#include "app/printer/OperationPrintJob.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ViewsTest
{
namespace
{

/// The number after `letter` in a command's words; false when it has none.
// The value of a word as the printer host keeps it: in single precision.
bool Word(std::string const& command, char letter, float& value)
{
    std::istringstream words(command);
    std::string word;
    words >> word; // the command itself
    while (words >> word)
        if (word.size() > 1 && word[0] == letter)
        {
            value = static_cast<float>(std::stod(word.substr(1)));
            return true;
        }
    return false;
}

std::string Fixed(char const* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/// Where the lines the printer executed leave the head, in the file's own coordinates, as a resume must
/// restore it: "G90", the tool, X and Y, Z, E, the positioning mode and the feed rate.
std::vector<std::string> ResumeFor(std::vector<std::string> const& executed)
{
    // Single precision, as the host's position is: a word such as Y103.035 rounds to 103.04 from a float and
    // to 103.03 from a double.
    float x = 0, y = 0, z = 0, e = 0, f = 1000;
    int tool = 0;
    bool relative = false, relativeE = false;
    for (auto const& line : executed)
    {
        std::string const command = line.substr(0, line.find(' '));
        float v = 0;
        if (command == "G90")
            relative = relativeE = false;
        else if (command == "G91")
            relative = relativeE = true;
        else if (command == "M82")
            relativeE = false;
        else if (command == "M83")
            relativeE = true;
        else if (command == "G92")
        {
            if (Word(line, 'X', v))
                x = v;
            if (Word(line, 'Y', v))
                y = v;
            if (Word(line, 'Z', v))
                z = v;
            if (Word(line, 'E', v))
                e = v;
        }
        else if (command == "G0" || command == "G1")
        {
            if (Word(line, 'X', v))
                x = relative ? x + v : v;
            if (Word(line, 'Y', v))
                y = relative ? y + v : v;
            if (Word(line, 'Z', v))
                z = relative ? z + v : v;
            if (Word(line, 'E', v))
                e = relativeE ? e + v : v;
            if (Word(line, 'F', v))
                f = v;
        }
        else if (command.size() > 1 && command[0] == 'T')
            tool = std::stoi(command.substr(1));
    }
    return {"G90",
            "T" + std::to_string(tool),
            "G1 X" + Fixed("%.2f", x) + " Y" + Fixed("%.2f", y) + " F800.00",
            "G1 Z" + Fixed("%.2f", z) + " F400.00",
            "G92 E" + Fixed("%.2f", e),
            relative ? "G91" : "G90",
            "G1 F" + Fixed("%.2f", f)};
}

/// The text of the visible item named `name`; empty when there is none.
QString ShownText(ProgramDriver& driver, char const* name)
{
    QQuickItem* item = driver.Find(name);
    return item != nullptr && item->isVisible() ? item->property("text").toString() : QString();
}

/// The message of the print's row in the operations list ("Done: " and it once the print ended), when the
/// row lies wholly in the list's visible area; empty otherwise.
QString PrintRowMessage(ProgramDriver& driver)
{
    QQuickItem* list = driver.Find("operationsList");
    if (list == nullptr)
        return {};
    QRectF const shown = SceneRect(*list);
    for (QQuickItem* row : driver.FindAll("operationRow"))
    {
        QRectF const at = SceneRect(*row);
        if (!row->isVisible() || row->property("name").toString() != "Printing project." ||
            at.top() < shown.top() - 0.5 || at.bottom() > shown.bottom() + 0.5)
            continue;
        return row->property("complete").toBool() ? "Done: " + row->property("message").toString()
                                                  : row->property("message").toString();
    }
    return {};
}

/// Clicks the print page's button `name` once it is shown and enabled.
void ClickJobButton(ProgramDriver& driver, char const* name)
{
    QQuickItem* button = driver.WaitForItem(name, 30000);
    ASSERT_TRUE(driver.WaitFor([&] { return button != nullptr && button->isVisible() && button->isEnabled(); }, 30000))
        << name;
    ASSERT_TRUE(driver.Click(button)) << name;
}

TEST(PrinterFaultScenario, APausedPrintResumesWhereThePrinterStopped)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "pause-printer";
    std::filesystem::path const record = folder / "record.txt";
    // Moves of 5 ms each: the print streams slowly enough to be paused in its middle.
    ScriptedPrinter printer(folder, 1000.0, 0.005, {"--record", record.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "pause-box.stl";
    WriteBox(stl, 30, 30, 10);
    TemporaryFolderOfTheTest const temporary(folder / "tmp");
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(StartPrinting(driver, printer, stl));
        auto const state = [&] { return Evaluate(driver, "m_printer_state.m_value").toInt(); };
        auto const extrudingMoves = [&] {
            auto const lines = RecordedLines(record);
            return std::count_if(lines.begin(), lines.end(),
                                 [](auto const& l) { return l.rfind("G1 ", 0) == 0 && l.find(" E") != std::string::npos; });
        };
        ASSERT_TRUE(driver.WaitFor([&] { return extrudingMoves() >= 100; }, 120000)) << "the print is under way";
        // The print page shows how far the print is and what it has left.
        EXPECT_TRUE(driver.WaitFor([&] { return ShownText(driver, "printStage").startsWith("Printing · "); }))
            << ShownText(driver, "printStage").toStdString();
        EXPECT_TRUE(driver.WaitFor([&] {
            return ShownText(driver, "printRemaining").startsWith("Time left ");
        })) << ShownText(driver, "printRemaining").toStdString();
        EXPECT_TRUE(ShownText(driver, "printRemaining").contains(" · Filament left "))
            << ShownText(driver, "printRemaining").toStdString();

        ASSERT_NO_FATAL_FAILURE(ClickJobButton(driver, "pauseButton"));
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 9; }, 60000)) << "paused; state " << state();
        // Paused: the print page, the print's row and the status bar say so.
        EXPECT_TRUE(driver.WaitFor([&] { return ShownText(driver, "printStage").startsWith("Paused · "); }))
            << ShownText(driver, "printStage").toStdString();
        EXPECT_TRUE(ShownText(driver, "printRemaining").startsWith("Time left "))
            << ShownText(driver, "printRemaining").toStdString();
        EXPECT_TRUE(driver.WaitFor([&] { return PrintRowMessage(driver) == "Paused"; }))
            << PrintRowMessage(driver).toStdString();
        EXPECT_EQ(ShownText(driver, "statusText").toStdString(), "Printing project: Paused");
        std::vector<std::string> paused;
        ASSERT_TRUE(WaitForThePark(driver, record, paused)) << "the head is parked";
        driver.Screenshot("print-paused.png");
        std::vector<std::string> const executed(paused.begin(), paused.end() - 4);

        ASSERT_NO_FATAL_FAILURE(ClickJobButton(driver, "resumeButton"));
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 7; }, 60000)) << "printing again; state " << state();
        std::vector<std::string> resumed;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                resumed = WithoutPolls(RecordedLines(record));
                return resumed.size() >= paused.size() + 8;
            },
            60000));
        std::vector<std::string> const sequence(resumed.begin() + static_cast<std::ptrdiff_t>(paused.size()),
                                                resumed.begin() + static_cast<std::ptrdiff_t>(paused.size()) + 7);
        EXPECT_EQ(sequence, ResumeFor(executed)) << "the resume goes back to where the last line executed left the head";
        // The file goes on after the last line before the pause: the first lines after the resume are not
        // among the last ones before it (a file can hold the same line twice, far apart, not three in a row).
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                resumed = WithoutPolls(RecordedLines(record));
                return resumed.size() >= paused.size() + 7 + 3;
            },
            60000));
        auto const continued = resumed.begin() + static_cast<std::ptrdiff_t>(paused.size()) + 7;
        auto const recent = executed.size() > 50 ? executed.end() - 50 : executed.begin();
        EXPECT_EQ(std::search(recent, executed.end(), continued, continued + 3), executed.end())
            << "lines printed before the pause came again: " << *continued;
        EXPECT_NE(*continued, executed.back());

        // The print runs to its end: the printer executed every command of the file exactly once and in
        // order, the park and the resume lines between them at the pause.
        EXPECT_TRUE(driver.WaitFor([&] { return state() == 4; }, 300000)) << "the print ends; state " << state();
        // The end is said on the print page, in the status bar and by the print's row, brought into view.
        EXPECT_TRUE(driver.WaitFor([&] {
            return ShownText(driver, "printResult") == "Print finished: Succesfully printed project.";
        })) << ShownText(driver, "printResult").toStdString();
        EXPECT_TRUE(driver.WaitFor([&] {
            return ShownText(driver, "statusText") == "Printing project: done";
        })) << ShownText(driver, "statusText").toStdString();
        EXPECT_TRUE(driver.WaitFor([&] {
            return PrintRowMessage(driver) == "Done: Succesfully printed project.";
        })) << PrintRowMessage(driver).toStdString();
        driver.Screenshot("print-finished.png");
        std::filesystem::path const sliced = SlicedFile(temporary.Folder());
        ASSERT_FALSE(sliced.empty()) << "the sliced file in the build processor's temporary folder";
        std::vector<std::string> const file = FileCommands(sliced);
        std::vector<std::string> printed = WithoutPolls(RecordedLines(record));
        ASSERT_GE(printed.size(), paused.size() + 7);
        printed.erase(printed.begin() + static_cast<std::ptrdiff_t>(paused.size()) - 4,
                      printed.begin() + static_cast<std::ptrdiff_t>(paused.size()) + 7);
        std::cerr << file.size() << " commands in the sliced file, " << paused.size() - 4
                  << " executed before the pause\n";
        ExpectTheFileOnceAfterTheGreeting(printed, file);
    });
    EXPECT_EQ(result, 0);
}

TEST(PrinterFaultScenario, AnUnpluggedPrinterIsReportedInADialog)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "unplug-printer";
    // The printer's port goes away after 400 commands, as when its cable is pulled.
    ScriptedPrinter printer(folder, 1000.0, 0.002, {"--hangup-after", "400"});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "unplug-box.stl";
    WriteBox(stl, 30, 30, 10);
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(StartPrinting(driver, printer, stl));
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                QObject* dialog = driver.FindObject("printFailureDialog");
                return dialog != nullptr && dialog->property("opened").toBool();
            },
            120000))
            << "the failed print is shown in a dialog";
        QQuickItem* text = driver.Find("failureText", driver.FindObject("printFailureDialog"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString().toStdString(), "The connection to the printer was lost.");
        QImage const picture = driver.Screenshot("print-failure-unplugged.png");
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 1; }, 60000))
            << "disconnected";
    });
    EXPECT_EQ(result, 0);
}

/// The newest print job of the program; null before the first.
IOperation const* NewestPrintJob(ProgramDriver& driver)
{
    auto const& operations = driver.Session().context.GetOperationDatabase().GetItems();
    for (auto it = operations.rbegin(); it != operations.rend(); ++it)
        if (dynamic_cast<Printer::OperationPrintJob const*>(it->get()) != nullptr)
            return it->get();
    return nullptr;
}

bool FailureDialogOpen(ProgramDriver& driver)
{
    QObject* dialog = driver.FindObject("printFailureDialog");
    return dialog != nullptr && dialog->property("opened").toBool();
}

/// One way a print ends early, and whether the user is shown a dialog for it.
struct PrintEnd
{
    char const* name;
    std::vector<std::string> fault; ///< the scripted printer's options
    bool userStops;                 ///< the user presses Stop once the print is under way
    char const* jobError;           ///< the print job's error, as the build processor reports it
    char const* dialog;             ///< the failure dialog's text; null when none may come up
    char const* screenshot;
};

class PrinterFaultEnd : public ::testing::TestWithParam<PrintEnd>
{
};

// The build processor reports every early end with its cause; the program shows a dialog only for the ends
// the user did not ask for.
TEST_P(PrinterFaultEnd, OnlyAnEndTheUserDidNotAskForShowsTheFailureDialog)
{
    PrintEnd const& row = GetParam();
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / (std::string(row.name) + "-printer");
    ScriptedPrinter printer(folder, 1000.0, 0.002, row.fault);
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + row.name + "-box.stl";
    WriteBox(stl, 30, 30, 10);
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(StartPrinting(driver, printer, stl));
        if (row.userStops)
            ASSERT_NO_FATAL_FAILURE(ClickJobButton(driver, "stopButton"));
        IOperation const* job = nullptr;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                job = NewestPrintJob(driver);
                return job != nullptr && job->GetProgressComplete();
            },
            120000))
            << "the print job ended";
        EXPECT_EQ(job->GetErrorMessage(), row.jobError);
        if (row.dialog == nullptr)
        {
            // The end's report has reached the program; a dialog would follow at once.
            EXPECT_FALSE(driver.WaitFor([&] { return FailureDialogOpen(driver); }, 3000))
                << "no dialog for the end the user asked for";
        }
        else
        {
            ASSERT_TRUE(driver.WaitFor([&] { return FailureDialogOpen(driver); }, 60000))
                << "the failed print is shown in a dialog";
            QQuickItem* text = driver.Find("failureText", driver.FindObject("printFailureDialog"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->property("text").toString().toStdString(), row.dialog);
        }
        EXPECT_FALSE(driver.Screenshot(row.screenshot).isNull());
        EXPECT_TRUE(driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 4; }, 60000))
            << "the printer is idle again";
    });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    PrinterFaultScenario, PrinterFaultEnd,
    ::testing::Values(
        // The user's own Stop: the job still says why it ended, and nothing comes up over the program.
        PrintEnd{"StopByTheUser", {}, true, "Job was manually aborted.", nullptr, "print-stopped-by-the-user.png"},
        // The firmware halts on its own: the user is told in the printer's words.
        PrintEnd{"FirmwareHalt",
                 {"--halt-after", "1000"},
                 false,
                 "The printer stopped: Error:Printer halted. kill() called!",
                 "The printer stopped: Error:Printer halted. kill() called!",
                 "print-failure-halted.png"}),
    [](auto const& info) { return std::string(info.param.name); });

// A connect to a printer that does not answer, clicked on the Controls tab: the button says at once that
// the program connects, and the failure says what to check.
TEST(PrinterFaultScenario, AConnectToAPrinterThatDoesNotAnswerSaysSoInADialog)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "silent-printer";
    ScriptedPrinter printer(folder, 1000.0, 0, {"--silent"});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver));
        ASSERT_NO_FATAL_FAILURE(ShowPrinterControls(driver));
        Invoke(driver, "m_printer_control.get", "(\"m_refresh_ports_list\")");
        QQuickItem* ports = driver.WaitForItem("portsCombo");
        ASSERT_TRUE(driver.WaitFor(
            [&] { return ports->property("currentText").toString() == QString::fromStdString(printer.port); }, 20000))
            << "the scripted printer's port is offered";
        QQuickItem* connect = driver.Find("connectButton");
        ASSERT_EQ(connect->property("text").toString().toStdString(), "Connect");
        QElapsedTimer sinceClick;
        sinceClick.start();
        ASSERT_TRUE(driver.Click(connect));
        // The connect moves the printer's state on the click's own turn of the event loop.
        ASSERT_TRUE(driver.WaitFor([&] { return connect->property("text").toString() == "Connecting…"; }, 500))
            << "the button says it connects; it says " << connect->property("text").toString().toStdString();
        std::cerr << "\"Connecting…\" shown " << sinceClick.elapsed() << " ms after the click\n";
        EXPECT_FALSE(connect->isEnabled()) << "no second connect while one is under way";
        QQuickItem* note = driver.Find("blockedNote");
        EXPECT_TRUE(note != nullptr && note->isVisible() &&
                    note->property("text").toString().startsWith("Connecting to the printer"));
        QQuickItem* status = driver.Find("statusText");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->property("text").toString().toStdString(), "Connecting to the printer…")
            << "the status bar says it connects";
        driver.Screenshot("printer-controls-connecting.png");

        // Three handshake reads of 4 s go unanswered.
        QObject* dialog = nullptr;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                dialog = driver.FindObject("connectFailureDialog");
                return dialog != nullptr && dialog->property("opened").toBool();
            },
            60000))
            << "the failed connect is shown in a dialog";
        EXPECT_EQ(dialog->property("title").toString().toStdString(), "Could not connect to the printer");
        QQuickItem* text = driver.Find("failureText", dialog);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString().toStdString(), "The printer on " + printer.port + " did not answer.");
        QQuickItem* hint = driver.Find("failureHint", dialog);
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        QString const said = hint->property("text").toString();
        EXPECT_TRUE(said.contains("Marlin") && said.contains("115200") && said.contains("firmware") &&
                    said.contains("baud rate") && said.contains("Printers page"))
            << said.toStdString();
        driver.Screenshot("connect-failure-no-answer.png");
        EXPECT_EQ(Evaluate(driver, "m_printer_state.m_value").toInt(), 1) << "disconnected";
        EXPECT_EQ(connect->property("text").toString().toStdString(), "Connect");
        EXPECT_EQ(status->property("text").toString().toStdString(),
                  "Connecting to the printer failed: The printer on " + printer.port + " did not answer.")
            << "the status bar says the failure with its row";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
