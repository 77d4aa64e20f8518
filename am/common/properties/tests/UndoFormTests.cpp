// The binary undo form of sets, lists and file contents: decoded field by
// field with python3's struct, read back, and refused where values do not fit.

#include "PropertiesTestSupport.h"

#include "am/common/properties/FileContent.h"
#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentPropertiesUndo.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{

using namespace PropertiesTest;

// Moves the process's temporary folder away for the scope, so that no new
// temporary file can be created in it; puts it back afterwards.
class TemporaryFolderAway
{
public:
    // The path is asked for once and kept, because the destructor has to rename back to exactly
    // this path.
    TemporaryFolderAway() : m_path(TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath())
    {
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor or destructor. A failed rename is therefore recorded, and the test body
        // still runs.
        EXPECT_EQ(std::rename(m_path.c_str(), (m_path + ".away").c_str()), 0);
    }
    // Also runs when a failed ASSERT leaves the test early, so the folder returns on every normal
    // way out of the scope.
    ~TemporaryFolderAway() { EXPECT_EQ(std::rename((m_path + ".away").c_str(), m_path.c_str()), 0); }

private:
    std::string m_path;
};

// Decodes an undo record of a set with struct and prints one line per entry
// ("name type deleted value"); nested sets and lists print in braces.
char const* const kDecodeScript = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(fmt):
    global pos
    values = struct.unpack_from('<' + fmt, data, pos)
    pos += struct.calcsize('<' + fmt)
    return values[0]
def text():
    global pos
    n = take('H')
    value = data[pos:pos + n].decode('utf-8')
    pos += n
    return value
def value(kind):
    if kind == 'bool': return str(take('B'))
    if kind == 'integer': return str(take('i'))
    if kind == 'unsigned': return str(take('I'))
    if kind == 'float': return repr(take('f'))
    if kind == 'double': return repr(take('d'))
    if kind == 'string': return text()
    if kind == 'Properties': return '{' + entries() + '}'
    if kind == 'IndexedPropertySets':
        default = entries()
        count = take('I')
        return '[' + default + '|' + '|'.join(entries() for _ in range(count)) + ']'
    if kind == 'FileContent':
        name, path, ref = text(), text(), take('B')
        if ref: return 'file(%s,%s,ref %d)' % (name, path, take('i'))
        n = take('Q')
        global pos
        pos += n
        return 'file(%s,%s,%d bytes)' % (name, path, n)
    raise SystemExit('unknown type ' + kind)
def entries():
    out = []
    for _ in range(take('I')):
        name, kind, deleted = text(), text(), take('B')
        out.append('%s %s %d %s' % (name, kind, deleted, value(kind)))
    return ';'.join(out)
print(entries())
print('rest', len(data) - pos)
)";

// True only when the open, the record and the close all succeed. A file that was opened stays on
// disk after a failed write, so callers remove the path themselves.
bool WriteUndo(PersistentProperties const& set, std::string const& path)
{
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
        return false;
    // The result is kept instead of returned at once, and CLOSE stands first in the && below, so
    // the file is closed even when the record was refused.
    bool const written = PersistentPropertiesUndoWrite(&set, file).Write();
    return file.CLOSE() && written;
}

// False stands both for a file that does not open and for a record that is refused; whatever was
// read before the failure stays in the set.
bool ReadUndo(PersistentProperties& set, std::string const& path)
{
    MFile file;
    if (!file.OPEN_READ(path.c_str()))
        return false;
    return PersistentPropertiesUndoRead(&set, file).Read();
}

