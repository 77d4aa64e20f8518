// Layers of a stored job read in order, which the reader then parses ahead on worker threads: every layer,
// its blocks' items, every failure and its message as a reader on one thread gives them.

#include "FamilyTestSupport.h"

#include "am/jobfile/buildjob/JobSlices.h"
#include "common/threads/Manager.h"

#include <fstream>
#include <set>
#include <sstream>

using namespace FamilyTest;
using TrevSDK::Common::Threads::Manager;

namespace
{
// Must stay above 30: the tests pick out layers 20, 25, 26, 29 and 30 by number, and some of the
// read orders start or end at fixed layers.
constexpr int kLayers = 48;

// 48 layers over three parts (models 0 to 2): contours, hatch blocks of a few hundred vectors, chains and
// points; layer 20 holds a hatch block larger than a worker's first read of a record.
std::unique_ptr<M2DSliceStack> MakeStack()
{
    auto stack = std::make_unique<M2DSliceStack>();
    // The fixed seed gives the same stack on every call, so a failing layer fails again on the
    // next run.
    std::mt19937 random(115);
    std::uniform_int_distribution<long> jitter(0, 999);
    for (int i = 0; i < kLayers; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 + 1000 * i);
        AddContour(s, Square(10000 + jitter(random), 10000, 50000), 0);
        AddContour(s, Octagon(200000, 200000 + jitter(random), 40000 + 100 * i), 1);
        std::vector<M2DSliceVector> hatches;
        // The count grows from 200 vectors on layer 0 to 529 on layer 47, so the records differ in
        // length from layer to layer; layer 20 gets 3000 instead of 340.
        for (int k = 0; k < (i == 20 ? 3000 : 200 + 7 * i); ++k)
        {
            // Hatches start 100 apart, shift by at most 49 and lean by 40. That makes 89 at most,
            // so a hatch never reaches its neighbour.
            long const x = 20000 + 100 * k + jitter(random) % 50;
            hatches.emplace_back(x, 12000, x + 40, 58000);
        }
        AddVectors(s, hatches, 1);
        AddVectors(s, ZigZagChain(300000, 100000, 30, random), 2);
        AddPoints(s, {{310000, 90000}, {320000 + jitter(random), 91000}}, 2);
    }
    return stack;
}

// Compares without tolerance, since both slices come from the same stored files and went through
// the same rounding. The counts are asserted before each walk because the second list is advanced
// without a test for null.
void ExpectSameSlice(M2DSlice const& a, M2DSlice const& b, std::string const& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(a.GetZArea().z, b.GetZArea().z);
    ASSERT_EQ(a.GetBorder().GetNumContours(), b.GetBorder().GetNumContours());
    for (M2DSliceContour const *c = a.GetBorder().GetFirstContour(), *d = b.GetBorder().GetFirstContour();
         c != nullptr; c = c->GetNextContour(), d = d->GetNextContour())
    {
        EXPECT_EQ(PointsOf(*c), PointsOf(*d));
        EXPECT_TRUE(c->GetTypeInfo() == d->GetTypeInfo());
    }
    ASSERT_EQ(a.GetVectors().GetNumBlocks(), b.GetVectors().GetNumBlocks());
    for (M2DSliceVectorBlock const *v = a.GetVectors().GetFirstBlock(), *w = b.GetVectors().GetFirstBlock();
         v != nullptr; v = v->next, w = w->next)
    {
        ASSERT_EQ(v->size(), w->size());
        // Asserts instead of expecting: the first vector that differs ends the comparison, where a
        // shifted block would otherwise report thousands of them.
        for (std::size_t k = 0; k < v->size(); ++k)
            ASSERT_TRUE((*v)[k].x1 == (*w)[k].x1 && (*v)[k].y1 == (*w)[k].y1 && (*v)[k].x2 == (*w)[k].x2 &&
                        (*v)[k].y2 == (*w)[k].y2)
                << k;
        EXPECT_TRUE(v->GetTypeInfo() == w->GetTypeInfo());
    }
    ASSERT_EQ(a.GetPoints().GetNumBlocks(), b.GetPoints().GetNumBlocks());
    for (M2DSlicePointBlock const *p = a.GetPoints().GetFirstBlock(), *q = b.GetPoints().GetFirstBlock();
         p != nullptr; p = p->next, q = q->next)
    {
        ASSERT_EQ(p->size(), q->size());
        for (unsigned long k = 0; k < p->size(); ++k)
            EXPECT_TRUE((*p)[k].x == (*q)[k].x && (*p)[k].y == (*q)[k].y);
        EXPECT_TRUE(p->GetTypeInfo() == q->GetTypeInfo());
    }
}

