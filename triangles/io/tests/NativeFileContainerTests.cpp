// The native mesh file's container: header, switches, properties record, error codes and the
// framing of plugin sections, checked by reading the bytes back and with python3's struct.
#include "NativeFileSupport.h"
#include "NativeMeshFiles.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/native/MStlFileIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace NativeTest;

namespace
{

// A test plugin whose payload is `payload` and that reads back `readBytes` bytes of it.
class TestPlugin : public MStlFileIOPlugin
{
public:
    // The plugins passing through here stay registered for the whole run, so every test of this
    // program shares them; `order` is the place asked for in the plugin list and `type` is the
    // name the frame carries.
    TestPlugin(unsigned long order, std::string type) : MStlFileIOPlugin(order), type(std::move(type)) {}
    std::string GetTypeString() const override { return type; }
    void SavePlugin(MStlBase&, MStlFileIO& io) override
    {
        // A disabled plugin adds no bytes, so its registration cannot change the payloads that
        // other tests write.
        if (enabled)
            io.GetFile()->WRITE(payload.data(), payload.size());
    }
    void LoadPlugin(MStlBase&, MStlFileIO& io) override
    {
        if (!enabled)
            return;
        // The buffer gets its full size before READ fills it, so even a request for more bytes
        // than the payload holds has room to land in. The result of READ is not looked at: the
        // test is about where the frame ends, not about this read.
        read.assign(readBytes, '\0');
        io.GetFile()->READ(read.data(), readBytes);
        ++loads;
    }
    std::string type;
    bool enabled = false;
    std::string payload;
    // Chosen apart from `payload.size()`, so that a test can make the plugin stop short of its
    // frame's end or run beyond it.
    unsigned long readBytes = 0;
    std::string read;
    int loads = 0;
};

// Registered before any file object exists, with order 1: it must still come after the built-ins.
TestPlugin& LatePlugin()
{
    // A function-local static is built on the first call and lives until the program ends, so a
    // pointer to it in the plugin list stays valid through all tests.
    static TestPlugin plugin(1, "TestLate");
    return plugin;
}
TestPlugin& EarlyPlugin()
{
    static TestPlugin plugin(0, "TestEarly");
    return plugin;
}
// The comma operator works from left to right, so the plugin that must be listed last is built
// first. The list can therefore only pass the order test by sorting, not by keeping the order of
// construction.
[[maybe_unused]] bool const registered = (LatePlugin(), EarlyPlugin(), true);

// The length 3 is given because the literal holds zero bytes, at which a plain conversion to a
// string would stop. The bytes are a zero, the text length 0x001f = 31 with its low byte first,
// the 31 characters and a closing 1: 35 bytes in all, on which the offsets of later tests build.
std::string const Header = std::string("\x00\x1f\x00", 3) + "TrevalisStlFormat_Version_06_00" + "\x01";

// Saves with the given mesh into a fresh file and returns the code and the bytes.
int SaveTo(std::string const& path, MStlBase* mesh, std::string* bytes, MStlFileIO* io = nullptr)
{
    MStlFileIO local;
    // A caller passes its own object when it needs to set switches before the save, or to read the
    // properties and the last error after it.
    MStlFileIO& fileIO = io != nullptr ? *io : local;
    MFile file;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // int does not allow.
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    fileIO.SetFile(file);
    fileIO.SetStl(mesh);
    int const code = fileIO.Save(nullptr);
    // Closed before ReadBytes opens the same path, so that the bytes compared are those of the
    // finished file.
    file.CLOSE();
    if (bytes != nullptr)
        *bytes = ReadBytes(path);
    return code;
}

class NativeFileContainer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both plugins outlive each test, so what one test sets would leak into the next without
        // this reset. `read` is left out because LoadPlugin assigns it anew whenever it reads.
        for (TestPlugin* p : {&LatePlugin(), &EarlyPlugin()})
        {
            p->enabled = false;
            p->payload.clear();
            p->readBytes = 0;
            p->loads = 0;
        }
    }
};

} // namespace

