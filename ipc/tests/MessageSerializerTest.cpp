// The JSON text of messages: the exact form written, and what reading takes and leaves.

#include "IpcTestSupport.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TrevSDK::IPC;
using namespace TrevSDK::IPC::Testing;

TEST(MessageSerializer, WritesTheExampleTextsByteForByte)
{
    Message_PrinterState state;
    // Enumerators travel as their number: EIdle is written as 2.
    state.SetState(Message_PrinterState::EIdle);
    std::string const stateText = MessageSerializer().ToJson(state);
    EXPECT_EQ(stateText, R"({"message":{"name":"Printer.State.Response","parameters":{"state":2}}})");
    EXPECT_EQ(stateText.size(), 70u);
    std::string const stopText = MessageSerializer().ToJson(BP_Message_System_StopClientRequest());
    EXPECT_EQ(stopText, R"({"message":{"name":"System.StopClient.Request"}})");
    // The queue tests count on this size: 48 bytes plus a four-byte header is the 52 they read
    // from the pipe.
    EXPECT_EQ(stopText.size(), 48u);
    // A status nobody filled in still writes all its keys. The receiver sees -1 for the estimated,
    // filament and remaining values and 0 or an empty string for the others.
    EXPECT_EQ(MessageSerializer().ToJson(BP_Message_JobStatus()),
              R"({"message":{"name":"Job.Status","parameters":{"error_message":"","estimated":-1,"filament":-1,)"
              R"("job_id":0,"message":"","name":"","progress":0,"remaining":-1,"status":0}}})");
}

struct RealRow
{
    char const* what;
    double value;
    char const* text; // as written
    double received;  // what the receiver holds
};

class RealText : public testing::TestWithParam<RealRow>
{
};

// Sending a real is lossy: 1234567 is written as 1.23457e+06 and arrives as 1234570. The row
// therefore holds the value sent and the value received separately.
TEST_P(RealText, HasSixSignificantDigits)
{
    Message_FanSpeed_Update update(GetParam().value);
    std::string const text = MessageSerializer().ToJson(update);
    EXPECT_EQ(text, std::string(R"({"message":{"name":"Printer.FanSpeed.Update","parameters":{"fan_speed":)") +
                        GetParam().text + "}}}");
    auto const back = ReadBack<Message_FanSpeed_Update>(text);
    ASSERT_NE(back, nullptr);
    // Exact comparison is fine here, since parsing the short decimal text gives the same double as
    // the literal in the row.
    EXPECT_EQ(back->fanSpeed, GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(MessageSerializer, RealText,
                         testing::Values(RealRow{"tenth", 0.1, "0.1", 0.1}, RealRow{"half", 210.5, "210.5", 210.5},
                                         RealRow{"million", 1234567, "1.23457e+06", 1234570},
                                         RealRow{"small", 0.00001, "1e-05", 1e-05},
                                         RealRow{"minus_one", -1, "-1", -1},
                                         RealRow{"rounded", 12345.678, "12345.7", 12345.7},
                                         RealRow{"zero", 0, "0", 0},
                                         // Not JSON as a number: null, and the receiver keeps its default.
                                         RealRow{"nan", std::nan(""), "null", 0},
                                         RealRow{"infinity", std::numeric_limits<double>::infinity(), "null", 0}),
                         TrevTest::RowName());

TEST(MessageSerializer, EscapesStringsAndReadsThemBackByteForByte)
{
    Message_ManualCommand command;
    // Mixes a quote, a backslash, a newline, two control bytes, 0x7f and multi-byte UTF-8
    // characters.
    command.gcode = "say \"hi\" \\ then\nG28\x01\x1f\x7f D\xc3\xbc" "se \xe2\x82\xac";
    std::string const text = MessageSerializer().ToJson(command);
    EXPECT_NE(text.find(R"("gcode":"say \"hi\" \\ then\u000aG28\u0001\u001f)"), std::string::npos) << text;
    auto const back = RoundTrip(command);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gcode, command.gcode);
}

struct ReadRow
{
    char const* what;
    char const* parameters; // the "parameters" member, or "" for none
    int integer;            // "nozzle_index" as received (default 5)
    double real;            // "nozzle_distance" as received (default 5)
};

class ValueFilter : public testing::TestWithParam<ReadRow>
{
};

TEST_P(ValueFilter, TakesOnlyValuesOfItsKind)
{
    // Left open after the name on purpose. The closing braces are added once the row's
    // "parameters" member, if it has one, is in place.
    std::string text = R"({"message":{"name":"Nozzle.Update.Position.Request")";
    if (*GetParam().parameters != '\0')
        text += std::string(",\"parameters\":") + GetParam().parameters;
    text += "}}";
    MessageFactory factory;
    // Registers a creator of its own so that both members start at 5. A value that was ignored
    // then stays 5 and cannot be confused with one read as 0.
    factory.RegisterMessage("Nozzle.Update.Position.Request", [] {
        auto* made = new Message_NozzleUpdatePosition_Request;
        made->nozzleIndex = 5;
        made->nozzleDistance = 5;
        return static_cast<IMessage*>(made);
    });
    std::unique_ptr<IMessage> read = MessageSerializer().FromJson(text, factory);
    auto const* back = dynamic_cast<Message_NozzleUpdatePosition_Request*>(read.get());
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->nozzleIndex, GetParam().integer);
    EXPECT_EQ(back->nozzleDistance, GetParam().real);
}

