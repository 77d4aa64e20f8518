/*
 * Runs the network service end to end over loopback HTTP. Two python3 child servers start once for
 * the suite, and every fixture test gets a service of its own. Requests go through the blocking
 * helpers of NetworkTest, which turn a callback into a returned result. Most checks read the /echo
 * reply, a text with one line per thing the server received, and look for whole line ends in it.
 * The second server differs by its port, which makes it another origin for the redirect test.
 */
#include "NetworkTestSupport.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>

#include <atomic>
#include <memory>

using namespace NetworkTest;

namespace
{

class NetworkServiceTest : public testing::Test
{
protected:
    // QtTestApp() runs before the first QProcess is made. The servers are shared by the suite
    // because starting a python3 process for each test would be slow.
    static void SetUpTestSuite()
    {
        QtTestApp();
        _server = new ServerProcess(TREV_PYTHON3, StandInArguments());
        _other = new ServerProcess(TREV_PYTHON3, StandInArguments());
    }
    static void TearDownTestSuite()
    {
        delete _server;
        delete _other;
    }
    // A server that printed no port leaves Port() at 0. The fatal assertion then makes GoogleTest
    // skip the test body, so no request goes to port 0.
    void SetUp() override
    {
        ASSERT_NE(_server->Port(), 0) << "the python3 stand-in server did not start";
        ASSERT_NE(_other->Port(), 0);
        _service = CreateNetworkService({}, {std::chrono::seconds(20)});
    }

    // With both arguments left out the request has neither form fields nor a body and goes out as
    // a GET; giving either one turns it into a POST.
    static INetworkService::Request Echo(std::map<std::string, std::string> form = {}, std::string body = {})
    {
        INetworkService::Request request;
        request.url = _server->Url("/echo");
        request.formFields = std::move(form);
        request.body = std::move(body);
        return request;
    }

