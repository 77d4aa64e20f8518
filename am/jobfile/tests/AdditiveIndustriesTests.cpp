// The AdditiveIndustries job: its description as xmllint sees it and read back, the order of its
// parameter sets, and its slices writer: layers, running IDs with random waits, vector modes, targets.

#include "RuvoTestSupport.h"

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/additiveindustries/JobSax.h"
#include "am/jobfile/additiveindustries/JobSlices.h"

#include "slices/processing/M2DSliceOperatorSortRegions.h"

#include <algorithm>

using namespace RuvoTest;
namespace AI = TrevAM::AdditiveIndustries;

namespace
{
// Validates before writing, which changes the job passed in: it gains its general info there. A
// failed write is only recorded, so the path is still returned and the test goes on.
std::string WriteDescription(AI::Job& job, std::string const& name)
{
    std::string const path = JobFolder(name) + "/job.xml";
    job.Validate();
    EXPECT_TRUE(WriteBuildJob(job, path, true));
    return path;
}

/// Every vector block of the slices, last first.
class ReverseSort : public I2DSliceOperatorSort
{
public:
    // Walks the slices in order, then turns the whole list round, so the last block of the last
    // slice comes first. Contours and points are not collected, because only GetVectors() is
    // visited.
    void Sort(std::vector<M2DSlice const*> const& slices,
              std::vector<M2DSliceVectorBlock const*>& blocks) override
    {
        blocks.clear();
        for (M2DSlice const* slice : slices)
            for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr;
                 b = b->next)
                blocks.push_back(b);
        std::reverse(blocks.begin(), blocks.end());
    }
};

// Adds two horizontal vectors, 100 long, at y 0 and y 50. The x start differs between blocks so
// that a test can recognise one by its summary: x = 1000 gives XMin 1000. A model of -1 makes a
// block that belongs to no part. The returned pointer lets the caller set further flags.
M2DSliceVectorBlock* Block(M2DSlice& s, e2DSliceVectorType type, long model, long x)
{
    M2DSliceVectorBlock* b = AddVectors(s, {{x, 0, x + 100, 0}, {x, 50, x + 100, 50}});
    Tag(b->GetTypeInfo(), type, model);
    return b;
}

/// The z of every layer tag (21) of a binary file, in file order, read from the tag frame alone.
std::vector<float> LayerZs(std::string const& path)
{
    std::string const bytes = TrevTest::ReadBytes(path);
    std::vector<float> zs;
    // A frame is a 4-byte tag, a 4-byte size and then size bytes of content, so the next one
    // starts 8 + size further on. The condition makes sure that a whole frame header is left to
    // read.
    for (std::size_t pos = 0; pos + 8 <= bytes.size();)
    {
        std::uint32_t const tag = At<std::uint32_t>(bytes, pos), size = At<std::uint32_t>(bytes, pos + 4);
        // Only the content of tag 2 is entered, and it is walked as a row of layer frames; other
        // frames are skipped by their size.
        if (tag == 2)
            for (std::size_t layer = pos + 8; layer + 8 <= pos + 8 + size;
                 layer += 8 + At<std::uint32_t>(bytes, layer + 4))
            {
                // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
                EXPECT_EQ(At<std::uint32_t>(bytes, layer), 21u) << path;
                EXPECT_EQ(At<std::uint32_t>(bytes, layer + 8), 210u) << path; // its z comes first
                // The layer's header takes 8 bytes and the header of its first inner frame another
                // 8. For a layer frame at byte 8, the inner tag is at 16, its size at 20 and the z
                // at 24.
                zs.push_back(At<float>(bytes, layer + 16));
            }
        pos += 8 + size;
    }
    return zs;
}

// Makes a job with parts named part0, part1 and so on. AddDefaultPart returns the index of the new
// part, which is used at once to fetch and name it.
std::unique_ptr<AI::Job> MakeAiJob(std::size_t parts)
{
    auto job = std::make_unique<AI::Job>();
    for (std::size_t i = 0; i < parts; ++i)
        job->GetPart(std::size_t(job->AddDefaultPart()))->Name = "part" + std::to_string(i);
    // A fixed seed keeps the random waits the same from run to run.
    job->SetDependencySeed(117);
    return job;
}
} // namespace

