// The InternalSLA job: recoating ranges, its description as xmllint sees it and read back, the parts'
// laser settings as block references, validation, and the vector types restored when reading slices.

#include "RuvoTestSupport.h"

#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/internalsla/JobSax.h"
#include "am/jobfile/internalsla/JobSlices.h"

#include <limits>

using namespace RuvoTest;
namespace SLA = TrevAM::InternalSLA;

namespace
{
std::string WriteDescription(SLA::Job& job, std::string const& name)
{
    std::string const path = JobFolder(name) + "/job.xml";
    job.Validate();
    EXPECT_TRUE(WriteBuildJob(job, path, true));
    return path;
}

SLA::ParameterSet& AddSet(SLA::Job& job, std::int32_t category)
{
    SLA::ParameterSet& set = *job.GetParameterSet(std::size_t(job.AddDefaultParameterSet()));
    set.Type = category;
    set.Name = SLA::CategoryToString(category);
    return set;
}

M2DSliceVectorBlock* Block(M2DSlice& s, e2DSliceVectorType type, long model, long x, bool support = false)
{
    M2DSliceVectorBlock* b = AddVectors(s, {{x, 0, x + 100, 0}, {x + 100, 0, x + 100, 100}});
    Tag(b->GetTypeInfo(), type, model);
    if (support)
        b->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    return b;
}

// Twelve sets: 0..4 spare Hatching, 5..12 one per category in category order (5 Border, ... 12 Support).
std::unique_ptr<SLA::Job> MakeSlaJob(std::size_t parts)
{
    auto job = std::make_unique<SLA::Job>();
    for (int i = 0; i < 5; ++i)
        AddSet(*job, SLA::CategoryHatching).OverCure = i;
    for (std::int32_t c = 0; c < SLA::CategoryCount; ++c)
        AddSet(*job, c);
    for (std::size_t i = 0; i < parts; ++i)
    {
        SLA::Part& part = *job->GetPart(std::size_t(job->AddDefaultPart()));
        part.Name = "part" + std::to_string(i);
        part.ProcessName = "proc";
        for (std::size_t c = 0; c < SLA::CategoryCount; ++c)
            part.LaserSettingsID[c] = std::int64_t(5 + c);
    }
    job->GetGeneralInfo()->BuildStyle = "Resin";
    return job;
}
} // namespace

TEST(InternalSlaJob, RecoatingRangeForHeight)
{
    SLA::RecoatingRanges ranges;
    ranges.Ranges.push_back(SLA::RecoatingRange{0, 10, 2});
    ranges.Ranges.push_back(SLA::RecoatingRange{5, 20, 3});
    ranges.Default.NumSweeps = 9;
    std::pair<float, int> const cases[] = {{7, 2},  {10, 3}, {19.5f, 3},
                                           {20, 9}, {-1, 9}, {std::numeric_limits<float>::quiet_NaN(), 9}};
    for (auto const& [height, sweeps] : cases)
        EXPECT_EQ(ranges.GetRangeForHeight(height).NumSweeps, sweeps) << height;
}

TEST(InternalSlaDescription, XmllintSeesTheDialect)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    SLA::Job fresh;
    std::string const path = WriteDescription(fresh, "sla-fresh");
    EXPECT_EQ(TrevTest::RunTool("xmllint --noout " + Quoted(path)).status, 0);
    EXPECT_EQ(XPath(path, "name(/*)"), "InternalSLAJob");
    EXPECT_EQ(XPath(path, "name(/*/*[last()])"), "Recoating");
    EXPECT_EQ(
        XPath(path,
              "concat(count(/*/Recoating/*),',',/*/Recoating/Default/Start,',',/*/Recoating/Default/End,"
              "',',/*/Recoating/Default/NumSweeps,',',/*/Recoating/Default/PreDipDelay,',',"
              "/*/Recoating/Default/DipDelay,',',/*/Recoating/Default/PostDipDelay)"),
        "1,0.0000000,1000.0000,1,0,0,0");

    auto job = MakeSlaJob(1);
    AddSet(*job, SLA::CategoryBorderAdditional).LaserFocus = -1;
    job->GetParameterSet(0)->Type = 42;
    std::string const full = WriteDescription(*job, "sla-full");
    EXPECT_EQ(XPath(full, "concat(name(/*/GeneralInfo/*[1]),'=',/*/GeneralInfo/BuildStyle)"),
              "BuildStyle=Resin");
    EXPECT_EQ(XPath(full,
                    "concat(count(//Part/ProcessInfo/Name),',',count(//Part/ProcessInfo/Name[.='proc']),',',"
                    "count(//Part/ProcessInfo/LaserSettingsID),',',//Part/ProcessInfo/LaserSettingsID[8])"),
              "8,8,8,12");
    EXPECT_EQ(XPath(full, "concat(name(//Part/BinaryInfo/preceding-sibling::*[1]),',',"
                          "name(//Part/BinaryInfo/following-sibling::*[1]))"),
              "Name,ProcessInfo");
    EXPECT_EQ(
        XPath(full,
              "concat(//ParameterSet[14]/Type,',',count(//ParameterSet[14]/LaserFocus),',',"
              "//ParameterSet[14]/LaserPower,',',//ParameterSet[14]/ID,',',//ParameterSet[1]/Type,'|')"),
        "BorderAdditional,0,100.0000,13,|");
}

