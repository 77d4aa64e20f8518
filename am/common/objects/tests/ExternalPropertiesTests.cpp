// External properties: the store by object id, nested sets, the exchange with objects found by
// their ids, and the external-property file checked with xmllint and python3.
#include "CommonTestSupport.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "am/common/properties/PersistentPropertyCreator.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TrevAM;
using CommonTest::ScratchPath;

namespace
{

// The characters after the brace are 0x30, 0x42 and 0x61. Ignoring case, IdLower would come
// between IdA and IdB.
std::string const IdA = "{0A000000-0000-0000-0000-000000000001}";
std::string const IdB = "{B0000000-0000-0000-0000-000000000002}";
std::string const IdLower = "{a0000000-0000-0000-0000-000000000003}";

// A store of three sets; the keys' byte-wise order ("{0", "{B", "{a") differs from a
// case-blind one.
DatabaseExternalProperties ThreeSets()
{
    DatabaseExternalProperties store;
    // The sets are created in the reverse of their sorted order, so a sorted file cannot come
    // about by insertion order alone.
    store.GetProperties(IdLower, true)->SetProperty<long>("n", 3);
    ExternalProperties* b = store.GetProperties(IdB, true);
    // Markup characters and a two-byte UTF-8 letter make the text depend on correct escaping and
    // encoding.
    b->SetProperty<std::string>("label", "b <&> \xC3\xA9");
    b->GetSubProperties("inner", true)->SetProperty<double>("x", 0.5);
    store.GetProperties(IdA, true)->SetProperty<long>("n", 1);
    return store;
}

} // namespace

// Follows one id through its states: absent, created, marked deleted and revived.
TEST(ExternalPropertiesStore, SetsByIdCreationAndDeletion)
{
    DatabaseExternalProperties store;
    EXPECT_TRUE(store.GetDatabase().IsEmpty());
    // A lookup with false must not create the set, which the HasProperties check after it
    // confirms.
    EXPECT_EQ(store.GetProperties(IdA, false), nullptr);
    EXPECT_FALSE(store.HasProperties(IdA));

    ExternalProperties* a = store.GetProperties(IdA, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetID(), IdA);
    a->SetProperty<long>("n", 1);
    EXPECT_EQ(store.GetProperties(IdA, true), a) << "a second create finds the same set";
    EXPECT_TRUE(store.HasProperties(IdA));

    // The true argument leaves a deletion mark in place of the entry: the id no longer counts as
    // present, yet the database is not empty.
    store.GetDatabase().RemoveProperty(IdA, true);
    EXPECT_FALSE(store.HasProperties(IdA));
    EXPECT_FALSE(store.GetDatabase().IsEmpty()) << "a deletion mark is an entry";
    ExternalProperties* revived = store.GetProperties(IdA, true);
    ASSERT_NE(revived, nullptr);
    EXPECT_EQ(revived->GetID(), IdA);
    EXPECT_TRUE(store.HasProperties(IdA)) << "the revived set is no longer deleted";

    store.GetProperties(IdB, true);
    // Starting with an element in the vector shows that the ids are appended to it. IdA appears
    // once although it was deleted and revived.
    std::vector<std::string> ids{"kept"};
    store.GetAllProperties(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"kept", IdA, IdB}));
}

TEST(ExternalPropertiesStore, SubPropertiesCreateReviveAndRemove)
{
    ExternalProperties set;
    EXPECT_EQ(set.GetSubProperties("inner", false), nullptr);
    SubProperties* inner = set.GetSubProperties("inner", true);
    ASSERT_NE(inner, nullptr);
    // A nested set is reached by its name in the enclosing set and has no id here.
    EXPECT_TRUE(inner->GetID().empty());
    inner->SetProperty<long>("depth", 2);
    EXPECT_EQ(set.GetSubProperties("inner", true), inner);
    // The const overload takes no create flag, so it shows the state without changing it.
    ExternalProperties const& constant = set;
    ASSERT_NE(constant.GetSubProperties("inner"), nullptr);

    set.RemoveProperty("inner", true);
    EXPECT_EQ(constant.GetSubProperties("inner"), nullptr);
    EXPECT_EQ(set.GetSubProperties("inner", false), nullptr);
    // This call changes the set: it brings the deleted entry back, which is why the const lookup
    // on the next line succeeds.
    EXPECT_NE(set.GetSubProperties("inner", true), nullptr) << "a deleted entry is revived";
    EXPECT_NE(constant.GetSubProperties("inner"), nullptr) << "and is no longer deleted";

    RemoveSubProperties(set, "inner");
    EXPECT_FALSE(set.HasProperty("inner"));
    // _GetFirstProperty also returns entries marked deleted, so null here proves that the entry is
    // gone, not just hidden.
    EXPECT_EQ(set._GetFirstProperty("inner"), nullptr) << "erased, not marked deleted";
    // A property of that name of another type is no nested set.
    set.SetProperty<long>("plain", 1);
    EXPECT_EQ(GetSubProperties(static_cast<PersistentProperties const&>(set), "plain"), nullptr);
}

