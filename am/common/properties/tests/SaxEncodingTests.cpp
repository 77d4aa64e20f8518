// Property sets in both structured-file forms: written as plain XML and in the
// archive container, checked with xmllint and python3's xml.etree, read back.

#include "PropertiesTestSupport.h"

#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

namespace
{

using namespace PropertiesTest;

// The set every form is checked with: each built-in type, a deleted entry,
// a nested set and an indexed list.
PersistentProperties MakeSet()
{
    PersistentProperties set;
    set.SetProperty<long>("a", 5);
    // The value 5 stays under the mark. Both forms have to write it together with the mark, and
    // reading has to restore the two.
    set.RemoveProperty("a", true);
    // Contains characters that have a meaning in XML, so the text survives only if it is escaped
    // on writing and unescaped on reading.
    set.SetProperty<std::string>("b", "x < y & \"z\"");
    set.SetProperty<bool>("c", true);
    // 0.1 has no exact binary form, so the expected text shows all digits written for it,
    // 0.10000000000000001.
    set.SetProperty<double>("d", 0.1);
    set.SetProperty<float>("e", 1.5f);
    // Larger than 2147483647, the maximum of a signed 32-bit integer, so handling it as one would
    // change the value.
    set.SetProperty<unsigned long>("f", 4000000000UL);
    set.SetProperty<long>("g", -3);
    PersistentProperties nested;
    nested.SetProperty<long>("x", 1);
    set.SetProperty<PersistentProperties>("n", nested);
    IndexedProperties<PersistentProperties> list;
    list.SetDefault(nested);
    // The element starts as a copy of the default {x: 1} and becomes {x: 1, y: 2}. This is why x
    // appears twice in the expected layout of the list.
    list.AddProperty()->SetProperty<long>("y", 2);
    set.SetProperty("l", list);
    return set;
}

// A plain file is the XML text itself; in the archive the same document is the entry header.xml of
// a zip file.
enum class EContainer
{
    PlainXml,
    Archive
};

struct FormCase
{
    // Serves as the last part of the test's name and as the stem of its files, so it has to be
    // unique among the cases and made of characters that GoogleTest allows in names.
    char const* name;
    // True writes name, type and deleted mark as attributes of the property element, false writes
    // them and the value as child elements.
    bool attributeForm;
    EContainer container;
    TrevSAX::EXMLEncoding encoding;
};

// Writes the set and returns the path of the XML text (extracted from the archive when needed).
std::string WriteSet(PersistentProperties& set, FormCase const& c, std::string const& stem, std::string& container)
{
    // The parameter receives the path of the file as written, which is what the reader opens. The
    // return value is the path of the readable XML. For a plain file both are the same.
    container = TempPath(stem + (c.container == EContainer::Archive ? ".zip" : ".xml"));
    PropertiesTest::SetDocument document(set, c.attributeForm);
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(c.encoding);
    bool opened = false;
    if (c.container == EContainer::PlainXml)
    {
        writer.SetProjectTag("");
        opened = writer.OpenXMLBase64(container.c_str());
    }
    else
    {
        opened = writer.Open(container.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionDefault,
                             false);
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(document.Write(writer));
    // Close comes before the extraction below, since unzip needs the finished archive.
    EXPECT_TRUE(writer.Close());
    if (c.container == EContainer::PlainXml)
        return container;
    std::string const xml = TempPath(stem + "_header.xml");
    std::string output;
    // The option -p sends the entry to standard output, and the redirection puts it into a file
    // that xmllint and the script can open.
    EXPECT_EQ(RunCommand("unzip -p " + container + " header.xml > " + xml, &output), 0) << output;
    return xml;
}

// Prints every "Property" element below the document as one line: its depth,
// attributes or child element names in order, and its text. Element order is
// the document order.
char const* const kDescribeScript = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
if root.tag.split('}')[-1] != 'Set':
    root = [e for e in root.iter() if e.tag.split('}')[-1] == 'Set'][0]
def walk(element, depth):
    for child in element:
        tag = child.tag.split('}')[-1]
        if tag == 'Property':
            if child.attrib:
                keys = ','.join(k + '=' + v for k, v in child.attrib.items())
                print(depth, 'A', keys, (child.text or '').strip())
            else:
                names = ','.join(c.tag for c in child)
                fields = {c.tag: (c.text or '').strip() for c in child}
                print(depth, 'E', names, fields.get('Type', ''), fields.get('Name', ''), fields.get('Deleted', ''),
                      (child.find('Value').text or '').strip() if child.find('Value') is not None else '')
        walk(child, depth + 1)
walk(root, 0)
)";

class SetForms : public ::testing::TestWithParam<FormCase>
{
};

TEST_P(SetForms, AreWellFormedHaveTheTablesLayoutAndReadBack)
{
    FormCase const& c = GetParam();
    // Without unzip the XML of an archive cannot be examined, so these cases are skipped. A
    // missing xmllint is instead reported as a failure below, while the rest of the test still
    // runs.
    if (c.container == EContainer::Archive && !HaveTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    PersistentProperties set = MakeSet();
    std::string container;
    std::string const xml = WriteSet(set, c, c.name, container);

    if (HaveTool("xmllint"))
    {
        std::string output;
        EXPECT_EQ(RunCommand("xmllint --noout " + xml, &output), 0) << output;
    }
    else
    {
        ADD_FAILURE() << "xmllint is not installed (scripts/setup installs libxml2-utils)";
    }

    std::string described;
    ASSERT_EQ(RunPython(kDescribeScript, xml, &described), 0) << described;
    // The leading number is the depth below "Set". In the attribute form the list is at 0, its
    // "Default" at 1 and x at 2; in the element form a "Value" element lies between them and x
    // moves to 3. Entries come in name order, so l precedes n although n was set first. Blanks at
    // the ends of lines come from empty fields in the script's print and are part of the
    // comparison.
    std::string const expected =
        c.attributeForm
            ? "0 A Name=a,Type=integer,Deleted=true  5\n" // the bool attribute keeps the text stream's blank
              "0 A Name=b,Type=string x < y & \"z\"\n"
              "0 A Name=c,Type=bool true\n"
              "0 A Name=d,Type=double 0.10000000000000001\n"
              "0 A Name=e,Type=float 1.5000000\n"
              "0 A Name=f,Type=unsigned 4000000000\n"
              "0 A Name=g,Type=integer -3\n"
              "0 A Name=l,Type=IndexedPropertySets \n"
              "2 A Name=x,Type=integer 1\n"          // the list's "Default" set
              "1 E Property,Property    \n"         // the list's element: no attributes, its entries as children
              "2 A Name=x,Type=integer 1\n"
              "2 A Name=y,Type=integer 2\n"
              "0 A Name=n,Type=Properties \n"
              "1 A Name=x,Type=integer 1\n"
            : "0 E Type,Name,Deleted,Value integer a true 5\n"
              "0 E Type,Name,Value string b  x < y & \"z\"\n"
              "0 E Type,Name,Value bool c  true\n"
              "0 E Type,Name,Value double d  0.10000000000000001\n"
              "0 E Type,Name,Value float e  1.5000000\n"
              "0 E Type,Name,Value unsigned f  4000000000\n"
              "0 E Type,Name,Value integer g  -3\n"
              "0 E Type,Name,Value IndexedPropertySets l  \n"
              "3 A Name=x,Type=integer 1\n"
              "2 E Property,Property    \n"
              "3 A Name=x,Type=integer 1\n"
              "3 A Name=y,Type=integer 2\n"
              "0 E Type,Name,Value Properties n  \n"
              "2 A Name=x,Type=integer 1\n"; // nested sets always use the attribute form
    EXPECT_EQ(described, expected);

    PersistentProperties read;
    // The flag is deliberately the opposite of the one used for writing: it selects the form to
    // write, and reading must accept either.
    PropertiesTest::SetDocument document(read, !c.attributeForm);
    TrevSAX::SAXReader reader(nullptr);
    // Opens the file as it was written, so for the archive cases the reader has to find the XML in
    // the container by itself.
    reader.Parse(container.c_str(), &document);
    // Equality ignores names and deleted marks, so the checks that follow look at the count and
    // the marks separately.
    EXPECT_TRUE(read == set);
    ASSERT_EQ(read.GetNumProperties(), set.GetNumProperties());
    EXPECT_EQ(read.GetProperty<long>("a"), nullptr); // still deleted
    std::vector<long const*> none;
    read.GetProperties<long>("a", none);
    EXPECT_TRUE(none.empty());
    // Unlike GetProperty, this lookup also returns entries marked as deleted, which makes the mark
    // itself visible.
    EXPECT_TRUE(read._GetFirstProperty("a")->IsDeleted());
    EXPECT_FALSE(read._GetFirstProperty("b")->IsDeleted());
    std::remove(xml.c_str());
    // For plain files this is the path already removed in the line above, and the second call
    // finds nothing to delete.
    std::remove(container.c_str());
}

// Both forms appear in both containers, and each encoding is used with each container. The
// function at the end turns the name of a case into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Forms, SetForms,
    ::testing::Values(FormCase{"AttributeUtf8", true, EContainer::PlainXml, TrevSAX::eXMLEncodingUTF8},
                      FormCase{"ElementUtf8", false, EContainer::PlainXml, TrevSAX::eXMLEncodingUTF8},
                      FormCase{"AttributeUtf16", true, EContainer::PlainXml, TrevSAX::eXMLEncodingUTF16},
                      FormCase{"ElementArchive", false, EContainer::Archive, TrevSAX::eXMLEncodingUTF16},
                      FormCase{"AttributeArchive", true, EContainer::Archive, TrevSAX::eXMLEncodingUTF8}),
    [](auto const& info) { return std::string(info.param.name); });

// Parses an XML text holding a "Set" document into `set`.
void ReadText(std::string const& text, PersistentProperties& set)
{
    std::string const path = TempPath("read_text.xml");
    WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Set>" + text + "</Set>");
    // The document refers to the caller's set, so entries read are added to what the set already
    // holds.
    PropertiesTest::SetDocument document(set, true);
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &document);
    std::remove(path.c_str());
}

