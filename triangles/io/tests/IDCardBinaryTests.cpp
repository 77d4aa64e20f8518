// The binary identity-card record and history block, and the "RevisionInfo" plugin section.
#include "NativeFileSupport.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MIDCard.h"
#include "triangles/data/persistence/MRevDatabase.h"
#include "triangles/data/persistence/MStlIDCard.h"
#include "triangles/io/native/MStlRevisionFileIO.h"

#include <gtest/gtest.h>

using namespace NativeTest;
using namespace MStlRevisionSystem;

namespace
{

bool WriteCard(std::string const& path, MIDCard& card, bool withHistory)
{
    MFile file;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // that returns void.
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    bool const ok = MIDCardBinaryDumper(card, &file, withHistory).Write();
    // CLOSE comes first so that the file is closed even when the dump failed; both must succeed.
    return file.CLOSE() && ok;
}

bool ReadCard(std::string const& path, MIDCard& card, bool withHistory)
{
    MFile file;
    EXPECT_TRUE(file.OPEN_READ(path.c_str()));
    return MIDCardBinaryDumper(card, &file, withHistory).Read();
}

// Each revision is unique, so what one test records in the shared MRevDatabase does not show up
// under another test's revision.
MRevGuid NewRevision(std::int64_t number)
{
    MRevGuid revision;
    revision.MakeUnique();
    revision.SetNumber(number);
    return revision;
}

} // namespace

// The fixed layout adds up to 114 bytes: version 4, counter 4, text length 8, global id 38, number
// 4, text length 8, revision 38, two flags, committed id 4 and parent count 4.
TEST(IDCardBinary, CardWithoutParentsOrHistoryIs114BytesThatPythonDecodes)
{
    MIDCard card(true);
    MRevGuid const revision = NewRevision(7);
    card.SetRevision(revision, true, false);
    // The committed state comes from the database, not from the card, so it has to be recorded
    // before the card is written. It appears in the file as flag 1 and id 42.
    MRevDatabase::SetCommitted(revision, 42);
    std::string const path = ScratchPath("card.bin");
    ASSERT_TRUE(WriteCard(path, card, false));
    EXPECT_EQ(ReadBytes(path).size(), 114u);

    // A decoder that shares no code with the dumper, so an error made alike in Write and Read
    // cannot hide. The "<" formats mean little-endian without padding, which matters for the id at
    // offset 106, right after two one-byte flags.
    CommandResult const check = RunPython(R"(
import struct, sys, uuid
data = open(sys.argv[1], 'rb').read()
assert len(data) == 114, len(data)
version, counter, n = struct.unpack_from('<iIQ', data, 0)
assert (version, counter, n) == (1, 0, 38)
gid = data[16:54].decode()
number, n2 = struct.unpack_from('<IQ', data, 54)
rev = data[66:104].decode()
valid, committed, cid, parents = struct.unpack_from('<??II', data, 104)
for text in (gid, rev):
    assert text.startswith('{') and text.endswith('}') and text == text.upper()
    uuid.UUID(text)
print(gid, number, rev, int(valid), int(committed), cid, parents)
)",
                                          path);
    ASSERT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output,
              card.GetGlobalID().GetString(true) + " 7 " + revision.GetString(true) + " 1 1 42 0\n");

    MIDCard back(true);
    ASSERT_TRUE(ReadCard(path, back, false));
    EXPECT_EQ(back.GetGlobalID(), card.GetGlobalID());
    EXPECT_EQ(back.GetRevisionWithoutUpdate(), revision);
    EXPECT_EQ(back.GetRevisionWithoutUpdate().GetNumber(), 7);
    EXPECT_TRUE(back.IsRevisionValid());
}

