#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

// Meshes are made, followed and destroyed on several threads at once: the process-wide mesh-index
// container and the registry of meshes are shared by all of them.
TEST(MeshThreads, MeshesOnManyThreadsGetDistinctIndices)
{
    constexpr int threads = 4, rounds = 200;
    std::vector<std::vector<unsigned long>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &seen] {
            for (int i = 0; i < rounds; ++i)
            {
                MStlBase mesh;
                MeshTest::Recorder listener(&mesh);
                listener._EnableEvent(STL_EVENT_POINT_ADDED);
                mesh.GetPointList().AddPoint(i, t, 0, false);
                seen[t].push_back(mesh.GetMaskIndex());
                MStlBase second;
                if (second.GetMaskIndex() == mesh.GetMaskIndex())
                    seen[t].push_back(~0ul);
                ASSERT_EQ(listener.m_events.size(), 1u);
            }
        });
    for (auto& w : workers)
        w.join();
    for (auto const& s : seen)
        for (unsigned long index : s)
            EXPECT_NE(index, ~0ul);
}
