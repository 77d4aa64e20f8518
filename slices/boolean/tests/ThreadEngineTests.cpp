// What a thread keeps of the shared block pool between offsets: the engine of a small operation stays with
// it, that of a larger one (here about 1,000 to 2,000 points) goes back, and everything goes back when the
// thread ends.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <thread>

#include "BooleanTestHelpers.h"
#include "common/memory/MSharedMemoryBlockPool.h"
#include "slices/boolean/AUBoolean.h"

using namespace booltest;

namespace
{

struct KeptCase
{
    char const* what;
    int corners; ///< of the star-shaped contour offset on the thread
    /// Blocks of the shared pool the thread may still hold after the offset (32: 128 KiB).
    std::size_t mostKept;
};

class ThreadEngines : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(ThreadEngines, AThreadKeepsLittleBetweenOffsetsAndNothingOnceItEnds)
{
    KeptCase const& c = GetParam();
    MSharedMemoryBlockPool const& pool = MMemoryPool::GetGlobalSharedMemoryBlockPool();
    std::size_t const before = pool.BlocksInUse();
    std::size_t kept = 0;
    double area = 0;
    std::thread worker([&] {
        {
            std::mt19937 rng(7);
            MLongBorder in = MakeBorder({RandomStar(rng, 0, 0, 400000, 500000, c.corners)}), out;
            in.GetFirstContour()->SetOuter(MaterialArea(*in.GetFirstContour()) > 0);
            AU::M2dOffsetParameters p;
            p.rounded = false;
            p.roundingTolerance = 20;
            AU::OffsetBorder2D(in, out, -2000, &p);
            area = MaterialArea(out);
        }
        kept = pool.BlocksInUse() - before;
    });
    worker.join();
    EXPECT_GT(area, 0.0) << c.what;
    EXPECT_LE(kept, c.mostKept) << c.what;
    EXPECT_EQ(pool.BlocksInUse(), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Offsets, ThreadEngines,
                         ::testing::Values(KeptCase{"small", 100, 32}, KeptCase{"medium", 900, 32},
                                           KeptCase{"large", 20000, 32}),
                         [](auto const& info) { return std::string(info.param.what); });

} // namespace
