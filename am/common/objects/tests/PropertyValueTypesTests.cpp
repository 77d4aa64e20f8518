/*
 * Checks that matrix and string-list property values survive being written to a file and read
 * back, in the structured file form and in the binary undo form, and pins the texts of the
 * property name constants. A sample set carries its own expected text lines. The set is written to
 * a scratch file, read back by the library and compared entry by entry, then read by an
 * independent python3 script whose printed lines must equal the expected ones. Values are compared
 * as the hex of their bytes, so the C++ helpers and the scripts must keep one shared line format.
 * Where outside tools are needed, the library's own round trip is checked first, so a machine
 * without the tools still tests that part before skipping.
 */
#include "am/common/objects/MatrixText.h"
#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/objects/VectorOfStringsProperty.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "am/common/properties/PersistentPropertyCreator.h"

#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "triangles/data/persistence/MGuid.h"

#include "CommonTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

using namespace TrevAM;
using CommonTest::ReadAll;
using CommonTest::RunTool;
using CommonTest::ScratchPath;
using CommonTest::WriteAll;
using Strings = std::vector<std::string>;

namespace
{

// Gives two lower-case digits per byte in memory order, high half first. On a little-endian host
// the double 1.0 becomes 000000000000f03f, which is also what the scripts print through
// struct.pack('<d').hex(), so the two sides can be compared as text.
std::string Hex(void const* data, std::size_t size)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    auto const* bytes = static_cast<unsigned char const*>(data);
    for (std::size_t i = 0; i < size; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Joins the sixteen elements, 16 digits each, with commas. Comparing these texts compares bits:
// 0.0 and -0.0 give different texts although == calls them equal. The payload of a matrix line in
// the python output has the same layout, so a change here must be made in both scripts too.
std::string MatrixHex(MMTransformMatrix const& matrix)
{
    double elements[16];
    matrix.ConvertToDouble16(elements);
    std::string text;
    for (double element : elements)
        text += (text.empty() ? "" : ",") + Hex(&element, 8);
    return text;
}

// The comma depends on the index and not on whether text is still empty, because a leading empty
// string adds no digits: {"", "a"} gives [,61], while a test on the text would lose the comma and
// give [61].
std::string StringsHex(Strings const& strings)
{
    std::string text;
    for (std::size_t i = 0; i < strings.size(); ++i)
        text += (i == 0 ? "" : ",") + Hex(strings[i].data(), strings[i].size());
    return "[" + text + "]";
}

// The parameter is a reference to an array of exactly sixteen, so an array with another element
// count does not compile instead of being read past its end.
MMTransformMatrix MatrixOf(double const (&elements)[16])
{
    MMTransformMatrix matrix;
    matrix.MakeFromDouble16(elements);
    return matrix;
}

// Elements that are hard to carry through text: random bit patterns of finite doubles (fixed
// seed) and the edges of the range.
MMTransformMatrix AwkwardMatrix(unsigned seed)
{
    // The standard fixes the sequence this engine yields for a given seed, so a failure repeats on
    // the next run. The raw 64-bit outputs are used without a distribution, whose results may
    // differ between libraries.
    std::mt19937_64 random(seed);
    // The first eight are the same for every seed: two fractions with no exact binary form,
    // negative zero, the smallest subnormal, the smallest normal, the largest finite value,
    // negative infinity and a number with many digits. A text form that rounds, drops the sign of
    // zero or cannot spell infinity changes at least one of them.
    double elements[16] = {0.1,
                           1.0 / 3.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::infinity(),
                           123456789.123456789};
    for (int i = 8; i < 16; ++i)
    {
        double value = 0;
        // A pattern whose eleven exponent bits are all set is an infinity or a NaN, about one draw
        // in 2048, and is drawn again. The variable is declared before the loop because the while
        // condition stands outside the body's scope.
        do
            value = std::bit_cast<double>(random());
        while (!std::isfinite(value));
        elements[i] = value;
    }
    return MatrixOf(elements);
}

// Stricter than comparing doubles: a zero that lost its sign counts as a difference.
bool SameBits(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    return MatrixHex(a) == MatrixHex(b);
}

// --- Writing and reading sets through files ---

bool WriteSetFile(std::string const& path, PersistentProperties& set, bool attributeForm, bool plain)
{
    CommonTest::RootObject root;
    // The lambda holds references to the set and to the flag, so it may run only while this
    // function is active; WriteFile below is called before they go out of scope.
    root.write = [&](MSAXWriter& writer) {
        // The tag is open for as long as this object lives. It needs a name: an unnamed temporary
        // would be destroyed at the end of its own statement and close the tag before the set is
        // written. The return expression is evaluated first and the closing tag follows.
        MSAXTagWriter element(writer, "Properties");
        return PersistentPropertiesSax(&set, attributeForm).Write(writer);
    };
    SaxUtilities::WriteOptions options;
    // True gives a bare XML file. False gives an archive, from which the form tests must first
    // extract the header before xmllint or python can read it.
    options.plainXML = plain;
    return SaxUtilities::WriteFile(path, root, options);
}

// Reads both the attribute and the element form: the flag passed to the handler is false whichever
// way the file was written, and the form tests expect the same set from each. Properties are read
// into the given set, so callers pass a fresh one when they want to compare it with what was
// written.
bool ReadSetFile(std::string const& path, PersistentProperties& set)
{
    CommonTest::RootObject root;
    root.handle = [&](std::string const& tag, MSAXReader& reader) {
        // Returning false tells the reader that this tag is not handled here; true is returned
        // once a handler for the children is in place.
        if (tag != "Properties")
            return false;
        // The handler is made on the heap because it has to outlive this callback: the property
        // tags inside Properties are met after the lambda has returned.
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&set, false));
        return true;
    };
    return SaxUtilities::ReadFile(path, root);
}

