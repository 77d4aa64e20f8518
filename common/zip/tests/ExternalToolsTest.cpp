/*
 * Checks the archive code against independent tools, so that a mistake shared by our own writer
 * and reader does not go unnoticed. Archives from the standard and the Zip64 writer are tested
 * with unzip and listed by python3, and an archive made by python3 is read back and extracted
 * here. Other tests look at raw header bytes, at calls the Zip64 writer must refuse and at entry
 * dates. Tests that need an external tool are skipped when it is not there.
 */
#include "ZipArchiveHelpers.h"
#include "common/zip/Zip64Writer.h"

#include <zlib.h>

namespace
{

using namespace ZipTestSupport;
using TrevSDK::FileIO::Zip::Zip64Writer;

class ExternalToolsTest : public TempFolderTest
{
protected:
    // Writes two entries with the Zip64 writer, one streamed and one added from a file.
    void WriteZip64(std::string const& path, std::string const& streamed, std::string const& added)
    {
        WriteFile(Path("added.src"), added);
        Zip64Writer writer;
        // A failed ASSERT leaves only this helper, not the test that called it. The streamed entry
        // is closed before the next one is added.
        ASSERT_TRUE(writer.OpenArchive(path.c_str(), false));
        ASSERT_TRUE(writer.FileOpenWrite("streamed.txt", -1));
        std::vector<signed char> bytes(streamed.begin(), streamed.end());
        ASSERT_TRUE(writer.FileWriteBuffer(bytes.data(), bytes.size()));
        ASSERT_TRUE(writer.FileCloseWrite());
        ASSERT_TRUE(writer.AddFile(Path("added.src").c_str(), "dir/added.bin", 0, nullptr));
        ASSERT_TRUE(writer.CloseArchive());
    }

    // python3's zipfile lists name, size and CRC-32 of every entry and tests them.
    CommandResult PythonListing(std::string const& path)
    {
        // `testzip` returns the first bad entry's name, or None if all are good. A failed assert
        // ends the script with a non-zero status, which the callers check before comparing the
        // listing.
        std::string const script = R"(
import sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        print(i.filename, i.file_size, '%08x' % zlib.crc32(z.read(i)))
)";
        return RunPython(Path("list.py"), script, {path});
    }
};

std::string _Crc(std::string const& data)
{
    char text[16];
    // Padding to eight lowercase digits matches the script's `%08x`, so a checksum with leading
    // zeros still compares equal as text.
    std::snprintf(text, sizeof(text), "%08lx",
                  crc32(0L, reinterpret_cast<Bytef const*>(data.data()), static_cast<uInt>(data.size())));
    return text;
}