    static ServerProcess* _server;
    static ServerProcess* _other;
    std::unique_ptr<INetworkService> _service;
};

ServerProcess* NetworkServiceTest::_server = nullptr;
ServerProcess* NetworkServiceTest::_other = nullptr;

// The added newline ties the match to the end of a line. Has(text, "body=") therefore holds for an
// empty body but not for "body=k=v", and "form:a=1" is not found in "form:a=12".
bool Has(std::string const& text, std::string const& line)
{
    return text.find(line + "\n") != std::string::npos;
}

// An enabled proxy serves every Qt request of the process, not only the service's own.
TEST(NetworkProxyTest, AnEnabledProxyBecomesTheApplicationsProxy)
{
    QtTestApp();
    // The application proxy is state of the whole process, so it is saved here and put back once
    // the service is gone; otherwise later tests would send their requests to proxy.test.
    QNetworkProxy const before = QNetworkProxy::applicationProxy();
    {
        auto const service = CreateNetworkService({true, "proxy.test", 3128, "user", "secret"}, {});
        QNetworkProxy const proxy = QNetworkProxy::applicationProxy();
        EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(proxy.hostName().toStdString(), "proxy.test");
        EXPECT_EQ(proxy.port(), 3128);
        EXPECT_EQ(proxy.user().toStdString(), "user");
    }
    QNetworkProxy::setApplicationProxy(before);
}

TEST_F(NetworkServiceTest, MethodAndBodyFollowTheRequest)
{
    struct Case
    {
        char const* what;
        INetworkService::Request request;
        std::vector<std::string> lines;
    };
    auto with_headers = Echo();
    with_headers.headers = {{"X-Trace", "7"}, {"Accept", "text/plain"}};
    auto json_own_type = Echo({}, R"({"a":1})");
    json_own_type.headers = {{"Content-Type", "application/vnd.trev+json"}};
    // The value of b holds a space and the characters +, &, = and %, which mean something in form
    // encoding, and one non-ASCII letter. One of them sent unescaped would split the pair or
    // decode to another text, and the form:b line would not match.
    Case const cases[] = {
        {"headers alone keep a GET", with_headers, {"method=GET", "header:X-Trace=7", "header:Accept=text/plain", "body="}},
        {"form fields in key order, form decoding reads them back",
         Echo({{"b", "2 +&=%é"}, {"a", "1"}}),
         {"method=POST", "header:Content-Type=application/x-www-form-urlencoded", "form:a=1",
          "form:b=2 +&=%é"}},
        {"form fields win over a body", Echo({{"k", "v"}}, "ignored"), {"method=POST", "form:k=v", "body=k=v"}},
        {"a JSON body", Echo({}, R"({"a":1})"),
         {"method=POST", "header:Content-Type=application/json", R"(body={"a":1})"}},
        {"an own content type replaces ours", json_own_type,
         {"method=POST", "header:Content-Type=application/vnd.trev+json"}},
    };
    for (auto const& c : cases)
    {
        auto const result = Download(*_service, c.request);
        EXPECT_TRUE(result.ok) << c.what;
        for (auto const& line : c.lines)
            EXPECT_TRUE(Has(result.bytes, line)) << c.what << ": no line " << line << " in\n" << result.bytes;
    }
    // Has() shows that a line is present, not where. The positions are compared instead: b is
    // written first here, but the std::map holds a before b.
    auto const ordered = Download(*_service, Echo({{"b", "2"}, {"a", "1"}})).bytes;
    EXPECT_LT(ordered.find("form:a=1"), ordered.find("form:b=2"));
}

TEST_F(NetworkServiceTest, RedirectsAreFollowedFiveTimesAtMost)
{
    // The counts 5 and 6 sit on both sides of the limit. A null bytes means that the body of a
    // failed request is not compared.
    struct Case
    {
        char const* path;
        bool ok;
        char const* bytes;
    } const cases[] = {
        {"/chain/5", true, "end of chain"},
        {"/chain/6", false, nullptr},
        {"/self", false, nullptr},
    };
    for (auto const& c : cases)
    {
        auto const result = Download(*_service, _server->Url(c.path));
        EXPECT_EQ(result.ok, c.ok) << c.path;
        if (c.bytes != nullptr)
        {
            EXPECT_EQ(result.bytes, c.bytes) << c.path;
        }
    }
    // A target without scheme and host stays on this scheme, host and port; only the final bytes arrive.
    auto const relative = Download(*_service, _server->Url("/relative"));
    EXPECT_TRUE(relative.ok);
    // rfind with position 0 can match only at the start, so this is a starts-with test. The body
    // of a redirect reply put in front of the final one would make it return npos.
    EXPECT_EQ(relative.bytes.rfind("method=GET\n", 0), 0u) << relative.bytes;
}

// Sends one POST through two redirects. On the same origin the method, the form and the
// credentials are repeated; on another origin the request becomes a GET without form,
// Authorization or Cookie, while the harmless X-Keep header still travels.
TEST_F(NetworkServiceTest, CredentialsStayWithTheirOrigin)
{
    auto request = Echo({{"k", "v"}});
    request.headers = {{"Authorization", "Bearer secret"}, {"Cookie", "session=1"}, {"X-Keep", "yes"}};

    request.url = _server->Url("/to?url=/echo");
    auto const same = Download(*_service, request);
    EXPECT_TRUE(same.ok);
    EXPECT_TRUE(Has(same.bytes, "method=POST"));
    EXPECT_TRUE(Has(same.bytes, "header:Authorization=Bearer secret"));
    EXPECT_TRUE(Has(same.bytes, "form:k=v"));

    request.url = _server->Url("/to?url=" + _other->Url("/echo"));
    auto const other = Download(*_service, request);
    EXPECT_TRUE(other.ok);
    EXPECT_TRUE(Has(other.bytes, "method=GET")) << other.bytes;
    EXPECT_TRUE(Has(other.bytes, "header:X-Keep=yes"));
    // These two look for bare text and not for a full line: the header name is caught with any
    // value, and the cookie's value under any header name.
    EXPECT_EQ(other.bytes.find("Authorization"), std::string::npos) << other.bytes;
    EXPECT_EQ(other.bytes.find("session=1"), std::string::npos) << other.bytes;
    EXPECT_TRUE(Has(other.bytes, "body="));
}

// An error status gives ok == false and still hands over the body. The two addresses that yield no
// reply must call back as well, or Await would report a missing callback after 30 s.
TEST_F(NetworkServiceTest, FailuresCarryWhatArrived)
{
    auto const missing = Download(*_service, _server->Url("/status/404"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.bytes, "no such page");

    EXPECT_FALSE(Download(*_service, "http://127.0.0.1:1/nothing-listens").ok);
    EXPECT_FALSE(Download(*_service, "not a url").ok);
}

TEST_F(NetworkServiceTest, ASilentServerFailsAtTheTimeout)
{
    auto const service = CreateNetworkService({}, {std::chrono::milliseconds(300)});
    auto const begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(Download(*service, _server->Url("/silent")).ok);
    // The bound is far above the 300 ms asked for, to allow for a slow machine, yet below the
    // fixture's 20 s. A service that ignored its own timeout setting would miss it.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
}

TEST_F(NetworkServiceTest, DestroyingTheServiceFailsLiveRequestsOnce)
{
    // With 60 s no request can time out during the test, so the three failures can come only from
    // destroying the service.
    auto service = CreateNetworkService({}, {std::chrono::seconds(60)});
    // The callbacks hold the counters by shared_ptr, so the counters outlive the test body if a
    // callback comes late. They are atomic because a callback may run on another thread.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto failures = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 3; ++i)
        service->DownloadData(_server->Url("/silent"), [calls, failures](std::vector<unsigned char>&, bool ok) {
            ++*calls;
            if (!ok)
                ++*failures;
        });
    // Gives the requests time to reach the server, so that they are under way when the service
    // goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto const begin = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    // Read right after reset(): the callbacks must have run by the time the destructor returns.
    // Three calls and three failures together mean that no request was reported twice or as a
    // success.
    EXPECT_EQ(calls->load(), 3);
    EXPECT_EQ(failures->load(), 3);
}

TEST_F(NetworkServiceTest, FileDownloadReplacesTheFileOnlyOnSuccess)
{
    auto const path = TrevTest::ScratchPath("download.bin");
    ASSERT_TRUE(DownloadToFile(*_service, _server->Url("/bytes/100000"), path));
    auto const bytes = TrevTest::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 100000u);
    // The server's byte at index i is i % 251, so index 251 starts the pattern again at 0 and
    // index 99999 holds 101. Data shifted by a 4096-byte block would show there, as 4096 % 251 is
    // 80.
    EXPECT_EQ(static_cast<unsigned char>(bytes[251]), 0u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[99999]), 99999u % 251);

