/*
 * Checks the functions that classify, repair and compare three-letter orientation codes, in which
 * R and L, A and P, and T and B are opposite pairs and X marks an open place. Tables of codes
 * drive most tests, with the code as trace text so that a failure names its row. The lookups and
 * the permutation matrices share one frontal reference, RBP, whose letters count as the positive
 * directions of axes 0, 1 and 2.
 */
#include "math/mathcore/legacy/TrevOrientationCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct PredicateRow
{
    const char* code;
    // The last two come from separate functions. Where handednessDefined is false, as for RTX and
    // RBX, rightHanded is expected to be false too, so false alone does not mean left-handed.
    bool valid, complete, axial, rightHanded, handednessDefined;
};

TEST(OrientationCodes, Predicates)
{
    // For complete valid codes handedness follows parity, starting from right-handed RBP. One flip
    // to an opposite letter (LBP), three flips (LTA) or one swap of places (BRP) makes it false,
    // while two flips (LTP) keep it true. The axial rows have R in first place, A or X in second
    // and T, B or X in third.
    const PredicateRow rows[] = {
        // code   valid  complete axial  right  defined
        {"RXX", true, false, true, false, true},
        {"RLB", false, true, false, true, true},   // opposites: not valid, but complete
        {"RRB", false, false, false, false, true}, // a repeat
        {"RXB", true, false, true, false, true},
        {"RAT", true, true, true, false, true},
        {"RTX", true, false, false, false, false}, // one misplaced axis
        {"RAX", true, false, true, true, true},
        {"TAX", true, false, false, true, true},
        {"RBP", true, true, false, true, true},
        {"LTP", true, true, false, true, true},
        {"LBP", true, true, false, false, true},
        {"LTA", true, true, false, false, true},
        {"BRP", true, true, false, false, true},
        {"PBR", true, true, false, false, true},
        {"RBX", true, false, false, false, false}, // one misplaced axis
        {"RQB", false, false, false, false, true},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(IsOrientationValid(row.code), row.valid);
        EXPECT_EQ(IsOrientationComplete(row.code), row.complete);
        EXPECT_EQ(IsOrientationAxial(row.code), row.axial);
        EXPECT_EQ(IsOrientationRightHanded(row.code), row.rightHanded);
        EXPECT_EQ(IsOrientationRightHandedValid(row.code), row.handednessDefined);
    }
}

TEST(OrientationCodes, Opposites)
{
    // Lower case is accepted and answered in upper case; a letter outside the six gives X.
    EXPECT_EQ(GetOpposite('a'), 'P');
    EXPECT_EQ(GetOpposite('Q'), 'X');
    EXPECT_EQ(GetOpposite('T'), 'B');
    char out = '?', in = 'L';
    GetOpposite(out, in);
    EXPECT_EQ(out, 'R');
    EXPECT_EQ(in, 'L');
    in = 'Z';
    // The two-argument form also normalises its input: the unknown Z is itself turned into X.
    GetOpposite(out, in);
    EXPECT_EQ(out, 'X');
    EXPECT_EQ(in, 'X');
}

struct RepairRow
{
    const char* operation;
    const char* input;
    const char* output;
    bool result; // ignored for MAKE_ORIENTATION_SAFE
};

