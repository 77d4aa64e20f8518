// The tagged binary vector file: header bytes, the layer frame, reopening and the read entry points.

#include "JobFileTestSupport.h"

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/blt/Job.h"
#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/michelin/Job.h"
#include "am/jobfile/ruvo/Job.h"

#include <functional>

using namespace JobFileTest;

namespace
{
// The object is only set up here, not opened, so each test chooses between OpenWrite and OpenRead
// and can also look at the state before either call.
boost::shared_ptr<BinaryFile> NewFile(std::string const& path)
{
    boost::shared_ptr<BinaryFile> file(new BinaryFile());
    file->Name = "test.bin";
    file->Path = path;
    return file;
}
} // namespace

// A tag is a 4-byte id, a 4-byte content size and the content, which may itself consist of tags.
// Tag 10 takes 8 + 18 bytes with its text and tag 11 takes 8 + 16, so header tag 1 has the size 26
// + 24 = 50 and ends at byte 58. The empty layers tag adds its 8 bytes, which makes 66.
TEST(BinaryFile, HeaderWithoutXmlFileTextIsExactlyTagsTenAndEleven)
{
    std::string const path = TrevTest::ScratchPath("header.bin");
    auto file = NewFile(path);
    ASSERT_TRUE(file->OpenWrite());
    EXPECT_TRUE(file->WriteHeader());
    EXPECT_TRUE(file->StartLayers());
    EXPECT_TRUE(file->EndLayers());
    ASSERT_TRUE(file->Close());
    std::string const bytes = TrevTest::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 58u + 8u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 0), 1u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 4), 50u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 8), 10u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 12), 18u);
    EXPECT_EQ(bytes.substr(16, 18), "TrevalisBinaryFile");
    EXPECT_EQ(At<std::uint32_t>(bytes, 34), 11u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 38), 16u);
    // Tag 11 starts at 16 + 18 = 34, so after its id and size the two 8-byte values lie at 42 and
    // 50.
    EXPECT_EQ(At<std::uint64_t>(bytes, 42), 1u);
    EXPECT_EQ(At<std::uint64_t>(bytes, 50), 0u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 58), 2u); // no layers: tag 2 of size 0
    EXPECT_EQ(At<std::uint32_t>(bytes, 62), 0u);
    // Close leaves the size of the whole file here, tag frames included.
    EXPECT_EQ(file->FileCRC.FileSize, 66);
}

// Each machine family's file differs from the generic one only in its header text, which its readers
// take as the file's kind.
TEST(BinaryFile, EachFamilyWritesItsOwnHeaderText)
{
    struct Row
    {
        // A std::function lets each row build another class behind the common base pointer. The
        // pointer comes back without an owner, so the loop puts it into a shared_ptr at once.
        std::function<BinaryFile*()> make;
        std::string text;
    } const rows[] = {
        {[] { return new BinaryFile(); }, "TrevalisBinaryFile"},
        {[] { return new TrevAM::RUVO::BinaryFile(); }, "RUVOBinaryFile"},
        {[] { return new TrevAM::AdditiveIndustries::BinaryFile(); }, "AdditiveIndustriesBinaryFile"},
        {[] { return new TrevAM::BLT::BinaryFile(); }, "BLTBinaryFile"},
        {[] { return new TrevAM::InternalSLA::BinaryFile(); }, "InternalSLABinaryFile"},
        {[] { return new TrevAM::Michelin::BinaryFile(); }, "MichelinBinaryFile"},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.text);
        std::string const path = TrevTest::ScratchPath("family.bin");
        boost::shared_ptr<BinaryFile> file(row.make());
        file->Name = "family.bin";
        file->Path = path;
        // All rows write to one path, so a run has to replace the file of the row before. Bytes
        // left over from a longer header text would break the size check.
        file->StartWriteRun();
        ASSERT_TRUE(file->OpenWrite());
        EXPECT_TRUE(file->WriteHeader());
        ASSERT_TRUE(file->Close());
        std::string const bytes = TrevTest::ReadBytes(path);
        std::uint32_t const n = std::uint32_t(row.text.size());
        // This adds the frame of tag 1, the frame of tag 10, the text, the frame of tag 11 and its
        // 16 bytes. For RUVOBinaryFile n is 14, which gives 54 bytes in all, a header size of 46
        // and tag 11 at byte 30.
        ASSERT_EQ(bytes.size(), 8u + 8u + n + 8u + 16u);
        EXPECT_EQ(At<std::uint32_t>(bytes, 0), 1u);
        EXPECT_EQ(At<std::uint32_t>(bytes, 4), 8u + n + 8u + 16u);
        EXPECT_EQ(At<std::uint32_t>(bytes, 8), 10u);
        EXPECT_EQ(At<std::uint32_t>(bytes, 12), n);
        EXPECT_EQ(bytes.substr(16, n), row.text);
        EXPECT_EQ(At<std::uint32_t>(bytes, 16 + n), 11u);
        // The object that wrote the file reads it back, so each class has to accept its own header
        // text.
        ASSERT_TRUE(file->OpenRead());
        EXPECT_TRUE(file->ReadHeader());
    }
}

