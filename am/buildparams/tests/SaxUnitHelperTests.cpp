// Distances between the internal unit and the units of files: the closed forms, 64-bit values, and
// texts that are no numbers.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/GenericSaxHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

using namespace GenericBuildParameters;
using namespace BuildParamsTest;

namespace
{

// 2147483653 does not fit a signed 32-bit integer, so a conversion that narrows on the way gives a
// visibly different number. In millimetres it is 214748.3653, which uses all four written digits.
constexpr std::int64_t kBeyond32Bits = 2147483648LL + 5; // 2^31 + 5

// One distance in one unit: the text written for it and the value that text reads back as.
struct WriteRow
{
    char const* what;
    Units units;
    std::int64_t value;
    char const* text;
    // Differs from value where the written digits cannot hold it exactly. The fifth decimal of an
    // inch is worth 2.54 internal units, so an inch text can be off by up to 1.27 units.
    std::int64_t readBack;
};

std::vector<WriteRow> const kWriteRows = {
    {"MillimetresOfFourDigits", Units::Millimeter, 2000, "0.2000", 2000},
    {"InchesOfFiveDigits", Units::Inch, 2000, "0.00787", 1999},
    {"InternalIntegers", Units::Internal, 2000, "2000", 2000},
    {"NegativeMillimetres", Units::Millimeter, -2000, "-0.2000", -2000},
    {"Beyond32BitsInMillimetres", Units::Millimeter, kBeyond32Bits, "214748.3653", kBeyond32Bits},
    {"Beyond32BitsInternal", Units::Internal, kBeyond32Bits, "2147483653", kBeyond32Bits},
    {"Beyond32BitsNegativeInternal", Units::Internal, -kBeyond32Bits, "-2147483653", -kBeyond32Bits},
    {"Beyond32BitsInInches", Units::Inch, kBeyond32Bits, "8454.66005", 2147483653LL},
};

// The values are long, as the distance handler is used here, while the rows hold 64-bit integers.
// The rows beyond 32 bits therefore need a platform whose long has 64 bits.
struct Distances
{
    std::vector<long> values;
};

// One element "D0", "D1", ... per value, all in one unit.
class DistancesSax : public GenericSaxHandler
{
public:
    // One handler is made per value present at construction, and each reads into its vector
    // element. The vector must have its final size beforehand and must not be resized while the
    // handlers are in use.
    DistancesSax(Distances* d, Units units)
    {
        for (std::size_t i = 0; i < d->values.size(); ++i)
            PushHandler(new SingleItemHandlerDistanceValue("D" + std::to_string(i), d->values[i], units));
    }
};

} // namespace

TEST(SaxUnitHelper, ClosedFormsOfTheThreeUnitsAsWrittenAndReadBack)
{
    // Each row is written into a document of its own unit; python's xml.etree reads the texts back.
    for (WriteRow const& row : kWriteRows)
    {
        // All rows share the same assertions, so the trace is what names the failing row.
        SCOPED_TRACE(row.what);
        Distances d{{static_cast<long>(row.value)}};
        DistancesSax writer(&d, row.units);
        std::string const path = TrevTest::ScratchPath(std::string(row.what) + ".xml");
        ASSERT_TRUE(WriteRecord(path, writer));
        if (!Python().empty())
        {
            auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().find('Record').find('D0').text)
)",
                                         path);
            ASSERT_EQ(check.status, 0) << check.output;
            EXPECT_EQ(check.output, std::string(row.text) + "\n");
        }
        // The target needs one element, or no handler for D0 would exist. No row reads back as -7,
        // so a read that leaves the value untouched is noticed.
        Distances read{{-7}};
        ASSERT_TRUE(ReadRecord(path, [&read, &row] { return new DistancesSax(&read, row.units); }));
        EXPECT_EQ(read.values[0], row.readBack);
        std::remove(path.c_str());
    }
    // The skip comes after the loop on purpose: the round trip through our own reader has already
    // been checked for every row, and only the comparison of the texts is reported as not done.
    if (Python().empty())
        GTEST_SKIP() << "python3 is not available: the texts were not checked by xml.etree";
}

