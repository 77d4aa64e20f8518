// Analysis, repair and export of parts, checked by their counts, by admesh and by the bytes written.
#include "OperationsFixture.h"

#include "app/operations/OperationStlAnalyze.h"
#include "app/operations/OperationStlExport.h"
#include "app/operations/OperationStlFix.h"
#include "app/operations/OperationStlImport.h"
#include "testsupport/Admesh.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

#include <filesystem>

namespace
{

using OperationsTest::Fixture;
using OperationsTest::OperationsFixture;

// Runs analysis, repair and export operations on imported parts and judges them by part counts,
// progress events, log lines, admesh reports and file sizes. Import and Export queue their work
// and call RunAll, so the worker's results have reached the part before a test looks at them. The
// progress vector of the base fixture gathers the events of every operation, so tests that examine
// one operation's steps clear it after the import. Parts stay in the database until a test removes
// them, while ended operations remain in the operation list.
struct PartOperations : OperationsFixture
{
    /// Imports one file (with or without the automatic repair) and returns its part.
    std::shared_ptr<Part> Import(std::string const& path, bool autofix)
    {
        StlImporter(parts, operations, logger, autofix).ImportStl(path);
        RunAll();
        // Import expects an otherwise empty platform. A test that imports again has to remove the
        // earlier part first, or this check fails and the old part is returned.
        EXPECT_EQ(parts.GetAllParts().size(), 1u);
        return parts.GetAllParts().empty() ? nullptr : parts.GetAllParts()[0];
    }

    /// Exports the part and returns what the completion function received.
    std::optional<bool> Export(std::shared_ptr<Part> const& part, std::string const& path,
                               std::shared_ptr<OperationStlExport>* kept = nullptr)
    {
        // Stays empty when the completion function is never called, so a comparison with true or
        // false also proves that the call took place.
        std::optional<bool> outcome;
        auto operation = std::make_shared<OperationStlExport>(path, part);
        operation->SetCompletehandler([&outcome](bool exported) { outcome = exported; });
        operations.AddOperation(operation);
        // The handler writes to a local variable by reference, so it has to run before this method
        // returns.
        RunAll();
        if (kept != nullptr)
            *kept = operation;
        return outcome;
    }
};

TEST_F(PartOperations, AnalysingTheSameMeshTwiceChangesThePartOnce)
{
    auto const part = Import(Fixture("cube_ascii.stl"), false);
    int changes = 0;
    // Added after the import, so the changes made by the first analysis are not counted.
    part->AddDataChangedHandler([&changes](Part::DataChanged const& c) { changes += c.info_changed ? 1 : 0; });
    operations.AddOperation(std::make_shared<OperationStlAnalyze>(part));
    RunAll();
    EXPECT_EQ(changes, 0) << "the import's analysis stored the same counts";
    EXPECT_EQ(*part->GetPartInfo().quality, (PartInfo::Quality{0, 0, 1}));
}

TEST_F(PartOperations, AnalysisAndRepairNameTheirStepsWithTheirShares)
{
    struct Case
    {
        char const* name;
        bool fix;
        bool fixNormals;
        bool stitch;
        std::vector<std::pair<std::string, float>> steps;
    };
    // Each number is the bar's value when the step is announced. Turning the normals takes 0.1 to
    // 0.2 when stitching follows, the whole rest (0.1 to 1.0) when it is the only work, and
    // nothing (0.1 to 0.1) when it is switched off. The two switches have no effect on the
    // analysis row.
    Case const cases[] = {
        {"analysis", false, true, true,
         {{"Analyzing triangle normals", 0.1f},
          {"Calculating Bad Edges", 0.8f},
          {"Calculating number of shells", 0.9f},
          {"Analysis completed.", 1.0f}}},
        {"repair", true, true, true,
         {{"Fixing triangle normals", 0.1f}, {"Fixing Bad Edges", 0.2f}, {"Fixing completed.", 1.0f}}},
        {"orientation only", true, true, false,
         {{"Fixing triangle normals", 0.1f}, {"Fixing Bad Edges", 1.0f}, {"Fixing completed.", 1.0f}}},
        {"stitching only", true, false, true,
         {{"Fixing triangle normals", 0.1f}, {"Fixing Bad Edges", 0.1f}, {"Fixing completed.", 1.0f}}},
    };
    for (Case const& c : cases)
    {
        auto const part = Import(Fixture("cube_ascii.stl"), false);
        // Drops the events of the import and its analysis, which would otherwise be taken for
        // steps of the operation under test.
        progress.clear();
        if (c.fix)
        {
            TrevBuilder::Import::FixParameters parameters = TrevBuilder::Import::AutofixParameters();
            parameters.fix_normals = c.fixNormals;
            parameters.stitch = c.stitch;
            operations.AddOperation(std::make_shared<OperationStlFix>(part, parameters));
        }
        else
            operations.AddOperation(std::make_shared<OperationStlAnalyze>(part));
        RunAll();
        std::vector<std::pair<std::string, float>> steps;
        float last = 0.0f;
        for (auto const& p : progress)
        {
            if (!p.message.empty())
                steps.emplace_back(p.message, p.value);
            // An update without a value is recorded as -1 and would look like a step back.
            if (p.value >= 0)
            {
                EXPECT_GE(p.value + 1e-6f, last) << c.name << ": the progress went back at " << p.message;
                last = p.value;
            }
        }
        // Must end the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(steps.size(), c.steps.size()) << c.name;
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            EXPECT_EQ(steps[i].first, c.steps[i].first) << c.name;
            EXPECT_NEAR(steps[i].second, c.steps[i].second, 1e-6) << c.name << ": " << steps[i].first;
        }
        // Empties the platform for the next case, since Import expects to find exactly one part.
        parts.RemoveItems([](Part const&) { return true; });
        RunAll();
    }
}

