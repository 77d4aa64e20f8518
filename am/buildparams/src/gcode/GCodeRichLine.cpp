#include "am/buildparams/gcode/GCodeRichLine.h"

#include "common/string/StringConversion.h"

#include <sstream>

namespace
{

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Control bytes that G-code must not carry: everything below the blank but tab, and DEL.
bool IsDroppedControl(char c)
{
    unsigned char const u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

// The non-empty pieces of `text` between separators and line breaks, control bytes dropped.
template <class Out> void Split(std::string const& text, char separator, Out&& push)
{
    std::string piece;
    for (char const c : text)
    {
        if (c == separator || IsLineBreak(c))
        {
            if (!piece.empty())
                push(piece);
            piece.clear();
        }
        else if (!IsDroppedControl(c))
            piece += c;
    }
    if (!piece.empty())
        push(piece);
}

} // namespace

GCodeRichLine::GCodeRichLine(std::string const& lineText) : text(lineText) {}

GCodeRichLine::GCodeRichLine(char const* lineText) : text(lineText != nullptr ? lineText : "") {}

GCodeRichLine::GCodeRichLine(eGCodeCommand const& kind, std::string const& lineText) : command(kind), text(lineText)
{
    InitCommand(*this, kind);
}

GCodeRichLine::GCodeRichLine(eGCodeCommand const& kind, GCodeState const& lineState) : command(kind), state(lineState)
{
    InitCommand(*this, kind);
}

void InitCommand(GCodeRichLine& line, eGCodeCommand const& command)
{
    switch (command)
    {
    case eGCodeCommand::UnitsMillimetres:
        line.text = "G21";
        break;
    case eGCodeCommand::HomeAll:
        line.text = "G28";
        break;
    case eGCodeCommand::HomeXY:
        line.text = "G28 X0 Y0";
        break;
    case eGCodeCommand::HomeZ:
        line.text = "G28 Z0";
        break;
    case eGCodeCommand::FanOn:
        line.text = "M106 S255";
        break;
    case eGCodeCommand::FanOff:
        line.text = "M106 S0";
        break;
    case eGCodeCommand::AbsolutePositioning:
        line.text = "G90";
        break;
    case eGCodeCommand::RelativePositioning:
        line.text = "G91";
        break;
    case eGCodeCommand::ResetExtruder:
        line.text = "G92 E0";
        line.resetsE = true;
        break;
    case eGCodeCommand::ResetAllAxes:
        line.text = "G92 X0 Y0 Z0 E0";
        line.resetsX = line.resetsY = line.resetsZ = line.resetsE = true;
        break;
    case eGCodeCommand::AbsoluteExtrusion:
        line.text = "M82";
        break;
    case eGCodeCommand::MotorsOff:
        line.text = "M84";
        break;
    case eGCodeCommand::WaitTemperatures:
        line.text = "M116";
        break;
    default:
        break;
    }
}

void SeparateMultiLine(std::vector<GCodeRichLine>& lines, std::string const& text, char separator)
{
    lines.clear();
    Split(text, separator, [&lines](std::string const& piece) { lines.emplace_back(piece); });
}

void SeparateMultiLine(std::vector<std::string>& lines, std::string const& text)
{
    lines.clear();
    Split(text, ';', [&lines](std::string const& piece) { lines.push_back(piece); });
}

std::string ConcatenateLinesToMultiLine(std::vector<GCodeRichLine> const& lines, char separator)
{
    std::ostringstream out;
    for (GCodeRichLine const& line : lines)
        out << line.text << separator;
    return out.str();
}

std::vector<std::string> SplitStoredGCodeLine(std::string const& text)
{
    bool clean = true;
    for (char const c : text)
        if (IsLineBreak(c) || IsDroppedControl(c))
        {
            clean = false;
            break;
        }
    if (clean)
        return {text};
    std::vector<std::string> pieces;
    // A separator that cannot occur after the check above: only line breaks split.
    Split(text, '\n', [&pieces](std::string const& piece) { pieces.push_back(piece); });
    return pieces;
}

std::vector<GCodeRichLine> GetGCodeLines(std::vector<std::string> const& texts)
{
    std::vector<GCodeRichLine> lines;
    lines.reserve(texts.size());
    for (std::string const& stored : texts)
        for (std::string& piece : SplitStoredGCodeLine(StringConversion::ConvertTrevStringToMultiByteString(stored)))
            lines.emplace_back(piece);
    return lines;
}
