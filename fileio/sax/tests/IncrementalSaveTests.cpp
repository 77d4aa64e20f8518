// Incremental saving into a database file: unchanged objects copy their
// stored elements and keep their blobs and ids; the factories hand out the
// matching readers and writers.

#include "ContainerTestSupport.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXFactories.h"
#include "fileio/sax/SAXIncremental.h"

#include "fileio/sqlite/SQLiteError.h"
#include "fileio/sqlite/SQLiteReader.h"

#include "fileio/sax/SAXUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

using namespace SAXTest;
using namespace TrevSAX::Incremental;
using TrevSAX::SAXFactories::CreateSAXReader;
using TrevSAX::SAXFactories::CreateSAXWriter;
using TrevSAX::SAXFactories::SAXContextsFactory;

// Builds small lists of items, saves them to a database file, reads them back, changes some and
// saves again over the same path, then checks which blobs, ids and XML survive. An Item writes
// itself whole, while ItemList chooses per item between that and SkipTag, which copies the element
// the item was read from. Reading records the element id in `stored` and clears `changed`, so a
// list must be read from the file before any of its items can be skipped. The factory picks reader
// and writer from a context, and the stored file changes when the writer's Close succeeds.
struct Item : ISAXPersist
{
    std::string name;
    std::string data;
    std::string note; // written as an element of its own when not empty
    // Not owned. It points to an item held by the list, or is null when the item refers to
    // nothing.
    Item* buddy = nullptr;
    // Holds the id read from the file, dressed as a pointer, between HandleTag and
    // ResolveReferences. It must not be dereferenced before it is resolved.
    ISAXReference* buddy_ref = nullptr;
    TagUniqueID stored;     // where the item stands in the file it was read from
    TagUniqueID nameStored; // where its name element stands there
    // Starts true, so an item built in memory is written whole; its `stored` id names no element
    // yet. ItemList::HandleTag clears it for items that came from a file.
    bool changed = true;

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Item");
        // Makes this object known to the writer so that Buddy elements can refer to it. An object
        // that is referred to but neither registered nor copied makes Close throw, as the missing
        // reference test shows.
        bool ok = writer.RegisterReference(this);
        // The call stands left of `&& ok` here and below, so each later element is still written
        // after a failure and the failure is kept in the result.
        ok = writer.WriteValue("Name", name) && ok;
        ok = writer.WriteReference("Buddy", buddy) && ok;
        if (!note.empty())
            ok = writer.WriteValue("Note", note) && ok;
        // The bytes go to the blob's stream first; the Data element written afterwards ties the
        // blob to this item.
        ISAXBlobWrite* blob = writer.GetBlob();
        blob->GetOutputStream()->WriteBuffer(data.data(), static_cast<int>(data.size()));
        return writer.WriteValue("Data", blob) && ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Name")
        {
            reader.ReadValue(name);
            // The same handler serves readers that have no element ids. With those the cast gives
            // null and `nameStored` keeps its default value.
            if (auto* const incremental = dynamic_cast<ISAXIncrementalReader*>(&reader))
                nameStored = incremental->GetTagUniqueID(0);
        }
        else if (tag == "Note")
            reader.ReadValue(note);
        else if (tag == "Buddy")
        {
            unsigned id = 0;
            reader.ReadValue(id);
            // The buddy may be an item that has not been read yet, so the id is parked as a
            // placeholder pointer and this item asks to be called back in ResolveReferences.
            buddy_ref = TrevSAX::MReadReferences::PointerFromId(id);
            reader.AddToReferenceResolver(this);
        }
        else if (tag == "Data")
        {
            ISAXBlobRead* blob = nullptr;
            if (reader.ReadValue(blob))
            {
                MSAXStreamBinaryIn& in = *blob->GetInputStream();
                // The string must have its full size before ReadBuffer, which fills the memory
                // behind data() and cannot grow it.
                data.assign(static_cast<std::size_t>(in.GetBlobSize()), '\0');
                in.ReadBuffer(data.data(), static_cast<int>(data.size()));
            }
        }
        return false;
    }

    void ResolveReferences(MSAXReader& reader) override
    {
        // Replaces the placeholder in `buddy_ref` with the real object. The cast must come after
        // it, because dynamic_cast needs a live object or null; for null it gives null, so an item
        // without a buddy ends with a null `buddy`.
        reader._ResolveReference(buddy_ref);
        buddy = dynamic_cast<Item*>(buddy_ref);
    }
};

