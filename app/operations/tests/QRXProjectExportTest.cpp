// Saving the platform as a QRX project, read back with the QRX reader.
#include "OperationsFixture.h"

#include "app/operations/OperationStlImport.h"
#include "app/operations/QRXProjectIO.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxfileio/FileIO.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

#include <filesystem>
#include <chrono>
#include <sstream>
#include <thread>
#include <future>

namespace
{

using OperationsTest::Fixture;

// Imports a cube and a two-shell file, saves the platform through TrevQRXIO::Export into a scratch
// file, and checks the result. Some tests read the project back with ReadTrevQRX and compare
// names, placement and properties; others look at the return value, at whether a file appeared,
// and at how long the call took. The constructor runs both imports to their end, so each test
// starts with two parts that have meshes and are analysed. Export needs the mesh lock of each part
// it writes, which is why several tests hold that lock or leave a mesh out.
struct ProjectExport : OperationsTest::OperationsFixture
{
    ProjectExport()
    {
        StlImporter importer(parts, operations, logger, false);
        importer.ImportStl(Fixture("cube_ascii.stl"));
        importer.ImportStl(Fixture("two_shells.stl"));
        // The importer only queues work. Without this run the parts would have no meshes yet and
        // the exports below would fail.
        RunAll();
    }
};

TEST_F(ProjectExport, WritesEveryPartWithItsPlacementAndProperties)
{
    auto const all = parts.GetAllParts();
    ASSERT_EQ(all.size(), 2u);
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(10.0, 0.0, 0.0));
    all[0]->SetTransformToWorld(moved);
    all[1]->SetIsVisible(false);
    // The nozzle index counts from 0 and the saved name from 1, so index 1 is read back as "Nozzle
    // 2"; the cube, left at its default, gives "Nozzle 1".
    all[1]->UpdatePrintInfo(PartInfo::PrintInfo{1});
    std::string const path = TrevTest::ScratchPath("project.builder");
    // The last argument limits the export to visible parts. With false the hidden second part is
    // written too, and its hidden state is saved as a property.
    ASSERT_TRUE(TrevQRXIO::Export(path, parts, logger, false));

    TrevAM::Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read, nullptr));
    ASSERT_EQ(read.m_platforms.size(), 1u);
    auto const& instances = read.m_platforms[0]->GetPartInstanceList();
    ASSERT_EQ(instances.size(), 2u);
    struct Expected
    {
        char const* name;
        char const* nozzle;
        bool visible;
    };
    Expected const expected[2] = {{"cube_ascii", "Nozzle 1", true}, {"two_shells", "Nozzle 2", false}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(instances[i]->GetName(), expected[i].name);
        PersistentProperties const* p = instances[i]->GetQRXProperties();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->GetProperty<std::string>("Fabrivo.SelectedNozzle"), nullptr);
        EXPECT_EQ(*p->GetProperty<std::string>("Fabrivo.SelectedNozzle"), expected[i].nozzle);
        ASSERT_NE(p->GetProperty<bool>("is_visible"), nullptr);
        EXPECT_EQ(*p->GetProperty<bool>("is_visible"), expected[i].visible);
        // Both parts were analysed during their import, so the count has to be there; a part
        // without analysis has no such property.
        ASSERT_NE(p->GetProperty<unsigned long>("number_of_inverted_normals"), nullptr);
        ASSERT_NE(p->GetProperty<unsigned long>("part_color_rgba"), nullptr);
        EXPECT_EQ(*p->GetProperty<unsigned long>("part_color_rgba"), all[i]->GetColor().GetRGBA());
    }
    // 10 mm is 100000 internal units.
    double t[3] = {};
    instances[0]->GetPosition().GetTranslation(t);
    EXPECT_DOUBLE_EQ(t[0], 100000.0);
}

