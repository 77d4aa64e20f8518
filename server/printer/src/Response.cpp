/*
 * Sorts one answer of the printer's firmware into a kind by its opening characters and reads the
 * values it carries. The constructor runs _Parse once, which sets _kind and, for some kinds,
 * _number; the temperature, firmware stop and EEPROM queries test that kind before searching the
 * text, while the start banner and host action queries look at the text alone.
 */
#include "server/printer/Response.h"

#include <cctype>
#include <sstream>

namespace Fabrivo::Printer
{
namespace
{
bool StartsWith(std::string const& text, char const* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Reads current, one separator character and target after the first `tag` in `text`.
bool ExtractTemperatureAfter(std::string const& text, char const* tag, float& current, float& target)
{
    std::string const tagText(tag);
    std::size_t const at = text.find(tagText);
    if (at == std::string::npos || at + tagText.size() >= text.size())
        return false;
    std::istringstream in(text.substr(at + tagText.size()));
    float c = 0;
    float t = 0;
    char separator = 0;
    in >> c;
    if (!in)
        c = 0;
    // Without the reset, an unreadable current value would also block the target. In "T:205 B:60"
    // the B is taken as separator, the colon fails to read as a number, and the target becomes 0.
    in.clear();
    in >> separator >> t;
    if (!in)
        t = 0;
    current = c;
    target = t;
    return true;
}
} // namespace

Response::Response(std::string text) : _text(std::move(text))
{
    _Parse();
}

void Response::_Parse()
{
    // Only a bare line feed counts as Empty; a text of no characters ends up as Other.
    if (_text == "\n")
    {
        _kind = Empty;
        return;
    }
    if (StartsWith(_text, "ok"))
    {
        _kind = Ok;
        if (_text.size() >= 4)
        {
            std::istringstream in(_text);
            std::string word;
            in >> word;
            int32_t n = 0;
            in >> n;
            _number = in.fail() ? 0 : n;
        }
        return;
    }
    // Marlin asks for a resend as "Resend: N"; other firmware, and Marlin built for them, as "rs N".
    bool const resend = StartsWith(_text, "Resend:");
    if (resend || StartsWith(_text, "rs ") || StartsWith(_text, "rs:") || StartsWith(_text, "rsN"))
    {
        _kind = Resend;
        // Starts behind "Resend:" or "rs" and skips the filler, so "Resend: 42" and "rs N42" both
        // give 42.
        std::size_t at = resend ? 7 : 2;
        while (at < _text.size() && (_text[at] == ' ' || _text[at] == ':' || _text[at] == 'N'))
            ++at;
        std::istringstream in(_text.substr(at));
        int32_t n = 0;
        in >> n;
        _number = in.fail() ? 0 : n;
        return;
    }
    if (StartsWith(_text, "wait"))
        _kind = Wait;
    else if (StartsWith(_text, "skip"))
    {
        _kind = Skip;
        std::istringstream in(_text.substr(4));
        int32_t n = 0;
        in >> n;
        // Here -1 marks a missing number, which keeps "skip" apart from "skip 0".
        _number = in.fail() ? -1 : n;
    }
    else if (StartsWith(_text, "T:") || StartsWith(_text, " T:"))
        _kind = Temperature;
    else if (StartsWith(_text, "Error:"))
        _kind = Error;
    else if (StartsWith(_text, "EPR:"))
        _kind = Eeprom;
    else
        _kind = Other;
}

bool Response::GetTemperatures(EVendor vendor, Pair& nozzle0, Pair& nozzle1, Pair& bed) const
{
    // For Repetier an "ok" line does not qualify, even when temperatures follow it. When the
    // result is false, the three arguments keep their values.
    bool const qualifies = vendor == EVendor::Repetier ? _kind == Temperature : (_kind == Ok || _kind == Temperature);
    if (!qualifies)
        return false;
    Pair n0{};
    // "T0:" goes first, so a line holding both tags yields the first nozzle's own reading rather
    // than the one after "T:".
    if (!ExtractTemperatureAfter(_text, "T0:", n0[0], n0[1]) && !ExtractTemperatureAfter(_text, "T:", n0[0], n0[1]))
        return false;
    nozzle0 = n0;
    if (!ExtractTemperatureAfter(_text, "T1:", nozzle1[0], nozzle1[1]))
        nozzle1 = {0, 0};
    if (!ExtractTemperatureAfter(_text, "B:", bed[0], bed[1]))
        bed = {0, 0};
    return true;
}

bool Response::IsFirmwareStop() const
{
    if (_kind != Error)
        return false;
    std::string lower;
    for (char c : _text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char const* sign : {"halted", "kill", "stopped", "runaway"})
        if (lower.find(sign) != std::string::npos)
            return true;
    return false;
}

bool Response::IsStartBanner() const
{
    // A reset glitches the line: the bytes in front of "start" may be noise (0xFF, control bytes).
    std::size_t begin = 0;
    while (begin < _text.size() && (static_cast<unsigned char>(_text[begin]) < 0x20 ||
                                    static_cast<unsigned char>(_text[begin]) >= 0x7F))
        ++begin;
    std::size_t const end = _text.find_last_not_of("\r\n");
    // With 0xFF, 0x00 and "start\r\n", begin is 2 and end is 6, so five characters are compared.
    // When noise is all there is, end lies before begin, and that test keeps the length from
    // wrapping round.
    return end != std::string::npos && end >= begin && _text.compare(begin, end + 1 - begin, "start") == 0;
}

std::string Response::GetHostAction() const
{
    // "//action:pause" as Marlin writes it, "// action:pause" as other firmware does.
    std::size_t at = _text.find_first_not_of(' ');
    if (at == std::string::npos || _text.compare(at, 2, "//") != 0)
        return {};
    at = _text.find_first_not_of(' ', at + 2);
    if (at == std::string::npos || _text.compare(at, 7, "action:") != 0)
        return {};
    at += 7;
    // The action ends at the first space or line end, so parameters behind it are left out.
    std::size_t const end = _text.find_first_of(" \r\n", at);
    return _text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool Response::GetEeprom(unsigned long& position, float& value) const
{
    if (_kind != Eeprom)
        return false;
    std::istringstream in(_text);
    // Takes the first word whole: "EPR:3 145 200.5" gives position 145 and value 200.5. A number
    // that cannot be read becomes 0, and the result is still true.
    std::string tag;
    in >> tag;
    unsigned long p = 0;
    float v = 0;
    in >> p;
    if (in.fail())
        p = 0;
    in.clear();
    in >> v;
    if (in.fail())
        v = 0;
    position = p;
    value = v;
    return true;
}

} // namespace Fabrivo::Printer
