// The XML job description: what the generic writer puts where, as xmllint and python3 see it, and what
// the reader takes back.

#include "JobFileTestSupport.h"

#include "am/jobfile/buildjob/JobSax.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

using namespace JobFileTest;

namespace
{
// Single-quoted for the shell.
std::string Quoted(std::string const& text)
{
    // Inside single quotes the shell expands nothing, so the brackets, asterisks, slashes and
    // parentheses of an XPath expression reach xmllint as they stand.
    std::string quoted = "'";
    // A single quote cannot be escaped within single quotes, so one in the text closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char const c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A small job of two parts, two layers and every kind of block, written to `folder`.
std::unique_ptr<Job> WriteSmallJob(std::string const& folder, bool xmlOnly,
                                   std::string const& name = "job.xml")
{
    M2DSliceStack stack;
    // Heights are in units of 1/10000 mm, so these two layers are written with a Z of 0.0500 and
    // 0.1000.
    for (long z : {500L, 1000L})
    {
        // The counts in the tests below rest on this content. A layer holds one contour of part 0,
        // two vectors and one point of part 1, which become three blocks in the order Polygon,
        // Vectors, Points. The vectors are 100 units long each, so their block's mark distance is
        // 200 units.
        M2DSlice& s = *stack.AddSlicePosition(z);
        AddContour(s, Square(10000, 10000, 5000), 0);
        AddVectors(s, {{0, 0, 100, 0}, {100, 0, 100, 100}}, 1);
        AddPoints(s, {{3, 4}}, 1);
    }
    auto job = MakeJob(2);
    job->GetLayers().LayerThickness = 500;
    std::string error;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the ASSERT
    // macros. A failed write is recorded with its reason, and the caller still gets the job.
    EXPECT_TRUE(CreateJobFileAndBinaries(*job, stack, folder + "/" + name, xmlOnly, &error)) << error;
    // The caller gets the job as it stands after writing, with its blocks and binary references
    // filled in, so a test can compare a job read from the file against it.
    return job;
}

// Evaluates an expression with xmllint and gives back what the tool prints. If the tool fails, the
// result is a marker text with the tool's output, so the caller's comparison fails and shows the
// reason instead of an empty string.
std::string XPath(std::string const& file, std::string const& expression)
{
    auto const result = TrevTest::RunTool("xmllint --xpath " + Quoted(expression) + " " + Quoted(file));
    if (result.status != 0)
        return "<xmllint failed: " + result.output + ">";
    std::string text = result.output;
    // xmllint ends its output with a newline that is not part of the value. Newlines at the end of
    // the value itself are dropped as well, so this helper cannot check for them.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}
} // namespace

// Checks the written text through xmllint alone, without the job's own reader, so a mistake shared
// by writer and reader would still show here.
TEST(JobDescription, PlainFormPassesXmllintWithTheSectionsInOrder)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    std::string const folder = JobFolder("plain");
    WriteSmallJob(folder, true);
    std::string const file = folder + "/job.xml";
    EXPECT_EQ(TrevTest::RunTool("xmllint --noout " + Quoted(file)).status, 0);
    EXPECT_EQ(XPath(file, "name(/*)"), "TrevalisBuildJob");
    // One concat puts the six names and the number of sections into a single run of the tool. The
    // count at the end matters: the names alone would not reveal a seventh section.
    EXPECT_EQ(XPath(file, "concat(name(/*/*[1]),',',name(/*/*[2]),',',name(/*/*[3]),',',name(/*/*[4]),',',"
                          "name(/*/*[5]),',',name(/*/*[6]),',',count(/*/*))"),
              "FileInfo,GeneralInfo,Parts,ProcessParameterSets,BinaryFiles,Layers,6");
    EXPECT_EQ(XPath(file, "string(/*/FileInfo/Version/Major)"), "1");
    EXPECT_EQ(XPath(file, "string(/*/FileInfo/Version/Minor)"), "0");
    EXPECT_EQ(XPath(file, "count(/*/GeneralInfo/*)"), "0"); // no name, unset dimensions
    EXPECT_EQ(XPath(file, "string(/*/Parts/Part[2]/Name)"), "part1");
    // Bounds that were never set leave out the whole Dimensions element, not just its children.
    EXPECT_EQ(XPath(file, "count(/*/Parts/Part/Dimensions)"), "0");
    EXPECT_EQ(XPath(file, "string(/*/BinaryFiles/BinaryFile[2]/Name)"), "SomeBinary_1.bin");
    // Thickness and Z carry four decimals of a millimetre, which is one unit, so they lose
    // nothing. 500 units give 0.0500 and 1000 give 0.1000.
    EXPECT_EQ(XPath(file, "string(/*/Layers/LayerThickness)"), "0.0500");
    EXPECT_EQ(XPath(file, "string(/*/Layers/Layer[2]/Z)"), "0.1000");
    // The small job sets no scan time, and an unset one is left out. The optional-elements test
    // shows that a scan time of 0 does count as set.
    EXPECT_EQ(XPath(file, "count(/*/Layers/Layer/LayerScanTime)"), "0");
    EXPECT_EQ(XPath(file,
                    "concat(//Layer[1]/DataBlock[1]/Bin/@type,',',//Layer[1]/DataBlock[2]/Bin/@type,',',"
                    "//Layer[1]/DataBlock[3]/Bin/@type)"),
              "Polygon,Vectors,Points");
    // The blocks refer to binary files by part here: the vectors of part 1 point to file 1 and the
    // contour of part 0 to file 0.
    EXPECT_EQ(
        XPath(file, "concat(//Layer[1]/DataBlock[2]/Bin/FileID,',',//Layer[1]/DataBlock[1]/Bin/FileID)"),
        "1,0");
    // Two vectors of 100 units make 200 units, or 0.020 mm with the three decimals that summaries
    // carry.
    EXPECT_EQ(XPath(file, "string(//Layer[1]/DataBlock[2]/Summary/MarkDistance)"), "0.020");
    EXPECT_EQ(XPath(file, "string(/*/Layers/Layer[2]/Summary/XMax)"), "0.010"); // 100 units, 3 decimals
    // Blocks with no delay, no dependency and no ID of their own get neither a Timing nor an ID
    // element.
    EXPECT_EQ(XPath(file, "count(//DataBlock/Timing)"), "0");
    EXPECT_EQ(XPath(file, "count(//DataBlock/ID)"), "0");
}

// Writes the same job once in each form, has a Python script take the XML out of the container,
// and compares it with the plain file byte by byte. Afterwards both files go through the reader.
TEST(JobDescription, ContainerHoldsTheSameXmlAsThePlainForm)
{
    if (Python().empty())
        GTEST_SKIP() << "python3 is missing";
    std::string const folder = JobFolder("both");
    WriteSmallJob(folder, true, "plain.xml");
    WriteSmallJob(folder, false, "packed.job");
    auto const unpacked =
        TrevTest::RunTool(Python() + " " + Quoted(std::string(TREV_TESTDATA_DIR) + "/buildparams/list_archive.py") +
                          " --xml " + Quoted(folder + "/packed.job"));
    // Stops here if the script failed, since its output would then be an error message and the
    // comparison below would say little.
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    EXPECT_EQ(unpacked.output, TrevTest::ReadBytes(folder + "/plain.xml"));

    // The reader is called the same way for both files and is not told which form it gets, so it
    // has to find that out itself.
    for (char const* name : {"plain.xml", "packed.job"})
    {
        Job back;
        std::string error;
        ASSERT_TRUE(ReadBuildJob(back, folder + "/" + name, &error)) << name << ": " << error;
        EXPECT_EQ(back.GetNumParts(), 2u);
        EXPECT_EQ(back.GetLayers().Layers.size(), 2u);
        EXPECT_EQ(back.GetLayers().LayerThickness, 500);
    }
}

TEST(JobDescription, ReadBackKeepsNumbersSummariesAndReferences)
{
    std::string const folder = JobFolder("back");
    auto const job = WriteSmallJob(folder, true);
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/job.xml", &error)) << error;
    ASSERT_EQ(back.GetBinaries().size(), 2u);
    // The path of a binary file is put together from the folder of the description and the name in
    // it, which is why the edited copies in the tests below are saved next to the original.
    EXPECT_EQ(back.GetBinaries()[1]->Path, folder + "/SomeBinary_1.bin");
    // Reading the description also opens the binary files it lists. A file that cannot be opened
    // therefore fails the read, as a later test shows.
    EXPECT_TRUE(back.GetBinaries()[1]->IsOpen());
    auto const& a = job->GetLayers().Layers[1]->DataBlocks;
    auto const& b = back.GetLayers().Layers[1]->DataBlocks;
    // The sizes have to agree before the loop, because it uses one index for both lists.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(b[i].GetKind(), a[i].GetKind());
        EXPECT_EQ(b[i].BinaryRef.FileID, a[i].BinaryRef.FileID);
        EXPECT_EQ(b[i].BinaryRef.Pos, a[i].BinaryRef.Pos);
        EXPECT_EQ(b[i].Refs.Part, a[i].Refs.Part);
        EXPECT_EQ(b[i].BlockSummary.NumMarkSegments, a[i].BlockSummary.NumMarkSegments);
        // The distance passes through three decimals of a millimetre, steps of 10 units, so
        // rounding can move it by up to 5 units. The tolerance of 10 covers that.
        EXPECT_NEAR(b[i].BlockSummary.MarkDistance, a[i].BlockSummary.MarkDistance, 10);
    }
    // Z and XMax can be compared exactly: 1000 units are 0.1000 with four decimals, and 100 units
    // are 0.010 with three, so neither is rounded.
    EXPECT_EQ(back.GetLayers().Layers[1]->Z, 1000);
    EXPECT_EQ(back.GetLayers().Layers[1]->LayerSummary.XMax, 100);
}