// Checks the written XML from outside, through XPath, so that a mistake shared by writer and
// reader cannot hide. A fresh job shows the defaults; a second, edited job shows rounding and
// which elements are left out.
TEST(AdditiveIndustriesDescription, XmllintSeesTheDialect)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    AI::Job fresh;
    std::string const path = WriteDescription(fresh, "ai-fresh");
    // With --noout, xmllint only parses, so status 0 means that the document is well formed.
    EXPECT_EQ(TrevTest::RunTool("xmllint --noout " + Quoted(path)).status, 0);
    EXPECT_EQ(XPath(path, "name(/*)"), "AIJob");
    // Compares names by position, because the order of the root's children is part of what is
    // tested.
    EXPECT_EQ(XPath(path, "concat(name(/*/*[1]),',',name(/*/*[2]),',',name(/*/*[3]),',',name(/*/*[4]))"),
              "ProcessSteps,Summary,FileInfo,Parts");
    // Validate() has given the job a general info by now, yet this dialect writes none.
    EXPECT_EQ(XPath(path, "count(/*/GeneralInfo)"), "0");
    EXPECT_EQ(XPath(path, "concat(/*/FileInfo/Version/Major,',',/*/FileInfo/Version/Minor)"), "-1,-1");
    // The count is needed because XPath gives an empty string for a missing element as well as for
    // an empty one; the 1 shows that When is present but empty.
    EXPECT_EQ(XPath(path, "concat(/*/FileInfo/Written/By,'|',/*/FileInfo/Written/When,'|',"
                          "count(/*/FileInfo/Written/When))"),
              "Administrator||1");
    EXPECT_EQ(XPath(path, "concat(name(/*/Parts/*[1]),'=',/*/Parts/Count)"), "Count=0");
    // Two counts, so that an extra element or one that is not 0.000 shows up: six dimensions exist
    // and all six are zero.
    EXPECT_EQ(
        XPath(path, "concat(count(/*/Summary/Dimensions/*),',',count(/*/Summary/Dimensions/*[.='0.000']))"),
        "6,6");
    EXPECT_EQ(XPath(path, "concat(//Manufacturing/OxygenLevel,',',//Manufacturing/RelativePressure,',',"
                          "//Manufacturing/InertGasFlowRate,',',//HeatTreatment/OxygenLevel,',',"
                          "//Manufacturing/AutoStartAllowed,',',//Manufacturing/CalibrationEnabled)"),
              "0.0001,0.001,0.1,0.0001,true,false");
    EXPECT_EQ(XPath(path, "concat(/*/Summary/BuildPlate/ID,',',/*/Summary/Material/Type)"),
              "0,Default Material Type");

    AI::Job job;
    AI::Job::Summary summary;
    // Has more decimals than the file keeps: 12.3456 is expected back as 12.346.
    summary.Mass = 12.3456;
    // -1 leaves the ID element out, whereas the fresh job above writes its default of 0.
    summary.BuildPlateID = -1;
    job.SetSummary(summary);
    AI::Job::FileInfo info;
    info.WrittenWhen = std::time_t(1767052800); // 2025-12-30 00:00:00 UTC
    job.SetFileInfo(info);
    job.AddDefaultPart();
    AI::ParameterSet& a = *boost::dynamic_pointer_cast<AI::ParameterSet>(
        job.GetParameterSets()[std::size_t(job.AddDefaultParameterSet())]);
    // Only power and name are set; the focus keeps its default, so its element must be missing
    // below.
    a.LaserPower = 200;
    a.Name = "a";
    // The second set stays untouched. It must appear without a Name and with ID 1, its position
    // counted from 0.
    job.AddDefaultParameterSet();
    std::string const edited = WriteDescription(job, "ai-edited");
    EXPECT_EQ(XPath(edited, "string(/*/Summary/Mass)"), "12.346");
    EXPECT_EQ(XPath(edited, "count(/*/Summary/BuildPlate/ID)"), "0");
    EXPECT_EQ(XPath(edited, "string(/*/FileInfo/Written/When)"), "2025-12-30T00:00:00");
    EXPECT_EQ(XPath(edited, "concat(/*/Parts/Count,',',name(/*/Parts/Part/*[1]))"), "1,LaserIndex");
    EXPECT_EQ(XPath(edited, "concat(count(//ParameterSet[1]/LaserFocus),',',//ParameterSet[1]/LaserPower,',',"
                            "//ParameterSet[1]/Name)"),
              "0,200.0,a");
    EXPECT_EQ(XPath(edited, "concat(count(//ParameterSet[2]/Name),',',//ParameterSet[2]/ID)"), "0,1");
}