// Every block of `layer` points to geometry of `slice`.
void ExpectItemsIn(DataLayer const& layer, M2DSlice const& slice, std::string const& where)
{
    std::set<M2DSliceContour const*> contours;
    std::set<M2DSliceVectorBlock const*> vectors;
    std::set<M2DSlicePointBlock const*> points;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        contours.insert(c);
    for (M2DSliceVectorBlock const* v = slice.GetVectors().GetFirstBlock(); v != nullptr; v = v->next)
        vectors.insert(v);
    for (M2DSlicePointBlock const* p = slice.GetPoints().GetFirstBlock(); p != nullptr; p = p->next)
        points.insert(p);
    // Each block is looked up by address, so equal geometry in another slice does not count. A sum
    // of 0 means the block points outside this slice, and more than 1 that it refers to geometry
    // of two kinds.
    for (DataBlock const& block : layer.DataBlocks)
        EXPECT_TRUE(contours.count(block.GetContour()) + vectors.count(block.GetVectorBlock()) +
                        points.count(block.GetPointBlock()) ==
                    1)
            << where << " block " << block.ID;
}

// What reading one layer gave.
struct Read
{
    // On the heap, so that the slice keeps its address when the vector of reads grows and moves
    // its elements; the blocks of the job point into it.
    std::unique_ptr<M2DSlice> slice = std::make_unique<M2DSlice>();
    bool ok = false;
    std::string error;
};

// The layers `order` of the job at `path` read through a source, on one thread or as the settings allow.
std::vector<Read> ReadThrough(std::string const& path, std::function<std::unique_ptr<Job>()> const& fresh,
                              std::vector<int> const& order, bool threads, std::string const& name)
{
    // These settings are static and not tied to a source, so they are made before the source
    // exists and the thread mode is switched on again at the end for whatever runs next. The limit
    // of -1 converts to the largest unsigned long, which in practice is no limit.
    Manager::SetThreadMode(threads);
    Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    std::vector<Read> reads;
    {
        // The inner block ends the life of the source before the thread mode is switched back, so
        // the source runs from start to end in the mode asked for.
        JobFromFile source(path, fresh());
        EXPECT_TRUE(source._Initialize()) << source.GetError();
        for (int i : order)
        {
            Read& read = reads.emplace_back();
            // The outcome is taken from the error text, not from the result of the call. An error
            // left over from an earlier layer would therefore count against this one too.
            source.GetSlice(*read.slice, static_cast<unsigned long>(i));
            read.error = source.GetError();
            read.ok = read.error.empty();
            if (read.ok)
                ExpectItemsIn(*source.GetJob()->GetLayers().Layers[std::size_t(i)], *read.slice,
                              name + " layer " + std::to_string(i));
        }
        // The source goes while its workers may still be reading ahead.
    }
    Manager::SetThreadMode(true);
    return reads;
}

// The slices of failed reads are compared as well: what a failing layer leaves behind in its slice
// must not depend on the threads either. `order` needs an entry for every read, as it supplies the
// layer number in the message.
void ExpectSameReads(std::vector<Read> const& threads, std::vector<Read> const& one,
                     std::vector<int> const& order, std::string const& name)
{
    ASSERT_EQ(threads.size(), one.size());
    for (std::size_t k = 0; k < one.size(); ++k)
    {
        std::string const where =
            name + " read " + std::to_string(k) + " (layer " + std::to_string(order[k]) + ")";
        EXPECT_EQ(threads[k].ok, one[k].ok) << where;
        EXPECT_EQ(threads[k].error, one[k].error) << where;
        ExpectSameSlice(*threads[k].slice, *one[k].slice, where);
    }
}

