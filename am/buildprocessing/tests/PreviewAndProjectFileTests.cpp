// The operator's print preview read back as a QRX project, and a platform saved as a QRX project and
// reopened giving the same G-code.

#include "BuildProcessingTestSupport.h"
#include "PreviewHeights.h"

#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/WithoutDates.h"

#include <cstdio>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

namespace
{

using namespace BuildProcessingTest;

using TrevTest::WithoutDates;

// A throw from Operate is recorded but does not end the function, so it still reads back whatever
// the file holds and the caller's own checks follow. The scratch file is removed once its text is
// in memory, and WithoutDates is applied last, so that the texts of two runs can be compared
// directly.
std::string RunJob(Build& build, std::string const& name)
{
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath(name);
    auto op = build.Operator(record, gcode);
    EXPECT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    std::string const text = TrevTest::ReadBytes(gcode);
    std::remove(gcode.c_str());
    return WithoutDates(text);
}

// The first z and the layer count of each stack the preview file shows, by the instance's name.
void ReadShownStacks(std::string const& preview, std::map<std::string, std::pair<long, unsigned long>>& shown)
{
    // The database is declared before the reader that keeps its address, so it is destroyed after
    // the reader.
    TrevAM::Database read;
    TrevAM::QRXFileReader reader;
    reader.m_database = &read;
    // A failed ASSERT returns from this function alone and needs a void return type, which is why
    // the result goes into a parameter. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so that
    // they stop as well.
    ASSERT_TRUE(reader.ReadFile(preview)) << reader.GetResult();
    ASSERT_EQ(read.m_platforms.size(), 1u);
    for (auto const& instance : read.m_platforms[0]->GetPartInstanceList())
    {
        M2DSliceStack const* stack = instance->GetUniquePart()->GetSliceStack();
        ASSERT_NE(stack, nullptr) << instance->GetName();
        ASSERT_GT(stack->GetNumSlices(), 0u) << instance->GetName();
        // Two instances of one name would share an entry, the later one replacing the earlier.
        shown[instance->GetName()] = {long(stack->GetSliceZPosition(0)), stack->GetNumSlices()};
    }
}

TEST(PrintPreview, ReadsBackWithTheLayerHeightsOfTheGcode)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 4);
    build.AddBoxPart("tower", 40, 40, 0, 50, 50, 6);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("previewed.gcode");
    std::string const preview = TrevTest::ScratchPath("preview.TrevQRX");
    // A preview left by an earlier run would otherwise pass for the one written here.
    std::remove(preview.c_str());
    auto op = build.Operator(record, gcode);
    op->SetOutputTrevQRXSlicesFilePath(preview);
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    // unzip tests the archive's structure and checksums without any help from the project's own
    // reader.
    EXPECT_EQ(TrevTest::RunTool("unzip -tq '" + preview + "'").status, 0);

    TrevAM::Database read;
    TrevAM::QRXFileReader reader;
    reader.m_database = &read;
    ASSERT_TRUE(reader.ReadFile(preview)) << reader.GetResult();
    ASSERT_EQ(read.m_platforms.size(), 1u);
    ASSERT_GE(read.m_platforms[0]->GetNumPartInstances(), 1u);
    EXPECT_EQ(read.m_platforms[0]->GetPartInstanceList()[0]->GetName(), "PartsAndSupport");
    // without a raft the parts start at the first layer height
    M2DSliceStack const* parts =
        read.m_platforms[0]->GetPartInstanceList()[0]->GetUniquePart()->GetSliceStack();
    ASSERT_NE(parts, nullptr);
    ASSERT_GT(parts->GetNumSlices(), 0u);
    EXPECT_EQ(parts->GetSliceZPosition(0), Mm(0.2));
    for (auto const& instance : read.m_platforms[0]->GetPartInstanceList())
        EXPECT_EQ(instance->GetUniquePart()->GetStl(), nullptr) << instance->GetName();
    // The heights form a set, so layers that both parts share count once: the 20 heights of the 4
    // mm cube are also the first 20 of the 6 mm tower's 30.
    std::set<std::string> const previewHeights = PreviewHeights(read);
    EXPECT_EQ(previewHeights.size(), 30u); // 6 mm in 0.2 mm layers
}

