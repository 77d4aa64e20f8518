#include "app/core/VersionReply.h"

#include <gtest/gtest.h>

namespace
{

TEST(VersionReplyTest, OnlyCompleteWebAnswersCount)
{
    struct Row
    {
        char const* body;
        char const* version; // empty for no reply
    };
    for (Row const row : {Row{R"({"Info":{"Version":{"Major":2,"Minor":1}},"Uri":"https://a.test/x"})", "2.1"},
                          Row{R"({"Info":{"Version":{"Major":2.9,"Minor":0}},"Uri":"http://a.test/"})", "2.0"},
                          Row{R"({"Info":{"Version":{"Major":2,"Minor":1}},"Uri":"ftp://a.test/"})", ""},
                          Row{R"({"Info":{"Version":{"Major":2,"Minor":1}},"Uri":"https://"})", ""},
                          Row{R"({"Info":{"Version":{"Major":2}},"Uri":"https://a.test/"})", ""},
                          Row{R"({"Info":{"Version":{"Major":2,"Minor":1}},"Uri":5})", ""},
                          Row{R"([1,2])", ""}})
    {
        auto const reply = ParseVersionReply(row.body);
        EXPECT_EQ(reply ? reply->version : std::string(), row.version) << row.body;
    }
    std::string error;
    EXPECT_FALSE(ParseVersionReply("{\"Info\":", &error));
    EXPECT_FALSE(error.empty()) << "the parser's message";
}

} // namespace
