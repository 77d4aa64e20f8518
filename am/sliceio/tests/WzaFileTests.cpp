#include "LayerFormatTestSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_wza.h"

#include "fileio/crypto/MD5.h"
#include "slices/slicedata/M2DSliceBlocks.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <sstream>

namespace
{
constexpr long Mm = 10000;

bool Write(std::vector<M2DSliceStack const*> const& stacks, std::string const& path,
           boost::shared_ptr<M2DSliceIO_wza> format = boost::shared_ptr<M2DSliceIO_wza>(new M2DSliceIO_wza()))
{
    boost::shared_ptr<I2DSliceIO> base = format;
    M2DSliceContainerIO io(base);
    std::vector<ISource2DSlices const*> sources(stacks.begin(), stacks.end());
    return io.WriteContainers(sources, path, 10000, 1, nullptr);
}

std::string BytesOf(M2DSliceStack const& stack)
{
    std::string const path = TrevTest::ScratchPath("file.wza");
    EXPECT_TRUE(Write({&stack}, path));
    return ReadAll(path);
}

// Where the first layer record starts: behind the header length field and the header it counts.
std::size_t DataStart(std::string const& bytes)
{
    return 16 + At<std::uint32_t>(bytes, 12);
}

M2DSliceVectorBlock* Typed(M2DSlice& slice, std::vector<Seg> const& segs, long model, long parameters = -1,
                           long border = -1)
{
    M2DSliceVectorBlock* b =
        AddBlock(slice, segs, BlockType{e2DSliceVectorTypeBorder, false, false, -1, model});
    M2DSliceVectorTypeInfo info = b->GetTypeInfo();
    if (parameters != -1)
        info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, parameters);
    if (border != -1)
        info.SetIndex(e2DSliceVectorTypeIndexBorder, border);
    b->SetTypeInfo(info);
    return b;
}

// Writes bytes that lack their digest to a scratch file of that name, their MD5 digest appended as a writer
// ends the file; returns its path.
std::string WriteWithItsDigest(std::string bytes, std::string const& name)
{
    std::istringstream body(bytes);
    bytes += TrevSDK::FileIO::Crypto::MD5(body);
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, bytes);
    return path;
}

std::unique_ptr<M2DSliceStack> ReadBack(std::string const& path, std::string* error = nullptr)
{
    boost::shared_ptr<I2DSliceIO> format(new M2DSliceIO_wza());
    M2DSliceContainerIO io(format);
    auto stack = NewStack();
    bool const ok = io.ReadContainer(*stack, path, true);
    if (error != nullptr)
        *error = format->GetLastError();
    return ok ? std::move(stack) : nullptr;
}
} // namespace

// A coordinate beyond the file's 32-bit integers fails the file, wherever it stands in the block, and keeps
// the file written before.
TEST(WzaWriter, ACoordinateOutside32BitsFailsTheFile)
{
    long const big = 1L << 31;
    struct Case
    {
        char const* name;
        std::vector<Seg> segs;
    };
    std::vector<Case> const cases = {
        {"start of a joined path", {{big, 0, Mm, 0}, {Mm, 0, Mm, Mm}}},
        {"end of a later vector", {{0, 0, Mm, 0}, {0, Mm, -big - 1, Mm}}},
        {"last y of a joined path", {{0, 0, Mm, 0}, {Mm, 0, Mm, big}}},
    };
    std::string const path = TrevTest::ScratchPath("bounds.wza");
    auto good = NewStack();
    AddBlock(*good->AddSlicePosition(300), {{0, 0, Mm, 0}, {big - 1, 0, -big, Mm}});
    ASSERT_TRUE(Write({good.get()}, path));
    std::string const earlier = ReadAll(path);
    for (Case const& c : cases)
    {
        auto stack = NewStack();
        AddBlock(*stack->AddSlicePosition(300), c.segs);
        boost::shared_ptr<M2DSliceIO_wza> format(new M2DSliceIO_wza());
        EXPECT_FALSE(Write({stack.get()}, path, format)) << c.name;
        EXPECT_NE(format->GetLastError().find("outside 32 bits"), std::string::npos) << c.name;
        EXPECT_EQ(ReadAll(path), earlier) << c.name;
    }
}