TEST(UndoForm, FieldsDecodeWithStructAndReadBack)
{
    PersistentProperties set;
    set.SetProperty<bool>("b", true);
    set.SetProperty<long>("i", -1);
    // Adds a second "i" beside the first instead of replacing it; the value is the largest a
    // signed 32-bit field holds.
    set._AddProperty<long>("i", true) = 2147483647;
    set.SetProperty<unsigned long>("u", 4294967295UL);
    // 0.5 is exact in binary, so the 4-byte float prints as 0.5. The double below is 0.1 because
    // it is not exact: had it passed through a float, Python would print 0.10000000149011612.
    set.SetProperty<float>("f", 0.5f);
    set.SetProperty<double>("d", 0.1);
    set.SetProperty<std::string>("s", "text");
    // Marks the entry as deleted but leaves it in the set: the record still carries "s" with flag
    // 1 and its text, while HasProperty no longer finds it after reading back.
    set.RemoveProperty("s", true);
    PersistentProperties nested;
    nested.SetProperty<long>("x", 3);
    set.SetProperty("n", nested);
    IndexedProperties<PersistentProperties> list;
    list.SetDefault(nested);
    // A new list entry starts with the default's content, which is why both entries decode with x
    // = 3 and the second has y = 4 in addition.
    list.AddProperty();
    list.AddProperty()->SetProperty<long>("y", 4);
    set.SetProperty("l", list);

    std::string const path = TempPath("undo_set.bin");
    ASSERT_TRUE(WriteUndo(set, path));
    std::string decoded;
    ASSERT_EQ(RunPython(kDecodeScript, path, &decoded), 0) << decoded;
    // Entries come out ordered by name, not in the order they were set, and the two "i" entries
    // keep their insertion order. "rest 0" shows that the decoder used up the file, so no trailing
    // bytes follow the last entry.
    EXPECT_EQ(decoded, "b bool 0 1;d double 0 0.1;f float 0 0.5;i integer 0 -1;i integer 0 2147483647;"
                       "l IndexedPropertySets 0 [x integer 0 3|x integer 0 3|x integer 0 3;y integer 0 4];"
                       "n Properties 0 {x integer 0 3};s string 1 text;u unsigned 0 4294967295\nrest 0\n");

    PersistentProperties read;
    read.SetProperty<long>("old", 1); // reading replaces the whole set
    ASSERT_TRUE(ReadUndo(read, path));
    EXPECT_TRUE(read == set);
    EXPECT_FALSE(read.HasProperty("old"));
    EXPECT_FALSE(read.HasProperty("s"));
    std::vector<long const*> integers;
    read.GetProperties<long>("i", integers);
    // ASSERT, because the lines below index both elements.
    ASSERT_EQ(integers.size(), 2u);
    EXPECT_EQ(*integers[0], -1);
    EXPECT_EQ(*integers[1], 2147483647);
    std::remove(path.c_str());
}

TEST(UndoForm, AnEmptySetIsItsCountAlone)
{
    PersistentProperties set;
    std::string const path = TempPath("undo_empty.bin");
    ASSERT_TRUE(WriteUndo(set, path));
    // The four zero bytes are the 32-bit entry count; no header or trailer surrounds the entries.
    EXPECT_EQ(ReadFile(path), std::string(4, '\0'));
    PersistentProperties read;
    EXPECT_TRUE(ReadUndo(read, path));
    EXPECT_TRUE(read.IsEmpty());
    std::remove(path.c_str());
}

// Values that do not fit their fields make the write fail instead of being cut.
struct RefusedCase
{
    char const* probe;
    // Builds the offending set inside the test, so a case holds only the recipe for it.
    std::function<void(PersistentProperties&)> fill;
};

class UndoRefused : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(UndoRefused, WriteReportsFailure)
{
    PersistentProperties set;
    GetParam().fill(set);
    // The probe text names the failing case, as the parameter itself does not print readably.
    EXPECT_FALSE(WriteUndo(set, TempPath("undo_refused.bin"))) << GetParam().probe;
    std::remove(TempPath("undo_refused.bin").c_str());
}

// Each value would look plausible if it were cut to its field: 2^40 + 7 would become 7, -2^31 - 1
// would become 2147483647, 2^32 + 1 would become 1, and a length of 65536 would become 0 in 16
// bits. The literals need a 64-bit long.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoRefused,
    ::testing::Values(
        RefusedCase{"integer 2^40 + 7", [](PersistentProperties& s) { s.SetProperty<long>("a", (1L << 40) + 7); }},
        RefusedCase{"integer below -2^31", [](PersistentProperties& s) { s.SetProperty<long>("a", -2147483649L); }},
        RefusedCase{"unsigned 2^32 + 1",
                    [](PersistentProperties& s) { s.SetProperty<unsigned long>("a", 4294967297UL); }},
        RefusedCase{"string of 65536 bytes",
                    [](PersistentProperties& s) { s.SetProperty<std::string>("a", std::string(65536, 'x')); }},
        RefusedCase{"name of 65536 bytes",
                    [](PersistentProperties& s) { s.SetProperty<long>(std::string(65536, 'n'), 1); }},
        RefusedCase{"nested integer out of range", [](PersistentProperties& s) {
                        // The low 32 bits of 2^33 are all zero, so a cut would store 0. The
                        // failure arises in the inner set and has to reach the caller through the
                        // outer one.
                        s._AddProperty<PersistentProperties>("n", true).SetProperty<long>("a", 1L << 33);
                    }}));

