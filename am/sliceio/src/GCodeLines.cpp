/*
 * Writes the single lines of a G-code file and keeps `state` in step with them. Moves, retractions
 * and feeds are built in a GCodeLineBuilder, profile lines go out through _WriteLine, and the
 * bytes pass through _WriteBytes. `state` holds the position, the extruder value and the feed rate
 * last written; later lines are computed from it or left out because of it. A new line that moves
 * an axis or sets a feed must therefore update it too.
 */
#include "am/sliceio/M2DSliceIO_gcode.h"

#include "GCodeLineBuilder.h"
#include "GCodeParameterAccess.h"
#include "GCodeToolpathKinds.h"

#include "common/string/StringConversion.h"

#include <cstdio>
#include <ctime>

namespace
{
// The local date of the moment.
std::tm _Today()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string _Padded(long value, int digits)
{
    // The width is a minimum: 7 with two digits gives "07", while a longer number is kept whole.
    char text[32];
    std::snprintf(text, sizeof(text), "%0*ld", digits, value);
    return text;
}
} // namespace

bool M2DSliceIO_gcode::_WriteBytes(char const* data, std::size_t n)
{
    // A partial write counts as a failure.
    return m_file.WRITE(data, static_cast<unsigned long>(n)) == n;
}

// With `substitute`, tags between "%%" marks are replaced first and the result is written by a
// second call without substitution. That call applies the resets of the line built from the
// finished text, and a "%%" inside a property's value is not expanded again.
bool M2DSliceIO_gcode::_WriteLine(GCodeRichLine const& line, bool substitute)
{
    std::string const& text = line.text;
    if (text.empty())
        return true;
    if (!substitute)
    {
        // A line that resets an axis makes the printer count from zero, so the tracked value must
        // follow, or the next extruder amount would be added to an old total.
        if (line.resetsX)
            state.x = 0;
        if (line.resetsY)
            state.y = 0;
        if (line.resetsZ)
            state.z = 0;
        if (line.resetsE)
            state.e = 0;
        bool ok = _WriteBytes(text.data(), text.size());
        if (text.back() != '\n')
            ok = _WriteBytes("\n", 1) && ok;
        return ok;
    }
    // Pieces between "%%" marks alternate: literal, tag, literal, tag, ...
    std::string assembled;
    // "a%%MM%%b" is cut into "a", "MM" and "b"; `tag` is true for the second piece alone, so in
    // March the result is "a03b".
    std::size_t start = 0;
    bool tag = false;
    std::tm const today = _Today();
    for (;;)
    {
        std::size_t const mark = text.find("%%", start);
        std::string const piece =
            text.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
        if (!tag)
            assembled += piece;
        else
        {
            std::string const* property = tagProperties.GetProperty<std::string>(
                StringConversion::ConvertMultiByteStringToTrevString(piece));
            // A property is looked up first and so overrides a date tag of the same name.
            if (property != nullptr)
                assembled += StringConversion::ConvertTrevStringToMultiByteString(*property);
            else if (piece == "YYYY")
                assembled += _Padded(today.tm_year + 1900L, 4);
            else if (piece == "YY")
                assembled += _Padded((today.tm_year + 1900L) % 100, 2);
            else if (piece == "MM")
                assembled += _Padded(today.tm_mon + 1L, 2);
            else if (piece == "DD")
                assembled += _Padded(today.tm_mday, 2);
            else
                assembled += "%%" + piece + "%%";
        }
        if (mark == std::string::npos)
            break;
        start = mark + 2;
        tag = !tag;
    }
    return _WriteLine(GCodeRichLine(assembled), false);
}

bool M2DSliceIO_gcode::_WriteLines(std::vector<GCodeRichLine> const& lines)
{
    bool ok = true;
    for (GCodeRichLine const& line : lines)
        ok = _WriteLine(line, false) && ok;
    return ok;
}

bool M2DSliceIO_gcode::_WritePreLayer(unsigned long n)
{
    return _WriteLines(profile.GetPreLayer(n));
}

bool M2DSliceIO_gcode::_WritePostLayer(unsigned long n)
{
    return _WriteLines(profile.GetPostLayer(n));
}

bool M2DSliceIO_gcode::_WriteZValue(float z, float f)
{
    // When the height is already reached no line is written, so `f` is not recorded either: the
    // printer never received it.
    if (z == state.z)
    {
        state.z = z;
        return true;
    }
    state.z = z;
    // The F of this line stays in force for later moves; recording it lets _WriteSpeedValue see
    // that a block's feed has to be written again.
    state.feedRate = f;
    GCodeLineBuilder line;
    line.Text("G0 Z").General(z).Text(" F").General(f).End();
    return _WriteBytes(line.Data(), line.Size());
}

