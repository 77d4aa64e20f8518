#include "am/sliceio/M2DSliceIOCompressor.h"
#include "am/sliceio/M2DSliceIODecompressor.h"

#include "SectionBytes.h"
#include "codec/ContainerModels.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Scratch.h"
#include "testsupport/RowName.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
std::string const Script = std::string(SLICEIO_TEST_DIR) + "/scripts/plain_layerfile.py";

std::string Crc()
{
    return LF(21) + LF(4) + U32(0x12345678);
}

bool Compress(std::string const& plain, std::string const& container, double polygon = 0.005,
              double hatch = 0.005)
{
    MFile in, out;
    if (!in.OPEN_READ(plain.c_str()) || !out.OPEN_UPDATE(container.c_str()))
        return false;
    M2DSliceIOCompressor compressor;
    compressor.SetMTTInputFile(&in);
    compressor.SetMTTOutputFile(&out);
    compressor.SetPolygonCompressionTolerance(polygon);
    compressor.SetHatchCompressionTolerance(hatch);
    bool const ok = compressor.StartCompression();
    return out.CLOSE() && ok;
}

bool Decompress(std::string const& container, std::string const& restored,
                unsigned long long cap = M2DSliceIODecompressor::DefaultMaxRestoredSize)
{
    MFile in, out;
    if (!in.OPEN_READ(container.c_str()) || !out.OPEN_UPDATE(restored.c_str()))
        return false;
    M2DSliceIODecompressor decompressor;
    MFile* o = &out;
    decompressor.SetInputFile(&in);
    decompressor.SetOutputFile(o);
    decompressor.SetMaxRestoredSize(cap);
    return decompressor.StartDecompress();
}

// The plain header of a container and the rest (coded stream and trailer).
std::size_t HeaderLength(std::string const& container)
{
    // ID 1 (one byte) and a 2-byte size.
    std::size_t const size =
        ((static_cast<unsigned char>(container[1]) & 0x1F) << 8) | static_cast<unsigned char>(container[2]);
    return 3 + size;
}

struct HeaderParts
{
    std::string fileId = std::string("[Compressed SLM Buildfile]") + '\0';
    std::uint32_t major = 1, minor = 0;
    double polygon = 0.005, hatch = 0.005;
    std::string extra; // further sub-sections
};

std::string HeaderBytes(HeaderParts const& p)
{
    std::string const content = Section(2, p.fileId) + Section(3, U32(p.major)) + Section(4, U32(p.minor)) +
                                Section(5, std::string("creator") + '\0') +
                                Section(6, std::string(reinterpret_cast<char const*>(&p.polygon), 8)) +
                                Section(7, std::string(reinterpret_cast<char const*>(&p.hatch), 8)) + p.extra;
    return Section(1, content);
}

// A container whose coded stream is produced by `code` on a fresh set of models.
std::string CraftContainer(std::function<void(ContainerModels&, M2DSliceIOCompressor&)> const& code)
{
    std::string const path = TrevTest::ScratchPath("crafted.stream");
    MFile file;
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    {
        M2DArithmeticCoder coder;
        coder.SetOutFile(&file);
        ContainerModels models(&coder);
        M2DSliceIOCompressor helper;
        code(models, helper);
        coder.EncodeFinish();
    }
    file.CLOSE();
    return HeaderBytes(HeaderParts()) + TrevTest::ReadBytes(path) + std::string(4, '\xFF');
}

// Codes a section header as the container does.
void CodeHeader(ContainerModels& m, unsigned long long id, unsigned long long size, bool forced = false)
{
    auto bytesOf = [](unsigned long long v) {
        int n = 0;
        for (; v != 0; v >>= 8)
            ++n;
        return n;
    };
    int const l = bytesOf(id);
    m.idLengthModel._Encode(static_cast<unsigned>(l));
    for (int i = 0; i < l; ++i)
        m.idByteModels[i]._Encode(static_cast<unsigned>((id >> (8 * i)) & 0xFF));
    unsigned long long const w = 2 * size + (forced ? 1 : 0);
    int const k = bytesOf(w);
    m.sizeLengthModel._Encode(static_cast<unsigned>(k));
    for (int i = 0; i < k; ++i)
        m.sizeByteModels[i]._Encode(static_cast<unsigned>((w >> (8 * i)) & 0xFF));
}

// Reads a container's coded stream item by item with a fresh set of the container's models, independent of
// the decompressor.
struct CodedStream
{
    MFile file;
    M2DArithmeticCoder coder;
    std::unique_ptr<ContainerModels> models;

    explicit CodedStream(std::string const& container)
    {
        std::string const packed = TrevTest::ReadBytes(container);
        EXPECT_TRUE(file.OPEN_READ(container.c_str()));
        EXPECT_TRUE(file.SEEK(static_cast<long long>(HeaderLength(packed)), 0));
        coder.SetInFile(&file);
        models = std::make_unique<ContainerModels>(&coder);
    }
    static unsigned Next(ModelOrder2& model)
    {
        unsigned s = 0;
        model.DecodeNext(s);
        return s;
    }
    unsigned Symbol() { return Next(models->sectionModel); }
    // A section header as "id:size", with "f" for a forced size.
    std::string Header()
    {
        ContainerModels& m = *models;
        unsigned long long id = 0, w = 0;
        unsigned const l = Next(m.idLengthModel);
        for (unsigned i = 0; i < l; ++i)
            id |= static_cast<unsigned long long>(Next(m.idByteModels[i])) << (8 * i);
        unsigned const k = Next(m.sizeLengthModel);
        for (unsigned i = 0; i < k; ++i)
            w |= static_cast<unsigned long long>(Next(m.sizeByteModels[i])) << (8 * i);
        return std::to_string(id) + ":" + std::to_string(w / 2) + (w % 2 != 0 ? "f" : "");
    }
    // One coded integer of a coordinate group: its length symbol and magnitude bytes in `coded` (as
    // "symbol byte byte", hex bytes), its value as the result.
    static long long Coordinate(ContainerModels::CoordinateGroup& group, std::string* coded = nullptr)
    {
        unsigned const symbol = Next(group.length);
        unsigned long long magnitude = 0;
        std::string text = std::to_string(symbol);
        if (symbol / 2 > group.bytes.size())
        {
            ADD_FAILURE() << "length symbol " << symbol << " names more bytes than a value has";
            return 0;
        }
        for (unsigned i = 0; i < symbol / 2; ++i)
        {
            unsigned const byte = Next(group.bytes[i]);
            magnitude |= static_cast<unsigned long long>(byte) << (8 * i);
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            text += hex;
        }
        if (coded != nullptr)
            *coded = text;
        long long const v = static_cast<long long>(magnitude);
        return symbol % 2 != 0 ? -v : v;
    }
};

