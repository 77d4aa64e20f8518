/*
 * Checks how G-code lines are parsed, how the analyzer adds them up to positions, time and
 * filament, and how RepRapHelpers frames commands and reads replies. The time cases are rows of a
 * table: the lines of a row go through one fresh analyzer in order, and only the totals are
 * compared. The position tests keep feeding the same analyzer, so their later expectations depend
 * on the steps before them. The parse tests use GCodeCommand without an analyzer.
 */
#include "server/printer/GCodeAnalyzer.h"
#include "server/printer/RepRapHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Fabrivo::Printer;

namespace
{
// Modes, offsets and feed rate carry over between lines, so their order is part of each case.
struct Played
{
    GCodeAnalyzer analyzer;
    Played(std::vector<std::string> const& lines)
    {
        for (auto const& l : lines)
            analyzer.ParseCommand(l);
    }
};

struct TimeCase
{
    char const* what;
    std::vector<std::string> lines;
    // F is in mm per minute: F600 is 10 mm/s, so `G1 X10 Y0 F600` takes 1 s and a following `G1
    // E5`, which moves no axis, takes 5 / 10 = 0.5 s, 1.5 s together.
    double seconds;
    // In mm, without counting a retraction's way back: E10, E8, E12, E15 gives 13, because the
    // step from 8 to 12 only ends the retraction and adds nothing, and E15 then adds 3.
    float filament;
};

class AnalyzerTime : public testing::TestWithParam<TimeCase>
{
};

TEST_P(AnalyzerTime, AccumulatesTimeAndFilament)
{
    Played const run(GetParam().lines);
    EXPECT_NEAR(run.analyzer.PrintingTime(), GetParam().seconds, 1e-3) << GetParam().what;
    EXPECT_NEAR(run.analyzer.Filament(), GetParam().filament, 1e-4) << GetParam().what;
    // An inf or NaN would stay in the running sum, so a zero feed rate or a zero chord must not
    // bring one in.
    EXPECT_TRUE(std::isfinite(run.analyzer.PrintingTime()));
}

// Arc times are arc length over speed. `G2 X10 Y10 R10` from the origin has its centre at (10, 0)
// and is 10 * kPi / 2 mm long, about 1.57 s at F600; a centre on the other side would give three
// quarters of a circle, about 4.71 s.
constexpr double kPi = 3.14159265358979;

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyzerTime,
    testing::Values(
        TimeCase{"linear then extrude only", {"G1 X10 Y0 F600", "G1 E5"}, 1.5, 5},
        TimeCase{"unlisted commands add nothing", {"G4 P1000", "M104 S200", "M117 hello world"}, 0, 0},
        TimeCase{"host command comment", {"G1 X10 F600 ;@pause"}, 0, 0},
        TimeCase{"retract and back", {"G1 E10 F600", "G1 E8", "G1 E10"}, 1.4, 10},
        TimeCase{
            "re-extrusion snaps", {"G1 E10 F600", "G1 E8", "G1 E12", "G1 E15"}, 1.0 + 0.2 + 0.2 + 0.3, 13},
        TimeCase{"G92 E0", {"G1 E10 F600", "G92 E0", "G1 E5"}, 1.5, 15},
        TimeCase{"G28 E0 zeroes the filament", {"G1 E10 F600", "G28 E0"}, 1.0, 0},
        TimeCase{"G162 E0 keeps it", {"G1 E10 F600", "G162 E0"}, 1.0, 10},
        TimeCase{"half circle", {"G1 F600", "G2 X10 Y0 I5 J0"}, 5 * kPi * 60 / 600, 0},
        TimeCase{
            "full circle clockwise", {"G1 F600", "G2 X0 Y0 I5 J0"}, 2 * 6.28318 / 2 * 5 * 60 / 600 * 1.0, 0},
        TimeCase{"full circle counter-clockwise adds nothing", {"G1 F600", "G3 X0 Y0 I5 J0"}, 0, 0},
        TimeCase{"zero feed rate ignored", {"G1 X10 F600", "G1 X20 F0", "G1 X30 F-5"}, 3, 0},
        TimeCase{"R arc longer than the diameter", {"G1 F600", "G2 X10 Y0 R1"}, 5 * kPi * 60 / 600, 0},
        TimeCase{"R arc of zero chord", {"G1 F600", "G2 X0 Y0 R5"}, 0, 0},
        TimeCase{"relative extrusion", {"M83", "G1 E2 F600", "G1 E-1", "G1 E1", "G1 E3"}, 0.5, 5},
        TimeCase{"relative positioning adds each move", {"G91", "G1 X10 F600", "G1 X10", "G1 Y10 Z0"}, 3, 0},
        TimeCase{"relative positioning takes E as a step", {"G91", "G1 E2 F600", "G1 E2"}, 0.4, 4},
        TimeCase{"back to absolute positioning", {"G91", "G1 X10 F600", "G90", "G1 X10"}, 1, 0},
        TimeCase{"back to absolute extrusion", {"M83", "G1 E2 F600", "M82", "G1 E2", "G1 E3"}, 0.3, 3},
        TimeCase{"G0 moves like G1", {"G0 X10 F600"}, 1, 0},
        TimeCase{"Z counts in the length", {"G1 X3 Y4 Z12 F600"}, 1.3, 0},
        TimeCase{"a move too short to count takes its extrusion's time",
                 {"G1 X10 F600", "G1 X10.0001 E1"},
                 1.1,
                 1},
        TimeCase{"G161 E0 zeroes the filament", {"G1 E10 F600", "G161 E0"}, 1.0, 0},
        TimeCase{"G92 X shifts the later absolute moves", {"G1 X10 F600", "G92 X5", "G1 X10"}, 1.5, 0},
        TimeCase{"two G92 X add their shifts", {"G1 X10 F600", "G92 X5", "G92 X5", "G1 X10"}, 2, 0},
        TimeCase{"a relative E of 0 is no retraction", {"M83", "G1 E2 F600", "G1 E0", "G1 E1"}, 0.3, 3},
        TimeCase{"a move of 0.01 mm counts by its length", {"G1 X10 F600", "G1 X10.01 E1"}, 1.001, 1},
        TimeCase{"G92 Y and Z shift theirs",
                 {"G1 Y10 Z10 F600", "G92 Y5 Z5", "G1 Y10 Z10"},
                 (std::sqrt(200.0) + std::sqrt(50.0)) / 10,
                 0},
        TimeCase{"an arc's extrusion counts as filament",
                 {"G1 F600", "G2 X10 Y0 I5 J0 E4"},
                 5 * kPi * 60 / 600,
                 4},
        // An R arc's centre lies right of its chord for G2 and left for G3: both are quarter circles here.
        TimeCase{"G2 R quarter circle", {"G1 F600", "G2 X10 Y10 R10"}, 5 * kPi * 60 / 600, 0},
        TimeCase{"G3 R quarter circle", {"G1 F600", "G3 X10 Y10 R10"}, 5 * kPi * 60 / 600, 0},
        TimeCase{"G3 with I and J", {"G1 F600", "G3 X10 Y10 I0 J10"}, 5 * kPi * 60 / 600, 0}));