    // Through redirects, only the final response lands in the file.
    ASSERT_TRUE(DownloadToFile(*_service, _server->Url("/chain/2"), path));
    EXPECT_EQ(TrevTest::ReadBytes(path), "end of chain");

    // The file still holds the text of the last good download. A failure must leave that text
    // alone, neither emptying the file nor writing the error body into it.
    for (char const* failing : {"/status/404", "/chain/6"})
    {
        EXPECT_FALSE(DownloadToFile(*_service, _server->Url(failing), path)) << failing;
        EXPECT_EQ(TrevTest::ReadBytes(path), "end of chain") << failing;
    }
    // Takes any sibling whose name is the file's name plus a dot and more, such as a partial
    // download that was not cleaned up.
    auto const folder = QFileInfo(QString::fromStdString(path)).dir();
    auto const leftovers = folder.entryList({QFileInfo(QString::fromStdString(path)).fileName() + ".*"}, QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();

    EXPECT_FALSE(DownloadToFile(*_service, _server->Url("/bytes/10"), path + ".missing-folder/file.bin"));
}

TEST_F(NetworkServiceTest, UploadSendsTheJsonPartAndTheFile)
{
    auto const path = TrevTest::ScratchPath("part.stl");
    TrevTest::WriteBytes(path, "solid cube");
    INetworkService::Request request;
    request.url = _server->Url("/upload");
    request.body = R"({"job":"print"})";
    request.headers = {{"X-Token", "t"}};
    auto const result = Upload(*_service, request, path);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.finished);
    EXPECT_FLOAT_EQ(result.progress, 1.0f);
    // The server is sent the bare file name, not the folder. Without a slash rfind gives npos, and
    // npos + 1 wraps to 0, which keeps the whole path.
    auto const name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(result.bytes, "part type=application/json name=None filename=None content={\"job\":\"print\"}\n"
                            "part type=application/octet-stream name=files[] filename=" +
                                name + " content=solid cube\n");
}

TEST_F(NetworkServiceTest, UploadFailuresCallBack)
{
    auto const path = TrevTest::ScratchPath("part.stl");
    TrevTest::WriteBytes(path, "solid cube");
    auto const quoted = TrevTest::ScratchPath("say\"hi\".stl");
    TrevTest::WriteBytes(quoted, "x");
    // Each row must end in a callback with finished set, also when the file cannot be sent at all.
    // The quoted file does exist, so its name is what makes that upload fail. The redirect stays
    // on the same origin, where a download would follow it; an upload does not.
    struct Case
    {
        char const* what;
        std::string url;
        std::string path;
    } const cases[] = {
        {"no such file", _server->Url("/upload"), path + ".missing"},
        {"a quote in the file name", _server->Url("/upload"), quoted},
        {"a redirecting reply", _server->Url("/to?url=/upload"), path},
        {"an error reply", _server->Url("/status/404"), path},
    };
    for (auto const& c : cases)
    {
        INetworkService::Request request;
        request.url = c.url;
        auto const result = Upload(*_service, request, c.path);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.finished) << c.what;
    }
    std::remove(quoted.c_str());
}

} // namespace