// python3's own reading of a set file: one line per property, "name|type|deleted|payload", the
// payload of a matrix as the bytes of float() of each number, of a string list as the bytes of
// each "Element" text.
std::string const kPythonSaxReader = R"(import struct, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for prop in root.iter('Property'):
    if 'Type' in prop.attrib:
        name, kind, deleted, value = prop.get('Name'), prop.get('Type'), (prop.get('Deleted') or '').strip(), prop
    else:
        tags = [child.tag for child in prop]
        name, kind = prop.findtext('Name'), prop.findtext('Type')
        deleted = (prop.findtext('Deleted') or '').strip()
        value = prop.find('Value')
        assert tags[:2] == ['Type', 'Name'] and tags[-1] == 'Value', tags
    if kind == 'PositionMatrix':
        numbers = (value.text or '').split()
        assert len(numbers) == 16, numbers
        payload = ','.join(struct.pack('<d', float(n)).hex() for n in numbers)
    elif kind == 'VectorOfStrings':
        assert all(child.tag == 'Element' for child in value), [c.tag for c in value]
        payload = '[' + ','.join((child.text or '').encode('utf-8').hex() for child in value) + ']'
    else:
        payload = (value.text or '')
    print('%s|%s|%s|%s' % (name, kind, 'true' if deleted == 'true' else '', payload))
)";

// python3's struct reading of the undo form of a set, in the same line form.
std::string const kPythonUndoReader = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(fmt):
    global pos
    values = struct.unpack_from('<' + fmt, data, pos)
    pos += struct.calcsize('<' + fmt)
    return values
def text():
    global pos
    (length,) = take('H')
    value = data[pos:pos + length]
    assert len(value) == length
    pos += length
    return value
(count,) = take('I')
for _ in range(count):
    name, kind = text().decode(), text().decode()
    (deleted,) = take('B')
    if kind == 'PositionMatrix':
        payload = ','.join(struct.pack('<d', v).hex() for v in take('16d'))
    elif kind == 'VectorOfStrings':
        (n,) = take('Q')
        payload = '[' + ','.join(text().hex() for _ in range(n)) + ']'
    elif kind == 'integer':
        payload = str(take('i')[0])
    else:
        raise SystemExit('unexpected type ' + kind)
    print('%s|%s|%s|%s' % (name, kind, 'true' if deleted == 1 else '', payload))
assert pos == len(data), (pos, len(data))
)";

// Writes the script to a scratch file, runs it on the given file and returns what it printed. Both
// paths are put between single quotes in the command, so neither may contain one.
std::string PythonLines(std::string const& script, std::string const& file)
{
    std::string const scriptPath = ScratchPath("check.py");
    WriteAll(scriptPath, script);
    auto const result = RunTool(CommonTest::Python() + " '" + scriptPath + "' '" + file + "'");
    // An assertion that fails inside a script ends python with a non-zero status and is caught
    // here. EXPECT is needed in place of ASSERT because the fatal macros do a plain return, which
    // does not compile in a function that returns a string.
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

// Covers blanks at both ends, an empty string, the characters XML must escape, UTF-8 sequences of
// two and three bytes, and a tab and newline inside a text. The list also goes through the undo
// form, so an added string must hold no zero byte and at most 65535 bytes.
Strings const kAwkwardStrings{"plain",  "  blanks kept  ",           "",
                              "<&>\"'", "h\xC3\xA9llo \xE2\x82\xAC", "tab\tnew\nline"};

// The set every encoding test writes, and its expected python lines.
struct SampleSet
{
    PersistentProperties set;
    // One line per entry, as name|type|deleted|payload, in the layout both python scripts print.
    // It must be kept in step with the constructor: a property added there needs its line here at
    // the place where its name sorts.
    std::string lines;
    SampleSet()
    {
        // A default-constructed matrix is the identity; the undo test of the identity checks its
        // sixteen numbers.
        MMTransformMatrix const identity;
        MMTransformMatrix const awkward = AwkwardMatrix(2024);
        // The calls are not in name order on purpose of the format: PartPosition is set first yet
        // its line comes after Identity and NoLabels, since the set orders its entries itself.
        set.SetProperty(PropertyNames::PartPosition, awkward);
        set.SetProperty(std::string("Identity"), identity);
        set.SetProperty(PropertyNames::ResolvedLabels, kAwkwardStrings);
        set.SetProperty(std::string("NoLabels"), Strings());
        // Adds a second entry under a name that already exists, so the set holds two NoLabels
        // entries: the empty list first, then this one. A reader that replaced by name instead of
        // adding would come back one entry short.
        set._AddProperty<Strings>("NoLabels", true) = {"second entry"};
        // The mark leaves the entry in the set, so a deleted property is still written, with its
        // value. Its expected line has true in the third field where the others have nothing.
        set._GetFirstProperty("Identity")->SetDeleted(true);
        // Entries in the set's order: names ascend byte-wise.
        lines = "Identity|PositionMatrix|true|" + MatrixHex(identity) + "\n" +
                "NoLabels|VectorOfStrings||[]\n" + "NoLabels|VectorOfStrings||" +
                StringsHex({"second entry"}) + "\n" + "PartPosition|PositionMatrix||" + MatrixHex(awkward) +
                "\n" + "ResolvedLabels|VectorOfStrings||" + StringsHex(kAwkwardStrings) + "\n";
    }
};

// Compares by position, so order and repeated names count as well as content. A failing ASSERT
// here returns from this helper and not from the test that called it; the caller goes on with its
// next statement.
void ExpectSameSet(PersistentProperties const& read, PersistentProperties const& written)
{
    // Must come before the loop and must be fatal: r is advanced once per written entry without an
    // end check, so a shorter read set would take it past the end.
    ASSERT_EQ(read.GetNumProperties(), written.GetNumProperties());
    auto r = read.GetEntries().begin();
    for (auto const& [name, value] : written.GetEntries())
    {
        EXPECT_EQ(r->first, name);
        EXPECT_EQ(r->second->GetType(), value->GetType());
        EXPECT_EQ(r->second->IsDeleted(), value->IsDeleted()) << name;
        // Matrices are compared by their bits, which also separates 0.0 from -0.0. Other kinds,
        // here string lists and integers, go through IsEqual.
        if (auto const* m = dynamic_cast<PersistentProperty<MMTransformMatrix> const*>(value.get()))
        {
            // The type name was compared above, but that check is not fatal, so a value of another
            // C++ type can still arrive here; the ASSERT stops before the null pointer is used.
            auto const* back = dynamic_cast<PersistentProperty<MMTransformMatrix> const*>(r->second.get());
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(MatrixHex(back->GetValue()), MatrixHex(m->GetValue())) << name;
        }
        else
        {
            EXPECT_TRUE(r->second->IsEqual(*value)) << name;
        }
        ++r;
    }
}

// --- Types and creators ---

TEST(PropertyValueTypes, CreatorsAreRegisteredByTypeName)
{
    // The caller owns the returned object, hence the unique_ptr around it at once.
    std::unique_ptr<IPersistentProperty> matrix(
        IPersistentPropertyCreator::__CreateProperty("PositionMatrix"));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetType(), "PositionMatrix");
    EXPECT_FALSE(matrix->IsDeleted());
    // The type name alone does not show which C++ type the creator made. The cast ties the name
    // found in files to the value type that GetProperty is later asked for.
    auto* typedMatrix = dynamic_cast<PersistentProperty<MMTransformMatrix>*>(matrix.get());
    ASSERT_NE(typedMatrix, nullptr);
    // The starting value matters beyond this test: a matrix property whose text in a file cannot
    // be read keeps the value it was created with.
    EXPECT_TRUE(SameBits(typedMatrix->GetValue(), MMTransformMatrix()));

    std::unique_ptr<IPersistentProperty> strings(
        IPersistentPropertyCreator::__CreateProperty("VectorOfStrings"));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetType(), "VectorOfStrings");
    auto* typedStrings = dynamic_cast<PersistentProperty<Strings>*>(strings.get());
    ASSERT_NE(typedStrings, nullptr);
    EXPECT_TRUE(typedStrings->GetValue().empty());
}

