/*
 * Pins down how the XML description of the parameters becomes a tree of groups, composites, lists
 * and leaves. Small fragments wrapped by Meta() are parsed, and the entries, held by a common base
 * type, are examined through casts. The last two tests read the description shipped as a resource:
 * one counts its entries and has a Python script count them again from the same bytes, the other
 * checks single values. References taken from a tree are good only while that tree lives.
 */
#include "ProfileTestSupport.h"

#include "fileio/sax/MSAXError.h"
#include "quillmark/profiles/Translation.h"

using namespace MetaParameters;
using ProfileTest::Meta;

namespace
{

// Looks only in the first group. An entry that is null or no leaf throws, so a caller gets a
// usable reference or a failed test. The reference points into the description, which must outlive
// it.
Leaf const& LeafOf(Database const& meta, std::string const& name)
{
    auto const* entry = meta.m_groups.at(0)->m_profile._GetElement(name);
    auto const* leaf = dynamic_cast<Leaf const*>(entry);
    if (!leaf)
        throw std::runtime_error("no leaf " + name);
    return *leaf;
}

// One fragment and what it must become. The type is compared for leaf and options only; in the
// list and composite rows it is a filler.
struct ClassifyCase
{
    char const* element; // one entry inside group "G"
    char const* kind;    // "leaf", "list", "composite", "options"
    LeafType::EType type;
};

class Classification : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(Classification, EntryKindFollowsTheFirstMatchingRule)
{
    auto const meta = Meta("<G>" + std::string(GetParam().element) + "</G>");
    ASSERT_EQ(meta->m_groups.size(), 1u);
    auto const& entries = meta->m_groups[0]->m_profile.m_entries;
    ASSERT_EQ(entries.size(), 1u);
    IEntry const* entry = entries[0].get();
    std::string const kind = GetParam().kind;
    if (kind == "list")
        EXPECT_NE(dynamic_cast<List const*>(entry), nullptr);
    else if (kind == "composite")
        EXPECT_NE(dynamic_cast<Composite const*>(entry), nullptr);
    else
    {
        auto const* leaf = dynamic_cast<Leaf const*>(entry);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->m_type.Get(), GetParam().type);
        // An options entry is also a leaf, so the cast above cannot tell the two apart; a plain
        // leaf has to fail this one.
        EXPECT_EQ(dynamic_cast<LeafOptions const*>(entry) != nullptr, kind == "options");
    }
}

// Options come first and beat even ListContainer. Empty Type and Options attributes count as not
// given, so the last row, with neither text nor children, ends as a composite.
INSTANTIATE_TEST_SUITE_P(
    Rules, Classification,
    ::testing::Values(
        // Options win over any type
        ClassifyCase{"<A Type=\"String\" Options=\"a;b\">a</A>", "options", LeafType::Option},
        ClassifyCase{"<A Type=\"ListContainer\" Options=\"a\"/>", "options", LeafType::Option},
        ClassifyCase{"<A Type=\"ListContainer\"><Line Type=\"String\"/></A>", "list", LeafType::Unknown},
        ClassifyCase{"<A Type=\"Double\">1</A>", "leaf", LeafType::Double},
        // type texts are case-sensitive
        ClassifyCase{"<A Type=\"double\">1</A>", "leaf", LeafType::Unknown},
        // a text of one blank makes an untyped leaf, a child makes a composite
        ClassifyCase{"<A> </A>", "leaf", LeafType::Unknown},
        ClassifyCase{"<A> <B Type=\"Int\">1</B></A>", "composite", LeafType::Unknown},
        ClassifyCase{"<A Type=\"\" Options=\"\"/>", "composite", LeafType::Unknown}));

TEST(MetaParametersTest, LeafTypeTextsRoundTrip)
{
    // Goes from each enumerator to its text and back, which fails as soon as two of them share a
    // text.
    for (auto type : {LeafType::Unknown, LeafType::Bool, LeafType::String, LeafType::Int, LeafType::Double,
                      LeafType::Option, LeafType::ListContainer})
        EXPECT_EQ(LeafType(LeafType(type).AsString()).Get(), type);
    EXPECT_EQ(LeafType("Nonsense").Get(), LeafType::Unknown);
}