// Covers both directions of the exchange: UpdateObjects carries properties from the store to the
// objects, UpdateWithObjectProperties from the objects to the store.
TEST(ExternalPropertiesStore, ExchangeWithObjectsFoundByTheirIds)
{
    Object object(true, true);
    object.GetQRXProperties()->SetProperty<long>("own", 7);
    std::string const global = GetStringIDGlobal(*object.GetIDCard());

    DatabaseExternalProperties store;
    store.GetProperties(global, true)->SetProperty<long>("pushed", 4);
    // This key matches no object. It must not disturb the exchange for the valid id, and its set
    // must not pick up the object's property.
    store.GetProperties("not a guid", true)->SetProperty<long>("pushed", 5);
    store.UpdateObjects(true);
    // The ASSERT ends the test on null, since the next line dereferences the same pointer.
    ASSERT_NE(object.GetQRXProperties()->GetProperty<long>("pushed"), nullptr);
    EXPECT_EQ(*object.GetQRXProperties()->GetProperty<long>("pushed"), 4);

    store.UpdateWithObjectProperties(true);
    ASSERT_NE(store.GetProperties(global)->GetProperty<long>("own"), nullptr);
    EXPECT_EQ(*store.GetProperties(global)->GetProperty<long>("own"), 7);
    EXPECT_EQ(store.GetProperties("not a guid")->GetProperty<long>("own"), nullptr);
}

// An id that is one object's revision and another's global id reaches both: the revision first.
TEST(ExternalPropertiesStore, ObjectsAreFoundByRevisionAndByGlobalId)
{
    Object byRevision(true, true);
    Object byGlobal(true, true);
    std::string const id = GetStringIDRevision(*byRevision.GetIDCard());
    // The revision text of the first object is parsed as a global id and given to the second, so
    // that one string names both objects in different roles.
    MStlRevisionSystem::MGlobalGuid global;
    global.SetString(id);
    byGlobal.GetIDCard()->SetGlobalID(global);
    ASSERT_EQ(GetStringIDGlobal(*byGlobal.GetIDCard()), id);
    // Guards the premise: if the first object's global id were the same string, finding it would
    // prove nothing about lookup by revision.
    ASSERT_NE(GetStringIDGlobal(*byRevision.GetIDCard()), id);
    // Each object gets a property name of its own, so the set can later show which of the two
    // contributed.
    byRevision.GetQRXProperties()->SetProperty<long>("fromRevision", 1);
    byGlobal.GetQRXProperties()->SetProperty<long>("fromGlobal", 2);

    DatabaseExternalProperties store;
    store.GetProperties(id, true)->SetProperty<long>("pushed", 9);
    store.UpdateObjects(true);
    for (Object* object : {&byRevision, &byGlobal})
    {
        ASSERT_NE(object->GetQRXProperties()->GetProperty<long>("pushed"), nullptr);
        EXPECT_EQ(*object->GetQRXProperties()->GetProperty<long>("pushed"), 9);
    }

    // Both names must end up in the one set; a lookup that stopped at the first object found would
    // leave fromGlobal out.
    store.UpdateWithObjectProperties(true);
    ExternalProperties const* set = store.GetProperties(id);
    ASSERT_NE(set->GetProperty<long>("fromRevision"), nullptr);
    EXPECT_EQ(*set->GetProperty<long>("fromRevision"), 1);
    ASSERT_NE(set->GetProperty<long>("fromGlobal"), nullptr);
    EXPECT_EQ(*set->GetProperty<long>("fromGlobal"), 2);
}

