/*
 * Tests how the database updater reads versions, counts updates in a feed and verifies a signed
 * database. The fixture starts a local server process over a scratch folder; a test writes a feed
 * there, starts a check on its address and waits until the checker's handler fulfils a promise.
 * The handler and the test share the counter and the promise under one mutex. Cases that need no
 * server use a counting network or call the checker's static functions.
 */
#include "NetworkTestSupport.h"

#include "app/frameworkqt/ProfileParameters.h"

#include "fileio/sax/MSAXError.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <mutex>
#include <thread>

using namespace NetworkTest;
using ProfileParameters::DatabaseUpdateChecker;

namespace
{

TEST(VersionInfoTest, ReadsMajorDotMinor)
{
    // A version needs a leading number and a dot, otherwise it reads as 0.0: "7" and "3,4" both
    // do. Whatever follows the second number is ignored, and a missing one counts as 0, so "3.x"
    // is 3.0. A major of 4294967296 no longer fits 32 bits and turns the whole version into 0.0,
    // not just its major.
    struct Case
    {
        char const* text;
        std::uint32_t major, minor;
    } const cases[] = {
        {"", 0, 0},          {"2.5", 2, 5},          {"2.5.1", 2, 5},       {"7", 0, 0},
        {" 3 . 4", 3, 4},    {"3.", 3, 0},           {"3.x", 3, 0},         {"x3.4", 0, 0},
        {"3,4", 0, 0},       {"4294967295.1", 4294967295u, 1}, {"4294967296.1", 0, 0}, {"-1.2", 0, 0},
    };
    for (auto const& c : cases)
    {
        VersionInfo const version(c.text);
        EXPECT_EQ(version.major, c.major) << c.text;
        EXPECT_EQ(version.minor, c.minor) << c.text;
    }
    EXPECT_EQ(VersionInfo(12, 3).ToString(), "12.3");
    EXPECT_TRUE(VersionInfo(1, 9) < VersionInfo(2, 0));
    // The minor is compared as a number: 1 is less than 10, although 2.1 and 2.10 would be equal
    // as decimals.
    EXPECT_TRUE(VersionInfo(2, 1) < VersionInfo(2, 10));
}

TEST(VersionInfoTest, ReadsTheRootAttributeOfALocalDatabase)
{
    auto const path = TrevTest::ScratchPath("profiles.xml");
    struct Case
    {
        char const* what;
        char const* xml;
        std::uint32_t major, minor;
    } const cases[] = {
        {"root attribute", R"(<Profiles Name="a" Version="4.2"><Version>9.9</Version></Profiles>)", 4, 2},
        {"only a child element", R"(<Profiles><Version>9.9</Version></Profiles>)", 0, 0},
    };
    for (auto const& c : cases)
    {
        TrevTest::WriteBytes(path, c.xml);
        auto const version = ProfileParameters::GetVersionInfo(path);
        EXPECT_EQ(version, VersionInfo(c.major, c.minor)) << c.what;
    }
    // A file that does not exist gives the default version without throwing, unlike the malformed
    // one below.
    EXPECT_EQ(ProfileParameters::GetVersionInfo(path + ".missing"), VersionInfo());
    // The root element is never closed, so parsing fails even though its Version attribute comes
    // first.
    TrevTest::WriteBytes(path, "<Profiles Version=\"1.0\">");
    EXPECT_THROW(ProfileParameters::GetVersionInfo(path), TrevSDK::FileIO::MSAXError::MParse);
}

// A null version or signature leaves the attribute out entirely, which is not the same as an empty
// one. The texts go in unescaped, so they must not contain quotes, ampersands or angle brackets.
std::string Item(char const* version, char const* url = "u", char const* signature = "c2ln")
{
    std::string xml = "<item><title>t</title><enclosure url=\"" + std::string(url) + "\"";
    if (version != nullptr)
        xml += " version=\"" + std::string(version) + "\"";
    if (signature != nullptr)
        xml += " dsaSignature=\"" + std::string(signature) + "\"";
    return xml + "/></item>";
}

// Puts the items directly into the channel; cases with items elsewhere build their XML around Item
// by hand.
std::string Feed(std::string const& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>feed</title>" + items + "</channel></rss>";
}

class UpdateCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application comes first because the process and network classes rely on Qt, and the
        // folder must exist before the server is started on it.
        QtTestApp();
        _folder = TrevTest::ScratchPath("feeds");
        QDir().mkpath(QString::fromStdString(_folder));
        _server = std::make_unique<ServerProcess>(TREV_PYTHON3,
                                                  StandInArguments() << QString::fromStdString(_folder));
        // Port 0 means the server did not come up; stopping here keeps the tests from running
        // against no server.
        ASSERT_NE(_server->Port(), 0);
        _service = CreateNetworkService({}, {std::chrono::seconds(20)});
        _checker = std::make_unique<DatabaseUpdateChecker>(*_service);
        // May run on another thread than the test, hence the lock. A promise can be fulfilled only
        // once, so a second notification for the same Check would make set_value throw.
        _checker->SetUpdatesChangedHandler([this] {
            std::lock_guard lock(_mutex);
            ++_notifications;
            if (_notified)
                _notified->set_value();
        });
    }
    void TearDown() override
    {
        // The service goes while the checker still exists, so a callback run during its shutdown
        // finds its target alive. The checker's destructor in turn cannot use the service.
        _service.reset();
        _checker.reset();
    }

    std::string Serve(std::string const& name, std::string const& content)
    {
        TrevTest::WriteBytes(_folder + "/" + name, content);
        return _server->Url("/files/" + name);
    }

    // Runs one check that is expected to notify.
    void Check(VersionInfo const& installed, std::string const& url)
    {
        std::future<void> done;
        {
            // The promise is in place before the check starts; a quick answer would otherwise
            // notify nobody and the wait would run out.
            std::lock_guard lock(_mutex);
            _notified = std::make_unique<std::promise<void>>();
            done = _notified->get_future();
        }
        _checker->CheckForUpdates(installed, url);
        // A failed ASSERT leaves only this function, so the calling test carries on with its own
        // expectations.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready) << url;
    }

    int Notifications()
    {
        std::lock_guard lock(_mutex);
        return _notifications;
    }

    std::string _folder;
    std::unique_ptr<ServerProcess> _server;
    std::unique_ptr<INetworkService> _service;
    std::unique_ptr<DatabaseUpdateChecker> _checker;
    std::mutex _mutex;
    std::unique_ptr<std::promise<void>> _notified;
    int _notifications = 0;
};