TEST(MetaParametersTest, BoolDefaultsFoldOnlyTheFourTrueSpellings)
{
    struct Row
    {
        char const* text;
        char const* expected;
    };
    // Only the case of the first letter and one blank at the end may vary. The other texts stay as
    // written, so TRUE and 1 are neither folded to True nor turned into False.
    for (Row row : {Row{"true", "True"}, Row{"true ", "True"}, Row{"True", "True"}, Row{"True ", "True"},
                    Row{"TRUE", "TRUE"}, Row{"1", "1"}, Row{"false", "false"}})
    {
        auto const meta = Meta(std::string("<G><B Type=\"Bool\">") + row.text + "</B></G>");
        EXPECT_EQ(LeafOf(*meta, "B").m_defaultValue, row.expected) << row.text;
    }
}

TEST(MetaParametersTest, OptionsSplitKeepsInnerEmptyPiecesAndNoTrailingOne)
{
    struct Row
    {
        char const* options;
        std::vector<std::string> expected;
    };
    // Each semicolon ends a piece, and what is left after the last one is added only if it is not
    // empty: a;;b; gives a, an empty piece and b, while ;a gives an empty piece and a.
    for (Row const& row :
         {Row{"a;;b;", {"a", "", "b"}}, Row{"a;b;", {"a", "b"}}, Row{"x", {"x"}}, Row{";a", {"", "a"}}})
    {
        auto const meta = Meta(std::string("<G><O Options=\"") + row.options + "\">a</O></G>");
        auto const& leaf = dynamic_cast<LeafOptions const&>(LeafOf(*meta, "O"));
        EXPECT_EQ(leaf.m_options, row.expected) << row.options;
    }
}

TEST(MetaParametersTest, LeafAttributesAndTheirPrecedence)
{
    // A carries both spellings of the prefix, and Prefix wins over PreFix. It also has a
    // VisibleValue without an identifier, whereas B has the two together.
    auto const meta =
        Meta("<G>"
             "<A Type=\"Double\" Min=\"0.5\" Max=\"x\" Precision=\"2\" Prefix=\"p\" PreFix=\"q\" "
             "PostFix=\"mm\" VisibleValue=\"True\" Visible=\"false\">1</A>"
             "<B Type=\"Bool\" VisibilityIdentifier=\"Id\" VisibleValue=\"True\" Visible=\"False\">1</B>"
             "<C Type=\"Int\" Min=\"\">1</C>"
             "</G>");
    auto const& a = LeafOf(*meta, "A").m_attributes;
    EXPECT_EQ(a.min, 0.5);
    EXPECT_EQ(a.max, 0.0); // a limit that is no number reads as 0
    EXPECT_EQ(a.precision, 2);
    EXPECT_EQ(a.prefix, "p");
    EXPECT_EQ(a.postfix, "mm");
    EXPECT_EQ(a.visibleValue, ""); // read only with an identifier
    EXPECT_TRUE(a.visible);        // only "False" hides
    auto const& b = LeafOf(*meta, "B").m_attributes;
    EXPECT_EQ(b.visibilityIdentifier, "Id");
    EXPECT_EQ(b.visibleValue, "True");
    EXPECT_FALSE(b.visible);
    // An empty Min counts as not given and leaves the limit open, unlike the x in A's Max, which
    // reads as 0. Without a Precision the value is 4.
    auto const& c = LeafOf(*meta, "C").m_attributes;
    EXPECT_EQ(c.min, std::numeric_limits<double>::lowest());
    EXPECT_EQ(c.max, std::numeric_limits<double>::max());
    EXPECT_EQ(c.precision, 4);
}