// Checks the saved file with independent parsers before loading it, so an error shared by the
// project's own writer and reader would still show.
TEST(ExternalPropertiesFile, SavedFileReadsBackAndPassesTheTools)
{
    std::string const path = ScratchPath("external.xml");
    DatabaseExternalProperties const store = ThreeSets();
    ASSERT_TRUE(store.Save(path));
    EXPECT_TRUE(DatabaseExternalProperties::IsValidPropertyFile(path));

    // A missing xmllint counts as a failure and not as a skip, so the check cannot drop out
    // unnoticed.
    if (CommonTest::HaveTool("xmllint"))
    {
        CommonTest::CommandResult const lint = CommonTest::RunTool("xmllint --noout '" + path + "'");
        EXPECT_EQ(lint.status, 0) << lint.output;
    }
    else
        ADD_FAILURE() << "xmllint is missing: scripts/setup installs it";
    // The script receives the path as its first argument and compares the ids with their order as
    // encoded bytes. A failed assert gives a non-zero status, and its output is shown with the
    // expectation below.
    CommonTest::CommandResult const order = CommonTest::RunTool(CommonTest::Python() + R"( -c "
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'ExternalPropertyFile', root.tag
ids = [e.get('ID') for e in root.findall('Properties')]
assert len(ids) == 3, ids
assert ids == sorted(ids, key=lambda s: s.encode()), ids
print('ok')
" ')" + path + "'");
    EXPECT_EQ(order.status, 0) << order.output;

    DatabaseExternalProperties back;
    ASSERT_TRUE(back.Load(path));
    for (std::string const& id : {IdA, IdB, IdLower})
    {
        ASSERT_TRUE(back.HasProperties(id)) << id;
        EXPECT_EQ(*back.GetProperties(id), *store.GetProperties(id)) << id;
        // Equality of sets ignores their ids, so the id needs a check of its own.
        EXPECT_EQ(back.GetProperties(id)->GetID(), id);
    }
    // The nested set is looked up separately to show that its value came back as a double of
    // exactly 0.5, which binary floating point represents without rounding.
    ASSERT_NE(back.GetProperties(IdB)->GetSubProperties("inner"), nullptr);
    EXPECT_EQ(*back.GetProperties(IdB)->GetSubProperties("inner")->GetProperty<double>("x"), 0.5);
}

// Builds the file by editing saved text, since the store always files a set under some key.
TEST(ExternalPropertiesFile, PropertiesWithoutAnIdArePassedOver)
{
    std::string const path = ScratchPath("noid.xml");
    DatabaseExternalProperties one;
    one.GetProperties(IdA, true)->SetProperty<long>("n", 1);
    ASSERT_TRUE(one.Save(path));
    // A second "Properties" element without an id, carrying a property of its own.
    std::string text = CommonTest::ReadAll(path);
    auto const open = text.find("<Properties");
    // The end position lies just past the closing tag, so the copy spans the whole element and the
    // insertion below lands directly behind it.
    auto const close = text.find("</Properties>") + std::string("</Properties>").size();
    ASSERT_NE(open, std::string::npos);
    std::string second = text.substr(open, close - open);
    // Only the id's text is removed; the ID attribute stays, with an empty value.
    second.replace(second.find(IdA), IdA.size(), "");
    // The angle brackets belong to the search text so that a 1 inside the id or another attribute
    // is not hit.
    auto const value = second.find(">1<");
    ASSERT_NE(value, std::string::npos) << second;
    second.replace(value, 3, ">99<");
    // Placed right after the valid set, the copy would add its 99 to IdA if the reader still held
    // on to the set before.
    text.insert(close, second);
    CommonTest::WriteAll(path, text);

    DatabaseExternalProperties back;
    ASSERT_TRUE(back.Load(path));
    std::vector<std::string> ids;
    back.GetAllProperties(ids);
    EXPECT_EQ(ids, std::vector<std::string>{IdA});
    ASSERT_NE(back.GetProperties(IdA)->GetProperty<long>("n"), nullptr);
    EXPECT_EQ(*back.GetProperties(IdA)->GetProperty<long>("n"), 1)
        << "the id-less set must not reach the set before";
    // Fetching all values named n would reveal a 99 added as a second entry, which the single
    // lookup above could miss.
    std::vector<long const*> all;
    back.GetProperties(IdA)->GetProperties<long>("n", all);
    EXPECT_EQ(all.size(), 1u);
}

