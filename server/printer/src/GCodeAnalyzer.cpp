/*
 * Estimates how long G-code takes by following the effect of each line on position, extrusion and
 * feed rate. A line is parsed into a kind plus the axis values it names, and the analyzer then
 * switches on that kind. Mode, homing and set-position lines add no time but change state that
 * later moves read, so lines must arrive in file order. A move first updates the current position,
 * then the linear or arc step measures from the previous end, adds to the running time and stores
 * the new end.
 */
#include "server/printer/GCodeAnalyzer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Fabrivo::Printer
{

// A word is an uppercase letter plus everything up to the next blank or semicolon, so "G1X10" is
// one G word with the value "1X10". Other characters between words are skipped.
void GCodeCommand::Parse()
{
    if (text.find(";@") != std::string::npos)
    {
        kind = HostCommand;
        return;
    }
    if (text.empty())
        return;
    if (text[0] == '@')
    {
        kind = HostCommand;
        return;
    }
    bool inWord = false;
    char letter = 0;
    std::string value;
    for (char c : text)
    {
        if (inWord)
        {
            if (c == '\t' || c == ' ' || c == ';')
            {
                inWord = false;
                // AddCode returns true for G and M words. If kind is still None, the code is one
                // that is not tracked, such as M104, and stopping here keeps its parameters out of
                // the axis fields.
                if (AddCode(letter, value) && kind == None)
                    return;
                if (c == ';')
                    return;
            }
            else
                value += c;
            continue;
        }
        if (c == ';')
            return;
        if (c >= 'A' && c <= 'Z')
        {
            inWord = true;
            letter = c;
            value.clear();
        }
    }
    // A word that runs to the end of the text has no separator to close it, so it is stored here.
    if (inWord)
        AddCode(letter, value);
}

namespace
{

/// The number at the start of `text` as std::atof reads it, without its locale lookups for plain
/// decimal numbers.
double ReadNumber(std::string const& text)
{
    char const* begin = text.data();
    char const* const end = begin + text.size();
    // std::from_chars rejects a leading plus sign, which std::atof accepts.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    auto const [stop, error] = std::from_chars(begin, end, value);
    // For "0x1F" from_chars stops at the x with 0, so the text goes to atof, which reads 31. An
    // empty value, as in the bare X of "G28 X", fails here and becomes 0 through atof.
    if (error == std::errc() && stop != begin && (stop == end || (*stop != 'x' && *stop != 'X')))
        return value;
    return std::atof(text.c_str());
}

} // namespace

// Returns true for G and M words, whether or not the code is known. Code numbers are truncated to
// int, so "G92.1" is handled as 92.
bool GCodeCommand::AddCode(char letter, std::string const& value)
{
    float const v = static_cast<float>(ReadNumber(value));
    switch (letter)
    {
    case 'A':
    case 'E':
        e = v;
        return false;
    case 'F':
        f = v;
        return false;
    case 'X':
        x = v;
        return false;
    case 'Y':
        y = v;
        return false;
    case 'Z':
        z = v;
        return false;
    case 'G':
        switch (static_cast<int>(v))
        {
        case 0:
        case 1:
            kind = Linear;
            break;
        case 2:
            kind = ArcClockwise;
            break;
        case 3:
            kind = ArcCounter;
            break;
        case 28:
        case 161:
            kind = HomeMin;
            break;
        case 162:
            kind = HomeMax;
            break;
        case 90:
            kind = Absolute;
            break;
        case 91:
            kind = Relative;
            break;
        case 92:
            kind = SetPosition;
            break;
        default:
            break;
        }
        return true;
    case 'M':
    {
        int const m = static_cast<int>(v);
        if (m == 82)
            kind = AbsoluteE;
        else if (m == 83)
            kind = RelativeE;
        return true;
    }
    case 'T':
        kind = ToolChange;
        // Keeps the low four bits, so the tool stays within 0 to 15; T17 gives 1.
        tool = static_cast<uint8_t>(static_cast<int>(v) & 0x0F);
        return false;
    default:
        return false;
    }
}

// Searches the raw text, which is how _Arc gets I, J and R, letters that AddCode drops. A letter
// with nothing after it gives 0, not the fallback.
float GCodeCommand::GetValueFor(char letter, float fallback) const
{
    std::size_t const at = text.find(letter);
    if (at == std::string::npos)
        return fallback;
    std::size_t const end = text.find(' ', at + 1);
    std::string const value = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    return static_cast<float>(std::atof(value.c_str()));
}

void GCodeAnalyzer::ParseCommand(std::string const& line)
{
    GCodeCommand command(line);
    command.Parse();
    _Analyze(command);
}

void GCodeAnalyzer::_Analyze(GCodeCommand const& c)
{
    constexpr float absent = GCodeCommand::kAbsent;
    switch (c.kind)
    {
    case GCodeCommand::Absolute:
        _relative = false;
        break;
    case GCodeCommand::Relative:
        _relative = true;
        break;
    case GCodeCommand::AbsoluteE:
        _relativeE = false;
        break;
    case GCodeCommand::RelativeE:
        _relativeE = true;
        break;
    case GCodeCommand::HostCommand:
        if (c.text == "@isathome")
            _x = _y = _z = _offsetX = _offsetY = _offsetZ = 0;
        break;
    case GCodeCommand::HomeMin:
    case GCodeCommand::HomeMax:
    {
        // Homing without any X, Y or Z word applies to all three axes.
        bool const all = c.x == absent && c.y == absent && c.z == absent;
        if (all || c.x != absent)
            _x = _offsetX = 0;
        if (all || c.y != absent)
            _y = _offsetY = 0;
        if (all || c.z != absent)
            _z = _offsetZ = 0;
        if (c.e != absent && c.kind == GCodeCommand::HomeMin)
            _e = _eMax = _offsetE = 0;
        break;
    }
    case GCodeCommand::SetPosition:
        if (c.x != absent)
        {
            _offsetX += c.x;
            _x -= c.x;
        }
        if (c.y != absent)
        {
            _offsetY += c.y;
            _y -= c.y;
        }
        if (c.z != absent)
        {
            _offsetZ += c.z;
            _z -= c.z;
        }
        // Assigned right to left. With _e at 10, "G92 E0" leaves _e at 10 and sets the offset to
        // 10, so a following absolute E2 means 12.
        if (c.e != absent)
            _offsetE = _e = _lastE = _e - c.e;
        break;
    case GCodeCommand::Linear:
        _MoveCommon(c);
        _Linear();
        break;
    case GCodeCommand::ArcClockwise:
    case GCodeCommand::ArcCounter:
        _MoveCommon(c);
        _Arc(c);
        break;
    default:
        break;
    }
}

// Must run before _Linear or _Arc: the _last values still hold the end of the previous move and
// are compared with here.
void GCodeAnalyzer::_MoveCommon(GCodeCommand const& c)
{
    constexpr float absent = GCodeCommand::kAbsent;
    // A feed rate of zero or below would make every later duration infinite or negative.
    if (c.f != absent && c.f > 0)
        _f = c.f;
    if (_relative)
    {
        if (c.x != absent)
            _x += c.x;
        if (c.y != absent)
            _y += c.y;
        if (c.z != absent)
            _z += c.z;
    }
    else
    {
        if (c.x != absent)
            _x = c.x + _offsetX;
        if (c.y != absent)
            _y = c.y + _offsetY;
        if (c.z != absent)
            _z = c.z + _offsetZ;
    }
    if (c.e == absent)
        return;
    if (_relative || _relativeE)
    {
        if (c.e < 0)
            _retracted = true;
        else if (c.e > 0)
        {
            // The first positive E after a retraction only returns to the highest extrusion so
            // far. From 10, E-2 then E2 leaves _e at 10, and a further E1 gives 11.
            if (_retracted)
            {
                _retracted = false;
                _e = _eMax;
            }
            else
                _e += c.e;
        }
        if (_e > _eMax)
            _eMax = _e;
        return;
    }
    float const target = _offsetE + c.e;
    if (target != _e)
    {
        _e = target;
        if (target < _lastE)
            _retracted = true;
        else if (_retracted)
        {
            // Same rule for absolute E, with the offset moved to match. After 10, E8 and then E11
            // put _e back at 10 with offset -1, so E12 next means 11.
            _retracted = false;
            _e = _eMax;
            _offsetE = _eMax - c.e;
        }
    }
    // For arcs with absolute E, _Arc raises _eMax at its end instead.
    if (c.kind == GCodeCommand::Linear && _e > _eMax)
        _eMax = _e;
}

void GCodeAnalyzer::_Linear()
{
    float const dx = std::fabs(_x - _lastX);
    float const dy = std::fabs(_y - _lastY);
    float const dz = std::fabs(_z - _lastZ);
    // Without noticeable travel the time comes from the filament length. The factor 60 turns a
    // feed rate per minute into seconds: 50 mm at F3000 takes 1 s.
    if (static_cast<double>(dx) + dy + dz > 0.001)
        _time += std::sqrt(dx * dx + dy * dy + dz * dz) * 60.0 / _f;
    else
        _time += std::fabs(_e - _lastE) * 60.0 / _f;
    _lastX = _x;
    _lastY = _y;
    _lastZ = _z;
    _lastE = _e;
}

void GCodeAnalyzer::_Arc(GCodeCommand const& c)
{
    double i = c.GetValueFor('I', 0);
    double j = c.GetValueFor('J', 0);
    // The negative fallback makes a missing R select the I/J form below.
    double const r = c.GetValueFor('R', -1000000);
    double radius = 0;
    bool degenerate = false;
    if (r > 0)
    {
        double const dx = _x - _lastX;
        double const dy = _y - _lastY;
        double const chord2 = dx * dx + dy * dy;
        if (chord2 <= 0)
            degenerate = true; // an R arc back to its start has no defined centre
        else
        {
            // A chord longer than the diameter has no circle of radius R; take the half circle over it.
            double const under = 4 * r * r - chord2;
            // h is the centre's distance from the chord's midpoint divided by half the chord; its
            // sign picks the side. For dx 10, dy 0, R 13, h is 24 / 10 = 2.4 and the centre is at
            // I 5, J 12, or J -12 clockwise.
            double h = under > 0 ? std::sqrt(under) / std::sqrt(chord2) : 0.0;
            if (c.kind == GCodeCommand::ArcClockwise)
                h = -h;
            i = (dx - dy * h) / 2;
            j = (dx * h + dy) / 2;
            radius = under > 0 ? r : std::sqrt(chord2) / 2;
        }
    }
    else
        radius = std::sqrt(i * i + j * j);
    if (!degenerate)
    {
        double const cx = _lastX + i;
        double const cy = _lastY + j;
        double const rx = _x - cx;
        double const ry = _y - cy;
        // Signed angle from the start radius (-i, -j) to the end radius (rx, ry), from their cross
        // and dot products. It is first brought to a counterclockwise sweep, then turned negative
        // for clockwise. A quarter turn of radius 5 is 1.57 rad, length 7.85; clockwise between
        // the same points it is 4.71 rad, length 23.6.
        double angle = std::atan2(rx * j - ry * i, -i * rx - j * ry);
        if (angle < 0)
            angle += 6.28318;
        if (c.kind == GCodeCommand::ArcClockwise)
            angle -= 6.28318;
        double const length = std::fabs(angle) * radius;
        if (length >= 0.001 && std::isfinite(length))
            _time += 60.0 * length / _f;
    }
    // Stored even when no time was added, so the next move is measured from this arc's end.
    _lastX = _x;
    _lastY = _y;
    _lastZ = _z;
    _lastE = _e;
    if (_e > _eMax)
        _eMax = _e;
}

} // namespace Fabrivo::Printer