// Integers are judged by how they are written: 7.0 and 1e2 are whole numbers but are ignored for
// an integer key, while a plain 7 is accepted for a real. Numbers out of range are ignored and not
// cut down; 4294967297 is 2^32 + 1 and would turn into 1 if its upper bits were dropped. Of
// repeated keys in the text the first wins, whereas for repeated declarations in a set the last
// does.
INSTANTIATE_TEST_SUITE_P(
    MessageSerializer, ValueFilter,
    testing::Values(ReadRow{"plain values", R"({"nozzle_index":-3,"nozzle_distance":2.5})", -3, 2.5},
                    ReadRow{"an integer for a real", R"({"nozzle_distance":7})", 5, 7},
                    ReadRow{"a fraction for an integer", R"({"nozzle_index":7.0})", 5, 5},
                    ReadRow{"an exponent for an integer", R"({"nozzle_index":1e2})", 5, 5},
                    ReadRow{"above 32 bits", R"({"nozzle_index":4294967297})", 5, 5},
                    ReadRow{"below 32 bits", R"({"nozzle_index":-2147483649})", 5, 5},
                    ReadRow{"the 32-bit limits", R"({"nozzle_index":-2147483648,"nozzle_distance":1e308})",
                            -2147483648, 1e308},
                    ReadRow{"above 64 bits", R"({"nozzle_index":99999999999999999999})", 5, 5},
                    ReadRow{"a real beyond a double", R"({"nozzle_distance":1e400})", 5, 5},
                    ReadRow{"strings and null", R"({"nozzle_index":"3","nozzle_distance":null})", 5, 5},
                    ReadRow{"no parameters", "", 5, 5}, ReadRow{"parameters not an object", "[1,2]", 5, 5},
                    ReadRow{"other keys only", R"({"nozzle_speed":1,"unknown":[{}]})", 5, 5},
                    ReadRow{"the first of repeated keys", R"({"nozzle_index":1,"nozzle_index":2})", 1, 5}),
    TrevTest::RowName());

TEST(MessageSerializer, ABooleanTakesOnlyTrueAndFalse)
{
    // The member is false by default, so false here means the value was ignored. The round trip
    // with true below proves that the key is read at all.
    for (char const* value : {"1", "\"true\"", "null"})
    {
        auto const back = ReadBack<Message_Monitoring_Request>(
            std::string(R"({"message":{"name":"DuzedIzirovora.Monitoring.Request","parameters":{"start":)") + value +
            "}}}");
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->start) << value;
    }
    auto const on = RoundTrip(Message_Monitoring_Request(true));
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->start);
}