// Codes one integer with a coordinate group as the container does: 2L + sign, then L magnitude bytes.
void CodeCoordinate(ContainerModels::CoordinateGroup& group, long long v)
{
    unsigned long long const magnitude = static_cast<unsigned long long>(v < 0 ? -v : v);
    unsigned length = 0;
    for (unsigned long long m = magnitude; m != 0; m >>= 8)
        ++length;
    group.length._Encode(2 * length + (v < 0 ? 1 : 0));
    for (unsigned i = 0; i < length; ++i)
        group.bytes[i]._Encode(static_cast<unsigned>((magnitude >> (8 * i)) & 0xFF));
}

// Quantised coordinates of one section and the residuals the container codes for them, per model group.
struct CodedCoordinates
{
    std::vector<long long> grid;                // x, y per point; x1, y1, x2, y2 per hatch
    std::vector<long long> first, second, rest; // the residuals coded with the section's three groups, in order
};

// x = 0, 1, 2, 3 at 0.005: 0, then the step 200, then no change of the step.
CodedCoordinates const Straight = {{0, 0, 200, 0, 400, 0, 600, 0}, {0, 0}, {200, 0}, {0, 0, 0, 0}};
// The first point, the first step, then each step's change: 1500 - 2 * 1200 + 1000 = 100.
CodedCoordinates const Bent = {{1000, -50, 1200, 20, 1500, 100, 1700, 150}, {1000, -50}, {200, 70}, {100, 10, -100, -30}};
// Four hatches that alternate direction unevenly: the first start, the first hatch's length, then per hatch
// the jump's deviation from the jump two hatches back, and the end's from the previous start plus the
// previous jump.
CodedCoordinates const Zigzag = {{100, 200, 1100, 200, 1200, 400, 0, 500, 200, 700, 1400, 900, 1000, 900, 100, 1000},
                                 {100, 200},
                                 {1000, 0},
                                 {100, 200, -100, 300, 100, 0, 100, 300, -500, -200, -300, 100}};

// Coordinates on the grid of `tolerance`, as the floats of a coordinate section.
std::string OnGrid(std::vector<long long> const& q, double tolerance)
{
    std::vector<float> v;
    for (long long x : q)
        v.push_back(static_cast<float>(static_cast<double>(x) * tolerance));
    return F32s(v);
}

// A polygon (11 with its points 19) or a hatch (12 with its lines 20) at the grid of 0.005.
std::string PolygonSection(CodedCoordinates const& c)
{
    return Section(11, Section(19, OnGrid(c.grid, 0.005)));
}
std::string HatchSection(CodedCoordinates const& c)
{
    return Section(12, Section(20, OnGrid(c.grid, 0.005)));
}

struct Fixture
{
    std::string plain = TrevTest::ScratchPath("plain.mtt");
    std::string ranges = TrevTest::ScratchPath("ranges.json");
    std::string container = TrevTest::ScratchPath("packed.mtt");
    std::string restored = TrevTest::ScratchPath("restored.mtt");

    void Write(bool offgrid)
    {
        auto const r = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + Script + " write " + plain +
                                         " " + ranges + (offgrid ? " --offgrid" : ""));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    TrevTest::CommandResult Diff() const
    {
        return TrevTest::RunTool(std::string(TrevTestPython3()) + " " + Script + " diff " + plain + " " +
                                 restored + " " + ranges + " 0.005 0.005");
    }
};
} // namespace

class ContainerRoundTrip : public ::testing::TestWithParam<bool>
{
};

// The script's plain file (with its CRC section) is compressed and restored; the script's byte diff finds
// every byte outside coordinate sections kept, coordinates within one step, on-grid ones exact.
TEST_P(ContainerRoundTrip, RestoresWhatTheScriptWrote)
{
    bool const offgrid = GetParam();
    Fixture f;
    f.Write(offgrid);
    ASSERT_TRUE(Compress(f.plain, f.container));
    std::string const packed = TrevTest::ReadBytes(f.container);
    EXPECT_EQ(packed.substr(packed.size() - 4), std::string(4, '\xFF'));
    EXPECT_EQ(packed.substr(5, 26), "[Compressed SLM Buildfile]");
    ASSERT_TRUE(Decompress(f.container, f.restored));
    auto const r = f.Diff();
    EXPECT_EQ(r.status, 0) << r.output;
    std::printf("plain %zu bytes, container %zu bytes: %s", TrevTest::ReadBytes(f.plain).size(),
                packed.size(), r.output.c_str());
    if (!offgrid)
        EXPECT_TRUE(TrevTest::ReadBytes(f.restored) == TrevTest::ReadBytes(f.plain));
}

INSTANTIATE_TEST_SUITE_P(Grid, ContainerRoundTrip, ::testing::Values(false, true));

TEST(ContainerCompressor, SmallestFileAndIgnoredTail)
{
    std::string const plain = TrevTest::ScratchPath("small.mtt");
    std::string const container = TrevTest::ScratchPath("small.pack");
    std::string const restored = TrevTest::ScratchPath("small.out");
    std::string const body = Section(1, Section(2, std::string("X") + '\0'), true) + Section(10, "") + Crc();
    TrevTest::WriteBytes(plain, body + "tail bytes after the check value");
    ASSERT_TRUE(Compress(plain, container));
    ASSERT_TRUE(Decompress(container, restored));
    EXPECT_EQ(TrevTest::ReadBytes(restored), body);
}

