// The RUVO job description as xmllint and python3 see it, its read-back, and damaged descriptions.

#include "RuvoTestSupport.h"

using namespace RuvoTest;

namespace
{
// Two layers (z 500 and 1000) of part 0's hatching and border blocks in fields 0 and 1, and part 1's
// border contour.
std::unique_ptr<M2DSliceStack> MakeStack()
{
    auto stack = std::make_unique<M2DSliceStack>();
    for (long z : {500L, 1000L})
    {
        // The order of the three additions fixes the block order the tests rely on. In both
        // layers, part 1's contour becomes block 0, part 0's hatching block 1 and part 0's border
        // vectors block 2.
        M2DSlice& s = *stack->AddSlicePosition(z);
        Tag(AddContour(s, Square(10000, 10000, 5000))->GetTypeInfo(), e2DSliceVectorTypeBorder, 1);
        Tag(AddVectors(s, {{0, 0, 100, 0}, {100, 0, 100, 100}})->GetTypeInfo(), e2DSliceVectorTypeHatching, 0,
            0);
        Tag(AddVectors(s, {{20000, 0, 20100, 0}})->GetTypeInfo(), e2DSliceVectorTypeBorder, 0, 1);
    }
    return stack;
}

std::unique_ptr<R::Job> WriteJob(std::string const& path)
{
    // The description is written twice. The first call makes the binaries and fills the job's
    // layers from the stack, and the second overwrites job.xml once the timing below is set. The
    // returned job therefore matches the file, and tests can use it as the yardstick for what they
    // read back.
    auto stack = MakeStack();
    auto job = MakeRuvoJob(2);
    // Lengths are whole units of 1/10000 mm, so 500 appears in the file as 0.0500.
    job->GetLayers().LayerThickness = 500;
    std::string error;
    EXPECT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    // Timing the writer never makes by itself, to see its forms.
    auto& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
    // Blocks 1 and 2 get different delays so that both number forms show: 0.5 is written as 0.500
    // and 1500 as 1.50e+03, three significant digits either way.
    blocks.at(1).Timing.StartDelay = 0.5;
    // The ID 7 lies past the blocks of this job, whose second layer starts at ID 3. A dependency
    // is thus written and read as a plain number, without a block to match it.
    blocks.at(1).Timing.Dependencies.emplace_back(7, TrevAM::BuildJob::DataBlockTiming::eStart);
    blocks.at(2).Timing.EndDelay = 1500;
    EXPECT_TRUE(WriteBuildJob(*job, path, true));
    return job;
}

// Runs python3 on a script that reads the description with xml.etree; answers its output.
std::string Etree(std::string const& file, std::string const& body)
{
    // With -c, sys.argv[0] is "-c" itself, so the description's path arrives as argv[1]. The body
    // that follows finds the root element in r.
    std::string const script =
        "import sys, xml.etree.ElementTree as E\nr = E.parse(sys.argv[1]).getroot()\n" + body;
    auto const result = TrevTest::RunTool(Python() + " -c " + Quoted(script) + " " + Quoted(file));
    // A failed run answers a text that no expectation equals, so the comparison fails and shows
    // python's own message. On success the output keeps the newline of print, which is why the
    // expected strings end in \n.
    return result.status == 0 ? result.output : "<python failed: " + result.output + ">";
}
} // namespace