struct ReadCase
{
    char const* probe;
    char const* text;
    // Counts the whole set, entries of other names and deleted ones included.
    long expectedCount;
    char const* firstType; // type of the entry named "a" ("" when absent)
    bool firstDeleted;
};

class SetReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(SetReading, TakesWhatTheFormsAllow)
{
    PersistentProperties set;
    ReadText(GetParam().text, set);
    EXPECT_EQ(static_cast<long>(set.GetNumProperties()), GetParam().expectedCount) << GetParam().probe;
    // A typed lookup would hide a deleted entry, and some cases expect exactly such an entry.
    IPersistentProperty const* a = set._GetFirstProperty("a");
    // An empty type stands for "no entry named a". There is nothing more to compare then, and
    // firstDeleted is not used.
    if (*GetParam().firstType == 0)
    {
        EXPECT_EQ(a, nullptr) << GetParam().probe;
        return;
    }
    ASSERT_NE(a, nullptr) << GetParam().probe;
    EXPECT_EQ(a->GetType(), GetParam().firstType) << GetParam().probe;
    EXPECT_EQ(a->IsDeleted(), GetParam().firstDeleted) << GetParam().probe;
}

// In the element form the order of the children matters: a value that comes before its name is
// dropped and no entry results, whereas the mark may stand before or after the name. In the case
// with the unknown type, z and the string a remain, which gives the count of 2, and the string
// becomes the first entry named a.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetReading,
    ::testing::Values(
        ReadCase{"long is read as integer", R"(<Property Name="a" Type="long">7</Property>)", 1, "integer", false},
        ReadCase{"Prop is a second name", R"(<Prop Name="a" Type="bool">yes</Prop>)", 1, "bool", false},
        ReadCase{"Deleted after Name in the element form",
                 "<Property><Type>integer</Type><Name>a</Name><Deleted>true</Deleted><Value>1</Value></Property>", 1,
                 "integer", true},
        ReadCase{"Deleted before Name in the element form",
                 "<Property><Deleted>true</Deleted><Type>integer</Type><Name>a</Name><Value>1</Value></Property>", 1,
                 "integer", true},
        ReadCase{"Value before Name is not taken",
                 "<Property><Type>integer</Type><Value>1</Value><Name>a</Name></Property>", 0, "", false},
        ReadCase{"an unknown type is skipped, its neighbours read",
                 R"(<Property Name="z" Type="integer">1</Property><Property Name="a" Type="Nope">1</Property>)"
                 R"(<Property Name="a" Type="string">s</Property>)",
                 2, "string", false},
        ReadCase{"foreign elements are passed over", R"(<Other>1</Other><Property Name="a" Type="double">2</Property>)",
                 1, "double", false},
        ReadCase{"an empty number is kept with its default",
                 R"(<Property Name="a" Type="integer" Deleted="false"></Property>)", 1, "integer", false}));

