// k-nearest queries of the point tree against CGAL's k-d tree.

#include "analysis/surface/M3DPointTree.h"

#include "SurfaceQueryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Simple_cartesian.h>

using MeshQueries::M3DPointTree;

namespace
{
using P = MMPoint3d<double>;
constexpr double inf = std::numeric_limits<double>::infinity();
using SurfaceTest::RandomVertices;
} // namespace

// Compares only the sorted distances, not the points, so neighbours that tie for eighth place
// cannot fail the test whichever one each tree picks.
TEST(SurfacePointTree, KNearestDistancesAgreeWithCgalKdTree)
{
    using K = CGAL::Simple_cartesian<double>;
    using Traits = CGAL::Search_traits_3<K>;
    using Search = CGAL::Orthogonal_k_neighbor_search<Traits>;
    auto const vertices = RandomVertices(20000, 500000, 8);
    // Insertion only collects the points; CGAL builds the tree at the first search.
    Search::Tree kd;
    for (auto const& v : vertices)
        kd.insert(K::Point_3(double(v.x), double(v.y), double(v.z)));
    M3DPointTree tree(vertices);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> c(-500000, 500000);
    for (int i = 0; i < 300; ++i)
    {
        P const q(c(rng), c(rng), c(rng));
        K::Point_3 const query(q.x, q.y, q.z); // the search keeps a reference to it
        Search search(kd, query, 8);
        std::vector<double> theirs, ours;
        // CGAL's default metric reports squared distances, so a neighbour 3 units away gives 9,
        // and the other tree's values must be squared too.
        for (auto const& [point, d] : search)
            theirs.push_back(d);
        auto const heap = tree.NNearestPoints(q, 8, inf);
        for (auto const& [v, d] : heap.GetContent())
            ours.push_back(d);
        // Sorting both lists pairs the values by rank, whatever order the heap holds them in.
        std::sort(theirs.begin(), theirs.end());
        std::sort(ours.begin(), ours.end());
        // Ends the test on a size mismatch, since the loop below indexes both lists by one count.
        ASSERT_EQ(ours.size(), theirs.size());
        // The tolerance is relative: a squared distance of 1e8 may differ by 0.1, while 0 must
        // match exactly.
        for (std::size_t k = 0; k < ours.size(); ++k)
            EXPECT_NEAR(ours[k], theirs[k], 1e-9 * theirs[k]) << i;
    }
}
