#include "LayerFormatTestSupport.h"
#include "SliceIOTestSupport.h"
#include "TestFormat.h"

#include "am/sliceio/M2DSliceContainerIO.h"

#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
struct Container
{
    boost::shared_ptr<I2DSliceIO> shared{new TestFormat()};
    M2DSliceContainerIO io{shared};
    TestFormat& format() { return static_cast<TestFormat&>(*shared); }
};

// A target that keeps the z and the vectors of every slice it is given.
class CollectTarget : public ITarget2DSlices
{
public:
    std::vector<long> zs;
    std::vector<std::size_t> vectors;
    int starts = 0, stops = 0;

protected:
    PersistentProperties* _OnGetProperties() override { return nullptr; }
    MSliceFileParameters* _OnGetSliceParameters() override { return nullptr; }
    M2DSliceIOParameters* _OnGetSliceIOParameters() override { return nullptr; }
    bool _OnStartAddingSlices() const override
    {
        ++const_cast<CollectTarget*>(this)->starts;
        return true;
    }
    bool _OnStopAddingSlices() const override
    {
        ++const_cast<CollectTarget*>(this)->stops;
        return true;
    }
    bool _OnAddSlice(M2DSlice const& slice) override
    {
        zs.push_back(long(slice.GetZArea().z));
        vectors.push_back(slice.GetVectors().GetNumVectorsTotal());
        return true;
    }
    bool _OnAddSlice(M2DSlice& slice, bool) override
    {
        return _OnAddSlice(static_cast<M2DSlice const&>(slice));
    }
};
} // namespace

// The container gives the format it makes the code it was made with; a shared format keeps its own.
TEST(ContainerIO, TheMadeFormatCarriesItsCode)
{
    for (unsigned short code : {0, 35, 50})
    {
        M2DSliceContainerIO io(code);
        ASSERT_TRUE(io.format) << code;
        EXPECT_EQ(io.format->GetFileType(), code);
    }
    Container shared;
    shared.format().SetFileType(7);
    M2DSliceContainerIO again(shared.shared);
    EXPECT_EQ(again.format->GetFileType(), 7);
}

TEST(ContainerIO, NoSlicesGivesFalseAndNoFile)
{
    Container c;
    auto empty = NewStack();
    std::string const path = TrevTest::ScratchPath("none.txt");
    EXPECT_FALSE(c.io.WriteContainer(*empty, path, 10000, 1, nullptr));
    EXPECT_TRUE(TrevTest::ReadBytes(path).empty());
    EXPECT_EQ(c.format().headers, 0);
}

TEST(ContainerIO, UnknownCodeRefusesEveryOperation)
{
    M2DSliceContainerIO io(2);
    EXPECT_FALSE(io.format);
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(100), {{0, 0, 1, 1}});
    std::string const path = TrevTest::ScratchPath("unknown.txt");
    EXPECT_FALSE(io.WriteContainer(*stack, path, 10000, 1, nullptr));
    EXPECT_FALSE(io.WriteContainersWithPriority({{1, {stack.get()}}}, path, 10000, 1));
    CollectTarget target;
    EXPECT_FALSE(io.ReadContainer(target, path, false));
    io.SetFileBufferSize(100);
    EXPECT_TRUE(TrevTest::ReadBytes(path).empty());
}

// Two sources at partly different z: every layer carries one slice per source, an empty one standing in.
TEST(ContainerIO, MergesSourcesByZWithOneSlicePerSource)
{
    Container c;
    auto a = NewStack(), b = NewStack();
    AddBlock(*a->AddSlicePosition(100), {{0, 0, 10, 0}});
    AddBlock(*a->AddSlicePosition(200), {{0, 0, 20, 0}});
    AddBlock(*b->AddSlicePosition(200), {{5, 5, 30, 5}});
    AddBlock(*b->AddSlicePosition(300), {{0, 0, 40, 40}});
    std::string const path = TrevTest::ScratchPath("merged.txt");
    ASSERT_TRUE(c.io.WriteContainers({a.get(), b.get()}, path, 10000, 1, nullptr));
    EXPECT_EQ(c.format().layerZs, (std::vector<long>{100, 200, 300}));
    EXPECT_EQ(c.format().layerSlices, (std::vector<std::size_t>{2, 2, 2}));
    EXPECT_EQ(TrevTest::ReadBytes(path),
              "H 3\nL 100 0 0 10 0\nL 200 0 0 20 0 5 5 30 5\nL 300 0 0 40 40\nF\n");
    auto const& props = c.format().GetIoProperties();
    EXPECT_EQ(props.xMax, 40);
    EXPECT_EQ(props.yMax, 40);
    EXPECT_EQ(props.layerThickness, 100);
}

