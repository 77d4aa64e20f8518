// The property set: typed access, deletion marks, equality, copying and merging.

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertyCreator.h"

#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <memory>

namespace
{

// A compact description of a set: "name:type:value[:deleted]" per entry, in order.
std::string Describe(PersistentProperties const& set)
{
    std::string text;
    // Entries come ordered by name, and entries of the same name in the order they were added. The
    // expected strings in these tests depend on that order.
    for (auto const& [name, value] : set.GetEntries())
    {
        if (!text.empty())
            text += ' ';
        text += name + ":" + value->GetType() + ":";
        // Integers, strings and nested sets show their value, the last by recursion, as in
        // "n:Properties:{x:integer:9}". Other types leave the value part empty, so a bool named c
        // would read "c:bool:" whatever it holds.
        if (auto const* integer = dynamic_cast<PersistentProperty<long> const*>(value.get()))
            text += std::to_string(integer->GetValue());
        else if (auto const* string = dynamic_cast<PersistentProperty<std::string> const*>(value.get()))
            text += string->GetValue();
        else if (auto const* nested = dynamic_cast<PersistentProperty<PersistentProperties> const*>(value.get()))
            text += "{" + Describe(nested->GetValue()) + "}";
        if (value->IsDeleted())
            text += ":deleted";
    }
    return text;
}

TEST(PersistentProperties, TypedAccessKeepsEntriesOfOtherTypesBeside)
{
    PersistentProperties set;
    set.SetProperty<long>("a", 1);
    set.SetProperty<std::string>("a", "x");
    set.SetProperty<long>("a", 2); // replaces the integer, not the string
    EXPECT_EQ(Describe(set), "a:integer:2 a:string:x");

    std::vector<long const*> integers;
    // Unlike GetProperty, this looks at each entry of the name and collects those of the wanted
    // type, so the string beside the integer is passed over and one pointer is found.
    set.GetProperties<long>("a", integers);
    ASSERT_EQ(integers.size(), 1u);
    EXPECT_EQ(*integers[0], 2);
    ASSERT_NE(set.GetProperty<long>("a"), nullptr);
    EXPECT_EQ(set.GetProperty<std::string>("a"), nullptr); // only the first entry is examined
    EXPECT_EQ(set.GetProperty<long>("b"), nullptr);
    EXPECT_TRUE(set.HasProperty("a"));
    EXPECT_FALSE(set.HasProperty("b"));
}

TEST(PersistentProperties, RemoveKeepsDeletedEntriesUntilPurged)
{
    PersistentProperties set;
    set.SetProperty<long>("a", 1);
    set.SetProperty<long>("b", 2);
    // Taken before anything is marked, so the comparison below sets a marked set against an
    // unmarked one.
    PersistentProperties const before = set;

    // With true the entry is only marked. Typed access and HasProperty no longer see it, yet it
    // still counts in GetNumProperties and keeps its value.
    set.RemoveProperty("a", true);
    EXPECT_FALSE(set.HasProperty("a"));
    EXPECT_EQ(set.GetProperty<long>("a"), nullptr);
    // Calls the lookup on a const set, which must hide marked entries just as the lookup on a
    // mutable one does.
    EXPECT_EQ(std::as_const(set).GetProperty<long>("a"), nullptr);
    std::vector<long const*> found;
    set.GetProperties<long>("a", found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(set == before); // deleted marks are not compared
    EXPECT_EQ(set.GetNumProperties(), 2u);

    set.SetProperty<long>("a", 3); // setting clears the mark
    EXPECT_TRUE(set.HasProperty("a"));
    // The mark has to be set again, because setting the value 3 removed it. Purging then drops a
    // for good and leaves the unmarked b.
    set.RemoveProperty("a", true);
    set.PurgeDeletedProperties();
    EXPECT_EQ(Describe(set), "b:integer:2");

    // With false the entry is erased at once, without a mark or a purge. Removing a name that is
    // not in the set does nothing.
    set.RemoveProperty("b", false);
    set.RemoveProperty("absent", false);
    EXPECT_TRUE(set.IsEmpty());
}

TEST(PersistentProperties, EqualityComparesValuesByPositionOnly)
{
    PersistentProperties a1, b1, ab, ba;
    a1.SetProperty<long>("a", 1);
    b1.SetProperty<long>("b", 1);
    ab.SetProperty<long>("a", 1);
    ab.SetProperty<long>("b", 2);
    ba.SetProperty<long>("a", 2);
    ba.SetProperty<long>("b", 1);
    // The names differ but the values at the first position are both 1, so the sets are equal. In
    // the next line the values run 1, 2 against 2, 1 in name order, and in the one after that the
    // number of entries differs.
    EXPECT_TRUE(a1 == b1);
    EXPECT_FALSE(ab == ba);
    EXPECT_FALSE(a1 == ab);
    PersistentProperties s;
    s.SetProperty<std::string>("a", "1");
    EXPECT_FALSE(a1 == s); // another type is never equal
}

TEST(PersistentProperties, CopiesAreDeepAndSelfAssignmentKeepsValues)
{
    PersistentProperties set;
    set.SetProperty<long>("a", 1);
    set.SetProperty<PersistentProperties>("n", PersistentProperties());
    // The nested set is changed through the pointer after it was stored, so GetProperty must give
    // access to the stored value and not to a copy.
    set.GetProperty<PersistentProperties>("n")->SetProperty<long>("x", 9);

    PersistentProperties copy(set);
    // The copy owns its own nested set: x becomes 10 there and stays 9 in the original.
    copy.GetProperty<PersistentProperties>("n")->SetProperty<long>("x", 10);
    EXPECT_EQ(Describe(set), "a:integer:1 n:Properties:{x:integer:9}");
    EXPECT_EQ(Describe(copy), "a:integer:1 n:Properties:{x:integer:10}");

    PersistentProperties& alias = set;
    // Both sides are the same object. An assignment that cleared the target before copying would
    // lose the entries here.
    set = alias;
    EXPECT_EQ(Describe(set), "a:integer:1 n:Properties:{x:integer:9}");
    // The target already holds entries under the same names. They are replaced, not added to, so x
    // goes from 10 back to 9.
    copy = set;
    EXPECT_TRUE(copy == set);
}

TEST(PersistentProperties, AddToItselfAppendsOneCopyOfEachEntry)
{
    PersistentProperties set;
    set.SetProperty<long>("a", 1);
    set.SetProperty<long>("b", 2);
    // Source and target are the same set, so the entries added during the call must not be copied
    // again. Each of the two entries appears exactly twice afterwards.
    set.Add(set);
    EXPECT_EQ(Describe(set), "a:integer:1 a:integer:1 b:integer:2 b:integer:2");

    PersistentProperties other;
    other.SetProperty<long>("a", 7);
    // Add never replaces: 7 goes in behind the two existing entries named a, where SetProperty
    // would have overwritten an integer.
    set.Add(other);
    EXPECT_EQ(Describe(set), "a:integer:1 a:integer:1 a:integer:7 b:integer:2 b:integer:2");
}

TEST(PersistentProperties, AddPropertyMergesIntoTheFirstEntryOfItsType)
{
    PersistentProperties set;
    set.SetProperty<std::string>("a", "s");
    PersistentProperty<long> value(4);
    value.SetDeleted(true);
    // The first entry named a is a string, so there is no integer to merge into and the value is
    // inserted beside it together with its deleted mark.
    set.AddProperty("a", value);
    EXPECT_EQ(Describe(set), "a:string:s a:integer:4:deleted");
    PersistentProperty<long> live(5);
    // Now an integer entry exists and takes both the value and the state of the argument: 4
    // becomes 5 and the mark disappears. The string in front of it is not touched.
    set.AddProperty("a", live);
    EXPECT_EQ(Describe(set), "a:string:s a:integer:5");
}

TEST(PersistentProperties, AddWithoutKeepRemovesOnlyTheFirstEntryOfTheName)
{
    PersistentProperties set;
    set.SetProperty<long>("a", 1);
    set.SetProperty<std::string>("a", "second");
    // With false the first entry of the name goes, whatever its type: the integer 1 is removed and
    // the string stays. The call returns a reference to the new value, which is assigned here and
    // lands behind the string.
    set._AddProperty<long>("a", false) = 3;
    EXPECT_EQ(Describe(set), "a:string:second a:integer:3");
    // With true nothing is removed, so the integer 3 stays and 4 follows it.
    set._AddProperty<long>("a", true) = 4;
    EXPECT_EQ(Describe(set), "a:string:second a:integer:3 a:integer:4");
}

// Merge cases: the set merged into, the set merged from, the flag, the result.
struct MergeCase
{
    // Printed when the check fails, to tell the cases apart.
    char const* probe;
    // This function and the next one each fill an empty set, so a case builds its two sets anew
    // when it runs.
    std::function<void(PersistentProperties&)> mine;
    std::function<void(PersistentProperties&)> theirs;
    bool overwrite;
    // The merged set in the notation of Describe, deleted marks included.
    char const* expected;
};

class PersistentPropertiesMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(PersistentPropertiesMerge, GivesTheExpectedSet)
{
    PersistentProperties mine, theirs;
    GetParam().mine(mine);
    GetParam().theirs(theirs);
    // Only the first set is changed; the flag decides whether a match takes over the incoming
    // value and mark or keeps its own.
    mine.MergeWithProperties(theirs, GetParam().overwrite);
    EXPECT_EQ(Describe(mine), GetParam().expected) << GetParam().probe;
}

void A1(PersistentProperties& s) { s.SetProperty<long>("a", 1); }
void A5(PersistentProperties& s) { s.SetProperty<long>("a", 5); }
void ADeleted(PersistentProperties& s)
{
    s.SetProperty<long>("a", 1);
    // The value 1 stays under the mark, so a merge that takes this entry gives
    // "a:integer:1:deleted".
    s.RemoveProperty("a", true);
}
void AString(PersistentProperties& s) { s.SetProperty<std::string>("a", "t"); }
void AThrice(PersistentProperties& s)
{
    for (long v : {5L, 6L, 7L})
        s._AddProperty<long>("a", true) = v;
}
void Nested(PersistentProperties& s, char const* name, long value)
{
    // The returned reference points at the nested set inside s, so the value is written in place.
    // A second call on the same set would add another entry "n" instead of extending the first.
    s._AddProperty<PersistentProperties>("n", true).SetProperty<long>(name, value);
}

// A match needs the same name and the same type. After a merge one match is left even without
// overwrite: from 5, 6, 7 merged with 1, the 5 stays and 6 and 7 go; with overwrite the remaining
// one becomes 1. For nested sets the flag decides whether the merge goes inside at all: with it
// {x: 1} and {y: 2} join, without it y is not added.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersistentPropertiesMerge,
    ::testing::Values(
        MergeCase{"no overwrite keeps the match", A5, A1, false, "a:integer:5"},
        MergeCase{"overwrite takes the value", A5, A1, true, "a:integer:1"},
        MergeCase{"another type goes beside", A5, AString, true, "a:integer:5 a:string:t"},
        MergeCase{"deleted mark travels with overwrite", A5, ADeleted, true, "a:integer:1:deleted"},
        MergeCase{"deleted mark stays out without overwrite", A5, ADeleted, false, "a:integer:5"},
        MergeCase{"deleted entry is inserted where missing", [](PersistentProperties&) {}, ADeleted, false,
                  "a:integer:1:deleted"},
        MergeCase{"further matches are removed", AThrice, A1, false, "a:integer:5"},
        MergeCase{"further matches are removed, first merged", AThrice, A1, true, "a:integer:1"},
        MergeCase{"a nested match stays untouched without overwrite",
                  [](PersistentProperties& s) { Nested(s, "x", 1); },
                  [](PersistentProperties& s) { Nested(s, "y", 2); }, false, "n:Properties:{x:integer:1}"},
        MergeCase{"nested sets merge recursively",
                  [](PersistentProperties& s) { Nested(s, "x", 1); },
                  [](PersistentProperties& s) { Nested(s, "y", 2); }, true,
                  "n:Properties:{x:integer:1 y:integer:2}"},
        MergeCase{"nested values overwrite inside", [](PersistentProperties& s) { Nested(s, "x", 1); },
                  [](PersistentProperties& s) { Nested(s, "x", 2); }, true, "n:Properties:{x:integer:2}"}));

TEST(PersistentProperties, MergingASetIntoItselfChangesNothing)
{
    PersistentProperties set;
    AThrice(set);
    // An ordinary merge would reduce three entries of one name and type to a single one, so
    // merging a set with itself must be treated as a case of its own and leave 5, 6 and 7 in
    // place.
    set.MergeWithProperties(set, true);
    EXPECT_EQ(Describe(set), "a:integer:5 a:integer:6 a:integer:7");
}

TEST(PropertyCreators, BuiltInTypesAreRegisteredAndLongReadsAsInteger)
{
    for (char const* type : {"bool", "integer", "unsigned", "float", "double", "string", "Properties",
                             "IndexedPropertySets", "FileContent"})
    {
        // The creator hands over a new object that the caller has to delete, hence the unique_ptr
        // around each result.
        std::unique_ptr<IPersistentProperty> value(IPersistentPropertyCreator::__CreateProperty(type));
        ASSERT_NE(value, nullptr) << type;
        EXPECT_EQ(value->GetType(), type);
        EXPECT_FALSE(value->IsDeleted());
    }
    // "long" is only a second name for reading: the value made from it reports "integer", so it is
    // written under that name.
    std::unique_ptr<IPersistentProperty> alias(IPersistentPropertyCreator::__CreateProperty("long"));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetType(), "integer");
    EXPECT_EQ(IPersistentPropertyCreator::__CreateProperty("Integer"), nullptr); // names are case-sensitive
    // The nine types above and the alias "long" make ten. The check is a lower bound, so further
    // registered creators do not break it.
    EXPECT_GE(IPersistentPropertyCreator::GetAllHandlers().size(), 10u);
}

