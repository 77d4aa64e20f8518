// The service against servers nobody here wrote: tinyproxy asking for a
// password, and openssl's TLS server with a certificate nobody signed.
#include "NetworkTestSupport.h"

#include "testsupport/Scratch.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <thread>

using namespace NetworkTest;

namespace
{

// Listening on port 0 lets the system choose a free port. The probe closes on return, which frees
// the number for a tool that must be told its port beforehand.
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries to connect up to 100 times. An attempt takes at most 200 ms plus a 50 ms pause, so the
// wait ends after about 25 s; refused connections return early and bring it nearer to 5 s.
bool WaitUntilListening(int port)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (socket.waitForConnected(200))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

/// A process started with its arguments and killed with the object.
class Tool
{
public:
    // Unlike ServerProcess this learns nothing from the output, which goes to the null device.
    // Callers find out through WaitUntilListening whether the tool is up.
    Tool(QString const& program, QStringList const& arguments)
    {
        _process.setProgram(program);
        _process.setArguments(arguments);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.setStandardOutputFile(QProcess::nullDevice());
        _process.start();
        _process.waitForStarted(10000);
    }
    ~Tool()
    {
        _process.kill();
        _process.waitForFinished(10000);
    }

private:
    QProcess _process;
};

class NetworkToolsTest : public testing::Test
{
protected:
    void SetUp() override { QtTestApp(); }
    // A proxy the service installs applies to the whole process.
    void TearDown() override { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

// Sends the same download through the proxy with the right and with a wrong password. The second
// row also proves that the proxy is used: a request going straight to the server would succeed
// whatever the password.
TEST_F(NetworkToolsTest, TinyproxyWithBasicAuthLetsOnlyTheRightPasswordThrough)
{
    if (!TrevTest::HaveTool("tinyproxy"))
        GTEST_SKIP() << "tinyproxy (Debian tinyproxy-bin) is not installed";
    ServerProcess server(TREV_PYTHON3, StandInArguments());
    ASSERT_NE(server.Port(), 0);
    int const port = FreePort();
    auto const config = TrevTest::ScratchPath("tinyproxy.conf");
    TrevTest::WriteBytes(config, "Port " + std::to_string(port) +
                                     "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                                     "BasicAuth trev s3cret\nLogLevel Critical\nDisableViaHeader Yes\n");
    // With -d tinyproxy stays in the foreground. As a daemon it would leave the process that Tool
    // holds, and the kill in the destructor would miss it.
    Tool proxy("tinyproxy", {"-d", "-c", QString::fromStdString(config)});
    ASSERT_TRUE(WaitUntilListening(port)) << "tinyproxy did not start";

    struct Case
    {
        char const* password;
        bool ok;
    } const cases[] = {{"s3cret", true}, {"wrong", false}};
    for (auto const& c : cases)
    {
        ProxySetting setting{true, "127.0.0.1", static_cast<std::uint16_t>(port), "trev", c.password};
        // The proxy and its password are fixed when a service is created, so each row needs its
        // own service.
        auto const service = CreateNetworkService(setting, {std::chrono::seconds(20)});
        auto const result = Download(*service, server.Url("/echo"));
        EXPECT_EQ(result.ok, c.ok) << c.password << "\n" << result.bytes;
        if (c.ok)
        {
            EXPECT_EQ(result.bytes.rfind("method=GET\n", 0), 0u) << result.bytes;
        }
    }
}

TEST_F(NetworkToolsTest, ASelfSignedCertificateFailsTheDownload)
{
    if (!TrevTest::HaveTool("openssl") || !TrevTest::HaveTool("curl"))
        GTEST_SKIP() << "openssl or curl is not installed";
    auto const key = TrevTest::ScratchPath("key.pem");
    auto const cert = TrevTest::ScratchPath("cert.pem");
    // -x509 makes the certificate sign itself, and -nodes leaves the key without a pass phrase,
    // which the server started below could not ask anyone for.
    ASSERT_EQ(TrevTest::RunTool("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                                key + " -out " + cert)
                  .status,
              0);
    int const port = FreePort();
    Tool server("openssl", {"s_server", "-quiet", "-accept", QString::number(port), "-cert",
                            QString::fromStdString(cert), "-key", QString::fromStdString(key), "-www"});
    ASSERT_TRUE(WaitUntilListening(port)) << "openssl s_server did not start";
    auto const url = "https://127.0.0.1:" + std::to_string(port) + "/";
    // The server itself answers when the certificate is not checked.
    ASSERT_EQ(TrevTest::RunTool("curl -sk -o /dev/null " + url).status, 0);

    auto const service = CreateNetworkService({}, {std::chrono::seconds(20)});
    // curl has just fetched this very URL with checking turned off, so a dead server or a wrong
    // port is ruled out as the reason for the failure.
    EXPECT_FALSE(Download(*service, url).ok);
}

} // namespace