TEST(ContainerIO, SplitsBySizeIntoNumberedFilesWithOwnHeaders)
{
    Container c;
    c.format().layerBytes = 300;
    c.format().SetOptions({true, 1000});
    auto stack = NewStack();
    for (int i = 1; i <= 5; ++i)
        AddBlock(*stack->AddSlicePosition(100 * i), {{0, 0, 10L * i, 0}});
    std::string const path = TrevTest::ScratchPath("part.cli");
    std::string const stem = path.substr(0, path.size() - 4);
    ASSERT_TRUE(c.io.WriteContainer(*stack, path, 10000, 1, nullptr));
    EXPECT_TRUE(TrevTest::ReadBytes(path).empty());
    EXPECT_EQ(TrevTest::ReadBytes(stem + "(1,3).cli"), "H 2\nL 100 0 0 10 0\nL 200 0 0 20 0\nF\n");
    EXPECT_EQ(TrevTest::ReadBytes(stem + "(2,3).cli"), "H 2\nL 300 0 0 30 0\nL 400 0 0 40 0\nF\n");
    EXPECT_EQ(TrevTest::ReadBytes(stem + "(3,3).cli"), "H 1\nL 500 0 0 50 0\nF\n");
    // The last file's extent is its own.
    EXPECT_EQ(c.format().GetIoProperties().xMax, 50);
    EXPECT_EQ(c.format().GetIoProperties().zFirst, 500);
    for (int i = 1; i <= 3; ++i)
        std::remove((stem + "(" + std::to_string(i) + ",3).cli").c_str());
}

// Each file of a split announces the extent and z range of its own layers only, and a name without an
// extension (one that only starts with a dot) is numbered at its end.
TEST(ContainerIO, EachSplitFileAnnouncesItsOwnExtent)
{
    Container c;
    c.format().layerBytes = 300;
    c.format().SetOptions({true, 1000});
    auto stack = NewStack();
    for (long i = 1; i <= 5; ++i)
        AddBlock(*stack->AddSlicePosition(100 * i), {{0, 10 * i, 10 * (6 - i), 10 * i}});
    std::string const path = FolderOf(TrevTest::ScratchPath("x")) + "/.ContainerIOSplitLayers";
    ASSERT_TRUE(c.io.WriteContainer(*stack, path, 10000, 1, nullptr));
    for (int i = 1; i <= 3; ++i)
    {
        std::string const part = path + "(" + std::to_string(i) + ",3)";
        EXPECT_FALSE(TrevTest::ReadBytes(part).empty()) << part;
        std::remove(part.c_str());
    }
    auto const& h = c.format().headerProperties;
    ASSERT_EQ(h.size(), 3u);
    struct Extent
    {
        std::int64_t xMax, yMin, yMax, zFirst, zLast;
    };
    Extent const expected[3] = {{50, 10, 20, 100, 200}, {30, 30, 40, 300, 400}, {10, 50, 50, 500, 500}};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(h[k].xMin, 0) << k;
        EXPECT_EQ(h[k].xMax, expected[k].xMax) << k;
        EXPECT_EQ(h[k].yMin, expected[k].yMin) << k;
        EXPECT_EQ(h[k].yMax, expected[k].yMax) << k;
        EXPECT_EQ(h[k].zFirst, expected[k].zFirst) << k;
        EXPECT_EQ(h[k].zLast, expected[k].zLast) << k;
    }
}