TEST(UndoForm, LongestStringAndLimitsStillFit)
{
    PersistentProperties set;
    // 65535 is the largest length a 16-bit prefix can state, one less than the refused case above;
    // the two integers below sit on the exact edges of their fields in the same way.
    set.SetProperty<std::string>("s", std::string(65535, 'x'));
    set.SetProperty<long>("lo", std::numeric_limits<int>::min());
    set.SetProperty<unsigned long>("hi", 4294967295UL);
    std::string const path = TempPath("undo_limits.bin");
    ASSERT_TRUE(WriteUndo(set, path));
    PersistentProperties read;
    ASSERT_TRUE(ReadUndo(read, path));
    EXPECT_TRUE(read == set);
    std::remove(path.c_str());
}

// Records that are damaged or name an unknown type stop the read with a failure.
struct DamagedCase
{
    char const* probe;
    std::string bytes;
    // Number of whole entries in front of the damage that the set must still hold after the failed
    // read.
    std::size_t entriesKept;
};

// Low byte first, whatever the host's byte order: 60000 is 0xEA60 and gives 60 EA. Bits above the
// sixteenth are dropped, so Le32 splits its value before calling this.
std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// The prefix counts bytes, not characters, and is right only up to 65535 of them.
std::string Text(std::string const& s) { return Le16(static_cast<unsigned>(s.size())) + s; }
std::string IntegerEntry(std::string const& name, unsigned value)
{
    // Name, type name, deleted flag, value: 3 + 9 + 1 + 4 = 17 bytes for a one-letter name. The
    // flag is built by count because a "\0" literal would convert to an empty string.
    return Text(name) + Text("integer") + std::string(1, '\0') + Le32(value);
}

class UndoDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(UndoDamaged, ReadFailsAndKeepsWhatWasRead)
{
    std::string const path = TempPath("undo_damaged.bin");
    WriteFile(path, GetParam().bytes);
    PersistentProperties read;
    EXPECT_FALSE(ReadUndo(read, path)) << GetParam().probe;
    EXPECT_EQ(read.GetNumProperties(), GetParam().entriesKept) << GetParam().probe;
    std::remove(path.c_str());
}

// An unknown type has no known length, so the reader cannot skip it and stops after "a". The huge
// count keeps 0 entries although a whole one follows, so it is refused before any entry is read; a
// count of 2 passes, and only the cut second value fails. The two-byte record gets an explicit
// length because its zero byte would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoDamaged,
    ::testing::Values(
        DamagedCase{"an unknown type", Le32(3) + IntegerEntry("a", 1) + Text("b") + Text("Mystery") + '\0' + "xxxx",
                    1},
        DamagedCase{"a count beyond the data", Le32(0xFFFFFFFFu) + IntegerEntry("a", 1), 0},
        DamagedCase{"a cut value", Le32(2) + IntegerEntry("a", 1) + Text("b") + Text("integer") + '\0' + "xx", 1},
        DamagedCase{"a name longer than the data", Le32(1) + Le16(60000) + "abc", 0},
        DamagedCase{"no count", std::string("\x01\x00", 2), 0},
        DamagedCase{"a list count beyond the data",
                    Le32(1) + Text("l") + Text("IndexedPropertySets") + '\0' + Le32(0) + Le32(0x7FFFFFFF), 0}));

