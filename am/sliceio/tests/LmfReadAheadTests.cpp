// A long lmf file scanned with several threads gives what one thread gives: the laser attributes carried
// from layer to layer, the combinations numbered in file order, the fillers and the failures.

#include "LmfTestImage.h"
#include "ReadAheadTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/sliceio/M2DSliceContainerIterator.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace ReadAheadTest;

namespace
{
constexpr int Layers = 200;

enum class Kind
{
    OwnAttributes,     // every block sets the attributes it uses
    CarriedAttributes, // later blocks take attributes set in the layer before
    CarriedSetting,    // an attribute set once stays in force for the layers after
    Gaps,              // missing layers filled, the z record first
    ZAfterBlocks,      // a gap whose layer has blocks before its z record
    NotANumber,        // a coordinate of a layer half-way is not a number
    LyingLength,       // a block of a layer half-way runs past its layer
    LongLayers,        // some layers longer than the part of the file a worker takes at a time
};

std::string HatchBlock(std::vector<float> const& xy, std::string const& attributes)
{
    std::string data;
    for (float v : xy)
        Append<float>(data, v);
    return LmfImage::Record(4, attributes + LmfImage::Record(5, data));
}

// The attribute records of a block: power, speed, focus and part.
std::string Attributes(float power, float speed, float focus, int part)
{
    return LmfImage::Float(6, power) + LmfImage::Float(7, speed) + LmfImage::Float(8, focus) +
           LmfImage::Int(11, part);
}

// Layers of two parts, each a contour and a hatch block, whose combinations recur in an irregular order so
// that a run of layers meets some first and others again; about 1.3 MB, enough for several workers.
std::string LmfFile(Kind kind)
{
    LmfImage image("10000", "1000");
    int z = 0;
    for (int i = 0; i < Layers; ++i)
    {
        z += kind == Kind::Gaps && i % 10 == 9 ? 2000 : 1000;
        if (kind == Kind::ZAfterBlocks && i == 150)
            z += 1000;
        float const side = 10.0f + 0.037f * float(i);
        std::vector<std::pair<float, float>> ring{
            {0, 0}, {side, 0}, {side, side + 0.001f * float(i)}, {0, side}};
        if (kind == Kind::NotANumber && i == 120)
            ring[2].first = std::numeric_limits<float>::quiet_NaN();
        std::string attributes =
            Attributes(100.0f + float(i * 7 % 23), 500.0f + float(i % 3) * 100, 0.5f, 3 + i % 2);
        if (kind == Kind::CarriedAttributes && i == 0)
            attributes += LmfImage::Int(10, 0); // set to what a reader starts with
        if (kind == Kind::CarriedAttributes && i >= 100 && (i % 40 == 21 || i % 40 == 22))
            attributes.clear(); // the layer before's values
        if (kind == Kind::CarriedSetting && i == 40)
            attributes += LmfImage::Int(9, 5); // in force from here on
        std::string sections = LmfImage::Contour(ring, attributes);
        std::vector<float> hatches;
        int const count = kind == Kind::LongLayers && i % 50 == 7 ? 20000 : 400 + i % 17;
        for (int k = 0; k < count; ++k)
        {
            float const x = 0.1f * float(k);
            hatches.insert(hatches.end(), {x, 0.5f, x + 0.05f + 0.001f * float(i), side - 0.5f});
        }
        std::string const hatchAttributes =
            attributes.empty() ? "" : LmfImage::Float(6, 200.0f + float(i * 5 % 11));
        sections += HatchBlock(hatches, hatchAttributes);
        if (kind == Kind::LyingLength && i == 130)
        {
            // The hatch block's length claims a byte more than the layer holds.
            std::size_t const at = sections.size() - HatchBlock(hatches, hatchAttributes).size() + 2;
            unsigned int length = 0;
            std::memcpy(&length, &sections[at], 4);
            length += 1;
            std::memcpy(&sections[at], &length, 4);
        }
        if (kind == Kind::ZAfterBlocks && i == 150)
            image.bytes += LmfImage::Record(1, sections + LmfImage::Int(12, z));
        else
            image.Layer(z, sections);
    }
    return image.bytes;
}

// The combinations a scan put into its target's list, in order.
std::string ListOf(M2DSliceStack const& stack)
{
    std::string out;
    auto const* sets =
        stack.GetProperties()->GetProperty<IndexedProperties<PersistentProperties>>("ScanParametersGeneric");
    if (sets == nullptr)
        return out;
    for (long i = 0; i < sets->GetNumProperties(); ++i)
    {
        PersistentProperties const* set = sets->GetProperty(i);
        out += std::to_string(*set->GetProperty<float>("LaserPower")) + "/" +
               std::to_string(*set->GetProperty<float>("LaserSpeed")) + "/" +
               std::to_string(*set->GetProperty<float>("LaserFocus")) + "/" +
               std::to_string(*set->GetProperty<long>("PointDistance")) + "/" +
               std::to_string(*set->GetProperty<long>("ExposureTime")) + ";";
    }
    return out;
}

// The scan of a slice stack's source, which takes the file's lists, and every layer it gives.
Scanned ScanIntoStackWith(bool threads, std::string const& path)
{
    Manager::SetThreadMode(threads);
    Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    Scanned out;
    {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        M2DSliceStackInitialSource source(&stack, path, 44);
        out.scanned = source.IsScanned();
        out.error = source.GetLastError();
        for (auto const& layer : source.GetLayers())
            out.positions.push_back(layer.position);
        out.info = source.GetFileScanInfo();
        std::vector<unsigned long> all(source.GetNumSlices());
        std::iota(all.begin(), all.end(), 0ul);
        out.layers = ReadAllLayers(source, all);
        out.lists = ListOf(stack);
    }
    Manager::SetThreadMode(true);
    return out;
}

struct Row
{
    char const* name;
    Kind kind;
    bool scans; // false: the scan fails half-way
    char const* error;
};
} // namespace