// Several containers in one file: the header announces the most layers of any source and the extent of all,
// whatever order the keys give; without any layer no container header is written.
TEST(ContainerIO, PriorityHeaderAnnouncesTheLargestSourceAndTheWholeExtent)
{
    auto a = NewStack(), b = NewStack();
    AddBlock(*a->AddSlicePosition(300), {{5, 2, 10, 2}});
    AddBlock(*b->AddSlicePosition(100), {{0, 0, 20, 0}});
    AddBlock(*b->AddSlicePosition(200), {{0, 0, 30, 8}});
    {
        Container c;
        std::string const path = TrevTest::ScratchPath("priority-header.txt");
        ASSERT_TRUE(c.io.WriteContainersWithPriority({{1, {b.get()}}, {2, {a.get()}}}, path, 10000, 1));
        ASSERT_EQ(c.format().headerProperties.size(), 1u);
        I2DSliceIO::M2DSliceContainerIOProperties const& h = c.format().headerProperties[0];
        EXPECT_EQ(h.layerCount, 2);
        EXPECT_EQ(h.xMin, 0);
        EXPECT_EQ(h.xMax, 30);
        EXPECT_EQ(h.yMin, 0);
        EXPECT_EQ(h.yMax, 8);
        EXPECT_EQ(h.zFirst, 100);
        EXPECT_EQ(h.zLast, 300);
    }
    Container c;
    auto none = NewStack();
    std::string const path = TrevTest::ScratchPath("priority-none.txt");
    EXPECT_TRUE(c.io.WriteContainersWithPriority({{4, {none.get()}}}, path, 10000, 1));
    EXPECT_TRUE(c.format().perContainer.empty());
    EXPECT_EQ(TrevTest::ReadBytes(path), "H 0\nF\n");
}

// A write failure the format reports fails the whole write, leaves no file and keeps an earlier one.
TEST(ContainerIO, FailedLayerKeepsTheEarlierFile)
{
    Container c;
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(100), {{0, 0, 10, 0}});
    std::string const path = TrevTest::ScratchPath("kept.txt");
    TrevTest::WriteBytes(path, "earlier");
    c.format().failLayerWithError = true;
    EXPECT_FALSE(c.io.WriteContainer(*stack, path, 10000, 1, nullptr));
    EXPECT_EQ(TrevTest::ReadBytes(path), "earlier");
    EXPECT_TRUE(FilesIn(FolderOf(path), "." + BaseOf(path)).empty());
}

// A write of several containers fails as one of a single container: a refused layer leaves no file and keeps
// an earlier one, and a file that cannot be made is reported.
TEST(ContainerIO, AFailedPriorityWriteKeepsTheEarlierFile)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(100), {{0, 0, 10, 0}});
    std::string const path = TrevTest::ScratchPath("priority-kept.txt");
    TrevTest::WriteBytes(path, "earlier");
    {
        Container c;
        c.format().failLayerWithError = true;
        EXPECT_FALSE(c.io.WriteContainersWithPriority({{1, {stack.get()}}}, path, 10000, 1));
    }
    EXPECT_EQ(TrevTest::ReadBytes(path), "earlier");
    EXPECT_TRUE(FilesIn(FolderOf(path), "." + BaseOf(path)).empty());
    Container c;
    EXPECT_FALSE(c.io.WriteContainersWithPriority({{1, {stack.get()}}}, path + ".missing/x.txt", 10000, 1));
    EXPECT_EQ(c.format().headers, 0);
}

// A file whose end the format does not accept reads as a failure, and the target is given none of its
// layers.
TEST(ContainerIO, ARefusedFooterAddsNothingToTheTarget)
{
    Container c;
    c.format().refuseFooter = true;
    std::string const path = TrevTest::ScratchPath("no-end.txt");
    TrevTest::WriteBytes(path, "H 1\nL 100 1 2 3 4\nF\n");
    CollectTarget target;
    EXPECT_FALSE(c.io.ReadContainer(target, path, false));
    EXPECT_EQ(target.starts, 0);
    EXPECT_TRUE(target.zs.empty());
}

TEST(ContainerIO, WritesContainersByPriorityInKeyOrder)
{
    Container c;
    auto a = NewStack(), b = NewStack();
    AddBlock(*a->AddSlicePosition(100), {{0, 0, 10, 0}});
    AddBlock(*b->AddSlicePosition(100), {{0, 0, 20, 0}});
    AddBlock(*b->AddSlicePosition(200), {{0, 0, 30, 0}});
    std::string const path = TrevTest::ScratchPath("priority.txt");
    ASSERT_TRUE(c.io.WriteContainersWithPriority({{7, {b.get()}}, {3, {a.get()}}}, path, 10000, 1));
    EXPECT_EQ(c.format().perContainer, (std::vector<unsigned long>{3, 7}));
    EXPECT_EQ(TrevTest::ReadBytes(path), "H 2\nL 100 0 0 10 0\nL 100 0 0 20 0\nL 200 0 0 30 0\nF\n");
}