TEST(PropertyCreators, ACreatorAnswersWhileItExists)
{
    {
        // The creator registers its name when constructed and withdraws it when destroyed. The
        // block ends its life, so the same lookup after it finds nothing.
        PersistentPropertyCreator<long> creator("test-alias");
        std::unique_ptr<IPersistentProperty> value(IPersistentPropertyCreator::__CreateProperty("test-alias"));
        EXPECT_NE(value, nullptr);
    }
    EXPECT_EQ(IPersistentPropertyCreator::__CreateProperty("test-alias"), nullptr);
}

TEST(PersistentProperty, MergeAndEqualityIgnoreOtherTypes)
{
    PersistentProperty<long> integer(3);
    PersistentProperty<double> real(3.0);
    // The numbers are equal, 3 and 3.0, but the value types are not, and that decides. Merging is
    // refused for the same reason and leaves the integer at 3.
    EXPECT_FALSE(integer.IsEqual(real));
    integer.MergeWith(real);
    EXPECT_EQ(integer.GetValue(), 3);
    std::unique_ptr<IPersistentProperty> clone(integer.Clone());
    EXPECT_TRUE(clone->IsEqual(integer));
}

TEST(PersistentProperty, CastAnswersOnlyForItsOwnValueType)
{
    PersistentProperty<long> integer(3);
    PersistentProperty<double> real(3.0);
    PersistentProperty<PersistentProperties> nested;
    // The null pointer belongs to the table: casting it must give null instead of reading through
    // it.
    IPersistentProperty* values[] = {&integer, &real, &nested, nullptr};
    struct Case
    {
        IPersistentProperty* value;
        bool isLong, isDouble, isSet;
    } const cases[] = {{values[0], true, false, false},
                       {values[1], false, true, false},
                       {values[2], false, false, true},
                       {values[3], false, false, false}};
    for (auto const& c : cases)
    {
        EXPECT_EQ(PropertyCast<long>(c.value) != nullptr, c.isLong);
        EXPECT_EQ(PropertyCast<double>(c.value) != nullptr, c.isDouble);
        EXPECT_EQ(PropertyCast<PersistentProperties>(c.value) != nullptr, c.isSet);
        // No value in the table is a bool, so this cast fails for each of them. It also goes
        // through a pointer to const, which the lines above do not.
        EXPECT_EQ(PropertyCast<bool>(static_cast<IPersistentProperty const*>(c.value)), nullptr);
    }
    // The cast gives the property object itself, not its value and not a copy, so the addresses
    // must agree.
    EXPECT_EQ(PropertyCast<long>(values[0]), &integer);
    EXPECT_EQ(PropertyCast<PersistentProperties>(static_cast<IPersistentProperty const*>(values[2])), &nested);
}

// A value made in another library (here: by a creator) is still recognised by its type.
TEST(PersistentProperty, CastRecognisesValuesFromCreators)
{
    std::unique_ptr<IPersistentProperty> made(IPersistentPropertyCreator::__CreateProperty("double"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(PropertyCast<double>(made.get()), nullptr);
    EXPECT_EQ(PropertyCast<long>(made.get()), nullptr);
}

} // namespace
