#include "MttTestSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

using namespace MttTest;

namespace
{
std::string Path(std::string const& name)
{
    return TrevTest::ScratchPath(name);
}

bool Write(std::vector<M2DSliceStack const*> const& stacks, std::string const& path, bool compressed = false,
           std::string* error = nullptr)
{
    auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt(compressed));
    M2DSliceContainerIO io(format);
    std::vector<ISource2DSlices const*> sources(stacks.begin(), stacks.end());
    bool const ok = io.WriteContainers(sources, path, 10000, 1, nullptr);
    if (error != nullptr)
        *error = format->GetLastError();
    return ok;
}

std::vector<long long> StyleIds(std::string const& bytes, ParsedSection const& model)
{
    std::vector<long long> ids;
    for (ParsedSection const& style : ChildrenWithId(bytes, model, 13))
        ids.push_back(NumberOf(bytes, ChildrenWithId(bytes, style, 14).at(0)));
    return ids;
}
} // namespace

TEST(MttFormat, FactoryMakesItForCode51)
{
    std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(51));
    auto* mtt = dynamic_cast<M2DSliceIO_mtt*>(io.get());
    ASSERT_NE(mtt, nullptr);
    EXPECT_FALSE(mtt->IsCompressed());
}

TEST(SectionedLayerFile, CrcIsTheZlibCrc32AndLfNumbersStopAt2Pow61)
{
    M2DSectionedLayerFile::CRC32 crc;
    crc.update(reinterpret_cast<unsigned char const*>("123456789"), 9);
    crc.update(nullptr, 5);
    crc.update(reinterpret_cast<unsigned char const*>("x"), 0);
    EXPECT_EQ(crc.GetValue(), 0xCBF43926u);
    EXPECT_EQ(LF(14, true), std::string("\xE0\0\0\0\0\0\0\x0E", 8));
    EXPECT_EQ(LF((1ull << 61) - 1), std::string(8, '\xFF'));
    EXPECT_EQ(LF(1ull << 61), std::string());
}