TEST(InternalSlaDescription, ReadsBackWhatItWrote)
{
    auto job = MakeSlaJob(2);
    job->GetParameterSet(7)->Width = 0.25;
    job->GetPart(1)->LaserSettingsID[3] = -1;
    job->GetRecoatingRanges().Ranges.push_back(SLA::RecoatingRange{0, 10, 2, 1, 2, 3});
    std::string const path = WriteDescription(*job, "sla-back");
    // The category text of an unknown category reads as Border.
    std::string text = ReadText(path);
    std::string const hatching = "<Type>Hatching</Type>";
    text.replace(text.find(hatching), hatching.size(), "<Type>FillContour</Type>");
    WriteText(path, text);

    SLA::Job back;
    back.GetRecoatingRanges().Ranges.push_back(SLA::RecoatingRange{100, 200, 7});
    back.GetRecoatingRanges().Ranges.push_back(SLA::RecoatingRange{200, 300, 8});
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    auto const& ranges = back.GetRecoatingRanges().Ranges;
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].NumSweeps, 7);
    EXPECT_EQ(ranges[1].NumSweeps, 8);
    EXPECT_EQ(ranges[2].End, 10.0f);
    EXPECT_EQ(ranges[2].PostDipDelay, 3);
    EXPECT_EQ(back.GetGeneralInfo()->BuildStyle, "Resin");
    ASSERT_EQ(back.GetNumParameterSets(), 13u);
    EXPECT_EQ(back.GetParameterSet(0)->Type, SLA::CategoryBorder);
    EXPECT_EQ(back.GetParameterSet(8)->Type, SLA::CategoryBorderAdditional);
    EXPECT_EQ(back.GetParameterSet(7)->Width, 0.25);
    ASSERT_EQ(back.GetParts().size(), 2u);
    SLA::Part const& part = *back.GetPart(1);
    EXPECT_EQ(part.ProcessName, "proc");
    EXPECT_EQ(part.BinaryId, 0); // no binaries were made for this description
    EXPECT_EQ(part.LaserSettingsID, (std::array<std::int64_t, 8>{5, 6, 7, -1, 9, 10, 11, 12}));
}