struct ItemList : ISAXPersist
{
    std::vector<std::unique_ptr<Item>> items;

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "List");
        // Null for a writer without incremental support, such as the zip writer used further down.
        // Every item is then written whole, whatever its `changed` flag says.
        auto* const incremental = dynamic_cast<ISAXIncrementalWriter*>(&writer);
        bool ok = true;
        for (auto const& item : items)
        {
            if (!item->changed && incremental != nullptr)
                ok = incremental->SkipTag(item->stored) && ok;
            else
                ok = item->Write(writer) && ok;
        }
        return ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Item")
        {
            // The item must be in the list, with its id recorded, before it is pushed as handler:
            // from then on the elements inside Item go to it and not to the list. Index 0 asks for
            // the id of the element being read now.
            items.push_back(std::make_unique<Item>());
            if (auto* const incremental = dynamic_cast<ISAXIncrementalReader*>(&reader))
                items.back()->stored = incremental->GetTagUniqueID(0);
            items.back()->changed = false;
            reader.PushTagHandler(items.back().get());
            return true;
        }
        // True for the two enclosing elements, so that their children are reported to this list as
        // well; other elements are declined.
        return tag == "List" || tag == "trev:ProjectFile";
    }
};

// Gives the names of the blobs in the database at `path`, including header.xml, which holds the
// XML. It opens an existing file and does not create one, and a file that is no database ends in
// an SQLiteError, which the zip test relies on.
std::vector<std::string> Stored(std::string const& path)
{
    auto connection = std::make_shared<FileIO::SQLite::SQLiteConnections::SQLiteConnection>(
        path, FileIO::SQLite::SQLiteConnections::OpenExisting,
        FileIO::SQLite::SQLiteConnections::SQLiteConnection::SharedAccess);
    return FileIO::SQLite::SQLiteReader(connection).GetBlobList();
}

// Saves three items, reads them, changes the middle one and saves again over the same file. The
// first and last must come through as copies, and references must hold between copied and
// rewritten items in either role.
TEST(IncrementalSave, UnchangedItemsAreCopiedWithTheirBlobsAndIds)
{
    std::string const path = TempPath("incremental.db");
    // A file left by an earlier run would change the blob names expected below.
    std::remove(path.c_str());
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    {
        ItemList list;
        for (char const* name : {"zero", "one", "two"})
        {
            list.items.push_back(std::make_unique<Item>());
            list.items.back()->name = name;
            list.items.back()->data = std::string("bytes of ") + name;
        }
        // A reference between two items that are both copied in the second save, so their stored
        // ids have to survive the copy.
        list.items[2]->buddy = list.items[0].get();
        auto writer = CreateSAXWriter(context);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        ASSERT_TRUE(list.Write(*writer));
        ASSERT_TRUE(writer->Close());
    }
    // Each item has one blob, numbered in writing order from 0: "zero" has blob_0, "one" blob_1
    // and "two" blob_2.
    EXPECT_EQ(Stored(path),
              (std::vector<std::string>{"blob_0", "blob_0000", "blob_1", "blob_2", "header.xml"}));

    ItemList read;
    auto reader = CreateSAXReader(context);
    ASSERT_NE(std::dynamic_pointer_cast<SAXIncrementalReader>(reader), nullptr);
    reader->Parse(path.c_str(), &read);
    ASSERT_EQ(read.items.size(), 3u);
    EXPECT_EQ(read.items[2]->buddy, read.items[0].get());
    EXPECT_EQ(read.items[0]->stored.GetTagName(), "Item");
    EXPECT_EQ(read.items[0]->stored.GetTags().first, "<trev:ProjectFile>.<List>.<Item>");
    // Elements are numbered from 1 in the order they start: trev:ProjectFile is 1, List is 2, so
    // the first Item is 3. The path before it is the same for all items; the number tells them
    // apart.
    EXPECT_EQ(read.items[0]->stored.GetTags().second, 3u);

    // Change the middle item; the other two copy themselves.
    read.items[1]->changed = true;
    read.items[1]->name = "ONE";
    read.items[1]->data = "new bytes";
    // The rewritten item now refers to one that is merely copied. That target does not call
    // RegisterReference in this save, so the reference works only if the writer still knows the id
    // of the copied object.
    read.items[1]->buddy = read.items[0].get();
    {
        auto writer = CreateSAXWriter(context);
        auto* const incremental = dynamic_cast<SAXIncrementalWriter*>(writer.get());
        ASSERT_NE(incremental, nullptr);
        // Before Open no element has started, so the number is 0. Open writes the root element
        // itself, which takes number 1 as checked below.
        EXPECT_EQ(incremental->GetCurrentTagUniqueID().GetTags().second, 0u);
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        EXPECT_EQ(incremental->GetCurrentTagUniqueID().GetTags(),
                  std::make_pair(std::string("<trev:ProjectFile>"), std::uint64_t{1}));
        ASSERT_TRUE(read.Write(*writer));
        ASSERT_TRUE(writer->Close());
    }
    // The copied items keep their data blobs; the changed one got a new one.
    EXPECT_EQ(Stored(path),
              (std::vector<std::string>{"blob_0", "blob_0000", "blob_2", "blob_3", "header.xml"}));
    EXPECT_EQ(read.items[2]->stored.GetTagName(), "Item");
    EXPECT_NE(read.items[2]->stored.GetTags().second, 0u);

    ItemList again;
    // A reader without a context also opens the database, so the result is checked apart from the
    // incremental reader that supplied the ids.
    TrevSAX::SAXReader plain(nullptr);
    plain.Parse(path.c_str(), &again);
    ASSERT_EQ(again.items.size(), 3u);
    EXPECT_EQ(again.items[0]->name, "zero");
    EXPECT_EQ(again.items[0]->data, "bytes of zero");
    EXPECT_EQ(again.items[1]->name, "ONE");
    EXPECT_EQ(again.items[1]->data, "new bytes");
    EXPECT_EQ(again.items[1]->buddy, again.items[0].get());
    EXPECT_EQ(again.items[2]->data, "bytes of two");
    EXPECT_EQ(again.items[2]->buddy, again.items[0].get());
    // The check with the outside tool runs only where sqlite3 is installed; elsewhere the test
    // passes without it. An intact database answers with the single line "ok".
    if (HaveTool("sqlite3"))
    {
        std::string output;
        EXPECT_EQ(SAXTest::Run("sqlite3 " + path + " 'PRAGMA integrity_check'", &output), 0);
        EXPECT_EQ(output, "ok\n");
    }
    std::remove(path.c_str());
}

