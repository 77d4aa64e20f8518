// CLI layers that hold nothing but their height are taken without building a slice. Every read path must
// give the layers, or the failure, that reading each layer into a slice gives: hand-made files of empty
// layers between layers with data and before damage, read with buffers that cut the commands apart.
#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"
#include "am/sliceio/M2DSliceIOFactory.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// No line break follows HEADEREND, so the first byte after this text is already the first binary
// command. Rows() adds the length of this string to its offsets to get positions in the whole
// file.
std::string Header()
{
    return "$$HEADERSTART\n$$BINARY\n$$UNITS/0.001\n$$VERSION/200\n$$HEADEREND";
}

// Command 127 and a float height, six bytes in all. The offsets that Rows() expects in error
// messages are counted from this size.
void LongEmpty(std::string& b, float z)
{
    Append<unsigned short>(b, 127);
    Append<float>(b, z);
}

// Command 128 with a two-byte height, so four bytes against the six of the long form.
void ShortEmpty(std::string& b, unsigned short z)
{
    Append<unsigned short>(b, 128);
    Append<unsigned short>(b, z);
}

// A long-form layer holding a closed outer square.
void LongSquare(std::string& b, float z)
{
    LongEmpty(b, z);
    // A polyline in long form: id 3, direction 1 and four points. The first corner is not repeated
    // at the end, and every coordinate is shifted by z, so squares at different heights differ in
    // their points too.
    Append<unsigned short>(b, 130);
    Append<int>(b, 3);
    Append<int>(b, 1);
    Append<int>(b, 4);
    for (float v : {0.0f, 0.0f, 40.0f, 0.0f, 40.0f, 40.0f, 0.0f, 40.0f})
        Append<float>(b, v + z);
}

// A short-form layer holding one hatch.
void ShortHatch(std::string& b, unsigned short z)
{
    ShortEmpty(b, z);
    // Hatches in short form: id 2, then a count of one hatch, then its start and end point. For z
    // = 2 the hatch runs from (3, 4) to (32, 4).
    Append<unsigned short>(b, 131);
    Append<unsigned short>(b, 2);
    Append<unsigned short>(b, 1);
    for (unsigned short v : {1, 2, 30, 2})
        Append<unsigned short>(b, static_cast<unsigned short>(v + z));
}

void LongEmpties(std::string& b, int from, int count)
{
    for (int i = 0; i < count; ++i)
        LongEmpty(b, float(from + i));
}

// One file to test. An empty failedLayer is what marks the file as good, and the test branches on
// it.
struct Row
{
    char const* what;
    std::string layers;      // the bytes after the header
    std::size_t layerCount;  // of a good file
    std::size_t dataLayers;  // layers with data in a good file
    std::string failedLayer; // "layer N at byte B:" of a damaged file, empty for a good one
};

Row Good(char const* what, std::string layers, std::size_t count, std::size_t data)
{
    return {what, std::move(layers), count, data, std::string()};
}

