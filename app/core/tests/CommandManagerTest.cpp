/*
 * Exercises command dispatch and the JSON tree it relies on. Commands come in two text forms, a
 * name with key=value pairs and a JSON object, each with its own handler table. The tests register
 * handlers that record what they receive, invoke texts and compare the record. The JsonTree tests
 * cover arrays, number conversion and the results for absent or mistyped values.
 */
#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"

#include "CoreTestDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Parameters = ICommandManager::Parameters;

// One text to invoke and the outcome expected. The what field also becomes the name of the test
// case, so it may hold only letters, digits and underscores.
struct KeyValueRow
{
    char const* what;
    char const* text;
    char const* name;      // command that should run, empty for none
    Parameters parameters; // what it should get
};

class CommandKeyValueTest : public ::testing::TestWithParam<KeyValueRow>
{
};

TEST_P(CommandKeyValueTest, Dispatches)
{
    ApplicationContext context;
    CoreTest::TestLogger logger;
    auto commands = CreateCommandManager(context, logger);
    std::string ran;
    Parameters got;
    // One name is the beginning of the other, which shows that a name is matched whole and that
    // the dot has no meaning of its own.
    for (char const* name : {"Show", "Show.All"})
        commands->RegisterCommand(name,
                                  [&, name](ApplicationContext& c, Parameters const& p)
                                  {
                                      EXPECT_EQ(&c, &context);
                                      ran = name;
                                      got = p;
                                  });
    commands->InvokeCommand(GetParam().text);
    // For a row in which nothing should run, ran and got keep their empty initial values and match
    // the empty expectations.
    EXPECT_EQ(ran, GetParam().name);
    EXPECT_EQ(got, GetParam().parameters);
}

// The odd rows fix the parsing rules. A part without "=" gets an empty value, while "k=v=w" is
// dropped for having too many pieces. The first of two equal keys wins, so a stays "1". Runs of
// "?", "&" and "=" count as one separator, and a later "?" parts pairs like "&". Spaces, "%20" and
// "+" are kept undecoded. "Show?" yields a single pair with empty key and value.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandKeyValueTest,
    ::testing::Values(KeyValueRow{"name_only", "Show", "Show", {}},
                      KeyValueRow{"pairs", "Show.All?Type=HideAll&x=1", "Show.All", {{"Type", "HideAll"}, {"x", "1"}}},
                      KeyValueRow{"pair_without_equals", "Show?flag&k=v=w&a=1&a=2", "Show", {{"flag", ""}, {"a", "1"}}},
                      KeyValueRow{"runs_of_separators", "Show??a==1&&b=2?c=3", "Show", {{"a", "1"}, {"b", "2"}}},
                      KeyValueRow{"bytes_kept", "Show? k =%20+x", "Show", {{" k ", "%20+x"}}},
                      KeyValueRow{"leading_space_is_a_name", " Show", "", {}},
                      KeyValueRow{"leading_question", "?Show", "", {}},
                      KeyValueRow{"empty_query", "Show?", "Show", {{"", ""}}},
                      KeyValueRow{"unknown_name", "Hide?Type=x", "", {}},
                      KeyValueRow{"empty_text", "", "", {}},
                      KeyValueRow{"json_to_key_value_name_runs_nothing", R"({"name":"Show"})", "", {}}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(CommandManagerTest, JsonCommandsGetTheirParameters)
{
    ApplicationContext context;
    CoreTest::TestLogger logger;
    auto commands = CreateCommandManager(context, logger);
    std::vector<std::string> runs;
    commands->RegisterJsonCommand("Pick",
                                  [&runs](ApplicationContext&, JsonTree const& parameters)
                                  {
                                      // Writes the index, then " shift" if that is true, then "
                                      // none" for an invalid tree. No expected entry has " none",
                                      // so the handler gets a valid tree even when the command has
                                      // no "parameters".
                                      runs.push_back(std::to_string(parameters.GetMember("index").GetInteger()) +
                                                     (parameters.GetMember("shift").IsTrue() ? " shift" : "") +
                                                     (parameters.IsValid() ? "" : " none"));
                                  });
    commands->InvokeCommand(R"({"name":"Pick","parameters":{"index":4,"shift":true}})");
    commands->InvokeCommand(R"({"parameters":{"index":1},"name":"Pick"})");
    commands->InvokeCommand(R"({"name":"Pick"})");
    commands->InvokeCommand(R"({"name":"Pick","parameters":{"index":)"); // malformed: nothing
    commands->InvokeCommand(R"({"name":"Other","parameters":{}})");
    commands->InvokeCommand("Pick"); // the key=value form has no handler of that name
    commands->InvokeCommand(R"({"name":"Pick","index":3})"); // no "parameters": the whole object
    // A name that is a number matches no handler, so the eight calls leave four entries.
    commands->InvokeCommand(R"({"name":5,"parameters":{"index":1}})");
    EXPECT_EQ(runs, (std::vector<std::string>{"4 shift", "1", "0", "3"}));
}

TEST(CommandManagerTest, ALaterRegistrationReplacesTheEarlier)
{
    ApplicationContext context;
    CoreTest::TestLogger logger;
    auto commands = CreateCommandManager(context, logger);
    std::string ran;
    commands->RegisterCommand("C", [&ran](ApplicationContext&, Parameters const&) { ran = "first"; });
    commands->RegisterCommand("C", [&ran](ApplicationContext&, Parameters const&) { ran = "second"; });
    commands->InvokeCommand("C");
    EXPECT_EQ(ran, "second");
    // The same in the JSON form, whose table is the other one: "C" there is a name of its own.
    commands->RegisterJsonCommand("C", [&ran](ApplicationContext&, JsonTree const&) { ran = "first json"; });
    commands->RegisterJsonCommand("C", [&ran](ApplicationContext&, JsonTree const&) { ran = "second json"; });
    commands->InvokeCommand(R"({"name":"C"})");
    EXPECT_EQ(ran, "second json");
    // Still runs the plain handler: the JSON registrations of the same name have not replaced it.
    commands->InvokeCommand("C");
    EXPECT_EQ(ran, "second");
}

TEST(CommandManagerTest, HandlerExceptionIsLoggedWithoutParameters)
{
    ApplicationContext context;
    CoreTest::TestLogger logger;
    auto commands = CreateCommandManager(context, logger);
    commands->RegisterCommand(
        "LogIn", [](ApplicationContext&, Parameters const&) { throw std::runtime_error("refused"); });
    // Throws an int, which is no std::exception, so there is no reason to log and the second line
    // ends at "failed".
    commands->RegisterJsonCommand("LogIn", [](ApplicationContext&, JsonTree const&) { throw 7; });
    commands->InvokeCommand("LogIn?user=ann&password=secret");
    commands->InvokeCommand(R"({"name":"LogIn","parameters":{"password":"secret"}})");
    // Neither exception reached the caller, and neither line contains the user or password passed
    // with the command.
    EXPECT_EQ(logger.Lines(), (std::vector<std::string>{"warning: Command LogIn failed: refused",
                                                        "warning: Command LogIn failed"}));
}

TEST(JsonTreeTest, StringArrays)
{
    // The middle element is a number on purpose. It becomes a null pointer instead of being left
    // out, so the positions of the others stay true to the array.
    JsonTree const root = JsonTree::Parse(R"({"files":["a.stl",3,"\u00e9.stl"],"one":"x"})");
    auto const files = root.GetMember("files").GetStringArray();
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->size(), 3u);
    EXPECT_STREQ((*files)[0], "a.stl");
    EXPECT_EQ((*files)[1], nullptr);
    EXPECT_STREQ((*files)[2], "\xc3\xa9.stl");
    // A single string is not treated as an array of one; like a missing member it gives no value.
    EXPECT_FALSE(root.GetMember("one").GetStringArray().has_value());
    EXPECT_FALSE(root.GetMember("none").GetStringArray().has_value());
    EXPECT_EQ(Core::ToUtf8Bytes("\xc3\xa9"), (std::vector<unsigned char>{0xc3, 0xa9}));
}

