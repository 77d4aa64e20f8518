#pragma once
// Items put in the order of a short closed tour, opened at its longest step. Up to TSMExactLimit items
// the tour is the metric travelling-salesman approximation over the complete graph (a preorder walk of
// a minimum spanning tree, at most twice the optimum for metric distances); above it, where the
// quadratic matrix would not fit, a nearest-neighbour tour with linear memory: found on a grid when the
// caller gives item positions, else by a linear scan per step.

#include <boost/graph/adjacency_matrix.hpp>
#include <boost/graph/metric_tsp_approx.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace M2DSliceUtilities
{
inline constexpr std::uint64_t TSMExactLimit = 2000;

namespace detail
{
// Opens the closed tour (vertex indices relative to first, each once) at its longest step and writes
// the items back in that order.
template <class T, class D>
void OpenTourAtLongestStep(std::vector<T>& items, std::uint64_t first, std::vector<std::size_t> const& tour,
                           D const& distance)
{
    std::size_t const m = tour.size();
    double longest = 0.0;
    std::size_t step = m; // step s runs from tour[s] to tour[(s + 1) % m]
    for (std::size_t s = 0; s < m; ++s)
    {
        double const d = distance(items[first + tour[s]], items[first + tour[(s + 1) % m]]);
        if (d > longest)
        {
            longest = d;
            step = s;
        }
    }
    if (step == m)
        return; // every item at one place
    std::vector<T> ordered;
    ordered.reserve(m);
    for (std::size_t k = 1; k <= m; ++k)
        ordered.push_back(items[first + tour[(step + k) % m]]);
    std::move(ordered.begin(), ordered.end(), items.begin() + static_cast<std::ptrdiff_t>(first));
}

template <class T, class D>
std::vector<std::size_t> ExactTour(std::vector<T> const& items, std::uint64_t first, std::size_t m, D const& distance)
{
    using Graph = boost::adjacency_matrix<boost::undirectedS, boost::no_property,
                                          boost::property<boost::edge_weight_t, double>>;
    Graph g(m);
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t j = k + 1; j < m; ++j)
            boost::add_edge(k, j, distance(items[first + k], items[first + j]), g);
    std::vector<std::size_t> tour;
    tour.reserve(m + 1);
    auto out = std::back_inserter(tour);
    boost::metric_tsp_approx_from_vertex(g, boost::vertex(0, g), boost::get(boost::edge_weight, g),
                                         boost::get(boost::vertex_index, g), boost::make_tsp_tour_visitor(out));
    if (!tour.empty() && tour.size() > m)
        tour.pop_back(); // the return to vertex 0
    return tour;
}

// Nearest neighbour by a scan over the unvisited items: linear memory, quadratic time.
template <class T, class D>
std::vector<std::size_t> ScanTour(std::vector<T> const& items, std::uint64_t first, std::size_t m, D const& distance)
{
    std::vector<std::size_t> open(m - 1);
    for (std::size_t k = 1; k < m; ++k)
        open[k - 1] = k;
    std::vector<std::size_t> tour{0};
    tour.reserve(m);
    while (!open.empty())
    {
        std::size_t const cur = tour.back();
        std::size_t best = 0;
        double bestD = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < open.size(); ++i)
        {
            double const d = distance(items[first + cur], items[first + open[i]]);
            if (d < bestD)
            {
                bestD = d;
                best = i;
            }
        }
        tour.push_back(open[best]);
        open[best] = open.back();
        open.pop_back();
    }
    return tour;
}

// Nearest neighbour (by squared distance of the positions) searched on a grid of about one item per
// cell in rings around the current item: linear memory, near-linear time for spread items.
std::vector<std::size_t> GridTour(std::vector<std::pair<double, double>> const& positions);
} // namespace detail

// Reorders items[first, last); the rest stays. distance(a, b) is called with the item of the lower
// position first. Throws std::bad_function_call for an empty std::function with two or more items.
template <class T, class D>
void SortWithTSM(std::vector<T>& items, std::uint64_t first, std::uint64_t last, D const& distance)
{
    if (last < first + 2)
        return;
    std::size_t const m = static_cast<std::size_t>(last - first);
    auto tour = m <= TSMExactLimit ? detail::ExactTour(items, first, m, distance)
                                   : detail::ScanTour(items, first, m, distance);
    detail::OpenTourAtLongestStep(items, first, tour, distance);
}

template <class T, class D> void SortWithTSM(std::vector<T>& items, D const& distance)
{
    SortWithTSM(items, 0, items.size(), distance);
}

// As above; above TSMExactLimit the neighbours are found on a grid of position(item) (x, y).
template <class T, class D, class P>
void SortWithTSM(std::vector<T>& items, std::uint64_t first, std::uint64_t last, D const& distance, P const& position)
{
    if (last < first + 2)
        return;
    std::size_t const m = static_cast<std::size_t>(last - first);
    if (m <= TSMExactLimit)
    {
        SortWithTSM(items, first, last, distance);
        return;
    }
    std::vector<std::pair<double, double>> positions;
    positions.reserve(m);
    for (std::size_t k = 0; k < m; ++k)
        positions.push_back(position(items[first + k]));
    auto const tour = detail::GridTour(positions);
    detail::OpenTourAtLongestStep(items, first, tour, distance);
}
} // namespace M2DSliceUtilities
