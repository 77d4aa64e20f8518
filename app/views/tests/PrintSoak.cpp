/*
 * Prints a generated file through the real program while a timer plays the user, then judges the
 * run from the printer's logs. RunPrintSoak writes the moves, starts the scripted printer and
 * drives the program; SoakUser's steps run from the event loop while the driver waits. Its
 * cycle-end callback takes the reference memory reading, and the end readings follow once the
 * print and the last cycle are over. After the program has ended, CheckOrder and Resends read the
 * logs. Move gives both the text written and the text expected, so a change to its format keeps
 * the two in step.
 */
#include "PrintSoak.h"

#include "PreviewSupport.h"
#include "PrinterScenarioSupport.h"
#include "ProcessMemory.h"
#include "ScenarioSupport.h"

#include "app/core/OperationDatabase.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace ViewsTest
{
namespace
{

/// The move of line `i`: every line differs from its neighbours, so a repeated or skipped line shows.
std::string Move(std::size_t i)
{
    char text[64];
    std::snprintf(text, sizeof text, "G1 X%.1f Y%.1f F6000", 20.0 + static_cast<double>(i % 1600) / 10.0,
                  20.0 + static_cast<double>((i / 1600) % 1600) / 10.0);
    return text;
}

void WriteMoves(std::filesystem::path const& path, std::size_t lines)
{
    std::ofstream out(path);
    // Absolute coordinates, as Move computes positions and not distances. CheckOrder passes over
    // this line, since it looks at "G1 " lines only.
    out << "G90\n";
    for (std::size_t i = 0; i < lines; ++i)
        out << Move(i) << '\n';
}

/// Checks the printer's record of accepted commands: the moves exactly once each and in the file's order.
void CheckOrder(std::filesystem::path const& record, PrintSoakFigures& figures)
{
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("G1 ", 0) != 0)
            continue;
        // `accepted` is both the count so far and the index of the move expected next. If move 5
        // is lost, move 6 arrives while it is 5 and is reported as move 5. Only the first fault is
        // kept, because every later line would be out of step too, but the counting goes on. A
        // move beyond the file's end is a fault whatever its text.
        if (figures.order.empty() && (figures.accepted >= figures.lines || line != Move(figures.accepted)))
            figures.order = "move " + std::to_string(figures.accepted) + " arrived as \"" + line + "\", not \"" +
                            (figures.accepted < figures.lines ? Move(figures.accepted) : std::string("(none)")) + "\"";
        ++figures.accepted;
    }
    // A record that breaks off early matches line for line, so only the count shows the missing
    // end.
    if (figures.order.empty() && figures.accepted != figures.lines)
        figures.order = std::to_string(figures.accepted) + " moves arrived of " + std::to_string(figures.lines);
}

/// The numbered lines that arrived more than they were accepted: the refused lines that came again.
std::size_t Resends(std::filesystem::path const& received, std::filesystem::path const& record)
{
    std::size_t numbered = 0, accepted = 0;
    std::ifstream in(received);
    for (std::string line; std::getline(in, line);)
        numbered += line.rfind('N', 0) == 0;
    std::ifstream kept(record);
    for (std::string line; std::getline(kept, line);)
        accepted += line.rfind("M110", 0) != 0 && line.rfind("M112", 0) != 0;
    // The counts are unsigned: without the comparison, fewer numbered lines than accepted ones
    // would wrap to a huge number. With 101,000 numbered and 100,000 accepted lines the result is
    // 1,000.
    return numbered > accepted ? numbered - accepted : 0;
}