TEST(RuvoDescription, XmllintSeesTheDialect)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    std::string const folder = JobFolder("ruvo-xmllint");
    std::string const file = folder + "/job.xml";
    WriteJob(file);
    // With --noout xmllint just parses, so status 0 means the file is well-formed XML. The XPath
    // checks after it rest on that.
    EXPECT_EQ(TrevTest::RunTool("xmllint --noout " + Quoted(file)).status, 0);
    EXPECT_EQ(XPath(file, "name(/*)"), "BuildJob");
    EXPECT_EQ(XPath(file, "concat(/*/FileInfo/Version/Major,'.',/*/FileInfo/Version/Minor)"), "1.1");
    EXPECT_EQ(XPath(file, "string(/*/JobID)"), "J-116");
    EXPECT_EQ(XPath(file, "string(/*/ScanFields/ScanField[2]/Reference)"), "right");
    EXPECT_EQ(XPath(file, "string(/*/BinaryFiles/BinaryFile[2]/Name)"), "part1.bin");
    // Both binaries were really written, so their sizes are known and both entries carry a CRC
    // element. SmallJobEdgeCases shows the other case, where it is left out.
    EXPECT_EQ(XPath(file, "count(/*/BinaryFiles/BinaryFile/CRC/FileSize)"), "2");
    EXPECT_EQ(XPath(file, "string(/*/Parts/Part[2]/BinaryInfo/BinaryID)"), "1");
    // XPath counts from 1, so Layer[1]/DataBlock[2] is the block that WriteJob reached as
    // Layers.at(0)->DataBlocks.at(1).
    EXPECT_EQ(XPath(file, "string(//Layer[1]/DataBlock[2]/Timing/DependsOn/DataBlock/Reference)"), "7");
    EXPECT_EQ(XPath(file, "string(//Layer[1]/DataBlock[2]/Timing/DependsOn/DataBlock/StartMode)"), "start");
    // Checks the order inside a block: the first element after Timing has to be Binary.
    EXPECT_EQ(XPath(file, "name(//Layer[1]/DataBlock[2]/Timing/following-sibling::*[1])"), "Binary");
    // The storage type follows the geometry: the contour is stored as Polygon, the hatching as
    // Vectors.
    EXPECT_EQ(
        XPath(file, "concat(//Layer[1]/DataBlock[1]/Binary/@type,',',//Layer[1]/DataBlock[2]/Binary/@type)"),
        "Polygon,Vectors");
    // In the second layer, block 2 is part 0's hatching with parameter set 0, and block 3 is the
    // border with parameter set 1 in scan field 1. Joined with commas, that gives 0,0,1,1.
    EXPECT_EQ(XPath(file, "concat(//Layer[2]/DataBlock[2]/References/Part,',',"
                          "//Layer[2]/DataBlock[2]/References/ParameterSet,',',"
                          "//Layer[2]/DataBlock[3]/References/ParameterSet,',',"
                          "//Layer[2]/DataBlock[3]/References/ScanField)"),
              "0,0,1,1");
    // The job lists lasers, yet its blocks refer to none, and the element is then missing
    // altogether.
    EXPECT_EQ(XPath(file, "count(//References/Laser)"), "0");
    // Block IDs run on across layers instead of starting again: the first layer's three blocks
    // take 0 to 2, so the second layer begins at 3.
    EXPECT_EQ(XPath(file, "string(//Layer[2]/DataBlock[1]/ID)"), "3");
}

