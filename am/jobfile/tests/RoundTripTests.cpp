// The fixture stack over three parts through the job files and back, checked by an independent walker
// of the binary files (python3 struct) and by Clipper areas on both sides.

#include "JobFileTestSupport.h"

#include <polyclipping/clipper.hpp>

#include <dirent.h>
#include <unistd.h>

using namespace JobFileTest;

namespace
{
// The union with the even-odd rule gives outer contours a positive area and holes a negative one,
// so the sum is the net area, whichever way round the points run.
double ClipperArea(std::vector<Pt> const& points)
{
    ClipperLib::Path path;
    for (Pt const& p : points)
        path.emplace_back(p.first, p.second);
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0;
    for (ClipperLib::Path const& p : solution)
        area += ClipperLib::Area(p);
    return area;
}

// The modulo closes the outline from the last point to the first: a square of side 500 gives 2000.
// An empty list gives 0, as the loop does not run.
double Perimeter(std::vector<Pt> const& points)
{
    double length = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        Pt const& a = points[i];
        Pt const& b = points[(i + 1) % points.size()];
        length += std::hypot(double(b.first - a.first), double(b.second - a.second));
    }
    return length;
}

// One unit of float rounding at these coordinates (below 1 m): float keeps 24 bits of millimetres.
constexpr long kRounding = 1;

// `a` is the slice that was written and `b` the one read back, so coordinates may differ by the
// rounding of the stored floats. The block and contour counts are asserted before each walk,
// because the list of `b` is advanced without a test for null.
void ExpectSameSlices(M2DSlice const& a, M2DSlice const& b, int layer)
{
    EXPECT_EQ(b.GetZArea().z, a.GetZArea().z) << layer;
    ASSERT_EQ(b.GetBorder().GetNumContours(), a.GetBorder().GetNumContours()) << layer;
    M2DSliceContour const* q = b.GetBorder().GetFirstContour();
    for (M2DSliceContour const* c = a.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour(), q = q->GetNextContour())
    {
        std::vector<Pt> const pa = PointsOf(*c), pb = PointsOf(*q);
        ASSERT_EQ(pa.size(), pb.size());
        for (std::size_t i = 0; i < pa.size(); ++i)
        {
            EXPECT_NEAR(pb[i].first, pa[i].first, kRounding);
            EXPECT_NEAR(pb[i].second, pa[i].second, kRounding);
        }
        // Area changes by at most the perimeter times the rounding.
        EXPECT_NEAR(ClipperArea(pb), ClipperArea(pa), Perimeter(pa) * kRounding + 1) << layer;
    }
    ASSERT_EQ(b.GetVectors().GetNumBlocks(), a.GetVectors().GetNumBlocks()) << layer;
    M2DSliceVectorBlock const* w = b.GetVectors().GetFirstBlock();
    for (M2DSliceVectorBlock const* v = a.GetVectors().GetFirstBlock(); v != nullptr;
         v = v->next, w = w->next)
    {
        ASSERT_EQ(w->size(), v->size()) << layer;
        for (std::size_t i = 0; i < v->size(); ++i)
        {
            EXPECT_NEAR((*w)[i].x1, (*v)[i].x1, kRounding);
            EXPECT_NEAR((*w)[i].y2, (*v)[i].y2, kRounding);
        }
    }
    ASSERT_EQ(b.GetPoints().GetNumBlocks(), a.GetPoints().GetNumBlocks()) << layer;
    EXPECT_EQ(b.GetPoints().GetNumPointsTotal(), a.GetPoints().GetNumPointsTotal()) << layer;
}

// Counts through the links in /proc/self/fd, so it needs Linux. The stem may stand anywhere in the
// target path, folders included, and a file opened twice counts twice. Returns -1 when the folder
// cannot be opened, so that this is not taken for zero open files.
int CountOpenFilesNamed(std::string const& stem)
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    while (dirent* entry = readdir(dir))
    {
        char target[4096];
        std::string const link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminating zero, so the string is built from the returned length.
        // Entries that are no links, such as the folder itself, give -1 and are passed over.
        ssize_t const n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, std::size_t(n)).find(stem) != std::string::npos)
            ++count;
    }
    closedir(dir);
    return count;
}
} // namespace

TEST(JobRoundTrip, FixtureOverThreePartsComesBackFromTheStoredJob)
{
    Fixture const fixture;
    std::string const folder = JobFolder("fixture");
    std::string const path = folder + "/job.xml";
    auto job = MakeJob(3);
    dynamic_cast<Part&>(*job->GetParts()[2]).Name = "chains and points";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *fixture.stack, path, true, &error)) << error;
    ASSERT_EQ(job->GetBinaries().size(), 3u);

    // The source starts from an empty job, so everything compared below comes from the files and
    // not from the job that wrote them.
    JobFromFile source(path, std::make_unique<Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    ASSERT_EQ(source.GetNumSlices(), unsigned(Fixture::Layers));
    EXPECT_TRUE(source.GetAllowsRandomAccess());
    for (int i = Fixture::Layers - 1; i >= 0; --i) // random access: last layer first
    {
        M2DSlice slice;
        source.GetSlice(slice, unsigned(i));
        EXPECT_TRUE(source.GetError().empty()) << source.GetError();
        EXPECT_EQ(source.GetSliceZPosition(unsigned(i)), fixture.stack->GetSlice(unsigned(i))->GetZArea().z);
        ExpectSameSlices(*fixture.stack->GetSlice(unsigned(i)), slice, i);
    }
    // The same layers once more through the other way out of the source, which converts the whole
    // job at once instead of one slice per request.
    M2DSliceStack stack;
    ASSERT_TRUE(source.ConvertToSliceStack(stack)) << source.GetError();
    ASSERT_EQ(stack.GetNumSlices(), unsigned(Fixture::Layers));
    for (int i = 0; i < Fixture::Layers; ++i)
        ExpectSameSlices(*fixture.stack->GetSlice(unsigned(i)), *stack.GetSlice(unsigned(i)), i);

    // The skip comes after the comparisons above, so those have run even where python3 is missing.
    if (Python().empty())
        GTEST_SKIP() << "python3 is missing: the binary files were not walked";
    auto const walk = TrevTest::RunTool(Python() + " " + JobTestScript("jobwalk.py") + " '" + path + "'");
    ASSERT_EQ(walk.status, 0) << walk.output;
    // 70,000 hatches and 50 chained vectors a layer; 7 blocks a layer, one more on layer 2.
    EXPECT_EQ(walk.output, "{\"files\": 3, \"blocks\": 29, \"vectors\": " +
                               std::to_string(Fixture::Hatches + 50 * Fixture::Layers) + "}\n");
}