// Covers three rules: equality looks at type and content, merging replaces the value and takes
// over the deleted mark, and merging from another value type changes nothing.
TEST(PropertyValueTypes, EqualityAndMerge)
{
    // The identity with 5 at index 3, so a differs from the default matrix of b in a single
    // element.
    double shifted[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PersistentProperty<MMTransformMatrix> a(MatrixOf(shifted));
    PersistentProperty<MMTransformMatrix> b;
    EXPECT_FALSE(a.IsEqual(b));
    b.SetDeleted(true);
    // Afterwards a has both the matrix and the mark of b: the 5 at index 3 is gone and IsDeleted
    // is true, although a was not marked before.
    a.MergeWith(b);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsDeleted());

    PersistentProperty<Strings> x(Strings{"a", "b"});
    PersistentProperty<Strings> y(Strings{"b", "a"});
    // The same strings in another order are a different list.
    EXPECT_FALSE(x.IsEqual(y));
    // Comparing a string list with a matrix is allowed and gives false.
    EXPECT_FALSE(x.IsEqual(a));
    // The list is replaced and not extended: {"b", "a"} becomes {"a", "b"}, where appending would
    // leave four strings. Reading a list from a file behaves the other way and appends.
    y.MergeWith(x);
    EXPECT_TRUE(y.IsEqual(x));
    EXPECT_EQ(y.GetValue(), (Strings{"a", "b"}));
    // Values of another type are ignored.
    y.MergeWith(a);
    EXPECT_EQ(y.GetValue(), (Strings{"a", "b"}));
}

// --- Structured-file forms ---

class SetFileForms : public ::testing::TestWithParam<std::tuple<bool, bool>>
{
};

// Runs once for each pairing of element or attribute form with archive or plain XML. The expected
// lines are the same in the four cases, because the script finds out from the Type attribute which
// form a property has.
TEST_P(SetFileForms, RoundTripAndPythonReadsTheSameValues)
{
    auto const [attributeForm, plain] = GetParam();
    SampleSet sample;
    std::string const path = ScratchPath(plain ? "set.xml" : "set.qrx");
    ASSERT_TRUE(WriteSetFile(path, sample.set, attributeForm, plain));

    PersistentProperties read;
    ASSERT_TRUE(ReadSetFile(path, read));
    ExpectSameSet(read, sample.set);

    // Placed after the library's own round trip, which is thereby checked even without the tools.
    // GTEST_SKIP returns from the test, so nothing below runs. The unzip tool is required just for
    // the archive form.
    if (!CommonTest::HaveTool(CommonTest::Python()) || !CommonTest::HaveTool("xmllint") ||
        (!plain && !CommonTest::HaveTool("unzip")))
        GTEST_SKIP() << "python3, xmllint or unzip is not available";
    std::string xml = path;
    // The script and xmllint need XML text, so for an archive the header is extracted to its own
    // file and that one is examined; for plain XML the written file is used directly.
    if (!plain)
    {
        xml = ScratchPath("set-header.xml");
        ASSERT_EQ(CommonTest::ExtractHeaderWithUnzip(path, xml), 0);
    }
    // With --noout the tool prints no document and reports by its exit status whether the XML is
    // well formed.
    auto const lint = RunTool("xmllint --noout '" + xml + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(PythonLines(kPythonSaxReader, xml), sample.lines);
}

// Two Bool generators give four cases. The function builds a readable name for each, for example
// AttributesArchive for (true, false); names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Forms, SetFileForms, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](auto const& info) {
                             return std::string(std::get<0>(info.param) ? "Attributes" : "Elements") +
                                    (std::get<1>(info.param) ? "PlainXml" : "Archive");
                         });

// Tests the matrix text operators without any XML around them, so a failure here points at the
// number format and not at the file layers. The seeds vary just the last eight elements.
TEST(PositionMatrixText, StreamOperatorsCarryEveryBit)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        MMTransformMatrix const written = AwkwardMatrix(seed);
        MStreamTextOut out;
        out << written;
        MStreamTextIn in(out.str());
        MMTransformMatrix read;
        in >> read;
        EXPECT_FALSE(in.fail());
        EXPECT_TRUE(SameBits(read, written)) << out.str();
    }
}

// One rejected text and the label of its case.
struct BadText
{
    char const* what;
    char const* text;
};

class PositionMatrixBadText : public ::testing::TestWithParam<BadText>
{
};

// A failed read must be all or nothing: the stream reports failure and the target keeps its former
// value, even when fifteen good numbers came before the bad one.
TEST_P(PositionMatrixBadText, LeavesTheMatrixUnchanged)
{
    // Differs from the identity and from the texts below, which begin with 1 where this has 2. A
    // reader that reset the matrix, or stored numbers as it went, would therefore be noticed.
    double shifted[16] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    MMTransformMatrix const before = MatrixOf(shifted);
    MMTransformMatrix matrix = before;
    MStreamTextIn in(GetParam().text);
    in >> matrix;
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(SameBits(matrix, before));
}

