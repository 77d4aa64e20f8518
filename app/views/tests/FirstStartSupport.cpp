#include "FirstStartSupport.h"

#include "BlackBoxSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OEM.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/PrinterSelectionModel.h"
#include "server/printer/GCodeAnalyzer.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace ViewsTest
{

std::filesystem::path InstalledProfiles()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fdm.bpprof";
}

void PlantProfileDatabase(std::string const& dataFolder, std::string const& content)
{
    std::filesystem::path const folder =
        std::filesystem::path(dataFolder) / "Trevalis" / OEM::_GetUserDataFolderName() / "Profiles";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "fdm.bpprof", std::ios::binary) << content;
}

void WaitForTheDefaultProfiles(ProgramDriver& driver, ApplicationContext& context)
{
    Printer::IDuzedIzirovora& client = context.GetPrinterClient();
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            if (client.GetPrinterSelectionModel().GetSelectedPrinter().empty())
                return false;
            auto const parameters = client.GetBuildParameters();
            if (parameters.size() != 4)
                return false;
            for (auto const& parameter : parameters)
                if (parameter.options != std::vector<std::string>{"Default"})
                    return false;
            return true;
        },
        60000))
        << "a printer is selected and every profile kind offers \"Default\"";
}

bool PictureOfWindow(QString const& id, QString const& name)
{
    return Tool("import", {"-window", id, QString::fromStdString(ScreenshotFolder()) + "/" + name}).has_value();
}