// Leaves out `to` in both directions: Range(47, -1, -1) runs from 47 down to 0. The step must not
// be zero.
std::vector<int> Range(int from, int to, int step = 1)
{
    std::vector<int> order;
    for (int i = from; step > 0 ? i < to : i > to; i += step)
        order.push_back(i);
    return order;
}

// Keeps the order and the repeats: Range(0, 3) joined with Range(1, 3) gives 0, 1, 2, 1, 2.
std::vector<int> Joined(std::vector<std::vector<int>> const& parts)
{
    std::vector<int> order;
    for (auto const& part : parts)
        order.insert(order.end(), part.begin(), part.end());
    return order;
}

struct Order
{
    char const* name;
    std::vector<int> layers;
};

// Reading ahead pays off when layers are asked for in sequence. The other orders leave that
// sequence by going back, jumping on, skipping, reversing or repeating, so that layers already
// parsed may be the wrong ones and must not be handed out in place of the layer asked for.
std::vector<Order> Orders()
{
    return {
        {"forward", Range(0, kLayers)},
        {"forward twice", Joined({Range(0, kLayers), Range(0, kLayers)})},
        {"back to an earlier layer and on", Joined({Range(0, 30), Range(10, kLayers)})},
        {"on past layers read ahead", Joined({Range(0, 5), Range(25, kLayers)})},
        {"every third", Range(0, kLayers, 3)},
        {"backwards", Range(kLayers - 1, -1, -1)},
        {"the same layer again and again", {3, 4, 4, 4, 5, 6, 6, 7}},
    };
}

// The test stack as a generic job of three parts, written into a fresh scratch folder `name` (its
// description `folder` + "/job.xml"); `job` is the job as written.
void WriteGenericJob(std::string const& name, std::string& folder, std::unique_ptr<Job>& job)
{
    // Results go out through the parameters because ASSERT_TRUE needs a function that returns
    // void. It also leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop before they use a job that was not written.
    auto const stack = MakeStack();
    folder = JobFolder(name);
    job = MakeJob(3);
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, folder + "/job.xml", true, &error)) << error;
}

// Opened as binary so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncates first, so that shorter content leaves no tail of the old file behind.
void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
} // namespace

TEST(JobReadAhead, LayersComeBackAsOnOneThreadForEveryFamilyAndOrder)
{
    auto const stack = MakeStack();
    for (Family const& family : Families())
    {
        std::string const path = JobFolder(std::string("ahead-") + family.name) + "/job.xml";
        auto job = family.make();
        std::string error;
        ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
        for (Order const& order : Orders())
        {
            std::string const name = std::string(family.name) + ", " + order.name;
            auto const one = ReadThrough(path, family.fresh, order.layers, false, name);
            auto const threads = ReadThrough(path, family.fresh, order.layers, true, name);
            ExpectSameReads(threads, one, order.layers, name);
            // Two readers that fail alike would pass the comparison above, so the reference itself
            // must have read every layer.
            for (std::size_t k = 0; k < one.size(); ++k)
                EXPECT_TRUE(one[k].ok) << name << " read " << k << ": " << one[k].error;
        }
    }
}

