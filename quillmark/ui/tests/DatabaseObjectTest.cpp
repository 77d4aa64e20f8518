// The database object: reloads that let go of the old tree first, saving,
// import and export steps, the maker's updates.
#include "FakeNetwork.h"
#include "SignedUpdates.h"
#include "UiTestSupport.h"

#include "RecordingChannel.h"
#include "app/core/OEM.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"
#include "quillmark/profiles/ProfileFile.h"
#include "quillmark/ui/QtDatabase.h"
#include "quillmark/ui/QtExport.h"
#include "testsupport/QtWarnings.h"

#include <QMetaObject>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <functional>

using namespace ProfileParameters;
using UiTest::At;

namespace
{

// Fixture that owns the update queue, the scratch path and the database object. A test prepares
// m_path first, by WriteFile or by changing the path itself, and then calls Make, since the path
// is handed over when the object is built. Checks then compare two sides: Group looks at the tree
// objects, MaterialNames at the profiles in the model behind them.
class DatabaseObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTest::App();
        // The wake callback does not process messages itself. It posts the call to the
        // application's event loop, so updates queued from another thread are handled on the UI
        // thread, and only once the loop runs. The posted call reads m_ui when it runs, not when
        // it is posted.
        m_ui = CreateUIUpdateManager([this] {
            QMetaObject::invokeMethod(&UiTest::App(), [this] { m_ui->ProcessMessages(); }, Qt::QueuedConnection);
        });
        m_path = TrevTest::ScratchPath("fdm.bpprof");
    }
    void TearDown() override
    {
        // The order matters. The database object was given a reference to the queue, so it goes
        // first. Flush then runs the event loop for deferred deletions and posted ProcessMessages
        // calls, which still dereference m_ui. Only after that may the queue be destroyed.
        m_database.reset();
        UiTest::Flush();
        m_ui.reset();
    }
    /// The database object over m_path; without a network service, one with the default proxy settings.
    void Make(TrevSDK::IPC::ICommunicationChannel* channel = nullptr,
              std::unique_ptr<INetworkService> network = {})
    {
        if (!network)
            network = CreateNetworkService(ProxySetting());
        // The cast is to a reference, so a manager that does not also implement the queue
        // interface throws std::bad_cast instead of passing on a null. When Make is called a
        // second time, the new object is built from the file before the old one is destroyed.
        m_database = std::make_unique<QtDatabase>(channel, dynamic_cast<IUIUpdateQueue&>(*m_ui), m_path,
                                                  std::move(network));
    }
    /// A file with the given named Material profiles.
    void WriteFile(std::string const& path, std::vector<std::string> const& names)
    {
        auto database = CreateDefaultDatabase(ProfileTest::ShippedMeta(), path);
        for (std::string const& name : names)
            database->FindGroup("Material")->AddDefaultProfile()->m_name = name;
        // A failed assertion in a helper returns from the helper only. The test is marked as
        // failed but goes on running.
        ASSERT_TRUE(ExportDatabase(*database, path));
    }
    // Finds the group by the name in its metadata, so tests do not depend on the order of groups.
    // The reference is good until the next reload, import or update, which replaces the group
    // objects; call this again afterwards. An unknown name throws, which the test framework
    // reports as a failure.
    QtGroup& Group(std::string const& name)
    {
        for (QtBase* child : m_database->GetChildren())
            if (auto* group = qobject_cast<QtGroup*>(child); group->GetModel()->GetMeta().m_name == name)
                return *group;
        throw std::runtime_error("no group " + name);
    }
    // Asks the context for the database on each call, so after a reload or an import it reads the
    // current profiles. The names come in model order, and the tests compare that order too.
    std::vector<std::string> MaterialNames() const
    {
        std::vector<std::string> names;
        for (auto const& profile : m_database->GetContext()->GetDatabase().FindGroup("Material")->m_profiles)
            names.push_back(profile->m_name);
        return names;
    }

    std::unique_ptr<IUIUpdateManager> m_ui;
    std::string m_path;
    std::unique_ptr<QtDatabase> m_database;
};