// The coded stream of a header, one empty layer and the CRC section, read back symbol by symbol with the
// models of the container: (0 header (3 text) 1)(0 layer 1)(2 CRC)(8).
TEST(ContainerCompressor, CodedItemsOfTheSmallestFile)
{
    std::string const plain = TrevTest::ScratchPath("items.mtt");
    std::string const container = TrevTest::ScratchPath("items.pack");
    TrevTest::WriteBytes(plain,
                         Section(1, Section(2, std::string("X") + '\0'), true) + Section(10, "") + Crc());
    ASSERT_TRUE(Compress(plain, container));
    std::string const packed = TrevTest::ReadBytes(container);
    CodedStream stream(container);
    ContainerModels& m = *stream.models;
    std::string trace;
    for (int guard = 0; guard < 20; ++guard)
    {
        unsigned const symbol = stream.Symbol();
        trace += std::to_string(symbol);
        if (symbol == SymbolOpen)
            trace += "(" + stream.Header() + ")";
        else if (symbol == SymbolText || symbol == SymbolRaw)
        {
            std::string const h = stream.Header();
            long long const size = std::stoll(h.substr(h.find(':') + 1));
            std::string content;
            for (long long i = 0; i < size; ++i)
                content += static_cast<char>(CodedStream::Next(symbol == SymbolText ? m.charModel : m.byteModel));
            trace += "(" + h + ")";
            if (symbol == SymbolText)
                EXPECT_EQ(content, std::string("X") + '\0');
            else
                EXPECT_EQ(content, U32(0x12345678));
        }
        trace += " ";
        if (symbol == SymbolEnd)
            break;
    }
    EXPECT_EQ(trace, "0(1:4f) 3(2:2) 1 0(10:0) 1 2(21:4) 8 ");
    EXPECT_EQ(packed.substr(packed.size() - 4), std::string(4, '\xFF'));
}

// Every container of the ID table is coded as a container and every other child by its own kind: the coded
// items of a file that holds each of them once, with the forced sizes of the plain file kept, and raw bytes
// with the model of their ID (the plain byte model has learned other bytes first). The plain
// header of the container carries the file ID and the creator with their NULs.
TEST(ContainerCompressor, CodedItemsFollowTheIdTable)
{
    std::string const plain = TrevTest::ScratchPath("table.mtt");
    std::string const container = TrevTest::ScratchPath("table.pack");
    std::string const style =
        Section(13, Section(15, U32(0x3F800000)) + Section(25, "d") + Section(26, "e") + Section(34, "f"));
    std::string const shadow = Section(30, Section(31, ""));
    std::string const model = Section(
        5, Section(7, std::string("T") + '\0') + Section(6, "zzzz") + style + shadow + Section(22, "r"),
        true);
    std::string const header = Section(1, Section(2, std::string("X") + '\0') + model, true);
    std::string const table = Section(8, Section(9, Section(23, "a")), true);
    std::string const layer = Section(10, Section(28, Section(29, "")));
    TrevTest::WriteBytes(plain, header + table + layer + Crc());
    ASSERT_TRUE(Compress(plain, container));
    std::string const packed = TrevTest::ReadBytes(container);
    EXPECT_NE(packed.find(std::string(ContainerHeader::FileId) + '\0'), std::string::npos);
    EXPECT_NE(packed.find(std::string(ContainerHeader::Creator) + '\0'), std::string::npos);

    CodedStream stream(container);
    ContainerModels& m = *stream.models;
    std::string trace;
    for (int guard = 0; guard < 40; ++guard)
    {
        unsigned const symbol = stream.Symbol();
        trace += std::to_string(symbol);
        if (symbol == SymbolOpen || symbol == SymbolPolygon)
            trace += "(" + stream.Header() + ")";
        else if (symbol == SymbolFloat)
        {
            trace += "(" + stream.Header() + ")";
            for (int k = 0; k < 4; ++k)
                CodedStream::Next(m.laserSpeedModels[k]);
        }
        else if (symbol == SymbolText || symbol == SymbolRaw)
        {
            std::string const h = stream.Header();
            long long const size = std::stoll(h.substr(h.find(':') + 1));
            // Each raw byte with the model of its section's ID: a wrong model loses the stream.
            std::string const id = h.substr(0, h.find(':'));
            ModelOrder2& raw = id == "25"   ? m.pointDistanceModel
                               : id == "26" ? m.exposureTimeModel
                               : id == "34" ? m.laserIndexModel
                                            : m.byteModel;
            for (long long i = 0; i < size; ++i)
                CodedStream::Next(symbol == SymbolText ? m.charModel : raw);
            trace += "(" + h + ")";
        }
        trace += " ";
        if (symbol == SymbolEnd)
            break;
    }
    auto size = [](std::string const& section, bool forced) {
        std::size_t const headerBytes = 1 + (forced ? 8 : 1);
        return std::to_string(section.size() - headerBytes) + (forced ? "f" : "");
    };
    EXPECT_EQ(trace, "0(1:" + size(header, true) + ") 3(2:2) 0(5:" + size(model, true) +
                         ") 3(7:2) 2(6:4) 0(13:" + size(style, false) +
                         ") 4(15:4) 2(25:1) 2(26:1) 2(34:1) 1 0(30:" + size(shadow, false) +
                         ") 5(31:0) 1 2(22:1) 1 1 0(8:" + size(table, true) + ") 0(9:3) 2(23:1) 1 1 0(10:" +
                         size(layer, false) + ") 0(28:2) 5(29:0) 1 1 2(21:4) 8 ");
}