// A block whose vectors touch is one joined path of k + 1 points; otherwise every vector stands alone.
TEST(WzaWriter, WritesJoinedAndDisjoinedBlocks)
{
    struct Case
    {
        char const* name;
        std::vector<Seg> segs;
        char code;
        std::uint32_t points;
        float lastX; // of the last point written
    };
    std::vector<Case> const cases = {
        {"three touching", {{0, 0, Mm, 0}, {Mm, 0, Mm, Mm}, {Mm, Mm, 0, Mm}}, 'M', 4, 0.0f},
        {"the same in another order", {{Mm, 0, Mm, Mm}, {0, 0, Mm, 0}, {Mm, Mm, 0, Mm}}, 'H', 6, 0.0f},
        {"one vector", {{0, 0, Mm, 0}}, 'M', 2, 1.0f},
    };
    for (Case const& c : cases)
    {
        auto stack = NewStack();
        AddBlock(*stack->AddSlicePosition(300), c.segs);
        std::string const bytes = BytesOf(*stack);
        std::size_t const at = DataStart(bytes);
        ASSERT_EQ(bytes.substr(at, 3), "SLC") << c.name;
        // No part group: S, P, F and G records of five bytes each, then the points.
        std::size_t const entry = at + 7;
        EXPECT_EQ(bytes.substr(entry, 1) + bytes[entry + 5] + bytes[entry + 10] + bytes[entry + 15], "SPFG");
        EXPECT_EQ(bytes[entry + 20], c.code) << c.name;
        EXPECT_EQ(At<std::uint32_t>(bytes, entry + 21), c.points) << c.name;
        EXPECT_EQ(At<std::uint32_t>(bytes, at + 3), 25 + 8 * c.points) << c.name;
        EXPECT_EQ(At<float>(bytes, entry + 25 + 8 * (c.points - 1)), c.lastX) << c.name;
    }
}

// Gaps of whole thicknesses get filler records; record k lies at (k + 1) times the thickness.
TEST(WzaWriter, FillsGapsAndReadsTheRecordsAtTheirSteps)
{
    for (long thickness : {300L, 0L})
    {
        auto stack = NewStack();
        stack->SetSliceThickness(thickness);
        for (long z : {300L, 900L, 1200L})
            AddBlock(*stack->AddSlicePosition(z), {{0, 0, Mm, 0}});
        std::string const path = TrevTest::ScratchPath("gaps.wza");
        ASSERT_TRUE(Write({stack.get()}, path));
        std::string const bytes = ReadAll(path);
        std::size_t const headerLength = At<std::uint32_t>(bytes, 12);
        std::uint32_t const count = At<std::uint32_t>(bytes, 16 + 1 + 8 + 4);
        EXPECT_EQ(count, thickness > 0 ? 4u : 3u);
        EXPECT_EQ(At<float>(bytes, 16 + 1 + 8), float(thickness) / 10000.0f);
        if (thickness == 0)
            continue;
        EXPECT_EQ(bytes.substr(16 + headerLength + 7 + 41, 7), std::string("SLC\0\0\0\0", 7));
        auto back = ReadBack(path);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetNumSlices(), 4u);
        std::vector<std::size_t> const vectors = {1, 0, 1, 1};
        for (unsigned long i = 0; i < 4; ++i)
        {
            EXPECT_EQ(back->GetSlice(i)->GetZArea().z, 300 * long(i + 1));
            EXPECT_EQ(CountVectors(*back->GetSlice(i)), vectors[i]) << i;
        }
        M2DSliceContainerIterator it(path, 54, true, 0, true);
        ASSERT_EQ(it.GetNumSlices(), 4u);
        for (unsigned long i = 4; i-- > 0;)
        {
            M2DSlice slice;
            it.GetSlice(slice, i);
            EXPECT_EQ(CountVectors(slice), vectors[i]) << i;
        }
    }
}