TEST(RuvoDescription, PythonReadsTheElementOrderAndNumberForms)
{
    if (Python().empty())
        GTEST_SKIP() << "python3 is missing";
    std::string const folder = JobFolder("ruvo-etree");
    std::string const file = folder + "/job.xml";
    WriteJob(file);
    // Compares the whole list of child tags, so a moved, missing or additional top-level element
    // fails here.
    EXPECT_EQ(Etree(file, "print(','.join(c.tag for c in r))"),
              "JobID,FileInfo,GeneralInfo,ScanFields,Lasers,Recoating,Parts,ProcessParameterSets,BinaryFiles,"
              "Layers\n");
    EXPECT_EQ(Etree(file, "print(','.join(c.tag for c in r.find('GeneralInfo')))"),
              "BuildStyle,Material,Parameters\n"); // parts without dimensions: none for the job
    // The values are powder bed temperature 80, platform temperature 200, recoating speed 150,
    // sweeps 2 and oxygen 0.1. The sweeps come before the oxygen and, being a count, are written
    // without decimals.
    EXPECT_EQ(Etree(file, "print(','.join(c.text for c in r.find('GeneralInfo/Parameters')))"),
              "80.0000,200.0000,150.0000,2,0.1000\n");
    // ElementTree gives None as the text of an empty element, hence the "or ''" that keeps the
    // concatenation from failing. LaserSet is left out of the first line because it holds child
    // elements, and the second line prints those.
    EXPECT_EQ(Etree(file, "p = r.find('ProcessParameterSets/ParameterSet')\n"
                          "print(','.join(c.tag + '=' + (c.text or '') for c in p if c.tag != 'LaserSet'))\n"
                          "print(','.join(c.tag + '=' + c.text for c in p.find('LaserSet')))"),
              "ID=0,Name=Hatching,Type=Hatching,LaserSpeed=250.0000,OverCure=0.0000,Width=0.0000\n"
              "ID=1,LaserDiameter=0.0800,LaserPower=200.0000\n");
    EXPECT_EQ(Etree(file, "t = r.findall('Layers/Layer')[0].findall('DataBlock')\n"
                          "print(t[1].find('Timing/StartDelay').text, t[2].find('Timing/EndDelay').text)\n"
                          "print(','.join(c.tag for c in t[1]))"),
              "0.500 1.50e+03\nID,References,Summary,Timing,Binary\n");
    // The tag list is 45 characters long, so the cut at 60 removes nothing here and still leaves
    // room for a surplus layer to show. The range bounds use eight significant digits with their
    // zeros kept: 0.0000000, 10.000000 and, for the default range, 1000.0000.
    EXPECT_EQ(Etree(file, "l = r.find('Layers')\n"
                          "print(','.join(c.tag for c in l)[:60])\n"
                          "print(l.find('LayerThickness').text, l.find('LayerRecoatingTime').text,"
                          " l.find('Layer/Z').text, l.find('Layer/LayerScanTime').text)\n"
                          "d = r.find('Recoating')\n"
                          "print(','.join(c.text for c in d.find('Range')), d.find('Default/End').text)"),
              "LayerThickness,LayerRecoatingTime,Layer,Layer\n0.0500 12.5000 0.0500 0.0000\n"
              "0.0000000,10.000000,2,1,2,3 1000.0000\n");
}

