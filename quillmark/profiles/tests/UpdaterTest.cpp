#include "FakeNetwork.h"
#include "ProfileTestSupport.h"
#include "QtApp.h"
#include "SignedUpdates.h"

#include "quillmark/profiles/DatabaseUpdater.h"
#include "quillmark/profiles/ProfileFile.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace ProfileParameters;
using ProfileTest::ShippedMeta;
using namespace SignedUpdates;

namespace
{

class UpdaterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrevTest::HaveTool("openssl") || !Keys().ok)
            GTEST_SKIP() << "openssl is needed to make the signing keys";
        database = CreateDefaultDatabase(ShippedMeta(), "/some/fdm.bpprof");
        updater = std::make_unique<DatabaseUpdater>(network, *ui.queue, [](std::string const& model) {
            return model == "Printer" ? std::string("http://maker.test/feed.xml") : std::string();
        });
        updater->SetUpdateDatabaseHandler([this] { ++rebuilt; });
        updater->SetUpdatesChangedHandler([this] { ++changed; });
    }

    void Settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            network.WaitIdle();
            ui.Drain();
        }
    }

    FakeNetwork network;
    TestUIQueue ui;
    std::unique_ptr<Database> database;
    std::unique_ptr<DatabaseUpdater> updater;
    int rebuilt = 0;
    int changed = 0;
};

TEST_F(UpdaterFixture, SignedUpdateIsHeldAndMergedOnce)
{
    std::string const file = UpdateFile();
    network.Serve("http://maker.test/feed.xml", Feed("http://maker.test/update.bpprof", Keys().Sign(file)));
    network.Serve("http://maker.test/update.bpprof", TrevTest::ReadBytes(file));
    updater->SetUpdateKey(Keys().publicKey);
    updater->CheckForUpdates(*database, "Printer");
    Settle();
    EXPECT_EQ(updater->GetUpdates(), 1);
    ASSERT_NE(updater->GetPendingUpdate(), nullptr);
    EXPECT_EQ(updater->GetPendingUpdate()->m_path, "/some/fdm.bpprof");
    EXPECT_EQ(changed, 1);
    updater->UpdateOEMProfileFile(*database);
    EXPECT_EQ(database->m_version, VersionInfo(3, 1));
    EXPECT_NE(database->FindGroup("Material")->FindProfile("OEM PLA"), nullptr);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(updater->GetUpdates(), 0);
    updater->UpdateOEMProfileFile(*database); // a second call does nothing
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(database->FindGroup("Material")->m_profiles.size(), 1u);
    EXPECT_NE(updater->GetPendingUpdate(), nullptr); // still held
}

TEST_F(UpdaterFixture, AnAppliedUpdateReplacesTheProfilesOfItsNames)
{
    std::string const file = UpdateFile();
    network.Serve("http://maker.test/feed.xml", Feed("http://maker.test/update.bpprof", Keys().Sign(file)));
    network.Serve("http://maker.test/update.bpprof", TrevTest::ReadBytes(file));
    updater->SetUpdateKey(Keys().publicKey);
    Group& material = *database->FindGroup("Material");
    Profile* own = material.AddDefaultProfile();
    own->m_name = "OEM PLA";
    updater->CheckForUpdates(*database, "Printer");
    Settle();
    ASSERT_NE(updater->GetPendingUpdate(), nullptr);
    updater->UpdateOEMProfileFile(*database);
    ASSERT_EQ(material.m_profiles.size(), 1u) << "the maker's profile takes the place of the one of its name";
    EXPECT_EQ(material.m_profiles[0]->m_name, "OEM PLA");
    EXPECT_NE(material.m_profiles[0].get(), own);
}