TEST(AnalyzerPosition, HomeSetPositionAndHostHome)
{
    Played run({"G1 X10 Y20 Z5", "G28 X"});
    EXPECT_EQ(run.analyzer.X(), 0);
    EXPECT_EQ(run.analyzer.Y(), 20);
    run.analyzer.ParseCommand("G28");
    EXPECT_EQ(run.analyzer.Y(), 0);
    EXPECT_EQ(run.analyzer.Z(), 0);
    // G92 adds its value to the offset, and X() is the position less the offset: from home that is
    // 0 - 5 = -5.
    run.analyzer.ParseCommand("G92 X5");
    EXPECT_EQ(run.analyzer.OffsetX(), 5);
    EXPECT_EQ(run.analyzer.X(), -5);
    run.analyzer.ParseCommand("G91");
    EXPECT_TRUE(run.analyzer.Relative());
    run.analyzer.ParseCommand("@isathome");
    EXPECT_EQ(run.analyzer.OffsetX(), 0);
    EXPECT_EQ(run.analyzer.X(), 0);
}

TEST(GCodeCommandParse, WordsAndKinds)
{
    GCodeCommand c("N12 G1 X1.5 Y-2 E3 F1200*34");
    c.Parse();
    EXPECT_EQ(c.kind, GCodeCommand::Linear);
    EXPECT_FLOAT_EQ(c.x, 1.5f);
    EXPECT_FLOAT_EQ(c.y, -2.0f);
    EXPECT_FLOAT_EQ(c.f, 1200.0f);
    GCodeCommand unknown("G29 X5");
    unknown.Parse();
    EXPECT_EQ(unknown.kind, GCodeCommand::None);
    EXPECT_EQ(unknown.x, GCodeCommand::kAbsent); // parsing stopped at the unknown G
    GCodeCommand tool("T1");
    tool.Parse();
    EXPECT_EQ(tool.kind, GCodeCommand::ToolChange);
    EXPECT_EQ(tool.tool, 1);
}