// Groups: blocks of no part at the start stand before any group; a change of part opens one, also for
// part -1 after another part. The part comes back as IndexModel.
TEST(WzaWriter, GroupsBlocksByPart)
{
    auto stack = NewStack();
    stack->SetSliceThickness(300);
    M2DSlice& s = *stack->AddSlicePosition(300);
    Typed(s, {{0, 0, Mm, 0}}, -1);
    Typed(s, {{0, Mm, Mm, Mm}}, 2);
    Typed(s, {{0, 2 * Mm, Mm, 2 * Mm}}, 2);
    Typed(s, {{0, 3 * Mm, Mm, 3 * Mm}}, -1);
    AddBlock(*stack->AddSlicePosition(600), {});
    std::string const path = TrevTest::ScratchPath("groups.wza");
    ASSERT_TRUE(Write({stack.get()}, path));
    std::string const bytes = ReadAll(path);
    std::size_t at = DataStart(bytes) + 7;
    std::size_t const entry = 20 + 5 + 16; // S P F G, M with two points
    EXPECT_EQ(bytes.substr(at + entry, 3), "WRZ");
    EXPECT_EQ(At<std::int32_t>(bytes, at + entry + 3), 2);
    EXPECT_EQ(At<std::uint32_t>(bytes, at + entry + 7), 2 * entry);
    at += entry + 11 + 2 * entry;
    EXPECT_EQ(bytes.substr(at, 3), "WRZ");
    EXPECT_EQ(At<std::int32_t>(bytes, at + 3), -1);
    EXPECT_EQ(At<std::uint32_t>(bytes, at + 7), entry);
    // The empty layer is a record of no content.
    EXPECT_EQ(bytes.substr(at + 11 + entry, 7), std::string("SLC\0\0\0\0", 7));

    auto back = ReadBack(path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumSlices(), 2u);
    std::vector<std::int64_t> models;
    for (M2DSliceVectorBlock const* b = back->GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
        models.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel));
    EXPECT_EQ(models, (std::vector<std::int64_t>{-1, 2, -1}));
    EXPECT_EQ(CountVectors(*back->GetSlice(0)), 4u);
    EXPECT_TRUE(back->GetSlice(1)->IsEmpty());
    EXPECT_EQ(back->GetSlice(1)->GetZArea().z, 600);
}

TEST(WzaWriter, TakesPartsFromTheSourcesOrTheSetter)
{
    auto a = NewStack();
    a->GetProperties()->SetProperty<long>("PartId", 7);
    a->GetProperties()->SetProperty<std::string>("PartName", "bracket");
    AddBlock(*a->AddSlicePosition(300), {{0, 0, Mm, 0}});
    std::string const path = TrevTest::ScratchPath("parts.wza");
    ASSERT_TRUE(Write({a.get()}, path));
    std::string bytes = ReadAll(path);
    // Texts empty: NUL, date, thickness, layer count, then the part count and the part.
    EXPECT_EQ(At<std::uint32_t>(bytes, 12), 26u + 7 + 5);
    EXPECT_EQ(At<std::uint32_t>(bytes, 16 + 17), 1u);
    EXPECT_EQ(At<std::int32_t>(bytes, 16 + 21), 7);
    EXPECT_EQ(bytes.substr(16 + 25, 8), std::string("bracket\0", 8));

    auto format = boost::shared_ptr<M2DSliceIO_wza>(new M2DSliceIO_wza());
    format->SetFirstText("first");
    format->SetSecondText("second");
    format->SetScanValues(3, -1, {0.5f, 800.0f, 200.0f, 301});
    format->SetScanValues(4, -1, {});
    ASSERT_TRUE(Write({a.get()}, path, format));
    bytes = ReadAll(path);
    EXPECT_EQ(At<std::uint32_t>(bytes, 12), 26u + 5 + 6 + 2 * 5);
    EXPECT_EQ(bytes.substr(16, 6), std::string("first\0", 6));
    EXPECT_EQ(At<std::uint32_t>(bytes, 16 + 6 + 16), 2u);
    EXPECT_EQ(bytes.substr(DataStart(bytes) - 11, 7), std::string("second\0", 7));

    format->SetFirstText(std::string("a\0b", 3));
    EXPECT_FALSE(Write({a.get()}, path, format));
    EXPECT_NE(format->GetLastError().find("NUL"), std::string::npos);
}

// The header's date counts days from 1 January 2000, local midnight: within a day (any time zone) of the
// days since 2000-01-01 00:00 UTC, 946684800 seconds after the epoch.
TEST(WzaWriter, TheDateCountsDaysFrom2000)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(300), {{0, 0, Mm, 0}});
    std::string const path = TrevTest::ScratchPath("date.wza");
    double const before = (double(std::time(nullptr)) - 946684800.0) / 86400.0;
    ASSERT_TRUE(Write({stack.get()}, path));
    double const after = (double(std::time(nullptr)) - 946684800.0) / 86400.0;
    double const date = At<double>(ReadAll(path), 17); // after the empty first text's NUL
    EXPECT_GT(date, before - 1.0);
    EXPECT_LT(date, after + 1.0);
}