TEST(MessageSerializer, AStringArrayStopsAtItsFirstNonString)
{
    auto const back = ReadBack<Message_PrinterPorts_Response>(
        R"({"message":{"name":"Printer.Ports.Response","parameters":{"ports":["/dev/ttyUSB0",3,"/dev/ttyACM0"]}}})");
    ASSERT_NE(back, nullptr);
    // The string after the 3 is lost as well, although it is valid: reading ends at the first bad
    // element and does not skip over it.
    EXPECT_EQ(back->ports, std::vector<std::string>{"/dev/ttyUSB0"});
    Message_PrinterPorts_Response empty;
    // An empty list is written as [] and its key is not left out.
    EXPECT_NE(MessageSerializer().ToJson(empty).find("\"ports\":[]"), std::string::npos);
}

TEST(MessageSerializer, ChildArrayElementsThatAreNotObjectsGetDefaults)
{
    auto const back = ReadBack<Message_CalibrationSettingsList_Response>(
        R"({"message":{"name":"Calibration.SettingsList.Response","parameters":{"calibration_settings":[4,{},{"x":1.5,"y":"2"}]}}})");
    ASSERT_NE(back, nullptr);
    auto const points = back->GetCalibrationSettings();
    // Here a bad element keeps its place, unlike in a string array: the 4 becomes a default
    // record, so the later elements keep their index. The assertion is fatal because the lines
    // below index into the list.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1].y, 0);
    EXPECT_EQ(points[2].x, 1.5);
    // The "2" is a string and is ignored for a real, while x of the same element was taken. One
    // bad member does not spoil its record.
    EXPECT_EQ(points[2].y, 0);
}

TEST(MessageSerializer, ReadingTwiceGivesIndependentMessages)
{
    std::string const text =
        R"({"message":{"name":"Printer.Ports.Response","parameters":{"ports":["a"]}}})";
    auto first = ReadBack<Message_PrinterPorts_Response>(text);
    auto second = ReadBack<Message_PrinterPorts_Response>(text);
    ASSERT_TRUE(first && second);
    first->ports.push_back("b");
    EXPECT_EQ(second->ports, std::vector<std::string>{"a"});
}

struct RefusedRow
{
    char const* what;
    // A std::string and not a char pointer, because one row contains a NUL byte and would be cut
    // off at it.
    std::string text;
};

class RefusedText : public testing::TestWithParam<RefusedRow>
{
};

TEST_P(RefusedText, GivesNoMessage)
{
    // The catalogue knows "Printer.Ports.Request", as the nesting tests below show, so rows using
    // that name are refused for the form of their text and not for the name.
    EXPECT_EQ(MessageSerializer().FromJson(GetParam().text, CatalogueFactory()), nullptr);
}

// In the NUL row the text before the NUL is a complete message, so a parser that stops at the NUL
// would accept it. In the comment row the single quote inside the comment would make a bracket
// count that follows strings but not comments take the 100 levels after it for string content.
INSTANTIATE_TEST_SUITE_P(
    MessageSerializer, RefusedText,
    testing::Values(RefusedRow{"empty", ""}, RefusedRow{"not JSON", "{not json"},
                    RefusedRow{"trailing text", R"({"message":{"name":"Printer.Ports.Request"}} x)"},
                    RefusedRow{"no message", R"({"name":"Printer.Ports.Request"})"},
                    RefusedRow{"message not an object", R"({"message":"Printer.Ports.Request"})"},
                    RefusedRow{"name not a string", R"({"message":{"name":3}})"},
                    RefusedRow{"unknown name", R"({"message":{"name":"No.Such.Message"}})"},
                    RefusedRow{"a NUL byte", std::string(R"({"message":{"name":"Printer.Ports.Request"}})") +
                                                 std::string(1, '\0') + "]"},
                    RefusedRow{"a comment hiding nesting",
                               R"({"message":{"name":"Printer.Ports.Request"/*"*/,"x":)" + std::string(100, '[') +
                                   std::string(100, ']') + "}}"},
                    RefusedRow{"nesting past the limit", R"({"message":{"name":"Printer.Ports.Request","x":)" +
                                                             std::string(200, '[') + std::string(200, ']') +
                                                             "}}"}),
    TrevTest::RowName());

