#pragma once
// One line of G-code text with what it does, and the conversions between lists of lines and texts.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

/// What a G-code line does. The kinds with a fixed text get it from InitCommand.
enum class eGCodeCommand : std::int32_t
{
    Text = 0,                   ///< free G-code, the given text
    UnitsMillimetres = 1,       ///< "G21"
    HomeAll = 2,                ///< "G28"
    HomeXY = 3,                 ///< "G28 X0 Y0"
    HomeZ = 4,                  ///< "G28 Z0"
    FanOn = 5,                  ///< "M106 S255"
    FanOff = 6,                 ///< "M106 S0"
    AbsolutePositioning = 7,    ///< "G90"
    RelativePositioning = 8,    ///< "G91"
    ResetExtruder = 9,          ///< "G92 E0", resets E
    ResetAllAxes = 10,          ///< "G92 X0 Y0 Z0 E0", resets all four axes
    SetNozzleTemperature = 11,  ///< the given text (an "M104" line)
    WaitNozzleTemperature = 12, ///< the given text (an "M109" line)
    SetBedTemperature = 13,     ///< the given text (an "M140" line)
    WaitBedTemperature = 14,    ///< the given text (an "M190" line)
    AbsoluteExtrusion = 15,     ///< "M82"
    MotorsOff = 16,             ///< "M84"
    WaitTemperatures = 17       ///< "M116"
};

/// A machine state as the G-code writer tracks it. Every value starts at its no-value marker.
struct GCodeState
{
    static constexpr float kNoValue = std::numeric_limits<float>::max();
    static constexpr std::int64_t kNoNozzle = std::numeric_limits<std::int64_t>::max();

    float x = kNoValue;        ///< position, mm
    float y = kNoValue;        ///< position, mm
    float z = kNoValue;        ///< position, mm
    float e = kNoValue;        ///< extruder position, mm of filament
    float feedRate = kNoValue; ///< mm per minute
    std::int64_t nozzle = kNoNozzle;

    GCodeState() = default;
};

/// One G-code line: its text without line end, its kind, whether executing it sets an axis position
/// to 0 (the writer then sets its tracked value of that axis to 0), and an optional state owned by the
/// line (a copy of the line copies the state).
struct GCodeRichLine
{
    /// A plain text line.
    GCodeRichLine(std::string const& text);
    GCodeRichLine(char const* text);
    /// A line of a kind; the fixed kinds replace `text` by their own.
    GCodeRichLine(eGCodeCommand const& command, std::string const& text);
    /// A line of a kind carrying a state; the text is empty unless the kind fixes it.
    GCodeRichLine(eGCodeCommand const& command, GCodeState const& state);

    operator std::string const&() const { return text; }

    eGCodeCommand command = eGCodeCommand::Text;
    std::string text;
    bool resetsX = false;
    bool resetsY = false;
    bool resetsZ = false;
    bool resetsE = false;
    std::optional<GCodeState> state;
};

/// Gives `line` the fixed text and reset flags of `command` (kinds 1 to 10 and 15 to 17); any other
/// kind leaves the line unchanged. The line's own `command` is not changed.
void InitCommand(GCodeRichLine& line, eGCodeCommand const& command);

/// Replaces `lines` by one Text line per non-empty piece of `text` between separators. Line breaks
/// also end a piece, and control bytes other than tab are dropped, so that no piece can carry a
/// stray line or byte into G-code; blanks are kept as they stand.
void SeparateMultiLine(std::vector<GCodeRichLine>& lines, std::string const& text, char separator);
/// The same into strings, the separator fixed to ';'.
void SeparateMultiLine(std::vector<std::string>& lines, std::string const& text);

/// The texts of all lines, each followed by `separator` (the last one too).
std::string ConcatenateLinesToMultiLine(std::vector<GCodeRichLine> const& lines, char separator);

/// One Text line per stored string, in order, each converted from the SDK's string form. A string
/// that holds a line break or a control byte other than tab gives its non-empty pieces between line
/// breaks, with the other control bytes dropped; every other string stays one line, byte for byte.
std::vector<GCodeRichLine> GetGCodeLines(std::vector<std::string> const& texts);

/// The pieces of one stored G-code line as GetGCodeLines takes them: `text` itself when it holds no
/// line break and no control byte other than tab, else its cleaned non-empty pieces (maybe none).
std::vector<std::string> SplitStoredGCodeLine(std::string const& text);