TEST(BinaryFile, LayerWithoutBlocksHoldsOnlyItsZ)
{
    std::string const path = TrevTest::ScratchPath("layer.bin");
    auto file = NewFile(path);
    // The text has 12 characters, so tag 12 adds 8 + 12 bytes to the usual 50. The header size
    // becomes 70 and the layers tag starts at byte 78.
    file->XmlFile = "/some/folder";
    ASSERT_TRUE(file->OpenWrite());
    file->WriteHeader();
    file->StartLayers();
    file->StartLayer();
    file->WriteLayerZ(0.25f);
    file->EndLayer();
    file->EndLayers();
    ASSERT_TRUE(file->Close());
    std::string const bytes = TrevTest::ReadBytes(path);
    std::uint32_t const headerSize = At<std::uint32_t>(bytes, 4);
    EXPECT_EQ(headerSize, 50u + 8u + 12u); // tag 12 with the folder text
    std::size_t const layers = 8 + headerSize;
    // A size leaves out the tag's own 8-byte frame. Tag 210 with its 4-byte float is 12 bytes
    // long, which is the size of layer tag 21; that layer with its frame is 20 bytes long, which
    // is the size of tag 2.
    EXPECT_EQ(At<std::uint32_t>(bytes, layers + 4), 20u);
    EXPECT_EQ(At<std::uint32_t>(bytes, layers + 8), 21u);
    EXPECT_EQ(At<std::uint32_t>(bytes, layers + 12), 12u);
    EXPECT_EQ(At<std::uint32_t>(bytes, layers + 16), 210u);
    EXPECT_EQ(At<float>(bytes, layers + 24), 0.25f);
}

// A tag's size is settled only when the tag ends, so EndLayer and EndLayers have to go back to
// size fields that were written before the first Close. It must be the same object that goes on,
// since it has to know which tags are still open.
TEST(BinaryFile, SizesOfTagsOpenAcrossACloseArePatched)
{
    std::string const path = TrevTest::ScratchPath("reopen.bin");
    auto file = NewFile(path);
    ASSERT_TRUE(file->OpenWrite());
    file->WriteHeader();
    file->StartLayers();
    file->StartLayer();
    file->WriteLayerZ(1.0f);
    ASSERT_TRUE(file->Close());
    ASSERT_TRUE(file->OpenWrite()); // continues at the end, not from scratch
    file->EndLayer();
    file->EndLayers();
    ASSERT_TRUE(file->Close());
    std::string const bytes = TrevTest::ReadBytes(path);
    // The header's 58 bytes are followed by the frame of tag 2 at 58 and the layer's frame at 66,
    // so the two patched sizes lie at 62 and 70.
    ASSERT_EQ(bytes.size(), 58u + 8u + 20u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 62), 20u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 70), 12u);
}

TEST(BinaryFile, WritingAgainReplacesTheOldFileInsteadOfExtendingIt)
{
    std::string const path = TrevTest::ScratchPath("again.bin");
    // The second run uses a new object on the same path. If it extended the old file, the size
    // would be 116 instead of 58.
    for (int run = 0; run < 2; ++run)
    {
        auto file = NewFile(path);
        file->StartWriteRun();
        ASSERT_TRUE(file->OpenWrite());
        file->WriteHeader();
        ASSERT_TRUE(file->Close());
    }
    EXPECT_EQ(TrevTest::ReadBytes(path).size(), 58u);
}