// An id that names no element of the stored file copies nothing: SkipTag answers false, the id stays
// as it was after Close, and the elements skipped after it are still copied and get their new ids.
TEST(IncrementalSave, SkippingAnElementTheFileDoesNotHoldFailsAndRecordsNothing)
{
    std::string const path = TempPath("missing.db");
    std::remove(path.c_str());
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    {
        ItemList list;
        for (char const* name : {"zero", "one"})
        {
            list.items.push_back(std::make_unique<Item>());
            list.items.back()->name = name;
            list.items.back()->data = std::string("bytes of ") + name;
        }
        auto writer = CreateSAXWriter(context);
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        ASSERT_TRUE(list.Write(*writer));
        ASSERT_TRUE(writer->Close());
    }
    ItemList read;
    CreateSAXReader(context)->Parse(path.c_str(), &read);
    ASSERT_EQ(read.items.size(), 2u);
    // The path is a real one; just the number is wrong, as a file with two small items has far
    // fewer than 999 elements. The path alone must not be enough to find an element.
    TagUniqueID const unknown("<trev:ProjectFile>.<List>.<Item>", 999);
    read.items[0]->stored = unknown;
    // A copy taken before the save, because the id inside the item is overwritten at Close.
    TagUniqueID const second = read.items[1]->stored;
    {
        auto writer = CreateSAXWriter(context);
        auto* const incremental = dynamic_cast<SAXIncrementalWriter*>(writer.get());
        ASSERT_NE(incremental, nullptr);
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        {
            // SkipTag is called directly here and not through ItemList::Write, so the test has to
            // open List itself. The inner scope closes the element before the writer is closed.
            MSAXTagWriter element(*writer, "List");
            // The first skip reads the stored file, the second takes the element from what that read listed.
            EXPECT_FALSE(incremental->SkipTag(read.items[0]->stored));
            EXPECT_TRUE(incremental->SkipTag(read.items[1]->stored));
            // Numbers start at 1, so 0 names no element and must be refused like a number past the
            // end.
            TagUniqueID none("<trev:ProjectFile>.<List>.<Item>", 0);
            EXPECT_FALSE(incremental->SkipTag(none));
            EXPECT_EQ(none.GetTags().second, 0u);
        }
        EXPECT_EQ(read.items[1]->stored.GetTags(), second.GetTags()) << "ids change only at Close";
        // A refused SkipTag does not spoil the save: Close still succeeds and the file simply
        // lacks that element.
        ASSERT_TRUE(writer->Close());
    }
    EXPECT_EQ(read.items[0]->stored.GetTags(), unknown.GetTags());
    EXPECT_EQ(read.items[1]->stored.GetTags().first, "<trev:ProjectFile>.<List>.<Item>");
    EXPECT_NE(read.items[1]->stored.GetTags().second, 0u);

    ItemList again;
    TrevSAX::SAXReader plain(nullptr);
    plain.Parse(path.c_str(), &again);
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items[0]->name, "one");
    EXPECT_EQ(again.items[0]->data, "bytes of one");
    // blob_0 is dropped because nothing copied or written names it. blob_1 keeps its number
    // although its item is now the first.
    EXPECT_EQ(Stored(path), (std::vector<std::string>{"blob_0000", "blob_1", "header.xml"}))
        << "only the copied element keeps its blob";
    std::remove(path.c_str());
}

