// One-call export of a placed mesh and import of a package's meshes.

#include "ThreeMFTestSupport.h"
#include "am/3mf/Export.h"
#include "am/3mf/Importer.h"
#include "testsupport/CancellingDelegate.h"
#include "testsupport/Command.h"

using namespace ThreeMFTest;

namespace
{

// Boxes set apart along x at 0, 200000, 400000 and so on, so that no two have the same corners.
std::vector<std::unique_ptr<MStlBase>> Boxes(int count)
{
    std::vector<std::unique_ptr<MStlBase>> meshes;
    for (int i = 0; i < count; ++i)
        meshes.push_back(MakeBox(i * 200000));
    return meshes;
}

// Writes `count` boxes to a scratch package and returns its path.
std::string WriteBoxes(char const* name, int count)
{
    auto meshes = Boxes(count);
    // Borrowed pointers: `meshes` keeps ownership and has to outlive the WriteMeshes call.
    std::vector<MStlBase*> raw;
    for (auto& mesh : meshes)
        raw.push_back(mesh.get());
    std::string const path = TrevTest::ScratchPath(name);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(WriteMeshes(path, raw));
    return path;
}

} // namespace

// Covers both promises of the export: the file holds the moved mesh, and the caller's mesh has its
// old corners afterwards.
TEST(Export, WritesThePlacedMeshAndRestoresIt)
{
    auto mesh = MakeBox();
    // Sorting makes the comparison independent of the order in which corners are stored. The list
    // is taken before the exporter is given the mesh.
    std::vector<std::string> const before = SortedCorners(*mesh);
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(50000.0, 0.0, -10000.0));
    format3mf::Export exporter;
    exporter.SetStl(mesh.get(), moved);
    std::string const path = TrevTest::ScratchPath("exported.3mf");
    exporter.SetFilePath(path);
    // ASSERT ends the test here, since reading back a package that was not written would only add
    // misleading failures.
    ASSERT_EQ(exporter.Operate(), 0u);
    EXPECT_EQ(SortedCorners(*mesh), before);

    ReadResult read = ReadMeshes(path);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.meshes.size(), 1u);
    // The expected box is built at the moved position directly, so the check does not rely on the
    // transform code.
    EXPECT_EQ(SortedCorners(*read.meshes[0]), SortedCorners(*MakeBox(50000, 0, -10000)));
}

// Two causes share status 2: a target in a folder that does not exist, and an exporter that was
// never given a mesh.
TEST(Export, ReportsAPackageThatCannotBeWritten)
{
    auto mesh = MakeBox();
    format3mf::Export exporter;
    exporter.SetStl(mesh.get(), MMTransformMatrix());
    exporter.SetFilePath(TrevTest::ScratchPath("no-such-folder/out.3mf"));
    EXPECT_EQ(exporter.Operate(), 2u);
    format3mf::Export empty;
    empty.SetFilePath(TrevTest::ScratchPath("empty.3mf"));
    EXPECT_EQ(empty.Operate(), 2u);
}

// Imports one package of three boxes, 12 triangles each, into lists of different length, with and
// without merging.
TEST(Importer, ListsMergesAndAppends)
{
    std::string const path = WriteBoxes("three.3mf", 3);
    struct Row
    {
        char const* what;
        int existing; ///< meshes in the list before
        bool onePart;
        std::size_t meshes; ///< meshes in the list after
        // Triangles of the last mesh, which show where the imported ones went.
        unsigned long lastTriangles;
    };
    // Merging into an empty list makes one mesh of 3 * 12 = 36 triangles. With two meshes present
    // the 36 join the last one's 12, giving 48, and the count stays 2. Without merging, 1 + 3 = 4
    // meshes result and the last is a single box of 12.
    for (Row const row : {Row{"apart", 0, false, 3, 12}, Row{"one part", 0, true, 1, 36},
                          Row{"into the last", 2, true, 2, 48}, Row{"appended", 1, false, 4, 12}})
    {
        // Each row starts from a list of its own, so no row depends on the one before.
        std::vector<std::unique_ptr<MStlBase>> parts = Boxes(row.existing);
        format3mf::import::Importer importer;
        importer.SetOutputParts(parts);
        importer.SetFileName(path);
        importer.SetImportAsOnePart(row.onePart);
        EXPECT_EQ(importer.Operate(nullptr), 0u) << row.what;
        ASSERT_EQ(parts.size(), row.meshes) << row.what;
        EXPECT_EQ(parts.back()->GetNumTriangles(), row.lastTriangles) << row.what;
    }
}