bool M2DSliceIO_gcode::_WriteLayerNumber(unsigned long n)
{
    // A repeat of the number written last is dropped.
    if (n == lastLayerNumber)
        return true;
    lastLayerNumber = n;
    GCodeLineBuilder line;
    line.Text("; LAYER_NO ").Unsigned(n).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteNozzleTemperature(long t)
{
    GCodeLineBuilder line;
    // M104 and M140 set a temperature and let the print go on; M109 and M190 below hold it until
    // the temperature is reached.
    line.Text("M104 S").Integer(t).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteBedTemperature(long t)
{
    GCodeLineBuilder line;
    line.Text("M140 S").Integer(t).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteNozzleWait(long t)
{
    GCodeLineBuilder line;
    line.Text("M109 S").Integer(t).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteBedWait(long t)
{
    GCodeLineBuilder line;
    line.Text("M190 S").Integer(t).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteWaitSeconds(double s)
{
    // Written as a negation so that a NaN is skipped along with zero and negative times.
    if (!(s > 0))
        return true;
    GCodeLineBuilder line;
    line.Text("G4 S").General(s).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteComment(std::string text)
{
    std::string const line = "; " + text + "\n";
    _WriteBytes(line.data(), line.size());
    return true;
}

bool M2DSliceIO_gcode::_WriteJumpLine(float x, float y)
{
    // The check comes before any output, so a refused move leaves both the file and `state` as
    // they were.
    if (!_CheckInsideMoveArea(x, y))
        return false;
    float const j = GCodeAccess::Speed(profile.speeds, kTravelSpeedIndex);
    GCodeLineBuilder line;
    line.Text("G0 X").General(x).Text(" Y").General(y).Text(" F").General(j).End();
    _WriteBytes(line.Data(), line.Size());
    state.x = x;
    state.y = y;
    state.feedRate = j;
    return true;
}

bool M2DSliceIO_gcode::_WriteMoveTo(float x, float y, float e)
{
    if (!_CheckInsideMoveArea(x, y))
        return false;
    GCodeLineBuilder line;
    // The line carries no F and runs at the feed in force, so the caller sets the feed beforehand.
    // E is a running total and takes six decimals: the general form would cut 12345.678 to 12345.7
    // and lose small amounts late in a print.
    line.Text("G1 X").General(x).Text(" Y").General(y).Text(" E").Fixed(e).End();
    _WriteBytes(line.Data(), line.Size());
    state.x = x;
    state.y = y;
    state.e = e;
    return true;
}

bool M2DSliceIO_gcode::_WriteRetraction(long n)
{
    // The index goes straight into the profile's per-nozzle arrays, so it must be checked first.
    if (!_CheckNozzle(n, "retraction"))
        return false;
    float const e = state.e - profile.retractionLength[n];
    float const f = profile.retractionSpeed[n];
    GCodeLineBuilder line;
    line.Text("G1 E").Fixed(e).Text(" F").Fixed(f).End();
    state.e = e;
    state.feedRate = f;
    return _WriteBytes(line.Data(), line.Size());
}

bool M2DSliceIO_gcode::_WriteRetractionBack(long n)
{
    if (!_CheckNozzle(n, "retraction"))
        return false;
    // The restart length is a setting of its own and may differ from the retraction: from E 100,
    // retracting 2 gives 98 and restarting with 2.1 gives 100.1.
    float const e = state.e + profile.retractionRestartLength[n];
    float const f = profile.retractionRestartSpeed[n];
    GCodeLineBuilder line;
    line.Text("G1 E").Fixed(e).Text(" F").Fixed(f).End();
    state.e = e;
    state.feedRate = f;
    return _WriteBytes(line.Data(), line.Size());
}

bool M2DSliceIO_gcode::_WriteSpeedValue(float f)
{
    // A feed rate stays in force until changed, so an equal one needs no line. This relies on each
    // line with an F having updated state.feedRate.
    if (f == state.feedRate)
        return true;
    state.feedRate = f;
    GCodeLineBuilder line;
    line.Text("G1 F").General(f).End();
    _WriteBytes(line.Data(), line.Size());
    return true;
}

bool M2DSliceIO_gcode::_WriteZOffset(float d)
{
    // The offset is relative to the current height, so _WriteZOffsetBack must follow with the same
    // `d` to return to the layer.
    return d == 0 || _WriteZValue(state.z + d, kZFeedRate);
}

bool M2DSliceIO_gcode::_WriteZOffsetBack(float d)
{
    return d == 0 || _WriteZValue(state.z - d, kZFeedRate);
}
