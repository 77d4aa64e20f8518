// The printer's own knob, which hands pause, resume and cancel to the host ("//action:pause",
// "//action:resume",
// "//action:cancel"), followed in the real program as the user's Pause, Resume and Stop: a pause from the
// knob shows as paused on the print page, in the print's row and in the status bar, and the knob's resume
// prints on to the end with every command of the file once; a cancel from the knob ends the print as stopped
// at the printer, not as a failure.
#include "PreviewSupport.h"
#include "PrintedFileSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include <QColor>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ViewsTest
{
namespace
{

// The file's layer change to 3 mm, some way into the box's print.
constexpr char const* kKnobLine = "G0 Z3 F800";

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

/// The print's row in the operations list, running or ended as `complete` says; null when there is none.
QQuickItem* PrintRow(ProgramDriver& driver, bool complete)
{
    for (QQuickItem* row : driver.FindAll("operationRow"))
        if (row->isVisible() && row->property("name").toString() == "Printing project." &&
            row->property("complete").toBool() == complete)
            return row;
    return nullptr;
}

bool DialogOpen(ProgramDriver& driver, char const* name)
{
    QObject* dialog = driver.FindObject(name);
    return dialog != nullptr && dialog->property("opened").toBool();
}

TEST(PrinterKnobScenario, APauseFromThePrintersKnobIsShownAndItsResumePrintsToTheEnd)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "knob-pause-printer";
    std::filesystem::path const record = folder / "record.txt";
    std::filesystem::path const knob = folder / "turn-the-knob";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(knob);
    ScriptedPrinter printer(folder, 1000.0, 0.002,
                            {"--record", record.string(), "--action-on", kKnobLine, "--action", "pause",
                             "--action-resume-file", knob.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "knob-pause-box.stl";
    WriteBox(stl, 30, 30, 10);
    TemporaryFolderOfTheTest const temporary(folder / "tmp");
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(StartPrinting(driver, printer, stl));
        // The knob pauses: the program parks the head as for the user's Pause, and says so everywhere.
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 9; }, 120000))
            << "paused by the printer; state " << PrinterState(driver);
        std::vector<std::string> paused;
        ASSERT_TRUE(WaitForThePark(driver, record, paused)) << "the head is parked";
        EXPECT_TRUE(driver.WaitFor([&] { return Shown(driver, "printStage").startsWith("Paused · "); }))
            << Shown(driver, "printStage").toStdString();
        EXPECT_TRUE(driver.WaitFor([&] {
            QQuickItem* row = PrintRow(driver, false);
            return row != nullptr && row->property("message").toString() == "Paused";
        })) << "the print's row says the pause";
        EXPECT_TRUE(driver.WaitFor([&] { return Shown(driver, "statusText") == "Printing project: Paused"; }))
            << Shown(driver, "statusText").toStdString();
        QQuickItem* resume = driver.Find("resumeButton");
        EXPECT_TRUE(resume != nullptr && resume->isVisible() && resume->isEnabled()) << "Resume is offered";
        driver.Screenshot("print-paused-by-the-knob.png");

        // The person at the printer turns the knob again: the print goes on and ends.
        std::ofstream(knob) << "resume\n";
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 7; }, 60000))
            << "printing again; state " << PrinterState(driver);
        EXPECT_TRUE(driver.WaitFor([&] { return Shown(driver, "printStage").startsWith("Printing · "); }))
            << Shown(driver, "printStage").toStdString();
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 4; }, 300000))
            << "the print ends; state " << PrinterState(driver);
        EXPECT_TRUE(driver.WaitFor([&] {
            return Shown(driver, "printResult") == "Print finished: Succesfully printed project.";
        })) << Shown(driver, "printResult").toStdString();
        EXPECT_TRUE(driver.WaitFor([&] { return Shown(driver, "statusText") == "Printing project: done"; }))
            << Shown(driver, "statusText").toStdString();
        driver.Screenshot("print-finished-after-the-knobs-resume.png");

        // Every command of the file once and in order, the park and the resume's seven lines between them.
        std::filesystem::path const sliced = SlicedFile(temporary.Folder());
        ASSERT_FALSE(sliced.empty()) << "the sliced file in the build processor's temporary folder";
        std::vector<std::string> printed = WithoutPolls(RecordedLines(record));
        ASSERT_GE(printed.size(), paused.size() + 7);
        std::vector<std::string> const before(
            printed.begin(), printed.begin() + static_cast<std::ptrdiff_t>(paused.size()) - 4);
        EXPECT_NE(std::find(before.begin(), before.end(), kKnobLine), before.end())
            << "paused after the knob's line";
        printed.erase(printed.begin() + static_cast<std::ptrdiff_t>(paused.size()) - 4,
                      printed.begin() + static_cast<std::ptrdiff_t>(paused.size()) + 7);
        ExpectTheFileOnceAfterTheGreeting(printed, FileCommands(sliced));
    });
    EXPECT_EQ(result, 0);
}

