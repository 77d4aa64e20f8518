#pragma once
// The first-start scenarios' tools: the default profile database installed beside the programs, the
// profiles the build processor offers, the profile editor's window driven through the X server, and a
// G-code file read with the printer host's own analyser.

#include "ProgramDriver.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ApplicationContext;

namespace ViewsTest
{

/// The default profile database the build writes beside the programs.
std::filesystem::path InstalledProfiles();

/// Writes `content` as the profile database a user had before the program started; `dataFolder` is the
/// generic data location (RunProgram's prepare hook).
void PlantProfileDatabase(std::string const& dataFolder, std::string const& content);

/// Waits until a printer with a bed is selected and the build processor offers the default database's
/// "Default" profile for every kind. Call under ASSERT_NO_FATAL_FAILURE.
void WaitForTheDefaultProfiles(ProgramDriver& driver, ApplicationContext& context);

/// Exports the platform to `output` through the print page, as its file dialog's accept does, once the visible
/// parts are analysed and their meshes free (as a user's later click would find them); waits until the export
/// has ended and gives its error message in `error` (empty after success). Call under ASSERT_NO_FATAL_FAILURE.
void ExportThroughThePrintPage(ProgramDriver& driver, std::string const& output, std::string& error);
/// Saves the picture of the X window `id` as `<ScreenshotFolder>/<name>` with import.
bool PictureOfWindow(QString const& id, QString const& name);

/// The profile editor's window ("Profile editor") on the program's display, driven with xdotool at the
/// positions its layout gives at the window's default size (800 x 560).
class EditorWindow
{
public:
    explicit EditorWindow(ProgramDriver& driver) : _driver(driver) {}

    /// Waits (generously) until the editor's window is shown and has its database. Call under
    /// ASSERT_NO_FATAL_FAILURE.
    void WaitUntilShown();
    QString const& Id() const { return _id; }
    /// How many editor windows are shown.
    int CountWindows() const;
    /// Duplicates the first profile of the slicing group with its row's add button, selects the copy and
    /// types `name` into its name field. Each row is found by its text in the picture taken just before it
    /// is clicked, once the list has settled. Call under ASSERT_NO_FATAL_FAILURE.
    void DuplicateFirstSlicingProfileAs(QString const& name);
    /// Types `value` into the shown profile's first number box, once the shown profile has settled, and
    /// commits it with Return. Call under ASSERT_NO_FATAL_FAILURE.
    void SetFirstNumber(QString const& value);
    /// Ctrl+S. Call under ASSERT_NO_FATAL_FAILURE.
    void Save();
    /// Closes the window with Ctrl+Q.
    void Close();

private:
    // Where things are at the default size: the list (its rows' texts start 29 px right of its left edge
    // for profiles, 27 for groups; a hovered row's add button sits 40 px from its right edge), the name
    // field and the first parameter row head the content.
    static constexpr QRect kList{11, 59, 248, 456};
    static constexpr QRect kRowTexts{32, 59, 168, 456};
    static constexpr int kProfileTextLeft = 39;
    static constexpr int kListFontPixels = 11;
    static constexpr int kAddButtonX = 220;
    static constexpr QRect kNameField{318, 64, 240, 14};
    static constexpr QRect kContent{270, 59, 520, 456};
    static constexpr QRect kFirstNumber{600, 111, 130, 14};

    /// One line of text in the window's picture: its rows and the columns its dark pixels span.
    struct TextLine
    {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        int CentreY() const { return (top + bottom) / 2; }
    };
    /// The lines of text inside `area` of `picture`, top down.
    static std::vector<TextLine> _TextLines(QImage const& picture, QRect const& area);
    /// Whether `line` spans as wide as `text` does in the application font at `pixelSize` (0: at its own
    /// size, as the editor's fields write).
    static bool _Shows(TextLine const& line, QString const& text, int pixelSize);
    /// Whether `line` is the text of a profile's row of the list (not of a group's).
    static bool _IsProfileRow(QImage const& picture, TextLine const& line);
    /// Waits (generously) until two pictures in a row show `area` alike; the last of them, or a null image.
    QImage _SettledPicture(QRect const& area, char const* what);
    /// Waits until the settled list shows `count` profile rows reading `text`; the centre's y of the first,
    /// or nothing (and a test failure).
    std::optional<int> _WaitForProfileRow(QString const& text, int count, char const* what);
    /// Waits until the name field reads `text`.
    void _WaitForName(QString const& text);
    /// Runs xdotool with the arguments; its output, or nothing when it failed.
    std::optional<QString> _Xdotool(QStringList const& arguments) const;
    /// The window's picture now, taken by import; null when that failed.
    QImage _Picture() const;
    /// Waits (generously) until `area` of the window shows dark pixels (text, an icon).
    void _WaitForInk(QRect const& area, char const* what);
    /// Waits until `area` differs from `before`.
    void _WaitForChange(QImage const& before, QRect const& area, char const* what);
    void _Click(int x, int y);
    /// Selects the text of the focused field and types `text` over it.
    void _Type(QString const& text);

    ProgramDriver& _driver;
    QString _id;
};

/// What the analyser saw in a G-code file.
struct GCodeReport
{
    int lines = 0;
    int layers = 0;          ///< heights at which filament is laid
    double top = 0;          ///< the highest of them, mm
    double filament = 0;     ///< mm of filament
    double nozzleTemperature = 0;
    bool waitsForNozzle = false; ///< M109 before the first extrusion
    double bedTemperature = 0;
    bool homes = false;          ///< G28 before the first move
    bool startCode = false;      ///< the start code's comment and moves before the first layer
    bool stopCode = false;       ///< heaters off (M104 S0) after the last extrusion
    int badNumbers = 0;          ///< words whose number does not read

    /// Temperatures set, filament laid on the layers of a part `height` mm high, start and stop code.
    bool Sound(double height) const;
    std::string Summary() const;
};

GCodeReport ReadGCode(std::string const& path);

} // namespace ViewsTest