// "1x" shows that the sixteenth number must end cleanly and not merely start as one. The comma
// text has fifteen parts when split at blanks and sixteen numbers if a comma also separated them;
// it must fail, so blanks are the separator and a comma is not.
INSTANTIATE_TEST_SUITE_P(Texts, PositionMatrixBadText,
                         ::testing::Values(BadText{"empty", ""}, BadText{"blanks", "   "},
                                           BadText{"fifteen", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0"},
                                           BadText{"word", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 one"},
                                           BadText{"trailing garbage", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1x"},
                                           BadText{"comma", "1,0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"}),
                         CommonTest::CaseName());

// A matrix text that cannot be read does not fail the file. The property still exists and holds
// the identity it was created with, and properties after it are read normally.
TEST(PositionMatrixText, FileWithEmptyOrShortTextKeepsTheCreatedMatrix)
{
    std::string const path = ScratchPath("short.xml");
    // Written by hand because the library's writer puts out sixteen numbers for a matrix. Short
    // has four numbers starting with 2, so any of them reaching the matrix would show against the
    // identity. Good stands last, behind the two unreadable ones.
    WriteAll(path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:ProjectFile "
             "xmlns:Trev=\"urn:Trevalis\"><Properties>"
             "<Property Name=\"Empty\" Type=\"PositionMatrix\"></Property>"
             "<Property Name=\"Short\" Type=\"PositionMatrix\">2 0 0 7</Property>"
             "<Property Name=\"Good\" Type=\"PositionMatrix\">1 0 0 7 0 1 0 0 0 0 1 0 0 0 0 1</Property>"
             "</Properties></Trev:ProjectFile>\n");
    PersistentProperties read;
    ASSERT_TRUE(ReadSetFile(path, read));
    MMTransformMatrix const identity;
    for (char const* name : {"Empty", "Short"})
    {
        auto const* matrix = read.GetProperty<MMTransformMatrix>(name);
        ASSERT_NE(matrix, nullptr) << name;
        EXPECT_TRUE(SameBits(*matrix, identity)) << name;
    }
    auto const* good = read.GetProperty<MMTransformMatrix>("Good");
    ASSERT_NE(good, nullptr);
    double elements[16];
    good->ConvertToDouble16(elements);
    // The fourth number of the text lands at index 3, the order in which ConvertToDouble16 gives
    // the elements.
    EXPECT_EQ(elements[3], 7.0);
}

// Works on the value functions directly, with tags of its own around them, to show that a list is
// its Element children and nothing more, and that each read adds to the list it is given.
TEST(VectorOfStringsText, EmptyListWritesNoElementAndReadingTwiceAppends)
{
    Strings const list{"a", "b"};
    CommonTest::RootObject root;
    root.write = [&](MSAXWriter& writer) {
        bool ok = true;
        for (Strings const* value : {&list, &list})
        {
            // Declared inside the loop body, so the first List tag is closed before the second one
            // opens.
            MSAXTagWriter element(writer, "List");
            // The call stands before && so that the second list is written even if the first
            // failed; with ok in front it would be skipped.
            ok = WriteValueOfProperty(*value, writer) && ok;
        }
        MSAXTagWriter empty(writer, "Empty");
        return WriteValueOfProperty(Strings(), writer) && ok;
    };
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    // The searches below compare the file's bytes with narrow literals, so the encoding is set to
    // one that stores these characters as single bytes.
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    std::string const path = ScratchPath("lists.xml");
    ASSERT_TRUE(SaxUtilities::WriteFile(path, root, options));
    std::string const text = ReadAll(path);
    // Also pins that no blank or line break is put between the elements.
    EXPECT_NE(text.find("<List><Element>a</Element><Element>b</Element></List>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Empty></Empty>"), std::string::npos) << text;

    // Starts non-empty to show that earlier content stays: one string, then two from each List
    // tag, makes the five expected below.
    Strings read{"kept"};
    Strings empty;
    CommonTest::RootObject reader;
    reader.handle = [&](std::string const& tag, MSAXReader& r) {
        if (tag == "List")
            return HandleValueOfProperty(read, r);
        if (tag == "Empty")
            return HandleValueOfProperty(empty, r);
        return false;
    };
    ASSERT_TRUE(SaxUtilities::ReadFile(path, reader));
    EXPECT_EQ(read, (Strings{"kept", "a", "b", "a", "b"}));
    EXPECT_TRUE(empty.empty());
}

// Other children of the list are passed over without failing the file, and an Element with no text
// counts as an empty string, so of the four children three are taken: x, the empty one and z.
TEST(VectorOfStringsText, OnlyElementChildrenAreTaken)
{
    std::string const path = ScratchPath("children.xml");
    WriteAll(path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><List><Element>x</Element><Other>y</Other>"
             "<Element/><Element>z</Element></List></Root>\n");
    Strings read;
    CommonTest::RootObject reader;
    reader.handle = [&](std::string const& tag, MSAXReader& r) {
        // For a tag other than List the && stops early and gives false, so read is untouched.
        return tag == "List" && HandleValueOfProperty(read, r);
    };
    ASSERT_TRUE(SaxUtilities::ReadFile(path, reader));
    EXPECT_EQ(read, (Strings{"x", "", "z"}));
}

// --- Undo forms ---

class UndoFile
{
public:
    explicit UndoFile(std::string path) : m_path(std::move(path)) {}
    std::string const& Path() const { return m_path; }

    // Opens the file, lets fill write into it and closes it, giving true when the three steps
    // succeed. If the file cannot be opened, fill is not called. Tests that read the file back
    // need this to have returned, since the file is closed by then.
    template <class Fill> bool Write(Fill fill)
    {
        MFile file;
        if (!file.OPEN_WRITE(m_path.c_str()))
            return false;
        bool const ok = fill(file);
        // CLOSE stands first so that the file is closed even when fill failed; the other order
        // would skip it. A failing close also makes the result false.
        return file.CLOSE() && ok;
    }

private:
    std::string m_path;
};

// Sixteen doubles of eight bytes make 128, so the record has no count or header. Python's '<16d'
// accepts a buffer of exactly that size and reads it as little-endian.
TEST(PositionMatrixUndo, IdentityIs128BytesOfRowMajorDoubles)
{
    UndoFile file(ScratchPath("identity.bin"));
    MMTransformMatrix const identity;
    ASSERT_TRUE(file.Write([&](MFile& f) { return WriteValueOfProperty(identity, f); }));
    std::string const bytes = ReadAll(file.Path());
    ASSERT_EQ(bytes.size(), 128u);
    if (!CommonTest::HaveTool(CommonTest::Python()))
        GTEST_SKIP() << "python3 is not available";
    auto const result =
        RunTool(CommonTest::Python() +
                " -c \"import struct, sys; print(struct.unpack('<16d', open(sys.argv[1], 'rb').read()))\" '" +
                file.Path() + "'");
    EXPECT_EQ(result.output,
              "(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)\n");
}

TEST(PositionMatrixUndo, RoundTripAndShortRecord)
{
    UndoFile file(ScratchPath("matrix.bin"));
    MMTransformMatrix const written = AwkwardMatrix(7);
    ASSERT_TRUE(file.Write([&](MFile& f) { return WriteValueOfProperty(written, f); }));
    {
        // The block ends this reader's life before the same path is rewritten and opened again
        // below.
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(file.Path().c_str()));
        MMTransformMatrix read;
        EXPECT_TRUE(ReadValueOfProperty(read, in));
        EXPECT_TRUE(SameBits(read, written));
    }
    // 120 bytes hold fifteen of the sixteen doubles. The read must fail and leave the matrix at
    // its default, not filled with the fifteen numbers that were there.
    WriteAll(file.Path(), ReadAll(file.Path()).substr(0, 120));
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(file.Path().c_str()));
    MMTransformMatrix read;
    EXPECT_FALSE(ReadValueOfProperty(read, in));
    EXPECT_TRUE(SameBits(read, MMTransformMatrix()));
}

TEST(VectorOfStringsUndo, RoundTripAndEmptyList)
{
    UndoFile file(ScratchPath("strings.bin"));
    // Written behind the two lists. Reading it back as the next byte shows that the reader
    // consumed the lists exactly, neither stopping early nor running on; in a set a slip here
    // would shift each following record.
    unsigned char const marker = 0xA5;
    ASSERT_TRUE(file.Write([&](MFile& f) {
        return WriteValueOfProperty(kAwkwardStrings, f) && WriteValueOfProperty(Strings(), f) &&
               f.WRITE(&marker, 1) == 1;
    }));
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(file.Path().c_str()));
    // The binary reader appends just as the XML one does, so the expected list starts with this
    // string.
    Strings read{"kept"};
    ASSERT_TRUE(ReadValueOfProperty(read, in));
    Strings expected{"kept"};
    expected.insert(expected.end(), kAwkwardStrings.begin(), kAwkwardStrings.end());
    EXPECT_EQ(read, expected);
    Strings empty;
    long long const before = in.TELL();
    ASSERT_TRUE(ReadValueOfProperty(empty, in));
    EXPECT_TRUE(empty.empty());
    // The count takes eight bytes, and with zero strings nothing follows it.
    EXPECT_EQ(in.TELL(), before + 8) << "an empty list is its count alone";
    unsigned char next = 0;
    EXPECT_EQ(in.READ(&next, 1), 1u);
    EXPECT_EQ(next, marker);
}