// A file that is no archive and a file that does not exist give the same status and the same
// message.
TEST(Importer, NoPackageGivesStatusTwoAndAddsNothing)
{
    std::string const path = TrevTest::ScratchPath("not-a-package.3mf");
    TrevTest::WriteBytes(path, "solid x\nendsolid x\n");
    for (std::string const file : {path, TrevTest::ScratchPath("missing.3mf")})
    {
        // Starting with one mesh also catches an import that empties the list on failure.
        std::vector<std::unique_ptr<MStlBase>> parts = Boxes(1);
        format3mf::import::Importer importer;
        importer.SetOutputParts(parts);
        importer.SetFileName(file);
        EXPECT_EQ(importer.Operate(nullptr), 2u) << file;
        EXPECT_EQ(parts.size(), 1u);
        EXPECT_EQ(importer.GetErrors(), std::vector<std::string>{"Could not open 3mf archive"});
    }
}

// Runs one importer twice, first on a package read with a warning and then on one that is refused,
// to show that messages belong to a single run.
TEST(Importer, TellsWhatTheReaderLeftOutAndWhyAPackageWasRefused)
{
    std::vector<std::unique_ptr<MStlBase>> parts;
    format3mf::import::Importer importer;
    importer.SetOutputParts(parts);
    importer.SetFileName(ThreeMFTest::MakePackage("item-names-nothing"));
    // An item that names an undefined object is skipped with a warning; the import still succeeds
    // with the other parts.
    EXPECT_EQ(importer.Operate(nullptr), 0u);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_TRUE(importer.GetErrors().empty());
    EXPECT_EQ(
        importer.GetWarnings(),
        std::vector<std::string>{"build item 3 names object 7, which the model does not define: skipped"});
    importer.SetFileName(ThreeMFTest::MakePackage("entry-twice"));
    // The list still holds the two parts of the first run, so a count of 2 means that the refused
    // package added none. The earlier warning has to be gone as well.
    EXPECT_EQ(importer.Operate(nullptr), 2u);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_TRUE(importer.GetWarnings().empty());
    EXPECT_EQ(importer.GetErrors(),
              std::vector<std::string>{"3mf package holds two entries named \"3D/3dmodel.model\""});
}

namespace
{

// admesh's facet count and volume of an STL of testdata/stl/.
std::pair<unsigned long, double> AdmeshFigures(std::string const& stl)
{
    auto const run = TrevTest::RunTool("admesh '" + std::string(TREV_TESTDATA_DIR) + "/stl/" + stl + "'");
    // A failed run is recorded but does not end the test here. A figure whose label is not found
    // stays 0, and the caller's comparison then shows it.
    EXPECT_EQ(run.status, 0) << run.output;
    unsigned long facets = 0;
    double volume = 0.0;
    std::size_t const f = run.output.find("Number of facets");
    std::size_t const v = run.output.find("Volume   :");
    // The count follows the first colon after the label; stoul skips the blanks before it.
    if (f != std::string::npos)
        facets = std::stoul(run.output.substr(run.output.find(':', f) + 1));
    // The label "Volume   :" is 10 characters long, so the number is read from v + 10.
    if (v != std::string::npos)
        volume = std::stod(run.output.substr(v + 10));
    return {facets, volume};
}

} // namespace

