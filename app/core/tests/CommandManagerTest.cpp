#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Parameters = ICommandManager::Parameters;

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
    auto commands = CreateCommandManager(context);
    std::string ran;
    Parameters got;
    for (char const* name : {"Show", "Show.All"})
        commands->RegisterCommand(name,
                                  [&, name](ApplicationContext& c, Parameters const& p)
                                  {
                                      EXPECT_EQ(&c, &context);
                                      ran = name;
                                      got = p;
                                  });
    commands->InvokeCommand(GetParam().text);
    EXPECT_EQ(ran, GetParam().name);
    EXPECT_EQ(got, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandKeyValueTest,
    ::testing::Values(KeyValueRow{"name_only", "Show", "Show", {}},
                      KeyValueRow{"pairs", "Show.All?Type=HideAll&x=1", "Show.All", {{"Type", "HideAll"}, {"x", "1"}}},
                      KeyValueRow{"pair_without_equals", "Show?flag&k=v=w", "Show", {{"flag", ""}, {"k", "v=w"}}},
                      KeyValueRow{"empty_query", "Show?", "Show", {{"", ""}}},
                      KeyValueRow{"unknown_name", "Hide?Type=x", "", {}},
                      KeyValueRow{"empty_text", "", "", {}},
                      KeyValueRow{"json_to_key_value_name_runs_nothing", R"({"name":"Show"})", "", {}}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(CommandManagerTest, JsonCommandsGetTheirParameters)
{
    ApplicationContext context;
    auto commands = CreateCommandManager(context);
    std::vector<std::string> runs;
    commands->RegisterJsonCommand("Pick",
                                  [&runs](ApplicationContext&, JsonTree const& parameters)
                                  {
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
    EXPECT_EQ(runs, (std::vector<std::string>{"4 shift", "1", "0 none"}));
}

TEST(CommandManagerTest, ALaterRegistrationReplacesTheEarlier)
{
    ApplicationContext context;
    auto commands = CreateCommandManager(context);
    std::string ran;
    commands->RegisterCommand("C", [&ran](ApplicationContext&, Parameters const&) { ran = "first"; });
    commands->RegisterCommand("C", [&ran](ApplicationContext&, Parameters const&) { ran = "second"; });
    commands->InvokeCommand("C");
    EXPECT_EQ(ran, "second");
}

TEST(JsonTreeTest, IntegerValues)
{
    struct Row
    {
        char const* json;
        long long expected;
    };
    for (Row const row : {Row{R"({"v":7})", 7}, Row{R"({"v":-1})", -1}, Row{R"({"v":2.9})", 2},
                          Row{R"({"v":-2.9})", -2}, Row{R"({"v":1e300})", 9223372036854775807LL},
                          Row{R"({"v":"3"})", 0}, Row{R"({"v":true})", 0}, Row{R"({"w":3})", 0}})
        EXPECT_EQ(JsonTree::Parse(row.json).GetMember("v").GetInteger(), row.expected) << row.json;
    EXPECT_THROW(JsonTree::Parse("{"), std::runtime_error);
    JsonTree const text = JsonTree::Parse(R"({"s":"caf\u00e9"})");
    EXPECT_EQ(text.GetMember("s").GetString(), "caf\xc3\xa9");
    EXPECT_FALSE(text.GetMember("s").GetMember("x").IsValid());
}

} // namespace