TEST(InternalSlaDescription, DamagedValuesFailWithAReason)
{
    auto job = MakeSlaJob(1);
    std::string const good = ReadText(WriteDescription(*job, "sla-damage"));
    struct Case
    {
        char const* name;
        std::string from, to, reason;
    };
    Case const cases[] = {
        {"NaN over-cure", "<OverCure>0.0000", "<OverCure>nan", "OverCure"},
        {"infinite power", "<LaserPower>100.0000", "<LaserPower>-inf", "LaserPower"},
        {"ninth laser setting", "</ProcessInfo>", "<LaserSettingsID>1</LaserSettingsID></ProcessInfo>",
         "LaserSettingsID"},
        {"unparsable binary ID", "<BinaryId>0", "<BinaryId>zero", "BinaryId"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = good;
        ASSERT_NE(text.find(c.from), std::string::npos);
        text.replace(text.find(c.from), c.from.size(), c.to);
        std::string const path = JobFolder("sla-damage") + "/edited.xml";
        WriteText(path, text);
        SLA::Job back;
        std::string error;
        EXPECT_FALSE(ReadBuildJob(back, path, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(InternalSlaSlices, LaserSettingsGiveTheReferencesAndValidationTheBinaryIds)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    Block(s, e2DSliceVectorTypeBorderDown, 0, 0);
    Block(s, e2DSliceVectorTypeBorderAdditionalOutside, 0, 1000);
    Block(s, e2DSliceVectorTypeHatching, 1, 2000, true);
    Block(s, e2DSliceVectorTypeHatchingBorder, 1, 3000);
    Block(s, e2DSliceVectorTypeHatching, -1, 4000);
    stack->AddSlicePosition(1000);
    auto job = MakeSlaJob(2);
    job->GetPart(0)->Dimensions.Xmax = 10;
    job->GetPart(1)->Dimensions.Xmin = -5;
    job->GetPart(1)->Dimensions.Ymax = 20;
    std::string const path = JobFolder("sla-slices") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    auto const& layers = job->GetLayers().Layers;
    ASSERT_EQ(layers.size(), 2u); // the empty slice index is a layer too
    std::vector<std::int64_t> process, files;
    for (auto const& b : layers[0]->DataBlocks)
    {
        process.push_back(b.Refs.Process);
        files.push_back(b.BinaryRef.FileID);
        EXPECT_EQ(b.VectorMode, 1);
    }
    EXPECT_EQ(process, (std::vector<std::int64_t>{6, 8, 12, -1, -1}));
    EXPECT_EQ(files, (std::vector<std::int64_t>{0, 0, 1, 1, 0}));
    EXPECT_EQ(job->GetPart(1)->BinaryId, 1);
    EXPECT_EQ(job->GetBinaries().at(1)->Name, "part1.bin");
    auto const& box = job->GetGeneralInfo()->JobDimensions;
    EXPECT_EQ((std::vector<std::int64_t>{box.Xmin, box.Xmax, box.Ymax}),
              (std::vector<std::int64_t>{-5, 10, 20}));
    if (TrevTest::HaveTool("xmllint"))
        EXPECT_EQ(XPath(path, "concat(count(//Layer[1]/DataBlock/Bin[@type='Chains']),',',"
                              "//Parts/Part[2]/BinaryInfo/BinaryId)"),
                  "5,1");
}

TEST(InternalSlaSlices, ReadingRestoresTheVectorTypes)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    Block(s, e2DSliceVectorTypeBorderDown, 0, 0);
    Block(s, e2DSliceVectorTypeBorderAdditionalOutside, 0, 1000);
    Block(s, e2DSliceVectorTypeHatching, 1, 2000, true);
    Block(s, e2DSliceVectorTypeHatchingBorder, 1, 3000); // no category: no set, type kept
    AddContour(s, Square(0, 0, 5000), 0);
    auto job = MakeSlaJob(2);
    std::string const path = JobFolder("sla-read") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    TrevAM::BuildJob::JobFromFile source(path, std::make_unique<SLA::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack back;
    ASSERT_TRUE(source.ConvertToSliceStack(back)) << source.GetError();
    ASSERT_EQ(back.GetNumSlices(), 1u);
    std::vector<std::int32_t> types;
    std::vector<bool> support;
    std::vector<std::int64_t> models;
    for (M2DSliceVectorBlock const* b = back.GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
    {
        types.push_back(b->GetTypeInfo().GetTypeID());
        support.push_back(b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
        models.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel));
    }
    // Sets of categories 1 and 3 give BorderDown and BorderAdditional; the support set flags the block.
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], e2DSliceVectorTypeBorderDown);
    EXPECT_EQ(types[1], e2DSliceVectorTypeBorderAdditional);
    EXPECT_TRUE(support[2]);
    EXPECT_FALSE(support[0]);
    EXPECT_EQ(models, (std::vector<std::int64_t>{0, 0, 1, models[3]}));

    // A Process past the sets fails the read with a reason.
    std::string text = ReadText(path);
    std::string const ref = "<Process>6</Process>";
    ASSERT_NE(text.find(ref), std::string::npos);
    text.replace(text.find(ref), ref.size(), "<Process>99</Process>");
    WriteText(path, text);
    TrevAM::BuildJob::JobFromFile damaged(path, std::make_unique<SLA::Job>());
    ASSERT_TRUE(damaged._Initialize()) << damaged.GetError();
    M2DSliceStack none;
    EXPECT_FALSE(damaged.ConvertToSliceStack(none));
    EXPECT_NE(damaged.GetError().find("parameter set"), std::string::npos) << damaged.GetError();
}

TEST(InternalSlaJob, ParameterSetOrder)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    SLA::ParameterSet a, b;
    a.Name = "a";
    b.Name = "b";
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    b.Name = "a";
    b.Width = nan;
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    a.Width = nan;
    // Equal in all six: the interface decides, and never answers -1 both ways.
    EXPECT_FALSE(a.Compare(b) == -1 && b.Compare(a) == -1);
    // A set of another family is ordered by the interface too, which never answers -1.
    TrevAM::BuildJob::ParameterSet generic;
    generic.Name = "z";
    EXPECT_NE(a.Compare(generic), -1);
}

TEST(InternalSlaJob, TheFirstDifferingMemberDecidesTheOrder)
{
    // Each row: "first" has the smaller value of an earlier member and the greater of every later one.
    struct Row
    {
        char const* what;
        void (*first)(SLA::ParameterSet&);
    };
    Row const rows[] = {
        {"name before the type",
         [](SLA::ParameterSet& s) {
             s.Name = "";
             s.Type = 7;
             s.OverCure = s.Width = s.LaserPower = s.LaserFocus = 1e9;
         }},
        {"type before the over-cure",
         [](SLA::ParameterSet& s) {
             s.Type = -1;
             s.OverCure = s.Width = s.LaserPower = s.LaserFocus = 1e9;
         }},
        {"over-cure before the width",
         [](SLA::ParameterSet& s) {
             s.OverCure = -1;
             s.Width = s.LaserPower = s.LaserFocus = 1e9;
         }},
        {"width before the power",
         [](SLA::ParameterSet& s) {
             s.Width = -1;
             s.LaserPower = s.LaserFocus = 1e9;
         }},
        {"power before the focus",
         [](SLA::ParameterSet& s) {
             s.LaserPower = 99;
             s.LaserFocus = 1e9;
         }},
        {"focus", [](SLA::ParameterSet& s) { s.LaserFocus = 0.05; }},
    };
    for (Row const& row : rows)
    {
        SLA::ParameterSet a, b;
        a.Name = b.Name = "n";
        row.first(a);
        EXPECT_EQ(a.Compare(b), -1) << row.what;
        EXPECT_EQ(b.Compare(a), 1) << row.what;
    }
}

TEST(InternalSlaDescription, PowerAndFocusOfMinusOneAreLeftOut)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    SLA::Job job;
    AddSet(job, SLA::CategoryHatching).LaserPower = -1;
    AddSet(job, SLA::CategoryBorder).LaserFocus = -1;
    std::string const path = WriteDescription(job, "sla-minus-one");
    EXPECT_EQ(XPath(path, "concat(count(//ParameterSet[1]/LaserPower),count(//ParameterSet[1]/LaserFocus),"
                          "count(//ParameterSet[2]/LaserPower),count(//ParameterSet[2]/LaserFocus))"),
              "0110");
    SLA::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    EXPECT_EQ(back.GetParameterSet(0)->LaserPower, 100.0);
    EXPECT_EQ(back.GetParameterSet(1)->LaserFocus, 0.1);
}