// One source goes through three phases: some layers, the whole job at once, and a fresh start.
// Each phase begins while layers may still be on their way from the one before, and everything is
// measured against a separate single-threaded read.
TEST(JobReadAhead, TheSourceStopsReadingAheadBeforeItReadsAnewOrConvertsTheWholeJob)
{
    std::string folder;
    std::unique_ptr<Job> job;
    ASSERT_NO_FATAL_FAILURE(WriteGenericJob("ahead-stops", folder, job));
    std::string const path = folder + "/job.xml";
    auto const fresh = [] { return std::make_unique<Job>(); };
    auto const one = ReadThrough(path, fresh, Range(0, kLayers), false, "one thread");
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    JobFromFile source(path, fresh());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    // Starts at layer 0 each time, so the second call goes back behind what the first had reached.
    // The slice is gone after each pass, so the source has to do without geometry it handed out
    // earlier. An error is not asked for here: a layer that came back empty fails on its contour
    // count.
    auto const readSome = [&](int count, std::string const& when) {
        for (int i = 0; i < count; ++i)
        {
            M2DSlice slice;
            source.GetSlice(slice, static_cast<unsigned long>(i));
            ExpectSameSlice(slice, *one[std::size_t(i)].slice, when + ", layer " + std::to_string(i));
        }
    };
    readSome(20, "before the conversion");
    // The whole job while layers after 20 are being read ahead.
    M2DSliceStack all;
    ASSERT_TRUE(source.ConvertToSliceStack(all)) << source.GetError();
    ASSERT_EQ(all.GetNumSlices(), unsigned(kLayers));
    for (int i = 0; i < kLayers; ++i)
        ExpectSameSlice(*all.GetSlice(unsigned(i)), *one[std::size_t(i)].slice,
                        "converted, layer " + std::to_string(i));
    readSome(20, "after the conversion");
    // The description read again while layers are being read ahead, then every layer.
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    // All the layers this time, not only the first 20, so that anything kept from before the
    // description was read again would show.
    readSome(kLayers, "read anew");
}

TEST(JobReadAhead, LayersOfManyMegabytesComeBackAsOnOneThread)
{
    // Layers of about 5 MB of records each: what is read ahead is then held to a few layers, one a run.
    auto stack = std::make_unique<M2DSliceStack>();
    for (int i = 0; i < 12; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 + 1000 * i);
        std::vector<M2DSliceVector> hatches;
        // Lays the vectors out in 60 rows of 5000 and shifts their starts by the layer number, so
        // a mixed-up layer shows. For layer 3, k = 5001 gives a vector from (10, 13) to (17, 15).
        for (long k = 0; k < 300000; ++k)
            hatches.emplace_back(k % 5000 * 10, k / 5000 * 10 + i, k % 5000 * 10 + 7, k / 5000 * 10 + 5);
        AddVectors(s, hatches, 0);
        AddContour(s, Square(1000 * i, 0, 5000), 1);
    }
    std::string const path = JobFolder("ahead-large") + "/job.xml";
    auto job = MakeJob(2);
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, path, true, &error)) << error;
    auto const fresh = [] { return std::make_unique<Job>(); };
    // The second order goes from layer 6 back to layer 2, so the large layers already read past 6
    // are not the next ones wanted.
    for (std::vector<int> const& order : {Range(0, 12), Joined({Range(0, 7), Range(2, 12)})})
    {
        auto const one = ReadThrough(path, fresh, order, false, "large");
        auto const threads = ReadThrough(path, fresh, order, true, "large");
        ExpectSameReads(threads, one, order, "large");
    }
}