/// The user during the print, from the event loop: imports two parts and deletes them again once they are in,
/// over and over, and clicks the layer slider at another height at every step. `atCycleEnd` is called each
/// time the parts are back to those of the start.
class SoakUser
{
public:
    // Construct this once the print is under way: the parts and unfinished operations found now
    // are the ones left alone later. A print operation that began afterwards would count as an
    // import, and no cycle would end before the print did.
    SoakUser(ProgramDriver& driver, std::string cube, std::function<void()> atCycleEnd)
        : _driver(driver), _cube(std::move(cube)), _atCycleEnd(std::move(atCycleEnd))
    {
        for (auto const& part : Parts().GetItems())
            _kept.insert(part->GetID());
        // The print's own operation runs throughout; only the imports' operations are waited for.
        for (auto const& operation : Operations().GetItems())
            if (!operation->GetProgressComplete())
                _running.insert(operation.get());
        QObject::connect(&_timer, &QTimer::timeout, [this] { Step(); });
        _timer.start(40);
    }
    void Stop() { _timer.stop(); }
    /// Starts no more cycles; Finished() once the one under way has ended.
    void Finish() { _finishing = true; }
    // `_importing` stays true through the deletions, so this waits for the whole cycle and not
    // just for the import.
    bool Finished() const { return _finishing && !_importing; }

    int cycles = 0;
    // Weak pointers, so that watching the parts does not itself keep them alive.
    std::vector<std::weak_ptr<Part>> deleted; ///< every part the user deleted
    int sliderMoves = 0;

private:
    PartDatabase& Parts() const { return _driver.Session().context.GetPartDatabase(); }
    OperationDatabase& Operations() const { return _driver.Session().context.GetOperationDatabase(); }

    // True as well when no import has been registered yet, which is why Step also checks that the
    // number of operations has grown.
    bool ImportsEnded() const
    {
        for (auto const& operation : Operations().GetItems())
            if (!operation->GetProgressComplete() && _running.count(operation.get()) == 0)
                return false;
        return true;
    }

    // One tick makes at most one change of phase: start an import, delete what it brought, or
    // close the cycle. The slider is moved first, so the early returns below do not skip it.
    void Step()
    {
        DismissWarning(_driver);
        MoveTheSlider();
        auto const parts = Parts().GetItems();
        if (!_importing)
        {
            if (_finishing)
                return;
            // Taken before the command is invoked, so that the import's own operation shows as
            // growth.
            _operationsBefore = Operations().GetItems().size();
            _driver.Invoke(ImportCommand({_cube, _cube}));
            _importing = true;
            _deleting = false;
            return;
        }
        // Once the imports' operations have ended, whatever they imported goes.
        if (!_deleting && Operations().GetItems().size() > _operationsBefore && ImportsEnded())
        {
            for (auto const& part : parts)
                if (_kept.count(part->GetID()) == 0)
                {
                    // Noted before the command is sent, while the part is still at hand.
                    deleted.push_back(part);
                    _driver.Invoke(QString("PartList.DeleteByID?partID=%1").arg(part->GetID()));
                }
            _deleting = true;
            return;
        }
        // The number of parts also equals the starting number before the imports arrive;
        // `_deleting` tells the two cases apart. As the deleting tick returns early, this compares
        // a list fetched on a later tick.
        if (_deleting && parts.size() == _kept.size())
        {
            _importing = false;
            ++cycles;
            _atCycleEnd();
        }
    }

    void MoveTheSlider()
    {
        // The QPointer becomes null when the item is destroyed, and the slider is then looked up
        // again.
        if (!_slider)
            _slider = _driver.Find("layerSlider");
        if (!_slider || !_slider->isEnabled())
            return;
        int const before = Published(_driver, "m_slice_current");
        // Seven heights in turn, from 0.10 to 0.82 of the slider: step 1 clicks at 0.22, step 6 at
        // 0.82, then step 0 at 0.10. Two clicks in a row are never at the same height.
        _step = (_step + 1) % 7;
        _driver.Click(_slider, Qt::NoModifier, {_slider->width() / 2, _slider->height() * (0.1 + 0.12 * _step)});
        // Adds 1 only if the published layer differs right after the click.
        sliderMoves += Published(_driver, "m_slice_current") != before;
    }