// Round trip through the file. The switches are set against their defaults, for example
// AutoStartAllowed to false and CalibrationEnabled to true, so a field lost on the way comes back
// as its default and fails the comparison.
TEST(AdditiveIndustriesDescription, ReadsBackWhatItWrote)
{
    AI::Job job;
    AI::Job::ProcessSteps steps;
    steps.Manufacturing.Order = "M-7";
    steps.Manufacturing.AutoStartAllowed = false;
    steps.Manufacturing.OxygenLevel = 0.0123;
    steps.Manufacturing.RecoatingSpeed = 80;
    steps.Manufacturing.CalibrationEnabled = true;
    steps.Manufacturing.JobDuration = 3600;
    steps.Manufacturing.RelativePressure = 1.25;
    steps.Manufacturing.InertGasFlowRate = 3.5;
    steps.Manufacturing.BuildPlateTemperature = 80.5;
    steps.Manufacturing.RecoatNumberOfSwipes = 2;
    steps.Manufacturing.PowderBedInspectionEnabled = true;
    steps.Manufacturing.ExtractionRecipeId = 17;
    steps.HeatTreatment.Order = "H-2";
    steps.HeatTreatment.RecipeId = 9;
    steps.HeatTreatment.AutoStartAllowed = false;
    steps.HeatTreatment.OxygenLevel = 0.02;
    job.SetProcessSteps(steps);
    AI::Job::Summary summary;
    summary.JobID = "J";
    summary.MaterialType = "AlSi10Mg";
    summary.BuildPlateType = "Steel";
    summary.BuildPlateID = 4;
    summary.CenterOfGravity = {1.5, -2.5, 3.0};
    summary.Mass = 2.25;
    summary.PowderRequired = true;
    summary.NumberOfLayers = 120;
    summary.Dimensions.Xmin = -10000;
    summary.Dimensions.Xmax = 25000;
    summary.Dimensions.Zmax = 8000;
    job.SetSummary(summary);
    AI::Job::FileInfo info;
    info.Major = 3;
    job.SetFileInfo(info);
    job.GetPart(std::size_t(job.AddDefaultPart()))->LaserIndex = 2;
    // The three sets cover different mixes of optional values: the first has only a name, the
    // second only a power of 200, the third only a focus of 0.5. The speeds 800, 801 and 802 tell
    // them apart after reading.
    for (int i = 0; i < 3; ++i)
    {
        auto& set = *boost::dynamic_pointer_cast<AI::ParameterSet>(
            job.GetParameterSets()[std::size_t(job.AddDefaultParameterSet())]);
        // Chosen unlike the positions 0 to 2, so the check on the third set can show which of the
        // two numbers is stored.
        set.ID = 40 + i;
        set.LaserSpeed = 800 + i;
        set.LaserFocus = i == 2 ? 0.5 : -1.0;
        set.LaserPower = i == 1 ? 200.0 : -1.0;
        set.Name = i == 0 ? "first" : "";
    }
    std::string const path = WriteDescription(job, "ai-back");
    AI::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    EXPECT_TRUE(back.GetProcessSteps() == steps);
    AI::Job::Summary const& s = back.GetSummary();
    EXPECT_EQ(s.JobID, "J");
    EXPECT_EQ(s.MaterialType, "AlSi10Mg");
    EXPECT_EQ(s.BuildPlateType, "Steel");
    EXPECT_EQ(s.BuildPlateID, 4);
    EXPECT_EQ(s.CenterOfGravity.Y, -2.5);
    EXPECT_EQ(s.Mass, 2.25);
    EXPECT_TRUE(s.PowderRequired);
    EXPECT_EQ(s.NumberOfLayers, 120);
    EXPECT_EQ(s.Dimensions.Xmin, -10000);
    EXPECT_EQ(s.Dimensions.Xmax, 25000);
    EXPECT_EQ(s.Dimensions.Zmax, 8000);
    EXPECT_EQ(back.GetFileInfo().Major, -1); // not read back
    ASSERT_EQ(back.GetParts().size(), 1u);
    EXPECT_EQ(back.GetPart(0)->LaserIndex, 2);
    ASSERT_EQ(back.GetNumParameterSets(), 3u);
    // A reference cast throws std::bad_cast if the reader made another kind of set, so a wrong
    // type cannot pass unnoticed.
    auto const& third = dynamic_cast<AI::ParameterSet const&>(*back.GetParameterSets()[2]);
    EXPECT_EQ(third.ID, 2u); // the position, not the ID member
    EXPECT_EQ(third.LaserSpeed, 802.0);
    EXPECT_EQ(third.LaserFocus, 0.5);
    auto const& first = dynamic_cast<AI::ParameterSet const&>(*back.GetParameterSets()[0]);
    // -1 means not set: nothing was written for it, and the reader leaves the default in place.
    EXPECT_EQ(first.LaserFocus, -1.0);
    EXPECT_EQ(first.LaserPower, -1.0);
    EXPECT_EQ(first.Name, "first");
    auto const& second = dynamic_cast<AI::ParameterSet const&>(*back.GetParameterSets()[1]);
    EXPECT_EQ(second.LaserPower, 200.0);
    EXPECT_EQ(second.Name, "");
}