TEST(JobReadAhead, DamagedBlocksFailAsOnOneThread)
{
    std::string folder;
    std::unique_ptr<Job> job;
    ASSERT_NO_FATAL_FAILURE(WriteGenericJob("ahead-damaged", folder, job));
    std::string const path = folder + "/job.xml";
    // The first block of file 0 in layer 30: its tag 212, the four small tags (45 bytes), then the geometry.
    DataBlock const* target = nullptr;
    // The job as written knows where each block went, so the damage can be aimed at an exact byte
    // of the file.
    for (DataBlock const& block : job->GetLayers().Layers.at(30)->DataBlocks)
        if (block.BinaryRef.FileID == 0 && target == nullptr)
            target = &block;
    ASSERT_NE(target, nullptr);
    std::size_t const pos = std::size_t(target->BinaryRef.Pos);
    std::string const binary = folder + "/" + job->GetBinaries()[0]->Name;
    std::string const intact = ReadFile(binary);
    struct Damage
    {
        char const* name;
        std::function<void(std::string&)> apply;
    };
    // The offsets count from the start of the block: 4 bytes of tag, the record length at 4, the
    // small tags from 8 to 52, the tag of the geometry at 53, its length at 57 and the first
    // coordinate at 61. The length 0x7ffffff0 is close to 2 GB and still positive as a signed
    // number. The cut at 30 falls among the small tags.
    std::vector<Damage> const damages = {
        {"not a data block", [&](std::string& b) { Put<std::uint32_t>(b, pos, 999); }},
        {"a record past the file", [&](std::string& b) { Put<std::uint32_t>(b, pos + 4, 0x7ffffff0u); }},
        {"a geometry past its record", [&](std::string& b) { Put<std::uint32_t>(b, pos + 57, 0x7ffffff0u); }},
        {"a coordinate not finite", [&](std::string& b) { Put<float>(b, pos + 61, std::nanf("")); }},
        {"the file cut in the record", [&](std::string& b) { b.resize(pos + 30); }},
    };
    std::vector<int> const order = Range(0, kLayers);
    for (Damage const& damage : damages)
    {
        // Every damage starts from the intact bytes, so that they do not add up.
        std::string bytes = intact;
        damage.apply(bytes);
        WriteFile(binary, bytes);
        auto const fresh = [] { return std::make_unique<Job>(); };
        auto const one = ReadThrough(path, fresh, order, false, damage.name);
        auto const threads = ReadThrough(path, fresh, order, true, damage.name);
        ExpectSameReads(threads, one, order, damage.name);
        // Layer 30 must fail and layer 29 must not, so an error met while reading ahead may not
        // surface one layer early. The comparison above carries both results over to the threaded
        // read. Nothing is fixed for later layers, since cutting the file also takes away whatever
        // follows the block.
        EXPECT_FALSE(one.at(30).ok) << damage.name;
        EXPECT_TRUE(one.at(29).ok) << damage.name;
    }
    WriteFile(binary, intact);
}

namespace
{
// A reader whose hook fails at one block, as a family's may for a block it cannot place.
class FailingHook : public JobSlicesRead
{
public:
    // The block is recognised by its address, so it must belong to the very job given to the
    // reader, and the layers of that job must stay in place while the reader is used.
    FailingHook(Job* job, DataBlock const* failAt) : JobSlicesRead(job), m_failAt(failAt) {}

protected:
    void _UpdateDataBlock(DataBlock& block) override
    {
        if (&block == m_failAt)
            throw std::runtime_error("the block cannot be placed");
        // Marks the geometry, so that a hook that ran shows.
        if (M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo())
            const_cast<M2DSliceVectorTypeInfo&>(*info).SetIndex(e2DSliceVectorTypeIndexArea, ++m_calls);
    }

private:
    DataBlock const* m_failAt;
    std::int64_t m_calls = 0;
};
} // namespace

TEST(JobReadAhead, AFailingHookStopsTheLayerAsOnOneThread)
{
    std::string folder;
    std::unique_ptr<Job> written;
    ASSERT_NO_FATAL_FAILURE(WriteGenericJob("ahead-hook", folder, written));
    std::string const path = folder + "/job.xml";
    std::string error;
    // Each pass reads its own job, so that the block chosen to fail lies in the job being read.
    // The job is declared before the reader and so outlives it.
    auto readAll = [&](bool threads) {
        Manager::SetThreadMode(threads);
        Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
        Job job;
        EXPECT_TRUE(ReadBuildJob(job, path, &error)) << error;
        // The third block of layer 25 fails.
        FailingHook reader(&job, &job.GetLayers().Layers.at(25)->DataBlocks.at(2));
        std::vector<Read> reads;
        for (int i = 0; i < kLayers; ++i)
        {
            Read& read = reads.emplace_back();
            // Here the result of the call decides, and the text is fetched only after a failure,
            // so an old message cannot spoil a later layer.
            read.ok = reader.ReadLayerAt(std::size_t(i), *read.slice);
            read.error = read.ok ? std::string() : reader.GetError();
        }
        Manager::SetThreadMode(true);
        return reads;
    };
    auto const one = readAll(false);
    auto const threads = readAll(true);
    ExpectSameReads(threads, one, Range(0, kLayers), "failing hook");
    EXPECT_FALSE(one.at(25).ok);
    EXPECT_NE(one.at(25).error.find("cannot be placed"), std::string::npos) << one.at(25).error;
    // The failure stays with its layer: the next one has to come back whole.
    EXPECT_TRUE(one.at(26).ok);
}