// Writes an incremental database of the items named, and reads it back into `read`.
void SaveAndRead(std::string const& path, std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const& context,
                 std::vector<char const*> const& names, ItemList& read)
{
    // With no file left at `path`, blobs and elements are numbered from the start in each test.
    std::remove(path.c_str());
    {
        ItemList list;
        for (char const* name : names)
        {
            list.items.push_back(std::make_unique<Item>());
            list.items.back()->name = name;
            list.items.back()->data = std::string("bytes of ") + name;
        }
        auto writer = CreateSAXWriter(context);
        // A failed ASSERT leaves just this helper, not the test that called it, and `read` then
        // stays empty. Tests that use the items therefore check their count after the call.
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        ASSERT_TRUE(list.Write(*writer));
        ASSERT_TRUE(writer->Close());
    }
    CreateSAXReader(context)->Parse(path.c_str(), &read);
}

// A stored element that holds text is copied with its text alone, whether the copy reads the stored file
// (the first skip) or takes the element from what that read listed.
TEST(IncrementalSave, AnElementWithTextIsCopiedWithItsText)
{
    std::string const path = TempPath("text.db");
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    ItemList read;
    SaveAndRead(path, context, {"zero", "one"}, read);
    ASSERT_EQ(read.items.size(), 2u);
    // Makes sure the id belongs to the inner Name element and not to the Item around it, since the
    // copies below depend on that.
    ASSERT_EQ(read.items[0]->nameStored.GetTagName(), "Name");
    {
        auto writer = CreateSAXWriter(context);
        auto* const incremental = dynamic_cast<SAXIncrementalWriter*>(writer.get());
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        {
            MSAXTagWriter element(*writer, "List");
            // Copies the Name elements straight into List, without their Items. An element can be
            // copied on its own and placed under another parent than it had.
            EXPECT_TRUE(incremental->SkipTag(read.items[0]->nameStored));
            EXPECT_TRUE(incremental->SkipTag(read.items[1]->nameStored));
        }
        ASSERT_TRUE(writer->Close());
    }
    std::vector<signed char> const header = TrevSAXUtilities::Database::ReadBlob(path, "header.xml");
    std::string const text(header.begin(), header.end());
    // header.xml is stored as UTF-16, so the pattern is converted before the search. The full List
    // element is matched, which proves that no Buddy, Data or other sibling came along.
    EXPECT_NE(text.find(Utf16("<List><Name>zero</Name><Name>one</Name></List>")), std::string::npos);
    std::remove(path.c_str());
}

// What a reader tells an object about each element: its attributes, its parent and its value.
struct ValuesSeen : ISAXPersist
{
    std::vector<std::string> seen;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // The enclosing elements are passed through without a line of their own, so `seen` holds
        // one entry for each value element.
        if (tag == "trev:ProjectFile" || tag == "List")
            return true;
        std::string line = tag + " in " + reader.GetParentTag(1) + ":";
        for (auto const& [name, value] : reader.GetCurrentAttributes())
            line += " " + name + "=" + value;
        int count = 0;
        // Succeeds only where the attribute exists, so elements without a count get no such part
        // in their line.
        if (reader.ReadAttribute(count, "count"))
            line += " count " + std::to_string(count) + ", name " + reader._GetAttribute("name");
        // The raw text comes first and then the number parsed from it, so a difference in either
        // shows up when two readers are compared.
        line += " text " + reader._GetCurrentData();
        double value = 0;
        if (reader.ReadValue(value))
            line += " value " + std::to_string(value);
        seen.push_back(line);
        return false;
    }
};