TEST(UndoForm, FileContentsAreRecordedByReferenceAndByValue)
{
    std::string const source = TempPath("undo_source.txt");
    WriteFile(source, "abcdef");
    TrevAM::FileContent content;
    ASSERT_TRUE(content._UpdateContent(source));
    // The copy shares the temporary file, so its reference record must carry the same id as the
    // original's.
    TrevAM::FileContent copy = content;
    TrevAM::FileContent empty;

    std::string const path = TempPath("undo_content.bin");
    {
        // The scope ends the writing before Python opens the same path.
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        // The flag selects the form: true records a registry id, false the bytes themselves.
        ASSERT_TRUE(TrevAM::FileContentWrite(content).Write(file, true));
        ASSERT_TRUE(TrevAM::FileContentWrite(copy).Write(file, true));
        ASSERT_TRUE(TrevAM::FileContentWrite(content).Write(file, false));
        ASSERT_TRUE(TrevAM::FileContentWrite(empty).Write(file, false));
        ASSERT_TRUE(file.CLOSE());
    }
    // The writes above already registered this file; registering it again must give the same id,
    // which the expected text relies on.
    int const id = TrevAM::FileContentRegistry::RegisterTempFile(content.GetTempFile());
    // These records stand one after the other without a count, so the script reads until the data
    // ends.
    std::string const script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
out = []
while pos < len(data):
    fields = []
    for _ in range(2):
        n, = struct.unpack_from('<H', data, pos); pos += 2
        fields.append(data[pos:pos + n].decode()); pos += n
    ref = data[pos]; pos += 1
    if ref:
        i, = struct.unpack_from('<i', data, pos); pos += 4
        out.append('%s,%s,ref,%d' % (fields[0], fields[1], i))
    else:
        n, = struct.unpack_from('<Q', data, pos); pos += 8
        out.append('%s,%s,value,%s' % (fields[0], fields[1], data[pos:pos + n].decode())); pos += n
print(';'.join(out))
)";
    std::string decoded;
    ASSERT_EQ(RunPython(script, path, &decoded), 0) << decoded;
    std::string const name = source.substr(source.rfind('/') + 1);
    std::string const ref = name + ",,ref," + std::to_string(id);
    EXPECT_EQ(decoded, ref + ";" + ref + ";" + name + ",,value,abcdef;,,value,\n");

    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    TrevAM::FileContent first, second, third, fourth;
    ASSERT_TRUE(TrevAM::FileContentRead(first).Read(file));
    ASSERT_TRUE(TrevAM::FileContentRead(second).Read(file));
    ASSERT_TRUE(TrevAM::FileContentRead(third).Read(file));
    ASSERT_TRUE(TrevAM::FileContentRead(fourth).Read(file));
    EXPECT_EQ(first.GetTempFile(), content.GetTempFile()); // shared, not copied
    EXPECT_EQ(second.GetTempFile(), content.GetTempFile());
    ASSERT_TRUE(third.HasEmbeddedContent());
    // By-value bytes land in a temporary file of their own, so the restored content does not
    // depend on the original's file.
    EXPECT_NE(third.GetTempFile(), content.GetTempFile());
    EXPECT_EQ(ReadFile(third.GetTempFile()->GetPath()), "abcdef");
    EXPECT_EQ(third.GetFileName(), name);
    // Empty content written by value has length 0 and still comes back with a temporary file that
    // can be dereferenced.
    EXPECT_EQ(ReadFile(fourth.GetTempFile()->GetPath()), "");
    std::remove(path.c_str());
    std::remove(source.c_str());
}

TEST(UndoForm, AnUnknownRegistryIdGivesNoEmbeddedBytes)
{
    std::string const path = TempPath("undo_unknown_id.bin");
    WriteFile(path, Text("n") + Text("") + std::string(1, '\1') + Le32(0x7FFFFFF0));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    TrevAM::FileContent content;
    // The record is well formed, so the read succeeds; an id the registry does not know costs only
    // the bytes, and the file name is kept.
    EXPECT_TRUE(TrevAM::FileContentRead(content).Read(file));
    EXPECT_FALSE(content.HasEmbeddedContent());
    EXPECT_EQ(content.GetFileName(), "n");
    std::remove(path.c_str());
}

TEST(UndoForm, AByValueRecordIsConsumedEvenWhenItsBytesCannotBeStored)
{
    std::string const path = TempPath("undo_consumed.bin");
    // The braces list single characters, giving the 64-bit length 5 with its low byte first. The
    // by-value record takes 3 + 2 + 1 + 8 + 5 = 19 bytes, so "after" starts at offset 19.
    std::string const record = Text("a") + Text("") + std::string(1, '\0') + std::string{5, 0, 0, 0, 0, 0, 0, 0} +
                               "hello" + IntegerEntry("after", 9);
    WriteFile(path, record);
    {
        // With the folder in place the same bytes read well, so the failure in the second scope
        // comes from the missing folder alone.
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        TrevAM::FileContent content;
        EXPECT_TRUE(TrevAM::FileContentRead(content).Read(file));
        EXPECT_EQ(ReadFile(content.GetTempFile()->GetPath()), "hello");
    }
    {
        // Declared first and so destroyed last, after the content and the file. The record's path
        // has to lie outside the moved folder, or the open below would fail.
        TemporaryFolderAway away;
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        TrevAM::FileContent content;
        EXPECT_FALSE(TrevAM::FileContentRead(content).Read(file)); // the loss is reported
        std::string name;
        EXPECT_TRUE(TrevAM::UndoForm::ReadString(file, name)); // and the next record is readable
        EXPECT_EQ(name, "after");
    }
    std::remove(path.c_str());
}

TEST(UndoForm, ByValueWriteOfUnreadableBytesReportsFailure)
{
    TrevAM::FileContent content;
    content.SetFileName("lost.bin");
    content.CreateTempFile(true); // a path whose file was never written
    std::string const path = TempPath("undo_unreadable.bin");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    // Writing by value has to open the temporary file, which does not exist, and that must show in
    // the result.
    EXPECT_FALSE(TrevAM::FileContentWrite(content).Write(file, false));
    EXPECT_TRUE(TrevAM::FileContentWrite(content).Write(file, true)); // a reference needs no bytes
    file.CLOSE();
    std::remove(path.c_str());
}

} // namespace