TEST(ContainerIO, ReadsTheFileBackIntoTheTarget)
{
    Container c;
    std::string const path = TrevTest::ScratchPath("read.txt");
    TrevTest::WriteBytes(path, "H 2\nL 100 1 2 30 4\nL 200 5 6 7 8 9 10 11 12\nF\n");
    CollectTarget target;
    ASSERT_TRUE(c.io.ReadContainer(target, path, false));
    EXPECT_EQ(target.zs, (std::vector<long>{100, 200}));
    EXPECT_EQ(target.vectors, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(target.starts, 1);
    EXPECT_EQ(target.stops, 1);
}

TEST(ContainerIO, RejectedHeaderReadsNothing)
{
    Container c;
    c.format().refuseHeader = true;
    std::string const path = TrevTest::ScratchPath("bad.txt");
    TrevTest::WriteBytes(path, "H 1\nL 100 1 2 3 4\nF\n");
    CollectTarget target;
    EXPECT_FALSE(c.io.ReadContainer(target, path, false));
    EXPECT_EQ(target.starts, 0);
    EXPECT_FALSE(c.io.ReadContainer(target, path + ".missing", false));
}

namespace
{
// Counts the progress it is shown and asks to cancel once told to.
class CountingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    bool cancel = false;
    int starts = 0, updates = 0, finishes = 0;
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override { ++starts; }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override { ++updates; }
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override { ++finishes; }
    bool IsProgressCancelled() const override { return cancel; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
};
} // namespace

// The write takes a delegate and leaves it alone: no progress is shown, and a cancel changes nothing.
TEST(ContainerIO, WriteShowsTheDelegateNoProgressAndIgnoresItsCancel)
{
    auto stack = NewStack();
    for (int i = 1; i <= 3; ++i)
        AddBlock(*stack->AddSlicePosition(100 * i), {{0, 0, 10, 0}});
    std::string const plain = TrevTest::ScratchPath("progress-none.txt");
    {
        Container c;
        ASSERT_TRUE(c.io.WriteContainer(*stack, plain, 10000, 1, nullptr));
    }
    std::string const path = TrevTest::ScratchPath("progress.txt");
    auto delegate = std::make_shared<CountingDelegate>();
    for (bool cancel : {false, true})
    {
        TrevTest::WriteBytes(path, "earlier");
        delegate->cancel = cancel;
        Container c;
        EXPECT_TRUE(c.io.WriteContainer(*stack, path, 10000, 1, delegate)) << cancel;
        EXPECT_EQ(TrevTest::ReadBytes(path), TrevTest::ReadBytes(plain)) << cancel;
    }
    EXPECT_EQ(delegate->starts, 0);
    EXPECT_EQ(delegate->updates, 0);
    EXPECT_EQ(delegate->finishes, 0);
}

// The extents of a fresh stack, measured on several threads where its slices are held in memory, give the
// file one thread writes; so does a stack that caches its slices in temporary files, measured here.
TEST(ContainerIO, ExtentsMeasuredOnThreadsWriteTheFileOfOneThread)
{
    using TrevSDK::Common::Threads::Manager;
    for (e2DSliceStackCachingType caching :
         {e2DSliceStackCachingNoTempFiles, e2DSliceStackCachingMultipleTempFiles})
    {
        M2DSliceStack stack(caching);
        stack.SetSliceThickness(1000);
        stack.GetProperties()->SetProperty<long>("PartId", 3);
        for (long i = 0; i < 400; ++i)
        {
            M2DSlice& s = *stack.AddSlicePosition(1000 * (i + 1));
            // The extent grows and shrinks from layer to layer, so that each layer can decide it.
            long const side = 10000 + 997 * ((i * 37) % 101);
            AddContour(s, SquarePoints(-side / 3, 100 - side, side));
            AddBlock(s, {{-2 * side, 0, side, 50 + i}}, BlockType{e2DSliceVectorTypeHatching});
        }
        for (unsigned short code : {44, 4})
        {
            std::string const one = TrevTest::ScratchPath("extents-one." + std::to_string(code));
            std::string const many = TrevTest::ScratchPath("extents-many." + std::to_string(code));
            for (bool threads : {false, true})
            {
                for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
                    stack.GetSlice(i)->InvalidateXYArea();
                Manager::SetThreadMode(threads);
                M2DSliceContainerIO io(code);
                EXPECT_TRUE(WriteStack(code, stack, threads ? many : one, 1, &io))
                    << code << ": " << io.format->GetLastError();
                Manager::SetThreadMode(true);
            }
            EXPECT_EQ(ReadAll(many), ReadAll(one)) << code << " caching " << int(caching);
            EXPECT_NE(ReadAll(one).size(), 0u);
        }
    }
}