TEST_F(DatabaseObjectTest, MissingFileShowsTheDefaultDatabase)
{
    Make();
    EXPECT_EQ(m_database->GetType(), "Database");
    // Without a file there is still one child per group of the metadata, so the user has a
    // complete tree to start from.
    EXPECT_EQ(m_database->GetChildren().size(), static_cast<int>(ProfileTest::ShippedMeta().m_groups.size()));
    EXPECT_TRUE(m_database->IsValid());
    EXPECT_EQ(m_database->GetMajor(), 0);
    EXPECT_EQ(m_database->GetUpdates(), 0);
    EXPECT_TRUE(m_database->saveDatabase());
    EXPECT_TRUE(TrevTest::ReadBytes(m_path).size() > 0);
}

TEST_F(DatabaseObjectTest, ReloadReleasesTheOldTreeBeforeTheDatabase)
{
    WriteFile(m_path, {"PLA"});
    Make();
    // A QPointer turns null when its object is destroyed. That lets the test tell an object that
    // has merely let go of the model from one that is already deleted.
    QPointer<QtLeafReal> old = At<QtLeafReal>(*qobject_cast<QtProfile*>(Group("Material").GetChildren()[0]),
                                              "Hopping/Value");
    QPointer<QtGroup> oldGroup = &Group("Material");
    // An export is started so that the reload has a selection to drop. The spies are attached
    // afterwards, so the one exportChanged counted below comes from the reload and not from this
    // call.
    m_database->onExportProfile(true);
    QSignalSpy exportChanged(m_database.get(), &QtDatabase::exportChanged);
    QSignalSpy listChanged(m_database.get(), &QtParent::listChanged);

    // Replaces the file on disk while the object still shows PLA; UpdateContext then reads the
    // same path again.
    WriteFile(m_path, {"PETG", "ABS"});
    m_database->UpdateContext();
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PETG", "ABS"}));
    EXPECT_EQ(m_database->GetExportSelection(), nullptr);
    EXPECT_EQ(exportChanged.count(), 1) << "the export dialog closes";
    EXPECT_EQ(listChanged.count(), 1);
    // Objects of the old tree still exist until the event loop runs, and
    // answer defaults instead of reading the freed database.
    ASSERT_TRUE(old && oldGroup);
    EXPECT_EQ(old->GetValue(), 0.0);
    old->SetValue(5.0);
    EXPECT_TRUE(oldGroup->IsValid());
    // Adding a profile through the released group must go nowhere. The count at the end proves it:
    // the new group has two children, PETG and ABS, and not a third.
    oldGroup->addDefaultProfile();
    UiTest::Flush();
    EXPECT_FALSE(old);
    EXPECT_EQ(Group("Material").GetChildren().size(), 2);
}

TEST_F(DatabaseObjectTest, ValidityReachesTheDatabaseObject)
{
    Make();
    QSignalSpy validity(m_database.get(), &QtParent::validityChanged);
    Group("Material").addDefaultProfile();
    auto* value = At<QtLeafReal>(*qobject_cast<QtProfile*>(Group("Material").GetChildren()[0]), "Hopping/Value");
    // 99 lies above the leaf's maximum of 10 and 1 lies within it. The change of validity has to
    // climb from the leaf through profile and group to the database object.
    value->SetValue(99.0);
    EXPECT_FALSE(m_database->IsValid());
    // At least one signal is required, not exactly one, so the test does not fix how often the
    // news is repeated on its way up.
    EXPECT_GE(validity.count(), 1);
    value->SetValue(1.0);
    EXPECT_TRUE(m_database->IsValid());
}

TEST_F(DatabaseObjectTest, FailedSaveIsReportedAndKeepsTheEdits)
{
    // A folder that cannot be made: a file holds its name.
    std::string const blocker = TrevTest::ScratchPath("blocker");
    TrevTest::WriteBytes(blocker, "x");
    // A regular file stands where the path needs a folder, so creating the folder fails whatever
    // rights the user running the tests has.
    m_path = blocker + "/Profiles/fdm.bpprof";
    RecordingChannel channel;
    Make(&channel);
    Group("Material").addDefaultProfile();
    EXPECT_FALSE(m_database->saveDatabase());
    EXPECT_TRUE(channel.sent.empty()) << "no update is announced for a file that was not written";
    // The profile added before the failed save is still in memory, so the user can try again.
    EXPECT_EQ(MaterialNames().size(), 1u);
}