// A string's length is stored in two bytes, so 65535 is the longest possible. Longer strings, and
// strings with a zero byte inside, make the write return false before anything reaches the file.
TEST(VectorOfStringsUndo, StringsTheLengthFieldCannotCarryAreRefused)
{
    // In the first list a good string comes before the long one: since the file must stay empty,
    // the strings have to be checked before the count is written. In the second, the explicit
    // length 3 is needed, because a string built from the literal alone would end at the zero byte
    // and be just "a".
    for (Strings const& bad : {Strings{"ok", std::string(65536, 'x')}, Strings{std::string("a\0b", 3)}})
    {
        UndoFile file(ScratchPath("refused.bin"));
        // Starts true, so the check below fails if the callback was never run. The callback itself
        // returns true to keep the refusal apart from errors in opening or closing the file.
        bool written = true;
        ASSERT_TRUE(file.Write([&](MFile& f) {
            written = WriteValueOfProperty(bad, f);
            return true;
        }));
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadAll(file.Path()).size(), 0u) << "nothing is written";
    }
    UndoFile longest(ScratchPath("longest.bin"));
    ASSERT_TRUE(
        longest.Write([&](MFile& f) { return WriteValueOfProperty(Strings{std::string(65535, 'y')}, f); }));
    // The longest string accepted: eight bytes of count, two of length and 65535 of text, 65545 in
    // total.
    EXPECT_EQ(ReadAll(longest.Path()).size(), 8u + 2u + 65535u);
}

// The bytes are a std::string and not a char pointer, because the records contain zero bytes.
struct BadRecord
{
    char const* what;
    std::string bytes;
};

// Copies the bytes as the host holds them, which is little-endian order on a little-endian host:
// Le64(3) is 03 followed by seven zero bytes.
std::string Le64(unsigned long long value)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

class VectorOfStringsBadRecord : public ::testing::TestWithParam<BadRecord>
{
};

// A failed read must not leave part of the record in the list. The record count_beyond_file has a
// complete "a" before it runs out, and that string must not appear behind "kept".
TEST_P(VectorOfStringsBadRecord, FailsAndLeavesTheListUnchanged)
{
    std::string const path = ScratchPath("bad.bin");
    WriteAll(path, GetParam().bytes);
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(path.c_str()));
    Strings read{"kept"};
    EXPECT_FALSE(ReadValueOfProperty(read, in));
    EXPECT_EQ(read, (Strings{"kept"}));
}

// In turn: three bytes of an eight-byte count, a count of 3 with one string present, a count of
// 2^62 with one empty string, and a length of 5 with two bytes behind it. The huge count means
// memory cannot simply be reserved by it. The explicit lengths keep the zero bytes, and the
// literals are split because "\x00a" would be read as the single byte 0a.
INSTANTIATE_TEST_SUITE_P(Records, VectorOfStringsBadRecord,
                         ::testing::Values(BadRecord{"short_count", std::string("\x01\x00\x00", 3)},
                                           BadRecord{"count_beyond_file", Le64(3) + std::string("\x01\x00"
                                                                                                "a",
                                                                                                3)},
                                           BadRecord{"huge_count",
                                                     Le64(1ULL << 62) + std::string("\x00\x00", 2)},
                                           BadRecord{"cut_string", Le64(1) + std::string("\x05\x00"
                                                                                         "ab",
                                                                                         4)}),
                         [](auto const& info) { return std::string(info.param.what); });