// Sets a few optional values by hand, checks which elements appear for them, and reads the file
// back. It then edits the text to see what missing and unknown dependency entries become. The job
// holds no binary files, so the description can be read on its own.
TEST(JobDescription, OptionalElementsFollowTheirValues)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is missing";
    Job job;
    job.Validate();
    auto info = job.GetGeneralInfo<GeneralInfo>();
    // The angle brackets have to be escaped in the XML and must come back as the same text, both
    // through xmllint and through the reader.
    info->JobName = "Platform <1>";
    // One bound other than zero is enough for the element to be written, and Xmin then appears as
    // 0.000. The value is chosen to need rounding: 12345 units are 1.2345 mm, which become 1.235.
    info->JobDimensions.Xmax = 12345;
    job.AddDefaultPart();
    auto& part = dynamic_cast<Part&>(*job.GetParts()[0]);
    part.Components.push_back(boost::shared_ptr<IPart>(new Part()));
    dynamic_cast<Part&>(*part.Components[0]).Name = "inner";
    part.Dimensions.Xmax = 20000;
    part.Dimensions.Zmax = 5;
    boost::shared_ptr<DataLayer> layer(new DataLayer());
    layer->LayerScanTime = 2.5;
    DataBlock block;
    block.ID = 7;
    block.Timing.EndDelay = 0.25;
    // The mode is cast from 5 instead of being named. It is expected to be written as "start" and
    // therefore to come back as eStart, so the number itself does not survive the file.
    block.Timing.Dependencies.emplace_back(3, DataBlockTiming::EDataBlockStartMode(5));
    block.Timing.Dependencies.emplace_back(4, DataBlockTiming::eWait);
    layer->DataBlocks.push_back(block);
    job.GetLayers().Layers.push_back(layer);
    boost::shared_ptr<DataLayer> timed(new DataLayer());
    timed->Z = 500;
    timed->LayerScanTime = 0; // not negative: written
    job.GetLayers().Layers.push_back(timed);
    std::string const file = JobFolder("optional") + "/job.xml";
    ASSERT_TRUE(WriteBuildJob(job, file, true));
    EXPECT_EQ(XPath(file, "string(//GeneralInfo/JobName)"), "Platform <1>");
    EXPECT_EQ(XPath(file, "concat(//JobDimensions/Xmin,',',//JobDimensions/Xmax)"),
              "0.000,1.235"); // 3 decimals
    EXPECT_EQ(XPath(file, "concat(//Part/Component/ID,',',//Part/Component/Name)"), "0,inner");
    // As soon as one bound is set, all six are written, hence the count of 6 although just two
    // were given a value.
    EXPECT_EQ(XPath(file, "concat(count(//Part/Dimensions/*),',',//Part/Dimensions/Xmax,',',"
                          "//Part/Dimensions/Zmax)"),
              "6,2.000,0.001"); // 3 decimals, 5 units rounded
    EXPECT_EQ(XPath(file, "count(/*/Layers/LayerThickness)"), "0");
    EXPECT_EQ(XPath(file, "string(//Layer/LayerScanTime)"), "2.5000");
    EXPECT_EQ(XPath(file, "string(/*/Layers/Layer[2]/LayerScanTime)"), "0.0000");
    // References that keep their unset value of -1 are left out one by one. Here none is set, so
    // the References element has no children.
    EXPECT_EQ(XPath(file, "concat(//DataBlock/ID,',',count(//DataBlock/References/*))"), "7,0");
    // A delay of 0 is left out, while the other delay of the same block is written. The two do not
    // depend on each other.
    EXPECT_EQ(XPath(file, "concat(count(//Timing/StartDelay),',',//Timing/EndDelay)"), "0,0.250");
    EXPECT_EQ(XPath(file, "concat(//Dep[1]/ID,',',//Dep[1]/StartMode,',',//Dep[2]/StartMode)"),
              "3,start,wait");
    // XPath gives an empty string for a missing attribute as well as for an empty one, so this
    // holds whichever of the two the writer produces for a block of no kind.
    EXPECT_EQ(XPath(file, "string(//DataBlock/Bin/@type)"), "");

    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, file, &error)) << error;
    EXPECT_EQ(back.GetGeneralInfo<GeneralInfo>()->JobName, "Platform <1>");
    // Rounding to three decimals shows here: 12345 units were written as 1.235 mm and come back as
    // 12350. Bounds that are not multiples of 10 units do not survive a write and a read
    // unchanged.
    EXPECT_EQ(back.GetGeneralInfo<GeneralInfo>()->JobDimensions.Xmax, 12350);
    EXPECT_TRUE(dynamic_cast<Part&>(*back.GetParts()[0]).Components.empty()); // components are not read
    DataBlock const& read = back.GetLayers().Layers[0]->DataBlocks[0];
    EXPECT_EQ(read.ID, 7);
    ASSERT_EQ(read.Timing.Dependencies.size(), 2u);
    EXPECT_EQ(read.Timing.Dependencies[0].StartMode, DataBlockTiming::eStart);
    EXPECT_EQ(read.Timing.Dependencies[1].ID, 4);
    EXPECT_DOUBLE_EQ(read.Timing.EndDelay, 0.25);
    EXPECT_DOUBLE_EQ(back.GetLayers().Layers[0]->LayerScanTime, 2.5);

    // A dependency without its ID reads as one on ID -1, waiting.
    std::string text = TrevTest::ReadBytes(file);
    // The inner search finds the first dependency and the outer one starts just past its
    // beginning, so this is the second. Without a first one, npos + 1 wraps to 0, the outer search
    // finds nothing either, and the check below stops the test.
    std::string::size_type const dep = text.find("<Dep>", text.find("<Dep>") + 1);
    ASSERT_NE(dep, std::string::npos);
    // Searching from the second dependency on skips the IDs that stand earlier in the text, such
    // as those of the component and of the first dependency.
    std::string::size_type const id = text.find("<ID>", dep);
    std::string::size_type const idEnd = text.find("</ID>", id);
    ASSERT_NE(idEnd, std::string::npos);
    // The 5 is the length of "</ID>", so the element goes as a whole and leaves no stray end tag
    // that would fail the parser.
    text.erase(id, idEnd + 5 - id);
    // A start mode of another text leaves the mode a new dependency has: wait.
    std::string const start = "<StartMode>start</StartMode>";
    ASSERT_NE(text.find(start), std::string::npos);
    // Just the first dependency was written as "start", so the first match in the text belongs to
    // it.
    text.replace(text.find(start), start.size(), "<StartMode>later</StartMode>");
    TrevTest::WriteBytes(file, text);
    Job edited;
    ASSERT_TRUE(ReadBuildJob(edited, file, &error)) << error;
    auto const& deps = edited.GetLayers().Layers[0]->DataBlocks[0].Timing.Dependencies;
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0].ID, 3);
    EXPECT_EQ(deps[0].StartMode, DataBlockTiming::eWait);
    EXPECT_EQ(deps[1].ID, -1);
    EXPECT_EQ(deps[1].StartMode, DataBlockTiming::eWait);

    // The thickness is written from the least positive value on.
    job.GetLayers().LayerThickness = 1;
    ASSERT_TRUE(WriteBuildJob(job, file, true));
    // One unit is 0.0001 mm, the last place that four decimals can show.
    EXPECT_EQ(XPath(file, "string(/*/Layers/LayerThickness)"), "0.0001");
}