TEST(JsonTreeTest, IntegerValues)
{
    struct Row
    {
        char const* json;
        long long expected;
    };
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A number beyond the range,
    // such as 1e300, is held at the largest long long. A string, a boolean or a missing member
    // gives 0, which a caller can't tell from a real 0.
    for (Row const row : {Row{R"({"v":7})", 7}, Row{R"({"v":-1})", -1}, Row{R"({"v":2.9})", 2},
                          Row{R"({"v":-2.9})", -2}, Row{R"({"v":1e300})", 9223372036854775807LL},
                          Row{R"({"v":"3"})", 0}, Row{R"({"v":true})", 0}, Row{R"({"w":3})", 0}})
        EXPECT_EQ(JsonTree::Parse(row.json).GetMember("v").GetInteger(), row.expected) << row.json;
    EXPECT_THROW(JsonTree::Parse("{"), std::runtime_error);
    JsonTree const text = JsonTree::Parse(R"({"s":"caf\u00e9"})");
    EXPECT_EQ(text.GetMember("s").GetString(), "caf\xc3\xa9");
    // Asking a string for a member gives an invalid tree and doesn't throw, so lookups can be
    // chained and checked at the end.
    EXPECT_FALSE(text.GetMember("s").GetMember("x").IsValid());
}

} // namespace

TEST(JsonTreeTest, ObjectArraysVisitEachElementInOrder)
{
    JsonTree const root = JsonTree::Parse(R"({"list":[{"a":1},7,"x",[]],"object":{"a":1},"flags":[true,false]})");
    std::vector<std::string> seen;
    // The result tells whether the member is an array, not whether it had elements; the callback
    // sees elements of all types, not just objects.
    EXPECT_TRUE(root.GetObjectArray(
        [&](JsonTree const& element) {
            seen.push_back(element.IsObject()   ? "object"
                           : element.IsNumber() ? "number"
                           : element.IsString() ? "string"
                           : element.IsArray()  ? "array"
                                                : "other");
        },
        "list"));
    EXPECT_EQ(seen, (std::vector<std::string>{"object", "number", "string", "array"}));
    int calls = 0;
    auto const count = [&](JsonTree const&) { ++calls; };
    EXPECT_FALSE(root.GetObjectArray(count, "object")) << "an object is no array";
    EXPECT_FALSE(root.GetObjectArray(count, "missing"));
    EXPECT_FALSE(root.GetObjectArray(count)) << "the root is an object";
    // An empty array counts as success with no callback, so calls is still 0 after the four
    // attempts.
    EXPECT_TRUE(JsonTree::Parse("[]").GetObjectArray(count));
    EXPECT_EQ(calls, 0);
    JsonTree const flags = root.GetMember("flags");
    std::vector<bool> values;
    // Without a name the tree itself is walked. Testing both predicates shows that they disagree
    // for each boolean.
    flags.GetObjectArray([&](JsonTree const& e) { values.push_back(e.IsTrue() && !e.IsFalse()); });
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_FALSE(JsonTree().IsArray());
}
