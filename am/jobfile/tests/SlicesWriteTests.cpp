// From a slice source to layers and binary files, and back.

#include "BltTestSupport.h"
#include "JobFileTestSupport.h"

using namespace JobFileTest;

namespace
{
// A source of slices by index; an index may have no slice at all.
class IndexSource : public ISource2DSlices
{
public:
    std::vector<boost::shared_ptr<M2DSlice>> slices; // null: no data items at that index

protected:
    long _OnGetSliceThickness() const override { return 1000; }
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return nullptr; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return nullptr; }
    M2DSliceXYArea _OnGetXYArea() const override { return M2DSliceXYArea(); }
    bool _AllowsRandomAccess() const override { return true; }
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(slices.size()); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override
    {
        // A null slice can't be asked for its area, so a default one is returned for it.
        return slices[i] ? slices[i]->GetZArea() : M2DSliceZArea();
    }
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override
    {
        // With a null entry the caller's slice is left as it was passed in.
        if (slices[i])
            slice = *slices[i];
    }
    void _OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const override
    {
        // Clearing comes before the null check, so an index without a slice reports no items even
        // if the caller reuses a list filled for another index.
        items.Clear();
        if (slices[i])
            ISource2DSlices::_OnGetSliceItems(items, i);
    }
};

boost::shared_ptr<M2DSlice> SliceAt(long z)
{
    return boost::shared_ptr<M2DSlice>(new M2DSlice(z));
}
} // namespace

// The gap sits in the middle, so layer numbers and slice indices part ways after it: the slice at
// index 2 becomes layer 1, with z 3000.
TEST(JobSlicesWrite, AnIndexWithoutItemsMakesNoLayer)
{
    IndexSource source;
    source.slices = {SliceAt(1000), nullptr, SliceAt(3000)};
    AddContour(*source.slices[0], Square(0, 0, 100));
    AddContour(*source.slices[2], Square(0, 0, 100));
    std::string const folder = JobFolder("skip");
    auto job = MakeJob(1);
    std::string error;
    ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml", &error)) << error;
    ASSERT_EQ(job->GetLayers().Layers.size(), 2u);
    EXPECT_EQ(job->GetLayers().Layers[1]->Z, 3000);
}

// The RUVO and BLT writers keep a layer for an index without items, at z 0.
TEST(JobSlicesWrite, RuvoAndBltKeepALayerForAnIndexWithoutItems)
{
    // Both jobs are held through the base type, so the same CreateJobBinaries call runs each
    // format's own writer.
    std::vector<std::pair<char const*, std::unique_ptr<Job>>> jobs;
    jobs.emplace_back("ruvo", RuvoTest::MakeRuvoJob(1));
    jobs.emplace_back("blt", BltTest::MakeBltJob(1));
    for (auto& [name, job] : jobs)
    {
        SCOPED_TRACE(name);
        IndexSource source;
        source.slices = {SliceAt(1000), nullptr, SliceAt(3000)};
        AddContour(*source.slices[0], Square(0, 0, 100));
        AddContour(*source.slices[2], Square(0, 0, 100));
        std::string const folder = JobFolder(std::string("keep-") + name);
        std::string error;
        ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml", &error)) << error;
        ASSERT_EQ(job->GetLayers().Layers.size(), 3u);
        EXPECT_EQ(job->GetLayers().Layers[1]->Z, 0);
        EXPECT_TRUE(job->GetLayers().Layers[1]->DataBlocks.empty());
        // Here layer numbers stay equal to slice indices: the slice at index 2 is still layer 2,
        // after the empty one.
        EXPECT_EQ(job->GetLayers().Layers[2]->Z, 3000);
    }
}

TEST(JobSlicesWrite, BlocksGoToTheFileOfTheirModelIndex)
{
    IndexSource source;
    source.slices = {SliceAt(1000)};
    AddContour(*source.slices[0], Square(0, 0, 100), 1);
    // This line of length 100 accounts for the whole mark distance expected of part 1 below; the
    // contour of the same part adds nothing to that figure.
    AddVectors(*source.slices[0], {{0, 0, 100, 0}}, 1);
    AddPoints(*source.slices[0], {{1, 1}}); // no model index: part 0
    std::string const folder = JobFolder("model");
    auto job = MakeJob(2);
    std::string error;
    ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml", &error)) << error;
    auto const& blocks = job->GetLayers().Layers[0]->DataBlocks;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].BinaryRef.FileID, 1);
    EXPECT_EQ(blocks[1].BinaryRef.FileID, 1);
    EXPECT_EQ(blocks[2].BinaryRef.FileID, 0);
    EXPECT_EQ(blocks[0].Refs.Process, 0);
    EXPECT_EQ(blocks[0].Refs.Component, -1);
    ASSERT_EQ(job->GetBinaries().size(), 2u);
    EXPECT_EQ(job->GetBinaries()[1]->Name, "SomeBinary_1.bin");
    EXPECT_EQ(job->GetBinaries()[1]->Path, folder + "/SomeBinary_1.bin");
    // Part 1's distances reach its summary.
    EXPECT_DOUBLE_EQ(dynamic_cast<Part&>(*job->GetParts()[1]).Summary.MarkDistance, 100);
    // One surface for three blocks: surfaces are counted per slice, not per block.
    EXPECT_EQ(job->GetLayers().Layers[0]->LayerSummary.BoundingSurfaceCrossSection.size(), 1u);
}