// The id may also come as an "ID" child element of "Properties", ahead of the properties it names.
TEST(ExternalPropertiesFile, AnIdGivenAsAChildElementNamesTheSet)
{
    std::string const path = ScratchPath("idchild.xml");
    DatabaseExternalProperties one;
    one.GetProperties(IdA, true)->SetProperty<long>("n", 1);
    ASSERT_TRUE(one.Save(path));
    std::string text = CommonTest::ReadAll(path);
    // The leading blank is part of the search text, so that erasing it leaves a tidy start tag.
    std::string const attribute = " ID=\"" + IdA + "\"";
    auto const at = text.find(attribute);
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at, attribute.size());
    // The search for the bracket starts at the Properties tag, and adding one moves past it, so
    // the ID element becomes the first child.
    auto const open = text.find('>', text.find("<Properties")) + 1;
    text.insert(open, "<ID>" + IdA + "</ID>");
    CommonTest::WriteAll(path, text);

    DatabaseExternalProperties back;
    ASSERT_TRUE(back.Load(path)) << text;
    std::vector<std::string> ids;
    back.GetAllProperties(ids);
    EXPECT_EQ(ids, std::vector<std::string>{IdA});
    ASSERT_NE(back.GetProperties(IdA), nullptr);
    EXPECT_EQ(back.GetProperties(IdA)->GetID(), IdA);
    // The id must be taken from the child without being stored as a property, or the two sets
    // would differ.
    EXPECT_EQ(*back.GetProperties(IdA), *one.GetProperties(IdA));
}

// Loading adds to what the store holds: a second load of the same file gives every property twice.
TEST(ExternalPropertiesFile, LoadingTheSameFileTwiceDuplicatesEveryProperty)
{
    std::string const path = ScratchPath("twice.xml");
    ASSERT_TRUE(ThreeSets().Save(path));
    DatabaseExternalProperties store;
    ASSERT_TRUE(store.Load(path));
    ASSERT_TRUE(store.Load(path));
    std::vector<std::string> ids;
    store.GetAllProperties(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{IdA, IdB, IdLower})) << "one set per id";
    // These two sets hold a long named n; the set of IdB holds a string and is checked after the
    // loop.
    for (auto const& [id, name] : {std::pair{IdA, "n"}, std::pair{IdLower, "n"}})
    {
        // The list form is needed because a single lookup returns one value and would hide the
        // duplicate.
        std::vector<long const*> values;
        store.GetProperties(id)->GetProperties<long>(name, values);
        ASSERT_EQ(values.size(), 2u) << id;
        EXPECT_EQ(*values[0], *values[1]);
    }
    std::vector<std::string const*> labels;
    store.GetProperties(IdB)->GetProperties<std::string>("label", labels);
    EXPECT_EQ(labels.size(), 2u);
}

TEST(ExternalPropertiesFile, FailuresAreReported)
{
    // Closing cannot put the file in place of a folder: Save reports it and the folder stays.
    std::string const folder = ScratchPath("target-folder");
    // The folder occupies the target path itself, unlike the later case, where the parent folder
    // does not exist.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_FALSE(ThreeSets().Save(folder));
    struct stat info
    {
    };
    // Looks at the path again after the failed save to show that the folder was neither removed
    // nor replaced.
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ::rmdir(folder.c_str());

    EXPECT_FALSE(ThreeSets().Save("/nonexistent-folder/external.xml"));

    std::string const broken = ScratchPath("broken.xml");
    // Both elements are left open, so the text ends before the document is complete.
    CommonTest::WriteAll(broken, "<ExternalPropertyFile><Properties ID=\"x\">");
    DatabaseExternalProperties store;
    EXPECT_FALSE(store.Load(broken));
    EXPECT_FALSE(DatabaseExternalProperties::IsValidPropertyFile(broken));
    EXPECT_FALSE(store.Load(ScratchPath("missing.xml")));

    std::string const empty = ScratchPath("empty.xml");
    // Saving an empty store succeeds; it is the validity check that then turns the file down.
    ASSERT_TRUE(DatabaseExternalProperties().Save(empty));
    EXPECT_FALSE(DatabaseExternalProperties::IsValidPropertyFile(empty)) << "no Properties element";

    // Sets deeper down (as in a project file, inside its objects) do not make a property file.
    std::string const nested = ScratchPath("nested.xml");
    // Here Properties sits two levels below the root, whereas a property file has it directly
    // under the root.
    CommonTest::WriteAll(nested, "<Project><Object><Properties ID=\"x\"/></Object></Project>");
    EXPECT_FALSE(DatabaseExternalProperties::IsValidPropertyFile(nested));
}