TEST(BinaryFile, CloseOfANeverOpenedFileFailsAndKeepsNoSize)
{
    auto file = NewFile(TrevTest::ScratchPath("never.bin"));
    EXPECT_FALSE(file->Close());
    // A size of -1 keeps this case apart from a file that was closed with no bytes in it.
    EXPECT_EQ(file->FileCRC.FileSize, -1);
}

// OpenWrite does not create the folders above the file. The failure stays readable through
// HasFailed after the call has returned.
TEST(BinaryFile, OpeningInAMissingFolderFails)
{
    auto file = NewFile(TrevTest::ScratchPath("nofolder") + "/x/y.bin");
    EXPECT_FALSE(file->OpenWrite());
    EXPECT_TRUE(file->HasFailed());
    EXPECT_FALSE(file->OpenRead());
}

struct HeaderRow
{
    char const* what;
    // This is the complete content of the file, so a row can also be shorter than a single tag
    // frame.
    std::string bytes;
    bool header;
};

class ReadHeaderTable : public ::testing::TestWithParam<HeaderRow>
{
};

// OpenRead has to succeed for each row, even for the empty file; judging the content is left to
// ReadHeader.
TEST_P(ReadHeaderTable, AcceptsOnlyAHeaderTagThatFits)
{
    std::string const path = TrevTest::ScratchPath("read.bin");
    TrevTest::WriteBytes(path, GetParam().bytes);
    auto file = NewFile(path);
    ASSERT_TRUE(file->OpenRead());
    EXPECT_EQ(file->ReadHeader(), GetParam().header) << GetParam().what;
}

// The size is passed apart from the content and is not compared with it, so a caller can claim
// more bytes than really follow.
std::string Tag(std::uint32_t id, std::uint32_t size, std::string const& content = std::string())
{
    std::string bytes(8, '\0');
    Put(bytes, 0, id);
    Put(bytes, 4, size);
    return bytes + content;
}

// Seven bytes are one short of a tag frame, while tag 1 of size 0 already passes as a header.
// Tag(1, 100, "abc") claims to end at byte 108 in a file of 11 bytes. The names use the index
// because a test name may not contain the spaces of the descriptions.
INSTANTIATE_TEST_SUITE_P(BinaryFile, ReadHeaderTable,
                         ::testing::Values(HeaderRow{"empty file", "", false},
                                           HeaderRow{"seven bytes", std::string(7, '\1'), false},
                                           HeaderRow{"tag 2 first", Tag(2, 0), false},
                                           HeaderRow{"empty header tag", Tag(1, 0), true},
                                           HeaderRow{"header longer than the file", Tag(1, 100, "abc"),
                                                     false},
                                           HeaderRow{"header and layers", Tag(1, 2, "ab") + Tag(2, 0), true}),
                         [](auto const& info) { return "Row" + std::to_string(info.index); });

namespace
{
// Records the ids it is shown and reads nothing.
struct IdRecorder : IBinaryFileTagHandler
{
    std::vector<unsigned> ids;
    std::vector<std::size_t> depths;
    // The result is true for every tag, so a false from ParseData can come only from the walk
    // itself. As the content is left unread, the walk has to skip it on its own.
    bool HandleTag(BinaryFileTagRead const& tag, std::vector<unsigned int> const& path) override
    {
        ids.push_back(tag.GetID());
        depths.push_back(path.size());
        return true;
    }
};
} // namespace