TEST_F(DatabaseObjectTest, SaveAnnouncesThePath)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of the next part is one. The two escapes are the UTF-8 bytes of ü.
    m_path = TrevTest::ScratchPath("Pr\xC3\xBC""fung");
    // The folder may be left from an earlier run, so EEXIST counts as success.
    ASSERT_TRUE(::mkdir(m_path.c_str(), 0755) == 0 || errno == EEXIST);
    m_path += "/fdm.bpprof";
    RecordingChannel channel;
    Make(&channel);
    EXPECT_TRUE(m_database->saveDatabase());
    // One message is expected: the event name, a space and the path with its UTF-8 bytes
    // unchanged.
    EXPECT_EQ(channel.sent, std::vector<std::string>{"Quillmark.ProfileUpdated " + m_path});
}

TEST_F(DatabaseObjectTest, ImportAsksAboutConflictsThenMerges)
{
    WriteFile(m_path, {"PLA"});
    Make();
    std::string const other = TrevTest::ScratchPath("import.bpprof");
    WriteFile(other, {"PLA", "PETG"});
    std::string const broken = TrevTest::ScratchPath("broken.bpprof");
    TrevTest::WriteBytes(broken, "<not closed");
    QSignalSpy conflicts(m_database.get(), &QtDatabase::hasConflicts);

    // Importing has two steps. onImportProfile only looks at the file and asks through
    // hasConflicts; importProfile does the merge once an option has been chosen.
    m_database->onImportProfile(QUrl::fromLocalFile(QString::fromStdString(broken)));
    EXPECT_EQ(conflicts.count(), 0) << "an unreadable file gives no dialog";
    m_database->onImportProfile(QUrl::fromLocalFile(QString::fromStdString(other)));
    ASSERT_EQ(conflicts.count(), 1);
    // The argument is true because PLA exists on both sides. PETG is new and would not be a
    // conflict.
    EXPECT_TRUE(conflicts.takeFirst().at(0).toBool());

    struct Case
    {
        int option;
        std::vector<std::string> names;
    };
    // The cases run one after another on the same database. Option 2 adds PETG; after that both
    // imported names exist already, so option 1 adds nothing. Option 9 is not one the window
    // offers and imports nothing either.
    for (Case const& c : {Case{2, {"PLA", "PETG"}}, Case{1, {"PLA", "PETG"}}, Case{9, {"PLA", "PETG"}}})
    {
        m_database->importProfile(QUrl::fromLocalFile(QString::fromStdString(other)), c.option, true, true);
        EXPECT_EQ(MaterialNames(), c.names) << c.option;
        EXPECT_EQ(Group("Material").GetChildren().size(), static_cast<int>(c.names.size())) << "tree rebuilt";
    }
    // By now the database holds PLA and PETG. Option 0 keeps those two and adds both imported
    // profiles beside them, which makes four.
    m_database->importProfile(QUrl::fromLocalFile(QString::fromStdString(other)), 0, true, true);
    EXPECT_EQ(MaterialNames().size(), 4u) << "keep both adds copies";
}

// The dialog's two boxes reach the merge: machine settings and printing profiles each only when ticked.
TEST_F(DatabaseObjectTest, ImportTakesTheTickedPartsOnly)
{
    WriteFile(m_path, {"PLA"});
    auto source = CreateDefaultDatabase(ProfileTest::ShippedMeta(), "");
    ProfileTest::LeafAt(*source->FindGroup("MachineSettings")->m_default, "JumpSpeed").m_value = "250";
    source->FindGroup("Material")->AddDefaultProfile()->m_name = "PETG";
    std::string const other = TrevTest::ScratchPath("import.bpprof");
    ASSERT_TRUE(ExportDatabase(*source, other));
    // Looks the leaf up through the context on each call, because Make replaces the whole object.
    // The lambda returns a copy of the text, so the value held in before does not follow a later
    // import.
    auto jumpSpeed = [this] {
        return ProfileTest::LeafAt(
                   *m_database->GetContext()->GetDatabase().FindGroup("MachineSettings")->m_default,
                   "JumpSpeed")
            .m_value;
    };
    struct Case
    {
        bool machine, printing;
        std::vector<std::string> names;
        bool machineTaken;
    };
    // All four combinations of the two boxes. With machine alone, for instance, the names stay at
    // PLA while JumpSpeed becomes 250; with printing alone, PETG arrives and JumpSpeed keeps its
    // old value.
    for (Case const& c : {Case{false, false, {"PLA"}, false}, Case{true, false, {"PLA"}, true},
                          Case{false, true, {"PLA", "PETG"}, false}, Case{true, true, {"PLA", "PETG"}, true}})
    {
        // Imports change the database in memory and leave m_path as it was, so building the object
        // anew starts each case from PLA alone.
        Make();
        std::string const before = jumpSpeed();
        // If the default were 250 already, a taken and an untouched machine setting would look the
        // same.
        ASSERT_NE(before, "250");
        QSignalSpy list(m_database.get(), &QtParent::listChanged);
        m_database->importProfile(QUrl::fromLocalFile(QString::fromStdString(other)), 1, c.machine,
                                  c.printing);
        EXPECT_EQ(MaterialNames(), c.names) << c.machine << c.printing;
        EXPECT_EQ(jumpSpeed(), c.machineTaken ? "250" : before) << c.machine << c.printing;
        EXPECT_EQ(list.count(), 1) << "the tree is rebuilt once";
    }

    // A merge option the window does not offer imports nothing.
    for (int option : {-1, 3})
    {
        Make();
        m_database->importProfile(QUrl::fromLocalFile(QString::fromStdString(other)), option, true, true);
        EXPECT_EQ(MaterialNames(), std::vector<std::string>{"PLA"}) << option;
        EXPECT_NE(jumpSpeed(), "250") << option;
    }

    // Capturing starts here, so warnings from the imports above are not counted. A file that does
    // not exist is reported as a warning and nothing else.
    TrevTest::QtWarnings warnings;
    m_database->onImportProfile(
        QUrl::fromLocalFile(QString::fromStdString(TrevTest::ScratchPath("none.bpprof"))));
    EXPECT_EQ(warnings.NonBlankTexts(), std::vector<std::string>{"Error: Invalid file"});
}