// The counts stay 0. For dataLayers that matters, because the test also checks the number of made
// slices for damaged files and then expects none beyond the one already in the stack.
Row Damaged(char const* what, std::string layers, std::string failedLayer)
{
    return {what, std::move(layers), 0, 0, failedLayer};
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    std::size_t const header = Header().size();
    // Layers count from 1, and the offset is relative to the end of the header. The closing colon
    // keeps a prefix match exact: without it "byte 12" would also match "byte 120".
    auto name = [header](int layer, std::size_t offset) {
        return "layer " + std::to_string(layer) + " at byte " + std::to_string(header + offset) + ":";
    };
    {
        std::string b;
        LongEmpties(b, 1, 3);
        LongSquare(b, 4);
        LongEmpties(b, 5, 2);
        rows.push_back(Good("long form: empty, data, empty to the end", b, 6, 1));
    }
    {
        std::string b;
        ShortEmpty(b, 1);
        ShortHatch(b, 2);
        ShortEmpty(b, 3);
        ShortEmpty(b, 4);
        ShortHatch(b, 5);
        rows.push_back(Good("short form: data ends the file", b, 5, 2));
    }
    {
        std::string b;
        LongEmpty(b, 1);
        ShortEmpty(b, 2);
        LongSquare(b, 3);
        ShortHatch(b, 4);
        // Only the long form can hold 5.5. The step grows from 1 to 1.5 here, so a path that
        // assumed a constant step would give wrong heights.
        LongEmpty(b, 5.5f);
        ShortEmpty(b, 7);
        rows.push_back(Good("both forms, uneven steps", b, 6, 2));
    }
    {
        std::string b;
        // 1500 layers take 9000 bytes and the 700 after the square 4200, so each run is longer
        // than the 4096-byte buffer, while the largest buffer holds the whole file.
        LongEmpties(b, 1, 1500);
        LongSquare(b, 1501);
        LongEmpties(b, 1502, 700);
        rows.push_back(Good("runs longer than the buffers", b, 2201, 1));
    }
    {
        std::string b;
        LongEmpties(b, 1, 3);
        Append<unsigned short>(b, 127);
        // Three whole layers take 18 bytes. The complete 127 opens a fourth layer, so the failure
        // belongs to layer 4 although its height is missing.
        rows.push_back(Damaged("a layer command cut off after empty layers", b, name(4, 18)));
    }
    {
        std::string b;
        LongEmpties(b, 1, 2);
        Append<unsigned short>(b, 127);
        // Two of the four bytes of the height. The explicit length is needed, since a literal that
        // starts with a zero byte would otherwise give an empty string.
        b += std::string("\x00\x00", 2);
        rows.push_back(Damaged("a z cut off after empty layers", b, name(3, 12)));
    }
    {
        std::string b;
        LongEmpties(b, 1, 2);
        LongEmpty(b, std::nanf(""));
        LongEmpty(b, 4);
        rows.push_back(Damaged("a z that is not a number", b, name(3, 12)));
    }
    {
        std::string b;
        LongEmpties(b, 1, 2);
        // The third layer repeats height 2. Equal heights count as damage, not just falling ones.
        LongEmpty(b, 2);
        rows.push_back(Damaged("an empty layer that does not rise", b, name(3, 12)));
    }
    {
        std::string b;
        LongEmpties(b, 1, 2);
        LongEmpty(b, 3);
        // Layer 3 looks like an empty layer until the command after it is read. The failure must
        // name layer 3, where the unknown command stands, so a path may not hand it out as a good
        // height first and blame the next layer.
        Append<unsigned short>(b, 200);
        LongEmpty(b, 4);
        rows.push_back(Damaged("an unknown command after the layer command", b, name(3, 12)));
    }
    {
        std::string b;
        LongEmpties(b, 1, 2);
        // One byte is not yet a command, so no third layer has begun and the failure falls to
        // layer 2, which starts at byte 6. Compare the row where the whole 127 is present and the
        // new layer is named.
        b += '\x7f';
        rows.push_back(Damaged("a command cut to one byte after an empty layer", b, name(2, 6)));
    }
    {
        std::string b;
        LongEmpties(b, 1, 1000);
        Append<unsigned short>(b, 132);
        // The last of the 1000 layers starts at 999 * 6 = 5994. The cut command belongs to it, so
        // the count of layers and the byte position must both stay right across a long run.
        rows.push_back(Damaged("a hatch command cut off after a long run", b, name(1000, 5994)));
    }
    {
        std::string b;
        Append<unsigned short>(b, 131);
        LongEmpties(b, 1, 2);
        rows.push_back(Damaged("a command where the first layer command belongs", b, name(1, 0)));
    }
    return rows;
}

// A layer as the reading paths give it: its z and its contents.
struct Layer
{
    std::int64_t z = 0;
    std::vector<std::vector<Pt>> contours;
    std::size_t vectors = 0;
    bool operator==(Layer const&) const = default;
};

Layer LayerOf(M2DSlice const& slice)
{
    Layer layer;
    layer.z = slice.GetZArea().z;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        layer.contours.push_back(PointsOf(*c));
    layer.vectors = CountVectors(slice);
    return layer;
}

bool IsEmptyLayer(Layer const& layer)
{
    return layer.contours.empty() && layer.vectors == 0;
}

// What a read gave: the layers, or the reason it failed.
struct Result
{
    std::vector<Layer> layers;
    std::string error;
};

constexpr unsigned short Code = 36;

boost::shared_ptr<I2DSliceIO> Format(unsigned short code)
{
    return M2DSliceIOFactory::GetSliceIO(short(code));
}