TEST(GCodeCommandParse, EachCommandWordGivesItsKind)
{
    struct Row
    {
        char const* text;
        int kind;
    };
    using C = GCodeCommand;
    // A host command counts at the very start of the line or right after a `;`, where it displaces
    // the G1 before it, but not after a leading blank. Letters are case-sensitive, so `g1` gives
    // None, as do an empty line and codes without a kind.
    for (Row const& row : {Row{"G0 X1", C::Linear},        Row{"G1", C::Linear},
                           Row{"N5 G1 X1*20", C::Linear},  Row{"G2 X1 I1", C::ArcClockwise},
                           Row{"G3 X1 I1", C::ArcCounter}, Row{"G28", C::HomeMin},
                           Row{"G161 Z", C::HomeMin},      Row{"G162 Z", C::HomeMax},
                           Row{"G90", C::Absolute},        Row{"G91", C::Relative},
                           Row{"G92 E0", C::SetPosition},  Row{"M82", C::AbsoluteE},
                           Row{"M83", C::RelativeE},       Row{"T0", C::ToolChange},
                           Row{"@pause", C::HostCommand},  Row{"G1 X1 ;@pause", C::HostCommand},
                           Row{"M104 S200", C::None},      Row{"G4 P100", C::None},
                           Row{"g1 X5", C::None},          Row{" @pause", C::None},
                           Row{"; G1 X5", C::None},        Row{"", C::None}})
    {
        GCodeCommand command(row.text);
        command.Parse();
        EXPECT_EQ(command.kind, row.kind) << row.text;
    }
}

// A word runs to a blank, a TAB or a comment; a comment ends the line, and an unknown G or M word ends it
// too.
TEST(GCodeCommandParse, WordsEndAtBlanksAndCommentsEndTheLine)
{
    struct Row
    {
        char const* text;
        float x, y;
    };
    constexpr float absent = GCodeCommand::kAbsent;
    // `M104 X5` leaves x absent because the unknown M ends the parsing, while M82 is known and the
    // X5 after it is still read. Of two X words the last one counts.
    for (Row const& row : {Row{"G1 X5;Y7", 5, absent}, Row{"G1 X5 ; Y7", 5, absent}, Row{"G1\tX5\tY6", 5, 6},
                           Row{"G1 x5 Y2", absent, 2}, Row{"M104 X5", absent, absent},
                           Row{"M82 X5", 5, absent}, Row{"G1 X1 X2", 2, absent}})
    {
        GCodeCommand command(row.text);
        command.Parse();
        EXPECT_EQ(command.x, row.x) << row.text;
        EXPECT_EQ(command.y, row.y) << row.text;
    }
    // The second argument comes back when the letter is missing. The lookup needs no Parse call
    // first.
    EXPECT_FLOAT_EQ(GCodeCommand("G2 X10 I2.5 J-1").GetValueFor('J', 7), -1);
    EXPECT_FLOAT_EQ(GCodeCommand("G2 X10 I2.5").GetValueFor('J', 7), 7);
}