TEST_F(ProjectExport, NothingIsWrittenWhenAPartIsBusyOrNoneIsVisible)
{
    std::string const path = TrevTest::ScratchPath("busy.builder");
    {
        auto lock = parts.GetAllParts()[1]->GetLockedStlBase();
        // The lock lives to the end of this block, longer than the 50 ms of patience, so the
        // export has to give up.
        EXPECT_FALSE(TrevQRXIO::Export(path, parts, logger, false, std::chrono::milliseconds(50)));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    for (auto const& part : parts.GetAllParts())
        part->SetIsVisible(false);
    EXPECT_FALSE(TrevQRXIO::Export(path, parts, logger, true));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The parts are still all hidden; only the flag differs from the call before, so visibility
    // alone caused that failure.
    EXPECT_TRUE(TrevQRXIO::Export(path, parts, logger, false));
}

TEST_F(ProjectExport, AMeshHeldForAMomentByAnotherThreadIsWaitedFor)
{
    // The 3D view holds a new part's mesh while it builds the part's geometry; an export (a print, a save)
    // started meanwhile waits for it instead of failing.
    std::string const path = TrevTest::ScratchPath("held.builder");
    std::promise<void> held;
    std::thread holder([&] {
        auto lock = parts.GetAllParts()[1]->GetLockedStlBase();
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    // Waits until the holder really has the lock. Otherwise the export could finish first and the
    // test would pass without any waiting.
    held.get_future().wait();
    // EXPECT and not ASSERT, because leaving the test before the join would destroy a running
    // thread and end the program.
    EXPECT_TRUE(TrevQRXIO::Export(path, parts, logger, false));
    holder.join();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ProjectExport, APartWhoseMeshHasNotArrivedFailsTheExportAtOnce)
{
    // Only a busy mesh is waited for: a missing one will not come by waiting. The wait, when there is one,
    // lasts the whole patience, so the call ending before it shows that nothing was waited for.
    parts.AddPart(std::make_shared<Part>("arriving"));
    std::string const path = TrevTest::ScratchPath("arriving.builder");
    auto constexpr patience = std::chrono::seconds(10);
    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TrevQRXIO::Export(path, parts, logger, false, patience));
    EXPECT_FALSE(std::filesystem::exists(path));
    parts.GetAllParts().back()->SetIsVisible(false);
    EXPECT_TRUE(TrevQRXIO::Export(path, parts, logger, true, patience)) << "a hidden part is not exported";
    // One start time covers both exports, so together they must stay under the 10 s that a single
    // wait would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, patience);
}

TEST_F(ProjectExport, APartNotAnalysedYetHasNoInvertedNormalCount)
{
    auto part = std::make_shared<Part>("fresh");
    {
        std::unique_ptr<MStlBase> mesh;
        {
            auto source = parts.GetAllParts()[0]->GetLockedStlBase();
            // The clone is made under the source's lock, which is released at the end of this
            // block before the new part gets its mesh. Building the part by hand skips the
            // analysis that an import queues.
            mesh.reset(source->Clone());
        }
        part->AttachStl(mesh, false);
    }
    parts.AddPart(part);
    std::string const path = TrevTest::ScratchPath("fresh.builder");
    ASSERT_TRUE(TrevQRXIO::Export(path, parts, logger, false));
    TrevAM::Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read, nullptr));
    auto const& instances = read.m_platforms[0]->GetPartInstanceList();
    ASSERT_EQ(instances.size(), 3u);
    // Null means the property is absent. A stored 0 would claim that the normals had been checked
    // and found right.
    EXPECT_EQ(instances[2]->GetQRXProperties()->GetProperty<unsigned long>("number_of_inverted_normals"), nullptr);
}

} // namespace

namespace
{

TEST_F(ProjectExport, EveryEntryCarriesAValidDate)
{
    if (!TrevTest::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    std::string const path = TrevTest::ScratchPath("dated.builder");
    ASSERT_TRUE(TrevQRXIO::Export(path, parts, logger, false));
    // python3's zipfile reads each entry's date and time.
    TrevTest::CommandResult const result = TrevTest::RunTool(
        "python3 -c 'import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    print(*i.date_time)' '" +
        path + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    int entries = 0;
    while (std::getline(lines, line))
    {
        // The saved project's bytes depend on its content alone: every entry carries 1980-01-01 00:00.
        EXPECT_EQ(line, "1980 1 1 0 0 0");
        ++entries;
    }
    // Without this check an empty listing would pass, since the loop would compare nothing.
    EXPECT_GT(entries, 1) << result.output;
}

} // namespace