TEST(JobRoundTrip, ChainedBlocksComeBackAsChains)
{
    M2DSliceStack stack;
    M2DSlice& s = *stack.AddSlicePosition(100);
    // The first two vectors meet at (10, 0) and the third stands apart, so the block holds both a
    // chain of several vectors and a break between chains.
    M2DSliceVectorBlock* v = AddVectors(s, {{0, 0, 10, 0}, {10, 0, 10, 10}, {50, 50, 60, 60}});
    ChainJob job; // the generic writer stores vectors singly; a family switches a block to chains
    job.AddDefaultPart();
    std::string const path = JobFolder("chains") + "/job.xml";
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(job, stack, path, false, &error)) << error;
    JobFromFile source(path, std::make_unique<Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    // Makes sure that the block was stored as chains; with single vectors the comparison below
    // would pass without testing them.
    EXPECT_EQ(source.GetJob()->GetLayers().Layers[0]->DataBlocks[0].VectorMode, 1);
    M2DSlice back;
    source.GetSlice(back, 0);
    ASSERT_EQ(back.GetVectors().GetNumBlocks(), 1u);
    // An exact comparison, unlike the one for the fixture: these few vectors must come back in the
    // same order and with the same coordinates.
    EXPECT_EQ(*back.GetVectors().GetFirstBlock(), *v);
}

// Without a job the queries answer with zero, false or the position of a default Z area instead of
// failing, and initializing reports false.
TEST(JobRoundTrip, ASourceWithoutAJobServesNothing)
{
    JobFromFile source;
    EXPECT_EQ(source.GetNumSlices(), 0u);
    EXPECT_EQ(source.GetSliceThickness(), 0);
    EXPECT_FALSE(source.GetSlice(0));
    EXPECT_EQ(source.GetSliceZPosition(0), M2DSliceZArea().z);
    EXPECT_FALSE(source._Initialize());
}

// Every layer has a contour for each of the 150 parts and so touches 150 files, more than may be
// open at once. The writer has to close files and open them again for later layers, and the walk
// at the end checks that all 3 * 150 = 450 blocks still arrived.
TEST(JobRoundTrip, ManyPartsKeepAtMostOneHundredAndOneFilesOpen)
{
    M2DSliceStack stack;
    for (int layer = 0; layer < 3; ++layer)
    {
        M2DSlice& s = *stack.AddSlicePosition(100 * (layer + 1));
        for (long part = 0; part < 150; ++part)
            AddContour(s, Square(part * 1000, layer * 1000, 500), part);
    }
    // Count the open handles of this job's files after every layer, through the source's slice requests.
    class CountingStack : public ISource2DSlices
    {
    public:
        explicit CountingStack(M2DSliceStack const& s) : stack(s) {}
        M2DSliceStack const& stack;
        mutable int most = 0;

    protected:
        long _OnGetSliceThickness() const override { return 100; }
        PersistentProperties const* _OnGetProperties() const override { return nullptr; }
        MSliceFileParameters const* _OnGetSliceParameters() const override { return nullptr; }
        M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return nullptr; }
        M2DSliceXYArea _OnGetXYArea() const override { return M2DSliceXYArea(); }
        bool _AllowsRandomAccess() const override { return true; }
        unsigned long _OnGetNumSlices() const override { return stack.GetNumSlices(); }
        M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override
        {
            return stack.GetSlice(i)->GetZArea();
        }
        void _OnGetSlice(M2DSlice& slice, unsigned long i) const override
        {
            // The writer asks for a slice before it can write that layer, so the count shows what
            // is still open from the layers before. The highest count is kept in a mutable member
            // because the request is const.
            most = std::max(most, CountOpenFilesNamed("SomeBinary_"));
            slice = *stack.GetSlice(i);
        }
    } source(stack);
    std::string const path = JobFolder("many") + "/job.xml";
    auto job = MakeJob(150);
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, source, path, true, &error)) << error;
    // The lower bound shows that the count sees the files at all. With a wrong stem, or -1 from a
    // failed count, the upper bound alone would hold without proving anything.
    EXPECT_GT(source.most, 90);
    EXPECT_LE(source.most, 101);
    // Checked in two ways once the job is written: by the writer's own count and by the handles
    // the system lists for the process.
    EXPECT_EQ(GetNumOpenWriteFiles(), 0u);
    EXPECT_EQ(CountOpenFilesNamed("SomeBinary_"), 0);

    if (Python().empty())
        GTEST_SKIP() << "python3 is missing: the binary files were not walked";
    auto const walk = TrevTest::RunTool(Python() + " " + JobTestScript("jobwalk.py") + " '" + path + "'");
    ASSERT_EQ(walk.status, 0) << walk.output;
    EXPECT_EQ(walk.output, "{\"files\": 150, \"blocks\": 450, \"vectors\": 0}\n");
}