// The scan values of the block's part and parameter index, and the geometry code with its border index.
TEST(WzaWriter, WritesScanValuesAndGeometryCodes)
{
    struct Case
    {
        std::int32_t geometry;
        long border;
        std::int32_t written;
        e2DSliceVectorType readAs;
    };
    std::vector<Case> const cases = {
        {101, 5, 106, e2DSliceVectorTypeBorderAdditional},
        {201, 0, 201, e2DSliceVectorTypeHatchingBorder},
        {201, 100, 201, e2DSliceVectorTypeHatchingBorder},
        {101, -1, 101, e2DSliceVectorTypeHatchingBorder},
        {150, 3, 150, e2DSliceVectorTypeBorderAdditional},
        {250, -1, 250, e2DSliceVectorTypeBorderAdditional},
        {301, -1, 301, e2DSliceVectorTypeHatching},
        {0, -1, 0, e2DSliceVectorTypeHatching},
        {400, -1, 400, e2DSliceVectorTypeHatchingBorder},
        {302, -1, 302, e2DSliceVectorTypeHatching},
        {201, 7, 208, e2DSliceVectorTypeBorderAdditional},
        {101, 99, 200, e2DSliceVectorTypeBorderAdditional},
        {201, 99, 300, e2DSliceVectorTypeBorderAdditional},
        {101, 1, 102, e2DSliceVectorTypeBorderAdditional},
        {201, 1, 202, e2DSliceVectorTypeBorderAdditional},
        {401, -1, 401, e2DSliceVectorTypeHatching},
    };
    for (Case const& c : cases)
    {
        auto stack = NewStack();
        Typed(*stack->AddSlicePosition(300), {{0, 0, Mm, 0}}, 3, 2, c.border);
        auto format = boost::shared_ptr<M2DSliceIO_wza>(new M2DSliceIO_wza());
        format->SetScanValues(3, 2, {0.25f, 900.0f, 180.0f, c.geometry});
        std::string const path = TrevTest::ScratchPath("values.wza");
        ASSERT_TRUE(Write({stack.get()}, path, format));
        std::string const bytes = ReadAll(path);
        std::size_t const entry = DataStart(bytes) + 7 + 11;
        EXPECT_EQ(At<float>(bytes, entry + 1), 900.0f);
        EXPECT_EQ(At<float>(bytes, entry + 6), 180.0f);
        EXPECT_EQ(At<float>(bytes, entry + 11), 0.25f);
        EXPECT_EQ(At<std::int32_t>(bytes, entry + 16), c.written) << c.geometry << " " << c.border;
        auto back = ReadBack(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetSlice(0)->GetVectors().GetFirstBlock()->GetTypeInfo().GetTypeID(), c.readAs)
            << c.written;
    }
}

// python3 checks the digest with hashlib and decodes every record; counts and lengths agree with the
// stack, and the file reads back with the same vectors.
TEST(WzaOutsideCheck, PythonDecodesTheFile)
{
    auto stack = NewStack();
    stack->SetSliceThickness(300);
    for (long k = 0; k < 3; ++k)
    {
        M2DSlice& s = *stack->AddSlicePosition(300 * (2 * k + 1));
        AddBlock(s, Square(1000 * k, 0, 123456));
        Typed(s, {{0, 500, 50000, 500}, {0, 1500, 50000, 1500}}, 1);
        Typed(s, {{-20000, -20000, -20000, -10000}}, 2);
    }
    std::string const path = TrevTest::ScratchPath("checked.wza");
    ASSERT_TRUE(Write({stack.get()}, path));
    auto const r = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR +
                                     "/scripts/wza_layerfile.py check " + path);
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream out(r.output);
    std::string word;
    double thickness = 0;
    std::size_t layers = 0, parts = 0;
    out >> word >> thickness >> layers >> parts;
    EXPECT_NEAR(thickness, 0.03, 1e-6);
    EXPECT_EQ(layers, 5u);
    auto back = ReadBack(path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumSlices(), 5u);
    for (std::size_t i = 0; i < layers; ++i)
    {
        std::size_t groups = 0, vectors = 0;
        double length = 0, want = 0;
        out >> word >> groups >> vectors >> length;
        ASSERT_EQ(word, "record") << r.output;
        std::size_t wantVectors = 0;
        if (i % 2 == 0)
        {
            M2DSlice const& s = *stack->GetSlice(i / 2);
            for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
                for (M2DSliceVector const& v : *b)
                    want += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1)) / 10000.0;
            wantVectors = CountVectors(s);
        }
        EXPECT_EQ(groups, i % 2 == 0 ? 2u : 0u);
        EXPECT_EQ(vectors, wantVectors);
        EXPECT_NEAR(length, want, 1e-3);
        EXPECT_EQ(CountVectors(*back->GetSlice(i)), wantVectors);
    }
    // Our own digest of the same bytes.
    std::string const bytes = ReadAll(path);
    std::istringstream body(bytes.substr(0, bytes.size() - 32));
    EXPECT_EQ(TrevSDK::FileIO::Crypto::MD5(body), bytes.substr(bytes.size() - 32));
}