TEST_F(NativeFileContainer, SavingWithoutMeshWritesHeaderAndSwitchesAndReportsOne)
{
    std::string const path = ScratchPath("nomesh.bin");
    std::string bytes;
    MStlFileIO io;
    io.SetSaveStlHistory(true);
    // The missing mesh is noticed only after the header and the switches are out, so the call
    // fails with 1 and still leaves 35 + 10 = 45 bytes.
    EXPECT_EQ(SaveTo(path, nullptr, &bytes, &io), 1);
    EXPECT_STREQ(io.GetLastErrorString(), "No stl was set for stl file io.");
    // The third switch is 0 because there is no mesh; the properties test finds a 1 in the same
    // place when one is saved.
    EXPECT_EQ(bytes, Header + std::string("\x01\x01\x00\x01\x01\x01\x01\x00\x00\x01", 10));

    // The same layout is decoded a second time by a reader that shares no code with the library,
    // with the length taken from the file instead of from `Header`. A failed assert ends the
    // script with a nonzero status, and its message reaches the test through `output`.
    CommandResult const check = RunPython(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[0] == 0
n, = struct.unpack_from('<H', data, 1)
assert data[3:3 + n] == b'TrevalisStlFormat_Version_06_00', data
assert data[3 + n] == 1
switches = data[4 + n:]
assert list(switches) == [1, 1, 0, 1, 1, 1, 1, 0, 0, 1], list(switches)
print('ok')
)",
                                          path);
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(NativeFileContainer, MissingOrWronglyOpenedFileGivesCodesTwoToFive)
{
    std::string const path = ScratchPath("modes.bin");
    { // an existing file to open for reading
        // The read-only row needs a file that exists; its content does not matter, since the open
        // mode is refused before anything is read.
        MFile f;
        ASSERT_TRUE(f.OPEN_WRITE(path.c_str()));
        f.CLOSE();
    }
    MStlBase mesh;
    struct Row
    {
        char const* what;
        int openMode; // 0 no file set, 1 closed, 2 read, 3 write
        bool save;
        int code;
    };
    // The rows follow the order of the checks: a file must be set, then be open, then be open in
    // the direction of the call. Only the last step tells saving from loading, so the first two
    // codes are the same for both.
    for (Row const& row : {Row{"no file, save", 0, true, 2}, Row{"no file, load", 0, false, 2},
                           Row{"closed, save", 1, true, 3}, Row{"closed, load", 1, false, 3},
                           Row{"write-only, load", 3, false, 4}, Row{"read-only, save", 2, true, 5}})
    {
        MStlFileIO io;
        MFile file;
        if (row.openMode == 2)
            ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        if (row.openMode == 3)
            ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        // Mode 1 comes through here with an MFile that was never opened, which must give 3 and not
        // the 2 of a file that was never set.
        if (row.openMode != 0)
            io.SetFile(file);
        // A mesh is set in every row, so code 1 cannot stand in for a file error.
        io.SetStl(&mesh);
        EXPECT_EQ(row.save ? io.Save(nullptr) : io.Load(nullptr), row.code) << row.what;
        EXPECT_EQ(io.GetLastError(), row.code) << row.what;
    }
}

TEST_F(NativeFileContainer, FailedWriteIsReported)
{
    MStlFileIO io;
    MFile file;
    // On Linux this device opens normally and then fails each write as if the disk were full.
    // Where it cannot be opened, the test is skipped rather than failed.
    if (!file.OPEN_WRITE("/dev/full"))
        GTEST_SKIP() << "/dev/full cannot be opened";
    io.SetFile(file);
    // No mesh is set either, which alone would give 1; the failed write has to win over it.
    EXPECT_EQ(io.Save(nullptr), MStlFileIO::eWriteFailed);
}

namespace
{

struct WidthRow
{
    char const* what;
    // Counted from the smallest to the largest coordinate, so the test's start at -5 does not
    // change the width.
    long extent;       // largest extent of the points on one axis
    int expectedWidth; // coordinate width in the record
};

class NativeFileWidths : public NativeFileContainer, public ::testing::WithParamInterface<WidthRow>
{
};

} // namespace