TEST_F(PartOperations, RepairAndAnalysisOfAPartWithoutMeshFailWithAMessage)
{
    auto const part = std::make_shared<Part>();
    parts.AddPart(part);
    // The operations are kept in variables so that their error messages can be read after the run.
    auto fix = std::make_shared<OperationStlFix>(part, TrevBuilder::Import::AutofixParameters());
    auto analysis = std::make_shared<OperationStlAnalyze>(part);
    auto exported = std::make_shared<OperationStlExport>(TrevTest::ScratchPath("nothing.stl"), part);
    operations.AddOperation(fix);
    operations.AddOperation(analysis);
    operations.AddOperation(exported);
    RunAll();
    EXPECT_EQ(fix->GetErrorMessage(), "An error occurred. The part was not fixed.");
    EXPECT_EQ(analysis->GetErrorMessage(), "An error occurred. The part was not analysed.");
    EXPECT_EQ(exported->GetErrorMessage(), "An error occurred. The STL file was not exported.");
    EXPECT_FALSE(part->GetPartInfo().quality.has_value());
    EXPECT_EQ(logger.Count("warning: The part has no mesh."), 3u) << "each of the three says why";
    for (auto const& p : progress)
        EXPECT_LE(p.value, 1.0f) << p.operation << ": the bar ends full, not beyond";
}

TEST_F(PartOperations, TheAutomaticRepairTakesTheAdvisedToleranceAndFourPasses)
{
    auto const part = Import(Fixture("cube_ascii.stl"), false);
    auto fix = std::make_shared<OperationStlFix>(part, TrevBuilder::Import::AutofixParameters());
    operations.AddOperation(fix);
    RunAll();
    EXPECT_EQ(fix->GetErrorMessage(), "");
    EXPECT_EQ(fix->GetParameters().stitch_iterations, 4);
    // The cube has nothing to repair, so the repair must neither add nor drop a triangle.
    EXPECT_EQ(part->GetNumberOfTriangles(), 12u);
}

