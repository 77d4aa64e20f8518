/*
 * Feeds a table of redirects to DecideRedirect and compares both the verdict and the resolved
 * target address.
 */
#include "RedirectRules.h"

#include <gtest/gtest.h>

namespace
{

TEST(RedirectRulesTest, DecidesByTargetAndCount)
{
    using K = RedirectDecision;
    struct Case
    {
        char const* what;
        char const* current;
        char const* location;
        // Redirects already followed before this one: with 4 the next is still followed, with 5 it
        // is refused.
        int followed;
        RedirectDecision::Kind kind;
        // Expected for refusals too, since the decision carries the resolved address in either
        // case.
        char const* target;
    } const cases[] = {
        {"relative path keeps scheme, host and port", "http://h:8080/a/b", "c", 0, K::FollowSameOrigin,
         "http://h:8080/a/c"},
        {"absolute path", "http://h:8080/a", "/x?y=1", 4, K::FollowSameOrigin, "http://h:8080/x?y=1"},
        {"explicit default port is the same origin", "http://h/a", "http://H:80/b", 0, K::FollowSameOrigin,
         "http://h:80/b"},
        {"another port", "http://h:8080/a", "http://h:8081/a", 0, K::FollowOtherOrigin, "http://h:8081/a"},
        {"another host", "http://h/a", "//g/a", 0, K::FollowOtherOrigin, "http://g/a"},
        {"http to https", "http://h/a", "https://h/a", 0, K::FollowOtherOrigin, "https://h/a"},
        {"http to https on the same port", "http://h:8443/a", "https://h:8443/a", 0, K::FollowOtherOrigin,
         "https://h:8443/a"},
        {"https to http", "https://h/a", "http://h/a", 0, K::Refuse, "http://h/a"},
        {"another scheme", "http://h/a", "file:///etc/passwd", 0, K::Refuse, "file:///etc/passwd"},
        {"the same address", "http://h/a", "/a", 0, K::Refuse, "http://h/a"},
        {"a sixth redirect", "http://h/a", "/b", 5, K::Refuse, "http://h/b"},
    };
    for (auto const& c : cases)
    {
        // The location may be relative and is resolved against the current address: "c" seen from
        // /a/b becomes /a/c, and "//g/a" keeps only the scheme.
        auto const decision = DecideRedirect(QUrl(c.current), QUrl(c.location), c.followed);
        EXPECT_EQ(decision.kind, c.kind) << c.what;
        EXPECT_EQ(decision.target.toString().toStdString(), c.target) << c.what;
    }
}

} // namespace