TEST_F(UpdaterFixture, RefusedDownloadsLeaveNoPendingUpdate)
{
    std::string const file = UpdateFile();
    std::string const good = TrevTest::ReadBytes(file);
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x01;
    struct Row
    {
        char const* what;
        std::string body;
        std::string key;
        std::string signature;
        int updates; // an item without signature is no update
    };
    std::string const badKey = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";
    for (Row const& row : {Row{"flipped byte", flipped, Keys().publicKey, Keys().Sign(file), 1},
                           Row{"no key", good, "", Keys().Sign(file), 1},
                           Row{"unreadable key", good, badKey, Keys().Sign(file), 1},
                           Row{"no signature", good, Keys().publicKey, "", 0},
                           Row{"garbage signature", good, Keys().publicKey, "bm90IGEgc2lnbmF0dXJl", 1}})
    {
        auto local = std::make_unique<DatabaseUpdater>(
            network, *ui.queue, [](std::string const&) { return "http://maker.test/feed.xml"; });
        local->SetUpdatesChangedHandler([this] { ++changed; });
        network.Serve("http://maker.test/feed.xml", Feed("http://maker.test/update.bpprof", row.signature));
        network.Serve("http://maker.test/update.bpprof", row.body);
        local->SetUpdateKey(row.key);
        local->CheckForUpdates(*database, "Printer");
        Settle();
        EXPECT_EQ(local->GetUpdates(), row.updates) << row.what;
        EXPECT_EQ(local->GetPendingUpdate(), nullptr) << row.what;
        local->UpdateOEMProfileFile(*database); // no completed download: nothing, updates stay reported
        EXPECT_EQ(local->GetUpdates(), row.updates) << row.what;
    }
    EXPECT_TRUE(database->FindGroup("Material")->m_profiles.empty());
}

// A later update that is signed but cannot be read as a profile database drops the update held
// before, so applying afterwards merges nothing; the editor is told that the updates changed.
TEST_F(UpdaterFixture, SignedButUnreadableUpdateDropsTheHeldOne)
{
    std::string const file = UpdateFile();
    network.Serve("http://maker.test/feed.xml", Feed("http://maker.test/update.bpprof", Keys().Sign(file)));
    network.Serve("http://maker.test/update.bpprof", TrevTest::ReadBytes(file));
    updater->SetUpdateKey(Keys().publicKey);
    updater->CheckForUpdates(*database, "Printer");
    Settle();
    ASSERT_NE(updater->GetPendingUpdate(), nullptr);
    ASSERT_EQ(changed, 1);

    std::string const unreadable = TrevTest::ScratchPath("unreadable.bpprof");
    {
        std::ofstream out(unreadable, std::ios::binary);
        out << "<profiles><group name=\"Material\">"; // cut short: not well-formed
    }
    network.Serve("http://maker.test/feed.xml",
                  Feed("http://maker.test/unreadable.bpprof", Keys().Sign(unreadable)));
    network.Serve("http://maker.test/unreadable.bpprof", TrevTest::ReadBytes(unreadable));
    updater->CheckForUpdates(*database, "Printer");
    Settle();
    EXPECT_EQ(updater->GetPendingUpdate(), nullptr);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(updater->GetUpdates(), 1);

    updater->UpdateOEMProfileFile(*database);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(database->FindGroup("Material")->FindProfile("OEM PLA"), nullptr);
    EXPECT_EQ(updater->GetUpdates(), 1);
}

TEST_F(UpdaterFixture, ModelWithoutFeedStartsNoDownload)
{
    updater->CheckForUpdates(*database, "Other printer");
    Settle();
    EXPECT_EQ(network.Started(), 0);
    EXPECT_EQ(updater->GetUpdates(), 0);
}

TEST_F(UpdaterFixture, ReplyArrivingAfterAReloadIsDropped)
{
    std::string const file = UpdateFile();
    network.Serve("http://maker.test/feed.xml", Feed("http://maker.test/update.bpprof", Keys().Sign(file)));
    network.Serve("http://maker.test/update.bpprof", TrevTest::ReadBytes(file));
    updater->SetUpdateKey(Keys().publicKey);
    updater->CheckForUpdates(*database, "Printer");
    network.WaitIdle(); // the feed's reply waits in the UI queue
    updater.reset();    // the editor reloads: a new context replaces this one
    database.reset();
    Settle();
    EXPECT_EQ(network.Started(), 1);
    EXPECT_EQ(changed, 0);
}

TEST(UpdateFeedTest, CountsSignedNewerItemsAndKeepsTheNewest)
{
    std::optional<DatabaseUpdateChecker::Item> latest;
    std::string const feed =
        "<rss><channel><item><enclosure url=\"a\" version=\"1.5\" dsaSignature=\"s\"/></item>"
        "<item><enclosure url=\"b\" version=\"2.0\" dsaSignature=\"s\"/></item>"
        "<item><enclosure url=\"u\" version=\"3.0\"/></item><item><title>x</title></item>"
        "<item><enclosure url=\"c\" version=\"1.2\" dsaSignature=\"s\"/></item></channel></rss>";
    EXPECT_EQ(DatabaseUpdater::CountUpdates(ProfileTest::Bytes(feed), VersionInfo(1, 2), latest), 2);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->url, "b"); // the unsigned 3.0 does not count
    EXPECT_EQ(DatabaseUpdater::CountUpdates(ProfileTest::Bytes(feed), VersionInfo(2, 0), latest), 0);
    EXPECT_FALSE(latest);
    EXPECT_EQ(DatabaseUpdater::CountUpdates(ProfileTest::Bytes("<rss><chan"), VersionInfo(), latest), 0);
}