TEST(SaxUnitHelper, ClosedFormTableAgreesWithAnIndependentPythonConversion)
{
    // python3 computes the closed forms itself (decimal arithmetic, halves away from zero) from the
    // written texts; the table of written texts comes from our writer.
    if (Python().empty())
        GTEST_SKIP() << "python3 is not available";
    // Collects three arguments per row, namely unit, value and path, for a single run of the
    // script. The script steps through them in threes, so the order here and there must match.
    std::ostringstream arguments;
    for (WriteRow const& row : kWriteRows)
    {
        Distances d{{static_cast<long>(row.value)}};
        DistancesSax writer(&d, row.units);
        std::string const path = TrevTest::ScratchPath(std::string(row.what) + ".xml");
        ASSERT_TRUE(WriteRecord(path, writer));
        // The unit is passed as its enumerator's number. The script takes 0 as internal, 2 as
        // inches and anything else as millimetres, so renumbering Units would break it.
        arguments << ' ' << static_cast<int>(row.units) << ' ' << row.value << ' ' << path;
    }
    // For 2000 in inches the script expects 2000 / 254000 rounded to five digits, 0.00787.
    // Converted back this gives 1999, and the difference of 1 is within half a step of the last
    // digit, 254000 / 2 / 100000 = 1.27. A failed assert ends the script with a nonzero status,
    // and the message reaches the test through the output.
    auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
from decimal import Decimal, ROUND_HALF_UP
args = sys.argv[1:]
for i in range(0, len(args), 3):
    unit, value, path = int(args[i]), int(args[i + 1]), args[i + 2]
    text = ET.parse(path).getroot().find('Record').find('D0').text
    if unit == 0:
        assert text == str(value), (text, value)
        continue
    per_unit = Decimal(10000) * (Decimal('25.4') if unit == 2 else 1)
    digits = 5 if unit == 2 else 4
    expected = (Decimal(value) / per_unit).quantize(Decimal(1).scaleb(-digits), rounding=ROUND_HALF_UP)
    assert Decimal(text) == expected and len(text.split('.')[1]) == digits, (text, expected)
    back = (Decimal(text) * per_unit).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    assert abs(back - value) <= (per_unit / 2 / 10 ** digits), (back, value)
    print(unit, value, text, back)
)",
                                 arguments.str());
    EXPECT_EQ(check.status, 0) << check.output;
}

// One text read in one unit: the value, or a failed read that keeps the old value.
struct ReadRow
{
    // Becomes the test's name suffix through the generator at the end of the instantiation, so it
    // must be unique among the rows and use only characters gtest accepts in a name.
    char const* what;
    Units units;
    char const* text;
    bool ok;
    std::int64_t value;
};

// Adds nothing to the gtest base. It exists because TEST_P and the instantiation below find each
// other through a fixture type.
class DistanceReading : public ::testing::TestWithParam<ReadRow>
{
};

TEST_P(DistanceReading, ConvertsOrFailsWithoutChangingTheValue)
{
    ReadRow const& row = GetParam();
    // No row expects -77, so a successful parse always has to change it and a failed one has to
    // leave it. The 0 in the value column of failing rows is never compared.
    std::int64_t value = -77;
    EXPECT_EQ(SaxUnitHelper::ParseDistance(row.text, row.units, value), row.ok);
    EXPECT_EQ(value, row.ok ? row.value : -77);
}