// Each in-place operation on a buffer that has room for a longer code: nothing is written past the
// caller's code (the guard bytes stay).
TEST(OrientationCodes, InPlaceRepairs)
{
    // "valid" puts X in place of unknown letters and of letters whose axis came earlier, and
    // returns false if it had to. "right" flips the second letter where needed, and returns false
    // for a code with an open place. "safe" fills open places with unused axes, choosing letters
    // that make the code right-handed: AXX becomes ART. "double" keeps the letter at the given
    // index and clears others on its axis, so RLR becomes RXX.
    const RepairRow rows[] = {
        {"valid", "RLB", "RXB", false},
        {"valid", "LQP", "LXP", false},
        {"valid", "rbp", "rbp", true},
        {"right", "LBP", "LTP", true},
        {"right", "XBP", "XBP", false},
        {"right", "RBP", "RBP", true},
        {"safe", "XXX", "RPT", true},
        {"safe", "AXX", "ART", true},
        {"safe", "XXA", "RTA", true},
        {"safe", "XBX", "RBP", true},
        {"safe", "RBX", "RBP", true},
        {"safe", "LTP", "LTP", true},
        // Short codes count as padded with X; only their own characters change.
        {"safe", "R", "R", true},
        {"safe", "", "", true},
        {"valid", "RR", "RX", false},
        {"double", "RLR", "RXX", true},
        {"double", "QRL", "XRL", true},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(std::string(row.operation) + " " + row.input);
        char buffer[8];
        // The fill comes before the copy, so that bytes beyond the terminator hold a known value.
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, row.input, std::strlen(row.input) + 1);
        const std::string op = row.operation;
        // Stays true for the operations whose return value is not taken, matching the true in
        // their rows.
        bool result = true;
        if (op == "valid")
            result = MakeOrientationValid(buffer);
        else if (op == "right")
            result = MAAK_RECHTSHANDIG(buffer);
        else if (op == "safe")
            MAKE_ORIENTATION_SAFE(buffer);
        else
            ORIENTATIE_DUBBEL(buffer, 0);
        EXPECT_STREQ(buffer, row.output);
        EXPECT_EQ(result, row.result);
        for (std::size_t i = std::strlen(row.input) + 1; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
}

TEST(OrientationCodes, MirrorCopy)
{
    // Filled without a terminator after the third place, so the string comparison also proves that
    // the copy is terminated there.
    char out[8] = "#######";
    EXPECT_FALSE(ORIENTATIE_MET_SPIEGEL(out, "RTP", 0));
    EXPECT_STREQ(out, "RTP");
    // A nonzero flag replaces the second letter by its opposite. The return value goes with the
    // code written: false for RTP, true for RBP.
    EXPECT_TRUE(ORIENTATIE_MET_SPIEGEL(out, "RTP", 1));
    EXPECT_STREQ(out, "RBP");
    EXPECT_TRUE(ORIENTATIE_MET_SPIEGEL(out, "RBPXYZ", 0)); // only the first three characters count
    EXPECT_STREQ(out, "RBP");
}

TEST(OrientationCodes, AxisLookups)
{
    // Axis numbers are 0 for R and L, 1 for T and B, 2 for A and P. X also yields 0, so this
    // result alone cannot tell an open place from the first axis.
    EXPECT_EQ(ORIENTATIE_AS_FRONTAAL('P'), 2);
    EXPECT_EQ(ORIENTATIE_AS_FRONTAAL('T'), 1);
    EXPECT_EQ(ORIENTATIE_AS_FRONTAAL('L'), 0);
    EXPECT_EQ(ORIENTATIE_AS_FRONTAAL('X'), 0);
    EXPECT_EQ(TEKEN_AS_FRONTAAL('B'), 1);
    EXPECT_EQ(TEKEN_AS_FRONTAAL('A'), -1);
    EXPECT_EQ(TEKEN_AS_FRONTAAL('X'), -1);
    // Gives the place in the reference that lies on the letter's axis, in either direction: A
    // matches the P at index 2. The value 255 means no match.
    EXPECT_EQ(ORIENTATIE_AS_REL('A', "RBP"), 2);
    EXPECT_EQ(ORIENTATIE_AS_REL('L', "RBP"), 0);
    EXPECT_EQ(ORIENTATIE_AS_REL('X', "RBP"), 255);
    EXPECT_EQ(ORIENTATIE_AS_REL('T', "RXP"), 255);
    EXPECT_EQ(ORIENTATIE_AS_REL('T', "R"), 255); // a short reference reads nothing past its end
    // 1 is the same direction as in the reference, -1 the opposite one and 0 an axis that the
    // reference lacks.
    EXPECT_EQ(TEKEN_AS_REL('P', "RBP"), 1);
    EXPECT_EQ(TEKEN_AS_REL('A', "RBP"), -1);
    EXPECT_EQ(TEKEN_AS_REL('T', "RXP"), 0);
    EXPECT_EQ(TEKEN_AS_REL('Q', "RXP"), 1); // counts as X
}

struct PermutationRow
{
    const char* code;
    float m[3][3];
};

TEST(OrientationCodes, FrontalPermutations)
{
    // A letter puts 1 or -1 where its place meets its axis: in LAT, A stands at place 1 on axis 2
    // and is opposite to P, which gives -1. Open places get the axes left over, as the middle of
    // PXR does, and an empty code counts as three open places.
    const PermutationRow rows[] = {
        {"LAT", {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, {"XXX", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"RBP", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    {"PXR", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
        {"", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.code);
        // Left unset, so the function has to write all nine entries, zeros included.
        float m[3][3];
        ORIENTATIE_FRONTAAL(m, row.code);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(m[r][c], row.m[r][c]) << r << ", " << c;
    }
}
} // namespace
