// The common object base: ownership of property sets, copying, external properties, and its
// undo record and structured-file elements read back.
#include "CommonTestSupport.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "am/common/objects/ObjectPersistence.h"
#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/PersistentProperties.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/SAXReader.h"
#include "triangles/io/native/MStlFileIO.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TrevAM;
using CommonTest::ScratchPath;

namespace
{

// Counts the hook calls of the base class, so that tests can tell whether a hook ran and how
// often.
class CountingObject : public Object
{
public:
    using Object::Object;
    void _OnSetExternalProperties(PersistentProperties const&) override { ++sets; }
    void _OnSaxWritePropertiesBegin(QRXFileContextWrite const&) const override { ++begins; }
    void _OnSaxReadPropertiesEnd() override { ++readEnds; }
    int sets = 0;
    // Mutable because the write hooks are const: writing an object must not need a changeable one.
    mutable int begins = 0;
    int readEnds = 0;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the records one after the other into one file, with no separator, so a reader depends on
// each record being consumed to its exact end.
bool WriteUndo(std::string const& path, std::vector<Object const*> const& objects)
{
    MFile file;
    // Not fatal, because the fatal assertions of the test library work only in functions returning
    // void.
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    MStlFileIO io;
    io.SetFile(file);
    bool ok = true;
    // The write stands left of `&& ok`, so later objects are still written after one has failed,
    // and the failure is kept.
    for (Object const* object : objects)
        ok = ObjectSaxWrite(object).WriteFileIO(io) && ok;
    // `CLOSE` comes first for the same reason: the file is closed even when a record failed, and
    // an error in closing counts as a failure.
    return file.CLOSE() && ok;
}

// A root that writes and reads one object's common part inside "Object".
class ObjectRoot : public ISAXPersist
{
public:
    // Keeps a plain pointer, so the object has to outlive the root.
    explicit ObjectRoot(Object* object) : m_object(object) {}
    bool Write(MSAXWriter& writer) const override
    {
        writer.WriteStartTag("Object");
        bool const ok = ObjectSaxWrite(m_object).Write(writer);
        // The end tag is written even when the object's part failed, which keeps the elements
        // balanced; the failure is still returned.
        return writer.WriteEndTag("Object") && ok;
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // The root element has no parent, which is how it is told from its children.
        if (reader.GetParentTag(1).empty())
            return true; // the root element: its children come back here
        if (tag != "Object")
            return false;
        // The new handler takes the elements inside "Object" after this call has returned, so it
        // is made on the heap and not as a local.
        reader.PushTagHandlerHelper(new ObjectSaxRead(m_object));
        return true;
    }

private:
    Object* m_object;
};

} // namespace

TEST(ObjectBase, PropertySetOwnershipAndCopies)
{
    Object a(true, true), b(true, true);
    a.SetName("a");
    a.GetQRXProperties()->SetProperty<long>("n", 5);
    // The form with one argument copies the contents: the names and ids become equal, but each
    // object keeps a set of its own. The cast selects the overload for a const object.
    b.CopyFrom(static_cast<Object const&>(a));
    EXPECT_EQ(b.GetName(), "a");
    EXPECT_NE(b.GetQRXProperties(), a.GetQRXProperties());
    ASSERT_NE(b.GetQRXProperties()->GetProperty<long>("n"), nullptr);
    EXPECT_EQ(b.GetIDCard()->GetGlobalID(), a.GetIDCard()->GetGlobalID());

    {
        auto* other = new Object(true, false);
        Object taker(true, false);
        // The first flag shares the set instead of copying it, the second also moves the
        // ownership. Both objects then point to one set, and only `taker` will delete it.
        taker.CopyFrom(*other, true, true);
        EXPECT_EQ(taker.GetQRXProperties(), other->GetQRXProperties());
        EXPECT_TRUE(taker.OwnsQRXProperties());
        EXPECT_FALSE(other->OwnsQRXProperties());
        delete other; // the set lives on in `taker`
        // Writing to the set after its former owner is gone shows that the deletion left it alone.
        taker.GetQRXProperties()->SetProperty<long>("still", 1);
    }
    {
        Object other(true, false);
        // Declared after `other` and so destroyed before it: a sharer that does not own the set
        // must not outlive the owner.
        Object sharer(true, false);
        sharer.CopyFrom(other, true, false);
        EXPECT_EQ(sharer.GetQRXProperties(), other.GetQRXProperties());
        EXPECT_FALSE(sharer.OwnsQRXProperties());
        EXPECT_TRUE(other.OwnsQRXProperties());
    }
    // Either form copies the card and the name, sharing or not.
    {
        Object source(true, true);
        source.SetName("named");
        source.GetQRXProperties()->SetProperty<long>("n", 3);
        Object copy(true, true), sharer(true, true);
        copy.CopyFrom(source, false, false);
        sharer.CopyFrom(source, true, false);
        // Without sharing the set is copied into the object's own.
        EXPECT_NE(copy.GetQRXProperties(), source.GetQRXProperties());
        ASSERT_NE(copy.GetQRXProperties()->GetProperty<long>("n"), nullptr);
        EXPECT_EQ(*copy.GetQRXProperties()->GetProperty<long>("n"), 3);
        for (Object const* o : {&copy, &sharer})
        {
            EXPECT_EQ(o->GetName(), "named");
            ASSERT_NE(o->GetIDCard(), nullptr);
            EXPECT_EQ(o->GetIDCard()->GetGlobalID(), source.GetIDCard()->GetGlobalID());
        }
    }
    Object bare(false, false);
    bare.InitQRXProperties();
    EXPECT_NE(bare.GetQRXProperties(), nullptr);
    // Setting null takes the set away again, which brings the object back to the state it was
    // constructed in.
    bare.SetQRXProperties(nullptr, true);
    EXPECT_EQ(bare.GetQRXProperties(), nullptr);
}

TEST(ObjectBase, ExternalPropertiesWithoutASetDoNothing)
{
    CountingObject none(false, false);
    PersistentProperties external;
    external.SetProperty<long>("x", 1);
    // With no set there is nothing to copy into or out of; both calls must return quietly, and the
    // hook must not run.
    none.SetExternalProperties(external, true);
    none.GetExternalProperties(external, true);
    EXPECT_EQ(none.sets, 0);

    CountingObject with(true, false);
    with.SetExternalProperties(external, true);
    EXPECT_EQ(with.sets, 1);
    ASSERT_NE(with.GetQRXProperties()->GetProperty<long>("x"), nullptr);
    PersistentProperties out;
    // The opposite direction: the object's properties are copied out into a set of the caller's.
    with.GetExternalProperties(out, true);
    EXPECT_NE(out.GetProperty<long>("x"), nullptr);
}

// A record that fills the file's buffer on a full disk: the flush fails inside the record, and the
// record's write says so.
TEST(ObjectUndo, AWriteFaultInsideTheRecordFails)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    Object named(false, false);
    named.SetName("thirteen char"); // 2 + 13 bytes, the set flag fills 16
    // A buffer of 16 bytes is full after the length, the name and the set flag: 2 + 13 + 1. A
    // record that stayed below that would remain in memory, and its write could not notice the
    // full disk.
    MFile full(16);
    ASSERT_TRUE(full.OPEN_WRITE("/dev/full"));
    EXPECT_FALSE(ObjectSaxWrite(&named).WriteFileIO(full));
    // The file keeps the cause of the failure, so a caller can tell a write fault from a refused
    // record.
    EXPECT_EQ(full.GET_RESULT(), MFile::RESULT_WRITE_FAULT);
}

