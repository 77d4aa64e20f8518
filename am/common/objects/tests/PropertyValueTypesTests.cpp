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

std::string MatrixHex(MMTransformMatrix const& matrix)
{
    double elements[16];
    matrix.ConvertToDouble16(elements);
    std::string text;
    for (double element : elements)
        text += (text.empty() ? "" : ",") + Hex(&element, 8);
    return text;
}

std::string StringsHex(Strings const& strings)
{
    std::string text;
    for (std::size_t i = 0; i < strings.size(); ++i)
        text += (i == 0 ? "" : ",") + Hex(strings[i].data(), strings[i].size());
    return "[" + text + "]";
}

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
    std::mt19937_64 random(seed);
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
        do
            value = std::bit_cast<double>(random());
        while (!std::isfinite(value));
        elements[i] = value;
    }
    return MatrixOf(elements);
}

bool SameBits(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    return MatrixHex(a) == MatrixHex(b);
}

// --- Writing and reading sets through files ---

bool WriteSetFile(std::string const& path, PersistentProperties& set, bool attributeForm, bool plain)
{
    CommonTest::RootObject root;
    root.write = [&](MSAXWriter& writer) {
        MSAXTagWriter element(writer, "Properties");
        return PersistentPropertiesSax(&set, attributeForm).Write(writer);
    };
    SaxUtilities::WriteOptions options;
    options.plainXML = plain;
    return SaxUtilities::WriteFile(path, root, options);
}