// Renames the root element and expects the file to read as before, so the reader must not depend
// on the root's name.
TEST(JobDescription, AnyRootNameIsReadWithTheJobsGrammar)
{
    std::string const folder = JobFolder("root");
    WriteSmallJob(folder, true);
    std::string text = TrevTest::ReadBytes(folder + "/job.xml");
    // Each turn searches from the beginning and replaces one occurrence, which covers the start
    // and the end tag. The loop ends because the new name does not contain the old one. The 16 is
    // the length of the old name.
    for (std::string::size_type at; (at = text.find("TrevalisBuildJob")) != std::string::npos;)
        text.replace(at, 16, "BuildJob");
    TrevTest::WriteBytes(folder + "/other.xml", text);
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/other.xml", &error)) << error;
    EXPECT_EQ(back.GetLayers().Layers.size(), 2u);
}

TEST(JobDescription, AFailedWriteKeepsTheEarlierDescription)
{
    std::string const folder = JobFolder("fsize");
    WriteSmallJob(folder, true);
    std::string const before = TrevTest::ReadBytes(folder + "/job.xml");
    ASSERT_FALSE(before.empty());
    // A job with many layers, written under a file-size limit well below its description's size.
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 4096, [&] {
        Job job;
        job.Validate();
        // The tags of an empty layer take 15 characters, so 400 layers need at least 6000 bytes,
        // well over the limit of 4096.
        for (int i = 0; i < 400; ++i)
            job.GetLayers().Layers.push_back(boost::shared_ptr<DataLayer>(new DataLayer()));
        return WriteBuildJob(job, folder + "/job.xml", true) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    // The earlier file must be there in full. A writer that wrote straight into it would leave it
    // cut off at the limit.
    EXPECT_EQ(TrevTest::ReadBytes(folder + "/job.xml"), before);
}

// Here it is the binary data that fails, before the new description can replace the old one. A
// description that was replaced anyway would refer to data that was not written completely.
TEST(JobDescription, FailedBinariesAnswerFalseAndKeepTheEarlierDescription)
{
    std::string const folder = JobFolder("fsizebin");
    WriteSmallJob(folder, true);
    std::string const before = TrevTest::ReadBytes(folder + "/job.xml");
    // 2,000 vectors a layer for part 0: its binary file outgrows the limit long before the description.
    M2DSliceStack stack;
    for (long z = 1; z <= 20; ++z)
    {
        std::vector<M2DSliceVector> vectors;
        // These vectors add up to 40,000 over the 20 layers, all for one binary file with a limit
        // of 65,536 bytes.
        for (long k = 0; k < 2000; ++k)
            vectors.emplace_back(k, z, k + 5, z + 5);
        AddVectors(*stack.AddSlicePosition(z * 100), vectors, 0);
    }
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 65536, [&] {
        auto job = MakeJob(2);
        std::string error;
        // The status tells the outcomes apart: 1 when the call succeeded, 2 when it failed without
        // naming the binary file, and 0 when it failed and named it.
        if (CreateJobFileAndBinaries(*job, stack, folder + "/job.xml", true, &error))
            return 1;
        return error.find("SomeBinary_0.bin") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TrevTest::ReadBytes(folder + "/job.xml"), before);
}

TEST(JobDescription, ABinaryFileThatCannotBeTakenStopsTheReadWithItsText)
{
    struct Row
    {
        char const* name;
        // A plain function pointer is enough because the lambdas in the rows capture nothing. Each
        // receives the path of the binary file it is to damage.
        void (*damage)(std::string const& binary);
        char const* text;
    };
    // The two rows fail at different stages: a file that is gone cannot be opened, while one cut
    // to 30 bytes can be opened but lacks a complete header.
    Row const rows[] = {
        {"missing", [](std::string const& binary) { std::remove(binary.c_str()); }, "Unable to open binary file"},
        {"cut inside its header",
         [](std::string const& binary) { TrevTest::WriteBytes(binary, TrevTest::ReadBytes(binary).substr(0, 30)); },
         "Root tag of the file isn't the header tag"},
    };
    for (Row const& row : rows)
    {
        std::string const folder = JobFolder("binarytext");
        // Every row writes the job again, because the damage of the row before it is still on
        // disk.
        WriteSmallJob(folder, true);
        // It is the second binary file that is damaged, so the read has to fail even though the
        // first one is in order.
        row.damage(folder + "/SomeBinary_1.bin");
        Job back;
        std::string error;
        EXPECT_FALSE(ReadBuildJob(back, folder + "/job.xml", &error)) << row.name;
        // The comparison is for the whole text, so the reader must pass on the reason from the
        // binary file with nothing added before or after it.
        EXPECT_EQ(error, row.text) << row.name;
    }
}

TEST(JobDescription, APathWithoutAFolderUsesTheCurrentFolder)
{
    std::string const folder = JobFolder("cwd");
    M2DSliceStack stack;
    AddContour(*stack.AddSlicePosition(100), Square(0, 0, 100));
    auto job = MakeJob(1);
    char previous[4096];
    // The current folder belongs to the whole process, so it is remembered here and set back
    // before the results are checked.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::string error;
    // Both results are kept in variables and checked later. An ASSERT at this point could leave
    // the test before the folder is set back, and the tests that follow would run in the wrong
    // one.
    bool const written = CreateJobFileAndBinaries(*job, stack, "job.xml", true, &error);
    Job back;
    bool const read = ReadBuildJob(back, "job.xml", &error);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(written) << error;
    EXPECT_TRUE(read) << error;
    EXPECT_EQ(job->GetBinaries()[0]->XmlFile, "");
    // The binary file keeps its bare name: with no folder in the description's path, neither a
    // slash nor a dot is put in front of it.
    EXPECT_EQ(job->GetBinaries()[0]->Path, "SomeBinary_0.bin");
    // By now the earlier folder is current again, so this finds the file through the test folder
    // and proves that it was written there.
    EXPECT_TRUE(std::ifstream(folder + "/SomeBinary_0.bin").good());
}

// Numbers are read from the element's text without its surrounding blanks, as one whole number: a leading
// "+" only where the form is signed, empty text keeps the value, anything else fails naming the element.
TEST(JobDescription, NumberTextsAreReadTrimmedAndWhole)
{
    struct Row
    {
        char const* element; // the first one in a block
        char const* text;
        bool read;
        std::int64_t part; // the first block's part reference, or its mark count for NumMarkSegments
    };
    // The rows that expect -1 hold empty or blank text, which leaves a new block's part reference
    // as it was. A value of -3 is taken although the job has no such part, so the reader checks
    // the form of the number and not whether the part exists. The mark count is unsigned and
    // refuses either sign.
    Row const rows[] = {
        {"Part", " 1 ", true, 1},
        {"Part", "\n\t+1\r", true, 1},
        {"Part", "-3", true, -3},
        {"Part", "", true, -1},
        {"Part", " \t ", true, -1},
        {"Part", "+", false, 0},
        {"Part", "1 2", false, 0},
        {"Part", "0x1", false, 0},
        {"Part", "1.0", false, 0},
        {"NumMarkSegments", " 7\n", true, 7},
        {"NumMarkSegments", "+7", false, 0},
        {"NumMarkSegments", "-7", false, 0},
    };
    std::string const folder = JobFolder("numbers");
    WriteSmallJob(folder, true);
    std::string const original = TrevTest::ReadBytes(folder + "/job.xml");
    for (Row const& row : rows)
    {
        SCOPED_TRACE(std::string(row.element) + " \"" + row.text + "\"");
        std::string text = original;
        // "<Part>" also stands in the list of parts further up, so the search for the element
        // starts at the first block.
        std::size_t const block = text.find("<DataBlock>");
        std::string const open = std::string("<") + row.element + ">";
        // The range runs from just past the opening tag to the next end tag. Replacing it swaps
        // the text and keeps both tags.
        std::size_t const from = text.find(open, block) + open.size();
        std::size_t const to = text.find("</", from);
        ASSERT_NE(block, std::string::npos);
        text.replace(from, to - from, row.text);
        // The changed copy is saved beside the original so that its binary files are found, and
        // the original text stays in memory for the next row.
        TrevTest::WriteBytes(folder + "/changed.xml", text);
        Job back;
        std::string error;
        bool const read = ReadBuildJob(back, folder + "/changed.xml", &error);
        ASSERT_EQ(read, row.read) << error;
        if (!read)
        {
            // The message has to quote the element's name right before "holds no", so a failure
            // for some other reason does not pass.
            EXPECT_NE(error.find(std::string("\"") + row.element + "\" holds no"), std::string::npos)
                << error;
            continue;
        }
        DataBlock const& first = back.GetLayers().Layers[0]->DataBlocks[0];
        if (std::string(row.element) == "Part")
            EXPECT_EQ(first.Refs.Part, row.part);
        else
            EXPECT_EQ(first.BlockSummary.NumMarkSegments, static_cast<std::uint64_t>(row.part));
    }
}

// A description whose layer list runs to several MiB (parsed in pieces on worker threads): it reads
// back as written, and damage deep inside it fails the read with the reason a short one gives.
TEST(JobDescription, ALongLayerListReadsBackWholeAndFailsAtItsDamage)
{
    M2DSliceStack stack;
    // Each layer has its own z and its own vector lengths, so layers that were lost, doubled or
    // joined in the wrong order would show in the comparison.
    for (long layer = 0; layer < 5000; ++layer)
    {
        M2DSlice& s = *stack.AddSlicePosition(500 * (layer + 1));
        AddVectors(s, {{0, 0, 100 + layer, 0}}, 0);
        AddVectors(s, {{0, 10, 50, 10 + layer}}, 1);
    }
    auto job = MakeJob(2);
    job->GetLayers().LayerThickness = 500;
    std::string const folder = JobFolder("long-list");
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, stack, folder + "/job.xml", true, &error)) << error;
    std::string const original = TrevTest::ReadBytes(folder + "/job.xml");
    // Makes sure the text exceeds 3 MiB. If the description ever became much shorter, the test
    // could pass without the long list it is meant for.
    ASSERT_GT(original.size(), std::size_t{3} << 20);

    Job back;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/job.xml", &error)) << error;
    EXPECT_EQ(back.GetLayers().LayerThickness, 500);
    ASSERT_EQ(back.GetLayers().Layers.size(), job->GetLayers().Layers.size());
    for (std::size_t i = 0; i < back.GetLayers().Layers.size(); ++i)
    {
        DataLayer const& read = *back.GetLayers().Layers[i];
        DataLayer const& written = *job->GetLayers().Layers[i];
        // ASSERT stops at the first layer that differs. With 5000 layers, a shift by one would
        // otherwise report nearly all of them.
        ASSERT_EQ(read.Z, written.Z) << "layer " << i;
        ASSERT_EQ(read.DataBlocks.size(), written.DataBlocks.size()) << "layer " << i;
        for (std::size_t b = 0; b < read.DataBlocks.size(); ++b)
        {
            ASSERT_EQ(read.DataBlocks[b].Refs.Part, written.DataBlocks[b].Refs.Part) << "layer " << i;
            ASSERT_EQ(read.DataBlocks[b].BinaryRef.Pos, written.DataBlocks[b].BinaryRef.Pos) << "layer " << i;
            ASSERT_EQ(read.DataBlocks[b].BinaryRef.FileID, written.DataBlocks[b].BinaryRef.FileID)
                << "layer " << i;
        }
    }

    struct Row
    {
        char const* name;
        char const* before; // the damage goes before the first of these past two thirds of the text
        char const* damage;
        char const* reason; // part of the error text
    };
    // The first two rows spoil a number inside well-formed XML and must name the element. The last
    // two break the XML itself, with an end tag that closes nothing and with the byte 0xff, which
    // cannot occur in UTF-8, and must report a parsing error.
    Row const rows[] = {
        {"number", "</Z>", "abc", "\"Z\" holds no number"},
        {"not finite", "</Z>", "e999", "\"Z\""},
        {"stray end tag", "<DataBlock>", "</DataBlock>", "Parsing Error"},
        {"bad byte", "<DataBlock>", "<x a=\"\xff\"/>", "Parsing Error"},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string text = original;
        // Starting at two thirds of the text puts the damage deep into the layer list, far from
        // where reading begins.
        std::size_t const at = text.find(row.before, text.size() * 2 / 3);
        ASSERT_NE(at, std::string::npos);
        // For a Z the whole number between the tags is replaced, so the first row turns the
        // element into <Z>abc</Z>. For the other rows the damage is inserted before the tag that
        // was found, which stays.
        if (std::string(row.before) == "</Z>")
            text.replace(text.rfind('>', at) + 1, at - text.rfind('>', at) - 1, row.damage);
        else
            text.insert(at, row.damage);
        TrevTest::WriteBytes(folder + "/changed.xml", text);
        Job damaged;
        // Without this, the reason left by the row before could satisfy the check below.
        error.clear();
        EXPECT_FALSE(ReadBuildJob(damaged, folder + "/changed.xml", &error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
    // Half the text ends within the list, with the outer elements still open. The test asks for a
    // failure with some reason and does not fix its wording, as it depends on where the cut falls.
    std::string cut = original.substr(0, original.size() / 2);
    TrevTest::WriteBytes(folder + "/changed.xml", cut);
    Job truncated;
    error.clear();
    EXPECT_FALSE(ReadBuildJob(truncated, folder + "/changed.xml", &error));
    EXPECT_FALSE(error.empty());
}

// A layer summary read from a file that lists bounding surfaces: each "BoundingSurfaceCrossSection" adds
// an entry (zero until its children fill it, millimetres truncated toward zero), and the summary's own
// bounds stay as written.
TEST(JobDescription, LayerSummaryBoundingSurfacesAreReadIntoEntriesOfTheirOwn)
{
    std::string const folder = JobFolder("surfaces");
    WriteSmallJob(folder, true);
    std::string text = TrevTest::ReadBytes(folder + "/job.xml");
    // The unchanged file is read as well and serves as the reference. Its bounds have been through
    // the same rounding as those of the edited file, so the two can be compared exactly.
    Job plain;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(plain, folder + "/job.xml", &error)) << error;

    // "<Layer>" with its closing bracket does not match "<Layers>". From there the first summary
    // is taken, so the test counts on a layer's own summary standing before those of its blocks.
    std::size_t const summary = text.find("<Summary>", text.find("<Layer>"));
    ASSERT_NE(summary, std::string::npos);
    // The surfaces go in right before the end tag, after the summary's own bounds. If their XMin
    // or XMax were mistaken for the summary's, they would overwrite values already read.
    text.insert(text.find("</Summary>", summary),
                "<BoundingSurfaceCrossSection><PartID>3</PartID><XMin>1.5</XMin><XMax>2.25</XMax>"
                "<YMin>-0.00019</YMin><YMax>0.00029</YMax></BoundingSurfaceCrossSection>"
                "<BoundingSurfaceCrossSection><PartID>7</PartID><Other>1</Other></BoundingSurfaceCrossSection>");
    TrevTest::WriteBytes(folder + "/surfaces.xml", text);
    Job back;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/surfaces.xml", &error)) << error;

    Summary const& read = back.GetLayers().Layers[0]->LayerSummary;
    Summary const& written = plain.GetLayers().Layers[0]->LayerSummary;
    ASSERT_EQ(read.BoundingSurfaceCrossSection.size(), 2u);
    BoundingSurface const& first = read.BoundingSurfaceCrossSection[0];
    EXPECT_EQ(first.PartID, 3u);
    EXPECT_EQ(first.XMin, 15000);
    EXPECT_EQ(first.XMax, 22500);
    EXPECT_EQ(first.YMin, -1) << "-1.9 internal units, truncated toward zero";
    EXPECT_EQ(first.YMax, 2) << "2.9 internal units, truncated";
    BoundingSurface const& second = read.BoundingSurfaceCrossSection[1];
    EXPECT_EQ(second.PartID, 7u);
    // The second surface gives just a part and an element the reader does not know, so its four
    // bounds keep their zeros and take nothing over from the first surface.
    EXPECT_EQ(std::make_tuple(second.XMin, second.XMax, second.YMin, second.YMax), std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(std::make_tuple(read.XMin, read.XMax, read.YMin, read.YMax),
              std::make_tuple(written.XMin, written.XMax, written.YMin, written.YMax))
        << "the summary's own bounds are not the surfaces'";
    // Entries belong to the layer they were listed in; the second layer's summary was not edited
    // and has none.
    EXPECT_TRUE(back.GetLayers().Layers[1]->LayerSummary.BoundingSurfaceCrossSection.empty());
}

// Uses the source first without a job, then with one, and last on a file that appears after a
// failed attempt. The order of calls is to construct it with a path and a job, call _Initialize,
// and then ask for slices.
TEST(JobSource, ServesTheStoredLayersAndNothingWithoutAJob)
{
    // With neither a path nor a job, initializing fails and the getters still answer with zero, a
    // null slice or false.
    TrevAM::BuildJob::JobFromFile empty;
    EXPECT_FALSE(empty._Initialize());
    EXPECT_EQ(empty.GetNumSlices(), 0u);
    EXPECT_EQ(empty.GetSliceThickness(), 0);
    EXPECT_EQ(empty.GetSlice(0), nullptr);
    M2DSliceStack none;
    EXPECT_FALSE(empty.ConvertToSliceStack(none));

    std::string const folder = JobFolder("source");
    WriteSmallJob(folder, true);
    // The job is handed over to the source, which fills it from the path in _Initialize and not
    // yet in the constructor. That is what lets the last part of this test create a source before
    // its file exists.
    TrevAM::BuildJob::JobFromFile source(folder + "/job.xml", std::make_unique<Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    EXPECT_EQ(source.GetNumSlices(), 2u);
    EXPECT_EQ(source.GetSliceThickness(), 500);
    EXPECT_EQ(source.GetSliceZPosition(1), 1000);
    // The layers come from the binaries; the source's own stack stays empty.
    EXPECT_TRUE(source.GetXYArea().IsEmpty());
    EXPECT_NE(source.GetProperties(), nullptr);
    auto const layer = source.GetSlice(1);
    ASSERT_NE(layer, nullptr);
    // One contour, two vectors and one point are what WriteSmallJob puts into each layer, so the
    // slice is complete and holds nothing of the other layer.
    EXPECT_EQ(layer->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(layer->GetVectors().GetNumVectorsTotal(), 2u);
    EXPECT_EQ(layer->GetPoints().GetNumPointsTotal(), 1u);

    // A read that succeeds after a failed one leaves no error behind.
    std::string const later = JobFolder("source-later");
    TrevAM::BuildJob::JobFromFile again(later + "/job.xml", std::make_unique<Job>());
    // The folder is still empty, so this has to fail and leave a reason. The same object is then
    // tried again once the file has been written.
    EXPECT_FALSE(again._Initialize());
    EXPECT_NE(again.GetError(), "");
    WriteSmallJob(later, true);
    ASSERT_TRUE(again._Initialize()) << again.GetError();
    EXPECT_EQ(again.GetError(), "");
    EXPECT_EQ(again.GetNumSlices(), 2u);
}

// One layer read on its own lands in the slice it is given, at the layer's z, after what the slice held;
// reading it again adds it once more, also after layers were read in order (and read ahead).
TEST(JobSlicesRead, ALayerReadOnItsOwnIsAppendedToTheGivenSlice)
{
    std::string const folder = JobFolder("one-layer");
    WriteSmallJob(folder, true);
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/job.xml", &error)) << error;
    auto reader = back._CreateBinariesRead();
    ASSERT_NE(reader, nullptr);
    // Both passes use the same reader. The first reads the layer before any reading in order, the
    // second after it, with whatever the reader still holds from those reads.
    for (bool const afterReadingInOrder : {false, true})
    {
        SCOPED_TRACE(afterReadingInOrder);
        // The order 0, 1, 0, 1 also jumps back to the first layer once, so reading in order is
        // interrupted and taken up again.
        if (afterReadingInOrder)
            for (std::size_t i : {0u, 1u, 0u, 1u})
            {
                M2DSlice ahead;
                ASSERT_TRUE(reader->ReadLayerAt(i, ahead)) << reader->GetError();
            }
        M2DSlice slice;
        // A vector of its own makes appending visible: if the slice were emptied first, it would
        // end up with two vectors instead of three.
        AddVectors(slice, {{7, 7, 9, 9}}, 0);
        DataLayer& layer = *back.GetLayers().Layers[1];
        ASSERT_TRUE(reader->ReadLayer(layer, slice)) << reader->GetError();
        EXPECT_EQ(slice.GetZArea().z, 1000);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), 3u); // the slice's own vector and the layer's two
        EXPECT_EQ(slice.GetPoints().GetNumPointsTotal(), 1u);
        ASSERT_TRUE(reader->ReadLayer(layer, slice)) << reader->GetError();
        // The second read adds the same layer again: two contours, 3 + 2 = 5 vectors and two
        // points.
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 2u);
        EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), 5u);
        EXPECT_EQ(slice.GetPoints().GetNumPointsTotal(), 2u);
    }
    // A block that names a binary file the job does not list fails the layer with a reason.
    DataLayer broken = *back.GetLayers().Layers[0];
    // The small job lists the files 0 and 1, so 9 refers to none, and the error has to mention
    // that number.
    broken.DataBlocks[0].BinaryRef.FileID = 9;
    M2DSlice slice;
    EXPECT_FALSE(reader->ReadLayer(broken, slice));
    EXPECT_NE(reader->GetError().find("binary file 9"), std::string::npos) << reader->GetError();
}