TEST(ObjectUndo, RecordOfNameOnlyAndRoundTrip)
{
    std::string const path = ScratchPath("abc.bin");
    Object abc(false, false);
    abc.SetName("abc");
    ASSERT_TRUE(WriteUndo(path, {&abc}));
    // Seven bytes: the length 3 in two bytes with the low one first, the name, then a zero each
    // for no set and no card. The literal is split because a, b and c are hex digits and would be
    // drawn into the escape before them; the explicit size is needed because of the zero bytes.
    EXPECT_EQ(ReadBytes(path), std::string("\x03\x00"
                                           "abc\x00\x00",
                                           7));

    Object full(true, true);
    full.SetName("full");
    full.GetQRXProperties()->SetProperty<std::string>("s", "value");
    // Replaces the previous contents. The large record comes first, so the small one can be read
    // back only if the first reader stops exactly at its end.
    ASSERT_TRUE(WriteUndo(path, {&full, &abc}));
    Object back(true, true);
    Object second(false, false);
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    // Read through a plain file although it was written through a file object: both ways use the
    // same bytes.
    EXPECT_TRUE(ObjectSaxRead(&back).ReadFileIO(file));
    EXPECT_TRUE(ObjectSaxRead(&second).ReadFileIO(file));
    EXPECT_EQ(back.GetName(), "full");
    ASSERT_NE(back.GetQRXProperties()->GetProperty<std::string>("s"), nullptr);
    EXPECT_EQ(*back.GetQRXProperties()->GetProperty<std::string>("s"), "value");
    EXPECT_EQ(back.GetIDCard()->GetGlobalID(), full.GetIDCard()->GetGlobalID());
    EXPECT_EQ(second.GetName(), "abc");
}