// A Type element occurs under both the build plate and the material. Changing only the plate's
// text shows that the reader goes by the enclosing element: the material must keep its own value.
TEST(AdditiveIndustriesDescription, ContainersDecideWhereATypeGoes)
{
    AI::Job job;
    std::string const path = WriteDescription(job, "ai-type");
    std::string text = ReadText(path);
    std::string const plate = "<Type>Default Build Plate Type</Type>";
    // Without this stop, a missing text would make find return npos and replace throw.
    ASSERT_NE(text.find(plate), std::string::npos);
    text.replace(text.find(plate), plate.size(), "<Type>Titanium</Type>");
    WriteText(path, text);
    AI::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    EXPECT_EQ(back.GetSummary().BuildPlateType, "Titanium");
    EXPECT_EQ(back.GetSummary().MaterialType, "Default Material Type");
}

// Compare answers -1 only when the left set comes first, so two sets count as the same when
// neither direction gives -1.
TEST(AdditiveIndustriesJob, ParameterSetsEqualInTheirKeysAreTheSameSet)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    AI::ParameterSet a, b, c, d;
    a.ID = b.ID = 3;
    a.Name = b.Name = "n";
    a.LaserSpeed = b.LaserSpeed = 500;
    EXPECT_NE(a.Compare(b), -1);
    EXPECT_NE(b.Compare(a), -1);
    // ID is the first key, so 2 against 3 decides although c has neither the name nor the speed of
    // a.
    c.ID = 2;
    EXPECT_EQ(c.Compare(a), -1);
    EXPECT_NE(a.Compare(c), -1);
    // NaN orders after every number, and two NaN sets are the same set.
    c = a;
    d = a;
    // Both copies of a now have NaN as power, the last key. They must sort after a, whose power is
    // a number, and neither may come before the other.
    c.LaserPower = nan;
    d.LaserPower = nan;
    EXPECT_EQ(a.Compare(c), -1);
    EXPECT_NE(c.Compare(a), -1);
    EXPECT_NE(c.Compare(d), -1);
    EXPECT_NE(d.Compare(c), -1);
}

// The keys order in turn: ID, name, focus, speed, power; the first that differs decides, and the answer is
// -1 or 1, never anything else.
TEST(AdditiveIndustriesJob, ValidatingGivesTheJobItsGeneralInfo)
{
    AI::Job job;
    // A new job has no general info; the call to Validate() below is what creates it.
    EXPECT_FALSE(job.GetGeneralInfoIfAny());
    job.Validate();
    EXPECT_TRUE(job.GetGeneralInfoIfAny());
    // Goes through a const reference so that the const GetGeneralInfo() is the one called.
    EXPECT_TRUE(static_cast<AI::Job const&>(job).GetGeneralInfo());
}