// Part A, support A, part B, volume support A: A gets its part's styles (not 16, 17, 19), then 19, then 16
// and 17; B its own; a second part, wall support or volume support source of A adds nothing.
TEST(MttFormat, HeaderModelsAndBuildStylesFromTheSources)
{
    auto partA = Source(1, 0, {1, 16, 17, 19, 20}, "A&B");
    auto supportA = Source(1, 1, {1, 19});
    auto partB = Source(2, 0, {5});
    auto volumeA = Source(1, 2, {16, 17, 5});
    auto againA = Source(1, 0, {7}, "other");
    auto supportAgainA = Source(1, 1, {19});
    auto volumeAgainA = Source(1, 2, {16});
    Block(*partA->AddSlicePosition(100), Square(0, 0, 1000), e2DSliceVectorTypeBorder, 1, 1);
    for (auto* s :
         {supportA.get(), partB.get(), volumeA.get(), againA.get(), supportAgainA.get(), volumeAgainA.get()})
        s->AddSlicePosition(100);
    std::string const path = Path("models.mtt");
    ASSERT_TRUE(Write({partA.get(), supportA.get(), partB.get(), volumeA.get(), againA.get(),
                       supportAgainA.get(), volumeAgainA.get()},
                      path));
    std::string const bytes = ReadAll(path);
    auto const top = Top(bytes);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].id, 1);
    EXPECT_TRUE(top[0].forced);
    EXPECT_EQ(top[1].id, 10);
    EXPECT_EQ(top[2].id, 8);
    EXPECT_EQ(top[3].id, 21);
    EXPECT_EQ(top[3].size, 4);
    auto const items = Children(bytes, top[0]);
    ASSERT_GE(items.size(), 6u);
    EXPECT_EQ(bytes.substr(items[0].content, 14), std::string("MTT-Layerfile\0", 14));
    EXPECT_EQ(items[1].id, 3);
    EXPECT_EQ(bytes.substr(items[1].content, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(items[2].id, 27);
    EXPECT_EQ(NumberOf(bytes, items[2]), 10000);
    EXPECT_EQ(items[3].id, 4);
    EXPECT_EQ(NumberOf(bytes, items[3]), static_cast<long long>(top[2].content) - 9);
    auto const models = ChildrenWithId(bytes, top[0], 5);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(StyleIds(bytes, models[0]), (std::vector<long long>{1, 20, 19, 16, 17}));
    EXPECT_EQ(StyleIds(bytes, models[1]), (std::vector<long long>{5}));
    auto const name = ChildrenWithId(bytes, models[0], 7).at(0);
    EXPECT_EQ(bytes.substr(name.content, name.size), std::string("A&B\0", 4));
    // A build style: 14, 15, 16, 17, 25, 26 with the formula's size.
    auto const style = ChildrenWithId(bytes, models[0], 13).at(0);
    std::vector<long long> order;
    for (ParsedSection const& c : Children(bytes, style))
        order.push_back(c.id);
    EXPECT_EQ(order, (std::vector<long long>{14, 15, 16, 17, 25, 26}));
    EXPECT_EQ(style.size, 21 + 6); // one-byte LF items of one-byte values
    auto const floatItem = [&](long long id) {
        float v = 0;
        std::memcpy(&v, bytes.data() + ChildrenWithId(bytes, style, id).at(0).content, 4);
        return v;
    };
    EXPECT_EQ(floatItem(15), 800.0f); // speed
    EXPECT_EQ(floatItem(16), 101.0f); // power
    EXPECT_EQ(floatItem(17), 0.5f);   // focus
    // The seek table names the one layer, z in internal units.
    auto const entry = ChildrenWithId(bytes, top[2], 9).at(0);
    EXPECT_EQ(NumberOf(bytes, ChildrenWithId(bytes, entry, 23).at(0)), static_cast<long long>(top[1].content) - 1 - M2DLFSectionIO::_GetEncodedSize(top[1].size));
    EXPECT_EQ(NumberOf(bytes, ChildrenWithId(bytes, entry, 24).at(0)), 100);
    // The checksum is the CRC-32 of every byte before its four.
    EXPECT_EQ(WithChecksum(bytes), bytes);
}

// A model met only through its supports has an empty name (the zero byte alone) and top slice 0.
TEST(MttFormat, AModelOfSupportsOnlyHasAnEmptyNameAndTopSliceZero)
{
    auto part = Source(1, 0, {1});
    auto support = Source(4, 1, {19, 1});
    Block(*part->AddSlicePosition(100), Square(0, 0, 1000), e2DSliceVectorTypeBorder, 1, 1);
    Block(*support->AddSlicePosition(100), {{0, 0, 10, 0}}, e2DSliceVectorTypeHatching, 4, 19);
    std::string const path = Path("supports-only.mtt");
    ASSERT_TRUE(Write({part.get(), support.get()}, path));
    std::string const bytes = ReadAll(path);
    auto const models = ChildrenWithId(bytes, Top(bytes).at(0), 5);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(NumberOf(bytes, ChildrenWithId(bytes, models[1], 6).at(0)), 4);
    auto const name = ChildrenWithId(bytes, models[1], 7).at(0);
    EXPECT_EQ(name.size, 1);
    EXPECT_EQ(bytes.substr(name.content, 1), std::string(1, '\0'));
    EXPECT_EQ(NumberOf(bytes, ChildrenWithId(bytes, models[1], 22).at(0)), 0);
    EXPECT_EQ(StyleIds(bytes, models[1]), (std::vector<long long>{19}));
}

// A part of 100 slices (z 1000 to 10900) and supports with layers below, within and above it: the top
// slice counts the part's layers and the supports' non-empty layers outside the part's z range.
TEST(MttFormat, TopSliceCountsSupportLayersOutsideThePart)
{
    struct Support
    {
        std::vector<long> z;     ///< its layers
        std::vector<long> empty; ///< those without geometry
    };
    struct Row
    {
        char const* probe;
        std::vector<Support> supports;
        long top;
    };
    Row const rows[] = {
        {"3 below (2 non-empty), 2 within", {{{700, 800, 900, 1000, 1100}, {800}}}, 102},
        {"3 above (2 non-empty), 1 within", {{{10800, 11000, 11100, 11200}, {11100}}}, 102},
        {"a support wholly above: its first layer is not counted", {{{11000, 11100}, {}}}, 101},
        {"below and above in one support", {{{900, 5000, 11000}, {}}}, 102},
        {"a support ending level with the part's top layer", {{{10800, 10900}, {}}}, 100},
        {"a support through the part's top layer", {{{10800, 10900, 11000}, {}}}, 101},
        {"two supports add up",
         {{{700, 800, 900, 1000, 1100}, {800}}, {{10800, 11000, 11100, 11200}, {11100}}},
         104},
    };
    for (Row const& row : rows)
    {
        auto part = Source(3, 0, {1});
        for (long i = 0; i < 100; ++i)
            Block(*part->AddSlicePosition(1000 + 100 * i), {{0, 0, 10, 0}}, e2DSliceVectorTypeHatching, 3, 1);
        std::vector<std::unique_ptr<M2DSliceStack>> supports;
        std::vector<ISource2DSlices const*> sources{part.get()};
        for (Support const& support : row.supports)
        {
            supports.push_back(Source(3, 1, {19}));
            for (long z : support.z)
            {
                M2DSlice& slice = *supports.back()->AddSlicePosition(z);
                if (std::find(support.empty.begin(), support.empty.end(), z) == support.empty.end())
                    Block(slice, {{0, 0, 10, 0}}, e2DSliceVectorTypeHatching, 3, 19);
            }
            sources.push_back(supports.back().get());
        }
        EXPECT_EQ(M2DSliceIO_mtt::_CalcModelTopSlice(sources, 3), row.top) << row.probe;
        EXPECT_EQ(M2DSliceIO_mtt::_CalcModelTopSlice(sources, 0), 0) << row.probe;
        EXPECT_EQ(M2DSliceIO_mtt::_CalcModelTopSlice(sources, 4), 0) << row.probe;
    }
    // Model ID 0 is no model: a part that carries it still has top slice 0.
    auto zero = Source(0, 0, {1});
    Block(*zero->AddSlicePosition(1000), {{0, 0, 10, 0}}, e2DSliceVectorTypeHatching, 0, 1);
    EXPECT_EQ(M2DSliceIO_mtt::_CalcModelTopSlice({zero.get()}, 0), 0);
}

// The pieces of a layer: a closed square, a broken chain, a support-styled border, a General block and an
// empty block (neither written) and a one-vector hatch block.
TEST(MttFormat, LayerPiecesAndTheirSizes)
{
    auto part = Source(1, 0, {1});
    M2DSlice& s = *part->AddSlicePosition(0);
    Block(s, Square(0, 0, 10000), e2DSliceVectorTypeBorder, 1, 3);
    Block(s, {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {7, 7, 8, 8}}, e2DSliceVectorTypeBorder, 1, 3);
    // The second vector starts at the first one's end x, but not at its y: two chains.
    Block(s, {{0, 0, 5, 0}, {5, 3, 5, 9}}, e2DSliceVectorTypeBorder, 1, 3);
    Block(s, {{0, 0, 4, 0}}, e2DSliceVectorTypeHatchingUpBorder, 1, 3); // the last of the border types
    Block(s, Square(0, 0, 5), e2DSliceVectorTypeBorder, 1, 19);
    Block(s, {{0, 0, 1, 1}}, e2DSliceVectorTypeGeneral, 1, 3);
    Block(s, {}, e2DSliceVectorTypeHatching, 1, 8); // a block without vectors writes nothing
    Block(s, {{12345, 0, 0, 0}}, e2DSliceVectorTypeHatching, 1, 8);
    std::string const path = Path("pieces.mtt");
    ASSERT_TRUE(Write({part.get()}, path));
    std::string const bytes = ReadAll(path);
    auto const top = Top(bytes);
    auto const pieces = Children(bytes, top[1]);
    std::vector<std::pair<long long, long long>> kinds;
    for (ParsedSection const& p : pieces)
    {
        auto const items = Children(bytes, p);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].id, 18);
        kinds.emplace_back(p.id, items[1].size);
    }
    std::vector<std::pair<long long, long long>> const expected{{11, 40}, {11, 32}, {11, 16}, {11, 16},
                                                                {11, 16}, {11, 16}, {12, 64}, {12, 16}};
    EXPECT_EQ(kinds, expected);
    auto const hatch = Children(bytes, pieces.back());
    EXPECT_EQ(bytes.substr(hatch[1].content - 2, 2), std::string("\x14\x10", 2));
    float x = 0;
    std::memcpy(&x, bytes.data() + hatch[1].content, 4);
    EXPECT_EQ(x, float(12345.0 / 10000.0));
}