    ProgramDriver& _driver;
    std::string _cube;
    std::function<void()> _atCycleEnd;
    std::set<std::uint64_t> _kept;
    // Operations already running at the start; the pointers are only compared, never followed.
    std::set<IOperation const*> _running;
    QPointer<QQuickItem> _slider;
    QTimer _timer;
    // True from the import command until the imported parts are gone again.
    bool _importing = false;
    bool _deleting = false;
    bool _finishing = false;
    std::size_t _operationsBefore = 0;
    int _step = 0;
};

} // namespace

PrintSoakFigures RunPrintSoak(std::size_t lines, double corruption, double referenceShare)
{
    PrintSoakFigures figures;
    figures.lines = lines;
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "soak-printer";
    std::filesystem::path const record = folder / "record.txt";
    std::filesystem::path const received = folder / "received.log";
    std::filesystem::path const gcode = std::filesystem::path(ScratchFolder()) / "soak.gcode";
    WriteMoves(gcode, lines);
    auto const gcodeBytes = std::filesystem::file_size(gcode);
    // The two logs named here are what CheckOrder and Resends read at the end.
    ScriptedPrinter printer(folder, 1000.0, 0.0,
                            {"--record", record.string(), "--received", received.string(), "--corrupt",
                             std::to_string(corruption), "--seed", "146"});
    if (!printer.error.empty())
    {
        ADD_FAILURE() << printer.error;
        return figures;
    }
    std::string const stl = ScratchFolder() + "soak-box.stl";
    WriteBox(stl, 80, 80, 20);
    std::string const cube = TestDataFolder() + "/stl/cube_ascii.stl";

    // A failed ASSERT leaves only this lambda. The figures gathered so far are kept, and the logs
    // are still checked below.
    int const result = RunProgram([&](ProgramDriver& driver) {
        QQuickItem* print = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadyToPrint(driver, printer, stl, print));
        // Looked up once and used for both readings, so that they compare the same process.
        pid_t const server = BuildProcessor();
        ASSERT_GT(server, 0) << "the build processor runs";
        // The layer preview of the box, whose slider the user moves during the print.
        QQuickItem* const previewButton = driver.WaitForItem("printPreviewButton");
        ASSERT_TRUE(driver.Click(previewButton));
        auto* active = driver.ContextProperty("m_preview_active").value<QObject*>();
        ASSERT_NE(active, nullptr);
        ASSERT_TRUE(driver.WaitForProperty(active, "m_value", true, 300000)) << "the preview is shown";
        ASSERT_TRUE(WaitForOperationsToEnd(driver, 300000));

        auto const state = [&] { return Evaluate(driver, "m_printer_state.m_value").toInt(); };
        driver.Session().context.GetPrinterClient().PrintCalibrationParts(gcode.string());
        ASSERT_TRUE(driver.WaitFor([&] { return state() == 7; }, 300000)) << "printing; state " << state();
        // Started only when the state reads printing, so the wait before it is not in the measured
        // seconds.
        QElapsedTimer printing;
        printing.start();

        bool ended = false;
        auto const readReference = [&] {
            // Reads once: a reference above zero means it is taken. `ended` keeps the last cycle,
            // which may finish after the print, from taking a late one.
            if (figures.programReferenceKiB > 0 || ended)
                return;
            // The record's size against the file's stands in for the share of moves accepted,
            // without reading the record: at a share of 0.25, a file of 2,000,000 bytes needs a
            // record of 500,000. The existence check comes first because file_size throws for a
            // missing file.
            bool const share = std::filesystem::exists(record) && std::filesystem::file_size(record) >= referenceShare * gcodeBytes;
            if (printing.elapsed() < 60000 && !share)
                return;
            figures.referenceSeconds = static_cast<double>(printing.elapsed()) / 1000.0;
            figures.programReferenceKiB = ResidentKiB(::getpid());
            figures.buildProcessorReferenceKiB = ResidentKiB(server);
        };
        SoakUser user(driver, cube, readReference);
        bool shot = false;
        // A timeout only against a hang: about two thousand moves a second on a quiet machine.
        int const patience = static_cast<int>(std::max<std::size_t>(600000, lines * 5));
        // The user's timer fires inside this wait. The limit is 600 s for 100,000 lines and 5,000
        // s for 1,000,000.
        ASSERT_TRUE(driver.WaitFor(
            [&] {
                // A blank picture leaves `shot` false, so the next check tries again.
                if (!shot && user.cycles > 2)
                    shot = !IsBlank(driver.Screenshot("print-soak-while-printing.png"));
                // Any state other than printing ends the wait, a failure included; the order and
                // error figures tell how it ended.
                return state() != 7;
            },
            patience))
            << "the print ends";
        ended = true;
        figures.seconds = static_cast<double>(printing.elapsed()) / 1000.0;
        ++figures.printEnds;
        // Stopping the timer at once could leave imported parts undeleted; the cycle under way
        // must finish before the deleted parts are counted.
        user.Finish();
        ASSERT_TRUE(driver.WaitFor([&] { return user.Finished(); }, 120000)) << "the last import cycle ends";
        user.Stop();
        ASSERT_TRUE(WaitForOperationsToEnd(driver, 120000));
        // A deleted part is freed once the operations of its import have ended.
        auto const alive = [&] {
            return static_cast<std::size_t>(std::count_if(user.deleted.begin(), user.deleted.end(),
                                                          [](auto const& part) { return !part.expired(); }));
        };
        // The result is not checked here: parts still alive after 10 s are reported in
        // `deletedPartsKept`.
        driver.WaitFor([&] { return alive() == 0; }, 10000);
        figures.deletedParts = user.deleted.size();
        figures.deletedPartsKept = alive();
        // Does the state go back to printing, as a second end would need?
        driver.WaitFor([&] { return state() == 7; }, 2000);
        // A print that starts again within the two seconds makes this 2.
        figures.printEnds += state() == 7;
        // Gathers the errors of every operation in the database, the imports' as well as the
        // print's.
        for (auto const& operation : driver.Session().context.GetOperationDatabase().GetItems())
            if (!operation->GetErrorMessage().empty())
                figures.jobError += operation->GetName() + ": " + operation->GetErrorMessage() + "; ";
        // Read after the deleted parts have had their time to go, so that memory about to be
        // released is not counted.
        figures.programEndKiB = ResidentKiB(::getpid());
        figures.buildProcessorEndKiB = ResidentKiB(server);
        figures.importCycles = user.cycles;
        figures.sliderMoves = user.sliderMoves;
        EXPECT_TRUE(shot) << "a picture of the program while it prints";
        driver.Screenshot("print-soak-after-print.png");
    });
    EXPECT_EQ(result, 0);
    CheckOrder(record, figures);
    figures.resends = Resends(received, record);
    return figures;
}

std::string Describe(PrintSoakFigures const& figures)
{
    std::ostringstream text;
    // The rate is 0 when no time was measured, and the memory figures are cut to whole MiB: 2047
    // KiB prints as 1.
    text << figures.lines << " moves, " << figures.accepted << " accepted in " << figures.seconds << " s ("
         << (figures.seconds > 0 ? static_cast<double>(figures.accepted) / figures.seconds : 0.0) << " a second), "
         << figures.resends << " corrupted lines sent again; " << figures.importCycles << " import and delete cycles, "
         << figures.sliderMoves << " layer slider moves, " << figures.deletedPartsKept << " of " << figures.deletedParts
         << " deleted parts still held; resident memory after " << figures.referenceSeconds
         << " s: the program " << figures.programReferenceKiB / 1024 << " MiB, the build processor "
         << figures.buildProcessorReferenceKiB / 1024 << " MiB; at the end: " << figures.programEndKiB / 1024
         << " MiB and " << figures.buildProcessorEndKiB / 1024 << " MiB; " << std::thread::hardware_concurrency()
         << " cores";
    return text.str();
}

} // namespace ViewsTest