// What a paused print resumes from: the modes, positions with their offsets, E and the feed rate.
TEST(AnalyzerPosition, ThePausedStateAndCleanup)
{
    // G92 E0 puts the 2 mm extruded so far into OffsetE, while E() runs on: the relative E1 makes
    // it 2 + 1 = 3. F1800 holds because no later line has an F.
    Played run({"G1 X10 Y20 Z0.3 E2 F1800", "G92 E0", "G91", "G1 X1 E1"});
    EXPECT_TRUE(run.analyzer.Relative());
    EXPECT_FLOAT_EQ(run.analyzer.X(), 11);
    EXPECT_FLOAT_EQ(run.analyzer.Y(), 20);
    EXPECT_FLOAT_EQ(run.analyzer.Z(), 0.3f);
    EXPECT_FLOAT_EQ(run.analyzer.E(), 3);
    EXPECT_FLOAT_EQ(run.analyzer.OffsetE(), 2);
    EXPECT_FLOAT_EQ(run.analyzer.FeedRate(), 1800);
    run.analyzer.Cleanup();
    EXPECT_FALSE(run.analyzer.Relative());
    EXPECT_EQ(run.analyzer.X(), 0);
    EXPECT_EQ(run.analyzer.E(), 0);
    EXPECT_EQ(run.analyzer.OffsetE(), 0);
    EXPECT_EQ(run.analyzer.FeedRate(), 1000);
    EXPECT_EQ(run.analyzer.PrintingTime(), 0);
    EXPECT_EQ(run.analyzer.Filament(), 0);
    // The feed rate of a fresh analyser times a move without F.
    run.analyzer.ParseCommand("G1 X100");
    // 100 mm at the default 1000 mm per minute: 100 / 1000 * 60 = 6 s.
    EXPECT_NEAR(run.analyzer.PrintingTime(), 6, 1e-9);
}

TEST(GCodeCommandParse, NumbersReadAsTheCLibraryReadsThem)
{
    // Signs, bare fractions, exponents, hexadecimal, trailing letters and empty words.
    for (char const* word :
         {"10", "+10", "-.5", ".25", "1e2", "-1.5E-1", "0x10", "12abc", "", "-", "inf", "3.14159265"})
    {
        // An empty word leaves a bare `X`, which must read as atof's 0 and not as absent.
        GCodeCommand command(std::string("G1 X") + word);
        command.Parse();
        EXPECT_EQ(command.x, static_cast<float>(std::atof(word))) << word;
    }
}

