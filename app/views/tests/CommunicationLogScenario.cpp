// Printing through the real program and build processor to the scripted printer with the printer page's
// communication log open: the panel shows the lines while they are exchanged, holds no more than its bound,
// is up to date a moment after the print, and neither process grows while the log streams; saved over an
// earlier save, after the question, the full log replaces it and its row says where it went.
#include "FileDialogSupport.h"
#include "PreviewSupport.h"
#include "PrinterScenarioSupport.h"
#include "ProcessMemory.h"
#include "ScenarioSupport.h"

#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace ViewsTest
{
namespace
{

/// One line of the panel as it keeps it: the time stamp ("HH:MM:SS.mmm") and the rest ("send : N12 G1 ...").
struct PanelLine
{
    std::string stamp;
    std::string text;
};

std::vector<PanelLine> PanelLines(QQuickItem& panel)
{
    std::vector<PanelLine> lines;
    QVariant value = panel.property("lines");
    if (value.canConvert<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    for (QVariant const& line : value.toList())
    {
        QVariantMap const fields = line.toMap();
        lines.push_back({fields.value("stamp").toString().toStdString(), fields.value("text").toString().toStdString()});
    }
    return lines;
}

/// How far the time stamp "HH:MM:SS.mmm" lies from the local time now, in seconds (either way).
double SecondsFromNow(std::string const& stamp)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(stamp.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4)
        return 1e9;
    auto const now = std::chrono::system_clock::now();
    std::time_t const t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    double const millis =
        static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    double const today = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + millis / 1000.0;
    double const stamped = h * 3600.0 + m * 60.0 + s + ms / 1000.0;
    double const apart = std::abs(today - stamped);
    return std::min(apart, 86400.0 - apart);
}

/// The last command of the printer's record that is not a temperature poll; empty when there is none.
std::string LastPrintedCommand(std::filesystem::path const& record, std::size_t& count)
{
    std::ifstream in(record);
    std::string last;
    count = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.rfind("M105", 0) != 0)
        {
            last = line;
            ++count;
        }
    return last;
}

TEST(CommunicationLogScenario, ThePanelFollowsALongPrintLiveAndStaysBounded)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "log-printer";
    std::filesystem::path const record = folder / "record.txt";
    // Moves of 0.3 ms: the print streams for some seconds, several of the panel's reads of the log.
    ScriptedPrinter printer(folder, 1000.0, 0.0003, {"--record", record.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    // A box sliced into some tens of thousands of lines.
    std::string const stl = ScratchFolder() + "log-box.stl";
    WriteBox(stl, 40, 40, 30);
    // Bounds of the resident memory: the program may grow by the panel's lines and the picture of the
    // page, the build processor by the print's lines; a log kept whole or a backlog of its lines goes past.
    long const programGrowthKiB = 64 * 1024;
    long const buildProcessorKiB = 96 * 1024;
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, stl, print));
        pid_t const server = BuildProcessor();
        ASSERT_GT(server, 0) << "the build processor runs";
        auto const state = [&] { return Evaluate(driver, "m_printer_state.m_value").toInt(); };
        // The log is open on the printer page before the print starts, as a user watching it has it.
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));
        ASSERT_TRUE(driver.Click(driver.WaitForItem("logTabButton")));
        QQuickItem* panel = driver.WaitForItem("logTab");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return Evaluate(driver, "m_communication_log.get(\"m_show_log_dilalog\").m_value").toBool(); }, 10000))
            << "the shown panel reads the log";
        int const bound = panel->property("lineLimit").toInt();
        ASSERT_GT(bound, 0);

        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
        ASSERT_TRUE(driver.Click(print));
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 7; }, 300000)) << "printing; state " << state();
        // Counted from here: the slicing before it holds its own memory.
        long const programAtStart = ResidentKiB(::getpid());
        ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrinter")));

        // While the print streams: the panel's lines, their time stamps and both processes' memory.
        std::size_t most = 0;
        std::size_t freshWhilePrinting = 0;
        double worstLag = 0;
        long programPeak = 0, serverPeak = 0;
        std::string latestSeen;
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                bool const printing = state() == 7;
                auto const lines = PanelLines(*panel);
                most = std::max(most, lines.size());
                if (printing && !lines.empty() && lines.back().text != latestSeen)
                {
                    latestSeen = lines.back().text;
                    double const lag = SecondsFromNow(lines.back().stamp);
                    worstLag = std::max(worstLag, lag);
                    if (lag < 10)
                        ++freshWhilePrinting;
                }
                programPeak = std::max(programPeak, ResidentKiB(::getpid()));
                serverPeak = std::max(serverPeak, ResidentKiB(server));
                return !printing;
            },
            240000))
            << "the print ends";
        driver.Screenshot("communication-log-after-print.png");
        std::size_t printed = 0;
        std::string const last = LastPrintedCommand(record, printed);
        std::cerr << printed << " commands printed; the panel held at most " << most << " lines of " << bound
                  << ", " << freshWhilePrinting << " fresh updates while printing, the newest line at most " << worstLag
                  << " s old; resident memory: the program "
                  << programAtStart / 1024 << " MiB at the start, " << programPeak / 1024
                  << " MiB at most; the build processor " << serverPeak / 1024 << " MiB at most\n";
        EXPECT_GE(printed, 20000u) << "a long print";
        EXPECT_GE(freshWhilePrinting, 2u) << "the panel showed the lines as they came, not only after the print";
        EXPECT_LE(most, static_cast<std::size_t>(bound)) << "the panel keeps no more than its bound";
        // The sanitizers' shadow memory and the quarantine of freed blocks make resident memory no measure of
        // what the processes hold: the bounds are checked in the plain build only.
        if (!sanitizerBuild)
        {
            EXPECT_LE(programPeak - programAtStart, programGrowthKiB) << "the program grew while the log streamed";
            EXPECT_LE(serverPeak, buildProcessorKiB) << "the build processor grew while the log streamed";
        }

        // A moment after the print the panel holds its last lines: nothing is left to drain.
        ASSERT_FALSE(last.empty());
        auto const shown = [&] {
            auto const lines = PanelLines(*panel);
            return std::any_of(lines.begin(), lines.end(), [&](PanelLine const& l) {
                return l.text.rfind("send", 0) == 0 && l.text.find(" " + last + " *") != std::string::npos;
            });
        };
        EXPECT_TRUE(driver.WaitFor(shown, 5000)) << "the panel shows the print's last line \"" << last << "\"";
        driver.Screenshot("communication-log-up-to-date.png");

        // Save log file over an earlier save: asked first, Yes replaces it with the full log, and the row says
        // where it went.
        std::filesystem::path const saved = std::filesystem::path(ScratchFolder()) / "saved" / "printer.log";
        std::filesystem::create_directories(saved.parent_path());
        std::ofstream(saved) << "an earlier save\n";
        ASSERT_TRUE(driver.Click(driver.WaitForItem("saveLogButton")));
        QQuickWindow* dialog = WaitForFileDialog(driver, "Save log file");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(EnterPath(driver, *dialog, QString::fromStdString(saved.string())));
        QObject* question = driver.FindObject("logReplaceQuestion");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(question, "opened", true)) << "asked before the earlier save is replaced";
        ASSERT_TRUE(driver.Click(driver.Find("replaceQuestionYes", question)));
        ASSERT_TRUE(driver.WaitFor([&] {
            for (QQuickItem* row : driver.FindAll("operationRow"))
                if (row->isVisible() && row->property("name").toString() == "Saving log file" &&
                    row->property("message").toString() == QString::fromStdString("Saved to " + saved.string()))
                    return true;
            return false;
        })) << "the row says where the log went";
        driver.Screenshot("communication-log-saved.png");
        std::ifstream in(saved);
        std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("an earlier save"), std::string::npos) << "replaced";
        EXPECT_NE(text.find(" " + last + " *"), std::string::npos) << "the full log, up to the print's last line";
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