// Writes a whole set in the undo form and has both the library and python decode it. The script
// also asserts that no bytes are left over after the last entry.
TEST(SetUndo, PythonStructDecodesMatricesAndStringLists)
{
    SampleSet sample;
    // Added to this copy of the sample and therefore absent from its expected lines. Both values
    // fit the four signed bytes the script reads for an integer, and 2147483647 is the largest
    // that does.
    sample.set.SetProperty(std::string("Minus"), -1L);
    sample.set.SetProperty(std::string("Top"), 2147483647L);
    UndoFile file(ScratchPath("set.bin"));
    ASSERT_TRUE(file.Write([&](MFile& f) { return PersistentPropertiesUndoWrite(&sample.set, f).Write(); }));
    {
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(file.Path().c_str()));
        PersistentProperties read;
        ASSERT_TRUE(PersistentPropertiesUndoRead(&read, in).Read());
        ExpectSameSet(read, sample.set);
    }
    if (!CommonTest::HaveTool(CommonTest::Python()))
        GTEST_SKIP() << "python3 is not available";
    std::string const lines = PythonLines(kPythonUndoReader, file.Path());
    // Searched for and not compared at a fixed place, since the set sorts these names among the
    // others: Minus comes between Identity and NoLabels.
    EXPECT_NE(lines.find("Minus|integer||-1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Top|integer||2147483647\n"), std::string::npos) << lines;
    // Apart from the two integers, python sees the same entries as in the structured file.
    std::string without = lines;
    // Each line is cut out with its newline, which leaves exactly the lines the structured form is
    // expected to give.
    for (std::string const line : {"Minus|integer||-1\n", "Top|integer||2147483647\n"})
        without.erase(without.find(line), line.size());
    EXPECT_EQ(without, sample.lines);
}

// --- Names ---

TEST(PropertyNames, IrregularTextsAreKept)
{
    // The reference binds to the constant itself, so no copy is made.
    struct Row
    {
        std::string const& constant;
        char const* text;
    };
    // Texts that a tidy-up by constant name would be tempted to change, such as the lower-case y
    // in Slicing_Direction_y or Print3D.QueueId beside BP.QueueID. Some constants share one text:
    // MetalProcessor::ProfileCategory and InsstekProcessor::CategoryAxisMode name the same entry
    // when used on the same set, as do the two ModelIndex constants.
    for (Row const& row : {
             Row{PropertyNames::Print3D::OldSelectedQueueID, "Print3D.QueueId"},
             Row{PropertyNames::Print3D::SelectedQueueID, "BP.QueueID"},
             Row{PropertyNames::InsstekProcessor::ProfileDMTModulue, "InsstekProcessor.ProfileDMTModulue"},
             Row{PropertyNames::InsstekProcessor::SlicingDirectionY, "Insstek.Slicing_Direction_y"},
             Row{PropertyNames::MetalProcessor::ProfileCategory, "DuzedIzirovora.ProfileCategory"},
             Row{PropertyNames::InsstekProcessor::CategoryAxisMode, "DuzedIzirovora.ProfileCategory"},
             Row{PropertyNames::Slicing::ModelIndex, "ModelIndex"},
             Row{PropertyNames::SliceStack::ModelIndex, "ModelIndex"},
             Row{PropertyNames::PartPosition, "PartPosition"},
             Row{ComponentPropertyNames::IsCore, "Component.IsCore"},
             Row{ObjectTypes::ObjectTypeAssemblyComponent, "TypeAssemblyComponent"},
             Row{PropertyGroupIDs::IDAllUniqueParts, "IDAllUniqueParts"},
             Row{PropertyNames::Zavel::IsZavelConverted, "IsZavelConverted"},
         })
        EXPECT_EQ(row.constant, row.text);
}