namespace
{

// A set holding a nested set and an external set as values of their own.
PersistentProperties SetWithNestedValues()
{
    PersistentProperties set;
    SubProperties sub;
    sub.SetProperty<long>("x", 1);
    set.SetProperty("sub", sub);
    ExternalProperties external;
    external.SetID(IdA);
    external.SetProperty<std::string>("y", "two");
    // Marking y deleted keeps its entry, so the round trips also have to carry the deletion flag.
    external.RemoveProperty("y", true);
    external.SetProperty<long>("z", 3);
    set.SetProperty("ext", external);
    return set;
}

// An ASSERT that fails in this helper leaves the helper only; the calling test carries on with its
// next statement.
void ExpectNestedValues(PersistentProperties const& read)
{
    ASSERT_EQ(read.GetNumProperties(), 2u);
    // The type names must survive separately, although both values are sets of properties.
    EXPECT_EQ(read._GetFirstProperty("sub")->GetType(), "SubProperties");
    EXPECT_EQ(read._GetFirstProperty("ext")->GetType(), "ExternalProperties");
    SubProperties const* sub = read.GetProperty<SubProperties>("sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->GetProperty<long>("x"), nullptr);
    EXPECT_EQ(*sub->GetProperty<long>("x"), 1);
    ExternalProperties const* external = read.GetProperty<ExternalProperties>("ext");
    ASSERT_NE(external, nullptr);
    EXPECT_TRUE(external->GetID().empty()); // the id is no part of the value
    // The count includes y, which is marked deleted, along with z.
    ASSERT_EQ(external->GetNumProperties(), 2u);
    EXPECT_TRUE(external->_GetFirstProperty("y")->IsDeleted());
    ASSERT_NE(external->GetProperty<long>("z"), nullptr);
}

} // namespace

TEST(ExternalPropertiesValues, CreatorAnswersToBothTypeNamesOnly)
{
    for (std::string const type : {"ExternalProperties", "SubProperties"})
    {
        // The creator returns a raw pointer, and the unique_ptr takes care of deleting the new
        // property.
        std::unique_ptr<IPersistentProperty> value(IPersistentPropertyCreator::__CreateProperty(type));
        ASSERT_NE(value, nullptr) << type;
        EXPECT_EQ(value->GetType(), type);
        EXPECT_FALSE(value->IsDeleted());
    }
    // Type names are matched with regard to case, so the lower-case spelling creates nothing.
    EXPECT_EQ(IPersistentPropertyCreator::__CreateProperty("externalproperties"), nullptr);
}

// The ids differ while the contents agree, so the first comparison isolates the effect of the id.
TEST(ExternalPropertiesValues, EqualityIgnoresIdsAndCloneAndMergeCarryThem)
{
    ExternalProperties first;
    first.SetID(IdA);
    first.SetProperty<long>("a", 1);
    ExternalProperties second;
    second.SetID(IdB);
    second.SetProperty<long>("a", 1);
    PersistentProperty<ExternalProperties> one(first), two(second);
    EXPECT_TRUE(one.IsEqual(two));
    two.GetValue().SetProperty<long>("a", 2);
    EXPECT_FALSE(one.IsEqual(two));

    // The flag is set before cloning, so that the clone has to carry it as well as the value and
    // its id.
    one.SetDeleted(true);
    std::unique_ptr<IPersistentProperty> clone(one.Clone());
    // The cast gives null unless the clone has the same concrete type, so it checks the type as
    // well as giving access to the value.
    auto const* cloned = dynamic_cast<PersistentProperty<ExternalProperties> const*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetValue().GetID(), IdA);
    EXPECT_TRUE(cloned->IsDeleted());