// The real network service against python3's http.server on 127.0.0.1.
class HttpUpdateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProfilesTestApp(); }

    void SetUp() override
    {
        if (!TrevTest::HaveTool("openssl") || !Keys().ok)
            GTEST_SKIP() << "openssl is needed to make the signing keys";
        folder = TrevTest::ScratchPath("site");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string const script = folder + "/serve.py";
        TrevTest::WriteBytes(script, R"(
import http.server, socketserver, sys, os
os.chdir(sys.argv[1])
server = socketserver.TCPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)
open('port.tmp', 'w').write(str(server.server_address[1]))
os.rename('port.tmp', 'port')
server.serve_forever()
)");
        std::string const python = TREV_PYTHON3;
        char* args[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                        const_cast<char*>(folder.c_str()), nullptr};
        ASSERT_EQ(::posix_spawn(&server, python.c_str(), nullptr, nullptr, args, environ), 0);
        for (int i = 0; i < 500 && !std::filesystem::exists(folder + "/port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        port = TrevTest::ReadBytes(folder + "/port");
        ASSERT_FALSE(port.empty()) << "the http server did not start";
        network = CreateNetworkService(ProxySetting{});
    }

    void TearDown() override
    {
        network.reset();
        if (server > 0)
        {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }

    std::string Url(std::string const& name) const { return "http://127.0.0.1:" + port + "/" + name; }

    // Runs the check and waits until `done` or a timeout, draining the UI queue.
    template <class F> void RunCheck(DatabaseUpdater& updater, Database& database, F done)
    {
        updater.CheckForUpdates(database, "Printer");
        for (int i = 0; i < 1000 && !done(); ++i)
        {
            ui.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // let a late, refused reply settle too
        for (int i = 0; i < 20; ++i)
        {
            ui.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string folder;
    std::string port;
    pid_t server = 0;
    TestUIQueue ui;
    std::unique_ptr<INetworkService> network;
};

TEST_F(HttpUpdateTest, GoodSignatureMergesAndBadInputsAreRefused)
{
    std::string const file = UpdateFile();
    std::filesystem::copy_file(file, folder + "/update.bpprof");
    std::string const good = Keys().Sign(file);
    std::string big(20u << 20, ' ');
    TrevTest::WriteBytes(folder + "/big.bpprof", big);
    std::string flipped = TrevTest::ReadBytes(file);
    flipped[100] ^= 0x01;
    TrevTest::WriteBytes(folder + "/flipped.bpprof", flipped);
    struct Row
    {
        char const* what;
        std::string url;
        std::string signature;
        std::string key;
        bool merged;
    };
    for (Row const& row : {Row{"good", Url("update.bpprof"), good, Keys().publicKey, true},
                           Row{"flipped byte", Url("flipped.bpprof"), good, Keys().publicKey, false},
                           Row{"missing key", Url("update.bpprof"), good, "", false},
                           Row{"file address", "file://" + file, good, Keys().publicKey, false},
                           Row{"20 MiB body", Url("big.bpprof"), good, Keys().publicKey, false}})
    {
        TrevTest::WriteBytes(folder + "/feed.xml", Feed(row.url, row.signature));
        auto database = CreateDefaultDatabase(ShippedMeta(), "");
        DatabaseUpdater updater(*network, *ui.queue, [this](std::string const&) { return Url("feed.xml"); });
        int changed = 0;
        updater.SetUpdatesChangedHandler([&] { ++changed; });
        updater.SetUpdateDatabaseHandler([] {});
        updater.SetUpdateKey(row.key);
        RunCheck(updater, *database,
                 [&] { return changed > 0 || (!row.merged && updater.GetUpdates() > 0); });
        EXPECT_EQ(updater.GetUpdates(), 1) << row.what;
        updater.UpdateOEMProfileFile(*database);
        EXPECT_EQ(database->FindGroup("Material")->FindProfile("OEM PLA") != nullptr, row.merged) << row.what;
    }
}

} // namespace
