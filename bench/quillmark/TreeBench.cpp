// The QML tree over the 4,000-profile database (1,000 named profiles in each multi-profile group),
// offscreen: rebuilding it (UpdateDatabase, the deletion of the old tree included) against a deep copy of
// every profile of the same model.
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"
#include "quillmark/profiles/MetaParameters.h"
#include "quillmark/profiles/Preferences.h"
#include "quillmark/profiles/ProfileFile.h"
#include "quillmark/ui/QtDatabase.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{

MetaParameters::Database const& Meta()
{
    // The database is parsed on the first call only and then kept until the process ends, so the
    // returned reference stays valid for each later caller.
    static std::unique_ptr<MetaParameters::Database> const meta =
        MetaParameters::ParseDatabase(ReadXmlFromResource(":/resources/xml/profiles_meta.xml"));
    return *meta;
}

QGuiApplication& App()
{
    // QGuiApplication keeps references to argc and argv, so both are statics that outlive the
    // constructor call.
    static int argc = 1;
    static char name[] = "Quillmark.UI.Bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // Qt reads this variable while the application object is constructed, so it has to be set
        // first; no display is needed then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv); // lives to the end of the process
    }();
    return *app;
}

void Flush()
{
    // No event loop runs here, so deferred deletions wait until they are sent by hand. A
    // destructor may post further deletions, hence several rounds; those nested deeper than eight
    // rounds stay queued.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Fixture
{
    Fixture()
    {
        // The application object has to exist before any of the Qt objects below.
        App();
        auto folder = std::filesystem::temp_directory_path() / ("quillmark-tree-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "fdm.bpprof").string();
        auto database = ProfileParameters::CreateDefaultDatabase(Meta(), path);
        for (auto& group : database->m_groups)
            if (!group->GetMeta().m_singleProfile)
                for (int i = 0; i < 1000; ++i)
                    group->AddDefaultProfile();
        // The QtDatabase is given only the path, so the profiles have to be on disk before it is
        // made.
        if (!ProfileParameters::ExportDatabase(*database, path))
            std::abort();
        ui = CreateUIUpdateManager([] {});
        // The cast throws std::bad_cast if the manager is not also an update queue. The object
        // gets a reference into ui, so ui must outlive it.
        object = std::make_unique<QtDatabase>(nullptr, dynamic_cast<IUIUpdateQueue&>(*ui), path,
                                              CreateNetworkService(ProxySetting()));
        Flush();
    }

    std::string path;
    std::unique_ptr<IUIUpdateManager> ui;
    std::unique_ptr<QtDatabase> object;
};

Fixture& Shared()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void BM_UpdateDatabase(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state)
    {
        fixture.object->UpdateDatabase();
        // Flushing inside the timed loop charges each rebuild with deleting the tree it replaced
        // and keeps old trees from piling up.
        Flush();
    }
    state.counters["groups"] = fixture.object->GetChildren().size();
}

void BM_DeepCopyOfTheModel(benchmark::State& state)
{
    ProfileParameters::Database& database = Shared().object->GetContext()->GetDatabase();
    for (auto _ : state)
    {
        // The copies are freed at the end of each iteration, so their destruction is timed too.
        std::vector<std::unique_ptr<ProfileParameters::Profile>> copies;
        for (auto const& group : database.m_groups)
        {
            // The default profile is separate from m_profiles, so a group with 1,000 named
            // profiles gives at least 1,001 copies.
            copies.push_back(std::make_unique<ProfileParameters::Profile>(*group->m_default, group.get()));
            for (auto const& profile : group->m_profiles)
                copies.push_back(std::make_unique<ProfileParameters::Profile>(*profile, group.get()));
        }
        benchmark::DoNotOptimize(copies.data());
    }
}

} // namespace

BENCHMARK(BM_UpdateDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepCopyOfTheModel)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