// Every name and identifier as files hold it: sets compare names byte for byte.
TEST(PropertyNames, EveryConstantHoldsItsFileText)
{
    struct Row
    {
        std::string const* constant;
        char const* text;
    };
    // The texts are spelled out and not derived from the constants, so that an edit to a constant
    // fails here. A property stored under the old text would no longer be found by the changed
    // name. A new constant is covered once it has a row of its own.
    Row const rows[] = {
        {&TrevAM::PropertyGroupIDs::IDAllPlatforms, "IDAllPlatforms"},
        {&TrevAM::PropertyGroupIDs::IDAllPartInstances, "IDAllPartInstances"},
        {&TrevAM::PropertyGroupIDs::IDAllUniqueParts, "IDAllUniqueParts"},
        {&TrevAM::ComponentPropertyNames::IsOuterHull, "Component.IsOuterHull"},
        {&TrevAM::ComponentPropertyNames::IsInnerHull, "Component.IsInnerHull"},
        {&TrevAM::ComponentPropertyNames::IsCore, "Component.IsCore"},
        {&TrevAM::PropertyIDs::IDComponentSolidSupport, "{64C30105-F469-410C-A177-915478E4CE62}"},
        {&TrevAM::PropertyIDs::IDComponentNonSolidSupport, "{2BE4579A-9ED2-4F2B-982B-1B52BAE54E65}"},
        {&TrevAM::PropertyIDs::IDNetComponent, "{0141B402-8915-481C-870D-726598BA2E5F}"},
        {&TrevAM::ObjectTypes::ObjectTypePlatform, "TypePlatform"},
        {&TrevAM::ObjectTypes::ObjectTypePartInstance, "TypePartInstance"},
        {&TrevAM::ObjectTypes::ObjectTypeUniquePart, "TypeUniquePart"},
        {&TrevAM::ObjectTypes::ObjectTypeAssembly, "TypeAssembly"},
        {&TrevAM::ObjectTypes::ObjectTypeAssemblyComponent, "TypeAssemblyComponent"},
        {&TrevAM::ObjectTypes::ObjectTypeLabel, "TypeLabel"},
        {&TrevAM::ObjectTypes::ObjectTypeSupport, "TypeSupport"},
        {&TrevAM::PropertyNames::Selected, "Selected"},
        {&TrevAM::PropertyNames::IsDummy, "IsDummy"},
        {&TrevAM::PropertyNames::PartPosition, "PartPosition"},
        {&TrevAM::PropertyNames::PartMaterialColor, "PartMaterialColor"},
        {&TrevAM::PropertyNames::PartName, "PartName"},
        {&TrevAM::PropertyNames::IsPlatform, "IsPlatform"},
        {&TrevAM::PropertyNames::ObjectType, "ObjectType"},
        {&TrevAM::PropertyNames::LabelDictionary, "LabelDictionary"},
        {&TrevAM::PropertyNames::ResolvedLabels, "ResolvedLabels"},
        {&TrevAM::PropertyNames::ResolvedLabel, "ResolvedLabel"},
        {&TrevAM::PropertyNames::IsWallSupport, "IsWallSupport"},
        {&TrevAM::PropertyNames::IsVolumeSupport, "IsVolumeSupport"},
        {&TrevAM::PropertyNames::SupportBPParameters, "SupportBPParameters"},
        {&TrevAM::PropertyNames::DocGen::DocGenProperties, "DocGenProperties"},
        {&TrevAM::PropertyNames::CorvaneRobot::PartTags, "CorvaneRobot.PartTags"},
        {&TrevAM::PropertyNames::Print3D::SelectedPrinterName, "Print3D.SelectedPrinterName"},
        {&TrevAM::PropertyNames::Print3D::OldSelectedQueueID, "Print3D.QueueId"},
        {&TrevAM::PropertyNames::Print3D::SelectedQueueID, "BP.QueueID"},
        {&TrevAM::PropertyNames::Common::OrderIndex, "OrderIndex"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileCategory, "VastrelProcessor.ProfileCategory"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileRecoat, "VastrelProcessor.ProfileRecoating"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileSlice, "VastrelProcessor.ProfileSlicing"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileHatch, "VastrelProcessor.ProfileHatching"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileScan, "VastrelProcessor.ProfileScanning"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileScanSupport,
         "VastrelProcessor.ProfileScanningSupport"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileBuildStrategies,
         "VastrelProcessor.ProfileBuildStrategies"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfilePylora, "VastrelProcessor.ProfilePylora"},
        {&TrevAM::PropertyNames::VastrelDriver::ProfileStlPlus, "VastrelProcessor.ProfileStlPlus"},
        {&TrevAM::PropertyNames::EOS::ProfilePreSlice, "EOSProcessor.ProfilePreSlicing"},
        {&TrevAM::PropertyNames::EOS::ProfileSlice, "EOSProcessor.ProfileSlicing"},
        {&TrevAM::PropertyNames::EOS::ProfilePostProcess, "EOSProcessor.ProfilePostProcess"},
        {&TrevAM::PropertyNames::EOS::ProfilePostProcessParts, "EOSProcessor.ProfilePostProcessParts"},
        {&TrevAM::PropertyNames::EOS::ProfilePostProcessNonSolidSupports,
         "EOSProcessor.ProfilePostProcessNonSolidSupports"},
        {&TrevAM::PropertyNames::EOS::ProfilePostProcessSolidSupports,
         "EOSProcessor.ProfilePostProcessSolidSupports"},
        {&TrevAM::PropertyNames::EOS::ProfileParameterSetDetails, "EOSProcessor.ProfileParameterSetDetails"},
        {&TrevAM::PropertyNames::EOS::ProfileExposureTypeParts, "EOSProcessor.ProfileExposureTypeParts"},
        {&TrevAM::PropertyNames::EOS::ProfileExposureTypeNonSolidSupports,
         "EOSProcessor.ProfileExposureTypeNonSolidSupports"},
        {&TrevAM::PropertyNames::EOS::ProfileExposureTypeSolidSupports,
         "EOSProcessor.ProfileExposureTypeSolidSupports"},
        {&TrevAM::PropertyNames::Basic::ProfilePreSlice, "BasicProcessor.ProfilePreSlicing"},
        {&TrevAM::PropertyNames::Basic::ProfileSlice, "BasicProcessor.ProfileSlicing"},
        {&TrevAM::PropertyNames::Basic::ProfileExport, "BasicProcessor.ProfileExport"},
        {&TrevAM::PropertyNames::Quarvel::ProfilePreSlice, "QuarvelProcessor.ProfilePreSlicing"},
        {&TrevAM::PropertyNames::Quarvel::ProfileSlice, "QuarvelProcessor.ProfileSlicing"},
        {&TrevAM::PropertyNames::Quarvel::ProfileExport, "QuarvelProcessor.ProfileExport"},
        {&TrevAM::PropertyNames::ObjetDriver::PrintQuality, "ObjetDriver.PrintQuality"},
        {&TrevAM::PropertyNames::ObjetDriver::SelectedResin, "ObjetDriver.SelectedResin"},
        {&TrevAM::PropertyNames::ObjetDriver::MaterialName, "ObjetDriver.MaterialName"},
        {&TrevAM::PropertyNames::ObjetDriver::SurfaceStyle, "ObjetDriver.SurfaceStyle"},
        {&TrevAM::PropertyNames::ObjetDriver::GridStyle, "ObjetDriver.GridStyle"},
        {&TrevAM::PropertyNames::ObjetDriver::Hollow, "ObjetDriver.Hollow"},
        {&TrevAM::PropertyNames::ObjetDriver::LockOrientation, "ObjetDriver.LockOrientation"},
        {&TrevAM::PropertyNames::ObjetDriver::CoatingMaterial, "ObjetDriver.CoatingMaterial"},
        {&TrevAM::PropertyNames::ObjetDriver::CoatingThickness, "ObjetDriver.CoatingThickness"},
        {&TrevAM::PropertyNames::ArcamProcessor::SelectedCategory, "ArcamProcessor.SelectedCategory"},
        {&TrevAM::PropertyNames::ArcamProcessor::PreSlicingProfile, "ArcamProcessor.PreSlicingProfile"},
        {&TrevAM::PropertyNames::ArcamProcessor::SlicingProfile, "ArcamProcessor.SlicingProfile"},
        {&TrevAM::PropertyNames::ArcamProcessor::StartPlateTheme, "ArcamProcessor.StartPlateTheme"},
        {&TrevAM::PropertyNames::ArcamProcessor::MaterialTheme, "ArcamProcessor.MaterialTheme"},
        {&TrevAM::PropertyNames::ArcamProcessor::ProcessingTheme, "ArcamProcessor.ProcessingTheme"},
        {&TrevAM::PropertyNames::ArcamProcessor::ProcessingPreset, "ArcamProcessor.ProcessingPreset"},
        {&TrevAM::PropertyNames::ArcamProcessor::ProcessingSteps, "ArcamProcessor.ProcessingSteps"},
        {&TrevAM::PropertyNames::Slicing::ModelIndex, "ModelIndex"},
        {&TrevAM::PropertyNames::Slicing::ComponentIndex, "ComponentIndex"},
        {&TrevAM::PropertyNames::SliceStack::ModelIndex, "ModelIndex"},
        {&TrevAM::PropertyNames::SliceStack::ComponentIndex, "ComponentIndex"},
        {&TrevAM::PropertyNames::SliceStack::GuidPartInstance, "GuidPartInstance"},
        {&TrevAM::PropertyNames::SliceStack::GuidAssemblyComponent, "GuidAssemblyComponent"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfileCategory, "DuzedIzirovora.ProfileCategory"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfileShortcut, "MetalProcessor.Shortcut"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfilePreSlice, "MetalProcessor.PreSliceProfile"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfileSlicing, "MetalProcessor.SlicingProfile"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfileHatching, "MetalProcessor.HatchingProfile"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfileScanning, "MetalProcessor.ScanningProfile"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfileScanningSupport,
         "MetalProcessor.ScanningProfileSupport"},
        {&TrevAM::PropertyNames::MetalProcessor::ProfilePlatform, "MetalProcessor.PlatformProfile"},
        {&TrevAM::PropertyNames::MichelinProcessor::ProfilePreSlicing, "MichelinProcessor.ProfilePreSlicing"},
        {&TrevAM::PropertyNames::MichelinProcessor::ProfileSlicing, "MichelinProcessor.ProfileSlicing"},
        {&TrevAM::PropertyNames::MichelinProcessor::ProfileBuild, "MichelinProcessor.ProfileBuild"},
        {&TrevAM::PropertyNames::MichelinProcessor::MassEditDefault, "MichelinProcessor.MassEditDefault"},
        {&TrevAM::PropertyNames::MichelinProcessor::IsPunch, "Michelin.IsPunch"},
        {&TrevAM::PropertyNames::MichelinProcessor::PunchReference, "Michelin.PunchReference"},
        {&TrevAM::PropertyNames::BaoyanProcessor::ProfileShortcut, "BaoyanProcessor.Shortcut"},
        {&TrevAM::PropertyNames::BaoyanProcessor::ProfileSlicing, "BaoyanProcessor.SlicingProfile"},
        {&TrevAM::PropertyNames::BaoyanProcessor::ProfileHatching, "BaoyanProcessor.HatchingProfile"},
        {&TrevAM::PropertyNames::BaoyanProcessor::ProfileScanning, "BaoyanProcessor.ScanningProfile"},
        {&TrevAM::PropertyNames::BaoyanProcessor::ProfileScanningSupport,
         "BaoyanProcessor.ScanningProfileSupport"},
        {&TrevAM::PropertyNames::BaoyanProcessor::ProfilePlatform, "BaoyanProcessor.PlatformProfile"},
        {&TrevAM::PropertyNames::InsstekProcessor::CategoryAxisMode, "DuzedIzirovora.ProfileCategory"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileModelType, "InsstekProcessor.ProfileModelType"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileJIGsPosition,
         "InsstekProcessor.ProfileJIGsPosition"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileBaseSubstrate,
         "InsstekProcessor.ProfileBaseSubstrate"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileBaseSubstrateMaterial,
         "InsstekProcessor.ProfileBaseSubstrateMaterial"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileDMTModulue, "InsstekProcessor.ProfileDMTModulue"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileToolPath, "InsstekProcessor.ProfileToolPath"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileMaterialMargin,
         "InsstekProcessor.ProfileMaterialMargin"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfileZCompensation,
         "InsstekProcessor.ProfileZCompensation"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderSizeFeederMain,
         "InsstekProcessor.ProfilePowderSizeFeederMain"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderAlloyFeederMain,
         "InsstekProcessor.ProfilePowderAlloyFeederMain"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderAlloyMaterialFeederMain,
         "InsstekProcessor.ProfilePowderAlloyMaterialFeederMain"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderSizeFeederLeft,
         "InsstekProcessor.ProfilePowderSizeFeederLeft"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderAlloyFeederLeft,
         "InsstekProcessor.ProfilePowderAlloyFeederLeft"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderAlloyMaterialFeederLeft,
         "InsstekProcessor.ProfilePowderAlloyMaterialFeederLeft"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderSizeFeederRight,
         "InsstekProcessor.ProfilePowderSizeFeederRight"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderAlloyFeederRight,
         "InsstekProcessor.ProfilePowderAlloyFeederRight"},
        {&TrevAM::PropertyNames::InsstekProcessor::ProfilePowderAlloyMaterialFeederRight,
         "InsstekProcessor.ProfilePowderAlloyMaterialFeederRight"},
        {&TrevAM::PropertyNames::InsstekProcessor::FeederType, "InsstekProcessor.FeederType"},
        {&TrevAM::PropertyNames::InsstekProcessor::PriorityValue, "InsstekProcessor.Priority"},
        {&TrevAM::PropertyNames::InsstekProcessor::SlicingDirectionX, "Insstek.Slicing_Direction_X"},
        {&TrevAM::PropertyNames::InsstekProcessor::SlicingDirectionY, "Insstek.Slicing_Direction_y"},
        {&TrevAM::PropertyNames::InsstekProcessor::SlicingDirectionZ, "Insstek.Slicing_Direction_Z"},
        {&TrevAM::PropertyNames::InsstekProcessor::RapidZHeightType, "InsstekProcessor.RapidZHeightType"},
        {&TrevAM::PropertyNames::InsstekProcessor::RapidZHeight, "InsstekProcessor.RapidZHeight"},
        {&TrevAM::PropertyNames::Zavel::IsZavelConverted, "IsZavelConverted"},
    };
    // Compares contents: one side is a std::string, so the char pointer is not compared as an
    // address.
    for (Row const& row : rows)
        EXPECT_EQ(*row.constant, row.text);
}

// Parses each identifier and formats it again with braces. Equality shows that the constant
// already has the spelling MGuid produces, which matters because names are compared byte for byte:
// the same GUID in lower case or without braces would be another name.
TEST(PropertyNames, ComponentKindsAreBracedUpperCaseGuids)
{
    for (std::string const* id : {&PropertyIDs::IDComponentSolidSupport,
                                  &PropertyIDs::IDComponentNonSolidSupport, &PropertyIDs::IDNetComponent})
        EXPECT_EQ(MStlRevisionSystem::MGuid(*id).GetString(true), *id);
}

} // namespace
