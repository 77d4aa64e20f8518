// Element numbers are made without a stream; they must read exactly as the stream's showpoint form
// ("%#.*f" and "%#.*g" in the "C" locale), with its trailing blank.
#include "fileio/sax/MStreamText.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Builds the reference text by letting MStreamTextOut insert the number itself. Without std::fixed
// the float field stays unset, which is the general form. With showpoint on, 1.0 at precision 3
// gives 1.00 in the general form and 1.000 in the fixed one, each followed by a blank.
std::string ByStream(double value, int precision, bool fixed)
{
    MStreamTextOut out;
    out.GetBaseStream() << std::showpoint;
    if (fixed)
        out.GetBaseStream() << std::fixed;
    out.SetDoublePrecision(precision);
    out << value;
    return out.str();
}

TEST(SAXNumberFormat, EqualsTheStreamFormOverATableAndRandomValues)
{
    // The table aims at places where the form changes. 0.0001 and 0.00001 lie on either side of
    // the general form's switch to an exponent, 9.99999 carries into a new digit at 4 decimals,
    // and 999999.5 does so at 6 significant digits. The smallest denormal, the smallest normal,
    // the largest double, both infinities and NaN close it.
    std::vector<double> values = {0.0,      -0.0,     1.0,       -1.0,    0.5,       0.05,     0.0001,
                                  0.00001,  0.000099999, 9.9999,  9.99999, 99.5,     100.0,    123456.0,
                                  1e15,     1e16,     1e17,      1e21,    1e22,      1e-7,     2.5,
                                  3.5,      0.125,    1234.5,    -2.5,    999999.5,  1e300,    -1.7e308,
                                  4.9e-324, 2.2250738585072014e-308, 1.0 / 3.0, 2.0 / 3.0, 0.1, 0.3,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::nan("")};
    // A fixed seed repeats the same values on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    // A negative precision counts as none given in the printf form, which means 6 digits. In the
    // general form 0 counts as 1.
    int const precisions[] = {-1, 0, 1, 2, 3, 4, 6, 8, 10, 15, 17, 20, 64, 65, 100};
    // 38 table values and 2000 random ones, at 15 precisions in two forms, make 61140 comparisons.
    // ASSERT stops at the first mismatch instead of flooding the log.
    for (double const value : values)
        for (int const precision : precisions)
            for (bool const fixed : {false, true})
                ASSERT_EQ(TrevSAX::SAXWriterBase::FormatNumber(value, precision, fixed),
                          ByStream(value, precision, fixed))
                    << value << " precision " << precision << (fixed ? " fixed" : " general");
}

TEST(SAXNumberFormat, FewDecimalsEqualTheStreamFormAtTiesAndRangeEdges)
{
    // Up to 4 decimals below 10^14 are made with integers: values exactly halfway between two results
    // (odd sixteenths and 1024ths), the neighbours of halfway values, negatives that round to zero and
    // the edge of that range.
    std::vector<double> values = {
        0.0, -0.0, -0.00001, -0.00004, 0.00005, -0.00005, 0.0625,   0.1875,           -0.0625,          0.5,
        1.5, 2.5,  1e14,     -1e14,    9.99995, 0.99995,  123.4565, 99999999999999.9, 99999999999999.99};
    // Doubles near 1e14 are 1/64 apart, so these two are 99999999999999.984375 and
    // 100000000000000.015625, one on each side of the range edge.
    values.push_back(std::nextafter(1e14, 0.0));
    values.push_back(std::nextafter(1e14, 2e14));
    for (int j = -4000; j <= 4000; ++j)
    {
        // For j = 1 this is 0.0625, exactly halfway between 0.062 and 0.063 at 3 decimals. For j =
        // 3 it is 0.1875, halfway between 0.187 and 0.188.
        values.push_back(j / 16.0);
        // For j = 32 this is 0.03125, an exact tie at 4 decimals.
        values.push_back(j / 1024.0);
        // For j = 1 this is about 0.0015, which binary cannot hold exactly. The two steps after it
        // give the doubles just below and just above, which must round to 0.001 and 0.002.
        double const half = j / 1000.0 + 0.0005;
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1.0));
        values.push_back(j * 12345.678901);
        // At j = 4000 the product is 97656250000000, still below 1e14, and the added 0.5 is exact,
        // so this is a tie at 0 decimals with a large whole part.
        values.push_back(j * 24414062500.0 + 0.5);
    }
    // Precision 5 is one past the 4 decimals made with integers, so both sides of that limit are
    // compared.
    for (double const value : values)
        for (int const precision : {0, 1, 2, 3, 4, 5})
            ASSERT_EQ(TrevSAX::SAXWriterBase::FormatNumber(value, precision, true),
                      ByStream(value, precision, true))
                << value << " precision " << precision;
}

// Here showpoint is off, so trailing zeros are dropped: 99.5 at precision 6 reads 99.5, not
// 99.5000.
TEST(SAXNumberFormat, PlainValuesEqualTheStreamsDefaultForm)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // At one digit 9.5 carries to 1e+01, while 0.95 gives 0.9, because its double lies slightly
    // below 0.95.
    std::vector<double> values = {0.0, -0.0, 99.5, 9.5, 0.95, 999999.5, 1e16, 1e-5, 0.1, 1.0 / 3.0,
                                  std::numeric_limits<double>::max(), std::nan(""),
                                  std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 2000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    for (double const value : values)
        for (std::int64_t const precision : {-1, 0, 1, 2, 3, 6, 8, 17, 64, 65})
        {
            // A plain standard stream gives the expected text, and the blank is added by hand
            // because MStreamTextOut ends each number with one.
            std::ostringstream expected;
            expected.precision(static_cast<std::streamsize>(precision));
            expected << value << ' ';
            MStreamTextOut out;
            out.SetDoublePrecision(precision);
            out << value;
            ASSERT_EQ(out.str(), expected.str()) << value << " precision " << precision;

            // Floats have their own precision setting, so they get a fresh pair of streams and
            // SetFloatPrecision.
            std::ostringstream expectedFloat;
            expectedFloat.precision(static_cast<std::streamsize>(precision));
            expectedFloat << static_cast<float>(value) << ' ';
            MStreamTextOut floats;
            floats.SetFloatPrecision(precision);
            floats << static_cast<float>(value);
            ASSERT_EQ(floats.str(), expectedFloat.str()) << value << " float precision " << precision;
        }
}

} // namespace