TEST_P(NativeFileWidths, PropertiesRecordHoldsBoxWidthsAndCounts)
{
    WidthRow const& row = GetParam();
    MStlBase mesh;
    mesh.GetProperties().SetIsSupposedSolid(true);
    // The x axis has the full extent, y half of it and z only 2, so x alone decides the width. For
    // 255 the box is x -5 to 250, y 7 to 134 and z 9 to 11, and every offset within it fits one
    // byte.
    MStlPoint* a = mesh.AddPoint(-5, 7, 9, false);
    MStlPoint* b = mesh.AddPoint(-5 + row.extent, 8, 10, false);
    MStlPoint* c = mesh.AddPoint(-5, 7 + row.extent / 2, 11, false);
    mesh.AddTriangle(a, b, c, nullptr);
    std::string const path = ScratchPath("props.bin");
    std::string bytes;
    MStlFileIO io;
    EXPECT_EQ(SaveTo(path, &mesh, &bytes, &io), MStlFileIO::eOK) << row.what;
    EXPECT_EQ(io.GetStlProperties().coordinateWidth, row.expectedWidth) << row.what;

    // The `<` in the format switches off padding, so the record is 2 flags, six 8-byte box values,
    // the coordinate width, and then a count of 8 bytes with its index width for vertices and
    // again for triangles: 2 + 48 + 1 + 9 + 9 = 69 bytes. The script first steps over the header
    // and ten switches, and the tag 2 right behind the record proves that its size is right.
    CommandResult const check = RunPython(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
n, = struct.unpack_from('<H', data, 1)
pos = 4 + n
assert data[pos + 2] == 1, 'mesh present'
pos += 10
fields = struct.unpack_from('<??6qBQBQB', data, pos)
assert data[pos + struct.calcsize('<??6qBQBQB')] == 2, 'the base information follows'
print(' '.join(str(int(f)) for f in fields))
)",
                                          path);
    ASSERT_EQ(check.status, 0) << check.output;
    // The second flag is the solid flag set above. The box goes axis by axis, each minimum before
    // its maximum, and the tail stands for 3 vertices with one-byte indices and 1 triangle with
    // one-byte indices.
    std::string const expected = "0 1 -5 " + std::to_string(-5 + row.extent) + " 7 " +
                                 std::to_string(7 + row.extent / 2) + " 9 11 " +
                                 std::to_string(row.expectedWidth) + " 3 1 1 1\n";
    EXPECT_EQ(check.output, expected) << row.what;
}

// The pairs 255 and 256, and 0xFFFFFF and 0x1000000, lie on either side of a byte boundary, so a
// comparison that is off by one fails in at least one row.
INSTANTIATE_TEST_SUITE_P(Extents, NativeFileWidths,
                         ::testing::Values(WidthRow{"255 fits one byte", 255, 1},
                                           WidthRow{"256 takes two", 256, 2},
                                           WidthRow{"65535 still takes two", 65535, 2},
                                           WidthRow{"0xFFFFFF takes three", 0xFFFFFF, 3},
                                           WidthRow{"0x1000000 takes four", 0x1000000, 4}));

// The index widths of the points and of the triangles are each their own count's; a mesh outside standard
// storage stores its coordinates in four bytes whatever their extent.
TEST_F(NativeFileContainer, IndexWidthsFollowTheirOwnCountsAndOtherStoragesTakeFourBytes)
{
    MStlBase mesh;
    std::vector<MStlPoint*> points;
    // 300 points on x from 0 to 299 push both the extent and the vertex count past 255, while the
    // single triangle keeps its own index width at one byte.
    for (long i = 0; i < 300; ++i)
        points.push_back(mesh.AddPoint(i, i % 7, 0, false));
    mesh.AddTriangle(points[0], points[1], points[2], nullptr);
    std::string const path = ScratchPath("index_widths.bin");
    std::string bytes;
    ASSERT_EQ(SaveTo(path, &mesh, &bytes), MStlFileIO::eOK);
    std::size_t const record = Header.size() + 10;
    // The highest byte read below is at `record + 68`; a shorter file has to stop the test here
    // instead of being indexed past its end.
    ASSERT_GT(bytes.size(), record + 69);
    // Offset 50 is 2 flags plus 48 bytes of box. A width byte and an 8-byte count lead from there
    // to 59, and the same again to 68.
    EXPECT_EQ(static_cast<unsigned char>(bytes[record + 50]), 2u) << "coordinate width";
    EXPECT_EQ(static_cast<unsigned char>(bytes[record + 59]), 2u) << "vertex index width";
    EXPECT_EQ(static_cast<unsigned char>(bytes[record + 68]), 1u) << "triangle index width";

    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
    MStlFileIO io;
    // The points are unchanged, so their extent of 299 would still fit two bytes; the four come
    // from the storage alone.
    ASSERT_EQ(SaveTo(path, &mesh, &bytes, &io), MStlFileIO::eOK);
    EXPECT_EQ(io.GetStlProperties().coordinateWidth, 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[record + 50]), 4u);
}