TEST_F(ExternalToolsTest, UnzipTestsStandardAndZip64Archives)
{
    if (!HaveTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    WriteArchive(Path("std.zip"), false,
                 {{"a.txt", TextBytes(10000), -1}, {"b/c.bin", RandomBytes(1000, 4), 0}, {"d/", "", 0}});
    WriteZip64(Path("z64.zip"), TextBytes(50000), RandomBytes(70000, 9));
    for (char const* name : {"std.zip", "z64.zip"})
    {
        CommandResult const result = RunCommand("unzip -t '" + Path(name) + "'");
        EXPECT_EQ(result.status, 0) << name << ": " << result.output;
        EXPECT_NE(result.output.find("No errors detected"), std::string::npos) << result.output;
    }
}

TEST_F(ExternalToolsTest, PythonReadsOurArchives)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    std::string const text = TextBytes(12345);
    std::string const random = RandomBytes(4321, 11);
    // The first name holds an e-acute in UTF-8. Python decodes it that way only if the entry is
    // flagged as UTF-8, so the listing checks the flag as well as the bytes.
    WriteArchive(Path("std.zip"), false, {{"t\xC3\xA9xt.txt", text, 6}, {"r.bin", random, 0}});
    CommandResult result = PythonListing(Path("std.zip"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "t\xC3\xA9xt.txt 12345 " + _Crc(text) + "\nr.bin 4321 " + _Crc(random) + "\n");

    WriteZip64(Path("z64.zip"), text, random);
    result = PythonListing(Path("z64.zip"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output,
              "streamed.txt 12345 " + _Crc(text) + "\ndir/added.bin 4321 " + _Crc(random) + "\n");
}

TEST_F(ExternalToolsTest, Zip64EntriesCarryZip64Records)
{
    WriteZip64(Path("z64.zip"), "small", "data");
    std::string const bytes = ReadFile(Path("z64.zip"));
    // Reads a little-endian 16-bit field. The casts keep bytes from 0x80 up from turning negative
    // where char is signed.
    auto u16 = [&](std::size_t at) { return (unsigned char)bytes[at] | ((unsigned char)bytes[at + 1] << 8); };
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(u16(4), 45) << "version needed for Zip64";
    // A local header has 30 fixed bytes, with the name length at 26 and the extra field's length
    // at 28. For "streamed.txt" the extra field starts at 30 + 12 = 42. At least four bytes must
    // be there to hold a field's id and size, so that is asserted before the id is read.
    std::size_t const extra = 30 + u16(26);
    ASSERT_GE(u16(28), 4);
    EXPECT_EQ(u16(extra), 0x0001) << "Zip64 extended information field";
    ExpectArchiveHolds(Path("z64.zip"), {{"streamed.txt", "small", -1}, {"dir/added.bin", "data", 0}});
}

TEST_F(ExternalToolsTest, ArchivesWrittenByPythonReadBackByteForByte)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    // Entry names and data come from a fixed seed on both sides.
    std::string const script = R"(
import random, sys, zipfile
random.seed(42)
blob = bytes(random.getrandbits(8) for _ in range(70000))
text = (b'line of text ' * 5000)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('stored.bin'), blob, compress_type=zipfile.ZIP_STORED)
    z.writestr('deflated.txt', text, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('\u00fcnic\u00f6de/\u65e5\u672c.txt', b'unicode name', compress_type=zipfile.ZIP_DEFLATED)
    with z.open('forced64.bin', 'w', force_zip64=True) as f:
        f.write(blob)
    z.mkdir('folder') if hasattr(z, 'mkdir') else z.writestr('folder/', b'')
open(sys.argv[2], 'wb').write(blob)
)";
    std::string const path = Path("py.zip");
    CommandResult const made = RunPython(Path("make.py"), script, {path, Path("blob.bin")});
    ASSERT_EQ(made.status, 0) << made.output;
    // The random data is taken from the file the script wrote, as Python's generator is not
    // reproduced here. The text is simply rebuilt: 13 bytes repeated 5000 times, 65000 in all.
    std::string const blob = ReadFile(Path("blob.bin"));
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line of text ";
    // The non-ASCII name is split into two literals because a hex escape takes every hex digit
    // after it: unsplit, the "de" would become part of `\xB6`.
    ExpectArchiveHolds(path, {{"stored.bin", blob, 0},
                              {"deflated.txt", text, -1},
                              {"\xC3\xBCnic\xC3\xB6"
                               "de/\xE6\x97\xA5\xE6\x9C\xAC.txt",
                               "unicode name", -1},
                              {"forced64.bin", blob, -1},
                              {"folder/", "", 0}});

    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    std::vector<std::string> extracted;
    ASSERT_TRUE(archive.ExtractFiles(extracted, Path("out").c_str(), false));
    // The folder entry counts as extracted too, which makes five.
    ASSERT_EQ(extracted.size(), 5u);
    EXPECT_EQ(ReadFile(Path("out/forced64.bin")), blob);
    EXPECT_EQ(ReadFile(Path("out/\xC3\xBCnic\xC3\xB6"
                            "de/\xE6\x97\xA5\xE6\x9C\xAC.txt")),
              "unicode name");
    EXPECT_TRUE(std::filesystem::is_directory(Path("out/folder")));
}