// What an object writes through the incremental writer lands in the stored file as the database writer
// puts it: attributes, numbers in each form and values of other kinds; and the incremental reader tells
// an object what the database reader tells it.
TEST(IncrementalSave, ValuesAreStoredAsTheDatabaseWriterStoresThem)
{
    // Takes the base writer type, so exactly the same calls go to both writers and any difference
    // in the result comes from the writer. Attributes follow the start tag and must precede the
    // value.
    auto const write = [](MSAXWriter& writer) {
        MSAXTagWriter list(writer, "List");
        bool ok = writer.WriteStartTag("v");
        // Holds the characters that XML has to escape inside an attribute: less-than, ampersand
        // and double quote.
        ok = writer.WriteAttribute("name", std::string("a<b & \"c\"")) && ok;
        ok = writer.WriteAttribute("count", 3) && ok;
        ok = writer.WriteValue(1.5f, 3, true) && ok;
        ok = writer.WriteEndTag("v") && ok;
        ok = writer.WriteValue("f", 2.0f / 3.0f, 4, false) && ok;
        ok = writer.WriteValue("d", 1.0 / 3.0, 12, true) && ok;
        ok = writer.WriteStartTag("t") && ok;
        ok = writer.WriteValue(0.125, -1, false) && ok;
        ok = writer.WriteEndTag("t") && ok;
        ok = writer.WriteStartTag("n") && ok;
        // The largest unsigned 64-bit number. It does not fit a signed type of that size, and a
        // double cannot hold it exactly.
        ok = writer.WriteValue(std::uint64_t(18446744073709551615ull)) && ok;
        return writer.WriteEndTag("n") && ok;
    };
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> seen;
    // The database writer goes first, so index 0 of `headers` and `seen` is the reference that the
    // incremental result at index 1 is held against.
    for (auto type : {TrevSAX::SAXFactories::eContextTypeDatabase,
                      TrevSAX::SAXFactories::eContextTypeIncrementalDatabase})
    {
        std::string const path = TempPath("values.db");
        auto writer = CreateSAXWriter(SAXContextsFactory().CreateSAXContext(type));
        EXPECT_EQ(dynamic_cast<SAXIncrementalWriter*>(writer.get()) != nullptr,
                  type == TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionNone,
                                 false));
        EXPECT_TRUE(write(*writer)) << type;
        ASSERT_TRUE(writer->Close());
        std::vector<signed char> const header = TrevSAXUtilities::Database::ReadBlob(path, "header.xml");
        headers.emplace_back(header.begin(), header.end());
        ValuesSeen values;
        CreateSAXReader(SAXContextsFactory().CreateSAXContext(type))->Parse(path.c_str(), &values);
        seen.push_back(values.seen);
        std::remove(path.c_str());
    }
    EXPECT_NE(headers[0].find(Utf16("<v name=\"a&lt;b &amp; &quot;c&quot;\" count=\"3 \">1.500</v>")),
              std::string::npos);
    EXPECT_EQ(headers[1], headers[0]);
    // One entry each for v, f, d, t and n.
    ASSERT_EQ(seen[0].size(), 5u);
    // Attributes are reported in name order, count before name, although name was written first.
    // The stored count is "3 " with a trailing space, which explains the two spaces after it;
    // reading it as an integer still gives 3. The value 1.500 gains three digits because
    // std::to_string prints six decimals.
    EXPECT_EQ(seen[0][0], "v in List: count=3  name=a<b & \"c\" count 3, name a<b & \"c\" text 1.500 value 1.500000");
    EXPECT_EQ(seen[1], seen[0]);
}