// A joined path of one point (written by no writer of ours, but by others) is a block without vectors: its
// point is read and checked, and the entries behind it read as before.
TEST(WzaReader, AJoinedPathOfOnePointAddsNoVectors)
{
    auto stack = NewStack();
    stack->SetSliceThickness(300);
    AddBlock(*stack->AddSlicePosition(300), {{0, 0, Mm, 0}});
    std::string const written = BytesOf(*stack);
    std::size_t const data = DataStart(written);
    std::size_t const line = data + 7 + 20; // behind "SLC", its length and the S, P, F and G records
    ASSERT_EQ(written[line], 'M');
    struct Case
    {
        char const* name;
        float pointX;
        bool reads;
    };
    std::vector<Case> const cases = {
        {"a finite point", 12.5f, true}, // its bytes hold an "H": read as codes, they would start an entry
        {"a point that is not finite", std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (Case const& c : cases)
    {
        std::string entries = "M";
        Append<std::uint32_t>(entries, 1);
        Append<float>(entries, c.pointX);
        Append<float>(entries, 3.0f);
        entries += "H";
        Append<std::uint32_t>(entries, 2);
        for (float v : {0.5f, 1.5f, 2.5f, 3.5f})
            Append<float>(entries, v);
        std::string bytes = written.substr(0, line) + entries;
        std::uint32_t const content = std::uint32_t(bytes.size() - data - 7);
        std::memcpy(bytes.data() + data + 3, &content, 4);
        std::uint32_t const records = content + 7;
        std::memcpy(bytes.data() + data - 4, &records, 4);
        std::string const path = WriteWithItsDigest(bytes, "one-point.wza");

        std::string error;
        auto back = ReadBack(path, &error);
        if (!c.reads)
        {
            EXPECT_EQ(back, nullptr) << c.name;
            EXPECT_NE(error.find("not a finite"), std::string::npos) << c.name << ": " << error;
            continue;
        }
        ASSERT_NE(back, nullptr) << c.name << ": " << error;
        ASSERT_EQ(back->GetNumSlices(), 1u);
        ASSERT_EQ(CountVectors(*back->GetSlice(0)), 1u);
        M2DSliceVectorBlock const* b = back->GetSlice(0)->GetVectors().GetFirstBlock();
        while (b != nullptr && b->size() == 0)
            b = b->next;
        ASSERT_NE(b, nullptr);
        M2DSliceVector const& v = *b->begin();
        EXPECT_EQ(std::vector<long>({long(v.x1), long(v.y1), long(v.x2), long(v.y2)}),
                  std::vector<long>({5000, 15000, 25000, 35000}));
    }
}

// Inside a part group the group length alone ends the group: bytes that spell "WRZ" there are other bytes,
// passed over, and the entries behind them read. The part id comes back as its low 16 bits, signed.
TEST(WzaReader, AGroupEndsOnlyAtItsLengthAndItsPartIdKeepsSixteenBits)
{
    auto stack = NewStack();
    stack->SetSliceThickness(300);
    Typed(*stack->AddSlicePosition(300), {{0, 0, Mm, 0}}, 40000);
    std::string const written = BytesOf(*stack);
    std::size_t const data = DataStart(written);
    std::size_t const group = data + 7;
    ASSERT_EQ(written.substr(group, 3), "WRZ");
    ASSERT_EQ(At<std::int32_t>(written, group + 3), 40000);
    std::string bytes = written.substr(0, written.size() - 32);
    bytes.insert(group + 11, "WRZ");
    for (std::size_t at : {group + 7, data + 3, data - 4})
    {
        std::uint32_t const grown = At<std::uint32_t>(bytes, at) + 3;
        std::memcpy(bytes.data() + at, &grown, 4);
    }
    std::string const path = WriteWithItsDigest(bytes, "inner-marker.wza");
    std::string error;
    auto back = ReadBack(path, &error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->GetNumSlices(), 1u);
    EXPECT_EQ(CountVectors(*back->GetSlice(0)), 1u);
    M2DSliceVectorBlock const* b = back->GetSlice(0)->GetVectors().GetFirstBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), std::int16_t(40000 - 65536));
}

TEST(WzaFactory, Code54MakesTheFile)
{
    std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(54));
    EXPECT_NE(dynamic_cast<M2DSliceIO_wza*>(io.get()), nullptr);
}