// An element under "Layers" that the generic job does not know is skipped with all it holds.
TEST(JobDescription, AnUnknownElementUnderLayersIsSkippedWithItsContent)
{
    std::string const folder = JobFolder("extra");
    WriteSmallJob(folder, true);
    std::string text = TrevTest::ReadBytes(folder + "/job.xml");
    std::string::size_type const at = text.find("<Layer>");
    ASSERT_NE(at, std::string::npos);
    // The inserted element holds names the reader does know. If it skipped just the outer tag, a
    // third layer with a z of 50000 units would turn up at the front, and the 9 could be taken for
    // the thickness.
    text.insert(at, "<Extra><Layer><Z>5</Z></Layer><LayerThickness>9</LayerThickness></Extra>");
    TrevTest::WriteBytes(folder + "/extra.xml", text);
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/extra.xml", &error)) << error;
    ASSERT_EQ(back.GetLayers().Layers.size(), 2u);
    EXPECT_EQ(back.GetLayers().Layers[0]->Z, 500);
    EXPECT_EQ(back.GetLayers().LayerThickness, 500);
}

// A layer's z is read into the 32-bit form: its least and greatest values are taken, one unit beyond fails.
TEST(JobDescription, ALayerZReadsToTheEndsOfThe32BitForm)
{
    struct Row
    {
        char const* text;
        bool read;
        std::int64_t z;
    };
    // With 10000 units to the millimetre, 214748.3647 mm is 2147483647 units, the greatest 32-bit
    // value, and -214748.3648 mm is the least. The other two rows lie one unit, 0.0001 mm, further
    // out.
    Row const rows[] = {{"-214748.3648", true, std::numeric_limits<std::int32_t>::min()},
                        {"214748.3647", true, std::numeric_limits<std::int32_t>::max()},
                        {"-214748.3649", false, 0},
                        {"214748.3648", false, 0}};
    std::string const folder = JobFolder("zends");
    WriteSmallJob(folder, true);
    std::string const original = TrevTest::ReadBytes(folder + "/job.xml");
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.text);
        std::string text = original;
        // The 3 is the length of "<Z>", so the range covers just the number of the first layer's
        // z.
        std::size_t const from = text.find("<Z>", text.find("<Layer>")) + 3;
        std::size_t const to = text.find("</Z>", from);
        ASSERT_NE(to, std::string::npos);
        text.replace(from, to - from, row.text);
        TrevTest::WriteBytes(folder + "/edited.xml", text);
        Job back;
        std::string error;
        ASSERT_EQ(ReadBuildJob(back, folder + "/edited.xml", &error), row.read) << error;
        if (row.read)
            EXPECT_EQ(back.GetLayers().Layers[0]->Z, row.z);
        else
            EXPECT_NE(error.find("32-bit form"), std::string::npos) << error;
    }
}