TEST_F(UpdateCheckTest, CountsTheSignedNewerItems)
{
    // With 1.2 installed, 1.1 and 1.2 are skipped while 1.3 and 2.0 count, giving 2 updates with
    // "d" as the newest. Position matters more than depth: an item counts anywhere below a
    // channel, and not at all outside one.
    struct Case
    {
        char const* what;
        VersionInfo installed;
        std::string feed;
        int updates;
        char const* latestUrl; // null: no newest update
    } const cases[] = {
        {"newer ones among older and equal", {1, 2},
         Feed(Item("1.1", "a") + Item("1.2", "b") + Item("1.3", "c") + Item("2.0", "d")), 2, "d"},
        {"equal newest: the last wins", {1, 0}, Feed(Item("3.0", "first") + Item("3.0", "second")), 2, "second"},
        {"no version reads as 0.0", {0, 0}, Feed(Item(nullptr)), 0, nullptr},
        {"a bare major reads as 0.0", {0, 0}, Feed(Item("3")), 0, nullptr},
        {"an unsigned item is no update", {1, 0}, Feed(Item("2.0", "unsigned", nullptr) + Item("1.5", "signed")), 1,
         "signed"},
        {"an item nested deeper in a channel counts", {1, 0},
         Feed("<group>" + Item("1.1", "nested") + "</group>"), 1, "nested"},
        {"an rss below another root counts", {1, 0}, "<wrap><rss><channel>" + Item("4.0", "deep") + "</channel></rss></wrap>",
         1, "deep"},
        {"an item outside a channel does not", {1, 0}, "<rss>" + Item("4.0") + "</rss>", 0, nullptr},
        {"a feed that is not XML", {1, 0}, "this is not < xml", 0, nullptr},
        {"an empty feed", {1, 0}, "", 0, nullptr},
    };
    int expected_notifications = 0;
    int index = 0;
    for (auto const& c : cases)
    {
        // One checker serves all cases, so a result of 0 must also replace what the case before it
        // left behind. Each feed gets a file name of its own.
        Check(c.installed, Serve("feed" + std::to_string(index++) + ".xml", c.feed));
        // Exactly one notification per finished download, even if the feed is empty or unreadable.
        EXPECT_EQ(Notifications(), ++expected_notifications) << c.what;
        EXPECT_EQ(_checker->GetUpdates(), c.updates) << c.what;
        auto const latest = _checker->GetLatestUpdate();
        EXPECT_EQ(latest.has_value(), c.latestUrl != nullptr) << c.what;
        if (latest && c.latestUrl != nullptr)
        {
            EXPECT_EQ(latest->url, c.latestUrl) << c.what;
        }
    }
}