// Registered points and data masks are written only when their switches are on; a file without them loads.
TEST_F(NativeFileContainer, SectionsWhoseSwitchesAreOffAreLeftOut)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 1000, 0, false);
    mesh.AddTriangle(a, b, c, nullptr);
    std::string const path = ScratchPath("switches_off.bin");
    std::string bytes;
    MStlFileIO io;
    io.SetSaveMasks(false);
    io.SetSaveRegisteredPoints(false);
    ASSERT_EQ(SaveTo(path, &mesh, &bytes, &io), MStlFileIO::eOK);
    // The mesh has no registered points, so the pattern looked for is that of an empty section:
    // opening tag, a count of zero, closing tag.
    EXPECT_EQ(bytes.find(std::string("\x96", 1) + U64Bytes(0) + "\x97"), std::string::npos)
        << "registered points";
    EXPECT_EQ(bytes.find("\xA0\xBA" + U64Bytes(0)), std::string::npos) << "data masks";
    MStlBase loaded;
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MStlFileIO reader;
    reader.SetFile(file);
    reader.SetStl(&loaded);
    EXPECT_EQ(reader.Load(nullptr), MStlFileIO::eOK);
    file.CLOSE();
    EXPECT_EQ(loaded.GetNumTriangles(), 1u);

    // A file of points without triangles is read beside what the mesh holds: the mesh is not cleared.
    std::string const pointsOnly = ScratchPath("points_only.bin");
    // `loaded` still holds the triangle of the load above, and that is what the next load must
    // leave in place.
    MStlFileIO writer;
    writer.SetSaveTriangles(false);
    ASSERT_EQ(SaveTo(pointsOnly, &mesh, &bytes, &writer), MStlFileIO::eOK);
    MStlFileIO again;
    ASSERT_TRUE(file.OPEN_READ(pointsOnly.c_str()));
    again.SetFile(file);
    again.SetStl(&loaded);
    // The returned code is not compared, as only the state of the mesh matters here.
    again.Load(nullptr);
    file.CLOSE();
    EXPECT_EQ(loaded.GetNumTriangles(), 1u);
}

TEST_F(NativeFileContainer, EmptyMeshAndTooWideExtents)
{
    {
        MStlBase empty;
        MStlFileIO io;
        EXPECT_EQ(SaveTo(ScratchPath("empty.bin"), &empty, nullptr, &io), MStlFileIO::eOK);
        // The initial box of an empty mesh: its extent taken as unsigned needs four bytes.
        EXPECT_EQ(io.GetStlProperties().coordinateWidth, 4);
        EXPECT_EQ(io.GetStlProperties().vertexCount, 0u);
        // The box is inverted, its minimum at the largest 32-bit value and its maximum at the
        // smallest, because no point has narrowed it.
        EXPECT_EQ(io.GetStlProperties().minX, 2147483647);
        EXPECT_EQ(io.GetStlProperties().maxX, -2147483648LL);
    }
    {
        MStlBase wide;
        MStlPoint* a = wide.AddPoint(0, 0, 0, false);
        // 0x100000000 is one more than four bytes can hold, so no coordinate width fits.
        MStlPoint* b = wide.AddPoint(0x100000000L, 0, 0, false);
        MStlPoint* c = wide.AddPoint(0, 1, 0, false);
        wide.AddTriangle(a, b, c, nullptr);
        std::string bytes;
        EXPECT_EQ(SaveTo(ScratchPath("wide.bin"), &wide, &bytes), MStlFileIO::eValueTooWide);
        // Nothing of a record with cut values is written.
        EXPECT_EQ(bytes.size(), Header.size() + 10);
    }
}