// A block's mark distance that is not a finite number fails the read, naming the element.
TEST(JobDescription, ADistanceThatIsNotFiniteFailsTheRead)
{
    std::string const folder = JobFolder("distance");
    WriteSmallJob(folder, true);
    std::string const original = TrevTest::ReadBytes(folder + "/job.xml");
    // Common C and C++ number parsing accepts these words, so a text can be read as a number and
    // still has to be refused because the result is not finite.
    for (char const* value : {"inf", "nan", "-inf"})
    {
        SCOPED_TRACE(value);
        std::string text = original;
        // The first MarkDistance in the text is the one replaced, whichever summary it belongs to.
        // The 14 is the length of the opening tag.
        std::size_t const from = text.find("<MarkDistance>") + 14;
        std::size_t const to = text.find("</MarkDistance>", from);
        ASSERT_NE(to, std::string::npos);
        text.replace(from, to - from, value);
        TrevTest::WriteBytes(folder + "/edited.xml", text);
        Job back;
        std::string error;
        EXPECT_FALSE(ReadBuildJob(back, folder + "/edited.xml", &error));
        EXPECT_NE(error.find("MarkDistance"), std::string::npos) << error;
    }
}

// A layer thickness of 0, like the unset -1, is left out of the description.
TEST(JobDescription, ALayerThicknessOfZeroIsNotWritten)
{
    for (std::int64_t thickness : {std::int64_t(0), std::int64_t(-1)})
    {
        SCOPED_TRACE(thickness);
        Job job;
        job.Validate();
        job.GetLayers().LayerThickness = thickness;
        std::string const path = JobFolder("thickness") + "/job.xml";
        ASSERT_TRUE(WriteBuildJob(job, path, true));
        std::string const text = TrevTest::ReadBytes(path);
        // Without a closing bracket this also matches an element written as empty, which may
        // happen as the job has no layers. It shows that the section is there, so the missing
        // thickness is not merely due to a missing section.
        EXPECT_NE(text.find("<Layers"), std::string::npos);
        EXPECT_EQ(text.find("LayerThickness"), std::string::npos);
    }
}