TEST(BinaryFile, WalkStaysInsideItsParentAndRefusesAChildThatOutgrowsIt)
{
    std::string const path = TrevTest::ScratchPath("walk.bin");
    // The two children take 10 + 8 = 18 bytes, so tag 1 ends at byte 26. Tag 9 starts there and
    // must not be shown.
    std::string const inner = Tag(5, 2, "xy") + Tag(6, 0);
    TrevTest::WriteBytes(path, Tag(1, std::uint32_t(inner.size()), inner) + Tag(9, 0));
    auto file = NewFile(path);
    ASSERT_TRUE(file->OpenRead());
    {
        // The file size is the bound for the outermost tag. The surrounding block ends this
        // object's life before the position is checked.
        BinaryFileTagRead top(file.get(), file->_Size());
        ASSERT_TRUE(top.IsValid());
        IdRecorder recorder;
        EXPECT_TRUE(top.ParseData(&recorder, {}));
        EXPECT_EQ(recorder.ids, (std::vector<unsigned>{5, 6}));
        // The walk is started with an empty path, and one entry has been added by the time a child
        // is shown.
        EXPECT_EQ(recorder.depths, (std::vector<std::size_t>{1, 1}));
    }
    EXPECT_EQ(file->_Tell(), 8 + std::int64_t(inner.size())); // after the tag, whatever was read

    // The child claims to end at 8 + 8 + 50 = 66. That is inside the file of 118 bytes but beyond
    // its parent's end at 18. Without the 100 extra bytes a check against the file size alone
    // would refuse it too, and the parent's bound would go untested.
    std::string const bad = Tag(5, 50, "xy");
    TrevTest::WriteBytes(path, Tag(1, std::uint32_t(bad.size()), bad) + std::string(100, '\0'));
    ASSERT_TRUE(file->OpenRead());
    BinaryFileTagRead top(file.get(), file->_Size());
    IdRecorder recorder;
    EXPECT_FALSE(top.ParseData(&recorder, {}));
    // The child is refused before the handler gets to see it.
    EXPECT_TRUE(recorder.ids.empty());
}

TEST(BinaryFile, TheEarliestOpenedFilesCloseFirstBeyondTheLimit)
{
    std::string const folder = JobFolder("limit");
    std::vector<boost::shared_ptr<BinaryFile>> files;
    // 102 files are one more than may be open for writing at once, so opening the last one closes
    // file 0.
    for (int i = 0; i < 102; ++i)
    {
        files.push_back(NewFile(folder + "/f" + std::to_string(i) + ".bin"));
        ASSERT_TRUE(files.back()->OpenWrite());
        files.back()->WriteHeader();
    }
    EXPECT_EQ(GetNumOpenWriteFiles(), 101u);
    EXPECT_FALSE(files[0]->IsOpen());
    EXPECT_TRUE(files[1]->IsOpen());
    EXPECT_TRUE(files[101]->IsOpen());
    // If this call moved file 1 to the end of the order, the next opening would close file 2
    // instead.
    ASSERT_TRUE(files[1]->OpenWrite()); // open already: keeps its place
    ASSERT_TRUE(files[0]->OpenWrite()); // reopened: the next earliest (1) makes room
    EXPECT_FALSE(files[1]->IsOpen());
    EXPECT_TRUE(files[2]->IsOpen());
    // The Z tag takes 12 bytes. Had the reopening started the file afresh, only these 12 would be
    // left at the end instead of 70.
    files[0]->WriteLayerZ(1.0f);
    for (auto const& file : files)
        if (file->IsOpen())
            file->Close();
    EXPECT_EQ(GetNumOpenWriteFiles(), 0u);
    // The reopened file continued after its header.
    EXPECT_EQ(TrevTest::ReadBytes(folder + "/f0.bin").size(), 58u + 12u);
}