TEST(JobSlicesWrite, ABlockWithoutATargetFileFailsTheRunNamingIt)
{
    IndexSource source;
    source.slices = {SliceAt(1000)};
    // Two parts give files 0 and 1, so model index 5 has no file to go to. The number must show up
    // in the error.
    AddContour(*source.slices[0], Square(0, 0, 100), 5);
    std::string const folder = JobFolder("target");
    auto job = MakeJob(2);
    std::string error;
    EXPECT_FALSE(CreateJobFileAndBinaries(*job, source, folder + "/job.xml", true, &error));
    EXPECT_NE(error.find("names binary file 5"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream(folder + "/job.xml").good()); // no description over broken binaries
}

TEST(JobSlicesWrite, WritingTwiceReplacesTheLayers)
{
    IndexSource source;
    source.slices = {SliceAt(1000), SliceAt(2000)};
    AddContour(*source.slices[0], Square(0, 0, 100));
    AddContour(*source.slices[1], Square(0, 0, 100));
    std::string const folder = JobFolder("twice");
    auto job = MakeJob(1);
    ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml"));
    // The size is taken between the two runs. If the second run appended to the file instead of
    // replacing it, the later comparison would fail.
    auto const size = TrevTest::ReadBytes(folder + "/SomeBinary_0.bin").size();
    ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml"));
    EXPECT_EQ(job->GetLayers().Layers.size(), 2u);
    EXPECT_EQ(TrevTest::ReadBytes(folder + "/SomeBinary_0.bin").size(), size);
    // The size recorded in the job has to describe the file on disk after the second run, not the
    // sum of both.
    EXPECT_EQ(job->GetBinaries()[0]->FileCRC.FileSize, std::int64_t(size));
}

TEST(JobSlicesWrite, AJobWithoutPartsWritesNoFilesAndNoBlocks)
{
    IndexSource source;
    source.slices = {SliceAt(1000)};
    std::string const folder = JobFolder("noparts");
    Job job;
    AddContour(*source.slices[0], Square(0, 0, 100));
    std::string error;
    EXPECT_FALSE(CreateJobBinaries(job, source, folder + "/job.xml", &error)); // the contour has no file
    // The same job and source are used again after the failure. With the contour gone nothing
    // needs a file, so the run succeeds although there are still no parts.
    source.slices[0]->Clear();
    EXPECT_TRUE(CreateJobBinaries(job, source, folder + "/job.xml", &error)) << error;
    EXPECT_TRUE(job.GetBinaries().empty());
}

namespace
{
// A source whose index 0 also has a second slice (another part's), which holds no items of the layer.
class TwoSliceSource : public IndexSource
{
public:
    // It shares the z of the slice at index 0 but is handed out only through _OnGetSlices, so it
    // can add a bounding surface without adding blocks.
    boost::shared_ptr<M2DSlice> second = SliceAt(1000);

protected:
    void _OnGetSlices(std::vector<boost::shared_ptr<M2DSlice const>>& out, unsigned long i) const override
    {
        // The base class fills the list first, so the extra slice lands at position 1. The test's
        // surface checks depend on that order.
        IndexSource::_OnGetSlices(out, i);
        if (i == 0)
            out.push_back(second);
    }
};
} // namespace

// A layer's summary takes in every block of the layer and one bounding surface per slice of its index;
// each part's summary gathers the distances of its own blocks.
TEST(JobSlicesWrite, TheLayerSummaryGathersItsBlocksAndEachSlicesArea)
{
    // Worked through: part 1 marks 100, part 0 marks 100 + 30 + 10 = 140, so the layer has 240.
    // The only jump is from (100, 0) to (100, 50) inside one block; the gaps between blocks are
    // not counted.
    TwoSliceSource source;
    source.slices = {SliceAt(1000)};
    // Part 1 first: a mark of 100 reaching the layer's least x and greatest y; part 0 then marks 100 and
    // 30 with a jump of 50 in one block, and 10 in another.
    AddVectors(*source.slices[0], {{-20, 300, -20, 400}}, 1);
    AddVectors(*source.slices[0], {{0, 0, 100, 0}, {100, 50, 100, 80}}, 0);
    AddVectors(*source.slices[0], {{200, 0, 200, 10}}, 0);
    // This square spans x 1000 to 1500 and y 2000 to 2500, far outside the blocks. The layer's own
    // limits must stay at 200 and 400, which shows that they come from the blocks alone.
    AddContour(*source.second, Square(1000, 2000, 500), 1);
    std::string const folder = JobFolder("summary");
    auto job = MakeJob(2);
    std::string error;
    ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml", &error)) << error;
    ASSERT_EQ(job->GetLayers().Layers.size(), 1u);
    Summary const& layer = job->GetLayers().Layers[0]->LayerSummary;
    EXPECT_EQ(layer.XMin, -20);
    EXPECT_EQ(layer.XMax, 200);
    EXPECT_EQ(layer.YMin, 0);
    EXPECT_EQ(layer.YMax, 400);
    EXPECT_DOUBLE_EQ(layer.MarkDistance, 240);
    EXPECT_DOUBLE_EQ(layer.JumpDistance, 50);
    Summary const& part0 = dynamic_cast<Part&>(*job->GetParts()[0]).Summary;
    Summary const& part1 = dynamic_cast<Part&>(*job->GetParts()[1]).Summary;
    EXPECT_DOUBLE_EQ(part0.MarkDistance, 140);
    EXPECT_DOUBLE_EQ(part0.JumpDistance, 50);
    EXPECT_DOUBLE_EQ(part1.MarkDistance, 100);
    EXPECT_DOUBLE_EQ(part1.JumpDistance, 0);

    ASSERT_EQ(layer.BoundingSurfaceCrossSection.size(), 2u);
    // Same order as the source hands them out, since surface k is compared with slice k.
    M2DSlice const* slices[] = {source.slices[0].get(), source.second.get()};
    for (std::size_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        BoundingSurface const& surface = layer.BoundingSurfaceCrossSection[k];
        M2DSliceXYArea const& area = slices[k]->GetXYArea();
        // PartID follows the slice's position, not a model index: the first slice holds blocks of
        // models 0 and 1, yet its surface has ID 0.
        EXPECT_EQ(surface.PartID, k);
        EXPECT_EQ(surface.XMin, area.minX);
        EXPECT_EQ(surface.XMax, area.maxX);
        EXPECT_EQ(surface.YMin, area.minY);
        EXPECT_EQ(surface.YMax, area.maxY);
    }
    // Fixed numbers back up the loop, which would also pass if the slice's area and the surface
    // were wrong in the same way. The greatest y is 2000 + 500.
    EXPECT_EQ(layer.BoundingSurfaceCrossSection[1].XMin, 1000);
    EXPECT_EQ(layer.BoundingSurfaceCrossSection[1].YMax, 2500);
}

// The generic files take their part's number as ID and the description's folder as the text of tag 12.
TEST(JobSlicesWrite, GenericFilesAreNumberedAndCarryTheFolderInTheirHeader)
{
    IndexSource source;
    source.slices = {SliceAt(1000)};
    // Only part 1 gets a block, but the file of part 0 is expected as well, with the same header
    // text.
    AddContour(*source.slices[0], Square(0, 0, 100), 1);
    std::string const folder = JobFolder("numbered");
    auto job = MakeJob(2);
    ASSERT_TRUE(CreateJobBinaries(*job, source, folder + "/job.xml"));
    ASSERT_EQ(job->GetBinaries().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        BinaryFile const& file = *job->GetBinaries()[i];
        EXPECT_EQ(file.ID, std::int64_t(i));
        // XmlFile holds the folder alone, without the name of the description.
        EXPECT_EQ(file.XmlFile, folder);
        std::string const bytes = TrevTest::ReadBytes(file.Path);
        // Tag 1 holds tag 10 ("TrevalisBinaryFile", 18 bytes), tag 11 (16 bytes), then tag 12.
        std::size_t const at = 8 + 8 + 18 + 8 + 16;
        // The offset comes to 58: 8 bytes for the header of tag 1, 8 + 18 for tag 10 and 8 + 16
        // for tag 11. A header is a 4-byte tag followed by a 4-byte length, so the folder text
        // starts at 66.
        EXPECT_EQ(At<std::uint32_t>(bytes, at), 12u);
        EXPECT_EQ(At<std::uint32_t>(bytes, at + 4), folder.size());
        EXPECT_EQ(bytes.substr(at + 8, folder.size()), folder);
    }
}