// An import of an unreadable file and an update with nothing downloaded change nothing: the tree the
// user sees is there again afterwards, over the same profiles.
TEST_F(DatabaseObjectTest, AnImportOrUpdateThatMergesNothingKeepsTheTree)
{
    WriteFile(m_path, {"PLA", "PETG"});
    Make();
    std::string const broken = TrevTest::ScratchPath("broken.bpprof");
    TrevTest::WriteBytes(broken, "<not closed");
    int const groups = m_database->GetChildren().size();
    // With no groups at all, the comparison after each step would prove nothing.
    ASSERT_GT(groups, 0);
    // Each step carries a label that is printed when a check fails. The import calls importProfile
    // directly, without the look at the file that onImportProfile takes first.
    for (auto const& step : std::vector<std::pair<char const*, std::function<void()>>>{
             {"import",
              [&] {
                  m_database->importProfile(QUrl::fromLocalFile(QString::fromStdString(broken)), 1, true,
                                            true);
              }},
             {"update", [&] { m_database->updateOEMProfileFile(); }}})
    {
        QSignalSpy list(m_database.get(), &QtParent::listChanged);
        step.second();
        EXPECT_EQ(m_database->GetChildren().size(), groups) << step.first;
        EXPECT_EQ(Group("Material").GetChildren().size(), 2) << step.first;
        EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PLA", "PETG"})) << step.first;
        // listChanged comes once even though no profile changed, because the tree is put back in
        // either case and views have to read it again.
        EXPECT_EQ(list.count(), 1) << step.first;
        EXPECT_EQ(m_database->GetUpdates(), 0) << step.first;
    }
}