// Each layer built into a slice: the reading that the road for empty layers must match.
Result ReadEachLayer(unsigned short code, std::string const& path, unsigned long buffer)
{
    Result r;
    auto format = Format(code);
    format->GetFile().SET_BUFFER_SIZE(buffer);
    if (!format->OpenFile(path, I2DSliceIO::Read) || !format->ReadHeader(nullptr))
        return {{}, "header"};
    M2DSlice slice;
    while (format->ReadLayer(slice, nullptr, true))
        r.layers.push_back(LayerOf(slice));
    // ReadLayer returns false both at the end and on damage, so the error flag has to tell them
    // apart. On failure the layers read so far are dropped: paths may notice damage after
    // different numbers of layers and still compare equal.
    if (format->HasReadError() || !format->ReadFooter(nullptr))
        r = {{}, format->GetLastError()};
    format->CloseFile();
    return r;
}

// Runs of height-only layers taken between the layers read (a few at a time, so that runs end inside
// the file's pieces too): empty layers come as heights and leave the slice as it was (it holds a marker
// contour); layers with data are built.
Result TakeHeightsAndReadTheRest(unsigned short code, std::string const& path, unsigned long buffer,
                                 std::size_t& heights)
{
    Result r;
    heights = 0;
    auto format = Format(code);
    format->GetFile().SET_BUFFER_SIZE(buffer);
    if (!format->OpenFile(path, I2DSliceIO::Read) || !format->ReadHeader(nullptr))
        return {{}, "header"};
    M2DSlice slice;
    AddContour(slice, SquarePoints(-9, -9, 3));
    Layer const marker = LayerOf(slice);
    std::vector<I2DSliceIO::HeightOnlyLayer> taken;
    for (std::size_t round = 0;; ++round)
    {
        // The limit cycles through 1, 2, 3, 4, 5, and the round also advances when a layer is
        // built, so runs are split at changing places.
        std::size_t const max = 1 + round % 5;
        if (format->TakeHeightOnlyLayers(taken, max, nullptr, true))
        {
            EXPECT_LE(taken.size(), max);
            EXPECT_EQ(LayerOf(slice), marker) << "taking heights touched the slice";
            for (I2DSliceIO::HeightOnlyLayer const& h : taken)
            {
                Layer layer;
                layer.z = h.z;
                r.layers.push_back(layer);
            }
            heights += taken.size();
            continue;
        }
        // No heights taken means either that the next layer needs building or that reading failed
        // or ended. The error flag is checked first so that ReadLayer isn't called after a
        // failure.
        if (format->HasReadError() || !format->ReadLayer(slice, nullptr, true))
            break;
        r.layers.push_back(LayerOf(slice));
        // ReadLayer has filled the slice, so the marker must be restored before the next
        // comparison. That comparison includes z, so it also relies on Clear resetting the height.
        slice.Clear();
        AddContour(slice, SquarePoints(-9, -9, 3));
    }
    if (format->HasReadError() || !format->ReadFooter(nullptr))
        r = {{}, format->GetLastError()};
    format->CloseFile();
    return r;
}

// The scan alone: only the heights.
Result ScanLayers(unsigned short code, std::string const& path, unsigned long buffer)
{
    Result r;
    auto format = Format(code);
    format->GetFile().SET_BUFFER_SIZE(buffer);
    if (!format->OpenFile(path, I2DSliceIO::Read) || !format->ReadHeader(nullptr))
        return {{}, "header"};
    I2DSliceIO::M2DSliceContainerScanInfo info;
    while (format->ScanLayer(info, nullptr, true))
    {
        Layer layer;
        layer.z = info.z;
        r.layers.push_back(layer);
    }
    if (format->HasReadError() || !format->ReadFooter(nullptr))
        r = {{}, format->GetLastError()};
    format->CloseFile();
    return r;
}

// The container read into a stack that already holds a layer below the file's.
Result ReadWholeFile(unsigned short code, std::string const& path, unsigned long buffer, unsigned long& made)
{
    M2DSliceContainerIO io(code);
    io.SetFileBufferSize(buffer);
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(-50), SquarePoints(0, 0, 5));
    bool const read = io.ReadContainer(*stack, path, true);
    Result r;
    EXPECT_EQ(stack->GetSliceZPosition(0), -50);
    // Taken before the loop below asks for the slices, so that it counts what the read itself
    // made, plus the one for the layer at -50.
    made = stack->_GetNumMadeSlices();
    if (!read)
    {
        EXPECT_EQ(stack->GetNumSlices(), 1ul) << "a damaged file changed the stack";
        r.error = io.format->GetLastError();
        return r;
    }
    for (unsigned long i = 1; i < stack->GetNumSlices(); ++i)
        r.layers.push_back(LayerOf(*stack->GetSlice(i)));
    return r;
}