TEST(IDCardBinary, HistoryAndNestedParentsRoundTripAndReplaceExistingParents)
{
    MIDCard card(true);
    card.GetHistory()._AddMilestoneEx("key", "header", "comment", 1700000000, "user", "host", "app", MGuid());
    MIDCard* parent = card._AddParentIDCard();
    parent->GetHistory()._AddMilestoneEx("k2", "h2", "", 5, "", "", "", MGuid());
    MIDCard* grandParent = parent->_AddParentIDCard();
    // The negative number tests the width of the field: it takes four bytes in the file, so -1 is
    // stored as FF FF FF FF and must be widened with its sign. Otherwise 4294967295 would come
    // back.
    MRevGuid const uncommitted = NewRevision(-1);
    grandParent->SetRevision(uncommitted, false, false);
    std::string const path = ScratchPath("nested.bin");
    ASSERT_TRUE(WriteCard(path, card, true));

    MIDCard back(true);
    // Two parents are put in before the read, so the single parent found afterwards proves
    // replacement; appending would give three.
    back._AddParentIDCard();
    back._AddParentIDCard();
    ASSERT_TRUE(ReadCard(path, back, true));
    ASSERT_EQ(back.GetHistory().GetMilestones().size(), 1u);
    MHistory::Milestone const& m = *back.GetHistory().GetMilestones()[0];
    EXPECT_EQ(m.m_key, "key");
    EXPECT_EQ(m.m_comment, "comment");
    EXPECT_EQ(m.GetTimestamp(), 1700000000);
    EXPECT_EQ(m.m_application, "app");
    ASSERT_EQ(back.GetParentIDCards().size(), 1u);
    MIDCard const& p = *back.GetParentIDCards().front();
    EXPECT_EQ(p.GetGlobalID(), parent->GetGlobalID());
    ASSERT_EQ(p.GetHistory().GetMilestones().size(), 1u);
    EXPECT_EQ(p.GetHistory().GetMilestones()[0]->m_header, "h2");
    ASSERT_EQ(p.GetParentIDCards().size(), 1u);
    EXPECT_EQ(p.GetParentIDCards().front()->GetRevisionWithoutUpdate(), uncommitted);
    EXPECT_EQ(p.GetParentIDCards().front()->GetRevisionWithoutUpdate().GetNumber(), -1);
    // The uncommitted revision was written as not committed and nothing was recorded on reading.
    EXPECT_FALSE(MRevDatabase::IsCommitted(uncommitted));

    // A card without parents in the file leaves the reader's card without parents.
    MIDCard lone(true);
    ASSERT_TRUE(WriteCard(path, lone, false));
    // The card still holds the parent from the first read, so an empty list shows that a stored
    // count of zero clears it.
    ASSERT_TRUE(ReadCard(path, back, false));
    EXPECT_TRUE(back.GetParentIDCards().empty());
}