TEST(InternalSlaSlices, EveryTypeTakesTheSetOfItsCategoryAndReadsBackAsTheCategorysType)
{
    struct Row
    {
        e2DSliceVectorType written;
        std::int64_t process; // the part uses set 5 + category
        e2DSliceVectorType read;
    };
    Row const rows[] = {
        {e2DSliceVectorTypeBorder, 5, e2DSliceVectorTypeBorder},
        {e2DSliceVectorTypeBorderDown, 6, e2DSliceVectorTypeBorderDown},
        {e2DSliceVectorTypeBorderUp, 7, e2DSliceVectorTypeBorderUp},
        {e2DSliceVectorTypeBorderAdditional, 8, e2DSliceVectorTypeBorderAdditional},
        {e2DSliceVectorTypeBorderAdditionalOutside, 8, e2DSliceVectorTypeBorderAdditional},
        {e2DSliceVectorTypeHatching, 9, e2DSliceVectorTypeHatching},
        {e2DSliceVectorTypeHatchingDown, 10, e2DSliceVectorTypeHatchingDown},
        {e2DSliceVectorTypeHatchingUp, 11, e2DSliceVectorTypeHatchingUp},
        // Without a category a block names no set, and the binary file carries no type to restore.
        {e2DSliceVectorTypeGeneral, -1, e2DSliceVectorTypeGeneral},
        {e2DSliceVectorTypeHatchingUpBorder, -1, e2DSliceVectorTypeGeneral},
    };
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    for (std::size_t i = 0; i < std::size(rows); ++i)
        Block(s, rows[i].written, 0, long(i) * 1000);
    auto job = MakeSlaJob(1);
    std::string const path = JobFolder("sla-categories") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    auto const& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
    ASSERT_EQ(blocks.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(blocks[i].Refs.Process, rows[i].process) << rows[i].written;

    TrevAM::BuildJob::JobFromFile source(path, std::make_unique<SLA::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack back;
    ASSERT_TRUE(source.ConvertToSliceStack(back)) << source.GetError();
    std::vector<std::int32_t> types;
    for (M2DSliceVectorBlock const* b = back.GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
        types.push_back(b->GetTypeInfo().GetTypeID());
    ASSERT_EQ(types.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(types[i], rows[i].read) << rows[i].written;
}
