// The gas-flow sortings against a python3 reimplementation (shapely regions) on seeded layers.

#include "GasFlowSortingTestSupport.h"
#include "JobFileTestSupport.h"

#include <fstream>
#include <random>
#include <sstream>

using namespace GasFlowTest;

namespace
{
// One test case: the outlines as plain boxes, which Json writes out and Fields turns into
// contours, and the layer that is sorted in place. Fill numbers its blocks from 0, so it needs a
// fresh case.
struct Seeded
{
    // Indexed row by row, as columns * row + column: on a 2 x 2 grid, row 1, column 0 is field 2.
    std::vector<std::vector<Box>> fields;
    TestLayer layer;
};

// Fields of 100,000 units that overlap their neighbours by 4,000; each holds a few apart boxes. Blocks
// lie mostly in boxes, some outside all, some without vectors; most carry the field of their cell.
void Fill(Seeded& s, std::int64_t rows, std::int64_t columns, unsigned seed)
{
    std::mt19937 random(seed);
    // The standard fixes the numbers the engine yields but not how the distribution maps them, so
    // a seed gives the same layer only with the same standard library.
    auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    constexpr std::int64_t cell = 100000;
    s.fields.assign(std::size_t(rows * columns), {});
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < columns; ++c)
        {
            auto& boxes = s.fields[std::size_t(columns * r + c)];
            std::int64_t const x0 = c * cell - 2000, y0 = r * cell - 2000;
            // A 4 x 4 raster of slots; about half hold a box.
            for (int slot = 0; slot < 16; ++slot)
            {
                if (uniform(0, 1) == 0)
                    continue;
                std::int64_t const sx = x0 + (slot % 4) * 26000, sy = y0 + (slot / 4) * 26000;
                // An offset of at most 6,000 and a size of at most 19,000 end a box within 25,000
                // of its slot's start. Slots start 26,000 apart, which leaves at least 1,000
                // between the boxes of a field.
                std::int64_t const bx = sx + uniform(0, 6000), by = sy + uniform(0, 6000);
                boxes.push_back({bx, by, bx + uniform(8000, 19000), by + uniform(8000, 19000)});
            }
        }
    std::int64_t id = 0;
    for (int b = 0; b < 60; ++b)
    {
        std::int64_t const field = uniform(0, rows * columns - 1);
        int const kind = int(uniform(0, 9));
        if (kind == 0)
        {
            s.layer.AddEmpty(id++, field);
            continue;
        }
        std::int64_t x = 0, y = 0;
        auto const& boxes = s.fields[std::size_t(field)];
        // A field whose slots all stayed empty has no box to aim at; picking one would ask for the
        // range 0 to -1. These blocks are placed freely, up to 50,000 beyond the grid, and may
        // still land in a box.
        if (kind == 1 || boxes.empty())
        {
            x = uniform(-50000, columns * cell + 50000);
            y = uniform(-50000, rows * cell + 50000);
        }
        else
        {
            Box const& target = boxes[std::size_t(uniform(0, std::int64_t(boxes.size()) - 1))];
            // The margins keep the whole block in its box: a vector runs at most 900 to the right
            // and so ends at least 600 before the edge, and a fifth vector, 400 higher, stays at
            // least 100 below the top.
            x = uniform(target.x0 + 500, target.x1 - 1500);
            y = uniform(target.y0 + 500, target.y1 - 500);
        }
        std::vector<M2DSliceVector> vectors;
        int const count = int(uniform(1, 5));
        for (int k = 0; k < count; ++k)
            vectors.emplace_back(x, y + 100 * k, x + uniform(10, 900), y + 100 * k);
        // About one block in ten has its field drawn anew, so a block can carry a field it does
        // not lie in.
        std::int64_t const owner = uniform(0, 9) == 0 ? uniform(0, rows * columns - 1) : field;
        s.layer.Add(id++, owner, vectors);
    }
}