// An incremental save that refers to an object it never wrote fails at Close and leaves the stored file
// as it was.
TEST(IncrementalSave, AReferenceToAnObjectNotWrittenFailsTheSaveAndKeepsTheFile)
{
    std::string const path = TempPath("missing_reference.db");
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    ItemList read;
    SaveAndRead(path, context, {"zero", "one"}, read);
    ASSERT_EQ(read.items.size(), 2u);
    // The whole file is kept as bytes, so even a change that leaves the items readable would be
    // noticed.
    std::string const before = ReadFile(path);
    // Belongs to no list, so its Write is not called and the writer is not told of it.
    Item elsewhere;
    // Without this the item would be copied with its stored Buddy element and the new pointer
    // would go unnoticed.
    read.items[1]->changed = true;
    read.items[1]->buddy = &elsewhere;
    {
        auto writer = CreateSAXWriter(context);
        ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false));
        read.Write(*writer);
        // The exception is caught by hand to compare its code. ADD_FAILURE, unlike FAIL, lets the
        // test go on to the file comparison when nothing is thrown.
        try
        {
            writer->Close();
            ADD_FAILURE() << "closed";
        }
        catch (TrevSDK::FileIO::MSAXError::MMissingReference const& error)
        {
            EXPECT_EQ(error.GetCode(), 536u);
        }
    }
    // Compared after the writer has been destroyed, so its cleanup is covered too.
    EXPECT_EQ(ReadFile(path), before);
    ItemList again;
    TrevSAX::SAXReader plain(nullptr);
    plain.Parse(path.c_str(), &again);
    ASSERT_EQ(again.items.size(), 2u);
    EXPECT_EQ(again.items[1]->buddy, nullptr);
    std::remove(path.c_str());
}

// One text for the Note of the first item, and whether blob_1, which belongs to the second item,
// must survive because of it.
struct NoteCase
{
    char const* note;
    bool keeps;
};

// A copied element whose text is two numbers and a name keeps the stored blob of that name, though
// no object writes it again; any other text keeps nothing. The text is copied as it is in both cases.
TEST(IncrementalSave, CopiedTextOfTwoNumbersAndANameKeepsThatBlob)
{
    // Any white space may separate the three parts, as the tab and newline case shows. A missing
    // name, a fourth word, a first part that is no number, or a bare name each break the form.
    NoteCase const cases[] = {
        {"0 9 blob_1", true},       {"17\t4\n  blob_1", true}, {"0 9", false},
        {"0 9 blob_1 more", false}, {"x 9 blob_1", false},     {"blob_1", false},
    };
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    for (auto const& c : cases)
    {
        std::string const path = TempPath("keep.db");
        std::remove(path.c_str());
        {
            ItemList list;
            for (char const* name : {"zero", "one"})
            {
                list.items.push_back(std::make_unique<Item>());
                list.items.back()->name = name;
                list.items.back()->data = std::string("bytes of ") + name;
            }
            list.items[0]->note = c.note;
            auto writer = CreateSAXWriter(context);
            ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                     eSAXCompressionNone, false));
            ASSERT_TRUE(list.Write(*writer));
            ASSERT_TRUE(writer->Close());
        }
        ASSERT_EQ(Stored(path), (std::vector<std::string>{"blob_0", "blob_0000", "blob_1", "header.xml"}))
            << c.note;

        ItemList read;
        CreateSAXReader(context)->Parse(path.c_str(), &read);
        ASSERT_EQ(read.items.size(), 2u);
        // Also shows that tabs, newlines and double spaces in the note pass through writing and
        // reading unaltered.
        ASSERT_EQ(read.items[0]->note, c.note);
        // The second item changes and its data goes to a new blob; only the copied note can keep its old one.
        read.items[1]->changed = true;
        read.items[1]->data = "new bytes";
        {
            auto writer = CreateSAXWriter(context);
            ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                     eSAXCompressionNone, false));
            ASSERT_TRUE(read.Write(*writer));
            ASSERT_TRUE(writer->Close());
        }
        std::vector<std::string> const stored = Stored(path);
        // After the second save no Data element uses blob_1, so its presence depends on the note
        // alone. For "0 9 blob_1" the count is 1 and `keeps` is true; for "0 9" the count is 0 and
        // `keeps` is false.
        EXPECT_EQ(std::count(stored.begin(), stored.end(), "blob_1") == 1, c.keeps) << c.note;
        ItemList again;
        TrevSAX::SAXReader plain(nullptr);
        plain.Parse(path.c_str(), &again);
        ASSERT_EQ(again.items.size(), 2u);
        EXPECT_EQ(again.items[0]->note, c.note);
        EXPECT_EQ(again.items[0]->data, "bytes of zero") << c.note;
        EXPECT_EQ(again.items[1]->data, "new bytes") << c.note;
        std::remove(path.c_str());
    }
}

