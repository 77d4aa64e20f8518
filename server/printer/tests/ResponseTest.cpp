/*
 * Feeds single reply lines to Response and checks what it reads from them: kind and number,
 * firmware stop, start banner, temperature pairs and EEPROM values. The texts are literals, so no
 * port or printer takes part. The temperature and EEPROM readers return whether the line held such
 * data and write into variables of the caller, which several tests prefill with other values so
 * that a written zero can be told from an untouched variable.
 */
#include "server/printer/Response.h"

#include <gtest/gtest.h>

using namespace Fabrivo::Printer;

namespace
{
struct KindCase
{
    char const* text;
    // As the table shows, 1 is a bare newline, 2 an acknowledgement, 3 a resend request, 4 a
    // temperature report, 5 a skip, 6 a wait, 7 an error and 8 an EEPROM line; 0 is everything
    // else.
    int kind;
    // -1 means that no number was taken from the line, 0 also that one was looked for and the text
    // was not numeric: "ok\n" gives -1, "okay\n" gives 0.
    int number;
};

class ResponseKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(ResponseKind, ClassifiesAndReadsTheNumber)
{
    Response const r(GetParam().text);
    EXPECT_EQ(r.GetKind(), GetParam().kind);
    EXPECT_EQ(r.GetNumber(), GetParam().number);
}

// The near misses pin the matching: "okay" still counts as an acknowledgement, but "rsync" is no
// resend request although it starts with "rs", and "\r\n" is kind 0 where "\n" is kind 1.
INSTANTIATE_TEST_SUITE_P(Texts, ResponseKind,
                         testing::Values(KindCase{"\n", 1, -1}, KindCase{"ok\n", 2, -1}, KindCase{"ok 17\n", 2, 17},
                                         KindCase{"ok\r\n", 2, 0},         // four characters: a number is read
                                         KindCase{"ok T:20.1 /0.0\n", 2, 0}, // not numeric: 0
                                         KindCase{"okay\n", 2, 0}, KindCase{"Resend: 12\n", 3, 12},
                                         KindCase{"Resend:12\n", 3, 12}, KindCase{"wait\n", 6, -1},
                                         KindCase{"skip 3\n", 5, 3}, KindCase{"skip\n", 5, -1}, KindCase{"T:200 /210\n", 4, -1},
                                         KindCase{"Error:checksum\n", 7, -1}, KindCase{"EPR:0 1028 0 Lang\n", 8, -1},
                                         KindCase{"echo:Unknown command\n", 0, -1}, KindCase{"start\n", 0, -1},
                                         KindCase{"\r\n", 0, -1},
                                         // Marlin's other resend form, its autoreports and the reports of
                                         // its heating waits
                                         KindCase{"rs 12\n", 3, 12}, KindCase{"rs N12\n", 3, 12},
                                         KindCase{"rs:12\n", 3, 12}, KindCase{"rsync\n", 0, -1},
                                         KindCase{" T:200.00 /200.00 B:60.00 /60.00 @:0 B@:0\n", 4, -1},
                                         KindCase{" T:201.3 E:0 W:?\n", 4, -1}));

TEST(ResponseFirmware, StopsAndTheStartBannerAreTold)
{
    struct Case
    {
        char const* text;
        bool stop;
        bool banner;
    };
    // A stop needs both the "Error:" start and a halting message: a checksum error is no stop, and
    // neither is an echoed "Printer halted". The banner has to be the whole line apart from line
    // ends and leading noise, so "started" fails. In "\x7fstart" the escape ends before the "s",
    // which is no hexadecimal digit.
    for (auto const& c : {Case{"Error:Printer halted. kill() called!\n", true, false},
                          Case{"Error:Thermal Runaway, system stopped! Heater_ID: 0\n", true, false},
                          Case{"Error:MAXTEMP triggered, system stopped! Heater_ID: 0\n", true, false},
                          Case{"Error:Printer stopped due to errors. Fix the error and use M999 to restart.\n", true, false},
                          Case{"Error:checksum mismatch, Last Line: 4\n", false, false},
                          Case{"Error:Line Number is not Last Line Number+1, Last Line: 4\n", false, false},
                          Case{"echo:Printer halted\n", false, false}, // not an error line
                          Case{"start\n", false, true}, Case{"start\r\n", false, true},
                          Case{"\x7fstart\n", false, true}, // the DEL byte is reset noise too
                          Case{"echo:start\n", false, false}, Case{"started\n", false, false}})
    {
        Response const r(c.text);
        EXPECT_EQ(r.IsFirmwareStop(), c.stop) << c.text;
        EXPECT_EQ(r.IsStartBanner(), c.banner) << c.text;
    }
}

TEST(ResponseTemperatures, MarlinAcknowledgementCarriesTemperatures)
{
    Response const r("ok T:20.1 /0.0 B:19.8 /0.0 T0:20.1 /0.0\n");
    // In a pair, index 0 is the current temperature and index 1 the target. The second nozzle
    // starts at 9 because this line has no "T1:" tag, and the checks below expect its pair to be
    // cleared to 0.
    Response::Pair n0{}, n1{9, 9}, bed{};
    ASSERT_TRUE(r.GetTemperatures(EVendor::Marlin, n0, n1, bed));
    EXPECT_FLOAT_EQ(n0[0], 20.1f);
    EXPECT_FLOAT_EQ(n0[1], 0.0f);
    EXPECT_FLOAT_EQ(bed[0], 19.8f);
    EXPECT_EQ(n1[0], 0.0f);
    EXPECT_EQ(n1[1], 0.0f);
    EXPECT_FALSE(r.GetTemperatures(EVendor::Repetier, n0, n1, bed)); // Repetier: kind 4 only
}

TEST(ResponseTemperatures, TwoNozzlesAreReadByTheirOwnTagsNotByTheActiveOne)
{
    // A two-extruder report leads with the active nozzle (here the second) under "T:".
    Response const r("ok T:180.0 /190.0 B:60.0 /65.0 T0:200.0 /210.0 T1:180.0 /190.0 @:0 B@:0\n");
    Response::Pair n0{}, n1{}, bed{};
    ASSERT_TRUE(r.GetTemperatures(EVendor::Marlin, n0, n1, bed));
    // Reading the leading "T:" would give 180 and 190 here; "T0:" gives 200 and 210. The
    // parentheses around the braced pair are needed, since the macro would otherwise split its
    // arguments at the comma.
    EXPECT_EQ(n0, (Response::Pair{200.0f, 210.0f}));
    EXPECT_EQ(n1, (Response::Pair{180.0f, 190.0f}));
    EXPECT_EQ(bed, (Response::Pair{60.0f, 65.0f}));

    // Without a bed the bed's pair is cleared, not left as it was.
    Response::Pair noBed{9, 9};
    ASSERT_TRUE(Response("T:200 /210\n").GetTemperatures(EVendor::Repetier, n0, n1, noBed));
    EXPECT_EQ(noBed, (Response::Pair{0, 0}));
}

TEST(ResponseTemperatures, AutoreportWithALeadingBlankIsATemperatureReport)
{
    Response const r(" T:201.50 /210.00 B:59.00 /60.00 @:0 B@:0\n");
    Response::Pair n0{}, n1{}, bed{};
    ASSERT_TRUE(r.GetTemperatures(EVendor::Marlin, n0, n1, bed));
    EXPECT_FLOAT_EQ(n0[0], 201.5f);
    EXPECT_FLOAT_EQ(n0[1], 210.0f);
    EXPECT_FLOAT_EQ(bed[0], 59.0f);
}

TEST(ResponseTemperatures, SingleHotendReportGivesNozzleZeroForBothVendors)
{
    // Without a "T0:" tag the plain "T:" pair belongs to nozzle zero. A bare report is read this
    // way for both vendors, the acknowledgement below only with Marlin.
    for (EVendor vendor : {EVendor::Marlin, EVendor::Repetier})
    {
        Response const r("T:200.0 /210 B:60 /60\n");
        Response::Pair n0{}, n1{}, bed{};
        ASSERT_TRUE(r.GetTemperatures(vendor, n0, n1, bed));
        EXPECT_FLOAT_EQ(n0[0], 200.0f);
        EXPECT_FLOAT_EQ(n0[1], 210.0f);
        EXPECT_FLOAT_EQ(bed[1], 60.0f);
    }
    Response const marlinOk("ok T:210.5 /215.0 B:60.0 /60.0 @:0 B@:0\n");
    Response::Pair n0{}, n1{}, bed{};
    ASSERT_TRUE(marlinOk.GetTemperatures(EVendor::Marlin, n0, n1, bed));
    EXPECT_FLOAT_EQ(n0[0], 210.5f);
}

TEST(ResponseTemperatures, OtherTextFirmwareReadsReportsLikeMarlin)
{
    // Other firmware is driven in text mode, whose heating waits need these reports.
    Response::Pair n0{}, n1{}, bed{};
    EXPECT_TRUE(Response("T:200.0 /210 B:60 /60\n").GetTemperatures(EVendor::Other, n0, n1, bed));
    EXPECT_FLOAT_EQ(n0[1], 210.0f);
}

TEST(ResponseTemperatures, MissingTagsAndOtherKinds)
{
    // The ones are a marker: a refused line must leave them in place.
    Response::Pair n0{1, 1}, n1{}, bed{};
    EXPECT_FALSE(Response("ok\n").GetTemperatures(EVendor::Marlin, n0, n1, bed));
    // The tag alone is not enough. This line starts with "echo:", so its "T:20 /0" is not taken as
    // a temperature.
    EXPECT_FALSE(Response("echo: T:20 /0\n").GetTemperatures(EVendor::Marlin, n0, n1, bed));
    EXPECT_FALSE(Response("ok T0:").GetTemperatures(EVendor::Marlin, n0, n1, bed)); // tag ends the text
    EXPECT_EQ(n0[0], 1.0f);
}

// A number that is missing or not numeric reads as 0.
TEST(ResponseTemperatures, UnreadableNumbersReadAsZero)
{
    struct Row
    {
        char const* text;
        float current, target;
    };
    // The two numbers fail independently: in "T: /210" the missing current value reads as 0 while
    // the target is still 210. The pair is prefilled with 9, so each 0 must have been written by
    // the call.
    for (Row const& row :
         {Row{"T: /210 B:60 /60\n", 0, 210}, Row{"T:200\n", 200, 0}, Row{"T:200 /x\n", 200, 0}})
    {
        Response::Pair n0{9, 9}, n1{}, bed{};
        ASSERT_TRUE(Response(row.text).GetTemperatures(EVendor::Repetier, n0, n1, bed)) << row.text;
        EXPECT_EQ(n0[0], row.current) << row.text;
        EXPECT_EQ(n0[1], row.target) << row.text;
    }
    unsigned long position = 1;
    float value = 1;
    ASSERT_TRUE(Response("EPR:3 129 x\n").GetEeprom(position, value));
    EXPECT_EQ(position, 129u);
    EXPECT_EQ(value, 0.0f);
    // An unreadable position still counts as success and replaces the 129 of the call before with
    // 0, so the return value alone does not tell it from a real position 0.
    ASSERT_TRUE(Response("EPR:3 x 5\n").GetEeprom(position, value));
    EXPECT_EQ(position, 0u);
}

TEST(ResponseEeprom, ReadsPositionAndValue)
{
    unsigned long position = 0;
    float value = 1;
    // The number right after "EPR:" is passed over; the second is the position, the third the
    // value, and the text behind them is ignored. Here that gives 1028 and 0, and the value starts
    // at 1 to show that the 0 was written.
    ASSERT_TRUE(Response("EPR:0 1028 0 Language\n").GetEeprom(position, value));
    EXPECT_EQ(position, 1028u);
    EXPECT_EQ(value, 0.0f);
    ASSERT_TRUE(Response("EPR:3 129 12.500 Filament printed [m]\n").GetEeprom(position, value));
    EXPECT_EQ(position, 129u);
    EXPECT_FLOAT_EQ(value, 12.5f);
    EXPECT_FALSE(Response("ok\n").GetEeprom(position, value));
}
} // namespace