// A revision that is not valid and not committed: its flags as written and read back; a parent keeps its
// history in a record written without one; a history read replaces the one the card had.
TEST(IDCardBinary, FlagsOfAnUncommittedRevisionAndHistoriesOfParentsAndReaders)
{
    MIDCard card(true);
    MRevGuid const revision = NewRevision(3);
    card.SetRevision(revision, false, false);
    MIDCard* parent = card._AddParentIDCard();
    // The length is passed explicitly because a plain literal would end at the zero byte. All
    // seven characters, "pk", the zero and "rest", go into the history.
    parent->GetHistory()._AddMilestoneEx(std::string("pk\0rest", 7), "ph", "pc", 9, "pu", "pm", "pa",
                                         MGuid());
    std::string const path = ScratchPath("uncommitted.bin");
    ASSERT_TRUE(WriteCard(path, card, false));
    std::string const bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 114u);
    // Offset 104 is the valid flag, 105 the committed flag and 106 to 109 the committed id.
    EXPECT_EQ(bytes.substr(104, 6), std::string("\x00\x00\x00\x00\x00\x00", 6))
        << "valid, committed, committed id";
    // With both flags zero, a swapped order would go unnoticed. A valid but uncommitted revision
    // gives 01 00 and settles which comes first.
    MIDCard valid(true);
    valid.SetRevision(NewRevision(4), true, false);
    std::string const validPath = ScratchPath("valid_uncommitted.bin");
    ASSERT_TRUE(WriteCard(validPath, valid, false));
    EXPECT_EQ(ReadBytes(validPath).substr(104, 2), std::string("\x01\x00", 2)) << "valid, not committed";

    MIDCard back(true);
    // This entry stays on the card through the first read, which asks for no history, so that the
    // later read has something to replace.
    back.GetHistory()._AddMilestoneEx("old", "", "", 1, "", "", "", MGuid());
    ASSERT_TRUE(ReadCard(path, back, false));
    EXPECT_FALSE(back.IsRevisionValid());
    EXPECT_FALSE(MRevDatabase::IsCommitted(revision));
    ASSERT_EQ(back.GetParentIDCards().size(), 1u);
    MHistory const& history = back.GetParentIDCards().front()->GetHistory();
    ASSERT_EQ(history.GetMilestones().size(), 1u);
    EXPECT_EQ(history.GetMilestones()[0]->m_key, "pk") << "a text read ends at its first zero byte";
    // The fields after the shortened key are still right, so the reader consumed all seven stored
    // bytes and only cut the text.
    EXPECT_EQ(history.GetMilestones()[0]->m_user, "pu");
    EXPECT_EQ(history.GetMilestones()[0]->m_computer, "pm");

    // Read with its history, the card's own history is the file's alone.
    std::string const withHistory = ScratchPath("with_history.bin");
    card.GetHistory()._AddMilestoneEx("new", "", "", 2, "", "", "", MGuid());
    ASSERT_TRUE(WriteCard(withHistory, card, true));
    ASSERT_TRUE(ReadCard(withHistory, back, true));
    // Appending would leave two entries here, "old" and "new".
    ASSERT_EQ(back.GetHistory().GetMilestones().size(), 1u);
    EXPECT_EQ(back.GetHistory().GetMilestones()[0]->m_key, "new");
}

TEST(IDCardBinary, EmptyHistoryIsTheEightByteCount)
{
    MHistory history;
    std::string const path = ScratchPath("history.bin");
    MFile file;
    ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
    ASSERT_TRUE(WriteHistory(history, &file));
    // Closed before ReadBytes opens the same path, so that the bytes written are on disk.
    file.CLOSE();
    EXPECT_EQ(ReadBytes(path), std::string(8, '\0'));
}

// Each row damages one field of a good record and leaves the bytes before it intact, so Read gets
// as far as that field before it must fail.
TEST(IDCardBinary, DamagedRecordsMakeReadFalse)
{
    MIDCard card(true);
    card._AddParentIDCard();
    std::string const path = ScratchPath("damaged.bin");
    ASSERT_TRUE(WriteCard(path, card, false));
    std::string const good = ReadBytes(path);
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<char const*>(&v), 4); };
    std::string badGuid = good;
    // The first text starts at offset 16 with its brace, so the four letters replace hex digits.
    // The length stays 38, and only parsing the GUID can fail.
    badGuid.replace(17, 4, "ZZZZ");
    // The parent count is at offset 110. The record ends right after it while claiming 4294967295
    // parents, so the count must not be believed.
    std::string hugeParents = good.substr(0, 110) + u32(0xFFFFFFFFu);
    // The length at offset 8 becomes 2^48 - 1, stored with the low byte first, far more than the
    // file holds.
    std::string hugeString =
        good.substr(0, 8) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00", 8) + good.substr(16);
    struct Row
    {
        char const* what;
        std::string bytes;
    };
    for (Row const& row :
         {Row{"short read", good.substr(0, good.size() - 3)}, Row{"unparsable GUID", badGuid},
          Row{"parent count beyond the file", hugeParents}, Row{"string length beyond the file", hugeString}})
    {
        WriteBytes(path, row.bytes);
        MIDCard back(true);
        EXPECT_FALSE(ReadCard(path, back, false)) << row.what;
    }

    // Parents nested deeper than the stated depth are refused.
    MIDCard deep(true);
    MIDCard* level = &deep;
    // The bound is inclusive, so the chain is one parent deeper than MaxParentDepth. Writing it
    // succeeds below; the limit acts on reading.
    for (unsigned i = 0; i <= MIDCardBinaryDumper::MaxParentDepth; ++i)
        level = level->_AddParentIDCard();
    ASSERT_TRUE(WriteCard(path, deep, false));
    MIDCard back(true);
    EXPECT_FALSE(ReadCard(path, back, false));
}