TEST(ObjectUndo, ARecordCutBeforeItsSetOrCardFlagFails)
{
    std::string const path = ScratchPath("cut.bin");
    std::string const record("\x03\x00"
                             "abc\x00\x00",
                             7);
    // The name's length cut; the name cut; the set flag missing; the card flag missing.
    for (std::size_t length : {1u, 3u, 5u, 6u})
    {
        {
            // The inner block closes the stream, so the bytes are on disk before the file is
            // opened for reading; each round starts from an empty file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(record.data(), static_cast<std::streamsize>(length));
        }
        Object back(false, false);
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        // A missing flag has to be an error and must not be read as "no set" or "no card", or a
        // cut record would pass as complete.
        EXPECT_FALSE(ObjectSaxRead(&back).ReadFileIO(file)) << length;
    }
}

TEST(ObjectUndo, BlocksForAnObjectWithoutSetOrCardAreDroppedAndLaterRecordsStayAligned)
{
    std::string const path = ScratchPath("scratch.bin");
    Object full(true, true), next(false, false);
    full.SetName("full");
    full.GetQRXProperties()->SetProperty<long>("n", 3);
    next.SetName("next");
    ASSERT_TRUE(WriteUndo(path, {&full, &next}));
    // Neither object can hold what the first record contains. The reader must still pass over the
    // set and the card, or `after` would start in the middle of them and get a wrong name.
    Object bare(false, false), after(false, false);
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    EXPECT_TRUE(ObjectSaxRead(&bare).ReadFileIO(file));
    EXPECT_TRUE(ObjectSaxRead(&after).ReadFileIO(file));
    EXPECT_EQ(bare.GetName(), "full");
    EXPECT_EQ(bare.GetQRXProperties(), nullptr);
    EXPECT_EQ(after.GetName(), "next");
}

TEST(ObjectUndo, NameTooLongForItsLengthFieldFails)
{
    Object big(false, false);
    // One character too many: the two length bytes reach 65535.
    big.SetName(std::string(65536, 'x'));
    std::string const path = ScratchPath("long.bin");
    EXPECT_FALSE(WriteUndo(path, {&big}));
    // The length is checked before anything is written, so the refused record leaves no partial
    // bytes behind.
    EXPECT_TRUE(ReadBytes(path).empty());
}

TEST(ObjectSax, NameCardAndPropertiesReadBack)
{
    std::string const path = ScratchPath("object.xml");
    CountingObject source(true, true);
    source.SetName("part");
    source.GetQRXProperties()->SetProperty<long>("n", 7);
    ObjectRoot writeRoot(&source);
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    ASSERT_TRUE(SaxUtilities::WriteFile(path, writeRoot, options));
    // One write calls the hook once; after the read below, the hook for the end of reading has
    // likewise run once.
    EXPECT_EQ(source.begins, 1);
    CountingObject target(true, true);
    ObjectRoot readRoot(&target);
    ASSERT_TRUE(SaxUtilities::ReadFile(path, readRoot));
    EXPECT_EQ(target.GetName(), "part");
    ASSERT_NE(target.GetQRXProperties()->GetProperty<long>("n"), nullptr);
    EXPECT_EQ(target.readEnds, 1);
    EXPECT_EQ(target.GetIDCard()->GetGlobalID(), source.GetIDCard()->GetGlobalID());

    // Without a name or a set: no "Name", no "Properties", no hook.
    CountingObject empty(false, false);
    ObjectRoot emptyRoot(&empty);
    ASSERT_TRUE(SaxUtilities::WriteFile(path, emptyRoot, options));
    EXPECT_EQ(empty.begins, 0);
    // The file is UTF-16: its ASCII text is what is left without the zero bytes.
    std::string text;
    for (char const c : ReadBytes(path))
        if (c != '\0')
            text += c;
    ASSERT_NE(text.find("<Object>"), std::string::npos) << text;
    // Not even an empty element ("<Name></Name>").
    EXPECT_EQ(text.find("<Name"), std::string::npos) << text;
    EXPECT_EQ(text.find("<Properties"), std::string::npos) << text;
}