// A written file reads back with its layers' z, vectors and types; plain and compressed alike. Consecutive
// sections of one type land in one block.
TEST(MttFormat, RoundTripPlainAndCompressed)
{
    for (bool compressed : {false, true})
    {
        auto part = Source(2, 0, {1, 8});
        for (long z : {100, 200, 350})
        {
            M2DSlice& s = *part->AddSlicePosition(z);
            Block(s, Square(1000, 2000, 30000), e2DSliceVectorTypeBorder, 2, 3);
            std::vector<Seg> hatch;
            for (long i = 0; i < 50; ++i)
                hatch.push_back({1000, 2000 + 500 * i, 31000, 2000 + 500 * i});
            Block(s, hatch, e2DSliceVectorTypeHatching, 2, 8);
        }
        part->AddSlicePosition(400); // nothing to write: an empty layer section
        std::string const path = Path(compressed ? "round.cmtt" : "round.mtt");
        ASSERT_TRUE(Write({part.get()}, path, compressed)) << compressed;
        std::string const bytes = ReadAll(path);
        if (compressed)
            EXPECT_LT(bytes.find(M2DSectionedLayerFile::CompressedId), 16u);
        auto back = ReadStack(51, path);
        ASSERT_NE(back, nullptr) << compressed;
        ASSERT_EQ(back->GetNumSlices(), 4u);
        std::vector<long> const zs{100, 200, 350, 400};
        for (unsigned long i = 0; i < 4; ++i)
        {
            EXPECT_EQ(back->GetSliceZPosition(i), zs[i]);
            auto const slice = back->GetSlice(i);
            if (i == 3)
            {
                EXPECT_EQ(CountVectors(*slice), 0u);
                continue;
            }
            M2DSliceVectorBlock const* border = slice->GetVectors().GetFirstBlock();
            ASSERT_NE(border, nullptr);
            EXPECT_EQ(border->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
            EXPECT_EQ(border->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 2);
            ASSERT_EQ(border->size(), 4u);
            long const tolerance = compressed ? 50 : 1; // 0.005 mm quantisation steps
            EXPECT_LE(std::labs(long((*border)[0].x1) - 1000), tolerance);
            EXPECT_LE(std::labs(long((*border)[1].y2) - 32000), tolerance);
            ASSERT_NE(border->next, nullptr);
            EXPECT_EQ(border->next->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
            EXPECT_EQ(border->next->size(), 50u);
        }
        EXPECT_TRUE(FilesIn(FolderOf(path), "." + BaseOf(path)).empty());
    }
}

// Values the file cannot hold fail the file with a reason and keep an earlier file.
TEST(MttFormat, BadSourcesAndIndicesFailTheFile)
{
    struct Case
    {
        char const* name;
        long model, style, z;
        char const* drop; // a source property removed
        char const* reason;
    };
    std::vector<Case> const cases{
        {"no PartID", 1, 1, 10, "PartID", "PartID"},
        {"no IsSupport", 1, 1, 10, "IsSupport", "IsSupport"},
        {"no build styles", 1, 1, 10, "SLMBuildStyles", "SLMBuildStyles"},
        {"style without LaserPower", 1, 1, 10, "LaserPower", "\"LaserPower\""},
        {"style -1", 1, -1, 10, nullptr, "IndexProcessParameters"},
        {"model 40000", 40000, 1, 10, nullptr, "IndexModel"},
        {"style 40000", 1, 40000, 10, nullptr, "IndexProcessParameters"},
        {"z below 0", 1, 1, -10, nullptr, "below 0"},
    };
    std::string const path = Path("bad.mtt");
    TrevTest::WriteBytes(path, "earlier");
    for (Case const& c : cases)
    {
        auto part = Source(1, 0, {1});
        PersistentProperties& p = *part->GetProperties();
        if (c.drop != nullptr && std::string(c.drop) == "LaserPower")
        {
            auto& style = *p.GetProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles")->GetProperty(0);
            style._Erase(style.GetEntries().find(c.drop));
        }
        else if (c.drop != nullptr)
            p._Erase(p.GetEntries().find(c.drop));
        Block(*part->AddSlicePosition(c.z), {{0, 0, 1, 0}}, e2DSliceVectorTypeHatching, c.model, c.style);
        std::string error;
        EXPECT_FALSE(Write({part.get()}, path, false, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(ReadAll(path), "earlier") << c.name;
    }
}

// Scanned layers read at their positions in any order give the same slices.
TEST(MttReader, LayersReadAtScannedPositionsInAnyOrder)
{
    auto part = Source(1, 0, {1});
    for (long i = 0; i < 3; ++i)
        Block(*part->AddSlicePosition(100 * (i + 1)), Square(0, 0, 1000 * (i + 1)), e2DSliceVectorTypeBorder, 1, 3);
    std::string const path = Path("order.mtt");
    ASSERT_TRUE(Write({part.get()}, path));
    for (std::vector<int> const& order : {std::vector<int>{0, 1, 2}, {2, 0, 1}, {2, 1, 0}})
    {
        M2DSliceIO_mtt reader;
        ASSERT_TRUE(reader.OpenFile(path, I2DSliceIO::Read));
        ASSERT_TRUE(reader.ReadHeader(nullptr));
        std::vector<I2DSliceIO::M2DSliceContainerScanInfo> infos(3);
        for (auto& info : infos)
            ASSERT_TRUE(reader.ScanLayer(info, nullptr, false)) << reader.GetLastError();
        I2DSliceIO::M2DSliceContainerScanInfo after;
        EXPECT_FALSE(reader.ScanLayer(after, nullptr, false));
        EXPECT_FALSE(reader.HasReadError());
        for (int i : order)
        {
            ASSERT_TRUE(reader._SeekFilePos(infos[i].position));
            reader.SetNextLayerIndex(i);
            M2DSlice slice;
            ASSERT_TRUE(reader.ReadLayer(slice, nullptr, true)) << reader.GetLastError();
            EXPECT_EQ(slice.GetZArea().GetZ(), 100 * (i + 1));
            M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ((*b)[0].x2, 1000 * (i + 1));
        }
        reader.CloseFile();
    }
}

// Two parts (nested border rings, a 70,000-vector hatch block) through code 51 and the compressed form: an
// independent reader accepts the plain file (sections, seek table, CRC-32 by zlib); layer count, z, vector
// counts and the Clipper areas of the border chains agree after the read, within a quantisation step when
// compressed. A file written by that independent writer reads as it says.
TEST(MttFormat, FixtureStacksRoundTripAndPassOutsideChecks)
{
    auto a = Source(7, 0, {3, 8}), b = Source(9, 0, {3});
    for (long z : {1000L, 2000L, 3000L})
    {
        M2DSlice& s = *a->AddSlicePosition(z);
        Block(s, Ring({{0, 0}, {200000, 0}, {200000, 200000}, {0, 200000}}), e2DSliceVectorTypeBorder, 7, 3);
        Block(s, Ring({{50000, 50000}, {50000, 150000}, {150000, 150000}, {150000, 50000}}), e2DSliceVectorTypeBorder,
              7, 3);
        Block(s, Ring({{80000, 80000}, {120000, 80000}, {100000, 120003}}), e2DSliceVectorTypeBorder, 7, 3);
        if (z == 2000)
        {
            std::vector<Seg> hatch;
            for (long k = 0; k < 70000; ++k)
                hatch.push_back({1000, 1000 + 2 * k, 199000, 1000 + 2 * k});
            Block(s, hatch, e2DSliceVectorTypeHatching, 7, 8);
        }
    }
    for (long z : {2000L, 4000L})
        Block(*b->AddSlicePosition(z), Ring({{300000, 0}, {350000 + z, 0}, {350000 + z, 50000}, {300000, 50000}}),
              e2DSliceVectorTypeBorder, 9, 3);
    std::map<long, double> area;
    std::map<long, std::size_t> vectors;
    for (M2DSliceStack* stack : {a.get(), b.get()})
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
        {
            auto const slice = stack->GetSlice(i);
            area[long(stack->GetSliceZPosition(i))] += BorderChainArea(*slice);
            vectors[long(stack->GetSliceZPosition(i))] += CountVectors(*slice);
        }
    std::string const script = std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR + "/scripts/mtt_layerfile.py";
    for (bool compressed : {false, true})
    {
        std::string const path = Path(compressed ? "parts.cmtt" : "parts.mtt");
        ASSERT_TRUE(Write({a.get(), b.get()}, path, compressed));
        if (!compressed)
        {
            auto const r = TrevTest::RunTool(script + " check " + path);
            EXPECT_EQ(r.status, 0) << r.output;
            std::printf("%s", r.output.c_str());
        }
        auto back = ReadStack(51, path);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetNumSlices(), 4u);
        for (unsigned long i = 0; i < 4; ++i)
        {
            long const z = long(back->GetSliceZPosition(i));
            EXPECT_EQ(z, 1000 * long(i + 1));
            auto const slice = back->GetSlice(i);
            EXPECT_EQ(CountVectors(*slice), vectors[z]) << z;
            double const got = BorderChainArea(*slice);
            // One unit (plain) or one 0.005 mm step (compressed) along a perimeter of at most 2 m.
            double const tolerance = (compressed ? 50.0 : 1.0) * 2.0e6;
            EXPECT_NEAR(got, area[z], tolerance) << z;
            std::printf("%s z %ld: area written %.0f, read %.0f, vectors %zu\n", compressed ? "compressed" : "plain", z,
                        area[z], got, vectors[z]);
        }
    }
    std::string const fixture = Path("python.mtt");
    ASSERT_EQ(TrevTest::RunTool(script + " write " + fixture).status, 0);
    auto py = ReadStack(51, fixture);
    ASSERT_NE(py, nullptr);
    ASSERT_EQ(py->GetNumSlices(), 3u);
    EXPECT_EQ(py->GetSliceZPosition(0), 500); // z unit 1000: 50 micrometres
    EXPECT_EQ(py->GetSliceZPosition(2), 1500);
    EXPECT_EQ(CountVectors(*py->GetSlice(0)), 5u);
    EXPECT_NEAR(BorderChainArea(*py->GetSlice(0)), 4e8, 1);
    EXPECT_EQ(CountVectors(*py->GetSlice(1)), 0u);
}

// A write that the file-size limit cuts short fails and leaves the earlier file byte for byte, plain and
// compressed (whose plain file in the temporary folder is cut too).
// A save that replaces a file hands its bytes to the disk while it writes them. The file comes out as a
// fresh one does, and a write that fails after the first bytes were handed over keeps the earlier file.
TEST(MttFormat, ReplacingAFileWritesItAsAFreshSaveDoes)
{
    auto big = Source(1, 0, {1});
    std::vector<Seg> hatch;
    for (long k = 0; k < 100000; ++k)
        hatch.push_back({0, k, 1000 + k % 7, k});
    for (long z = 100; z <= 800; z += 100)
        Block(*big->AddSlicePosition(z), hatch, e2DSliceVectorTypeHatching, 1, 1);
    std::string const fresh = Path("fresh.mtt"), replaced = Path("replaced.mtt");
    std::remove(fresh.c_str());
    ASSERT_TRUE(Write({big.get()}, fresh));
    std::string const bytes = ReadAll(fresh);
    ASSERT_GT(bytes.size(), 12u << 20);

    auto small = Source(1, 0, {1});
    Block(*small->AddSlicePosition(100), Square(0, 0, 1000), e2DSliceVectorTypeBorder, 1, 3);
    ASSERT_TRUE(Write({small.get()}, replaced));
    std::string const earlier = ReadAll(replaced);
    ASSERT_TRUE(Write({big.get()}, replaced));
    EXPECT_EQ(ReadAll(replaced), bytes);

    ASSERT_TRUE(Write({small.get()}, replaced));
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 10 << 20,
                                                   [&] { return Write({big.get()}, replaced) ? 1 : 0; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(replaced), earlier);
}

// The indices run up to 32767: a build style of 32767 is written.
TEST(MttFormat, IndicesUpTo32767AreWritten)
{
    auto part = Source(1, 0, {1});
    Block(*part->AddSlicePosition(100), {{0, 0, 1, 0}}, e2DSliceVectorTypeHatching, 1, 32767);
    std::string error;
    EXPECT_TRUE(Write({part.get()}, Path("style32767.mtt"), false, &error)) << error;
}

TEST(MttFormat, FailedWriteKeepsTheEarlierFile)
{
    for (bool compressed : {false, true})
    {
        std::string const path = Path(compressed ? "limited.cmtt" : "limited.mtt");
        auto small = Source(1, 0, {1});
        Block(*small->AddSlicePosition(100), Square(0, 0, 1000), e2DSliceVectorTypeBorder, 1, 3);
        ASSERT_TRUE(Write({small.get()}, path, compressed));
        std::string const earlier = ReadAll(path);
        int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 64 * 1024, [&] {
            auto big = Source(1, 0, {1});
            std::vector<Seg> hatch;
            for (long k = 0; k < 20000; ++k)
                hatch.push_back({0, k, 1000, k});
            for (long z = 100; z <= 500; z += 100)
                Block(*big->AddSlicePosition(z), hatch, e2DSliceVectorTypeHatching, 1, 1);
            return Write({big.get()}, path, compressed) ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << compressed;
        EXPECT_EQ(ReadAll(path), earlier) << compressed;
    }
}