TEST(IDCardBinary, RevisionPluginGivesTheLoadedMeshTheSavedCard)
{
    MStlBase mesh;
    MGlobalGuid const id = GetIDCard(mesh)->GetGlobalID();
    std::string const path = ScratchPath("revision.bin");
    MStlFileIO io;
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        io.SetFile(file);
        MRevisionFileIO* plugin = nullptr;
        for (MStlFileIOPlugin* p : MStlFileIOPlugin::GetPlugins())
            if (p->GetTypeString() == "RevisionInfo")
                plugin = static_cast<MRevisionFileIO*>(p);
        // Without a registered plugin of that type the pointer stays null, and the test stops
        // before it is used.
        ASSERT_NE(plugin, nullptr);
        plugin->SavePlugin(mesh, io);
        file.CLOSE();
    }
    // The same size as a bare card record: the section adds no frame of its own here, and neither
    // history nor parents.
    EXPECT_EQ(ReadBytes(path).size(), 114u);
    MStlBase loaded;
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(path.c_str()));
    io.SetFile(in);
    for (MStlFileIOPlugin* p : MStlFileIOPlugin::GetPlugins())
        if (p->GetTypeString() == "RevisionInfo")
            p->LoadPlugin(loaded, io);
    EXPECT_EQ(GetIDCard(loaded)->GetGlobalID(), id);
    // Ids can compare equal while their serials differ. The loaded card takes over the saved id
    // but keeps a serial apart from the one of the card still in memory.
    EXPECT_NE(GetIDCard(loaded)->GetGlobalID().GetSerial(), id.GetSerial());

    // The section holds the card without its history but with its parents.
    MIDCard* parent = GetIDCard(mesh)->_AddParentIDCard();
    MGlobalGuid const parentId = parent->GetGlobalID();
    std::string const withParent = ScratchPath("revision_parent.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(withParent.c_str()));
        io.SetFile(file);
        for (MStlFileIOPlugin* p : MStlFileIOPlugin::GetPlugins())
            if (p->GetTypeString() == "RevisionInfo")
                p->SavePlugin(mesh, io);
        file.CLOSE();
    }
    MStlBase child;
    MFile back;
    ASSERT_TRUE(back.OPEN_READ(withParent.c_str()));
    io.SetFile(back);
    for (MStlFileIOPlugin* p : MStlFileIOPlugin::GetPlugins())
        if (p->GetTypeString() == "RevisionInfo")
            p->LoadPlugin(child, io);
    ASSERT_EQ(GetIDCard(child)->GetParentIDCards().size(), 1u);
    EXPECT_EQ(GetIDCard(child)->GetParentIDCards().front()->GetGlobalID(), parentId);
}

// The card has a history and a parent with a history of its own, so the cuts fall in every kind of
// field, including inside the nested record. No prefix may pass, which means that the format has
// no optional tail.
TEST(IDCardBinary, EveryShorterPrefixOfACardIsRefused)
{
    MIDCard card(true);
    card.GetHistory()._AddMilestoneEx("key", "header", "comment", 1700000000, "user", "host", "app", MGuid());
    MIDCard* parent = card._AddParentIDCard();
    parent->GetHistory()._AddMilestoneEx("k2", "h2", "", 5, "", "", "", MGuid());
    std::string const path = ScratchPath("prefix.bin");
    ASSERT_TRUE(WriteCard(path, card, true));
    std::string const whole = ReadBytes(path);
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
        WriteBytes(path, whole.substr(0, length));
        // A new card for each length, so nothing left from a partial read can influence the next
        // one.
        MIDCard back(true);
        EXPECT_FALSE(ReadCard(path, back, true)) << length << " of " << whole.size() << " bytes";
    }
    // The control case: the full record still loads, so the refusals above come from the missing
    // bytes and not from the record itself.
    WriteBytes(path, whole);
    MIDCard back(true);
    EXPECT_TRUE(ReadCard(path, back, true));
}