TEST(BinaryFile, AFileClosedForRoomTakesItsLayerInMemoryAndReopensOnlyToHandItOver)
{
    std::string const folder = JobFolder("behind");
    std::vector<boost::shared_ptr<BinaryFile>> files;
    for (int i = 0; i < 102; ++i)
    {
        files.push_back(NewFile(folder + "/f" + std::to_string(i) + ".bin"));
        ASSERT_TRUE(files.back()->OpenWrite());
        files.back()->WriteHeader();
        // Tag 2 stays open in each file, so file 0 is closed for room while the size of that tag
        // is still unsettled.
        files.back()->StartLayers();
    }
    BinaryFile& file = *files[0];
    // Being closed for room is not the same as Close: IsOpen turns false, but the file still
    // counts as being written, so the test goes on writing without calling OpenWrite.
    ASSERT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.IsOpenForWriting());
    // A small layer waits in memory: no opening, so no other file is closed for it.
    EXPECT_TRUE(file.StartLayer());
    EXPECT_TRUE(file.WriteLayerZ(2.0f));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(files[1]->IsOpen());
    // A layer larger than the write-behind buffer is handed over on the way, and its size, now in the
    // file, is patched there.
    constexpr int kValues = 40000;
    // These are 160,000 bytes of plain values without a frame of their own, so they count as
    // content of the layer that is open.
    for (int k = 0; k < kValues; ++k)
        ASSERT_TRUE(file._WriteF32(float(k)));
    EXPECT_TRUE(file.IsOpen());
    // Reopening file 0 needs a place, and file 1 is now the one that was opened earliest.
    EXPECT_FALSE(files[1]->IsOpen());
    EXPECT_LE(GetNumOpenWriteFiles(), 101u);
    EXPECT_TRUE(file.EndLayer());
    EXPECT_TRUE(file.EndLayers());
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpenForWriting());

    std::string const bytes = TrevTest::ReadBytes(folder + "/f0.bin");
    // The Z tag's 12 bytes and the values make 160,012, the size of the layer tag. Tag 2 also
    // holds the layer's frame and has 160,020, and the whole file comes to 160,086 bytes.
    std::size_t const layerContent = 12 + 4 * std::size_t(kValues);
    ASSERT_EQ(bytes.size(), 58 + 8 + 8 + layerContent);
    EXPECT_EQ(file.FileCRC.FileSize, std::int64_t(bytes.size()));
    EXPECT_EQ(At<std::uint32_t>(bytes, 58), 2u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 62), 8 + layerContent);
    EXPECT_EQ(At<std::uint32_t>(bytes, 66), 21u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 70), layerContent);
    // The Z tag starts at byte 74, so its value lies at 82 and the first plain value at 86.
    EXPECT_EQ(At<float>(bytes, 82), 2.0f);
    EXPECT_EQ(At<float>(bytes, 86), 0.0f);
    EXPECT_EQ(At<float>(bytes, bytes.size() - 4), float(kValues - 1));
    // The loop also reaches file 0, which is closed already, so the results of Close are not
    // checked here.
    for (auto const& other : files)
        other->Close();
    EXPECT_EQ(GetNumOpenWriteFiles(), 0u);
    // The files closed for room got their layers' frame all the same.
    EXPECT_EQ(TrevTest::ReadBytes(folder + "/f1.bin").size(), 58u + 8u);
}