// 0.00005 mm is exactly half an internal unit and must go away from zero on both sides, to 1 and
// -1. The failing rows include texts that strtod accepts, such as inf, nan and 1e300, since a
// successful parse is not enough: the result must fit 64 bits. 9223372036854775808 is one more
// than the largest signed 64-bit value. Internal distances are whole numbers, so 0.5 is refused
// there.
INSTANTIATE_TEST_SUITE_P(
    Rows, DistanceReading,
    ::testing::Values(ReadRow{"HalfAUnitRoundsUp", Units::Millimeter, "0.00005", true, 1},
                      ReadRow{"MinusHalfAUnitRoundsDown", Units::Millimeter, "-0.00005", true, -1},
                      ReadRow{"FourDigits", Units::Millimeter, "0.2000", true, 2000},
                      ReadRow{"TrailingBlankAccepted", Units::Millimeter, "0.2000 ", true, 2000},
                      ReadRow{"Inches", Units::Inch, "0.00787", true, 1999},
                      ReadRow{"OneInch", Units::Inch, "1", true, 254000},
                      ReadRow{"InternalBeyond32Bits", Units::Internal, "2147483653", true, 2147483653LL},
                      ReadRow{"InternalPlusSign", Units::Internal, "+12", true, 12},
                      ReadRow{"MillimetresBeyond32Bits", Units::Millimeter, "214748.3653", true, 2147483653LL},
                      ReadRow{"Empty", Units::Millimeter, "", false, 0},
                      ReadRow{"Word", Units::Millimeter, "abc", false, 0},
                      ReadRow{"NumberWithTail", Units::Millimeter, "1.5mm", false, 0},
                      ReadRow{"Infinity", Units::Millimeter, "inf", false, 0},
                      ReadRow{"NotANumber", Units::Inch, "nan", false, 0},
                      ReadRow{"BeyondSixtyFourBits", Units::Millimeter, "1e300", false, 0},
                      ReadRow{"InternalOverflow", Units::Internal, "9223372036854775808", false, 0},
                      ReadRow{"InternalFraction", Units::Internal, "0.5", false, 0},
                      ReadRow{"InternalWithTail", Units::Internal, "12abc", false, 0},
                      ReadRow{"UnknownUnit", static_cast<Units>(7), "1", false, 0}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(SaxUnitHelper, AnUnknownUnitWritesEmptyElementsFromAHandlerAndNothingAlone)
{
    // The cast yields a value outside the three units used in these tests, as a wrong number from
    // elsewhere would.
    Units const unknown = static_cast<Units>(3);
    Distances d{{2000}};
    DistancesSax writer(&d, unknown);
    std::string const path = TrevTest::ScratchPath("unknown.xml");
    // Writing succeeds as a whole although the distance has no text. The handler has already
    // committed to its element, which stays empty.
    ASSERT_TRUE(WriteRecord(path, writer));
    std::string const empty = TrevTest::ReadBytes(path);
    EXPECT_TRUE(empty.find("<D0/>") != std::string::npos || empty.find("<D0></D0>") != std::string::npos) << empty;
    Distances read{{5}};
    // Reading is just as tolerant: the 12 is ignored, the document loads and the old value of 5
    // stays.
    ASSERT_TRUE(ReadRecordXml(RecordXml("<D0>12</D0>"), [&read, unknown] { return new DistancesSax(&read, unknown); }));
    EXPECT_EQ(read.values[0], 5);
    std::remove(path.c_str());

    // The element form writes not even the element.
    class Alone : public ISAXPersist
    {
    public:
        // Calls the helper directly, without a handler around it. The return value combines both
        // expectations, so the assertion on WriteRecord below fails if the unknown unit is
        // accepted or the millimetre write is refused.
        bool Write(MSAXWriter& writer) const override
        {
            bool const unknownOk = SaxUnitHelper(static_cast<Units>(3)).WriteDistanceValue(writer, "Gone", 1);
            bool const mmOk = SaxUnitHelper(Units::Millimeter).WriteDistanceValue(writer, "Kept", 1);
            return !unknownOk && mmOk;
        }
    } alone;
    std::string const path2 = TrevTest::ScratchPath("alone.xml");
    ASSERT_TRUE(WriteRecord(path2, alone));
    std::string const text = TrevTest::ReadBytes(path2);
    EXPECT_EQ(text.find("Gone"), std::string::npos) << text;
    // One internal unit is 1 / 10000 mm, the smallest distance that four digits can show.
    EXPECT_NE(text.find("<Kept>0.0001</Kept>"), std::string::npos) << text;
    std::remove(path2.c_str());
}

TEST(SaxUnitHelper, ConversionFactorsFollowTheInternalUnitsInForce)
{
    // These values assume 10000 internal units per millimetre when the test starts. The inch
    // factor follows from it: 25.4 * 10000 = 254000.
    EXPECT_EQ(SaxUnitHelper::GetConversionFactor(Units::Millimeter), 10000.0);
    EXPECT_EQ(SaxUnitHelper::GetConversionFactor(Units::Inch), 254000.0);
    EXPECT_EQ(SaxUnitHelper::GetConversionFactor(Units::Internal), 1.0);
    // An unknown unit gets the neutral factor 1.0, the same as internal units, so the factor alone
    // cannot reveal a bad unit. ParseDistance and WriteDistanceValue report it through their
    // results.
    EXPECT_EQ(SaxUnitHelper(static_cast<Units>(9)).GetConversionFactor(), 1.0);

    // From here on a millimetre has 1000 internal units. The factors are looked up at each call,
    // so they change even though the same static functions were called before.
    ScopedInternalUnits micrometres(1000.0);
    ASSERT_TRUE(micrometres.IsSet());
    EXPECT_EQ(SaxUnitHelper::GetConversionFactor(Units::Millimeter), 1000.0);
    EXPECT_EQ(SaxUnitHelper::GetConversionFactor(Units::Inch), 25400.0);
    std::int64_t value = 0;
    // The same text gave 2000 in the table above. With 1000 units per millimetre it gives 0.2 *
    // 1000 = 200, so parsing follows the setting as well.
    ASSERT_TRUE(SaxUnitHelper::ParseDistance("0.2000", Units::Millimeter, value));
    EXPECT_EQ(value, 200);
}