TEST(MessageSerializer, NestingWithinTheLimitIsRead)
{
    // 60 arrays plus the outer object and "message" make 62 levels. The unknown key "x" is no
    // obstacle to reading the message.
    std::string const text = R"({"message":{"name":"Printer.Ports.Request","x":)" + std::string(60, '[') +
                             std::string(60, ']') + "}}";
    EXPECT_NE(MessageSerializer().FromJson(text, CatalogueFactory()), nullptr);
}

TEST(MessageSerializer, NestingUpToTheLimitIsReadAndOneLevelMoreIsNot)
{
    // The outer object and "message" are two of the levels.
    auto const nested = [](int levels) {
        // levels must be at least 2, since a negative difference would become a huge unsigned
        // count. For 62 levels it gives 60 brackets.
        std::size_t const brackets = static_cast<std::size_t>(levels - 2);
        return R"({"message":{"name":"Printer.Ports.Request","x":)" + std::string(brackets, '[') +
               std::string(brackets, ']') + "}}";
    };
    // Both sides of the boundary are tested against the constant itself, so the test still fits if
    // the limit is changed.
    EXPECT_NE(MessageSerializer().FromJson(nested(MessageSerializer::MaxJsonDepth), CatalogueFactory()),
              nullptr);
    EXPECT_EQ(MessageSerializer().FromJson(nested(MessageSerializer::MaxJsonDepth + 1), CatalogueFactory()),
              nullptr);
}

TEST(MessageSerializer, BracketsInsideStringsAreNotNesting)
{
    // Escaped quotes and backslashes keep the brackets after them inside their strings.
    std::string const brackets(200, '[');
    // Each of the two long strings holds 200 opening brackets, a count that is refused as real
    // nesting. The second port is a lone escaped backslash, so the quote after it does end the
    // string; the third ends in an escaped backslash and an escaped quote, and its string closes
    // one quote later. Misreading any of these would put the following brackets on the wrong side
    // of a string.
    std::string const text = R"({"message":{"name":"Printer.Ports.Response","parameters":{"ports":["a\"b)" + brackets +
                             R"(","\\",")" + brackets + R"(\\\"","\\\\"]}}})";
    auto const back = ReadBack<Message_PrinterPorts_Response>(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ports, (std::vector<std::string>{"a\"b" + brackets, "\\", brackets + "\\\"", "\\\\"}));
}

TEST(MessageSerializer, LongStringsKeepEveryEscapeWherever8ByteRunsEnd)
{
    // Bytes that need escaping at every offset of a word, between runs that need none.
    std::string gcode;
    // The runs before and after the four special bytes have lengths i % 11 and i % 7. That pair
    // repeats only after 77 rounds, so all 64 rounds differ: round 0 has no filler at all, round
    // 12 has one x and five y.
    for (int i = 0; i < 64; ++i)
        gcode += std::string(static_cast<std::size_t>(i % 11), 'x') + "\"\\\n\x01" + std::string(static_cast<std::size_t>(i % 7), 'y');
    Message_ManualCommand command;
    command.gcode = gcode;
    auto const back = RoundTrip(command);
    ASSERT_NE(back, nullptr);
    // The round trip compares the whole string, so an escape that was skipped, doubled or shifted
    // at any position shows up.
    EXPECT_EQ(back->gcode, gcode);
}