// Counts the requests made; answers none.
class CountingNetwork final : public INetworkService
{
public:
    // The callbacks are dropped, so a checker on this network never receives an answer.
    void DownloadFile(std::string const&, std::string const&, FileCallback) override { ++requests; }
    void DownloadData(std::string const&, DataCallback) override { ++requests; }
    void DownloadFile(Request const&, std::string const&, FileCallback) override { ++requests; }
    void DownloadData(Request const&, DataCallback) override { ++requests; }
    void UploadFile(Request const&, std::string const&, UploadCallback) override { ++requests; }
    int requests = 0;
};

TEST(UpdateCheckAddressTest, AnEmptyAddressAsksTheNetworkForNothing)
{
    CountingNetwork network;
    DatabaseUpdateChecker checker(network);
    checker.CheckForUpdates({1, 0}, "");
    EXPECT_EQ(network.requests, 0);
    // The counter moves for a real address, which shows that the 0 above was not just a counter
    // that never counts.
    checker.CheckForUpdates({1, 0}, "http://maker.test/feed.xml");
    EXPECT_EQ(network.requests, 1);
}

TEST_F(UpdateCheckTest, AFailedDownloadKeepsTheLastResult)
{
    Check({1, 0}, Serve("feed.xml", Feed(Item("2.0", "keep"))));
    ASSERT_EQ(_checker->GetUpdates(), 1);

    // Called directly rather than through Check, which would wait for a notification that must not
    // come.
    _checker->CheckForUpdates({1, 0}, _server->Url("/status/404"));
    _checker->CheckForUpdates({1, 0}, "");
    // A failure is silent and leaves nothing to wait on, so the test allows the request a fixed
    // half second before looking.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Notifications(), 1);
    EXPECT_EQ(_checker->GetUpdates(), 1);
    ASSERT_TRUE(_checker->GetLatestUpdate());
    EXPECT_EQ(_checker->GetLatestUpdate()->url, "keep");

    _checker->ResetUpdates();
    // The reset clears only the count; the newest update stays available.
    EXPECT_EQ(_checker->GetUpdates(), 0);
    EXPECT_TRUE(_checker->GetLatestUpdate());
}

// The maker signs with openssl; a changed byte makes the database fail the check.
TEST(DatabaseSignatureTest, AcceptsOnlyWhatTheMakerSigned)
{
    if (!TrevTest::HaveTool("openssl"))
        GTEST_SKIP() << "openssl is not installed";
    auto const base = TrevTest::ScratchPath("dsa");
    std::string const database = "<Profiles Version=\"2.0\"><Printer name=\"a\"/></Profiles>";
    TrevTest::WriteBytes(base + ".db", database);
    // Generates DSA parameters, a key and its public half, then signs the database file. The final
    // -A prints the base64 on one line, and as the output is used as the signature, the earlier
    // commands must not print anything into it.
    auto const run = TrevTest::RunTool(
        "openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:2048 -out " + base +
        ".params && openssl genpkey -paramfile " + base + ".params -out " + base + ".key && openssl pkey -in " +
        base + ".key -pubout -out " + base + ".pub && openssl dgst -sign " + base + ".key " + base +
        ".db | openssl base64 -A");
    ASSERT_EQ(run.status, 0) << run.output;
    DatabaseUpdateChecker::Item item;
    item.version = VersionInfo(2, 0);
    item.dsaSignature = run.output;
    auto const key = TrevTest::ReadBytes(base + ".pub");
    std::vector<unsigned char> bytes(database.begin(), database.end());
    EXPECT_TRUE(DatabaseUpdateChecker::VerifyDatabase(bytes, item, key));
    // Flips one bit of the database, which is enough to break the signature. Flipping it again
    // restores the bytes, so the last refusal can only come from the malformed signature.
    bytes[10] ^= 1;
    EXPECT_FALSE(DatabaseUpdateChecker::VerifyDatabase(bytes, item, key));
    bytes[10] ^= 1;
    item.dsaSignature = "not base64 !";
    EXPECT_FALSE(DatabaseUpdateChecker::VerifyDatabase(bytes, item, key));
}

} // namespace