// The write-behind hands its bytes over in whole pages and keeps the rest, also across a close for room.
// Bytes written again before, across and after the point handed over so far all land where they belong.
TEST(BinaryFile, BytesWrittenAgainAroundTheHandedOverPartLandInPlace)
{
    std::string const folder = JobFolder("pages");
    auto const file = NewFile(folder + "/f.bin");
    ASSERT_TRUE(file->OpenWrite());
    std::string expected;
    // The letters depend on the position and repeat every 23 bytes, which does not divide a page.
    // A page of 4,096 bytes written one page off is shifted by 4,096 mod 23 = 2 letters and shows
    // up in the final comparison. A failing ASSERT_TRUE leaves only the lambda, not the test.
    auto const append = [&](std::size_t n) {
        for (std::size_t k = 0; k < n; k += 1000)
        {
            std::string chunk(std::min<std::size_t>(1000, n - k), '\0');
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = static_cast<char>('a' + (expected.size() + i) % 23);
            ASSERT_TRUE(file->_Write(chunk.data(), chunk.size()));
            expected += chunk;
        }
    };
    // The expected text gets the same change as the file. The last seek goes back to the end,
    // because append writes at the current position and would otherwise overwrite what follows.
    auto const writeAt = [&](long long position, std::string const& text) {
        ASSERT_TRUE(file->_Seek(position));
        ASSERT_TRUE(file->_Write(text.data(), text.size()));
        expected.replace(std::size_t(position), text.size(), text);
        ASSERT_TRUE(file->_Seek(static_cast<long long>(expected.size())));
    };
    // 66,000 bytes: the first 65,536 (16 pages) are handed over, 464 wait. Written again: at the start,
    // just before the handed-over end, across it, among the waiting bytes and at the end.
    append(66000);
    // The write at 65,532 has 4 bytes before the handed-over end at 65,536 and 4 after it, so its
    // two halves belong to different places. The one at 65,992 ends exactly at 66,000 and does not
    // lengthen the file.
    for (long long position : {0LL, 65000LL, 65532LL, 65600LL, 65992LL})
        writeAt(position, "12345678");

    // Closed to make room for others: the waiting bytes stay waiting, and so do the next.
    std::vector<boost::shared_ptr<BinaryFile>> others;
    // Together with the file under test these make 102, so the last opening closes it as the
    // earliest.
    for (int i = 0; i < 101; ++i)
    {
        others.push_back(NewFile(folder + "/o" + std::to_string(i) + ".bin"));
        ASSERT_TRUE(others.back()->OpenWrite());
    }
    ASSERT_FALSE(file->IsOpen());
    // 70,000 more: the bytes up to 126,976 are handed over on the way (the page boundary below the
    // 130,000 written by then), 9,024 wait.
    append(70000);
    // Position 65,534 crosses the former handover point, which by now lies within the part handed
    // over. Position 126,972 crosses the new one at 31 pages of 4,096 bytes, again with 4 bytes on
    // either side.
    for (long long position : {4LL, 65534LL, 126972LL, 127100LL, 135992LL})
        writeAt(position, "abcdefgh");
    ASSERT_TRUE(file->Close());
    for (auto const& other : others)
        other->Close();
    EXPECT_EQ(TrevTest::ReadBytes(folder + "/f.bin"), expected);
    EXPECT_EQ(file->FileCRC.FileSize, static_cast<std::int64_t>(expected.size()));
}

TEST(BinaryFile, ARecordReadFromMemoryTakesOnlyAHeaderTagAndEndsAfterIt)
{
    // A record taken from a file apart from it is parsed from memory; the header check is the same there.
    std::string header = Tag(1, 3, "abc") + Tag(2, 0);
    std::string layers = Tag(2, 3, "abc") + Tag(1, 0);
    BinaryFile file;
    // Tag 2 comes first and a tag 1 follows it. Only the first tag counts; ReadHeader does not
    // search on for a header.
    ASSERT_TRUE(file.OpenReadInMemory(reinterpret_cast<unsigned char*>(layers.data()), layers.size()));
    EXPECT_FALSE(file.ReadHeader());
    // The same object takes the second record without a Close in between, and the refused header
    // before must not affect it.
    ASSERT_TRUE(file.OpenReadInMemory(reinterpret_cast<unsigned char*>(header.data()), header.size()));
    EXPECT_TRUE(file.ReadHeader());
    EXPECT_EQ(file._Tell(), 11); // after the header tag's content
}

// Tag 6 comes last and has 3 bytes that the recorder leaves unread. A walk that stopped behind its
// frame would stand at byte 24 instead of 8 + 19 = 27.
TEST(BinaryFile, AWalkThatIgnoresTheLastChildEndsAfterItsContent)
{
    std::string const path = TrevTest::ScratchPath("ignored.bin");
    std::string const inner = Tag(5, 0) + Tag(6, 3, "xyz");
    TrevTest::WriteBytes(path, Tag(1, std::uint32_t(inner.size()), inner) + Tag(9, 0));
    auto file = NewFile(path);
    ASSERT_TRUE(file->OpenRead());
    {
        BinaryFileTagRead top(file.get(), file->_Size());
        IdRecorder recorder;
        EXPECT_TRUE(top.ParseData(&recorder, {}));
        EXPECT_EQ(recorder.ids, (std::vector<unsigned>{5, 6}));
        EXPECT_EQ(file->_Tell(), 8 + std::int64_t(inner.size()));
    }
    // The end of the tag object must not move the position once more, so that tag 9 at byte 27 is
    // the next to be read.
    EXPECT_EQ(file->_Tell(), 8 + std::int64_t(inner.size()));
}