bool ReadSetFile(std::string const& path, PersistentProperties& set)
{
    CommonTest::RootObject root;
    root.handle = [&](std::string const& tag, MSAXReader& reader) {
        if (tag != "Properties")
            return false;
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

std::string PythonLines(std::string const& script, std::string const& file)
{
    std::string const scriptPath = ScratchPath("check.py");
    WriteAll(scriptPath, script);
    auto const result = RunTool(CommonTest::Python() + " '" + scriptPath + "' '" + file + "'");
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

Strings const kAwkwardStrings{"plain",  "  blanks kept  ",           "",
                              "<&>\"'", "h\xC3\xA9llo \xE2\x82\xAC", "tab\tnew\nline"};

// The set every encoding test writes, and its expected python lines.
struct SampleSet
{
    PersistentProperties set;
    std::string lines;
    SampleSet()
    {
        MMTransformMatrix const identity;
        MMTransformMatrix const awkward = AwkwardMatrix(2024);
        set.SetProperty(PropertyNames::PartPosition, awkward);
        set.SetProperty(std::string("Identity"), identity);
        set.SetProperty(PropertyNames::ResolvedLabels, kAwkwardStrings);
        set.SetProperty(std::string("NoLabels"), Strings());
        set._AddProperty<Strings>("NoLabels", true) = {"second entry"};
        set._GetFirstProperty("Identity")->SetDeleted(true);
        // Entries in the set's order: names ascend byte-wise.
        lines = "Identity|PositionMatrix|true|" + MatrixHex(identity) + "\n" +
                "NoLabels|VectorOfStrings||[]\n" + "NoLabels|VectorOfStrings||" +
                StringsHex({"second entry"}) + "\n" + "PartPosition|PositionMatrix||" + MatrixHex(awkward) +
                "\n" + "ResolvedLabels|VectorOfStrings||" + StringsHex(kAwkwardStrings) + "\n";
    }
};

void ExpectSameSet(PersistentProperties const& read, PersistentProperties const& written)
{
    ASSERT_EQ(read.GetNumProperties(), written.GetNumProperties());
    auto r = read.GetEntries().begin();
    for (auto const& [name, value] : written.GetEntries())
    {
        EXPECT_EQ(r->first, name);
        EXPECT_EQ(r->second->GetType(), value->GetType());
        EXPECT_EQ(r->second->IsDeleted(), value->IsDeleted()) << name;
        if (auto const* m = dynamic_cast<PersistentProperty<MMTransformMatrix> const*>(value.get()))
        {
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
    std::unique_ptr<IPersistentProperty> matrix(
        IPersistentPropertyCreator::__CreateProperty("PositionMatrix"));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetType(), "PositionMatrix");
    EXPECT_FALSE(matrix->IsDeleted());
    auto* typedMatrix = dynamic_cast<PersistentProperty<MMTransformMatrix>*>(matrix.get());
    ASSERT_NE(typedMatrix, nullptr);
    EXPECT_TRUE(SameBits(typedMatrix->GetValue(), MMTransformMatrix()));

    std::unique_ptr<IPersistentProperty> strings(
        IPersistentPropertyCreator::__CreateProperty("VectorOfStrings"));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetType(), "VectorOfStrings");
    auto* typedStrings = dynamic_cast<PersistentProperty<Strings>*>(strings.get());
    ASSERT_NE(typedStrings, nullptr);
    EXPECT_TRUE(typedStrings->GetValue().empty());
}

TEST(PropertyValueTypes, EqualityAndMerge)
{
    double shifted[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PersistentProperty<MMTransformMatrix> a(MatrixOf(shifted));
    PersistentProperty<MMTransformMatrix> b;
    EXPECT_FALSE(a.IsEqual(b));
    b.SetDeleted(true);
    a.MergeWith(b);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsDeleted());

    PersistentProperty<Strings> x(Strings{"a", "b"});
    PersistentProperty<Strings> y(Strings{"b", "a"});
    EXPECT_FALSE(x.IsEqual(y));
    EXPECT_FALSE(x.IsEqual(a));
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

TEST_P(SetFileForms, RoundTripAndPythonReadsTheSameValues)
{
    auto const [attributeForm, plain] = GetParam();
    SampleSet sample;
    std::string const path = ScratchPath(plain ? "set.xml" : "set.qrx");
    ASSERT_TRUE(WriteSetFile(path, sample.set, attributeForm, plain));

    PersistentProperties read;
    ASSERT_TRUE(ReadSetFile(path, read));
    ExpectSameSet(read, sample.set);

    if (!CommonTest::HaveTool(CommonTest::Python()) || !CommonTest::HaveTool("xmllint") ||
        (!plain && !CommonTest::HaveTool("unzip")))
        GTEST_SKIP() << "python3, xmllint or unzip is not available";
    std::string xml = path;
    if (!plain)
    {
        xml = ScratchPath("set-header.xml");
        ASSERT_EQ(CommonTest::ExtractHeaderWithUnzip(path, xml), 0);
    }
    auto const lint = RunTool("xmllint --noout '" + xml + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(PythonLines(kPythonSaxReader, xml), sample.lines);
}

INSTANTIATE_TEST_SUITE_P(Forms, SetFileForms, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](auto const& info) {
                             return std::string(std::get<0>(info.param) ? "Attributes" : "Elements") +
                                    (std::get<1>(info.param) ? "PlainXml" : "Archive");
                         });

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

struct BadText
{
    char const* what;
    char const* text;
};

class PositionMatrixBadText : public ::testing::TestWithParam<BadText>
{
};

TEST_P(PositionMatrixBadText, LeavesTheMatrixUnchanged)
{
    double shifted[16] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    MMTransformMatrix const before = MatrixOf(shifted);
    MMTransformMatrix matrix = before;
    MStreamTextIn in(GetParam().text);
    in >> matrix;
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(SameBits(matrix, before));
}

INSTANTIATE_TEST_SUITE_P(Texts, PositionMatrixBadText,
                         ::testing::Values(BadText{"empty", ""}, BadText{"blanks", "   "},
                                           BadText{"fifteen", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0"},
                                           BadText{"word", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 one"},
                                           BadText{"trailing garbage", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1x"},
                                           BadText{"comma", "1,0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"}),
                         CommonTest::CaseName());

TEST(PositionMatrixText, FileWithEmptyOrShortTextKeepsTheCreatedMatrix)
{
    std::string const path = ScratchPath("short.xml");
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
    EXPECT_EQ(elements[3], 7.0);
}

TEST(VectorOfStringsText, EmptyListWritesNoElementAndReadingTwiceAppends)
{
    Strings const list{"a", "b"};
    CommonTest::RootObject root;
    root.write = [&](MSAXWriter& writer) {
        bool ok = true;
        for (Strings const* value : {&list, &list})
        {
            MSAXTagWriter element(writer, "List");
            ok = WriteValueOfProperty(*value, writer) && ok;
        }
        MSAXTagWriter empty(writer, "Empty");
        return WriteValueOfProperty(Strings(), writer) && ok;
    };
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    std::string const path = ScratchPath("lists.xml");
    ASSERT_TRUE(SaxUtilities::WriteFile(path, root, options));
    std::string const text = ReadAll(path);
    EXPECT_NE(text.find("<List><Element>a</Element><Element>b</Element></List>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Empty></Empty>"), std::string::npos) << text;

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

TEST(VectorOfStringsText, OnlyElementChildrenAreTaken)
{
    std::string const path = ScratchPath("children.xml");
    WriteAll(path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><List><Element>x</Element><Other>y</Other>"
             "<Element/><Element>z</Element></List></Root>\n");
    Strings read;
    CommonTest::RootObject reader;
    reader.handle = [&](std::string const& tag, MSAXReader& r) {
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

    template <class Fill> bool Write(Fill fill)
    {
        MFile file;
        if (!file.OPEN_WRITE(m_path.c_str()))
            return false;
        bool const ok = fill(file);
        return file.CLOSE() && ok;
    }

private:
    std::string m_path;
};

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
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(file.Path().c_str()));
        MMTransformMatrix read;
        EXPECT_TRUE(ReadValueOfProperty(read, in));
        EXPECT_TRUE(SameBits(read, written));
    }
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
    unsigned char const marker = 0xA5;
    ASSERT_TRUE(file.Write([&](MFile& f) {
        return WriteValueOfProperty(kAwkwardStrings, f) && WriteValueOfProperty(Strings(), f) &&
               f.WRITE(&marker, 1) == 1;
    }));
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(file.Path().c_str()));
    Strings read{"kept"};
    ASSERT_TRUE(ReadValueOfProperty(read, in));
    Strings expected{"kept"};
    expected.insert(expected.end(), kAwkwardStrings.begin(), kAwkwardStrings.end());
    EXPECT_EQ(read, expected);
    Strings empty;
    long long const before = in.TELL();
    ASSERT_TRUE(ReadValueOfProperty(empty, in));
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(in.TELL(), before + 8) << "an empty list is its count alone";
    unsigned char next = 0;
    EXPECT_EQ(in.READ(&next, 1), 1u);
    EXPECT_EQ(next, marker);
}

TEST(VectorOfStringsUndo, StringsTheLengthFieldCannotCarryAreRefused)
{
    for (Strings const& bad : {Strings{"ok", std::string(65536, 'x')}, Strings{std::string("a\0b", 3)}})
    {
        UndoFile file(ScratchPath("refused.bin"));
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
    EXPECT_EQ(ReadAll(longest.Path()).size(), 8u + 2u + 65535u);
}

struct BadRecord
{
    char const* what;
    std::string bytes;
};

std::string Le64(unsigned long long value)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

class VectorOfStringsBadRecord : public ::testing::TestWithParam<BadRecord>
{
};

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

TEST(SetUndo, PythonStructDecodesMatricesAndStringLists)
{
    SampleSet sample;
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
    EXPECT_NE(lines.find("Minus|integer||-1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Top|integer||2147483647\n"), std::string::npos) << lines;
    // Apart from the two integers, python sees the same entries as in the structured file.
    std::string without = lines;
    for (std::string const line : {"Minus|integer||-1\n", "Top|integer||2147483647\n"})
        without.erase(without.find(line), line.size());
    EXPECT_EQ(without, sample.lines);
}

// --- Names ---

TEST(PropertyNames, IrregularTextsAreKept)
{
    struct Row
    {
        std::string const& constant;
        char const* text;
    };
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

TEST(PropertyNames, ComponentKindsAreBracedUpperCaseGuids)
{
    for (std::string const* id : {&PropertyIDs::IDComponentSolidSupport,
                                  &PropertyIDs::IDComponentNonSolidSupport, &PropertyIDs::IDNetComponent})
        EXPECT_EQ(MStlRevisionSystem::MGuid(*id).GetString(true), *id);
}

} // namespace