// Each generic parameter set is written with its number as "ID", and a layer's summary bounds each go to
// their own element and come back (lengths exact in binary, so the read truncates nothing).
TEST(JobDescription, SetNumbersAndLayerBoundsAreWrittenEachInItsPlace)
{
    Job job;
    job.Validate();
    // The two sets are numbered in the order they are added, starting at 0, so the section must
    // hold the IDs 0 and 1 and no 2.
    job.AddDefaultParameterSet();
    job.AddDefaultParameterSet();
    boost::shared_ptr<DataLayer> layer(new DataLayer());
    layer->Z = 1000;
    // The four bounds all differ, so two that were swapped in the writer or the reader would be
    // noticed. Each fits into three decimals, the finest being 1250 units, or 0.125 mm.
    layer->LayerSummary.XMin = -5000;
    layer->LayerSummary.XMax = 2500;
    layer->LayerSummary.YMin = -1250;
    layer->LayerSummary.YMax = 7500;
    layer->LayerSummary.MarkDistance = 12500;
    layer->LayerSummary.JumpDistance = 500;
    job.GetLayers().Layers.push_back(layer);
    std::string const path = JobFolder("bounds") + "/job.xml";
    ASSERT_TRUE(WriteBuildJob(job, path, true));
    std::string const text = TrevTest::ReadBytes(path);
    std::size_t const from = text.find("<ProcessParameterSets>");
    std::size_t const to = text.find("</ProcessParameterSets>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // Cut down to its section, the text holds no IDs of parts, blocks or binary files that could
    // match by accident.
    std::string const sets = text.substr(from, to - from);
    EXPECT_NE(sets.find("<ID>0</ID>"), std::string::npos) << sets;
    EXPECT_NE(sets.find("<ID>1</ID>"), std::string::npos) << sets;
    EXPECT_EQ(sets.find("<ID>2</ID>"), std::string::npos) << sets;

    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetLayers().Layers.size(), 1u);
    Summary const& read = back.GetLayers().Layers[0]->LayerSummary;
    EXPECT_EQ(read.XMin, -5000);
    EXPECT_EQ(read.XMax, 2500);
    EXPECT_EQ(read.YMin, -1250);
    EXPECT_EQ(read.YMax, 7500);
    EXPECT_DOUBLE_EQ(read.MarkDistance, 12500);
    EXPECT_DOUBLE_EQ(read.JumpDistance, 500);
}