TEST_F(NativeFileContainer, LoadReadsHeaderOfAnyTextAndTakesTheFileSwitches)
{
    std::string const path = ScratchPath("switches.bin");
    std::string bytes = std::string("\x00\x05\x00", 3) + "Other" + "\x01" +
                        std::string("\x00\x00\x00\x00\x00\x00\x01\x01\x01\x00", 10);
    WriteBytes(path, bytes);
    MStlFileIO io;
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    io.SetFile(file);
    // There is no mesh, so the load ends with 1, but only after it has taken over the switches of
    // the file. The assertions below rely on that order, and the text "Other" shows that the
    // header's wording is not compared.
    EXPECT_EQ(io.Load(nullptr), 1);
    EXPECT_TRUE(io.GetInfo().saveHistory);
    EXPECT_FALSE(io.GetInfo().saveColors);
    EXPECT_TRUE(io.GetInfo().saveTriangleVisibility);
    EXPECT_FALSE(io.GetInfo().saveTriangles);

    // Each header breaks one rule: a first byte of 2 instead of 0, a closing byte of 5 instead of
    // 1, and a length of 9 for only 5 characters. In the last case four padding zeros are taken as
    // text and the next zero stands where the 1 should be.
    for (std::string const broken : {std::string("\x02\x00\x00\x01", 4), std::string("\x00\x00\x00\x05", 4),
                                     std::string("\x00\x09\x00short", 8)})
    {
        // Ten more bytes follow so that the refusal comes from the header and not from a file that
        // is merely too short.
        WriteBytes(path, broken + std::string(10, '\0'));
        MStlFileIO other;
        MFile f;
        ASSERT_TRUE(f.OPEN_READ(path.c_str()));
        other.SetFile(f);
        EXPECT_EQ(other.Load(nullptr), 7);
        EXPECT_STREQ(other.GetLastErrorString(), "Incorrect file format detected.");
    }
}

TEST_F(NativeFileContainer, PluginListIsOrderedAndFramesEndWhereTheirPayloadEnds)
{
    std::vector<std::string> order;
    for (MStlFileIOPlugin* p : MStlFileIOPlugin::GetPlugins())
        order.push_back(p->GetTypeString());
    MStlFileIO io; // registers the built-ins
    order.clear();
    for (MStlFileIOPlugin* p : MStlFileIOPlugin::GetPlugins())
        order.push_back(p->GetTypeString());
    EXPECT_EQ(order, (std::vector<std::string>{"TestEarly", "EmbeddedParts", "ElementInfo", "StlTextures",
                                               "RevisionInfo", "TestLate"}));

    LatePlugin().enabled = EarlyPlugin().enabled = true;
    EarlyPlugin().payload = "abc";
    LatePlugin().payload = std::string(300, 'z');
    std::string const path = ScratchPath("plugins.bin");
    MStlBase mesh;
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        io.SetFile(file);
        // Called directly, so the section starts at byte 0 and the file holds nothing else.
        ASSERT_EQ(io._SavePlugins(mesh), 0);
        file.CLOSE();
    }
    // Each frame is a type length, the type, the position where the frame ends and the payload.
    // That end counts from the start of the file: TestEarly's frame starts at 9, its name ends at
    // 26, its payload starts at 34 and, with 3 bytes, ends at 37. Jumping from end to end must
    // arrive exactly at the closing tag.
    CommandResult const check = RunPython(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[0] == 0xC2
count, = struct.unpack_from('<Q', data, 1)
pos = 9
names = []
for _ in range(count):
    n, = struct.unpack_from('<Q', data, pos); pos += 8
    names.append(data[pos:pos + n].decode()); pos += n
    end, = struct.unpack_from('<Q', data, pos); pos += 8
    assert end >= pos
    pos = end
assert data[pos] == 0xC3 and pos + 1 == len(data), (pos, len(data))
print(','.join(names))
)",
                                          path);
    ASSERT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "TestEarly,EmbeddedParts,ElementInfo,StlTextures,RevisionInfo,TestLate\n");

    // Reading back: the early plugin reads less than its frame, the late one more; both frames still
    // end where they were written, so the closing tag is found.
    EarlyPlugin().readBytes = 1;
    LatePlugin().readBytes = 400;
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(path.c_str()));
    MStlFileIO reader;
    reader.SetFile(in);
    EXPECT_EQ(reader._LoadPlugins(mesh), 0);
    EXPECT_EQ(EarlyPlugin().read, "a");
    EXPECT_EQ(EarlyPlugin().loads, 1);
    EXPECT_EQ(LatePlugin().loads, 1);
}