TEST(MetaParametersTest, GroupsWrappersListsAndComposites)
{
    // The two Profile wrappers leave no level of their own: their children A and B come first in
    // one list of four entries, together with K and K2. An empty ProfilesXMLName makes a group
    // with a single profile.
    auto const meta =
        Meta("<Single ProfilesXMLName=\"\"><X Type=\"Int\">1</X></Single>"
             "<Multi ProfilesXMLName=\"P\"><Profile Expanded=\"True\"><A Type=\"Int\">1</A></Profile>"
             "<Profile><B Type=\"Int\">2</B></Profile>"
             "<K VisibleValue=\"v\" VisibilitySource=\"\"><L Type=\"ListContainer\" Multiplicity=\"3\">"
             "<Item><N Type=\"Int\">1</N></Item><Line Type=\"ListContainer\"/></L></K>"
             "<K2 VisibilitySource=\"S\" VisibleValue=\"Raft\"><Z>1</Z></K2></Multi>");
    ASSERT_EQ(meta->m_groups.size(), 2u);
    EXPECT_TRUE(meta->m_groups[0]->m_singleProfile);
    Group const& multi = *meta->m_groups[1];
    EXPECT_FALSE(multi.m_singleProfile);
    ASSERT_EQ(multi.m_profile.m_entries.size(), 4u);
    EXPECT_EQ(multi.m_profile.m_entries[0]->m_name, "A");
    EXPECT_EQ(multi.m_profile.m_entries[1]->m_name, "B");
    auto const& k = dynamic_cast<Composite const&>(*multi.m_profile._GetElement("K"));
    EXPECT_EQ(k.m_visibleValue, ""); // read only with a source
    auto const& list = dynamic_cast<List const&>(*k._GetElement("L"));
    EXPECT_EQ(list.m_multiplicity, 3);
    // A list keeps one template for items with children and one for plain items; here Item fills
    // the first and Line the second.
    ASSERT_TRUE(list.m_compositeTemplate);
    EXPECT_EQ(list.m_compositeTemplate->m_name, "Item");
    ASSERT_TRUE(list.m_leafTemplate); // a ListContainer child is a leaf template, not a nested list
    EXPECT_EQ(list.m_leafTemplate->m_type.Get(), LeafType::ListContainer);
    auto const& k2 = dynamic_cast<Composite const&>(*multi.m_profile._GetElement("K2"));
    EXPECT_EQ(k2.m_visibleValue, "Raft");
    EXPECT_EQ(meta->_GetGroup("Multi"), &multi);
    EXPECT_EQ(meta->_GetGroup("multi"), nullptr);
}

TEST(MetaParametersTest, DisplayTextsComeFromTheFirstTranslation)
{
    // The kG entry puts German before English, so the expected Gruppe shows that order decides and
    // not language. The two kA entries test a repeated key, where the later one wins.
    auto const meta =
        Meta("<G DisplayName=\"kG\"><A Type=\"Int\" DisplayName=\"kA\" Description=\"missing\">1</A>"
             "<B Type=\"Int\">1</B><C Description=\"kA\"><D Type=\"Int\">1</D></C></G>",
             "<Entry Key=\"kG\"><Translation Language=\"de\">Gruppe</Translation>"
             "<Translation Language=\"en-US\">Group</Translation><Translation>Third</Translation></Entry>"
             "<Entry Key=\"kA\"><Translation Language=\"en-US\">first</Translation></Entry>"
             "<Entry Key=\"kA\"><Translation Language=\"en-US\">Alpha</Translation></Entry>");
    Group const& group = *meta->m_groups[0];
    EXPECT_EQ(group.m_displayName, "Gruppe");
    EXPECT_EQ(LeafOf(*meta, "A").m_attributes.displayName, "Alpha");
    // A key without an entry is shown as it is. A missing DisplayName falls back to the element
    // name, a missing Description to an empty text.
    EXPECT_EQ(LeafOf(*meta, "A").m_attributes.description, "missing");
    EXPECT_EQ(LeafOf(*meta, "B").m_attributes.displayName, "B");
    EXPECT_EQ(LeafOf(*meta, "B").m_attributes.description, "");
    auto const& c = dynamic_cast<Composite const&>(*group.m_profile._GetElement("C"));
    EXPECT_EQ(c.m_displayName, "C");
    EXPECT_EQ(c.m_description, "Alpha");
}

