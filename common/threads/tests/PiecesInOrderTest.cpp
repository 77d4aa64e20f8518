/*
 * Runs PiecesInOrder with various numbers of workers and leads, and watches from inside the making
 * callback what the workers do. The callback runs on several threads at once, so what it records
 * is kept in atomics. One test covers order, lead and reuse of pieces, the other what happens once
 * a piece fails.
 */
#include "common/threads/PiecesInOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using TrevSDK::Common::Threads::PiecesInOrder;

namespace
{
struct PieceRun
{
    std::size_t count;
    unsigned workers;
    std::size_t ahead;
};
} // namespace

TEST(PiecesInOrder, PiecesComeInOrderWithinTheirLeadAndGivenBackOnesAreMadeAgain)
{
    // The runs include no pieces at all, a lead of 1, where a piece is made only after the one
    // before is given back, and a lead wide enough for many pieces to wait.
    for (PieceRun const& run : {PieceRun{0, 3, 2}, PieceRun{1, 1, 1}, PieceRun{57, 1, 1}, PieceRun{57, 4, 3},
                                PieceRun{200, 7, 100}})
    {
        SCOPED_TRACE(std::to_string(run.count) + " pieces, " + std::to_string(run.workers) +
                     " workers, ahead " + std::to_string(run.ahead));
        std::atomic<std::size_t> given{0};
        std::atomic<bool> tooFarAhead{false};
        std::atomic<int> reused{0};
        PiecesInOrder<std::string> pieces(
            run.count,
            [&](unsigned worker, std::size_t index, std::string& piece) {
                // The exception reaches the test as the `failure` of Take, so a wrong worker
                // number fails the check there.
                if (worker >= run.workers)
                    throw std::logic_error("no such worker");
                if (index >= given.load() + run.ahead)
                    tooFarAhead = true;
                // A new string is empty, so text found here must come from a piece given back
                // earlier.
                if (!piece.empty())
                    ++reused;
                piece = "piece " + std::to_string(index);
            },
            run.ahead);
        EXPECT_TRUE(pieces.Start(run.workers));
        for (std::size_t index = 0; index < run.count; ++index)
        {
            std::exception_ptr failure;
            EXPECT_EQ("piece " + std::to_string(index), pieces.Take(index, failure));
            EXPECT_FALSE(failure);
            // Raised before GiveBack, because a worker let on by that call compares its index with
            // this count at once and would otherwise seem too far ahead.
            given = index + 1;
            pieces.GiveBack(index);
        }
        EXPECT_FALSE(tooFarAhead);
        // Every piece after the first few is made in one given back before.
        if (run.count > run.ahead + run.workers)
            EXPECT_GT(reused.load(), 0);
    }
}

TEST(PiecesInOrder, AFailedPieceIsReportedAndNoneLongAfterItIsMade)
{
    // With 0 workers no thread exists, and Take makes each piece on this thread.
    for (unsigned workers : {0u, 1u, 4u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        std::atomic<std::size_t> highest{0};
        {
            PiecesInOrder<std::vector<int>> pieces(
                1000,
                [&](unsigned, std::size_t index, std::vector<int>& piece) {
                    std::size_t seen = highest.load();
                    // Raises `highest` to `index` unless another thread has stored more. A failed
                    // exchange reloads `seen`, so the comparison is made afresh.
                    while (index > seen && !highest.compare_exchange_weak(seen, index))
                    {
                    }
                    piece.assign(1, static_cast<int>(index));
                    if (index == 10)
                        throw std::runtime_error("piece 10");
                },
                4);
            // The result is not checked, since it is false by design for 0 workers.
            pieces.Start(workers);
            for (std::size_t index = 0; index <= 10; ++index)
            {
                std::exception_ptr failure;
                std::vector<int> const& piece = pieces.Take(index, failure);
                // This holds for piece 10 too: it is filled before the throw, and Take hands it
                // over along with the failure.
                EXPECT_EQ(std::vector<int>{static_cast<int>(index)}, piece);
                if (index < 10)
                {
                    EXPECT_FALSE(failure);
                    pieces.GiveBack(index);
                    continue;
                }
                // Piece 10 is not given back, so the count given back stays at 10 and a lead of 4
                // allows no index above 13.
                ASSERT_TRUE(failure);
                EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
            }
        }
        // The pieces claimed before the failure was seen, and no further.
        EXPECT_LT(highest.load(), 10u + 4u + 1u);
    }
}