    // Merging merges the sets with overwrite and takes the other's deleted flag.
    PersistentProperty<ExternalProperties> target(first);
    // After the merge, a shows the overwrite (1 becomes 2), kept shows that entries missing in the
    // other set stay, and added shows that new ones arrive.
    target.GetValue().SetProperty<long>("kept", 9);
    two.GetValue().SetProperty<long>("added", 5);
    // Only the other property is marked here, so a deleted target afterwards must have taken the
    // flag from it.
    two.SetDeleted(true);
    target.MergeWith(two);
    EXPECT_TRUE(target.IsDeleted());
    ExternalProperties const& merged = target.GetValue();
    ASSERT_NE(merged.GetProperty<long>("a"), nullptr);
    EXPECT_EQ(*merged.GetProperty<long>("a"), 2);
    ASSERT_NE(merged.GetProperty<long>("kept"), nullptr);
    ASSERT_NE(merged.GetProperty<long>("added"), nullptr);
}

TEST(ExternalPropertiesValues, BothEncodingsReadBackTheNestedSets)
{
    PersistentProperties const set = SetWithNestedValues();
    std::string const path = ScratchPath("nested_values.xml");
    // The form varies on the writing side only; the reader below is built with false in both
    // rounds and has to cope with either form.
    for (bool attributeForm : {true, false})
    {
        CommonTest::RootObject root;
        root.write = [&](MSAXWriter& writer) {
            MSAXTagWriter element(writer, "Set");
            // The same class reads and writes and takes a non-const pointer, hence the cast on the
            // constant set.
            return PersistentPropertiesSax(const_cast<PersistentProperties*>(&set), attributeForm)
                .Write(writer);
        };
        SaxUtilities::WriteOptions options;
        options.plainXML = true;
        ASSERT_TRUE(SaxUtilities::WriteFile(path, root, options));
        PersistentProperties read;
        CommonTest::RootObject reader;
        reader.handle = [&](std::string const& tag, MSAXReader& sax) {
            // RootObject accepts the outermost element by itself, so the first tag to reach this
            // function is Set.
            if (tag != "Set")
                return false;
            // From here the pushed helper receives what lies inside Set and fills the local set,
            // which therefore has to live until ReadFile returns.
            sax.PushTagHandlerHelper(new PersistentPropertiesSax(&read, false));
            return true;
        };
        ASSERT_TRUE(SaxUtilities::ReadFile(path, reader));
        // Adds the form in use to any failure message from the helper.
        SCOPED_TRACE(attributeForm);
        ExpectNestedValues(read);
    }

    std::string const undo = ScratchPath("nested_values.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(undo.c_str()));
        ASSERT_TRUE(PersistentPropertiesUndoWrite(&set, file).Write());
        // The file is closed, and the result checked, before another MFile opens it for reading.
        ASSERT_TRUE(file.CLOSE());
    }
    // The value's own undo read empties the set it reads into.
    ExternalProperties into;
    // This entry exists only to be removed by the read further down.
    into.SetProperty<long>("stale", 1);
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(undo.c_str()));
        PersistentProperties read;
        ASSERT_TRUE(PersistentPropertiesUndoRead(&read, file).Read());
        ExpectNestedValues(read);
    }
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(undo.c_str()));
        // Writes the bare value over the earlier file, without the enclosing set, so that the
        // value's own reader can be tested by itself.
        ASSERT_TRUE(WriteValueOfProperty(*set.GetProperty<ExternalProperties>("ext"), file));
        ASSERT_TRUE(file.CLOSE());
        ASSERT_TRUE(file.OPEN_READ(undo.c_str()));
        ASSERT_TRUE(ReadValueOfProperty(into, file));
    }
    EXPECT_FALSE(into.HasProperty("stale"));
    // The two entries are the deleted y and z; a reader that appended would have left three with
    // the stale one.
    EXPECT_EQ(into.GetNumProperties(), 2u);
}