TEST_F(ExternalToolsTest, Zip64WriterRefusesWhatItCannotWrite)
{
    // One writer serves the whole test, so each accepted call after a refusal also shows that the
    // refusal left it usable.
    Zip64Writer writer;
    EXPECT_FALSE(writer.FileOpenWrite("x", -1)) << "no archive open";
    signed char byte = 1;
    EXPECT_FALSE(writer.FileWriteBuffer(&byte, 1));
    EXPECT_FALSE(writer.FileCloseWrite());
    EXPECT_TRUE(writer.CloseArchive()) << "nothing open counts as closed";
    EXPECT_FALSE(writer.OpenArchive(Path("no/such/dir/a.zip").c_str(), false));
    ASSERT_TRUE(writer.OpenArchive(Path("a.zip").c_str(), false));
    EXPECT_FALSE(writer.AddFile(Path("missing").c_str(), "m", -1, nullptr));
    // A ZIP header stores the name length in 16 bits, at most 65535, so 70000 characters cannot be
    // recorded.
    EXPECT_FALSE(writer.FileOpenWrite(std::string(70000, 'n').c_str(), -1));
    // Compression levels end at 9; the next call uses that upper limit and must succeed.
    EXPECT_FALSE(writer.FileOpenWrite("bad level", 12));
    EXPECT_TRUE(writer.FileOpenWrite("ok", 9));
    EXPECT_TRUE(writer.FileWriteBuffer(&byte, 1));
    EXPECT_TRUE(writer.FileCloseWrite());
    // Reopening closes the first archive properly.
    ASSERT_TRUE(writer.OpenArchive(Path("b.zip").c_str(), false));
    ASSERT_TRUE(writer.CloseArchive());
    // Only the accepted entry is expected: the missing file, the long name and the bad level must
    // leave nothing behind. Its content is the single byte of value 1 written above.
    ExpectArchiveHolds(Path("a.zip"), {{"ok", std::string(1, '\x01'), 9}});
    // An archive opened and closed without entries must still be a readable file.
    ExpectArchiveHolds(Path("b.zip"), {});
    EXPECT_TRUE(writer.OpenArchive(Path("c.zip").c_str(), false));
    WriteFile(Path("src"), "s");
    // A password must make the call fail, so that data is not stored unencrypted when the caller
    // asked for protection.
    EXPECT_FALSE(writer.AddFile(Path("src").c_str(), "s", -1, "password")) << "no encryption available";
    EXPECT_FALSE(writer.AddFile(Path("src").c_str(), "", -1, nullptr)) << "no entry name";
    // A file of one byte is added whole.
    EXPECT_TRUE(writer.AddFile(Path("src").c_str(), "one", -1, nullptr));
    ASSERT_TRUE(writer.CloseArchive());
    ExpectArchiveHolds(Path("c.zip"), {{"one", "s", -1}});
}

} // namespace

namespace
{

TEST_F(ExternalToolsTest, EveryEntryIsDatedTheFirstOfJanuary1980)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not available";
    WriteArchive(Path("std.zip"), false, {{"a.txt", TextBytes(100), -1}, {"b/", "", 0}});
    WriteZip64(Path("z64.zip"), "small", "data");
    // `date_time` is a tuple of year, month, day, hour, minute and second, printed here as six
    // numbers.
    std::string const script = R"(
import sys, zipfile
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        for i in z.infolist():
            print(i.filename, *i.date_time)
)";
    CommandResult const result = RunPython(Path("dates.py"), script, {Path("std.zip"), Path("z64.zip")});
    ASSERT_EQ(result.status, 0) << result.output;
    // 1 January 1980 is the earliest date the format can hold. A date field left at zero would
    // show as "1980 0 0", so this also proves that month and day are really written. The lines
    // follow the order of the paths given to the script.
    EXPECT_EQ(result.output, "a.txt 1980 1 1 0 0 0\nb/ 1980 1 1 0 0 0\nstreamed.txt 1980 1 1 0 0 0\n"
                             "dir/added.bin 1980 1 1 0 0 0\n");
}

} // namespace