// The lazy iterator: its scan, then every layer asked for from the last to the first.
Result IterateLayers(unsigned short code, std::string const& path, unsigned long buffer, std::size_t keep)
{
    M2DSliceContainerIterator it(path, code, true, buffer, true, keep);
    Result r;
    if (!it.IsScanned())
    {
        EXPECT_EQ(it.GetNumSlices(), 0ul);
        r.error = it.GetLastError();
        return r;
    }
    r.layers.resize(it.GetNumSlices());
    // The decrement sits in the condition so that the unsigned index stops after 0: six layers are
    // visited as 5 down to 0, and no layers give no pass.
    for (unsigned long i = it.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        it.GetSlice(slice, i);
        r.layers[i] = LayerOf(slice);
        EXPECT_EQ(it.GetSliceZPosition(i), r.layers[i].z) << "layer " << i;
    }
    return r;
}

std::vector<std::int64_t> HeightsOf(Result const& r)
{
    std::vector<std::int64_t> z;
    for (Layer const& layer : r.layers)
        z.push_back(layer.z);
    return z;
}
} // namespace

TEST(CliHeightOnlyLayers, EveryReadPathGivesTheLayersOrTheFailureOfReadingEachLayer)
{
    std::string const path = TrevTest::ScratchPath("height-only.cli");
    for (Row const& row : Rows())
    {
        TrevTest::WriteBytes(path, Header() + row.layers);
        // Seven bytes is one more than a long layer command, so commands fall across buffer ends
        // all the time.
        for (unsigned long buffer : {7ul, 4096ul, 262144ul})
        {
            unsigned short const code = Code;
            std::string const where = std::string(row.what) + ", buffer " + std::to_string(buffer);
            Result const reference = ReadEachLayer(code, path, buffer);
            if (row.failedLayer.empty())
            {
                ASSERT_EQ(reference.error, "") << where;
                ASSERT_EQ(reference.layers.size(), row.layerCount) << where;
                std::size_t data = 0;
                for (Layer const& layer : reference.layers)
                    data += IsEmptyLayer(layer) ? 0 : 1;
                ASSERT_EQ(data, row.dataLayers) << where;
            }
            else
            {
                // Only the start of the message is fixed here; the full text is then compared
                // between the paths.
                ASSERT_EQ(reference.error.rfind(row.failedLayer, 0), 0u) << where << ": " << reference.error;
            }

            std::size_t heights = 0;
            Result const both = TakeHeightsAndReadTheRest(code, path, buffer, heights);
            EXPECT_EQ(both.error, reference.error) << where;
            EXPECT_EQ(both.layers, reference.layers) << where;
            if (row.failedLayer.empty())
            {
                // Every empty layer must come as a height: 2201 - 1 = 2200 in the long file. Equal
                // layers alone would not show that some were built.
                EXPECT_EQ(heights, row.layerCount - row.dataLayers) << where << ": empty layers built";
            }

            Result const scan = ScanLayers(code, path, buffer);
            EXPECT_EQ(scan.error, reference.error) << where;
            EXPECT_EQ(HeightsOf(scan), HeightsOf(reference)) << where;

            unsigned long made = 0;
            Result const whole = ReadWholeFile(code, path, buffer, made);
            EXPECT_EQ(whole.error, reference.error) << where;
            EXPECT_EQ(whole.layers, reference.layers) << where;
            EXPECT_EQ(made, 1 + row.dataLayers) << where << ": slices made for empty layers";

            for (std::size_t keep : {std::size_t(0), M2DSliceContainerIterator::DefaultKeepBytes})
            {
                Result const lazy = IterateLayers(code, path, buffer, keep);
                EXPECT_EQ(lazy.error, reference.error) << where << ", keep " << keep;
                EXPECT_EQ(lazy.layers, reference.layers) << where << ", keep " << keep;
            }
        }
    }
}