// Word values are read as atof reads them, to the bit, whichever road the reader takes.
TEST(GCodeCommandParse, WordValuesAreReadAsAtofReadsThem)
{
    // Beside plain decimals these are forms that a simple digit loop can get wrong: exponents,
    // hexadecimal, overflow, lone signs, more digits than a double holds. The 39-digit value lies
    // halfway between the largest float and 2^128, where rounding decides between a finite number
    // and infinity.
    char const* const values[] = {"12.5",
                                  "-2",
                                  "+3",
                                  "-0",
                                  "0.000001",
                                  ".5",
                                  "5.",
                                  "1e3",
                                  "-1.5E-2",
                                  "1e999",
                                  "-1e999",
                                  "1e-320",
                                  "0x1p3",
                                  "0x",
                                  "abc",
                                  "",
                                  "+",
                                  "-",
                                  ".",
                                  "+-5",
                                  "12Y5",
                                  "1.2345678901234567",
                                  "123456789012345.6",
                                  "999999999999999",
                                  "0.1234567890123456789012",
                                  "nan",
                                  "-inf",
                                  "infinity",
                                  "340282356779733661637539395458142568448",
                                  "7..5"};
    for (char const* value : values)
    {
        GCodeCommand command("");
        command.AddCode('X', value);
        // Rounded to double first and then to float; a direct conversion to float can differ in
        // the last bit.
        float const expected = static_cast<float>(std::atof(value));
        // NaN is not equal even to itself, so it has its own check. The rest compare by bits,
        // because == takes -0 and 0 as equal.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(command.x)) << value;
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(command.x), std::bit_cast<uint32_t>(expected)) << value;
    }
}

TEST(RepRapHelpers, FramingAndReplies)
{
    // The number after `*` is the XOR of the characters before it, from the N on: `N1 G28` gives
    // 0x12, which is 18.
    EXPECT_EQ(RepRapHelpers::NormaliseCommand("G28", 1), "N1 G28*18\r\n");
    EXPECT_EQ(RepRapHelpers::GetLineNumber("Resend: 42\n"), 42);
    EXPECT_EQ(RepRapHelpers::GetLineNumber("Resend:N42\r\n"), 42);
    EXPECT_EQ(RepRapHelpers::GetLineNumber("ok"), -1);
    EXPECT_EQ(RepRapHelpers::NormaliseCommand("M105", 12), "N12 M105*20\r\n");
    // The number after the last colon, blanks and line ends at the end passed over.
    EXPECT_EQ(RepRapHelpers::GetLineNumber("Error:Line Number is not Last Line Number+1, Last Line: 4 \r\n"),
              4);
    EXPECT_EQ(RepRapHelpers::GetLineNumber("Resend:\n"), -1);
    // Only the last colon counts, so the one after `wait` hides the 7.
    EXPECT_EQ(RepRapHelpers::GetLineNumber("Resend: 7\nwait:"), -1);
    EXPECT_EQ(RepRapHelpers::GetLineNumber(" \r\n"), -1);
    bool found = true;
    EXPECT_FLOAT_EQ(RepRapHelpers::GetFloatResponse("ok T:210.5 /210.0 B:60.0 /60.0", "T:", &found), 210.5f);
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(RepRapHelpers::GetFloatResponse("ok T:210.5 /210.0 B:60.0 /60.0", "B:"), 60.0f);
    // -1000 is returned when no number is found for the key; `found` says so explicitly and may be
    // left out, as in the call above.
    EXPECT_EQ(RepRapHelpers::GetFloatResponse("ok T:210.5 /210.0 B:60.0 /60.0", "T1:", &found), -1000);
    EXPECT_FALSE(found);
    for (auto const& [reply, key] :
         {std::pair<char const*, char const*>{"ok T:", "T:"}, {"", "T:"}, {"ok T:20", ""}})
    {
        // Set back to true for each pair, so that a false can only come from this call.
        found = true;
        EXPECT_EQ(RepRapHelpers::GetFloatResponse(reply, key, &found), -1000) << reply << " / " << key;
        EXPECT_FALSE(found) << reply << " / " << key;
    }
    EXPECT_FLOAT_EQ(RepRapHelpers::GetFloatResponse("T:20 T1:35.5 B:60", "T1:"), 35.5f);
    EXPECT_EQ(RepRapHelpers::GetRecommendBaudRate(0x2341, 0x1234), 256000u);
    EXPECT_EQ(RepRapHelpers::GetRecommendBaudRate(0x0403, 0), 115200u);
    // An id pair without a recommended rate gives 0.
    EXPECT_EQ(RepRapHelpers::GetRecommendBaudRate(0x1111, 0), 0u);
}
} // namespace
