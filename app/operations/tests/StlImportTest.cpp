// Importing STL files into parts: names, meshes, follow-up operations, failures and progress.
#include "OperationsFixture.h"

#include "app/operations/OperationStlImport.h"
#include "testsupport/Scratch.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

namespace
{

using OperationsTest::Fixture;
using OperationsTest::OperationsFixture;

struct ImportRow
{
    std::string file;     ///< a fixture, copied to `copyAs` when that is set
    std::string copyAs;   ///< file name of the copy in the scratch folder
    bool imported;
    std::string name;     ///< the part's name
    std::uint64_t triangles;
    PartInfo::Quality quality;
    std::string warning;  ///< logged on failure
    std::string reason;   ///< the failure message after the file's name
};

struct StlImportTest : OperationsFixture, ::testing::WithParamInterface<ImportRow>
{
};

TEST_P(StlImportTest, ImportsOrRemovesThePart)
{
    ImportRow const& row = GetParam();
    std::string path = Fixture(row.file);
    if (!row.copyAs.empty())
    {
        std::string const folder = TrevTest::ScratchPath("files");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = folder + "/" + row.copyAs;
        std::filesystem::copy_file(Fixture(row.file), path);
    }
    StlImporter(parts, operations, logger, false).ImportStl(path);
    ASSERT_EQ(parts.GetAllParts().size(), 1u);
    auto const part = parts.GetAllParts()[0];
    RunAll();
    auto const& import = operations.GetItems()[0];
    if (!row.imported)
    {
        EXPECT_TRUE(parts.GetAllParts().empty());
        EXPECT_EQ(import->GetErrorMessage(), "An error occurred. The STL file was not imported. " +
                                                 std::filesystem::path(path).filename().string() + ": " + row.reason);
        EXPECT_FLOAT_EQ(import->GetProgressValue(), 1.0f);
        EXPECT_TRUE(Logged("warning: " + row.warning));
        EXPECT_TRUE(Logged("warning: " + path + ": " + row.reason.substr(0, row.reason.size() - 1)))
            << "the log keeps the whole path";
        EXPECT_EQ(OperationNames(), std::vector<std::string>({"STL Import"}));
        return;
    }
    ASSERT_EQ(parts.GetAllParts().size(), 1u);
    EXPECT_EQ(part->GetName(), row.name);
    EXPECT_EQ(part->GetNumberOfTriangles(), row.triangles);
    ASSERT_TRUE(part->GetPartInfo().quality.has_value());
    EXPECT_EQ(*part->GetPartInfo().quality, row.quality);
    EXPECT_EQ(OperationNames(), std::vector<std::string>({"STL Import", "Analyzing Part"}));
    EXPECT_EQ(import->GetErrorMessage(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, StlImportTest,
    ::testing::Values(
        ImportRow{"cube_ascii.stl", "", true, "cube_ascii", 12, {0, 0, 1}, ""},
        ImportRow{"two_shells.stl", "", true, "two_shells", 24, {0, 0, 2}, ""},
        ImportRow{"open_box.stl", "", true, "open_box", 11, {3, 0, 1}, ""},
        ImportRow{"cube_admesh_binary.stl", "gear.step.STL", true, "gear.step", 12, {0, 0, 1}, ""},
        ImportRow{"truncated_binary.stl", "", false, "", 0, {}, "Invalid file format.",
                  "its header counts 12 triangles (684 bytes), but the file has 454 bytes."},
        ImportRow{"cube_ascii.stl", "cube.txt", false, "", 0, {}, "Invalid file extension.",
                  "its name does not end in \".stl\"."},
        ImportRow{"malformed_facet_ascii.stl", "", false, "", 0, {}, "",
                  "line 29: malformed facet (starting at line 23): expected \"vertex\", found \"endfacet\"."}));

TEST_F(OperationsFixture, AFileThatCannotBeOpenedMakesNothing)
{
    StlImporter(parts, operations, logger, true).ImportStl(TrevTest::ScratchPath("missing.stl"));
    EXPECT_TRUE(parts.GetAllParts().empty());
    EXPECT_TRUE(operations.GetItems().empty());
    EXPECT_TRUE(Logged("couldn't open file for reading"));
}

TEST_F(OperationsFixture, AutofixQueuesTheRepairBeforeTheAnalysis)
{
    std::string const path = TrevTest::ScratchPath("flipped.stl");
    OperationsTest::WriteWithFlippedFacets(Fixture("cube_admesh_binary.stl"), path, 1);
    StlImporter(parts, operations, logger, true).ImportStl(path);
    RunAll();
    EXPECT_EQ(OperationNames(), std::vector<std::string>({"STL Import", "Fixing Part", "Analyzing Part"}));
    auto const part = parts.GetAllParts().at(0);
    ASSERT_TRUE(part->GetPartInfo().quality.has_value());
    EXPECT_TRUE(part->GetPartInfo().quality->IsBuildable()) << "the analysis sees the repaired mesh";
}

TEST_F(OperationsFixture, ImportProgressRisesFromZeroToOne)
{
    StlImporter(parts, operations, logger, false).ImportStl(Fixture("openscad_example004_binary.stl"));
    RunAll();
    std::vector<float> values;
    for (auto const& p : progress)
        if (p.operation == "STL Import" && p.value >= 0)
            values.push_back(p.value);
    ASSERT_GE(values.size(), 3u);
    EXPECT_FLOAT_EQ(values.front(), 0.0f);
    EXPECT_FLOAT_EQ(values[1], 0.1f);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
    // The reader's share ends at 0.9, which its last report may reach as 0.1f + 0.8f, a float's step above.
    for (std::size_t i = 2; i + 1 < values.size(); ++i)
        EXPECT_LE(values[i], std::nextafter(0.9f, 1.0f));
    // The bar never moves back, also when the reader starts from nothing after the header check.
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]) << "update " << i;
}

// The UI side of an import must not wait for the mesh lock: an operation started meanwhile (the
// autoplacement of an import of many files) may hold every part's mesh for as long as it runs.
TEST_F(OperationsFixture, ImportCompletesWhileAnotherOperationHoldsTheMesh)
{
    using Clock = std::chrono::steady_clock;
    StlImporter(parts, operations, logger, false).ImportStl(Fixture("cube_ascii.stl"));
    auto const part = parts.GetAllParts().at(0);
    bool geometryChanged = false;
    part->AddDataChangedHandler([&](Part::DataChanged const& c) { geometryChanged = geometryChanged || c.geometry_changed; });
    // The worker has read the file once the import is complete and its completion waits in the queue.
    auto const deadline = Clock::now() + std::chrono::seconds(60);
    while ((!operations.GetItems().at(0)->GetProgressComplete() || queue.Pending() == 0) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(operations.GetItems().at(0)->GetProgressComplete());
    // The holder lets go when released, or after a minute: a completion that waits for the lock returns only
    // then, and finds the holder gone.
    std::promise<void> held;
    std::promise<void> release;
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        auto const mesh = part->GetLockedStlBase();
        holding = true;
        held.set_value();
        release.get_future().wait_for(std::chrono::seconds(60));
        holding = false;
    });
    held.get_future().wait();
    queue.Drain();
    bool const drainedWhileHeld = holding;
    release.set_value();
    holder.join();
    EXPECT_TRUE(drainedWhileHeld) << "the completion waited for the mesh lock";
    EXPECT_TRUE(geometryChanged);
    EXPECT_EQ(part->GetNumberOfTriangles(), 12u);
    EXPECT_EQ(part->GetBoundingBox(), std::vector<double>({0, 0, 0, 10, 10, 10}));
    RunAll();
    EXPECT_EQ(OperationNames(), std::vector<std::string>({"STL Import", "Analyzing Part"}));
}

