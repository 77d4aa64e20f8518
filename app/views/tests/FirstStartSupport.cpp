#include "FirstStartSupport.h"

#include "BlackBoxSupport.h"
#include "ScenarioSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/PrinterSelectionModel.h"
#include "server/printer/GCodeAnalyzer.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

void ExportThroughThePrintPage(ProgramDriver& driver, std::string const& output, std::string& error)
{
    // The import's analysis goes on after the part is listed, and the 3-D view takes the mesh for a while.
    PartDatabase& parts = driver.Session().context.GetPartDatabase();
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            auto const visible = parts.GetVisibleParts();
            return !visible.empty() && std::all_of(visible.begin(), visible.end(), [](Part& part) {
                auto const mesh = part.TryGetLockedStlBase();
                return part.GetPartInfo().quality.has_value() && mesh && mesh->Get() != nullptr;
            });
        },
        120000))
        << "the imported parts are analysed";
    ASSERT_TRUE(WaitForOperationsToEnd(driver));
    auto& operations = driver.Session().context.GetOperationDatabase();
    std::size_t const before = operations.GetItems().size();
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
    QQuickItem* page = driver.WaitForItem("printPage");
    ASSERT_NE(page, nullptr);
    QVariant accepted;
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "exportTo", Q_RETURN_ARG(QVariant, accepted),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(output)))));
    ASSERT_TRUE(accepted.toBool());
    ASSERT_TRUE(driver.WaitFor([&] { return operations.GetItems().size() > before; })) << "the export starts";
    ASSERT_TRUE(WaitForOperationsToEnd(driver, 300000));
    error = operations.GetItems().back()->GetErrorMessage();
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
    QString const geometry = _Xdotool({"getwindowgeometry", _id}).value_or(QString());
    EXPECT_TRUE(geometry.contains("800x560")) << geometry.toStdString();
    // The default database: one "Default" profile in each of the four groups with profiles.
    ASSERT_TRUE(_WaitForProfileRow("Default", 4, "the four groups' \"Default\" rows")) << "the default database";
}