// OpenSCAD's example 4 with a patch of six triangles turned round: admesh sees the damage in the input and
// none in the export of the repaired part; the export of the part as read keeps every facet and the volume.
TEST_F(PartOperations, AdmeshAgreesWithTheRepairAndTheExport)
{
    std::string const damaged = TrevTest::ScratchPath("damaged.stl");
    OperationsTest::WriteWithFlippedFacets(Fixture("openscad_example004_binary.stl"), damaged, 6);
    std::string report;
    ASSERT_EQ(TrevTest::RunAdmesh(damaged, &report), 0) << report;
    auto const input = TrevTest::ParseAdmeshReport(report);
    // admesh turns the patch round while it reads ("Facets reversed")
    EXPECT_EQ(TrevTest::AdmeshFigure(report, "Facets reversed"), 6) << report;

    auto const asRead = Import(damaged, false);
    ASSERT_TRUE(asRead->GetPartInfo().quality.has_value());
    EXPECT_GT(asRead->GetPartInfo().quality->invertedNormals, 0u);
    // the turned patch counts as a shell of its own until it is repaired
    EXPECT_EQ(asRead->GetPartInfo().quality->shells, 2u);
    std::string const plain = TrevTest::ScratchPath("plain.stl");
    ASSERT_EQ(Export(asRead, plain), true);
    ASSERT_EQ(TrevTest::RunAdmesh(plain, &report), 0) << report;
    auto const exported = TrevTest::ParseAdmeshReport(report);
    EXPECT_EQ(exported.facets, input.facets);
    // The allowed difference is 0.1 % of the volume. The absolute value keeps the tolerance
    // positive even if the damaged mesh gives a negative volume.
    EXPECT_NEAR(exported.volume, input.volume, 1e-3 * std::abs(input.volume));
    // A binary STL file has an 80-byte header, a 4-byte facet count and 50 bytes per facet.
    EXPECT_EQ(std::filesystem::file_size(plain), 84u + 50u * static_cast<std::uintmax_t>(input.facets));
    // Only the extents are compared, so this catches a wrong unit scale but not a shifted part.
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(exported.max[a] - exported.min[a], input.max[a] - input.min[a], 1e-3) << "millimetres";

    parts.RemoveItems([](Part const&) { return true; });
    auto const repaired = Import(damaged, true);
    ASSERT_TRUE(repaired->GetPartInfo().quality.has_value());
    EXPECT_EQ(repaired->GetPartInfo().quality->invertedNormals, 0u);
    // admesh counted these parts after turning the patch round itself, so its figure for the
    // damaged file is the right target for the repaired one.
    EXPECT_EQ(static_cast<long>(repaired->GetPartInfo().quality->shells), input.parts);
    std::string const fixed = TrevTest::ScratchPath("fixed.stl");
    ASSERT_EQ(Export(repaired, fixed), true);
    ASSERT_EQ(TrevTest::RunAdmesh(fixed, &report), 0) << report;
    auto const after = TrevTest::ParseAdmeshReport(report);
    EXPECT_EQ(after.backwardsEdges, 0) << report;
    EXPECT_EQ(TrevTest::AdmeshFigure(report, "Facets reversed"), 0) << report;
    EXPECT_EQ(after.parts, input.parts);
    // The expected volume is positive, so a repair that left the whole mesh facing inwards, with a
    // negative volume, would fail here.
    EXPECT_NEAR(after.volume, std::abs(input.volume), 1e-2 * std::abs(input.volume));
}

TEST_F(PartOperations, ExportReportsItsStepsAndItsPath)
{
    auto const part = Import(Fixture("cube_ascii.stl"), false);
    progress.clear();
    // The capital extension is deliberate input: the check of the file name must accept it as well
    // as ".stl".
    std::string const path = TrevTest::ScratchPath("cube.STL");
    std::shared_ptr<OperationStlExport> operation;
    EXPECT_EQ(Export(part, path, &operation), true);
    std::vector<float> values;
    for (auto const& p : progress)
        if (p.value >= 0)
            values.push_back(p.value);
    // Exactly three updates carry a value. They are compared as floats without tolerance, so the
    // operation has to report these very values.
    EXPECT_EQ(values, (std::vector<float>{0.0f, 0.1f, 1.0f}));
    EXPECT_EQ(operation->GetOutputFilePath(), path);
    EXPECT_EQ(operation->GetErrorMessage(), "");
    EXPECT_EQ(std::filesystem::file_size(path), 84u + 50u * 12u);
}

// One export that must fail; the name becomes the last part of the test's name.
struct FailedExportRow
{
    char const* name;
    char const* target; ///< relative to the scratch folder
    char const* warning;
};

struct FailedExport : PartOperations, ::testing::WithParamInterface<FailedExportRow>
{
};