// The coordinates of two polygon and two hatch sections, read back value by value with fresh models: each
// value's model group (the second section of a kind meets the models the first one trained), its length
// symbol and bytes, and the order of the hatch residuals.
TEST(ContainerCompressor, CodedCoordinatesOfPolygonAndHatchSections)
{
    std::string const plain = TrevTest::ScratchPath("coords.mtt");
    std::string const container = TrevTest::ScratchPath("coords.pack");
    std::string const straight = Section(11, Section(19, F32s({0, 0, 1, 0, 2, 0, 3, 0})));
    ASSERT_EQ(straight, PolygonSection(Straight));
    std::string const layer = straight + PolygonSection(Bent) + HatchSection(Zigzag) + HatchSection(Zigzag);
    TrevTest::WriteBytes(plain, Section(10, layer) + Crc());
    ASSERT_TRUE(Compress(plain, container));
    CodedStream stream(container);
    ContainerModels& m = *stream.models;

    auto item = [&] {
        unsigned const symbol = stream.Symbol();
        return symbol == SymbolClose || symbol == SymbolEnd ? std::to_string(symbol)
                                                            : std::to_string(symbol) + "(" + stream.Header() + ")";
    };
    auto values = [](ContainerModels::CoordinateGroup& group, std::size_t n) {
        std::vector<long long> v;
        for (std::size_t i = 0; i < n; ++i)
            v.push_back(CodedStream::Coordinate(group));
        return v;
    };
    EXPECT_EQ(item(), "0(10:" + std::to_string(layer.size()) + ")");

    EXPECT_EQ(item(), "0(11:35)");
    EXPECT_EQ(item(), "5(19:32)");
    // Per point x then y: the length symbols 0, 2 with the byte C8, 0, 0 for x, and 0 for every y.
    std::vector<std::string> coded;
    for (int k = 0; k < 4; ++k)
        for (int axis = 0; axis < 2; ++axis)
        {
            std::string text;
            CodedStream::Coordinate(k == 0 ? m.firstPolyModels : k == 1 ? m.secondPolyModels : m.polyModels, &text);
            coded.push_back(text);
        }
    EXPECT_EQ(coded, (std::vector<std::string>{"0", "0", "2 C8", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(item(), "1");

    EXPECT_EQ(item(), "0(11:35)");
    EXPECT_EQ(item(), "5(19:32)");
    EXPECT_EQ(values(m.firstPolyModels, 2), Bent.first);
    EXPECT_EQ(values(m.secondPolyModels, 2), Bent.second);
    EXPECT_EQ(values(m.polyModels, 4), Bent.rest);
    EXPECT_EQ(item(), "1");

    for (int section = 0; section < 2; ++section)
    {
        EXPECT_EQ(item(), "0(12:67)") << section;
        EXPECT_EQ(item(), "7(20:64)") << section;
        EXPECT_EQ(values(m.firstHatchModels, 2), Zigzag.first) << section;
        EXPECT_EQ(values(m.secondHatchModels, 2), Zigzag.second) << section;
        EXPECT_EQ(values(m.hatchModels, 12), Zigzag.rest) << section;
        EXPECT_EQ(item(), "1") << section;
    }
    EXPECT_EQ(item(), "1");
    EXPECT_EQ(item(), "2(21:4)");
    for (int i = 0; i < 4; ++i)
        CodedStream::Next(m.byteModel);
    EXPECT_EQ(item(), "8");
}

// An input that ends before its check value: what was coded stays, each open section is closed, the
// stream ends and the trailer follows, and the compression reports failure.
TEST(ContainerCompressor, AnInputWithoutItsCheckValueClosesWhatItOpened)
{
    std::string const plain = TrevTest::ScratchPath("nocrc.mtt");
    std::string const field = Section(33, "abc");
    std::string const polygon = Section(11, field);
    std::string const layer = "0(10:" + std::to_string(polygon.size()) + ") ";
    std::string const child = "0(11:" + std::to_string(field.size()) + ") ";
    std::string const first = layer + child + "2(33:3) 1 1 ";
    struct
    {
        char const* what;
        std::size_t cut; // bytes of a second layer that the input still holds
        std::string trace;
    } const rows[] = {
        // Both are opened, and closed again.
        {"the second layer ends after its child's header", 4, first + layer + child + "1 1 8 "},
        {"the second layer ends after its field's ID", 6, first + layer + child + "1 1 8 "},
        {"the input ends after the first layer", 0, first + "8 "},
    };
    for (auto const& row : rows)
    {
        std::string const container = TrevTest::ScratchPath("nocrc" + std::to_string(row.cut) + ".pack");
        TrevTest::WriteBytes(plain, Section(10, polygon) + Section(10, polygon).substr(0, row.cut));
        EXPECT_FALSE(Compress(plain, container)) << row.what;
        std::string const packed = TrevTest::ReadBytes(container);
        EXPECT_EQ(packed.substr(packed.size() - 4), std::string(4, '\xFF')) << row.what;
        CodedStream stream(container);
        std::string trace;
        for (int guard = 0; guard < 12; ++guard)
        {
            unsigned const symbol = stream.Symbol();
            trace += std::to_string(symbol);
            if (symbol == SymbolOpen || symbol == SymbolRaw)
            {
                std::string const h = stream.Header();
                trace += "(" + h + ")";
                if (symbol == SymbolRaw)
                    for (long long i = 0, n = std::stoll(h.substr(h.find(':') + 1)); i < n; ++i)
                        CodedStream::Next(stream.models->byteModel);
            }
            trace += " ";
            if (symbol == SymbolEnd)
                break;
        }
        EXPECT_EQ(trace, row.trace) << row.what;
    }
}

// The laser values of two build-parameter sets: each float section codes its four bytes, in file order,
// with the four models of its value.
TEST(ContainerCompressor, LaserValuesCodeEachByteWithTheModelsOfTheirValue)
{
    std::string const plain = TrevTest::ScratchPath("laser.mtt");
    std::string const container = TrevTest::ScratchPath("laser.pack");
    std::vector<std::pair<unsigned, float>> const values = {{15, 800.5f}, {16, 195.25f}, {17, -0.75f},
                                                            {15, 1200.0f}, {16, 90.0f}, {17, 2.5f}};
    auto parameters = [&](std::size_t first) {
        std::string content;
        for (std::size_t i = first; i < first + 3; ++i)
            content += Section(values[i].first, F32s({values[i].second}));
        return Section(32, content);
    };
    std::string const sets = parameters(0) + parameters(3);
    std::string const polygon = Section(11, sets);
    TrevTest::WriteBytes(plain, Section(10, polygon) + Crc());
    ASSERT_TRUE(Compress(plain, container));
    CodedStream stream(container);
    ContainerModels& m = *stream.models;
    auto group = [&](unsigned id) -> std::array<ModelOrder2, 4>& {
        return id == 15 ? m.laserSpeedModels : id == 16 ? m.laserPowerModels : m.laserFocusModels;
    };
    EXPECT_EQ(stream.Symbol(), unsigned(SymbolOpen));
    EXPECT_EQ(stream.Header(), "10:" + std::to_string(polygon.size()));
    EXPECT_EQ(stream.Symbol(), unsigned(SymbolOpen));
    EXPECT_EQ(stream.Header(), "11:" + std::to_string(sets.size()));
    for (std::size_t set = 0; set < 2; ++set)
    {
        EXPECT_EQ(stream.Symbol(), unsigned(SymbolOpen));
        EXPECT_EQ(stream.Header(), "32:18");
        for (std::size_t i = 3 * set; i < 3 * set + 3; ++i)
        {
            EXPECT_EQ(stream.Symbol(), unsigned(SymbolFloat)) << i;
            EXPECT_EQ(stream.Header(), std::to_string(values[i].first) + ":4") << i;
            std::string bytes;
            for (int k = 0; k < 4; ++k)
                bytes += static_cast<char>(CodedStream::Next(group(values[i].first)[k]));
            EXPECT_EQ(bytes, F32s({values[i].second})) << i;
        }
        EXPECT_EQ(stream.Symbol(), unsigned(SymbolClose));
    }
    EXPECT_EQ(stream.Symbol(), unsigned(SymbolClose));
    EXPECT_EQ(stream.Symbol(), unsigned(SymbolClose));
    EXPECT_EQ(stream.Symbol(), unsigned(SymbolRaw));
}

TEST(ContainerCompressor, RefusesMissingFilesAndBadTolerances)
{
    std::string const plain = TrevTest::ScratchPath("tol.mtt");
    TrevTest::WriteBytes(plain, Section(10, "") + Crc());
    M2DSliceIOCompressor none;
    EXPECT_FALSE(none.StartCompression());
    for (double t : {0.0, -0.005, std::nan(""), HUGE_VAL})
    {
        std::string const container = TrevTest::ScratchPath("tol.pack");
        EXPECT_FALSE(Compress(plain, container, t, 0.005)) << t;
        EXPECT_TRUE(TrevTest::ReadBytes(container).empty()) << t;
        EXPECT_FALSE(Compress(plain, container, 0.005, t)) << t;
        EXPECT_TRUE(TrevTest::ReadBytes(container).empty()) << t;
    }
}

// Polygon points are quantised to the polygon tolerance and hatch ends to the hatch tolerance, each kind
// with its own step on both sides.
TEST(ContainerCompressor, EachCoordinateKindKeepsItsOwnTolerance)
{
    std::string const plain = TrevTest::ScratchPath("steps.mtt");
    std::string const container = TrevTest::ScratchPath("steps.pack");
    std::string const restored = TrevTest::ScratchPath("steps.out");
    auto body = [](std::vector<float> const& polygon, std::vector<float> const& hatch) {
        return Section(10, Section(11, Section(19, F32s(polygon))) + Section(12, Section(20, F32s(hatch)))) +
               Crc();
    };
    TrevTest::WriteBytes(plain, body({1.2f, -1.2f}, {0.7f, 0.7f, -0.7f, 1.45f}));
    ASSERT_TRUE(Compress(plain, container, 0.5, 0.25));
    ASSERT_TRUE(Decompress(container, restored));
    EXPECT_EQ(TrevTest::ReadBytes(restored), body({1.0f, -1.0f}, {0.75f, 0.75f, -0.75f, 1.5f}));
}

struct SectionRow
{
    char const* what;
    std::string layerContent; // inside one layer section
    bool compresses;
    bool restores;
};

class ContainerSections : public ::testing::TestWithParam<SectionRow>
{
};

TEST_P(ContainerSections, CompressAndRestoreAsFarAsTheFormatAllows)
{
    SectionRow const& row = GetParam();
    std::string const plain = TrevTest::ScratchPath("sec.mtt");
    std::string const container = TrevTest::ScratchPath("sec.pack");
    std::string const restored = TrevTest::ScratchPath("sec.out");
    std::string const body = Section(10, row.layerContent) + Crc();
    TrevTest::WriteBytes(plain, body);
    EXPECT_EQ(Compress(plain, container), row.compresses);
    EXPECT_EQ(TrevTest::ReadBytes(container).substr(TrevTest::ReadBytes(container).size() - 4),
              std::string(4, '\xFF'));
    if (row.compresses)
    {
        EXPECT_EQ(Decompress(container, restored), row.restores);
        if (row.restores)
            EXPECT_EQ(TrevTest::ReadBytes(restored), body);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ContainerSections,
    ::testing::Values(
        // An empty polygon-coordinate section codes, but cannot be restored.
        SectionRow{"empty polygon", Section(11, Section(19, "")), true, false},
        // 24 bytes are no whole number of hatches: the hatch fails before it is coded.
        SectionRow{"hatch of 24 bytes", Section(12, Section(20, std::string(24, '\0'))), false, false},
        SectionRow{"polygon of 12 bytes", Section(11, Section(19, std::string(12, '\0'))), false, false},
        SectionRow{"unlisted child", Section(40, "raw bytes") + Section(11, Section(33, "\x01")), true, true},
        // An 8-byte size (a placeholder patched after writing) of a plain-bytes section comes back in that
        // form.
        SectionRow{"8-byte sizes of plain sections",
                   Section(44, Section(45, std::string("\0\0", 2)), true) + Section(41, "raw", true), true,
                   true},
        SectionRow{"on-grid polygon", Section(11, Section(19, F32s({0, 0, 1, 0, 2, 0, 3, 0}))), true, true},
        SectionRow{"on-grid hatch",
                   Section(12, Section(20, F32s({0, 0, 10, 0, 10, 0.1f, 0, 0.1f, 0, 0.2f, 10, 0.2f}))), true,
                   true},
        // A float section of another size stays plain bytes.
        SectionRow{"odd float", Section(11, Section(32, Section(15, "\x01\x02\x03\x04\x05\x06"))), true,
                   true},
        // A hatch section longer than the input is refused before its buffer grows.
        SectionRow{"hatch beyond the input", LF(12) + LF(20) + LF(20) + LF(1600000000) + "short", false,
                   false},
        SectionRow{"field beyond the input", LF(11) + LF(9000) + LF(33) + LF(8000) + "short", false, false}),
    TrevTest::RowName());

struct QuantRow
{
    double v;
    double t;
    long long q;
};

class Quantisation : public ::testing::TestWithParam<QuantRow>
{
};

TEST_P(Quantisation, RoundsToNearestWithHalvesTowardZero)
{
    long long q = 0;
    ASSERT_TRUE(M2DSliceIOCompressor::_Quantise(GetParam().v, GetParam().t, q));
    EXPECT_EQ(q, GetParam().q);
}

INSTANTIATE_TEST_SUITE_P(Values, Quantisation,
                         ::testing::Values(QuantRow{1.25, 0.5, 2}, QuantRow{double(0.0125f), 0.005, 3},
                                           QuantRow{-0.0149, 0.005, -3}, QuantRow{-0.0124, 0.005, -2},
                                           QuantRow{-1.25, 0.5, -2}, QuantRow{double(-2.3f), 0.005, -460},
                                           QuantRow{1.0, 0.005, 200}, QuantRow{0.0, 0.005, 0}));

TEST(ContainerCompressor, CoordinateLengthSymbols)
{
    long long v = 200;
    unsigned s = 0;
    M2DSliceIOCompressor::_PrepareEncodeCoordinate(v, s);
    EXPECT_EQ(s, 2u);
    v = -256;
    M2DSliceIOCompressor::_PrepareEncodeCoordinate(v, s);
    EXPECT_EQ(v, 256);
    EXPECT_EQ(s, 5u);
    v = 0;
    M2DSliceIOCompressor::_PrepareEncodeCoordinate(v, s);
    EXPECT_EQ(s, 0u);
    long long q = 0;
    EXPECT_FALSE(M2DSliceIOCompressor::_Quantise(1e30, 0.005, q));
}

struct HeaderRow
{
    char const* what;
    HeaderParts parts;
    bool valid;
};

class ContainerHeaders : public ::testing::TestWithParam<HeaderRow>
{
};

HeaderParts With(std::function<void(HeaderParts&)> const& change)
{
    HeaderParts p;
    change(p);
    return p;
}

TEST_P(ContainerHeaders, AcceptsOnlyAValidHeader)
{
    std::string const plain = TrevTest::ScratchPath("h.mtt");
    std::string const container = TrevTest::ScratchPath("h.pack");
    std::string const restored = TrevTest::ScratchPath("h.out");
    std::string const body = Section(10, Section(11, Section(33, "abc"))) + Crc();
    TrevTest::WriteBytes(plain, body);
    ASSERT_TRUE(Compress(plain, container));
    std::string const packed = TrevTest::ReadBytes(container);
    TrevTest::WriteBytes(container, HeaderBytes(GetParam().parts) + packed.substr(HeaderLength(packed)));
    EXPECT_EQ(Decompress(container, restored), GetParam().valid);
    if (GetParam().valid)
        EXPECT_EQ(TrevTest::ReadBytes(restored), body);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ContainerHeaders,
    ::testing::Values(
        HeaderRow{"plain", HeaderParts(), true},
        HeaderRow{"id without NUL", With([](HeaderParts& p) { p.fileId.pop_back(); }), true},
        HeaderRow{"unknown sub-section", With([](HeaderParts& p) { p.extra = Section(9, "abc"); }), true},
        HeaderRow{"minor above major", With([](HeaderParts& p) { p.minor = 2; }), false},
        HeaderRow{"major 0", With([](HeaderParts& p) { p.major = 0; }), false},
        HeaderRow{"zero tolerance", With([](HeaderParts& p) { p.hatch = 0; }), false},
        HeaderRow{"wrong text", With([](HeaderParts& p) { p.fileId = "[Compressed]"; }), false},
        HeaderRow{"version of 2 bytes", With([](HeaderParts& p) { p.extra = Section(3, "ab"); }), false},
        // Read as 4 bytes each, the empty field and the 8-byte one after it would leave the reading in step.
        HeaderRow{"versions of 0 and 8 bytes", With([](HeaderParts& p) {
                      p.extra = Section(3, "") + U32(1) + LF(4) + LF(8) + U32(0) + Section(9, "ab");
                  }),
                  false},
        HeaderRow{"tolerances of 0 and 16 bytes", With([](HeaderParts& p) {
                      double const t = 0.005;
                      std::string const d(reinterpret_cast<char const*>(&t), 8);
                      p.extra = Section(6, "") + d + LF(7) + LF(16) + d + Section(9, "abcdef");
                  }),
                  false}),
    TrevTest::RowName());

// A stream coded by hand with known residuals, as another writer of the container would code it, restores
// to exact coordinates: polygons predicted from their last step and hatches by the jump rule, each kind
// twice, so that the second section of a kind reads with the models the first one trained.
TEST(ContainerDecompressor, RestoresCoordinatesFromHandCodedResiduals)
{
    std::vector<std::string> const sections = {PolygonSection(Bent), PolygonSection(Straight), HatchSection(Zigzag),
                                               HatchSection(Zigzag)};
    std::string layer;
    for (std::string const& section : sections)
        layer += section;
    std::string const plain = Section(10, layer) + Crc();
    std::string const container = TrevTest::ScratchPath("hand.pack");
    std::string const restored = TrevTest::ScratchPath("hand.out");
    TrevTest::WriteBytes(container, CraftContainer([&](ContainerModels& m, M2DSliceIOCompressor&) {
        auto code = [&](CodedCoordinates const& c, bool hatch) {
            ContainerModels::CoordinateGroup* groups[3] = {&m.firstPolyModels, &m.secondPolyModels, &m.polyModels};
            if (hatch)
                groups[0] = &m.firstHatchModels, groups[1] = &m.secondHatchModels, groups[2] = &m.hatchModels;
            unsigned long long const bytes = 4 * c.grid.size();
            m.sectionModel._Encode(SymbolOpen);
            CodeHeader(m, hatch ? 12 : 11, Section(0, std::string(bytes, '\0')).size());
            m.sectionModel._Encode(hatch ? SymbolHatch : SymbolPolygon);
            CodeHeader(m, hatch ? 20 : 19, bytes);
            for (int g = 0; g < 3; ++g)
                for (long long v : g == 0 ? c.first : g == 1 ? c.second : c.rest)
                    CodeCoordinate(*groups[g], v);
            m.sectionModel._Encode(SymbolClose);
        };
        m.sectionModel._Encode(SymbolOpen);
        CodeHeader(m, 10, layer.size());
        code(Bent, false);
        code(Straight, false);
        code(Zigzag, true);
        code(Zigzag, true);
        m.sectionModel._Encode(SymbolClose);
        m.sectionModel._Encode(SymbolRaw);
        CodeHeader(m, 21, 4);
        for (char c : U32(0x12345678))
            m.byteModel._Encode(static_cast<unsigned char>(c));
        m.sectionModel._Encode(SymbolEnd);
    }));
    ASSERT_TRUE(Decompress(container, restored));
    EXPECT_TRUE(TrevTest::ReadBytes(restored) == plain);
}

// A coordinate section of another shape than the container's writer makes is refused: a polygon size that is
// no whole number of points, a hatch section of another ID than 20, a magnitude beyond the signed 64 bits.
TEST(ContainerDecompressor, CoordinateSectionsOfAnotherShapeAreRefused)
{
    auto const onePoint = [](ContainerModels& m) {
        CodeCoordinate(m.firstPolyModels, 3);
        CodeCoordinate(m.firstPolyModels, -4);
    };
    auto const oneHatch = [](ContainerModels& m) {
        for (long long v : {1, 2})
            CodeCoordinate(m.firstHatchModels, v);
        for (long long v : {3, 4})
            CodeCoordinate(m.secondHatchModels, v);
    };
    struct
    {
        char const* what;
        bool hatch;
        unsigned long long id, size;
        std::function<void(ContainerModels&)> values;
        bool restores;
    } const rows[] = {
        {"one point", false, 19, 8, onePoint, true},
        {"a point and a half", false, 19, 12, onePoint, false},
        {"a magnitude of 8 bytes 0xFF", false, 19, 8,
         [](ContainerModels& m) {
             m.firstPolyModels.length._Encode(16);
             for (int i = 0; i < 8; ++i)
                 m.firstPolyModels.bytes[i]._Encode(0xFF);
             CodeCoordinate(m.firstPolyModels, 0);
         },
         false},
        {"one hatch", true, 20, 16, oneHatch, true},
        {"no hatch", true, 20, 0, [](ContainerModels&) {}, false},
        {"one hatch under ID 19", true, 19, 16, oneHatch, false},
    };
    for (auto const& row : rows)
    {
        std::string const container = TrevTest::ScratchPath("shape.pack");
        std::string const restored = TrevTest::ScratchPath("shape.out");
        TrevTest::WriteBytes(container, CraftContainer([&](ContainerModels& m, M2DSliceIOCompressor&) {
                                 m.sectionModel._Encode(SymbolOpen);
                                 CodeHeader(m, 10, row.size + 4);
                                 m.sectionModel._Encode(SymbolOpen);
                                 CodeHeader(m, row.hatch ? 12 : 11, row.size + 2);
                                 m.sectionModel._Encode(row.hatch ? SymbolHatch : SymbolPolygon);
                                 CodeHeader(m, row.id, row.size);
                                 row.values(m);
                                 m.sectionModel._Encode(SymbolClose);
                                 m.sectionModel._Encode(SymbolClose);
                                 m.sectionModel._Encode(SymbolRaw);
                                 CodeHeader(m, 21, 4);
                                 for (char c : U32(0x12345678))
                                     m.byteModel._Encode(static_cast<unsigned char>(c));
                                 m.sectionModel._Encode(SymbolEnd);
                             }));
        EXPECT_EQ(Decompress(container, restored), row.restores) << row.what;
    }
}

// The stream must end with its end symbol: a close at the top level is no end.
TEST(ContainerDecompressor, AStreamClosedWithoutItsEndIsRefused)
{
    for (bool end : {true, false})
    {
        std::string const container = TrevTest::ScratchPath("noend.pack");
        TrevTest::WriteBytes(container, CraftContainer([&](ContainerModels& m, M2DSliceIOCompressor&) {
                                 m.sectionModel._Encode(SymbolRaw);
                                 CodeHeader(m, 21, 4);
                                 for (char c : U32(0x12345678))
                                     m.byteModel._Encode(static_cast<unsigned char>(c));
                                 m.sectionModel._Encode(end ? SymbolEnd : SymbolClose);
                             }));
        EXPECT_EQ(Decompress(container, TrevTest::ScratchPath("noend.out")), end);
    }
}

// Sections nest up to MaxDepth levels below the top; one more is refused.
TEST(ContainerDecompressor, NestingStopsAtItsLimit)
{
    for (int levels : {M2DSliceIODecompressor::MaxDepth, M2DSliceIODecompressor::MaxDepth + 1})
    {
        std::string const container = TrevTest::ScratchPath("deep.pack");
        TrevTest::WriteBytes(container, CraftContainer([&](ContainerModels& m, M2DSliceIOCompressor&) {
                                 for (int i = 0; i < levels; ++i)
                                 {
                                     m.sectionModel._Encode(SymbolOpen);
                                     CodeHeader(m, 10, 0);
                                 }
                                 for (int i = 0; i < levels; ++i)
                                     m.sectionModel._Encode(SymbolClose);
                                 m.sectionModel._Encode(SymbolRaw);
                                 CodeHeader(m, 21, 4);
                                 for (char c : U32(0x12345678))
                                     m.byteModel._Encode(static_cast<unsigned char>(c));
                                 m.sectionModel._Encode(SymbolEnd);
                             }));
        EXPECT_EQ(Decompress(container, TrevTest::ScratchPath("deep.out")),
                  levels <= M2DSliceIODecompressor::MaxDepth)
            << levels;
    }
}

// A float section of an ID that is no laser value cannot be restored: four zero bytes stand in its place,
// and the restore fails there.
TEST(ContainerDecompressor, AFloatSectionOfAnotherIdFailsAfterFourZeroBytes)
{
    std::string const container = TrevTest::ScratchPath("float18.pack");
    std::string const restored = TrevTest::ScratchPath("float18.out");
    TrevTest::WriteBytes(container, CraftContainer([](ContainerModels& m, M2DSliceIOCompressor&) {
        m.sectionModel._Encode(SymbolOpen);
        CodeHeader(m, 10, 6);
        m.sectionModel._Encode(SymbolFloat);
        CodeHeader(m, 18, 4);
        for (int k = 0; k < 4; ++k)
            m.byteModel._Encode(0x41);
        m.sectionModel._Encode(SymbolClose);
        m.sectionModel._Encode(SymbolEnd);
    }));
    EXPECT_FALSE(Decompress(container, restored));
    EXPECT_EQ(TrevTest::ReadBytes(restored), LF(10) + LF(6) + LF(18) + LF(4) + std::string(4, '\0'));
}

// The restored-size cap is checked before each piece is produced; the temporary restore leaves nothing.
TEST(ContainerDecompressor, RestoredSizeCapAndTemporaryFile)
{
    Fixture f;
    f.Write(false);
    ASSERT_TRUE(Compress(f.plain, f.container));
    EXPECT_FALSE(Decompress(f.container, f.restored, 1000));
    // The cap holds the restored file exactly, headers and content bytes alike.
    std::string const body =
        Section(10, Section(11, Section(33, "abc") + Section(32, Section(15, "wxyz")))) + Crc();
    std::string const plain = TrevTest::ScratchPath("cap.mtt"), packed = TrevTest::ScratchPath("cap.pack");
    TrevTest::WriteBytes(plain, body);
    ASSERT_TRUE(Compress(plain, packed));
    EXPECT_TRUE(Decompress(packed, TrevTest::ScratchPath("cap.out"), body.size()));
    EXPECT_FALSE(Decompress(packed, TrevTest::ScratchPath("cap1.out"), body.size() - 1));

    MFile container;
    ASSERT_TRUE(container.OPEN_READ(f.container.c_str()));
    std::string kept;
    {
        M2DRestoredLayerFile restored;
        EXPECT_FALSE(restored.Restore(container, 1000));
        EXPECT_TRUE(restored.GetPath().empty());
        ASSERT_TRUE(restored.Restore(container));
        kept = restored.GetPath();
        EXPECT_EQ(kept.find(getenv("PWD") != nullptr ? std::string(getenv("PWD")) + "/temp.slm" : "temp.slm"),
                  std::string::npos);
        EXPECT_TRUE(TrevTest::ReadBytes(kept) == TrevTest::ReadBytes(f.plain));
    }
    EXPECT_NE(access(kept.c_str(), F_OK), 0);
}

namespace
{
// Runs every hostile container in a child process with a bounded address space and returns its exit status:
// 0 when each decompression returned false (no limit for 0 bytes), 1 when one returned true, a signal when it
// crashed.
int RunHostile(std::vector<std::string> const& containers, long long memoryBytes, int seconds)
{
    return TrevTest::RunInLimitedChild(RLIMIT_AS, static_cast<rlim_t>(memoryBytes), [&] {
        alarm(static_cast<unsigned>(seconds));
        int status = 0;
        for (std::size_t i = 0; i < containers.size(); ++i)
        {
            std::string const path = containers[i];
            std::string const out = path + ".out";
            if (Decompress(path, out))
            {
                std::fprintf(stderr, "container %zu decoded to its end symbol\n", i);
                status = 1;
            }
            std::remove(out.c_str());
        }
        return status;
    });
}
} // namespace

// Truncated containers, seeded byte flips, endless section openings and a raw section of 2^31 - 1 bytes all
// fail inside a bounded address space, each child ended by an alarm after a minute at most; that all of them
// take less than 30 s is held in the benchmark build (bench/sliceio).
TEST(ContainerDecompressor, HostileContainersFailQuickly)
{
    long long const memory = TrevTest::kAddressSanitizer ? 0 : 1ll << 30;
    Fixture f;
    f.Write(true);
    ASSERT_TRUE(Compress(f.plain, f.container));
    std::string const packed = TrevTest::ReadBytes(f.container);
    std::vector<std::string> failing;
    auto add = [&](std::string const& bytes) {
        std::string const path = TrevTest::ScratchPath("hostile" + std::to_string(failing.size()) + ".pack");
        TrevTest::WriteBytes(path, bytes);
        failing.push_back(path);
    };
    std::size_t const header = HeaderLength(packed);
    for (std::size_t cut : {std::size_t(0), std::size_t(2), header - 1, header, header + 1, header + 10,
                            (header + packed.size()) / 2, packed.size() - 12})
        add(packed.substr(0, cut));
    add(CraftContainer([](ContainerModels& m, M2DSliceIOCompressor&) {
        for (int i = 0; i < 200000; ++i)
        {
            m.sectionModel._Encode(SymbolOpen);
            CodeHeader(m, 10, 5);
        }
    }));
    add(CraftContainer([](ContainerModels& m, M2DSliceIOCompressor&) {
        m.sectionModel._Encode(SymbolRaw);
        CodeHeader(m, 3, 0x7FFFFFFF);
        for (int i = 0; i < 10; ++i)
            m.byteModel._Encode(0);
        m.sectionModel._Encode(SymbolEnd);
    }));
    add(CraftContainer([](ContainerModels& m, M2DSliceIOCompressor&) {
        m.sectionModel._Encode(SymbolPolygon);
        CodeHeader(m, 19, 8ull << 28);
        m.sectionModel._Encode(SymbolEnd);
    }));
    // Byte flips inside the coded stream: a flip may happen to decode into some other valid file, so these
    // only have to end, without a crash, in time.
    std::vector<std::string> flipped;
    std::mt19937 random(54);
    for (int i = 0; i < 120; ++i)
    {
        std::string bytes = packed;
        for (int k = 0; k < 1 + i % 3; ++k)
            bytes[header + random() % (bytes.size() - header - 4)] ^= static_cast<char>(1 + random() % 255);
        std::string const path = TrevTest::ScratchPath("flip" + std::to_string(i) + ".pack");
        TrevTest::WriteBytes(path, bytes);
        flipped.push_back(path);
    }
    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunHostile(failing, memory, 60), 0);
    int const flips = RunHostile(flipped, memory, 60);
    EXPECT_TRUE(flips == 0 || flips == 1) << flips;
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu failing and %zu flipped containers in %.2f s\n", failing.size(), flipped.size(),
                seconds);
    if (TrevTest::kHoldTimingBounds)
        EXPECT_LT(seconds, 30.0);
}