TEST(MetaParametersTest, EmptyAndMalformedDocuments)
{
    // No bytes at all and a document without a Quillmark element both give a description without
    // groups, while XML that breaks off in the middle throws.
    EXPECT_TRUE(ParseDatabase({})->m_groups.empty());
    EXPECT_TRUE(ParseDatabase(ProfileTest::Bytes("<R><ResourceDictionary/></R>"))->m_groups.empty());
    EXPECT_THROW(ParseDatabase(ProfileTest::Bytes("<R><Quillmark><G>")), TrevSDK::FileIO::MSAXError::MParse);
}

TEST(MetaParametersTest, NumberReadersTakeTheLeadingNumber)
{
    // Reading skips blanks in front and stops at the first character that does not fit, so 12abc
    // is 12 and 1e3mm is 1000. A text without a number gives 0 and no error.
    EXPECT_EQ(ParseInt("12abc"), 12);
    EXPECT_EQ(ParseInt("  -3"), -3);
    EXPECT_EQ(ParseInt("abc"), 0);
    EXPECT_EQ(ParseDouble("1e3mm"), 1000.0);
    EXPECT_EQ(ParseDouble(""), 0.0);
}

// Counts of the shipped resource, made by ElementTree independently of our reader.
TEST(MetaParametersTest, ShippedDescriptionMatchesAnIndependentCount)
{
    Database const& meta = ProfileTest::ShippedMeta();
    int leaves = 0, composites = 0, lists = 0;
    // Held in a named std::function because the lambda has to call itself. The templates of a list
    // are counted as entries of their own.
    std::function<void(IEntry const&)> count = [&](IEntry const& entry) {
        if (auto const* list = dynamic_cast<List const*>(&entry))
        {
            ++lists;
            if (list->m_leafTemplate)
                count(*list->m_leafTemplate);
            if (list->m_compositeTemplate)
                count(*list->m_compositeTemplate);
        }
        else if (auto const* composite = dynamic_cast<Composite const*>(&entry))
        {
            ++composites;
            for (auto const& child : composite->m_entries)
                count(*child);
        }
        else
            ++leaves;
    };
    // Starts at the entries, so neither groups nor Profile wrappers are in the counts; the script
    // steps over them likewise.
    for (auto const& group : meta.m_groups)
        for (auto const& entry : group->m_profile.m_entries)
            count(*entry);
    EXPECT_EQ(meta.m_groups.size(), 5u);
    EXPECT_EQ(leaves, 118);
    EXPECT_EQ(composites, 27);
    EXPECT_EQ(lists, 10);

    // Python cannot open a path inside the Qt resources, so the bytes are written out unchanged,
    // with the byte-order mark that the script insists on.
    std::string const path = TrevTest::ScratchPath("meta.xml");
    auto const bytes = ReadXmlFromResource(":/resources/xml/profiles_meta.xml");
    TrevTest::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    // Sorts the raw XML elements into lists, leaves and composites by the same rules. It also
    // gathers the keys used for display texts and reports those without an entry; missing[0] makes
    // the script fail if there are none.
    auto const result = ProfileTest::Python(R"(
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
assert data[:2] == b'\xff\xfe', 'no byte-order mark'
root = ET.fromstring(data.decode('utf-16'))
keys = {e.get('Key') for e in root.find('ResourceDictionary')}
counts = dict(leaves=0, composites=0, lists=0)
used = []
def walk(e):
    for k in ('DisplayName', 'Description'):
        if e.get(k): used.append(e.get(k))
    if e.get('Type') == 'ListContainer' and not e.get('Options'):
        counts['lists'] += 1
        for c in e: walk(c)
    elif e.get('Options') or e.get('Type') or (e.text and len(e) == 0):
        counts['leaves'] += 1
    else:
        counts['composites'] += 1
        for c in e: walk(c)
groups = list(root.find('Quillmark'))
for g in groups:
    for k in ('DisplayName', 'Description'):
        if g.get(k): used.append(g.get(k))
    for e in g:
        for c in (list(e) if e.tag == 'Profile' else [e]): walk(c)
missing = sorted(set(u for u in used if u not in keys))
print(len(groups), counts['leaves'], counts['composites'], counts['lists'], len(missing), missing[0].split('.')[-2])
)",
                                            path);
    ASSERT_EQ(result.status, 0) << result.output;
    // After the four counts comes the number of keys without an entry, then the last part but one
    // of the first such key, split at the dots.
    EXPECT_EQ(result.output, "5 118 27 10 1 WaitForTemperature\n");
}