TEST_F(NativeFileContainer, PluginSectionWithoutFramesAndDamagedFrames)
{
    std::string const path = ScratchPath("frames.bin");
    // Copies the number as it lies in memory, which matches the file's byte order on a
    // little-endian machine.
    auto u64 = [](unsigned long long v) { return std::string(reinterpret_cast<char const*>(&v), 8); };
    // `at` is the file position where the frame begins, needed because the stored end is absolute.
    // For the unknown plugin it is 9, behind the tag and the count: 8 + 12 bytes of type and 8 of
    // end put the payload at 37 and the end at 44. A delta of -20 gives 24, before the payload;
    // 1000 gives 1044 in a file of 45 bytes.
    auto frame = [&](std::string const& type, long long endDelta, std::string const& payload, long long at) {
        std::string f = u64(type.size()) + type;
        long long const payloadStart = at + static_cast<long long>(f.size()) + 8;
        return f +
               u64(static_cast<unsigned long long>(payloadStart + static_cast<long long>(payload.size()) +
                                                   endDelta)) +
               payload;
    };
    struct Row
    {
        char const* what;
        std::string bytes;
        int code;
    };
    std::string const unknown = frame("NoSuchPlugin", 0, "payload", 9);
    // An unknown type is no error, since its end says how far to skip. The huge count and length
    // must be refused by comparing them with the file, not by trying to loop or allocate that far.
    std::vector<Row> const rows{
        {"no frames", "\xC2" + u64(0) + "\xC3", 0},
        {"unknown type skipped", "\xC2" + u64(1) + unknown + "\xC3", 0},
        {"end before its start", "\xC2" + u64(1) + frame("NoSuchPlugin", -20, "payload", 9) + "\xC3", 7},
        {"end past the file", "\xC2" + u64(1) + frame("NoSuchPlugin", 1000, "payload", 9) + "\xC3", 7},
        {"count beyond the file", "\xC2" + u64(1ULL << 40) + unknown + "\xC3", 7},
        {"type length beyond the file", "\xC2" + u64(1) + u64(1ULL << 50) + "\xC3", 7},
        {"wrong opening tag", "\xC1" + u64(0) + "\xC3", 7},
        {"wrong closing tag", "\xC2" + u64(0) + "\xC4", 7},
    };
    MStlBase mesh;
    for (Row const& row : rows)
    {
        WriteBytes(path, row.bytes);
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(path.c_str()));
        // A new object for each row, so no error state carries over from the row before.
        MStlFileIO io;
        io.SetFile(in);
        EXPECT_EQ(io._LoadPlugins(mesh), row.code) << row.what;
    }
}

TEST_F(NativeFileContainer, EveryCodeHasItsText)
{
    struct Row
    {
        int code;
        char const* text;
    };
    // 9, 12 and -1 have no text of their own and show the fallback, for a negative code as well.
    for (Row const& row :
         {Row{0, "File IO Succesfull."}, Row{1, "No stl was set for stl file io."},
          Row{2, "No file was set for stl file io."}, Row{3, "The file for stl file io was not open"},
          Row{4, "The file for stl file io was not open for reading"},
          Row{5, "The file for stl file io was not open for writing"},
          Row{6, "The version of the file is not supported anymore."},
          Row{7, "Incorrect file format detected."}, Row{9, "Unknown error detected."},
          Row{12, "Unknown error detected."}, Row{-1, "Unknown error detected."}})
        EXPECT_STREQ(MStlFileIO::GetErrorString(row.code), row.text) << row.code;
    // The last error's text follows the code a run reports.
    MStlFileIO io;
    MStlBase mesh;
    io.SetStl(&mesh);
    EXPECT_EQ(io.Load(nullptr), 2);
    EXPECT_STREQ(io.GetLastErrorString(), "No file was set for stl file io.");
}