TEST(LmfReadAhead, ScansEqualThoseOfOneThread)
{
    Row const rows[] = {
        {"own attributes", Kind::OwnAttributes, true, ""},
        {"carried attributes", Kind::CarriedAttributes, true, ""},
        {"carried setting", Kind::CarriedSetting, true, ""},
        {"gaps", Kind::Gaps, true, ""},
        {"z after blocks", Kind::ZAfterBlocks, true, ""},
        {"not a number", Kind::NotANumber, false, "coordinate"},
        {"lying length", Kind::LyingLength, false, "runs past"},
        {"long layers", Kind::LongLayers, true, ""},
    };
    std::vector<unsigned long> backward(Layers + 20);
    std::iota(backward.rbegin(), backward.rend(), 0ul);
    for (Row const& row : rows)
    {
        std::string const path = TrevTest::ScratchPath("ahead.lmf");
        TrevTest::WriteBytes(path, LmfFile(row.kind));
        Scanned const one = ScanIntoStackWith(false, path);
        ASSERT_EQ(one.scanned, row.scans) << row.name << ": " << one.error;
        EXPECT_NE(one.error.find(row.error), std::string::npos) << row.name << ": " << one.error;
        if (row.scans)
        {
            EXPECT_GE(one.layers.size(), std::size_t(Layers)) << row.name;
            EXPECT_NE(one.lists.find(";"), std::string::npos) << row.name;
        }
        ExpectSameScan(ScanIntoStackWith(true, path), one, row.name);
        Scanned plain = ScanWith(false, path, 44, M2DSliceContainerIterator::DefaultKeepBytes);
        for (std::size_t budget :
             {M2DSliceContainerIterator::DefaultKeepBytes, std::size_t(100000), std::size_t(0)})
        {
            std::string const what = std::string(row.name) + " budget " + std::to_string(budget);
            ExpectSameScan(ScanWith(true, path, 44, budget), plain, what);
            ExpectSameScan(ScanWith(true, path, 44, budget, backward), plain, what + " backward");
        }
    }
}

// Past the limit of combinations the scan fails in the layer that meets the first one too many, with the
// list up to the limit, as on one thread.
TEST(LmfReadAhead, TooManyCombinationsFailAsOnOneThread)
{
    LmfImage image("10000", "1000");
    for (int i = 0; i < 40; ++i)
    {
        std::string sections;
        for (int b = 0; b < 1000; ++b)
            sections += HatchBlock({0, 0, 1, float(b) * 0.01f}, LmfImage::Float(6, float(i * 1000 + b)));
        image.Layer(1000 * (i + 1), sections);
    }
    std::string const path = image.Save("ahead-sets.lmf");
    Scanned const one = ScanIntoStackWith(false, path);
    EXPECT_FALSE(one.scanned);
    EXPECT_NE(one.error.find("parameter sets"), std::string::npos) << one.error;
    ExpectSameScan(ScanIntoStackWith(true, path), one, "too many combinations");
}

// Damage anywhere in a long file: bytes changed at random give, with several threads, the layers, lists and
// failure that one thread gives.
TEST(LmfReadAhead, DamagedFilesFailOrReadAsOnOneThread)
{
    std::string const good = LmfFile(Kind::CarriedAttributes);
    std::mt19937 random(113);
    std::uniform_int_distribution<std::size_t> at(0, good.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string const path = TrevTest::ScratchPath("ahead-damaged.lmf");
    int failed = 0;
    for (int round = 0; round < 40; ++round)
    {
        std::string bytes = good;
        for (int k = 0; k < 1 + round % 4; ++k)
            bytes[at(random)] = char(byte(random));
        TrevTest::WriteBytes(path, bytes);
        Scanned const one = ScanIntoStackWith(false, path);
        failed += one.scanned ? 0 : 1;
        ExpectSameScan(ScanIntoStackWith(true, path), one, "round " + std::to_string(round));
    }
    // Most changes land in coordinates; some must reach the structure.
    EXPECT_GT(failed, 0);
}

// Another file renamed over the one being scanned, after its header was read: the scan reads on in the
// file it opened.
TEST(LmfReadAhead, AFileReplacedDuringTheScanIsNotMixedIn)
{
    std::string const path = TrevTest::ScratchPath("ahead-replaced.lmf");
    std::string const replacement = path + ".new";
    TrevTest::WriteBytes(path, LmfFile(Kind::OwnAttributes));
    Scanned const whole = ScanThroughTheFormat(44, path);
    ASSERT_TRUE(whole.scanned) << whole.error;
    ASSERT_EQ(whole.layers.size(), std::size_t(Layers));
    TrevTest::WriteBytes(replacement, LmfFile(Kind::Gaps));
    Scanned const replaced = ScanThroughTheFormat(44, path, replacement);
    EXPECT_TRUE(replaced.layers == whole.layers);
    EXPECT_EQ(replaced.positions, whole.positions);
    EXPECT_EQ(replaced.error, whole.error);
}