// Delays are written with three significant digits, not three decimals; a negative delay is written like
// any other that is not 0, and a reference is left out only when it is -1.
TEST(JobDescription, DelaysTakeThreeSignificantDigitsAndNegativeValuesAreWritten)
{
    Job job;
    job.Validate();
    boost::shared_ptr<DataLayer> layer(new DataLayer());
    layer->DataBlocks.emplace_back();
    // With three significant digits, -1.5 becomes -1.50 and 12.5 stays 12.5. Three decimals would
    // have given -1.500 and 12.500.
    layer->DataBlocks.back().Timing.StartDelay = -1.5;
    layer->DataBlocks.back().Timing.EndDelay = 12.5;
    layer->DataBlocks.back().Refs.Field = -7;
    job.GetLayers().Layers.push_back(layer);
    std::string const path = JobFolder("delays") + "/job.xml";
    ASSERT_TRUE(WriteBuildJob(job, path, true));
    std::string const text = TrevTest::ReadBytes(path);
    EXPECT_NE(text.find("<StartDelay>-1.50</StartDelay>"), std::string::npos) << text;
    EXPECT_NE(text.find("<EndDelay>12.5</EndDelay>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Field>-7</Field>"), std::string::npos) << text;
}

// Elements a section does not know add nothing: no part, set or binary file comes of them, and the files
// read are numbered by their order.
TEST(JobDescription, AnUnknownElementInASectionAddsNothing)
{
    std::string const folder = JobFolder("unknown");
    WriteSmallJob(folder, true);
    std::string text = TrevTest::ReadBytes(folder + "/job.xml");
    for (char const* section : {"<Parts>", "<ProcessParameterSets>", "<BinaryFiles>"})
    {
        std::string::size_type const at = text.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        // The note becomes the first child of its section. If it counted as an entry, the lists
        // would be one longer and the real binary files would have the IDs 1 and 2 instead of 0
        // and 1.
        text.insert(at + std::strlen(section), "<Note>x</Note>");
    }
    TrevTest::WriteBytes(folder + "/unknown.xml", text);
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/unknown.xml", &error)) << error;
    EXPECT_EQ(back.GetParts().size(), 2u);
    // The small job has one parameter set, so the note must not have become a second one.
    EXPECT_EQ(back.GetNumParameterSets(), 1u);
    ASSERT_EQ(back.GetBinaries().size(), 2u);
    EXPECT_EQ(back.GetBinaries()[0]->ID, 0);
    EXPECT_EQ(back.GetBinaries()[1]->ID, 1);
}