// Checks the importer against a separate tool: admesh measures the source STL files, and their
// sums must match the mesh imported from the package.
TEST(Importer, ReadsPrusaSlicerPackagesWithAdmeshFigures)
{
    // A machine without the tool skips the test instead of failing it.
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    struct Row
    {
        char const* package;
        std::vector<char const*> sources; ///< the STL files PrusaSlicer placed (make_fixtures.sh)
    };
    for (Row const& row : {Row{"prusa_two.3mf", {"cube_admesh_binary.stl", "openscad_example004_binary.stl"}},
                           Row{"prusa_sphere.3mf", {"sphere_binary.stl"}}})
    {
        // Totals over the row's source files, comparable because the package is imported as one
        // part below.
        unsigned long facets = 0;
        double volume = 0.0;
        for (char const* source : row.sources)
        {
            auto const [f, v] = AdmeshFigures(source);
            facets += f;
            volume += v;
        }
        std::vector<std::unique_ptr<MStlBase>> parts;
        format3mf::import::Importer importer;
        importer.SetOutputParts(parts);
        importer.SetFileName(std::string(TREV_TESTDATA_DIR) + "/3mf/" + row.package);
        importer.SetImportAsOnePart(true);
        ASSERT_EQ(importer.Operate(nullptr), 0u) << row.package;
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetNumTriangles(), facets) << row.package;
        // The tolerance is a thousandth of the volume plus a fixed 0.001, which keeps it above
        // zero for tiny volumes: 1000 may differ by 1.001.
        EXPECT_NEAR(parts[0]->Volume(), volume, 1e-3 * volume + 1e-3) << row.package;
    }
}

// Cancelling has a status of its own, 3, apart from the 2 of a package that cannot be read.
TEST(Importer, CancelledImportGivesStatusThreeAndAddsNothing)
{
    std::string const path = WriteBoxes("cancelled.3mf", 2);
    std::vector<std::unique_ptr<MStlBase>> parts;
    format3mf::import::Importer importer;
    importer.SetOutputParts(parts);
    importer.SetFileName(path);
    EXPECT_EQ(importer.Operate(std::make_shared<TrevTest::CancellingDelegate>(true)), 3u);
    EXPECT_TRUE(parts.empty());
}

// Repeats the same import and cancels it one question later each time, until a run gets through
// whole. No stopping point may leave part of the package in the list.
TEST(Importer, ACancellationAtAnyPointAddsAllOrNothing)
{
    // Cancelled from its n-th question on, whatever the importer asks when.
    class CancelsLater : public TrevTest::CancellingDelegate
    {
    public:
        explicit CancelsLater(int questions) : CancellingDelegate(false), m_left(questions) {}
        // The count is compared before it is lowered: with 2, the first two questions get no and
        // the third gets yes. It keeps falling below zero, so the answer stays yes.
        bool IsProgressCancelled() const override { return m_left-- <= 0; }

    private:
        // Mutable because the question is a const method, atomic so that several threads may ask.
        mutable std::atomic<int> m_left;
    };
    std::string const path = WriteBoxes("cancelled-later.3mf", 3);
    bool sawCancel = false, sawWhole = false;
    // The bound stops the loop if no run ever completes; `sawWhole` then stays false and the last
    // check fails.
    for (int n = 0; n < 40 && !sawWhole; ++n)
    {
        // A new list and importer for every round, so nothing is left over from a cancelled one.
        std::vector<std::unique_ptr<MStlBase>> parts;
        format3mf::import::Importer importer;
        importer.SetOutputParts(parts);
        importer.SetFileName(path);
        std::uint32_t const status = importer.Operate(std::make_shared<CancelsLater>(n));
        // Any other status would mean that cancelling was reported as an error.
        ASSERT_TRUE(status == 0 || status == 3) << n << ": " << status;
        if (status == 3)
            EXPECT_TRUE(parts.empty())
                << "cancelled after " << n << " questions, yet " << parts.size() << " parts added";
        else
            EXPECT_EQ(parts.size(), 3u) << n;
        sawCancel = sawCancel || status == 3;
        sawWhole = status == 0;
    }
    // Both outcomes must have occurred, or the loop would have tested only one side of the rule.
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(sawWhole);
}