// A raft of a base and two following layers at 0.2 mm: the raft shows from the first layer on, the parts
// from the fourth, and the skirt in the first layer.
TEST(PrintPreview, ARaftLiftsThePartsByItsLayers)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.Slicing().Thickness = Mm(0.2);
    auto& support = *build.profiles.GetSupport().GetProfile("Support", true);
    support.AdhesionStrategy = GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Raft;
    static_cast<GenericBuildParametersFDM::ParametersSupportAndRaft&>(support).Raft.Enabled = true;
    support.Raft.NumFollowing = 2;
    support.Skirt.Enabled = true;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("rafted.gcode");
    std::string const preview = TrevTest::ScratchPath("rafted.TrevQRX");
    std::remove(preview.c_str());
    auto op = build.Operator(record, gcode);
    op->SetOutputTrevQRXSlicesFilePath(preview);
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    // The streamed text is evaluated only when the check fails, so errors[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(record->errors.empty()) << record->errors[0];

    std::map<std::string, std::pair<long, unsigned long>> shown; // first z, layer count
    ASSERT_NO_FATAL_FAILURE(ReadShownStacks(preview, shown));
    // The counts are checked first because operator[] adds a missing name with the pair {0, 0},
    // and the failure would then show a wrong height instead of a missing stack.
    ASSERT_EQ(shown.count("Raft"), 1u);
    ASSERT_EQ(shown.count("PartsAndSupport"), 1u);
    ASSERT_EQ(shown.count("Skirt"), 1u);
    EXPECT_EQ(shown["Raft"], std::make_pair(long(Mm(0.2)), 3ul));
    // The raft takes the heights 0.2, 0.4 and 0.6 mm, so the parts begin at 0.8 mm. The cube's 2
    // mm still give ten layers, now reaching up to 2.6 mm.
    EXPECT_EQ(shown["PartsAndSupport"].first, Mm(0.8));
    EXPECT_EQ(shown["PartsAndSupport"].second, 10u);
    EXPECT_EQ(shown["Skirt"], std::make_pair(long(Mm(0.2)), 1ul));
    EXPECT_EQ(shown.count("Brim"), 0u);
}

// A brim shows in the first layer, beside the parts that start there too.
TEST(PrintPreview, ABrimShowsInTheFirstLayer)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.Slicing().Thickness = Mm(0.2);
    auto& support = *build.profiles.GetSupport().GetProfile("Support", true);
    support.AdhesionStrategy = GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Brim;
    auto& adhesion = static_cast<GenericBuildParametersFDM::ParametersSupportAndRaft&>(support);
    adhesion.Brim.Enabled = true;
    adhesion.Brim.Contours = 2;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
    auto record = std::make_shared<Record>();
    std::string const preview = TrevTest::ScratchPath("brim.TrevQRX");
    std::remove(preview.c_str());
    auto op = build.Operator(record, TrevTest::ScratchPath("brim.gcode"));
    op->SetOutputTrevQRXSlicesFilePath(preview);
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    std::map<std::string, std::pair<long, unsigned long>> shown; // first z, layer count
    ASSERT_NO_FATAL_FAILURE(ReadShownStacks(preview, shown));
    ASSERT_EQ(shown.count("Brim"), 1u);
    // The brim's single layer and the parts' first layer share the height 0.2 mm: a brim, unlike a
    // raft, does not lift the parts.
    EXPECT_EQ(shown["Brim"], std::make_pair(long(Mm(0.2)), 1ul));
    EXPECT_EQ(shown["PartsAndSupport"].first, Mm(0.2));
    EXPECT_EQ(shown.count("Raft"), 0u);
}

TEST(ProjectFile, APlatformSavedAndReopenedGivesTheSameGcode)
{
    Build saved;
    saved.AddBoxPart("cube", 90, 90, 0, 110, 110, 4);
    TrevAM::PartInstance* turned = saved.AddBoxPart("bar", 30, 40, 0, 60, 50, 3);
    // The pivot (45, 45) is the middle of the bar's base, 30 .. 60 by 40 .. 50, so the bar turns
    // in place and the saved project has to carry a rotation as well as a position.
    turned->Rotate(0, 0, 30, MMPoint3dIntegerTypes<long>(Mm(45), Mm(45), 0));
    std::string const qrx = TrevTest::ScratchPath("job.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(qrx, saved.database));

    Build reopened;
    // The platforms that Build starts with are dropped, so the one counted after reading comes
    // from the file.
    reopened.database.m_platforms.clear();
    std::int32_t result = -1;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(qrx, reopened.database, &result)) << result;
    ASSERT_EQ(reopened.database.m_platforms.size(), 1u);
    // The build's platform pointer still refers to what was there before the clear, so it has to
    // be set to the platform just read before the job runs.
    reopened.platform = reopened.database.m_platforms[0];
    ASSERT_EQ(reopened.platform->GetNumPartInstances(), 2u);

    std::string const first = RunJob(saved, "saved.gcode");
    std::string const second = RunJob(reopened, "reopened.gcode");
    // Two empty or broken outputs would also be equal, so the text must have a plausible length
    // first.
    EXPECT_GT(first.size(), 1000u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both G-code texts in full.
    EXPECT_TRUE(first == second) << "the reopened project gives other G-code";
    std::remove(qrx.c_str());
}

} // namespace