TEST(RuvoDescription, ReadBackKeepsTheJob)
{
    std::string const folder = JobFolder("ruvo-back");
    std::string const file = folder + "/job.xml";
    auto const written = WriteJob(file);
    R::Job back;
    std::string error;
    // The reads below index into lists of the job, so a failed read has to end the test here.
    ASSERT_TRUE(ReadBuildJob(back, file, &error)) << error;
    EXPECT_EQ(back.GetJobId(), "J-116");
    ASSERT_EQ(back.GetScanFields().size(), 2u);
    EXPECT_EQ(back.GetScanFields()[1].ID, 1);
    EXPECT_EQ(back.GetLasers()[1].Reference, "L1");
    ASSERT_EQ(back.GetRecoatingRanges().Ranges.size(), 1u);
    R::RecoatingRange const& range = back.GetRecoatingRanges().Ranges[0];
    // Packing the six fields into one vector compares them in a single check, and a failure prints
    // the whole range. The order is that of the elements in the file.
    EXPECT_EQ((std::vector<double>{range.Start, range.End, double(range.NumSweeps), double(range.PreDipDelay),
                                   double(range.DipDelay), double(range.PostDipDelay)}),
              (std::vector<double>{0, 10, 2, 1, 2, 3}));
    EXPECT_EQ(back.GetRecoatingTime(), 12.5);
    EXPECT_EQ(back.GetGeneralInfo()->Material, "Ti64");
    EXPECT_EQ(back.GetGeneralInfo()->GetGeneralParameters().RecoatingSweeps, 2u);
    // Exact equality holds because the file's 0.1000 and the literal 0.1 parse to the same double.
    EXPECT_EQ(back.GetGeneralInfo()->GetGeneralParameters().OxygenConcentration, 0.1);
    EXPECT_EQ(back.GetGeneralInfo()->BuildStyle, "Fine");
    R::Job::GeneralInfo::GeneralParameters const& general = back.GetGeneralInfo()->GetGeneralParameters();
    EXPECT_EQ((std::vector<double>{general.PowderBedSurfaceTemperature, general.BuildPlatformTemperature,
                                   general.RecoatingSpeed}),
              (std::vector<double>{80, 200, 150}));
    ASSERT_EQ(back.GetNumParts(), 2u);
    EXPECT_EQ(back.GetPart(1)->BinaryID, 1);
    ASSERT_EQ(back.GetNumParameterSets(), 2u);
    EXPECT_EQ(back.GetParameterSet(1)->Type, IVT::Border);
    ASSERT_EQ(back.GetParameterSet(1)->LaserSets.size(), 1u);
    // The border's laser set has ID 2 while the hatching's has ID 1, so a mix-up between the two
    // parameter sets would show.
    EXPECT_EQ(back.GetParameterSet(1)->LaserSets[0].ID, 2);
    // The size depends on the binary just written, so it is taken from the written job and not
    // from a literal.
    EXPECT_EQ(back.GetBinaries()[0]->FileCRC.FileSize, written->GetBinaries()[0]->FileCRC.FileSize);
    ASSERT_EQ(back.GetLayers().Layers.size(), 2u);
    // The file holds this z as 0.1000 mm. Converting back has to land on exactly 1000 units.
    EXPECT_EQ(back.GetLayers().Layers[1]->Z, 1000);
    EXPECT_EQ(back.GetLayers().LayerThickness, 500);
    // The first layer is compared because it carries the timing WriteJob set by hand.
    auto const& a = written->GetLayers().Layers[0]->DataBlocks;
    auto const& b = back.GetLayers().Layers[0]->DataBlocks;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i].ID, a[i].ID);
        // The component is expected to be -1 whatever the written block holds, since the reader
        // does not take it from the description.
        EXPECT_EQ((std::vector<std::int64_t>{b[i].Refs.Part, b[i].Refs.Process, b[i].Refs.Field,
                                             b[i].Refs.Component}),
                  (std::vector<std::int64_t>{a[i].Refs.Part, a[i].Refs.Process, a[i].Refs.Field, -1}));
        EXPECT_EQ(b[i].BinaryRef.FileID, a[i].BinaryRef.FileID);
        EXPECT_EQ(b[i].BinaryRef.Pos, a[i].BinaryRef.Pos);
        EXPECT_EQ(b[i].GetKind(), a[i].GetKind());
        EXPECT_EQ(b[i].Timing.StartDelay, a[i].Timing.StartDelay);
        // The inner loop indexes both lists by the written count, so a shorter list read back must
        // stop the test first.
        ASSERT_EQ(b[i].Timing.Dependencies.size(), a[i].Timing.Dependencies.size());
        for (std::size_t k = 0; k < a[i].Timing.Dependencies.size(); ++k)
        {
            EXPECT_EQ(b[i].Timing.Dependencies[k].ID, a[i].Timing.Dependencies[k].ID);
            EXPECT_EQ(b[i].Timing.Dependencies[k].StartMode, a[i].Timing.Dependencies[k].StartMode);
        }
    }
}

