#pragma once

#include <cstdint>
#include <string>

namespace Fabrivo::Printer
{

/// One G-code line broken into the values the analyser needs.
struct GCodeCommand
{
    static constexpr float kAbsent = -99999.0f; ///< marks a word the line does not carry

    enum EKind : uint8_t
    {
        None = 0,
        Linear = 1,         ///< G0, G1
        ArcClockwise = 2,   ///< G2
        ArcCounter = 3,     ///< G3
        HomeMin = 4,        ///< G28, G161
        HomeMax = 5,        ///< G162
        Absolute = 6,       ///< G90
        Relative = 7,       ///< G91
        SetPosition = 8,    ///< G92
        AbsoluteE = 9,      ///< M82
        RelativeE = 10,     ///< M83
        ToolChange = 11,    ///< T word
        HostCommand = 12,   ///< ";@" anywhere, or "@" first
    };

    explicit GCodeCommand(std::string line) : text(std::move(line)) {}

    /// Classifies the line and reads its words.
    void Parse();
    /// Stores one word; true for a G or an M word.
    bool AddCode(char letter, std::string const& value);
    /// The number after the first occurrence of `letter` anywhere in the line, up to a blank;
    /// `fallback` when the letter does not occur.
    float GetValueFor(char letter, float fallback) const;

    std::string text;
    float x = kAbsent, y = kAbsent, z = kAbsent, e = kAbsent, f = kAbsent;
    uint8_t kind = None;
    uint8_t tool = 0;
};

/// A small machine model that accumulates printing time (seconds) and filament (mm of E).
class GCodeAnalyzer
{
public:
    GCodeAnalyzer() = default;

    /// Parses one line and applies it.
    void ParseCommand(std::string const& line);
    /// Parses the command's text, its values set afresh, and applies it.
    void ParseCommand(GCodeCommand& command);
    /// Back to the initial state.
    void Cleanup() { *this = GCodeAnalyzer(); }

    double PrintingTime() const { return _time; }
    /// The largest E position reached: the filament used, mm.
    float Filament() const { return _eMax; }
    bool Relative() const { return _relative; }
    float X() const { return _x; }
    float Y() const { return _y; }
    float Z() const { return _z; }
    float OffsetX() const { return _offsetX; }
    float OffsetY() const { return _offsetY; }
    float OffsetZ() const { return _offsetZ; }
    float E() const { return _e; }
    float OffsetE() const { return _offsetE; }
    float FeedRate() const { return _f; }

private:
    void _Analyze(GCodeCommand const& command);
    void _MoveCommon(GCodeCommand const& command);
    void _Linear();
    void _Arc(GCodeCommand const& command);

    float _x = 0, _y = 0, _z = 0;
    float _f = 1000;
    float _lastX = 0, _lastY = 0, _lastZ = 0;
    float _offsetX = 0, _offsetY = 0, _offsetZ = 0;
    bool _relative = false;
    bool _relativeE = false;
    double _time = 0;
    float _e = 0, _eMax = 0, _lastE = 0, _offsetE = 0;
    bool _retracted = false;
};

} // namespace Fabrivo::Printer
