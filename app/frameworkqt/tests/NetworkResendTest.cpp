// Posts (uploads, sign-ins) reach the service once per call, also when the service drops a kept-alive
// connection after it has read the request: such a call fails, and calling again is one new request.

#include "NetworkTestSupport.h"
#include "SendOnceBody.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

using namespace NetworkTest;

namespace
{

/// What the stand-in counted on "/action": arrivals by action.
std::map<std::string, int> Arrivals(INetworkService& service, ServerProcess const& server)
{
    std::map<std::string, int> arrivals;
    std::istringstream lines(Download(service, server.Url("/arrivals")).bytes);
    std::string action;
    int count = 0;
    while (lines >> action >> count)
        arrivals[action] = count;
    return arrivals;
}

} // namespace

// Qt reads a body ahead into its own buffer: what is available counts those bytes too.
TEST(SendOnceBody, BytesAvailableCountsWhatQtHoldsReadAhead)
{
    SendOnceBody body({QByteArray("hello"), QByteArray("world")}, nullptr, 0);
    EXPECT_EQ(body.Size(), 10);
    EXPECT_EQ(body.bytesAvailable(), 10);
    char first = 0;
    ASSERT_EQ(body.read(&first, 1), 1);
    EXPECT_EQ(first, 'h');
    EXPECT_EQ(body.bytesAvailable(), 9);
    EXPECT_EQ(body.readAll(), QByteArray("elloworld"));
    EXPECT_EQ(body.bytesAvailable(), 0);
}

TEST(NetworkResend, APostDroppedAfterTheServiceReadItFailsAndArrivesOnce)
{
    QtTestApp();
    // A stand-in of its own, whose count of dropped requests no other test moves.
    ServerProcess server(TREV_PYTHON3, StandInArguments());
    ASSERT_NE(server.Port(), 0) << "the python3 stand-in service did not start";
    auto const service = CreateNetworkService({}, {std::chrono::seconds(20)});
    std::string const path = TrevTest::ScratchPath("flaky.stl");
    TrevTest::WriteBytes(path, "solid cube");

    // The service drops every third request it reads: calls 3, 6 and 9 of these, each on a kept-alive
    // connection that served the calls before it.
    std::map<std::string, int> calls;
    std::vector<std::string> failed;
    for (int i = 0; i < 9; ++i)
    {
        INetworkService::Request request;
        request.url = server.Url("/action");
        bool const upload = i % 2 == 0;
        std::string const action = (upload ? "upload-" : "signin-") + std::to_string(i);
        request.headers = {{"X-Action", action}};
        bool ok = false;
        if (upload)
        {
            request.body = R"({"job":"print"})";
            ok = Upload(*service, request, path).ok;
        }
        else
        {
            request.formFields = {{"user", "someone"}, {"password", "secret"}};
            ok = Download(*service, request).ok;
        }
        ++calls[action];
        if (!ok)
            failed.push_back(action);
        EXPECT_EQ(ok, (i + 1) % 3 != 0) << action;
    }
    EXPECT_EQ(failed.size(), 3u);
    EXPECT_EQ(Arrivals(*service, server), calls) << "each call reached the service once";

    // The user tries the failed ones again: each try is one more arrival, and they go through.
    for (std::string const& action : failed)
    {
        INetworkService::Request request;
        request.url = server.Url("/action");
        request.headers = {{"X-Action", action}};
        request.body = R"({"job":"print"})";
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt)
        {
            ok = action.rfind("upload-", 0) == 0 ? Upload(*service, request, path).ok : Download(*service, request).ok;
            ++calls[action];
        }
        EXPECT_TRUE(ok) << action;
    }
    EXPECT_EQ(Arrivals(*service, server), calls) << "each try reached the service once";
}