TEST(RuvoDescription, DamagedDescriptionsFailWithAReason)
{
    std::string const folder = JobFolder("ruvo-damage");
    std::string const file = folder + "/job.xml";
    WriteJob(file);
    // The cases start from this intact text, so a damaged file differs from a readable one in a
    // single place.
    std::string const good = ReadText(file);
    // The sets hold nothing but a diameter, which is valid by itself. The refusal thus comes from
    // their number, far above MaxLaserSets, and not from their content.
    std::string manyLaserSets;
    for (int i = 0; i < 100000; ++i)
        manyLaserSets += "<LaserSet><LaserDiameter>0.1</LaserDiameter></LaserSet>";
    struct Case
    {
        char const* name;
        std::string from;
        std::string to;
        // A piece of text the error message must contain, so that a description refused for an
        // unrelated reason does not pass the case.
        char const* reason;
    };
    // The replacement hits the first occurrence in the file. The values "nan" and "inf" matter
    // because C's number parsing accepts both, so the reader has to refuse them itself. "0.05.00"
    // begins with a valid number and must fail for what follows it. The reason for the layer's z
    // includes the quotes, as a bare Z could match other text.
    Case const cases[] = {
        {"version 1.0", "<Minor>1</Minor>", "<Minor>0</Minor>", "only version 1.1"},
        {"version 2.1", "<Major>1</Major>", "<Major>2</Major>", "only version 1.1"},
        {"NaN laser diameter", "<LaserDiameter>0.0800</LaserDiameter>", "<LaserDiameter>nan</LaserDiameter>",
         "LaserDiameter"},
        {"infinite laser speed", "<LaserSpeed>250.0000</LaserSpeed>", "<LaserSpeed>inf</LaserSpeed>",
         "LaserSpeed"},
        {"10^5 laser sets", "<OverCure>", manyLaserSets + "<OverCure>", "laser sets"},
        {"layer thickness", "<LayerThickness>0.0500", "<LayerThickness>x0.0500", "LayerThickness"},
        {"layer z", "<Z>0.0500", "<Z>0.05.00", "\"Z\""},
        {"recoating time", "<LayerRecoatingTime>12.5000", "<LayerRecoatingTime>twelve", "LayerRecoatingTime"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = good;
        std::size_t const at = text.find(c.from);
        // If the writer's form of the element changed, nothing would be damaged. Stopping here
        // reports that instead of a puzzling successful read.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        std::string const damaged = folder + "/damaged.xml";
        WriteText(damaged, text);
        R::Job back;
        std::string error;
        EXPECT_FALSE(ReadBuildJob(back, damaged, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // What the dialect skips: a "Component" reference, a "Range" without "End".
    std::string text = good;
    // The lengths are those of the searched texts: 12 characters for the opening References tag
    // and 20 for the whole End element.
    text.replace(text.find("<References>"), 12, "<References><Component>5</Component>");
    text.replace(text.find("<End>10.000000</End>"), 20, "");
    WriteText(folder + "/skips.xml", text);
    R::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/skips.xml", &error)) << error;
    // The 5 inserted above is ignored, and the component keeps -1.
    EXPECT_EQ(back.GetLayers().Layers[0]->DataBlocks[0].Refs.Component, -1);
    // A range without an end falls back to 1000, the same end the default range is written with.
    EXPECT_EQ(back.GetRecoatingRanges().Ranges.at(0).End, 1000.0f);
}

TEST(RuvoDescription, SmallJobEdgeCases)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    // An empty job ID, a layer at 12345 units, one without scan time, a file of unknown size.
    R::Job job;
    job.GetLayers().Layers.push_back(
        boost::shared_ptr<TrevAM::BuildJob::DataLayer>(new TrevAM::BuildJob::DataLayer()));
    // Four decimals of a millimetre hold a single unit, so 12345 comes out as 1.2345 with nothing
    // rounded away.
    job.GetLayers().Layers[0]->Z = 12345;
    job.GetBinaries().push_back(boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new R::BinaryFile()));
    job.GetBinaries()[0]->Name = "x.bin";
    // With no parts to take dimensions from, validation leaves the job's dimensions unset, and the
    // writer omits JobDimensions as checked below.
    job.Validate();
    std::string const file = JobFolder("ruvo-small") + "/job.xml";
    ASSERT_TRUE(WriteBuildJob(job, file, true));
    // The count stands beside the text because XPath's string() gives an empty text for a missing
    // element too. "1:" proves the element is there and empty.
    EXPECT_EQ(XPath(file, "concat(count(/*/JobID),':',string(/*/JobID))"), "1:");
    EXPECT_EQ(XPath(file, "string(//Layer/Z)"), "1.2345");
    // A scan time that was not set is left out, unlike the 0.0000 of layers built from a slice
    // stack.
    EXPECT_EQ(XPath(file, "count(//LayerScanTime)"), "0");
    EXPECT_EQ(XPath(file, "count(//LayerRecoatingTime)"), "0"); // recoating time -1
    EXPECT_EQ(XPath(file, "count(//BinaryFile/CRC)"), "0");
    EXPECT_EQ(XPath(file, "count(/*/GeneralInfo/JobDimensions)"), "0");
    // The containers for fields and lasers are written even when empty, and so is the default
    // recoating range. One of each gives "111".
    EXPECT_EQ(XPath(file, "concat(count(/*/ScanFields),count(/*/Lasers),count(/*/Recoating/Default))"),
              "111");
}

// The RUVO general info carries the generic name and dimensions between its own elements, and reads them
// back through the generic reader.
TEST(RuvoDescription, TheGeneralInfoKeepsTheJobsNameAndDimensions)
{
    auto job = MakeRuvoJob(2);
    job->GetGeneralInfo()->JobName = "ruvo-name";
    TrevAM::BuildJob::Dimensions& d = job->GetPart(0)->Dimensions;
    d.Xmin = -5000;
    d.Xmax = 5000;
    d.Ymax = 2500;
    d.Zmax = 1250;
    // Validation carries part 0's box into the job's dimensions, which are what the file holds and
    // the checks below read. Part 1 has no dimensions and adds nothing.
    job->Validate();
    std::string const path = JobFolder("ruvo-general") + "/job.xml";
    ASSERT_TRUE(WriteBuildJob(*job, path, true));
    R::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    EXPECT_EQ(back.GetGeneralInfo()->JobName, "ruvo-name");
    TrevAM::BuildJob::Dimensions const& read = back.GetGeneralInfo()->JobDimensions;
    EXPECT_EQ(read.Xmin, -5000);
    EXPECT_EQ(read.Xmax, 5000);
    EXPECT_EQ(read.Ymax, 2500);
    EXPECT_EQ(read.Zmax, 1250);
}

// The summaries of layers and blocks come back in their own forms: the layer's totals and bounds, the
// block's distances and counts (lengths to the 3 decimals of a millimetre they are written with).
TEST(RuvoDescription, SummariesOfLayersAndBlocksReadBack)
{
    std::string const file = JobFolder("ruvo-summaries") + "/job.xml";
    auto const written = WriteJob(file);
    R::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, file, &error)) << error;
    ASSERT_EQ(back.GetLayers().Layers.size(), written->GetLayers().Layers.size());
    TrevAM::BuildJob::DataLayer const& wrote = *written->GetLayers().Layers[0];
    TrevAM::BuildJob::DataLayer const& read = *back.GetLayers().Layers[0];
    // Without a real distance, the comparisons below could pass by matching zero with zero.
    ASSERT_GT(wrote.LayerSummary.MarkDistance, 0);
    // The third decimal of a millimetre is 10 units, so the tolerance is one step of the written
    // form.
    EXPECT_NEAR(read.LayerSummary.MarkDistance, wrote.LayerSummary.MarkDistance, 10);
    EXPECT_NEAR(read.LayerSummary.JumpDistance, wrote.LayerSummary.JumpDistance, 10);
    EXPECT_NEAR(double(read.LayerSummary.XMin), double(wrote.LayerSummary.XMin), 10);
    EXPECT_NEAR(double(read.LayerSummary.YMax), double(wrote.LayerSummary.YMax), 10);
    ASSERT_EQ(read.DataBlocks.size(), wrote.DataBlocks.size());
    // Remembers whether some block had mark segments, since equal counts of zero in all blocks
    // would prove nothing.
    bool counted = false;
    for (std::size_t i = 0; i < read.DataBlocks.size(); ++i)
    {
        SCOPED_TRACE(i);
        TrevAM::BuildJob::Summary const& w = wrote.DataBlocks[i].BlockSummary;
        TrevAM::BuildJob::Summary const& r = read.DataBlocks[i].BlockSummary;
        // Counts are whole numbers and must match exactly, while the distances get the tolerance
        // of their rounding.
        EXPECT_EQ(r.NumMarkSegments, w.NumMarkSegments);
        EXPECT_EQ(r.NumJumpSegments, w.NumJumpSegments);
        EXPECT_NEAR(r.MarkDistance, w.MarkDistance, 10);
        counted = counted || w.NumMarkSegments > 0;
    }
    EXPECT_TRUE(counted) << "no block with vectors in the first layer";
}
