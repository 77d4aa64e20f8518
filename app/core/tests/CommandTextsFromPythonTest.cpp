// Command texts written by python3's json module (escapes, non-ASCII names) dispatch like hand-written ones.
#include "CoreTestDoubles.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// Four texts cover quotes and backslashes, raw UTF-8, "parameters" ahead of "name", and a
// character outside the 16-bit range.
TEST(CommandTextsFromPythonTest, EscapedAndNonAsciiTextsDispatch)
{
    // A raw string, so the backslashes reach Python untouched. The script must contain no single
    // quote, since the shell command below wraps it in them.
    std::string const script = R"(
import json
print(json.dumps({"name": "Pr\u00fcfen", "parameters": {"file_name": "/tmp/a \"b\"\\c\u00e9.stl"}}))
print(json.dumps({"name": "Pr\u00fcfen", "parameters": {"file_name": "\u65e5\u672c.stl"}}, ensure_ascii=False))
print(json.dumps({"parameters": {"file_name": "tab\there"}, "name": "Pr\u00fcfen"}))
print(json.dumps({"name": "Pr\u00fcfen", "parameters": {"file_name": "\ud83d\ude00"}}))
)";
    std::string output;
    ASSERT_EQ(TrevTest::RunCommand(std::string(TrevTestPython3()) + " -c '" + script + "'", &output), 0);
    ApplicationContext context;
    CoreTest::TestLogger logger;
    auto commands = CreateCommandManager(context, logger);
    std::vector<std::string> files;
    // The literal is split because a hex escape takes in all hex digits that follow, and "f" and
    // "e" are such digits.
    commands->RegisterJsonCommand("Pr\xc3\xbc" "fen", [&files](ApplicationContext&, JsonTree const& parameters)
                                  { files.push_back(parameters.GetMember("file_name").GetString()); });
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        commands->InvokeCommand(line);
    // The last entry was printed as two surrogate escapes and arrives as one four-byte UTF-8
    // character.
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/a \"b\"\\c\xc3\xa9.stl", "\xe6\x97\xa5\xe6\x9c\xac.stl",
                                               "tab\there", "\xf0\x9f\x98\x80"}));
}

} // namespace