QImage EditorWindow::_Picture() const
{
    QString const path = QString::fromStdString(ScratchFolder()) + "editor-now.png";
    QProcess process;
    process.start("import", {"-window", _id, path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage(path);
}

void EditorWindow::_WaitForInk(QRect const& area, char const* what)
{
    // Dark text or icon pixels on the light rows: drawn once the window has caught up.
    EXPECT_TRUE(_driver.WaitFor(
        [&] {
            QImage const picture = _Picture();
            return !picture.isNull() && CountColour(picture, area, QColor(0, 0, 0), 110) > 8;
        },
        60000))
        << "the editor shows " << what;
}

void EditorWindow::_WaitForChange(QImage const& before, QRect const& area, char const* what)
{
    EXPECT_TRUE(_driver.WaitFor(
        [&] {
            QImage const picture = _Picture();
            return !picture.isNull() && CountDifferent(before, picture, area) > 8;
        },
        60000))
        << "the editor shows " << what;
}

void EditorWindow::_Click(int x, int y)
{
    ASSERT_TRUE(_Xdotool({"mousemove", "--window", _id, QString::number(x), QString::number(y)}).has_value());
    ASSERT_TRUE(_Xdotool({"click", "1"}).has_value());
}

void EditorWindow::_Type(QString const& text)
{
    ASSERT_TRUE(_Xdotool({"windowfocus", "--sync", _id}).has_value());
    ASSERT_TRUE(_Xdotool({"key", "--clearmodifiers", "ctrl+a"}).has_value());
    ASSERT_TRUE(_Xdotool({"type", "--delay", "30", text}).has_value());
}

std::vector<EditorWindow::TextLine> EditorWindow::_TextLines(QImage const& picture, QRect const& area)
{
    // Dark pixels are text (black on the rows' light backgrounds); a line ends where two rows in a row have
    // none (a descender may be apart from its letter's dark pixels by one).
    auto const dark = [&picture](int x, int y)
    {
        QColor const pixel = picture.pixelColor(x, y);
        return pixel.red() <= 110 && pixel.green() <= 110 && pixel.blue() <= 110;
    };
    std::vector<TextLine> lines;
    std::optional<TextLine> open;
    QRect const inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
    {
        int left = -1;
        int right = -1;
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (dark(x, y))
            {
                left = left < 0 ? x : left;
                right = x;
            }
        if (left < 0)
        {
            if (open && y > open->bottom + 1)
            {
                lines.push_back(*open);
                open.reset();
            }
            continue;
        }
        if (!open)
            open = TextLine{y, y, left, right};
        open->bottom = y;
        open->left = std::min(open->left, left);
        open->right = std::max(open->right, right);
    }
    if (open)
        lines.push_back(*open);
    return lines;
}

namespace
{

/// The application font at `pixelSize` (0: at its own size), as this process measures it: Qt Quick lays
/// its texts out by the font's design metrics, unhinted.
QFontMetricsF FontMetrics(int pixelSize)
{
    QFont font;
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font);
}

/// The width of `text` in the application font at `pixelSize` (0: at its own size), pixels.
double TextWidth(QString const& text, int pixelSize)
{
    return FontMetrics(pixelSize).tightBoundingRect(text).width();
}

} // namespace

bool EditorWindow::_Shows(TextLine const& line, QString const& text, int pixelSize)
{
    // The editor writes in the application font. Its dark pixels span a little less than the measure here
    // (about 6 % on long texts: the glyphs' light edges and the renderer's own placement); the texts it
    // shows in one place differ by far more.
    double const width = TextWidth(text, pixelSize);
    return std::abs((line.right - line.left + 1) - width) <= std::max(3.0, 0.1 * width);
}

bool EditorWindow::_IsProfileRow(QImage const& picture, TextLine const& line)
{
    // A group's row is grey unless hovered, and its text starts two pixels further left than a profile's.
    QColor const background = picture.pixelColor(kList.left() + 2, line.CentreY());
    bool const grey = std::abs(background.red() - 0xf1) <= 4 && std::abs(background.green() - 0xf1) <= 4 &&
                      std::abs(background.blue() - 0xf1) <= 4;
    return !grey && line.left > kProfileTextLeft - 1;
}

QImage EditorWindow::_SettledPicture(QRect const& area, char const* what)
{
    QImage previous = _Picture();
    QImage settled;
    EXPECT_TRUE(_driver.WaitFor(
        [&] {
            QImage const now = _Picture();
            bool const same = !now.isNull() && !previous.isNull() && CountDifferent(previous, now, area, 0) == 0;
            previous = now;
            if (same)
                settled = now;
            return same;
        },
        60000))
        << "the editor's " << what << " stops changing";
    return settled;
}

std::optional<int> EditorWindow::_WaitForProfileRow(QString const& text, int count, char const* what)
{
    std::optional<int> found;
    int seen = 0;
    std::string widths; // of the profiles' texts in the last picture, for the failure's message
    bool const shown = _driver.WaitFor(
        [&] {
            QImage const picture = _SettledPicture(kList, "list");
            if (picture.isNull())
                return false;
            seen = 0;
            found.reset();
            widths.clear();
            for (TextLine const& line : _TextLines(picture, kRowTexts))
                if (_IsProfileRow(picture, line))
                {
                    widths += " " + std::to_string(line.right - line.left + 1);
                    if (!_Shows(line, text, kListFontPixels))
                        continue;
                    found = found.value_or(line.CentreY());
                    ++seen;
                }
            return seen == count;
        },
        60000);
    EXPECT_TRUE(shown) << "the editor's list shows " << what << ": " << count << " row(s) reading \""
                       << text.toStdString() << "\" (" << TextWidth(text, kListFontPixels)
                       << " px wide), " << seen << " seen among profile texts of" << widths << " px";
    return shown ? found : std::nullopt;
}

void EditorWindow::_WaitForName(QString const& text)
{
    std::vector<TextLine> lines;
    EXPECT_TRUE(_driver.WaitFor(
        [&] {
            QImage const picture = _Picture();
            lines = picture.isNull() ? std::vector<TextLine>() : _TextLines(picture, kNameField);
            return lines.size() == 1 && _Shows(lines[0], text, 0);
        },
        60000))
        << "the name field reads \"" << text.toStdString() << "\" (" << TextWidth(text, 0) << " px wide); it shows "
        << lines.size() << " line(s)" << (lines.empty() ? "" : " the first " + std::to_string(lines[0].right - lines[0].left + 1) + " px wide");
}

void EditorWindow::DuplicateFirstSlicingProfileAs(QString const& name)
{
    // The slicing group's profile is the first "Default" of the list. Its row shows the add button while the
    // pointer is over it: hover first, wait for the button.
    std::optional<int> const original = _WaitForProfileRow("Default", 4, "the four groups' \"Default\" rows");
    ASSERT_TRUE(original);
    ASSERT_TRUE(_Xdotool({"mousemove", "--window", _id, "100", QString::number(*original)}).has_value());
    ASSERT_NO_FATAL_FAILURE(_WaitForInk(QRect(kAddButtonX - 6, *original - 6, 12, 12), "the row's add button"));
    ASSERT_NO_FATAL_FAILURE(_Click(kAddButtonX, *original));
    // The copy's row is new: the rows below it move down as it comes. It is clicked where the settled list
    // shows it, not where a row was before.
    std::optional<int> const copy = _WaitForProfileRow("copy of Default", 1, "the copy's row");
    ASSERT_TRUE(copy);
    PictureOfWindow(_id, "first-start-editor-duplicated.png");
    ASSERT_NO_FATAL_FAILURE(_Click(100, *copy));
    ASSERT_NO_FATAL_FAILURE(_WaitForName("copy of Default"));
    ASSERT_NO_FATAL_FAILURE(_Click(kNameField.center().x(), kNameField.center().y()));
    ASSERT_NO_FATAL_FAILURE(_Type(name));
    ASSERT_TRUE(_WaitForProfileRow(name, 1, "the copy's new name"));
}

void EditorWindow::SetFirstNumber(QString const& value)
{
    QImage const before = _SettledPicture(kContent, "shown profile");
    ASSERT_FALSE(before.isNull());
    ASSERT_NO_FATAL_FAILURE(_Click(kFirstNumber.center().x(), kFirstNumber.center().y()));
    ASSERT_NO_FATAL_FAILURE(_Type(value));
    ASSERT_TRUE(_Xdotool({"key", "Return"}).has_value());
    ASSERT_NO_FATAL_FAILURE(_WaitForChange(before, kFirstNumber, "the typed number"));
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
