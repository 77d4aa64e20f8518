/*
 * Checks the text that the output stream makes of each basic type, and that the input stream turns
 * such text back into the same values. Much of it concerns when the underlying standard stream
 * comes into play, since order, flags and precision must hold across that point. The input side
 * also covers special floating point spellings, narrowing and failed reads.
 */
#include "fileio/sax/MStreamText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>

TEST(MStreamTextOut, FormatsEveryKind)
{
    MStreamTextOut out;
    out << 3 << 0.5 << true;
    EXPECT_EQ(out.str(), "3 0.5 true ");

    MStreamTextOut all;
    // Numbers, flags and single characters are each followed by a space, but strings are not,
    // which is why the last two run together as "abcd". An unsigned char is written as a
    // character, so 65 becomes A.
    all << short(-1) << static_cast<unsigned short>(2) << -3L << 4UL << -5LL << 6ULL << 7U << false << 'x'
        << static_cast<unsigned char>(65) << std::string("ab") << "cd";
    EXPECT_EQ(all.str(), "-1 2 -3 4 -5 6 7 false x A abcd");

    // Once a value that needs the stream (a float that is not finite) has made it, it writes them alike.
    MStreamTextOut streamed;
    streamed << std::numeric_limits<double>::infinity() << short(-1) << static_cast<unsigned short>(2) << -3L
             << 4UL << -5LL << 6ULL << 7U;
    EXPECT_EQ(streamed.str(), "inf -1 2 -3 4 -5 6 7 ");
}

TEST(MStreamTextOut, Precisions)
{
    MStreamTextOut out;
    out << 0.1;
    EXPECT_EQ(out.str(), "0.10000000000000001 ");
    // The setter returns the previous precision and affects only what is written later. The
    // default of 17 digits is enough to restore any double exactly, at the price of the long form
    // of 0.1.
    EXPECT_EQ(out.SetDoublePrecision(6), 17);
    out << 0.1;
    EXPECT_EQ(out.str(), "0.10000000000000001 0.1 ");

    MStreamTextOut floats;
    // At 8 significant digits 0.1f still prints short; a ninth would show its rounding error as
    // 0.100000001.
    floats << 0.1f;
    EXPECT_EQ(floats.str(), "0.1 ");
    floats << 1.0f / 3.0f;
    EXPECT_EQ(floats.str(), "0.1 0.33333334 ");
    EXPECT_EQ(floats.GetFloatPrecision(), 8);
    EXPECT_EQ(floats.SetFloatPrecision(3), 8);
    EXPECT_EQ(floats.GetFloatPrecision(), 3);

    MStreamTextOut fresh;
    EXPECT_EQ(fresh.precision(4), 6); // nothing written yet
    // A precision set through the standard call also becomes the one used for doubles.
    EXPECT_EQ(fresh.GetDoublePrecision(), 4);
    fresh << 2.0 / 3.0;
    EXPECT_EQ(fresh.str(), "0.6667 ");
    EXPECT_EQ(fresh.precision(9), 4);
}

TEST(MStreamTextOut, TextWrittenBeforeTheStreamIsMadeKeepsItsPlaceAndFlagsHoldAfterwards)
{
    // Integers go around the stream until a float or a caller needs it; the order must not change and
    // the caller's flags must reach the integers written after.
    MStreamTextOut out;
    // The lowest long long has no positive counterpart in its type, so it catches a conversion
    // that simply negates.
    out << -12 << std::numeric_limits<long long>::min() << std::numeric_limits<unsigned long long>::max()
        << "s" << 0.25 << 7;
    EXPECT_EQ(out.str(), "-12 -9223372036854775808 18446744073709551615 s0.25 7 ");

    MStreamTextOut flagged;
    flagged << 10;
    flagged.GetBaseStream() << std::hex;
    // The 10 written earlier stays decimal, while 255 comes out as ff. The flag is still spelled
    // as a word.
    flagged << 255 << true << 'c';
    EXPECT_EQ(flagged.str(), "10 ff true c ");
}

TEST(MStreamTextIn, ReadsBackWhatOutWrites)
{
    MStreamTextOut out;
    out << 3 << 0.5 << true << -7LL << 1.0f / 3.0f << 0.1 << short(-32768)
        << std::numeric_limits<unsigned long long>::max();
    MStreamTextIn in(out.str());
    int i = 0;
    double d = 0;
    bool b = false;
    long long ll = 0;
    float f = 0;
    double tenth = 0;
    short s = 0;
    unsigned long long ull = 0;
    in >> i >> d >> b >> ll >> f >> tenth >> s >> ull;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(s, -32768);
    EXPECT_EQ(ull, std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(b);
    EXPECT_EQ(ll, -7);
    EXPECT_EQ(f, 1.0f / 3.0f);
    EXPECT_EQ(tenth, 0.1);
}

TEST(MStreamTextIn, UnsignedCharTakesLowByte)
{
    unsigned char a = 0;
    unsigned char b = 0;
    MStreamTextIn in("65 300");
    in >> a >> b;
    EXPECT_EQ(a, 65);
    // 300 is 256 + 44, so the low byte is 44. Unlike the output side, reading an unsigned char
    // takes a number, not a character.
    EXPECT_EQ(b, 44);
    unsigned char high = 0;
    MStreamTextIn("200") >> high;
    EXPECT_EQ(high, 200);
}

TEST(MStreamTextIn, SpecialsAndFailures)
{
    double inf = 0;
    float nan = 0;
    bool flag = true;
    // These are the spellings of infinity and NaN used by older Microsoft C runtimes.
    MStreamTextIn in("1.#INF -1.#IND no");
    in >> inf >> nan >> flag;
    EXPECT_EQ(inf, HUGE_VAL);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_FALSE(flag);

    int number = 9;
    MStreamTextIn bad("abc 5");
    bad >> number;
    EXPECT_TRUE(bad.fail());
    // A read that fails itself stores 0, whereas one attempted after the failure leaves its target
    // alone.
    EXPECT_EQ(number, 0);
    int later = 9;
    bad >> later; // fail state: nothing more is extracted
    EXPECT_EQ(later, 9);

    double missing = 4;
    MStreamTextIn empty("   ");
    empty >> missing;
    EXPECT_TRUE(empty.fail());
    // Blank input also stores 0, where a standard stream would leave the variable at 4.
    EXPECT_EQ(missing, 0.0);
}
