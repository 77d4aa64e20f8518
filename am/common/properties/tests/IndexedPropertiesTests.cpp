// Indexed lists of sets and property filters.

#include "PropertiesTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentPropertyFilter.h"

#include "common/filesystem/MFile.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace PropertiesTest;
using List = IndexedProperties<PersistentProperties>;

// Each name ends up with one integer entry: SetProperty replaces an integer already stored under
// the name, so {{"a", 1}, {"a", 2}} would give just {a: 2}. Tests that need repeated names must
// use _AddProperty instead.
PersistentProperties Integers(std::initializer_list<std::pair<char const*, long>> values)
{
    PersistentProperties set;
    for (auto const& [name, value] : values)
        set.SetProperty<long>(name, value);
    return set;
}

// The list of the round trips: default {a: 1}, one element {a: 2, b: 3}.
List MakeList()
{
    List list;
    list.SetDefault(Integers({{"a", 1}}));
    // The default has to be set first, because a new element starts as a copy of it. The element
    // begins as {a: 1}; the two calls below replace 1 by 2 and put b beside it.
    PersistentProperties* element = list.AddProperty();
    element->SetProperty<long>("a", 2);
    element->SetProperty<long>("b", 3);
    return list;
}

TEST(IndexedProperties, NewElementsAreIndependentCopiesOfTheDefault)
{
    List list;
    EXPECT_EQ(list.GetNumProperties(), 0);
    // Index -1 addresses the default, which exists even in a list that was just built and holds no
    // elements.
    ASSERT_NE(list.GetProperty(-1), nullptr);
    EXPECT_TRUE(list.GetProperty(-1)->IsEmpty());

    list.SetDefault(Integers({{"a", 1}}));
    PersistentProperties* first = list.AddProperty();
    // The pointer from the first AddProperty is still used after this second one, so the test also
    // relies on a growing list leaving its existing elements where they are.
    PersistentProperties* second = list.AddProperty();
    EXPECT_TRUE(*first == *list.GetProperty(-1));
    EXPECT_TRUE(*second == *list.GetProperty(-1));
    // The write goes through the pointer into element 0. The default and element 1 must keep their
    // 1, which shows that no element shares its values with the default.
    first->SetProperty<long>("a", 5);
    EXPECT_EQ(*list.GetProperty(1)->GetProperty<long>("a"), 1);
    EXPECT_EQ(*list.GetProperty(-1)->GetProperty<long>("a"), 1);
    EXPECT_EQ(*list.GetProperty(0)->GetProperty<long>("a"), 5);

    // Copying the list copies the sets inside it: writing 6 into the copy leaves 5 in the
    // original, and the two lists then compare as different.
    List copy = list;
    copy.GetProperty(0)->SetProperty<long>("a", 6);
    EXPECT_EQ(*list.GetProperty(0)->GetProperty<long>("a"), 5);
    EXPECT_FALSE(copy == list);
}

TEST(IndexedProperties, IndexesOutsideTheListGiveNull)
{
    // With one element the valid indexes are -1 and 0, so 1 and -2 are the nearest misses on
    // either side. The two limits of long check that the range test holds at the extremes, where
    // adding to or subtracting from the index would overflow.
    List const list = MakeList();
    EXPECT_NE(list.GetProperty(0), nullptr);
    EXPECT_EQ(list.GetProperty(1), nullptr);
    EXPECT_EQ(list.GetProperty(-2), nullptr);
    EXPECT_EQ(list.GetProperty(std::numeric_limits<long>::max()), nullptr);
    EXPECT_EQ(list.GetProperty(std::numeric_limits<long>::min()), nullptr);
}

TEST(IndexedProperties, ListsWithOtherDefaultsDiffer)
{
    List a = MakeList();
    List b = MakeList();
    EXPECT_TRUE(a == b);
    // The elements of both lists stay the same here. Only the default changes from {a: 1} to {a:
    // 9}, and that alone must make the lists unequal.
    b.SetDefault(Integers({{"a", 9}}));
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    // Clear empties the default as well as the elements. Index -1 still gives a set afterwards,
    // but one without entries.
    b.Clear();
    EXPECT_EQ(b.GetNumProperties(), 0);
    EXPECT_TRUE(b.GetProperty(-1)->IsEmpty());
}

