/*
 * Checks the text shown for a part too large for the build volume, and the short millimetre format
 * used in it. Both tests walk a table of inputs and expected strings.
 */
#include "am/qrxdatabase/BuildVolumeFit.h"

#include <gtest/gtest.h>

using namespace TrevAM;

TEST(BuildVolumeFit, MillimetresAreAsShortAsTheyAreExact)
{
    struct
    {
        double mm;
        char const* shown;
    } const rows[] = {{45.0, "45"}, {239.5, "239.5"}, {0.25, "0.25"},
                      {0.004, "0"}, {-0.001, "0"},    {100.0, "100"}};
    for (auto const& row : rows)
        EXPECT_EQ(ShortMillimetres(row.mm), row.shown) << row.mm;
}

// An empty sentence means the part fits. An excess of 0.0005 is tolerated, and a room of -1 leaves
// that axis unchecked. Otherwise the excess is size minus room, as in 280.5 - 235 = 45.5.
TEST(BuildVolumeFit, TheSentenceNamesEveryAxisThatExceedsItsRoom)
{
    struct
    {
        char const* what;
        double size[3];
        double room[3];
        char const* sentence;
    } const rows[] = {
        {"fits", {200, 200, 200}, {200, 200, 200}, ""},
        {"within the tolerance", {200.0005, 10, 10}, {200, 200, 200}, ""},
        {"too wide",
         {220, 10, 10},
         {200, 200, 200},
         "Part \"p\" is larger than the build volume: 220 mm wide, 20 mm more than the printer's 200 mm."},
        {"too deep and too tall",
         {10, 240, 280.5},
         {200, 200, 235},
         "Part \"p\" is larger than the build volume: 240 mm deep, 40 mm more than the printer's 200 mm; "
         "280.5 mm tall, 45.5 mm more than the printer's 235 mm."},
        {"an open axis is not compared", {10, 10, 500}, {200, 200, -1}, ""},
        {"a room under a millimetre is still a room",
         {1, 10, 10},
         {0.5, 200, 200},
         "Part \"p\" is larger than the build volume: 1 mm wide, 0.5 mm more than the printer's 0.5 mm."},
    };
    for (auto const& row : rows)
        EXPECT_EQ(DescribeOversizedPart("p", row.size, row.room), row.sentence) << row.what;
}
