// A table of damaged layer files per format, made by tests/scripts/damaged_layerfiles.py from a good file
// it writes from the format alone (python3 struct). The good file reads back layer for layer and point for
// point; each damaged one fails the read through ReadContainer and through the lazy iterator, names the
// header or the layer, and leaves the caller's stack as it was (run under the sanitizers too).

#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"

#include "am/common/properties/PersistentProperties.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

extern "C" char const* TrevTestPython3();

namespace
{
std::string const Script = std::string(SLICEIO_TEST_DIR) + "/scripts/damaged_layerfiles.py";

struct ExpectedLayer
{
    long z = 0;
    std::size_t hatches = 0;
    std::vector<std::vector<Pt>> contours; // each sorted, so that start and direction do not matter
};

struct DamagedCase
{
    std::string what, path, fails; // fails: "header" or "layer N"
};

struct Table
{
    std::string good;
    std::vector<ExpectedLayer> layers;
    std::vector<DamagedCase> cases;
};

void ParseLayers(std::istringstream& in, std::string const& word, std::vector<ExpectedLayer>& layers)
{
    if (word == "layer")
    {
        layers.emplace_back();
        in >> layers.back().z >> layers.back().hatches;
    }
    else if (word == "contour" && !layers.empty())
    {
        std::vector<Pt> ring;
        for (long x = 0, y = 0; in >> x >> y;)
            ring.emplace_back(x, y);
        std::sort(ring.begin(), ring.end());
        layers.back().contours.push_back(ring);
    }
}

Table Parse(std::string const& text)
{
    Table table;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "good")
            in >> table.good;
        else if (word == "case")
        {
            DamagedCase c;
            std::string number;
            in >> c.what >> c.path >> c.fails >> number;
            if (!number.empty())
                c.fails += " " + number;
            table.cases.push_back(c);
        }
        else
            ParseLayers(in, word, table.layers);
    }
    return table;
}

// The stack's layers in the form of the table.
std::vector<ExpectedLayer> LayersOf(M2DSliceStack const& stack)
{
    std::vector<ExpectedLayer> layers;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const& s = *stack.GetSlice(i);
        ExpectedLayer layer;
        layer.z = long(s.GetZArea().z);
        layer.hatches = CountVectors(s);
        for (M2DSliceContour const* c = s.GetBorder().GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
        {
            std::vector<Pt> ring = PointsOf(*c);
            std::sort(ring.begin(), ring.end());
            layer.contours.push_back(ring);
        }
        layers.push_back(layer);
    }
    return layers;
}

void ExpectLayersEqual(std::vector<ExpectedLayer> const& read, std::vector<ExpectedLayer> const& expected)
{
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
    {
        EXPECT_EQ(read[i].z, expected[i].z) << "layer " << i + 1;
        EXPECT_EQ(read[i].hatches, expected[i].hatches) << "layer " << i + 1;
        EXPECT_EQ(read[i].contours, expected[i].contours) << "layer " << i + 1;
    }
}

struct FormatRow
{
    char const* what; // the script's name of the format
    unsigned short code;
};

Table MakeTable(FormatRow const& row)
{
    std::string const folder = TrevTest::ScratchPath("files");
    std::filesystem::create_directories(folder);
    auto const r =
        TrevTest::RunTool(std::string(TrevTestPython3()) + " " + Script + " " + row.what + " " + folder);
    EXPECT_EQ(r.status, 0) << r.output;
    return Parse(r.output);
}
} // namespace

class LayerFileDamageTable : public ::testing::TestWithParam<FormatRow>
{
};

TEST_P(LayerFileDamageTable, GoodFileReadsBackAsWritten)
{
    Table const table = MakeTable(GetParam());
    ASSERT_FALSE(table.good.empty());
    auto stack = ReadStack(GetParam().code, table.good);
    ASSERT_TRUE(stack);
    ExpectLayersEqual(LayersOf(*stack), table.layers);

    M2DSliceContainerIterator it(table.good, GetParam().code, true, 0, true);
    ASSERT_TRUE(it.IsScanned()) << it.GetLastError();
    ASSERT_EQ(it.GetNumSlices(), table.layers.size());
    for (unsigned long i = 0; i < it.GetNumSlices(); ++i)
        EXPECT_EQ(it.GetSliceZPosition(i), table.layers[i].z);
}

TEST_P(LayerFileDamageTable, DamagedFilesFailNamingTheLayerAndKeepTheTarget)
{
    Table const table = MakeTable(GetParam());
    ASSERT_FALSE(table.cases.empty());
    for (DamagedCase const& c : table.cases)
    {
        SCOPED_TRACE(c.what);
        auto target = NewStack();
        AddContour(*target->AddSlicePosition(777), SquarePoints(0, 0, 5000));
        target->GetProperties()->SetProperty<long>("NumLayers", 5);
        M2DSliceContainerIO io(GetParam().code);
        EXPECT_FALSE(io.ReadContainer(*target, c.path, true));
        std::string const error = io.format->GetLastError();
        EXPECT_EQ(error.rfind(c.fails == "header" ? "header: " : c.fails + " at byte ", 0), 0u) << error;
        ASSERT_EQ(target->GetNumSlices(), 1u);
        EXPECT_EQ(target->GetSlice(0)->GetZArea().z, 777);
        // Header values that a format hands to the properties are taken back too.
        long const* layers = target->GetProperties()->GetProperty<long>("NumLayers");
        ASSERT_NE(layers, nullptr);
        EXPECT_EQ(*layers, 5);
        EXPECT_EQ(target->GetProperties()->GetProperty<long>("MinX"), nullptr);

        // The scan passes over the hatches, whose damage the read of their layer finds.
        M2DSliceContainerIterator it(c.path, GetParam().code, true, 0, true);
        if (it.IsScanned())
        {
            for (unsigned long i = 0; i < it.GetNumSlices(); ++i)
            {
                M2DSlice slice;
                it.GetSlice(slice, i);
            }
        }
        else
        {
            EXPECT_EQ(it.GetNumSlices(), 0u);
        }
        if (c.fails != "header")
        {
            EXPECT_EQ(it.GetLastError().rfind(c.fails + " at byte ", 0), 0u) << it.GetLastError();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LayerFileDamageTable,
                         ::testing::Values(FormatRow{"cli", 36}, FormatRow{"cli_short", 35},
                                           FormatRow{"slc", 4}, FormatRow{"sli", 3}, FormatRow{"clf", 49}),
                         TrevTest::RowName());

// The CLI writer's files, read by a python3 reader written from the format, give the layers, contour
// points and hatch counts that the project's reader gives.
TEST(CliOutsideReader, ReadsWhatTheReaderReads)
{
    auto stack = NewStack();
    for (long i = 0; i < 3; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 * (i + 1));
        AddContour(s, SquarePoints(10000, 10000, 40000 + 1000 * i));
        AddContour(s, SquarePoints(20000, 20000, 5000), true, false);
        AddBlock(s, {{11000, 11000, 29000, 11000}, {11000, 13000, 29000, 13000}},
                 BlockType{e2DSliceVectorTypeHatching});
    }
    for (unsigned short code : {36, 35})
    {
        SCOPED_TRACE(code);
        std::string const path = TrevTest::ScratchPath("writer.cli");
        ASSERT_TRUE(WriteStack(code, *stack, path, 1000));
        auto back = ReadStack(code, path);
        ASSERT_TRUE(back);
        auto const r = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + Script + " readcli " + path);
        ASSERT_EQ(r.status, 0) << r.output;
        ExpectLayersEqual(LayersOf(*back), Parse(r.output).layers);
    }
}