// The maker publishes a newer database for the selected printer. The check downloads the feed at the
// address the application gives that printer model and the signed file it names, through the network
// service the editor was given (here a stand-in answering from a table on a thread of its own). The
// header bar's badge learns of the one update through versionChanged; applying the update rebuilds the
// tree through the updater's handler, over the merged profiles and the new version.
TEST_F(DatabaseObjectTest, AnUpdateCheckShowsTheCountAndApplyingItRebuildsTheTree)
{
    using SignedUpdates::Keys;
    // The tool is checked first, so Keys is not called when openssl is absent. The test is then
    // skipped, not failed.
    if (!TrevTest::HaveTool("openssl") || !Keys().ok)
        GTEST_SKIP() << "openssl is needed to make the signing keys";
    std::string const printer = "Nordax Tarvik 2.0";
    std::string const feed = OEM::_GetVersionUpdateURL(printer);
    ASSERT_FALSE(feed.empty());
    std::string const file = SignedUpdates::UpdateFile();
    auto network = std::make_unique<FakeNetwork>();
    // The feed names the address of the update file and carries the signature of its bytes. Both
    // answers must be in the table before the network is moved into Make, which leaves this
    // pointer empty.
    network->Serve(feed, SignedUpdates::Feed("http://maker.test/update.bpprof", Keys().Sign(file)));
    network->Serve("http://maker.test/update.bpprof", TrevTest::ReadBytes(file));
    WriteFile(m_path, {"PLA"});
    Make(nullptr, std::move(network));
    ProfileParameters::DatabaseUpdater& updater = m_database->GetContext()->GetDatabaseUpdater();
    // The file is signed with the test's own key, so the updater needs the matching public key
    // before the check starts.
    updater.SetUpdateKey(Keys().publicKey);
    QSignalSpy version(m_database.get(), &QtDatabase::versionChanged);
    EXPECT_EQ(m_database->GetUpdates(), 0);

    updater.CheckForUpdates(m_database->GetContext()->GetDatabase(), printer);
    // Both downloads end on the UI thread through the event loop; holding the update is the last step.
    auto const cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Leaves as soon as the update is held; the 60 seconds only bound a failing run. Each pass
    // gives the event loop up to about 20 ms, so the queued results can arrive on this thread.
    while (updater.GetPendingUpdate() == nullptr && std::chrono::steady_clock::now() < cap)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(updater.GetPendingUpdate(), nullptr);
    EXPECT_EQ(version.count(), 1);
    EXPECT_EQ(m_database->GetUpdates(), 1);

    QSignalSpy list(m_database.get(), &QtParent::listChanged);
    m_database->updateOEMProfileFile();
    EXPECT_EQ(list.count(), 1);
    // The user's PLA stays first and the maker's profile is added behind it.
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PLA", "OEM PLA"}));
    ASSERT_EQ(m_database->GetChildren().size(), static_cast<int>(ProfileTest::ShippedMeta().m_groups.size()));
    EXPECT_EQ(Group("Material").GetChildren().size(), 2);
    // Once applied, the update is no longer pending, so the count drops from 1 to 0 while the
    // version moves from 0 to 3.1.
    EXPECT_EQ(m_database->GetUpdates(), 0);
    EXPECT_EQ(m_database->GetMajor(), 3);
    EXPECT_EQ(m_database->GetMinor(), 1);
    EXPECT_EQ(version.count(), 2) << "the badge reads the count again";
}

TEST_F(DatabaseObjectTest, ExportWritesTheSelectedProfiles)
{
    WriteFile(m_path, {"PLA", "PETG"});
    Make();
    std::string const out = TrevTest::ScratchPath("export.bpprof");
    EXPECT_FALSE(m_database->exportProfile(QUrl::fromLocalFile(QString::fromStdString(out))))
        << "no selection, nothing written";
    m_database->onExportProfile(true);
    QPointer<QtExportDatabase> first = m_database->GetExportSelection();
    m_database->onExportProfile(true);
    UiTest::Flush();
    EXPECT_FALSE(first) << "a second start frees the first selection";
    QtExportDatabase* selection = m_database->GetExportSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_NE(m_database->GetExportData().value<QObject*>(), nullptr);
    // The selection has two levels, groups and then profiles, and everything starts out ticked.
    // Unticking PETG by name leaves PLA as the only Material profile to export.
    for (QtBase* group : selection->GetChildren())
        for (QtBase* profile : qobject_cast<QtParent*>(group)->GetChildren())
            if (qobject_cast<QtExportable*>(profile)->getName() == "PETG")
                qobject_cast<QtExportable*>(profile)->setExport(false);
    EXPECT_TRUE(m_database->exportProfile(QUrl::fromLocalFile(QString::fromStdString(out))));
    // A successful export also ends the selection, so the dialog has nothing left to show.
    EXPECT_EQ(m_database->GetExportSelection(), nullptr);
    // The result is read back from disk, so the check covers what was written and not what was
    // selected.
    auto written = ParseDatabase(ProfileTest::ShippedMeta(), out);
    ASSERT_EQ(written->FindGroup("Material")->m_profiles.size(), 1u);
    EXPECT_EQ(written->FindGroup("Material")->m_profiles[0]->m_name, "PLA");

    // Starting and then cancelling must leave the same state as a finished export: no selection,
    // and data for QML that yields a null object.
    m_database->onExportProfile(true);
    m_database->onExportProfile(false);
    EXPECT_EQ(m_database->GetExportSelection(), nullptr);
    EXPECT_EQ(m_database->GetExportData().value<QObject*>(), nullptr);
}

} // namespace