namespace
{

// Adds a feature of its own through the query hook and counts how often the end of writing the
// properties is reported.
class FeatureObject : public Object
{
public:
    using Object::Object;
    void _OnQueryQRXFeatures(QRXFeatures& features) const override
    {
        features.AddUsedFeature(FeatureQRX3("FromObject", 2, false));
    }
    void _OnSaxWritePropertiesEnd() const override { ++ends; }
    mutable int ends = 0;
};

// Writes one object's common part inside "Object" with a write context of the caller's.
class ContextRoot : public ISAXPersist
{
public:
    ContextRoot(Object const* object, bool identityOnly) : m_object(object), m_identityOnly(identityOnly) {}
    bool Write(MSAXWriter& writer) const override
    {
        writer.WriteStartTag("Object");
        ObjectSaxWrite sax(m_object);
        // The setting belongs to the writing object and has to be made before `Write`, which
        // decides by it what goes into the card.
        sax.general.identityOnly = m_identityOnly;
        bool const ok = sax.Write(writer);
        return writer.WriteEndTag("Object") && ok;
    }

private:
    Object const* m_object;
    bool m_identityOnly;
};

// An undo record of a derived object: a tag byte, the base's record, a string of its own.
class TaggedWrite : public ObjectSaxWrite
{
public:
    TaggedWrite(Object const* object, std::string extra) : ObjectSaxWrite(object), m_extra(std::move(extra))
    {
    }
    // Extends the base record by overriding this step and calling the base in the middle. If the
    // base fails, the string is not tried.
    bool _WriteFileIO() const override
    {
        _WriteTag(0x5A);
        // A string too long for its length field is refused here, after the tag and the base
        // record have already gone out.
        return ObjectSaxWrite::_WriteFileIO() && _WriteString(m_extra);
    }

private:
    std::string m_extra;
};

class TaggedRead : public ObjectSaxRead
{
public:
    using ObjectSaxRead::ObjectSaxRead;
    // Must mirror the writer's order exactly, since apart from the tag nothing in the record names
    // its fields. The first failing step ends the reading, so after a wrong tag the object is
    // untouched and `extra` keeps its initial text.
    bool _ReadFileIO() override
    {
        return _ReadTag(0x5A) && ObjectSaxRead::_ReadFileIO() && _ReadString(extra);
    }
    std::string extra = "unset";
};

} // namespace

TEST(ObjectBase, CardAssignmentAndFeatureHook)
{
    Object source(false, true), target(false, true), bare(false, false);
    // Copies the ids into the card the target already has; the card object itself is not replaced
    // or shared.
    target.SetIDCard(*source.GetIDCard());
    EXPECT_EQ(target.GetIDCard()->GetGlobalID(), source.GetIDCard()->GetGlobalID());
    bare.SetIDCard(*source.GetIDCard()); // no card: nothing to assign to
    EXPECT_EQ(bare.GetIDCard(), nullptr);

    FeatureObject object(false, false);
    QRXFeatures features;
    object.QueryQRXFeatures(features);
    ASSERT_EQ(features.used.size(), 1u);
    EXPECT_EQ(features.used.begin()->name, "FromObject");
    Object plain(false, false);
    QRXFeatures none;
    // The base adds no feature itself, so what was found above came from the override.
    plain.QueryQRXFeatures(none);
    EXPECT_TRUE(none.used.empty());
}

TEST(ObjectSax, IdentityOnlyLeavesOutParentCardsAndHistory)
{
    std::string const path = ScratchPath("identity.xml");
    FeatureObject object(true, true);
    Object parent(false, true);
    object.GetIDCard()->AddParentIDCard(*parent.GetIDCard());
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    // In UTF-8 the tags can be searched for directly in the bytes, without removing zero bytes
    // first.
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    struct Row
    {
        bool identityOnly;
        bool withHistory;
    };
    // The full form must contain the parent card and the history, the identity form neither, while
    // both keep the global id and the properties.
    for (Row const row : {Row{false, true}, Row{true, false}})
    {
        ContextRoot root(&object, row.identityOnly);
        ASSERT_TRUE(SaxUtilities::WriteFile(path, root, options));
        std::string const text = ReadBytes(path);
        EXPECT_NE(text.find("GlobalGuid"), std::string::npos) << row.identityOnly;
        // Comparing the two truth values checks presence in one row and absence in the other with
        // the same line.
        EXPECT_EQ(text.find("<ParentIDCard>") != std::string::npos, row.withHistory) << row.identityOnly;
        EXPECT_EQ(text.find("<History>") != std::string::npos, row.withHistory) << row.identityOnly;
        // The properties are written in the element form inside "Properties".
        EXPECT_NE(text.find("<Properties>"), std::string::npos);
    }
    // Two files were written, and each called the hook once: identity-only output does not skip
    // it.
    EXPECT_EQ(object.ends, 2);
}