TEST(SetReading, AddsBesideExistingEntriesAndReadsValues)
{
    PersistentProperties set;
    set.SetProperty<long>("a", 1);
    // Reading puts the integer 2 beside the existing 1 instead of replacing it, so a then has two
    // integers, the older one first.
    ReadText(R"(<Property Name="a" Type="integer">2</Property><Property Name="s" Type="string">  t  </Property>)"
             R"(<Property Name="v" Type="float">2.25</Property>)",
             set);
    std::vector<long const*> values;
    set.GetProperties<long>("a", values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(*values[0], 1);
    EXPECT_EQ(*values[1], 2);
    ASSERT_NE(set.GetProperty<float>("v"), nullptr);
    // 2.25 is exact in binary, so comparing with == is reliable here.
    EXPECT_EQ(*set.GetProperty<float>("v"), 2.25f);
    // Only the presence of the string is checked, not what became of the blanks around its text.
    ASSERT_NE(set.GetProperty<std::string>("s"), nullptr);
}

TEST(SetWriting, AnEmptySetWritesNoElement)
{
    PersistentProperties set;
    FormCase const c{"Empty", true, EContainer::PlainXml, TrevSAX::eXMLEncodingUTF8};
    std::string container;
    std::string const xml = WriteSet(set, c, "empty", container);
    // A search for plain bytes works because the case writes UTF-8. In UTF-16 each of these
    // letters takes two bytes and the search could not find the name even if it were there.
    EXPECT_EQ(ReadFile(xml).find("Property"), std::string::npos);
    PersistentProperties read;
    PropertiesTest::SetDocument document(read, true);
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(xml.c_str(), &document);
    EXPECT_TRUE(read.IsEmpty());
    std::remove(xml.c_str());
}

TEST(SetWriting, DoublesAndFloatsComeBackBitForBit)
{
    PersistentProperties set;
    // One third has no finite binary or decimal form, so it comes back equal only if enough digits
    // are written. The next value adds a negative sign and an exponent far below the range of
    // float.
    set.SetProperty<double>("d", 1.0 / 3.0);
    set.SetProperty<double>("e", -1.2345678901234567e-300);
    set.SetProperty<float>("f", 1.0f / 3.0f);
    for (bool attributeForm : {true, false})
    {
        FormCase const c{"Numbers", attributeForm, EContainer::PlainXml, TrevSAX::eXMLEncodingUTF8};
        std::string container;
        std::string const xml = WriteSet(set, c, "numbers", container);
        PersistentProperties read;
        PropertiesTest::SetDocument document(read, attributeForm);
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(xml.c_str(), &document);
        // The values are compared exactly, without a tolerance, so a difference in the last digit
        // would fail. The streamed flag tells which of the two forms it was.
        EXPECT_TRUE(read == set) << attributeForm;
        std::remove(xml.c_str());
    }
}

} // namespace