// The files named after `path` that a save may leave beside it ("<path>.<random>.tmp").
std::vector<std::string> LeftBeside(std::string const& path)
{
    std::vector<std::string> left;
    std::filesystem::path const target(path);
    for (auto const& entry : std::filesystem::directory_iterator(target.parent_path()))
    {
        std::string const name = entry.path().filename().string();
        // The closing dot keeps the target itself out: "project.qrx" does not begin with
        // "project.qrx.", while a temporary file beside it does.
        std::string const prefix = target.filename().string() + ".";
        // Searching backwards from position 0 can match just at the start, so this is a
        // starts-with test.
        if (name.rfind(prefix, 0) == 0)
            left.push_back(name);
    }
    return left;
}

// A project of the older zip form is saved again, in the database form, under the same path: the
// save succeeds and the file becomes a database only when the save is complete.
TEST(IncrementalSave, SavingOverAZipProjectOfTheSamePathReplacesItWhenComplete)
{
    std::string const path = TempPath("project.qrx");
    ItemList list;
    list.items.push_back(std::make_unique<Item>());
    list.items.back()->name = "zero";
    list.items.back()->data = "bytes of zero";
    {
        // Without a context the writer produces the zip form. It is closed and destroyed before
        // the file is looked at.
        TrevSAX::SAXWriter zip(nullptr);
        ASSERT_TRUE(
            zip.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionNone, false));
        ASSERT_TRUE(list.Write(zip));
        ASSERT_TRUE(zip.Close());
    }
    ASSERT_FALSE(TrevSAXUtilities::IsSAXFileADatabase(path));
    std::string const zipBytes = ReadFile(path);
    // Read as a database, the zip file is an error, and it is left as it is.
    try
    {
        Stored(path);
        ADD_FAILURE() << "a zip file read as a database";
    }
    catch (FileIO::SQLite::SQLiteError const& error)
    {
        // 26 is SQLite's code for a file that is not a database (SQLITE_NOTADB).
        EXPECT_EQ(error.GetErrorCode(), 26) << error.what();
    }
    ASSERT_EQ(ReadFile(path), zipBytes);
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    // The order matters: the first round drops the writer without Close and must leave the zip
    // file for the second round, which completes the save and replaces it.
    for (bool const close : {false, true})
    {
        {
            // The inner scope destroys the writer before the checks, so a temporary file it failed
            // to remove would show up in LeftBeside.
            auto writer = CreateSAXWriter(context);
            ASSERT_TRUE(writer->Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                     eSAXCompressionNone, false));
            ASSERT_TRUE(list.Write(*writer));
            EXPECT_EQ(ReadFile(path), zipBytes) << "the zip file stays until the save is complete";
            if (close)
            {
                ASSERT_TRUE(writer->Close());
            }
        }
        EXPECT_EQ(LeftBeside(path), std::vector<std::string>{}) << "close " << close;
        EXPECT_EQ(TrevSAXUtilities::IsSAXFileADatabase(path), close);
        if (!close)
        {
            EXPECT_EQ(ReadFile(path), zipBytes) << "a save that did not close keeps the old file";
        }
    }
    EXPECT_EQ(Stored(path), (std::vector<std::string>{"blob_0", "blob_0000", "header.xml"}));
    ItemList again;
    TrevSAX::SAXReader plain(nullptr);
    plain.Parse(path.c_str(), &again);
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items[0]->data, "bytes of zero");
    std::remove(path.c_str());
}

// The XML text of a listed element replaces what the byte vector held.
TEST(IncrementalSave, ElementTextReplacesTheBytesGiven)
{
    std::string const path = TempPath("element_text.db");
    auto const context =
        SAXContextsFactory().CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase);
    ItemList read;
    SaveAndRead(path, context, {"zero"}, read);
    auto reader = std::make_shared<SAXIncrementalReader>(context);
    ItemList again;
    reader->Parse(path.c_str(), &again);
    // Builds the list that the lookup below uses. It needs a file that has been parsed; a reader
    // that has read nothing answers false, as the next test shows.
    ASSERT_TRUE(reader->CreateTagUniqueIDForXMLHeaderTags());
    std::vector<signed char> bytes = {1, 2};
    // The lookup goes by number: no element is called x, yet number 1 finds the first element, the
    // root, whose text includes the item's name. Unlike header.xml, this text is searched without
    // conversion to UTF-16.
    ASSERT_TRUE(reader->GetXMLDataForTagUniqueID(bytes, TagUniqueID("<x>", 1)));
    std::string const text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("<", 0), 0u) << text;
    EXPECT_NE(text.find("zero"), std::string::npos) << text;
    std::remove(path.c_str());
}