TEST_P(FailedExport, CallsTheCompletionWithFalseAndKeepsTheOldFile)
{
    auto const part = Import(Fixture("cube_ascii.stl"), false);
    std::string const folder = TrevTest::ScratchPath("out");
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/" + GetParam().target;
    // Puts an old file where the export would write. In the row with the missing folder there is
    // no place for one, so the content check at the end is skipped as well.
    if (std::filesystem::exists(std::filesystem::path(path).parent_path()))
        TrevTest::WriteBytes(path, "old");
    std::shared_ptr<OperationStlExport> operation;
    // False, and not an empty result: a failed export must still call its completion function.
    EXPECT_EQ(Export(part, path, &operation), false);
    EXPECT_EQ(operation->GetErrorMessage(), "An error occurred. The STL file was not exported.");
    EXPECT_FLOAT_EQ(operation->GetProgressValue(), 1.0f);
    EXPECT_EQ(operation->GetOutputFilePath(), path);
    EXPECT_TRUE(Logged(std::string("warning: ") + GetParam().warning));
    if (std::filesystem::exists(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(TrevTest::ReadBytes(path), "old");
}

// The target "stl" has the right letters but no dot, so it is no extension. The last row has a
// valid name and fails only when the file is to be written. GoogleTest allows only letters, digits
// and underscores in the generated names.
INSTANTIATE_TEST_SUITE_P(Targets, FailedExport,
                         ::testing::Values(FailedExportRow{"extension", "part.obj", "Invalid file extension."},
                                           FailedExportRow{"short", "stl", "Invalid file extension."},
                                           FailedExportRow{"noFolder", "missing/part.stl", "Invalid file format."}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(PartOperations, ExportOfARemovedPartStillWritesIt)
{
    auto const part = Import(Fixture("cube_ascii.stl"), false);
    auto operation = std::make_shared<OperationStlExport>(TrevTest::ScratchPath("removed.stl"), part);
    std::optional<bool> outcome;
    operation->SetCompletehandler([&outcome](bool exported) { outcome = exported; });
    std::weak_ptr<Part> const watch = part;
    // The part leaves the database before the operation is queued, so the worker can reach it only
    // through the operation's own pointer.
    parts.RemoveItems([](Part const&) { return true; });
    operations.AddOperation(operation);
    RunAll();
    EXPECT_EQ(outcome, true);
    EXPECT_FALSE(watch.expired()) << "the test still holds the part";
}

TEST_F(PartOperations, ExportWithoutCompletionFunctionOnlyLogs)
{
    auto const part = Import(Fixture("cube_ascii.stl"), false);
    operations.AddOperation(std::make_shared<OperationStlExport>(TrevTest::ScratchPath("quiet.stl"), part));
    RunAll();
    // Without a completion function the log line is the sign of success that this test can check.
    EXPECT_TRUE(Logged("trace: The STL file was successfully exported..."));
}

} // namespace

namespace
{

TEST_F(PartOperations, ADeletedPartIsFreedWhileTheOperationsThatWorkedOnItStayListed)
{
    // Import, repair and analysis, then an export: four ended operations that stay in the list.
    std::weak_ptr<Part> watch = Import(Fixture("cube_ascii.stl"), true);
    // Only a weak pointer is kept, because a shared one in the test would itself keep the part
    // alive and spoil the check below.
    ASSERT_FALSE(watch.expired());
    // The pointer from lock() is a temporary that ends with this statement, so the test holds no
    // reference afterwards.
    EXPECT_EQ(Export(watch.lock(), TrevTest::ScratchPath("deleted.stl")), true);
    EXPECT_EQ(OperationNames(), (std::vector<std::string>{"STL Import", "Fixing Part", "Analyzing Part", "STL Export"}));
    parts.RemoveItems([](Part const&) { return true; });
    // The removal dropped the database's reference. Any ended operation that still kept its own
    // would show here.
    EXPECT_TRUE(watch.expired()) << "an ended operation still holds the deleted part";
    // Shows that the part was freed although the operations are still listed, and not because they
    // were destroyed with it.
    EXPECT_EQ(operations.GetItems().size(), 4u);
}

} // namespace