TEST(ObjectSax, PropertiesAndCardOfAnObjectWithoutThemAreNotTaken)
{
    std::string const path = ScratchPath("unhandled.xml");
    Object source(true, true);
    source.SetName("named");
    source.GetQRXProperties()->SetProperty<long>("n", 1);
    ObjectRoot writeRoot(&source);
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    ASSERT_TRUE(SaxUtilities::WriteFile(path, writeRoot, options));

    CountingObject bare(false, false);
    ObjectRoot readRoot(&bare);
    // The result is not checked here; what matters is that the name arrives while no set and no
    // card are created.
    SaxUtilities::ReadFile(path, readRoot);
    EXPECT_EQ(bare.GetName(), "named");
    EXPECT_EQ(bare.GetQRXProperties(), nullptr);
    EXPECT_EQ(bare.GetIDCard(), nullptr);

    ObjectSaxRead reader(&bare);
    TrevSAX::SAXReader sax(nullptr);
    // Asked directly, the reader declines both elements just as it declines an unknown one,
    // because the object has nowhere to put them.
    EXPECT_FALSE(reader.HandleTag("Properties", sax));
    EXPECT_FALSE(reader.HandleTag("IDCard", sax));
    EXPECT_FALSE(reader.HandleTag("Other", sax));
}

TEST(ObjectUndo, DerivedRecordsWithTagsAndStringsThroughBothFileKinds)
{
    std::string const path = ScratchPath("tagged.bin");
    // A set but no card, so the card flag just before the extra string is zero; the search for the
    // tail below uses this.
    Object source(true, false);
    source.SetName("n");
    source.GetQRXProperties()->SetProperty<long>("k", 4);
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        // Given a plain file, the writer makes (and later deletes) a file object of its own.
        EXPECT_TRUE(TaggedWrite(&source, "tail").WriteFileIO(file));
        // The second record stops after its base part, because a string of 65536 characters is
        // refused before its length is written.
        EXPECT_FALSE(TaggedWrite(&source, std::string(65536, 'x')).WriteFileIO(file));
        ASSERT_TRUE(file.CLOSE());
    }
    std::string const bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    // The tag, then the name's length 1 with the low byte first, then the name itself.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x5A\x01\x00n", 4));
    std::size_t const tail = bytes.find(std::string("\x00\x04\x00tail", 7)); // no card, then the string
    ASSERT_NE(tail, std::string::npos);
    // The pattern has 7 bytes: the card flag, two for the length 4, and "tail". Its end is the
    // size of the first record and the start of the second.
    std::size_t const first = tail + 7;
    // The second record lacks only its refused string.
    EXPECT_EQ(bytes.substr(first), bytes.substr(0, first - 6));

    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MStlFileIO io;
    io.SetFile(file);
    Object back(true, false);
    TaggedRead reader(&back);
    EXPECT_TRUE(reader.ReadFileIO(io));
    EXPECT_EQ(back.GetName(), "n");
    ASSERT_NE(back.GetQRXProperties()->GetProperty<long>("k"), nullptr);
    EXPECT_EQ(*back.GetQRXProperties()->GetProperty<long>("k"), 4);
    EXPECT_EQ(reader.extra, "tail");

    // The record whose string was refused ends early; a misplaced record is caught by its tag.
    Object other(false, false);
    TaggedRead second(&other);
    // Continues in the same file right after the first record: tag and base are read, then the
    // file ends where the string's length should be.
    EXPECT_FALSE(second.ReadFileIO(io));
    TaggedRead wrongTag(&other);
    MFile again;
    ASSERT_TRUE(again.OPEN_READ(path.c_str()));
    unsigned char skip = 0;
    // Skipping the tag makes the reader start at the name's length, 1, which does not match the
    // expected tag.
    again.READ(&skip, 1);
    EXPECT_FALSE(wrongTag.ReadFileIO(again));

    // A whole record under another tag is refused too.
    std::string retagged = bytes.substr(0, first);
    // Only the tag differs and the rest is a complete record, so nothing but the tag check can
    // refuse it.
    retagged[0] = '\x5B';
    std::string const otherPath = ScratchPath("retagged.bin");
    {
        std::FILE* out = std::fopen(otherPath.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(retagged.data(), 1, retagged.size(), out), retagged.size());
        std::fclose(out);
    }
    MFile retaggedFile;
    ASSERT_TRUE(retaggedFile.OPEN_READ(otherPath.c_str()));
    // Built like the source, with a set and no card, so the object's shape cannot be the reason
    // for the failure.
    Object misplaced(true, false);
    TaggedRead underAnotherTag(&misplaced);
    EXPECT_FALSE(underAnotherTag.ReadFileIO(retaggedFile));
}