std::optional<QString> EditorWindow::_Xdotool(QStringList const& arguments) const
{
    // Unlike Tool, a search that finds nothing is no failure; xdotool's calls here end at once, so the
    // program's own event loop waits only briefly.
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int EditorWindow::CountWindows() const
{
    QString const found = _Xdotool({"search", "--onlyvisible", "--name", "^Profile editor$"}).value_or(QString());
    return found.isEmpty() ? 0 : static_cast<int>(found.split('\n').size());
}

void EditorWindow::WaitUntilShown()
{
    // The editor starts as a child process and reads its profile database before it shows anything.
    ASSERT_TRUE(_driver.WaitFor(
        [&] {
            _id = _Xdotool({"search", "--onlyvisible", "--name", "^Profile editor$"}).value_or(QString()).section('\n', 0, 0);
            return !_id.isEmpty();
        },
        120000))
        << "the profile editor's window is shown";
    // Its first frames: the profile list once the database is in.
    _driver.WaitFor([] { return false; }, 1500);
    QString const geometry = _Xdotool({"getwindowgeometry", _id}).value_or(QString());
    EXPECT_TRUE(geometry.contains("800x560")) << geometry.toStdString();
}

void EditorWindow::_Click(int x, int y)
{
    // A move first, so that the row under the pointer shows its hover buttons.
    ASSERT_TRUE(_Xdotool({"mousemove", "--window", _id, QString::number(x - 40), QString::number(y)}).has_value());
    _driver.WaitFor([] { return false; }, 300);
    ASSERT_TRUE(_Xdotool({"mousemove", "--window", _id, QString::number(x), QString::number(y)}).has_value());
    _driver.WaitFor([] { return false; }, 300);
    ASSERT_TRUE(_Xdotool({"click", "1"}).has_value());
    _driver.WaitFor([] { return false; }, 500);
}

void EditorWindow::DuplicateFirstSlicingProfileAs(QString const& name)
{
    // At 800 x 560: the list's rows start below the header (48) and the content margin (10); the machine
    // settings' row, then the slicing group's row and its first profile (rows of 24, spacing 8 between
    // groups and 2 between profiles). The row's add button sits 40 px from the list's right edge.
    int const firstProfileY = 129;
    int const nextProfileY = firstProfileY + 26;
    ASSERT_NO_FATAL_FAILURE(_Click(220, firstProfileY));
    PictureOfWindow(_id, "first-start-editor-duplicated.png");
    ASSERT_NO_FATAL_FAILURE(_Click(100, nextProfileY));
    // The name field of the selected profile.
    ASSERT_NO_FATAL_FAILURE(_Click(440, 71));
    ASSERT_TRUE(_Xdotool({"windowfocus", "--sync", _id}).has_value());
    ASSERT_TRUE(_Xdotool({"key", "--clearmodifiers", "ctrl+a"}).has_value());
    ASSERT_TRUE(_Xdotool({"type", "--delay", "30", name}).has_value());
    _driver.WaitFor([] { return false; }, 500);
}

void EditorWindow::SetFirstNumber(QString const& value)
{
    // The first parameter row lies below the name field and its separator.
    ASSERT_NO_FATAL_FAILURE(_Click(680, 118));
    ASSERT_TRUE(_Xdotool({"windowfocus", "--sync", _id}).has_value());
    ASSERT_TRUE(_Xdotool({"key", "--clearmodifiers", "ctrl+a"}).has_value());
    ASSERT_TRUE(_Xdotool({"type", "--delay", "30", value}).has_value());
    ASSERT_TRUE(_Xdotool({"key", "Return"}).has_value());
    _driver.WaitFor([] { return false; }, 500);
}

void EditorWindow::Save()
{
    ASSERT_TRUE(_Xdotool({"windowfocus", "--sync", _id}).has_value());
    ASSERT_TRUE(_Xdotool({"key", "--clearmodifiers", "ctrl+s"}).has_value());
}

void EditorWindow::Close()
{
    if (_id.isEmpty())
        return;
    _Xdotool({"windowfocus", "--sync", _id});
    _Xdotool({"key", "--clearmodifiers", "ctrl+q"});
    _driver.WaitFor([&] { return CountWindows() == 0; }, 30000);
}

namespace
{

/// The G or M word that starts the line ("G1", "M104"); empty for comments and blank lines.
std::string FirstWord(std::string const& line)
{
    std::size_t const start = line.find_first_not_of(" \t");
    if (start == std::string::npos || (line[start] != 'G' && line[start] != 'M'))
        return {};
    std::size_t const end = line.find_first_of(" \t;", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

GCodeReport ReadGCode(std::string const& path)
{
    GCodeReport report;
    std::ifstream in(path);
    Fabrivo::Printer::GCodeAnalyzer analyzer;
    std::set<long> heights; // micrometres
    bool extruded = false;
    bool moved = false;
    bool heatersOffAfterLast = false;
    std::string line;
    while (std::getline(in, line))
    {
        ++report.lines;
        std::string const word = FirstWord(line);
        Fabrivo::Printer::GCodeCommand command(line);
        command.Parse();
        float const before = analyzer.E();
        analyzer.ParseCommand(command);
        for (float const value : {command.x, command.y, command.z, command.e, command.f})
            report.badNumbers += value != Fabrivo::Printer::GCodeCommand::kAbsent && !std::isfinite(value);
        double const s = command.GetValueFor('S', -1.0f);
        if (word == "G28" && !moved)
            report.homes = true;
        if ((word == "G0" || word == "G1") && (command.x != command.kAbsent || command.y != command.kAbsent))
            moved = true;
        if (word == "M104" || word == "M109")
        {
            if (!extruded && s > 0)
            {
                report.nozzleTemperature = s;
                report.waitsForNozzle = report.waitsForNozzle || word == "M109";
            }
            heatersOffAfterLast = heatersOffAfterLast || (extruded && s == 0);
        }
        if ((word == "M140" || word == "M190") && !extruded && s > 0)
            report.bedTemperature = s;
        bool const laying = (word == "G1" || word == "G0") && analyzer.E() > before + 1e-4f &&
                            (command.x != command.kAbsent || command.y != command.kAbsent);
        if (laying)
        {
            if (!extruded)
                report.startCode = report.homes && report.nozzleTemperature > 0;
            extruded = true;
            heatersOffAfterLast = false;
            heights.insert(std::lround(analyzer.Z() * 1000.0));
        }
    }
    report.layers = static_cast<int>(heights.size());
    report.top = heights.empty() ? 0.0 : static_cast<double>(*heights.rbegin()) / 1000.0;
    report.filament = analyzer.Filament();
    report.stopCode = heatersOffAfterLast;
    return report;
}

bool GCodeReport::Sound(double height) const
{
    return lines > 0 && badNumbers == 0 && nozzleTemperature >= 150 && waitsForNozzle && filament > 0 &&
           layers >= 10 && std::abs(top - height) <= 0.5 && homes && startCode && stopCode;
}

std::string GCodeReport::Summary() const
{
    std::ostringstream text;
    text << lines << " lines, " << layers << " layers up to " << top << " mm, " << filament << " mm of filament, nozzle "
         << nozzleTemperature << " °C" << (waitsForNozzle ? " (waited for)" : " (not waited for)") << ", bed "
         << bedTemperature << " °C, " << (homes ? "homes first" : "no homing") << ", start code "
         << (startCode ? "yes" : "no") << ", stop code " << (stopCode ? "yes" : "no") << ", " << badNumbers
         << " unreadable numbers";
    return text.str();
}

} // namespace ViewsTest