// Each row changes a copy of one base set so that it sorts later, and both directions are checked.
// The last two rows pull two keys apart to show which one is asked first.
TEST(AdditiveIndustriesJob, ParameterSetsOrderByEachKeyInItsTurn)
{
    struct Row
    {
        char const* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*later)(AI::ParameterSet&); // makes the second set order after the first
    };
    std::vector<Row> const rows = {
        {"ID", [](AI::ParameterSet& s) { s.ID = 4; }},
        {"name", [](AI::ParameterSet& s) { s.Name = "o"; }},
        {"focus", [](AI::ParameterSet& s) { s.LaserFocus = 2; }},
        {"speed", [](AI::ParameterSet& s) { s.LaserSpeed = 600; }},
        {"power", [](AI::ParameterSet& s) { s.LaserPower = 300; }},
        {"focus before speed",
         [](AI::ParameterSet& s) {
             // Focus rises from 1 to 2 while speed falls from 500 to 100. If speed were compared
             // first, the answer would turn round.
             s.LaserFocus = 2;
             s.LaserSpeed = 100;
         }},
        {"speed before power",
         [](AI::ParameterSet& s) {
             // The same idea one key further: speed rises from 500 to 600 while power falls from
             // 200 to 100.
             s.LaserSpeed = 600;
             s.LaserPower = 100;
         }},
    };
    for (Row const& row : rows)
    {
        AI::ParameterSet a;
        a.ID = 3;
        a.Name = "n";
        a.LaserFocus = 1;
        a.LaserSpeed = 500;
        a.LaserPower = 200;
        AI::ParameterSet b = a;
        row.later(b);
        EXPECT_EQ(a.Compare(b), -1) << row.what;
        EXPECT_EQ(b.Compare(a), 1) << row.what;
    }
    AI::ParameterSet same;
    // Equal sets give 1 and not 0, so a caller must test for -1 and must not read 1 as proof of a
    // difference.
    EXPECT_EQ(same.Compare(AI::ParameterSet()), 1);
}