/// Lets every line through but the worker's first trace, which fails as a full disk would.
class LoggerFailingAtTheStart final : public TrevSDK::Common::Logging::ILogger
{
public:
    using LogMessage = TrevSDK::Common::Logging::LogMessage;
    void Trace(LogMessage const& m) override
    {
        if (m.ToString() == "executing")
            throw std::runtime_error("the log cannot be written");
    }
    void Info(LogMessage const&) override {}
    void Warning(LogMessage const& m) override { warnings.push_back(m.ToString()); }
    void Error(LogMessage const&) override {}
    void Flush() override {}
    std::vector<std::string> warnings;
};

// A failure from outside the reader, without a reason of the import's own, is told in its own words.
TEST_F(OperationsFixture, AnImportFailingForAnotherReasonTellsThatReason)
{
    std::string const path = Fixture("cube_ascii.stl");
    auto const part = std::make_shared<Part>();
    auto const import = std::make_shared<OperationStlImport>(path, part, operations, parts, false);
    LoggerFailingAtTheStart failing;
    import->Execute(queue, failing);
    queue.Drain();
    EXPECT_EQ(import->GetErrorMessage(),
              "An error occurred. The STL file was not imported. cube_ascii.stl: the log cannot be written.");
    EXPECT_EQ(failing.warnings,
              std::vector<std::string>({"the log cannot be written", path + ": the log cannot be written"}));
    EXPECT_EQ(part->GetNumberOfTriangles(), 0u);
}

TEST(PartNameFromPathTest, StemOfTheFileName)
{
    struct Row
    {
        char const* path;
        char const* name;
    };
    for (Row const& row : {Row{"/a/b/bracket.rev.stl", "bracket.rev"}, Row{"gear.step.stl", "gear.step"},
                           Row{"/x/..", ".."}, Row{".", "."}, Row{"/x/plain", "plain"}})
        EXPECT_EQ(PartNameFromPath(row.path), row.name) << row.path;
}

} // namespace