// Covers a context without incremental support, a file format without it, and a reader that has
// not parsed a file.
TEST(IncrementalSave, WrongContextsAndFormatsAreRefused)
{
    auto reader = std::make_shared<SAXIncrementalReader>(nullptr);
    SAXIncrementalWriter plain(std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>(), reader);
    try
    {
        plain.Open(TempPath("x.db").c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                   eSAXCompressionNone, false);
        FAIL();
    }
    catch (TrevSDK::FileIO::MSAXError::MWrongContextForIncrementalSave const& error)
    {
        EXPECT_EQ(error.GetText(), "You should specify context which supports incremental save");
    }
    // Here the context is the right one, so the refusal can come only from the format.
    SAXIncrementalWriter incremental(std::make_shared<TrevSAX::SAXContexts::SAXIncrementalDatabaseContext>(),
                                     reader);
    try
    {
        incremental.OpenXMLBase64(TempPath("x.xml").c_str());
        FAIL();
    }
    catch (TrevSDK::FileIO::MSAXError::MIncrementalSaveNotSupported const& error)
    {
        EXPECT_EQ(error.GetText(), "Current file format doesn't support incremental API");
    }
    std::vector<signed char> bytes = {1, 2};
    // With nothing listed, 0, a far number and the first number past the end are all refused, and
    // the bytes passed in stay as they were.
    EXPECT_FALSE(reader->GetXMLDataForTagUniqueID(bytes, TagUniqueID("<a>", 0)));
    EXPECT_FALSE(reader->GetXMLDataForTagUniqueID(bytes, TagUniqueID("<a>", 5)));
    EXPECT_FALSE(reader->GetXMLDataForTagUniqueID(bytes, TagUniqueID("<a>", 1))) << "one past the empty list";
    EXPECT_EQ(bytes, (std::vector<signed char>{1, 2}));
    EXPECT_FALSE(reader->CreateTagUniqueIDForXMLHeaderTags());
    EXPECT_THROW(reader->GetCurrentBlobDecryptor(), std::logic_error);
}

// `reader` stands for the writer too, as the factories must give both or neither for a context.
// `incremental` tells whether they must be of the incremental classes, and `what` names the case
// in failure messages.
struct FactoryCase
{
    std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> context;
    bool reader;
    bool incremental;
    char const* what;
};

TEST(SAXFactories, ContextsReadersAndWriters)
{
    SAXContextsFactory factory;
    EXPECT_EQ(factory.CreateSAXContext(TrevSAX::SAXFactories::eContextTypePlain)->GetType(), 1);
    EXPECT_EQ(factory.CreateSAXContext(TrevSAX::SAXFactories::eContextTypeDatabase)->GetType(), 2);
    EXPECT_EQ(factory.CreateSAXContext(TrevSAX::SAXFactories::eContextTypeIncrementalDatabase)->GetType(), 6);
    // A number that is none of the known types gives a null context, not an exception.
    EXPECT_EQ(factory.CreateSAXContext(static_cast<TrevSAX::SAXFactories::ESAXContextFactoryType>(3)),
              nullptr);

    // An empty context and one that is incremental but has no database are both turned down with
    // null.
    FactoryCase const cases[] = {
        {nullptr, false, false, "empty"},
        {std::make_shared<TrevSAX::SAXContexts::SAXContext>(), true, false, "plain"},
        {std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>(), true, false, "database"},
        {std::make_shared<TrevSAX::SAXContexts::SAXIncrementalContext>(), false, false, "incremental alone"},
        {std::make_shared<TrevSAX::SAXContexts::SAXIncrementalDatabaseContext>(), true, true,
         "incremental database"},
    };
    for (auto const& c : cases)
    {
        auto reader = CreateSAXReader(c.context);
        auto writer = CreateSAXWriter(c.context);
        EXPECT_EQ(reader != nullptr, c.reader) << c.what;
        EXPECT_EQ(writer != nullptr, c.reader) << c.what;
        // Casting a null pointer gives null, so the cases without a reader or writer pass through
        // these checks without special treatment.
        EXPECT_EQ(std::dynamic_pointer_cast<SAXIncrementalReader>(reader) != nullptr, c.incremental)
            << c.what;
        EXPECT_EQ(std::dynamic_pointer_cast<SAXIncrementalWriter>(writer) != nullptr, c.incremental)
            << c.what;
    }
}

} // namespace