// Blocks are written in their present order, so this has to run before Sort rearranges the layer.
std::string Json(Seeded const& s, AdditionalSortingParameters const& p, bool blt, bool quad)
{
    std::ostringstream o;
    o << "{\"family\":\"" << (blt ? "blt" : "ruvo") << "\",\"mode\":\"" << (quad ? "quad" : "agf")
      << "\",\"rows\":" << p.FieldRows << ",\"columns\":" << p.FieldColumns << ",\"angle\":" << p.GasFlowAngle
      << ",\"back\":" << p.BackExtension << ",\"side\":" << p.SideExtension
      << ",\"atEnd\":" << (p.DependentsAtEnd ? "true" : "false") << ",\"fields\":[";
    for (std::size_t k = 0; k < s.fields.size(); ++k)
    {
        o << (k ? "," : "") << "[";
        for (std::size_t i = 0; i < s.fields[k].size(); ++i)
        {
            Box const& b = s.fields[k][i];
            o << (i ? "," : "") << "[" << b.x0 << "," << b.y0 << "," << b.x1 << "," << b.y1 << "]";
        }
        o << "]";
    }
    o << "],\"blocks\":[";
    for (std::size_t i = 0; i < s.layer.layer.DataBlocks.size(); ++i)
    {
        DataBlock const& b = s.layer.layer.DataBlocks[i];
        o << (i ? "," : "") << "{\"id\":" << b.ID << ",\"field\":" << b.Refs.Field << ",\"vectors\":[";
        if (M2DSliceVectorBlock const* v = b.GetVectorBlock())
            for (std::size_t k = 0; k < v->size(); ++k)
                o << (k ? "," : "") << "[" << (*v)[k].x1 << "," << (*v)[k].y1 << "," << (*v)[k].x2 << ","
                  << (*v)[k].y2 << "]";
        o << "]}";
    }
    o << "]}";
    return o.str();
}

// Gives one line per block in layer order: block 7 with dependencies on 3 and 4 reads "7 3 4". The
// text is compared whole, so the order of the dependencies counts too; their start mode is left
// out.
std::string Lines(TestLayer const& t)
{
    std::ostringstream o;
    for (DataBlock const& b : t.layer.DataBlocks)
    {
        o << b.ID;
        for (auto const& d : b.Timing.Dependencies)
            o << " " << d.ID;
        o << "\n";
    }
    return o.str();
}
} // namespace

TEST(GasFlowCheck, OrdersAndDependenciesMatchThePythonReimplementation)
{
    if (JobFileTest::Python().empty())
        GTEST_SKIP() << "python3 is missing";
    if (TrevTest::RunTool(JobFileTest::Python() + " -c 'import shapely'").status != 0)
        GTEST_SKIP() << "python3-shapely is missing";
    std::string const folder = JobFileTest::JobFolder("gasflow-check");
    int compared = 0, withDependencies = 0;
    unsigned seed = 116;
    // Three grids, four angles, two rule sets and three variants make the 72 layers expected at
    // the end.
    for (auto [rows, columns] : {std::pair<std::int64_t, std::int64_t>{2, 2}, {1, 3}, {3, 1}})
        for (std::int64_t angle : {0, 90, 180, 270})
            for (bool blt : {false, true})
                for (int variant = 0; variant < 3; ++variant) // quad together, quad at end, super-AGF
                {
                    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + " angle " +
                                 std::to_string(angle) + (blt ? " BLT" : " RUVO") + " variant " +
                                 std::to_string(variant) + " seed " + std::to_string(seed));
                    Seeded s;
                    // The seed is raised only here, after the trace was built, so a failure names
                    // the seed that made its layer.
                    Fill(s, rows, columns, seed++);
                    AdditionalSortingParameters const p =
                        Grid(rows, columns, angle, 20000, 5000, variant == 1);
                    std::string const input = folder + "/layer.json";
                    // The stream is a temporary that closes at the end of this statement, so the
                    // file is complete before the script reads it.
                    std::ofstream(input) << Json(s, p, blt, variant != 2);
                    GasFlowRules const rules = blt ? GasFlowRules::Blt() : GasFlowRules::Ruvo();
                    if (variant == 2)
                        GasFlowSuperAGFSorting(p, rules, s.layer.layer).Sort();
                    else
                    {
                        std::vector<M2DSliceContourLayer> const fields = Fields(s.fields);
                        GasFlowQuadSorting(p, rules, s.layer.layer, fields).Sort();
                    }
                    auto const expected =
                        TrevTest::RunTool(JobFileTest::Python() + " '" +
                                          JobFileTest::JobTestScript("gasflow.py") + "' '" + input + "'");
                    ASSERT_EQ(expected.status, 0) << expected.output;
                    EXPECT_EQ(Lines(s.layer), expected.output);
                    ++compared;
                    // Counts blocks, not single dependencies, out of 72 x 60 = 4,320. Without such
                    // a count, two sides that both produced no dependencies would also agree.
                    for (DataBlock const& b : s.layer.layer.DataBlocks)
                        withDependencies += b.Timing.Dependencies.empty() ? 0 : 1;
                }
    EXPECT_EQ(compared, 72);
    EXPECT_GT(withDependencies, 200); // the layers do exercise the dependencies
    std::cout << "[ figures  ] " << compared << " layers compared, " << withDependencies
              << " blocks with dependencies\n";
}