TEST(PrinterKnobScenario, ACancelFromThePrintersKnobEndsThePrintAsStoppedAtThePrinter)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "knob-cancel-printer";
    std::filesystem::path const record = folder / "record.txt";
    ScriptedPrinter printer(folder, 1000.0, 0.002,
                            {"--record", record.string(), "--action-on", kKnobLine, "--action", "cancel"});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "knob-cancel-box.stl";
    WriteBox(stl, 30, 30, 10);
    TemporaryFolderOfTheTest const temporary(folder / "tmp");
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(StartPrinting(driver, printer, stl));
        ASSERT_TRUE(driver.WaitFor([&] { return PrinterState(driver) == 4; }, 300000))
            << "the knob ends the print; state " << PrinterState(driver);
        ASSERT_TRUE(driver.WaitFor([&] { return !Shown(driver, "printResult").isEmpty(); }, 30000));
        EXPECT_EQ(Shown(driver, "printResult").toStdString(), "Print stopped at the printer.");
        EXPECT_NE(driver.Find("printResult")->property("color").value<QColor>(), QColor("#c0392b"))
            << "not in the failure's red";
        EXPECT_FALSE(driver.WaitFor([&] { return DialogOpen(driver, "printFailureDialog"); }, 2000))
            << "no failure dialog";
        QQuickItem* ended = nullptr;
        ASSERT_TRUE(driver.WaitFor([&] { return (ended = PrintRow(driver, true)) != nullptr; }, 10000));
        EXPECT_EQ(Shown(driver, "operationState", ended).toStdString(), "Stopped");
        EXPECT_EQ(Shown(driver, "operationMessage", ended).toStdString(), "Stopped at the printer.");
        EXPECT_TRUE(driver.WaitFor(
            [&] { return Shown(driver, "statusText") == "Printing project: Stopped at the printer."; },
            10000))
            << Shown(driver, "statusText").toStdString();
        driver.Screenshot("print-stopped-at-the-printer.png");

        // What the printer ran is the file's beginning up to the knob's line and a little after, once each.
        std::filesystem::path const sliced = SlicedFile(temporary.Folder());
        ASSERT_FALSE(sliced.empty()) << "the sliced file in the build processor's temporary folder";
        std::vector<std::string> const file = FileCommands(sliced);
        std::vector<std::string> const printed = WithoutPolls(RecordedLines(record));
        auto const knobLine = std::find(file.begin(), file.end(), kKnobLine);
        ASSERT_NE(knobLine, file.end());
        auto const first = std::find(printed.begin(), printed.end(), file.front());
        ASSERT_NE(first, printed.end()) << "the file's first command was printed";
        auto const mismatch = std::mismatch(first, printed.end(), file.begin(), file.end());
        EXPECT_GT(mismatch.second, knobLine) << "the file's beginning through the knob's line, in order";
        EXPECT_LT(mismatch.second, file.end()) << "not the whole file";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