// One stack drives the whole writer: a mixed layer, an empty one and one with a block that has no
// part. The checks go from the job in memory to the binary files, the XML and a job read back, and
// end with a second job that has no registration.
TEST(AdditiveIndustriesSlices, LayersIdsDependenciesAndModes)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& a = *stack->AddSlicePosition(500);
    Tag(AddContour(a, Square(0, 0, 5000))->GetTypeInfo(), e2DSliceVectorTypeBorder, 0);
    M2DSliceVectorBlock* up = Block(a, e2DSliceVectorTypeHatchingUp, 2, 0);
    // The flag alone is not enough for vector mode; part 2 must also be registered for up-facing
    // hatches, which happens below.
    up->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
    Block(a, e2DSliceVectorTypeHatching, 1, 1000);
    Block(a, e2DSliceVectorTypeBorder, 2, 2000);
    stack->AddSlicePosition(1000); // no data items: an empty layer
    M2DSlice& c = *stack->AddSlicePosition(1500);
    Block(c, e2DSliceVectorTypeHatching, -1, 3000);
    Block(c, e2DSliceVectorTypeHatching, 0, 4000);

    auto job = MakeAiJob(3);
    // Registers part 2 for up-facing hatches but not for down-facing ones.
    job->SetIsVectorSequence(2, true, false);
    std::string const path = JobFolder("ai-slices") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    auto const& layers = job->GetLayers().Layers;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(layers[1]->DataBlocks.empty());
    EXPECT_EQ(layers[1]->Z, 1000);
    // Every binary file holds every layer, the empty one included, each with its z.
    ASSERT_EQ(job->GetBinaries().size(), 3u);
    for (auto const& file : job->GetBinaries())
    {
        std::vector<float> const zs = LayerZs(file->Path);
        ASSERT_EQ(zs.size(), 3u) << file->Path;
        // The slices lie at 500, 1000 and 1500, so the stored heights must be in the ratio 1 : 2 :
        // 3. Comparing ratios keeps the test independent of the unit used in the file.
        EXPECT_FLOAT_EQ(zs[1], zs[0] * 2) << file->Path;
        EXPECT_FLOAT_EQ(zs[2], zs[0] * 3) << file->Path;
        // Rules out heights that are all zero, for which both ratio checks would hold.
        EXPECT_GT(zs[0], 0) << file->Path;
    }
    // Runs on across the layers: IDs do not start again at 0 in a new layer, and the empty layer
    // uses none up.
    std::int64_t expected = 0;
    for (auto const& layer : layers)
        for (auto const& b : layer->DataBlocks)
        {
            EXPECT_EQ(b.ID, expected);
            // The very first block has nothing before it to wait for. Each later one waits for
            // exactly one block, with an ID from 0 up to its own ID minus 1.
            if (expected == 0)
                EXPECT_TRUE(b.Timing.Dependencies.empty());
            else
            {
                ASSERT_EQ(b.Timing.Dependencies.size(), 1u);
                EXPECT_LT(b.Timing.Dependencies[0].ID, expected);
                EXPECT_GE(b.Timing.Dependencies[0].ID, 0);
                EXPECT_EQ(b.Timing.Dependencies[0].StartMode, TrevAM::BuildJob::DataBlockTiming::eWait);
            }
            ++expected;
        }
    // Block 1 has only block 0 to choose from, so this result does not depend on the seed.
    EXPECT_EQ(layers[0]->DataBlocks.at(1).Timing.Dependencies.at(0).ID, 0);
    // The binary type of each block: the registered up-facing hatch of part 2 as vectors, the others as
    // chains, the contour a polygon.
    if (TrevTest::HaveTool("xmllint"))
    {
        std::string types;
        // XPath counts positions from 1. The blocks keep the order in which they were added:
        // contour, up-facing hatch, plain hatch, border.
        for (int i = 1; i <= 4; ++i)
            types += XPath(path, "string(//Layer[1]/DataBlock[" + std::to_string(i) + "]/Bin/@type)") + ",";
        EXPECT_EQ(types, "Polygon,Vectors,Chains,Chains,");
        // A block without a model has no Part reference and lands in file 0.
        EXPECT_EQ(XPath(path, "concat(count(//Layer[3]/DataBlock[1]/References/Part),',',"
                              "//Layer[3]/DataBlock[1]/Bin/FileID)"),
                  "0,0");
        EXPECT_EQ(XPath(path, "string(//Layer[3]/DataBlock[1]/Timing/Dep/StartMode)"), "wait");
    }
    // The layers' summaries fill the layers, not the job's summary.
    AI::Job back;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetLayers().Layers.size(), 3u);
    EXPECT_GT(back.GetLayers().Layers[0]->LayerSummary.MarkDistance, 0);
    // The layers carry summaries of their own; default values here show that reading them did not
    // spill over into the job's summary.
    EXPECT_EQ(back.GetSummary().JobName, "Default Job Name");
    EXPECT_EQ(back.GetSummary().Mass, 0.0);
    // Without registration the same hatch is chains.
    auto plain = MakeAiJob(3);
    // Overwrites the files of the first job, so the checks that read those files have to come
    // before this call. The first job's layers stay in memory for the comparison below.
    ASSERT_TRUE(CreateJobFileAndBinaries(*plain, *stack, path, true, &error)) << error;
    EXPECT_EQ(plain->GetLayers().Layers[0]->DataBlocks.at(1).VectorMode, 1);
    EXPECT_EQ(job->GetLayers().Layers[0]->DataBlocks.at(1).VectorMode, 0);
}

// The slice holds a contour, two hatch blocks and a point set, but only the two blocks that the
// operator returns become data blocks, in the order it gives them.
TEST(AdditiveIndustriesSlices, TheSortingOperatorChoosesTheVectorBlocks)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& a = *stack->AddSlicePosition(500);
    AddContour(a, Square(0, 0, 5000), 0);
    Block(a, e2DSliceVectorTypeHatching, 0, 0);
    Block(a, e2DSliceVectorTypeHatching, 1, 1000);
    AddPoints(a, {{3, 4}}, 0);
    auto job = MakeAiJob(2);
    job->SetSorting(std::make_shared<ReverseSort>());
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, JobFolder("ai-sort") + "/job.xml", true, &error))
        << error;
    auto const& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
    ASSERT_EQ(blocks.size(), 2u);
    // The hatch added last started at x = 1000 and belongs to part 1, so after the reversal it
    // must come first.
    EXPECT_EQ(blocks[0].BlockSummary.XMin, 1000);
    EXPECT_EQ(blocks[1].BlockSummary.XMin, 0);
    EXPECT_EQ(blocks[0].Refs.Part, 1);
    EXPECT_EQ(blocks[1].BinaryRef.FileID, 0);
}