TEST(IndexedProperties, StructuredFileRoundTripReplacesAnExistingList)
{
    PersistentProperties set;
    set.SetProperty("l", MakeList());
    std::string const path = TempPath("list.xml");
    {
        SetDocument document(set, true);
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        writer.SetProjectTag("");
        ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
        ASSERT_TRUE(document.Write(writer));
        // The file is read back further down, so the writer has to be closed successfully first.
        ASSERT_TRUE(writer.Close());
    }
    // A list value that already holds entries: the value read replaces them.
    PersistentProperty<List> value;
    // Both the default and the one element, a copy of it, now hold {z: 7}. If reading added to the
    // list, the count checked below would be 2 instead of 1.
    value.GetValue().SetDefault(Integers({{"z", 7}}));
    value.GetValue().AddProperty();
    std::string const xml = ReadFile(path);
    // Cuts out the content of the list's own property. The set holds only "l", so the last closing
    // tag in the file belongs to it, and the tags of the entries nested in the list all come
    // earlier.
    std::string const inner = xml.substr(xml.find("<Default>"), xml.rfind("</Property>") - xml.find("<Default>"));
    std::string const wrapped = TempPath("list_value.xml");
    WriteFile(wrapped, "<V>" + inner + "</V>");
    struct Root : ISAXPersist
    {
        PersistentProperty<List>* value;
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            // The element "V" is handed to the value under test, which reads its content itself.
            // Other tags are accepted and otherwise ignored.
            return tag == "V" ? value->HandleValue(reader) : true;
        }
    } root;
    // The pointer has no initial value, so it must be set before the parser can call HandleTag.
    root.value = &value;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(wrapped.c_str(), &root);
    EXPECT_TRUE(value.GetValue() == MakeList());
    EXPECT_EQ(value.GetValue().GetNumProperties(), 1);

    PersistentProperties read;
    // The second half reads the uncut file into an empty set, so the list also passes through the
    // type lookup and the entry handling of a whole set.
    SetDocument document(read, true);
    TrevSAX::SAXReader again(nullptr);
    again.Parse(path.c_str(), &document);
    ASSERT_NE(read.GetProperty<List>("l"), nullptr);
    EXPECT_TRUE(*read.GetProperty<List>("l") == MakeList());
    std::remove(path.c_str());
    std::remove(wrapped.c_str());
}

TEST(IndexedProperties, BinaryRoundTrip)
{
    std::string const path = TempPath("list.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        ASSERT_TRUE(MakeList().Write(file));
        ASSERT_TRUE(file.CLOSE());
    }
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    List read;
    ASSERT_TRUE(read.Read(file));
    EXPECT_TRUE(read == MakeList());
    // After a complete read the position stands at the end of the data, so it serves as the file
    // length for the cut below.
    long long const length = file.TELL();
    ASSERT_TRUE(file.CLOSE());

    // Without its last byte the element cannot be read, nor the list.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length - 1));
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    List cut;
    EXPECT_FALSE(cut.Read(file));
    std::remove(path.c_str());
}

TEST(IndexedProperties, MergingAListValueReplacesItWhole)
{
    PersistentProperty<List> mine(MakeList());
    List other;
    // The default of this list is empty, so its element holds nothing but q. The list merged into
    // has {a: 1} as default and {a: 2, b: 3} as element, and none of that may survive.
    other.AddProperty()->SetProperty<long>("q", 1);
    PersistentProperty<List> theirs(other);
    // The mark is set on the incoming value only, so finding it on the target afterwards shows
    // that the merge carries it along with the list.
    theirs.SetDeleted(true);
    mine.MergeWith(theirs);
    EXPECT_TRUE(mine.GetValue() == other);
    EXPECT_TRUE(mine.IsDeleted());
}

// A filter that passes the names in its list.
class NameFilter : public IPersistentPropertyFilter
{
public:
    explicit NameFilter(std::set<std::string> names) : m_names(std::move(names)) {}
    // Only the name decides; the value and its type are not looked at.
    bool Matches(std::string const& name, IPersistentProperty const&) override { return m_names.count(name) != 0; }

private:
    std::set<std::string> m_names;
};

TEST(PersistentPropertyFilter, FilterKeepsWhatPassesAndCopyMergesIntoTheTarget)
{
    PersistentProperties set = Integers({{"a", 1}, {"b", 2}, {"c", 3}});
    std::shared_ptr<IPersistentPropertyFilter> keepAC = std::make_shared<NameFilter>(std::set<std::string>{"a", "c"});
    PersistentProperties target = Integers({{"a", 9}});
    // The filter lets a and c through. In the target a changes from 9 to 1, c is added and b stays
    // out, which makes two entries. The source set is not changed and is filtered in place next.
    PersistentPropertyFilter::CopyProperties(set, target, keepAC);
    EXPECT_EQ(target.GetNumProperties(), 2u); // "a" overwritten, not doubled
    EXPECT_EQ(*target.GetProperty<long>("a"), 1);
    EXPECT_EQ(*target.GetProperty<long>("c"), 3);

    PersistentPropertyFilter::FilterProperties(set, keepAC);
    EXPECT_TRUE(set == Integers({{"a", 1}, {"c", 3}}));
    EXPECT_FALSE(set.HasProperty("b"));

    // A filter without names rejects each entry, so filtering with it must leave an empty set.
    std::shared_ptr<IPersistentPropertyFilter> nothing = std::make_shared<NameFilter>(std::set<std::string>{});
    PersistentPropertyFilter::FilterProperties(set, nothing);
    EXPECT_TRUE(set.IsEmpty());
}

} // namespace