TEST(MetaParametersTest, ShippedDescriptionSpotChecks)
{
    Database const& meta = ProfileTest::ShippedMeta();
    Group const* material = meta._GetGroup("Material");
    ASSERT_NE(material, nullptr);
    EXPECT_FALSE(material->m_singleProfile);
    EXPECT_TRUE(meta._GetGroup("MachineSettings")->m_singleProfile);
    EXPECT_EQ(material->m_displayName, "Material");
    auto const& hopping = dynamic_cast<Composite const&>(*material->m_profile._GetElement("Hopping"));
    auto const& enabled = dynamic_cast<Leaf const&>(*hopping._GetElement("Enabled"));
    EXPECT_EQ(enabled.m_attributes.visibilityIdentifier, "EnableHoppingIdentifier");
    EXPECT_EQ(enabled.m_attributes.visibleValue, "True");
    auto const& density = dynamic_cast<Leaf const&>(*material->m_profile._GetElement("Density"));
    EXPECT_EQ(density.m_attributes.postfix, "g/cm\u00b3");
    EXPECT_EQ(density.m_attributes.min, 0.01);
    auto const& bed = dynamic_cast<List const&>(*material->m_profile._GetElement("BedTemperatureControl"));
    auto const& wait = dynamic_cast<Leaf const&>(*bed.m_compositeTemplate->_GetElement("WaitForTemperature"));
    EXPECT_FALSE(wait.m_attributes.visible);
    EXPECT_EQ(wait.m_attributes.visibleValue, "");
    // The shipped texts have no entry for this key, so the key itself is shown; it is the one that
    // the script in the test above reports as WaitForTemperature.
    EXPECT_EQ(wait.m_attributes.description,
              "QM.Material.BedTemperatureControl.DataPoint.WaitForTemperature.Description");
    auto const& strategy =
        dynamic_cast<Composite const&>(*meta._GetGroup("Support")->m_profile._GetElement("AdhesionStrategy"));
    auto const& raft = dynamic_cast<Composite const&>(*strategy._GetElement("Raft"));
    EXPECT_EQ(raft.m_visibilitySource, "AdhesionTypeVisibility");
    EXPECT_EQ(raft.m_visibleValue, "Raft");
    // Read from the inside out: BuildStrategy, Contours, StartPointRelocation, Mode, with a cast
    // at each step because a lookup gives the base type.
    auto const& mode = dynamic_cast<LeafOptions const&>(
        *dynamic_cast<Composite const&>(
             *dynamic_cast<Composite const&>(
                  *meta._GetGroup("BuildStrategy")->m_profile._GetElement("Contours"))
                  ._GetElement("StartPointRelocation"))
             ._GetElement("Mode"));
    // The default is not among the options and is kept as written; the parser neither replaces it
    // nor adds it to the list.
    EXPECT_EQ(mode.m_defaultValue, "Repeat");
    EXPECT_EQ(mode.m_options, (std::vector<std::string>{"Random", "RepeatAfter", "SharpestAngle"}));
}

} // namespace