// Writes 20 layers of 1000 blocks, which makes 20000, and leaves the statistics on the chosen
// dependencies to a Python script.
TEST(AdditiveIndustriesSlices, DependenciesAreUniformOverTheEarlierBlocks)
{
    if (Python().empty())
        GTEST_SKIP() << "python3 is missing";
    auto stack = std::make_unique<M2DSliceStack>();
    for (long layer = 0; layer < 20; ++layer)
    {
        M2DSlice& s = *stack->AddSlicePosition(500 * (layer + 1));
        // Each block is a single vector 5 long, placed 10 further along x than the one before it.
        for (long i = 0; i < 1000; ++i)
            AddVectors(s, {{i * 10, 0, i * 10 + 5, 0}}, 0);
    }
    auto job = MakeAiJob(1);
    std::string const path = JobFolder("ai-uniform") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    auto const result =
        TrevTest::RunTool(Python() + " " + Quoted(JobTestScript("uniformdeps.py")) + " " + Quoted(path));
    ASSERT_EQ(result.status, 0) << result.output;
    // The script's output is cut at " p=", which separates the exact counts from the p-value
    // parsed next.
    EXPECT_EQ(result.output.substr(0, result.output.find(" p=")), "blocks=20000 bad=0");
    double const p = std::stod(result.output.substr(result.output.find("p=") + 2));
    // A small p-value speaks against a uniform choice. Even a uniform choice would fall below 0.01
    // about once in a hundred draws, so the fixed seed keeps the outcome from changing between
    // runs.
    EXPECT_GT(p, 0.01) << result.output;
}

// A true value is "1", "true" or "yes" in any case; any other text is false. An empty text element
// empties a text value.
TEST(AdditiveIndustriesDescription, TextsOfTruthAndEmptyTextsAreReadAsWritten)
{
    AI::Job job;
    std::string const path = WriteDescription(job, "ai-bool");
    std::string const text = ReadText(path);
    std::string const powder = "<PowderRequired>false</PowderRequired>";
    std::string const id = "<JobID>Default Job ID</JobID>";
    ASSERT_NE(text.find(powder), std::string::npos);
    ASSERT_NE(text.find(id), std::string::npos);
    struct Row
    {
        char const* value;
        bool truth;
    };
    // The mixed-case rows show that case is ignored, and "yess" that the whole word must match and
    // not just its beginning.
    Row const rows[] = {{"1", true},      {"true", true}, {"TRUE", true}, {"yes", true},  {"Yes", true},
                        {"false", false}, {"no", false},  {"0", false},   {"yess", false}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.value);
        // Starts from the untouched text each time; after one replacement the searched elements
        // would no longer be found.
        std::string edited = text;
        edited.replace(edited.find(powder), powder.size(),
                       std::string("<PowderRequired>") + row.value + "</PowderRequired>");
        edited.replace(edited.find(id), id.size(), "<JobID></JobID>");
        WriteText(path, edited);
        AI::Job back;
        AI::Job::Summary start;
        // Starts from the opposite of the expected value, so a reader that skips the element
        // fails, and so does one that only ever sets true.
        start.PowderRequired = !row.truth;
        back.SetSummary(start);
        std::string error;
        ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
        EXPECT_EQ(back.GetSummary().PowderRequired, row.truth);
        // The summary starts with a default job ID, so an empty result proves that the empty
        // element overwrote it.
        EXPECT_EQ(back.GetSummary().JobID, "");
    }
}

// A laser value is set above -1: 0 and values between -1 and 0 are written and read back.
TEST(AdditiveIndustriesDescription, LaserValuesAboveMinusOneAreWritten)
{
    AI::Job job;
    auto& set = *boost::dynamic_pointer_cast<AI::ParameterSet>(
        job.GetParameterSets()[std::size_t(job.AddDefaultParameterSet())]);
    // The three values lie above the -1 that means not set, but not above 0. A writer that tested
    // for values above 0 would lose all of them, and they would come back as -1.
    set.LaserFocus = -0.5;
    set.LaserSpeed = 0.0;
    set.LaserPower = 0.0;
    std::string const path = WriteDescription(job, "ai-zero");
    AI::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetNumParameterSets(), 1u);
    auto const& read = dynamic_cast<AI::ParameterSet const&>(*back.GetParameterSets()[0]);
    EXPECT_EQ(read.LaserFocus, -0.5);
    EXPECT_EQ(read.LaserSpeed, 0.0);
    EXPECT_EQ(read.LaserPower, 0.0);
}