// The six bounds of a part's and of the job's dimensions each come back into their own member (lengths
// exact in binary).
TEST(JobDescription, DimensionsComeBackEachInItsPlace)
{
    Job job;
    job.Validate();
    Dimensions d;
    // Six different values make a mix-up of any two bounds visible. All are multiples of 1250
    // units, or 0.125 mm, so three decimals hold them without rounding.
    d.Xmin = -5000;
    d.Ymin = -2500;
    d.Zmin = 1250;
    d.Xmax = 5000;
    d.Ymax = 7500;
    d.Zmax = 10000;
    job.GetGeneralInfo<GeneralInfo>()->JobDimensions = d;
    // AddDefaultPart answers the index of the part it added, which is used here to fetch that part
    // and set its bounds.
    dynamic_cast<Part&>(*job.GetParts()[std::size_t(job.AddDefaultPart())]).Dimensions = d;
    std::string const path = JobFolder("dimensions") + "/job.xml";
    ASSERT_TRUE(WriteBuildJob(job, path, true));
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, path, &error)) << error;
    ASSERT_EQ(back.GetParts().size(), 1u);
    // Going through pointers to both dimensions lets the same six checks cover the job's and the
    // part's.
    for (Dimensions const* read : {&back.GetGeneralInfo<GeneralInfo>()->JobDimensions,
                                   &dynamic_cast<Part&>(*back.GetParts()[0]).Dimensions})
    {
        EXPECT_EQ(read->Xmin, -5000);
        EXPECT_EQ(read->Ymin, -2500);
        EXPECT_EQ(read->Zmin, 1250);
        EXPECT_EQ(read->Xmax, 5000);
        EXPECT_EQ(read->Ymax, 7500);
        EXPECT_EQ(read->Zmax, 10000);
    }
}

// A bounding surface's bounds are single-precision millimetres: 0.49999999 is the float 0.5, 5000 units,
// where the double would truncate to 4999.
TEST(JobDescription, BoundingSurfaceBoundsAreTakenAsFloats)
{
    std::string const folder = JobFolder("surface-float");
    WriteSmallJob(folder, true);
    std::string text = TrevTest::ReadBytes(folder + "/job.xml");
    std::size_t const summary = text.find("<Summary>", text.find("<Layer>"));
    ASSERT_NE(summary, std::string::npos);
    // Just one bound is given, as a surface may list any of its elements. The float nearest to
    // 0.49999999 is 0.5, because the next one below it is about 0.49999997.
    text.insert(text.find("</Summary>", summary),
                "<BoundingSurfaceCrossSection><XMax>0.49999999</XMax></BoundingSurfaceCrossSection>");
    TrevTest::WriteBytes(folder + "/surface.xml", text);
    Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, folder + "/surface.xml", &error)) << error;
    ASSERT_EQ(back.GetLayers().Layers[0]->LayerSummary.BoundingSurfaceCrossSection.size(), 1u);
    EXPECT_EQ(back.GetLayers().Layers[0]->LayerSummary.BoundingSurfaceCrossSection[0].XMax, 5000);
}
