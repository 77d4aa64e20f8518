/*
 * Checks that slice stacks survive being written and read back, as plain XML and as a zip archive
 * with the coordinates in binary form. StackDocument wraps the stacks as one document; Save and
 * Load pass it through the writers and readers, and Content turns a slice into a flat list of
 * numbers for comparing. Some tests have outside tools read the file, so that an error shared by
 * writer and reader cannot hide. Others damage the stored text, leave parts out through the
 * options, or run the round trip with layers cached on disk.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceSax.h"
#include "slices/slicedata/M2DSliceStackFileCaching.h"
#include "slices/slicedata/M2DSliceStackSax.h"

#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/PersistentProperties.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/SAXWriter.h"

#include <fstream>
#include <limits>
#include <tuple>

namespace
{
// A document with one element "SliceStack" per stack.
class StackDocument : public ISAXPersist
{
public:
    // Plain pointers to stacks of the caller, which must outlive the document. Their order is the
    // order of the elements when writing and of the targets when reading.
    std::vector<M2DSliceStack*> stacks;
    MSax2DSliceOptions options;
    std::vector<MSaxM2DSliceStack*> readers; // owned by the reader, alive while it parses
    unsigned formatErrors = 0;
    // Index of the stack that the following "SliceStack" element fills; used when reading only.
    std::size_t next = 0;

    // Adds up the errors as each element ends. The elements follow one another, so the last helper
    // pushed is the one that has just finished, and each helper is counted once.
    void HandleEndTag(std::string const& tag) override
    {
        if (tag == "SliceStack" && !readers.empty())
            formatErrors += readers.back()->GetNumFormatErrors();
    }

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        for (auto* stack : stacks)
        {
            MSAXTagWriter tag(writer, "SliceStack");
            MSaxM2DSliceStack helper(stack);
            helper.m_options = options;
            // The call stands left of the && so that the remaining stacks are still written after
            // one has failed, while a single failure keeps the result false.
            ok = helper.Write(writer) && ok;
        }
        return ok;
    }
    // Gives each "SliceStack" element the next stack in line. Elements beyond the given stacks,
    // like tags of other names, get no handler here, and the true result lets the parsing go on.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "SliceStack" && next < stacks.size())
        {
            // Created with new because the reader takes it over when it is pushed; deleting it
            // here as well would free it twice.
            auto* helper = new MSaxM2DSliceStack(stacks[next++]);
            helper->m_options = options;
            readers.push_back(helper);
            reader.PushTagHandlerHelper(helper);
        }
        return true;
    }
};

// Writes the stacks to a file, as XML text if plain is set and into a zip archive otherwise. The
// result is true only if opening, writing and closing all succeeded.
bool Save(std::string const& path, std::vector<M2DSliceStack*> stacks, bool plain, MSax2DSliceOptions options = {})
{
    StackDocument doc;
    doc.stacks = std::move(stacks);
    doc.options = options;
    if (!plain)
    {
        // The plain zip archive container (no variant signature), so that outside tools can open it.
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        if (!writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionDefault, false))
            return false;
        bool const written = doc.Write(writer);
        // Abandon has to come before Close, so that the writer already knows of the failure when
        // it finishes the file.
        if (!written)
            writer.GetBase().Abandon();
        // Close stands first in the && so that it runs after a failed write too.
        return writer.Close() && written;
    }
    TrevAM::SaxUtilities::WriteOptions w;
    w.plainXML = true;
    w.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    return TrevAM::SaxUtilities::WriteFile(path, doc, w);
}

// Fills the given stacks in file order. The count of format errors goes away with the local
// document, so a test that needs it builds its own StackDocument.
bool Load(std::string const& path, std::vector<M2DSliceStack*> stacks, MSax2DSliceOptions options = {})
{
    StackDocument doc;
    doc.stacks = std::move(stacks);
    doc.options = options;
    return TrevAM::SaxUtilities::ReadFile(path, doc);
}

// Reads in binary mode, so that the tests can change one spot and write all other bytes back as
// they were.
std::string ReadText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fills a slice with content that depends on the seed, so that mixed up slices show. For seed 10
// the closed contour is (10, 0), (110, 0), (110, -50), the open one (10, 5), (17, 9), the vector
// (10, 1) to (15, -2), and the points are (10, 0) and (0, -10).
void FillSlice(M2DSlice& slice, std::int64_t seed, bool withPoints = true)
{
    {
        auto border = slice.GetBorderUpdate();
        AddContour(*border, {{seed, 0}, {seed + 100, 0}, {seed + 100, -50}})->GetTypeInfo().SetType(
            e2DSliceVectorTypeBorder);
        // Open and not outer, the opposite of the first contour in both flags, so that a flag lost
        // on the way would show.
        AddContour(*border, {{seed, 5}, {seed + 7, 9}}, false)->SetOuter(false);
    }
    slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(seed, 1, seed + 5, -2));
    if (withPoints)
    {
        auto points = slice.GetPointsUpdate();
        M2DSlicePointBlock* b = points->AddNewBlock();
        b->resize(2, M2DSlicePoint());
        (*b)[0].x = seed;
        (*b)[1].y = -seed;
    }
}

// Flattens a slice into numbers: flags, type and points of the border contours, then vectors, then
// points. Area contours and the type infos of blocks are left out, so tests that care about those
// compare them separately.
std::vector<std::int64_t> Content(M2DSlice const& slice)
{
    std::vector<std::int64_t> out;
    for (auto const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        out.insert(out.end(), {c->IsClosed() ? 1 : 0, c->IsOuter() ? 1 : 0, c->GetTypeInfo().GetTypeID()});
        for (auto const& [x, y] : PointsOf(*c))
            out.insert(out.end(), {x, y});
    }
    // The markers -1 and -2 keep the layers apart; two slices with equal numbers split differently
    // between vectors and points give different lists.
    out.push_back(-1);
    for (auto const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        for (auto const& v : *b)
            out.insert(out.end(), {v.x1, v.y1, v.x2, v.y2});
    out.push_back(-2);
    for (auto const* b = slice.GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
        for (unsigned long i = 0; i < b->size(); ++i)
            out.insert(out.end(), {(*b)[i].x, (*b)[i].y});
    return out;
}

// Puts layer i at spacing * (i + 1) with seed 10 * i: with the default spacing, three layers lie
// at 1000, 2000 and 3000 with seeds 0, 10 and 20. The slice thickness is set to 1000 whatever the
// spacing.
M2DSliceStack MakeStack(int layers, e2DSliceStackCachingType type = e2DSliceStackCachingNoTempFiles, long spacing = 1000)
{
    M2DSliceStack stack(type);
    for (int i = 0; i < layers; ++i)
        FillSlice(*stack.AddSlicePosition(spacing * (i + 1)), 10 * i);
    stack.SetSliceThickness(1000);
    return stack;
}
} // namespace

TEST(SliceStackSax, PlainXmlPassesXmllintAndKeepsElementOrder)
{
    M2DSliceStack stack = MakeStack(2);
    stack.AddSlicePosition(5000); // an empty slice: an empty "Border" only
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true));
    // A skip leaves the test at once, so without the tools the reading back further down is not
    // run either.
    if (!HaveTool("xmllint") || !HaveTool("python3"))
        GTEST_SKIP() << "xmllint or python3 missing";
    EXPECT_EQ(RunCommand("xmllint --noout " + path + " 2>&1").first, 0);
    // Prints the child tags of the stack, of every slice, of the first contour with its points,
    // and of the first z area. The tag order is part of the stored form, which a check by our own
    // reader might not notice.
    auto const [rc, out] = RunCommand(
        "python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "s = [e for e in r.iter() if e.tag.endswith('SliceStack')][0]\n"
        "print(' '.join(c.tag for c in s))\n"
        "for sl in s.findall('Slice'): print(' '.join(c.tag for c in sl))\n"
        "c = s.find('Slice/Border/Contour')\n"
        "print(' '.join(x.tag for x in c), '|', ' '.join(x.tag for x in c.find('Points')))\n"
        "print(' '.join(x.tag for x in s.find('Slice/AreaZ/TypeInfo')))\" " +
        path);
    ASSERT_EQ(rc, 0) << out;
    // The third slice has no "Vectors" or "Points", so empty layers other than the border are left
    // out. No slice here has area contours, and so "Areas" is missing from all of them.
    EXPECT_EQ(out, "id Label NumSlices Slice Slice Slice Properties\n"
                   "Height AreaZ Border Vectors Points\n"
                   "Height AreaZ Border Vectors Points\n"
                   "Height AreaZ Border\n"
                   "Points Closed Outer VectorTypeInfo | Dim DataType Count Data\n"
                   "Thickness Type TypeEffective\n");

    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Content(*back.GetSlice(i)), Content(*stack.GetSlice(i))) << i;
        // A slice read with all its data must count as complete; the test with skipSliceData
        // expects the opposite.
        EXPECT_TRUE(back.GetSlice(i)->IsComplete());
    }
    EXPECT_EQ(back.GetSliceThickness(), 1000);
}

TEST(SliceStackSax, ZipContainerIsReadByPythonFromDataPositions)
{
    M2DSliceStack stack = MakeStack(3);
    std::string const path = TempPath(".zip");
    ASSERT_TRUE(Save(path, {&stack}, false));
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    // Prints, per coordinate element, its Count and the 32-bit integers at the Data element's section.
    std::string const script = R"PY(
import sys, zipfile, struct, re, xml.etree.ElementTree as E
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
xmlname = 'header.xml'
root = E.fromstring(z.read(xmlname))
for el in root.iter():
    if el.tag in ('Points', 'Coordinates') and el.find('Count') is not None:
        count = int(el.find('Count').text)
        text = el.find('Data').text.split()
        nums = [t for t in text if re.fullmatch(r'-?\d+', t)]
        pos, size = int(nums[0]), int(nums[1])
        blob = [t for t in text if not re.fullmatch(r'-?\d+', t)]
        data = z.read(blob[0] if blob else [n for n in names if n != xmlname][0])[pos:pos + size]
        ints = struct.unpack('<%di' % (size // 4), data)
        print(el.tag, count, ' '.join(map(str, ints)))
)PY";
    std::string const scriptPath = TempPath(".py");
    // The temporary stream is closed at the end of the statement, so the script is fully on disk
    // before python3 starts.
    std::ofstream(scriptPath) << script;
    auto const [rc, out] = RunCommand("python3 " + scriptPath + " " + path + " 2>&1");
    ASSERT_EQ(rc, 0) << out;
    // The expected lines follow the order in the file: two contours, the vector block, the point
    // block, slice after slice. For the second slice s is 10 and the first line reads "Points 3 10
    // 0 110 0 110 -50".
    std::string expected;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        long s = 10 * static_cast<long>(i);
        expected += "Points 3 " + std::to_string(s) + " 0 " + std::to_string(s + 100) + " 0 " + std::to_string(s + 100) +
                    " -50\n";
        expected += "Points 2 " + std::to_string(s) + " 5 " + std::to_string(s + 7) + " 9\n";
        expected += "Coordinates 1 " + std::to_string(s) + " 1 " + std::to_string(s + 5) + " -2\n";
        // Two points of which just one coordinate each was set, (s, 0) and (0, -s); the others
        // come out as 0.
        expected += "Coordinates 2 " + std::to_string(s) + " 0 0 " + std::to_string(-s) + "\n";
    }
    EXPECT_EQ(out, expected);

    // The reader must follow the same positions into the binary section that the script has just
    // used.
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 3u);
    EXPECT_EQ(Content(*back.GetSlice(2ul)), Content(*stack.GetSlice(2ul)));
}

TEST(SliceStackSax, StoredExamples)
{
    // One table: the stored form of the three examples, checked in the plain XML (blob as Base64).
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    M2DSliceZArea area(10000);
    area.Thickness = 2000;
    area.Type = 1;
    area.TypeEffective = 2;
    M2DSlice* slice = stack.AddSlicePosition(area);
    AddContour(*slice->GetBorderUpdate(), {{10, 20}, {30, 40}, {50, 60}})->GetTypeInfo().SetType(
        e2DSliceVectorTypeBorder);
    slice->GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(1, 2, 3, 4));
    std::string const path = TempPath(".zip");
    ASSERT_TRUE(Save(path, {&stack}, false));
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    std::string const script = R"PY(
import sys, zipfile, struct, re, xml.etree.ElementTree as E
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
xmlname = 'header.xml'
root = E.fromstring(z.read(xmlname))
for el in root.iter():
    if el.tag in ('Points', 'Coordinates') and el.find('Count') is not None:
        text = el.find('Data').text.split()
        nums = [t for t in text if re.fullmatch(r'-?\d+', t)]
        pos, size = int(nums[0]), int(nums[1])
        blob = [t for t in text if not re.fullmatch(r'-?\d+', t)]
        data = z.read(blob[0] if blob else [n for n in names if n != xmlname][0])[pos:pos + size]
        print(el.tag, el.find('Dim').text, el.find('DataType').text, el.find('Count').text, size, struct.unpack('<%di' % (size // 4), data))
a = [e for e in root.iter() if e.tag == 'AreaZ'][0]
print(a.find('Z').text, a.find('TypeInfo/Thickness').text, a.find('TypeInfo/Type').text, a.find('TypeInfo/TypeEffective').text)
c = [e for e in root.iter() if e.tag == 'Contour'][0]
print(c.find('Closed').text, c.find('Outer').text, c.find('VectorTypeInfo/VectorType').text)
)PY";
    std::string const scriptPath = TempPath(".py");
    std::ofstream(scriptPath) << script;
    auto const [rc, out] = RunCommand("python3 " + scriptPath + " " + path + " 2>&1");
    ASSERT_EQ(rc, 0) << out;
    // The sizes follow from 4 bytes per number: 3 points * 2 coordinates * 4 = 24, and 1 vector *
    // 4 coordinates * 4 = 16. The data type is called "long" in the file, yet its numbers take 32
    // bits.
    EXPECT_EQ(out, "Points 2 long 3 24 (10, 20, 30, 40, 50, 60)\n"
                   "Coordinates 1 long 1 16 (1, 2, 3, 4)\n"
                   "10000 2000 Symmetric Bottom\n"
                   "true true Border\n");
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&back}));
    // The file holds the thickness and the kinds, and the limits must follow from them. A
    // symmetric range of 2000 around 10000 goes from 9000 to 11000, and with the bottom as
    // effective height that is 9000.
    M2DSliceZArea const& z = back.GetSlice(0ul)->GetZArea();
    EXPECT_EQ(z.zBottom, 9000);
    EXPECT_EQ(z.zTop, 11000);
    EXPECT_EQ(z.zEffective, 9000);
}

TEST(SliceStackSax, RefusesWhatTheFormCannotHold)
{
    // A coordinate past 32 bits fails the write; the target is not made.
    M2DSliceStack far(e2DSliceStackCachingNoTempFiles);
    // The value is widened before the shift, since shifting a 32-bit int by 33 is undefined. The
    // result 8589934592 is well above the 32-bit limit of 2147483647.
    AddContour(*far.AddSlicePosition(0)->GetBorderUpdate(), {{std::int64_t(1) << 33, 0}, {0, 0}});
    std::string const path = TempPath(".xml");
    EXPECT_FALSE(Save(path, {&far}, true));

    // A "Count" that does not match its data is a format error.
    M2DSliceStack stack = MakeStack(1);
    ASSERT_TRUE(Save(path, {&stack}, true));
    std::string text = ReadText(path);
    auto at = text.find("<Count>3</Count>");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of the text replaced. The first match belongs to the first contour, which
    // still has the data of three points.
    text.replace(at, 16, "<Count>4000000000</Count>");
    std::string const bad = TempPath(".xml");
    std::ofstream(bad, std::ios::binary) << text;
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    EXPECT_FALSE(Load(bad, {&back}));

    // A "Height" that does not parse skips its slice.
    text = ReadText(path);
    at = text.find("<Height>1000</Height>");
    ASSERT_NE(at, std::string::npos);
    // 21 is the length of "<Height>1000</Height>".
    text.replace(at, 21, "<Height>x</Height>");
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << text;
    M2DSliceStack skipped(e2DSliceStackCachingNoTempFiles);
    StackDocument doc;
    doc.stacks = {&skipped};
    // Read without Load, because the error count of the document is needed. Unlike the wrong count
    // above, this damage lets the read succeed: the slice is dropped and one format error is
    // recorded.
    EXPECT_TRUE(TrevAM::SaxUtilities::ReadFile(bad, doc));
    EXPECT_EQ(skipped.GetNumSlices(), 0u);
    EXPECT_EQ(doc.formatErrors, 1u);
}

TEST(SliceStackSax, TheLimitsOf32BitsAreKept)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    std::int64_t const high = std::numeric_limits<std::int32_t>::max(),
                       low = std::numeric_limits<std::int32_t>::min();
    // The limits are swapped in the second point, so that x and y each carry both 2147483647 and
    // -2147483648.
    AddContour(*stack.AddSlicePosition(0)->GetBorderUpdate(), {{high, low}, {low, high}});
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true));
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    EXPECT_EQ(ContoursOf(back.GetSlice(0ul)->GetBorder()), ContoursOf(stack.GetSlice(0ul)->GetBorder()));
    M2DSliceContourPoint const* first = back.GetSlice(0ul)->GetBorder().GetFirstContour()->GetFirstPoint();
    EXPECT_EQ(first->x, high);
    EXPECT_EQ(first->y, low);
}

TEST(SliceStackSax, ReducedFormsAndCounts)
{
    M2DSliceStack stack = MakeStack(2);
    MSax2DSliceOptions skip;
    skip.skipSliceData = true;
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true, skip));
    // Searched for as opening tags, so that empty layer elements, which may still be written, do
    // not matter.
    EXPECT_EQ(ReadText(path).find("<Contour>"), std::string::npos);
    EXPECT_EQ(ReadText(path).find("<VectorBlock>"), std::string::npos);
    EXPECT_EQ(ReadText(path).find("<PointBlock>"), std::string::npos);
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&back}, skip));
    ASSERT_EQ(back.GetNumSlices(), 2u);
    EXPECT_EQ(back.GetSlice(1ul)->GetZArea().z, 2000);
    // The slice must say that its data was left out; otherwise it could not be told from one that
    // is really empty.
    EXPECT_FALSE(back.GetSlice(1ul)->IsComplete());
    EXPECT_TRUE(back.GetSlice(1ul)->IsEmpty());
    // A full file read without the slice data gives the heights only.
    std::string const full = TempPath(".xml");
    ASSERT_TRUE(Save(full, {&stack}, true));
    M2DSliceStack heights(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(full, {&heights}, skip));
    ASSERT_EQ(heights.GetNumSlices(), 2u);
    EXPECT_TRUE(heights.GetSlice(1ul)->IsEmpty());
    std::remove(full.c_str());

    // Properties kept with skipProperties.
    ASSERT_TRUE(Save(path, {&stack}, true));
    M2DSliceStack keep(e2DSliceStackCachingNoTempFiles);
    // Differs from the 1000 in the file, so a thickness read by mistake would replace the 7.
    keep.SetSliceThickness(7);
    MSax2DSliceOptions noProps;
    noProps.skipProperties = true;
    ASSERT_TRUE(Load(path, {&keep}, noProps));
    EXPECT_EQ(keep.GetSliceThickness(), 7);
    EXPECT_EQ(keep.GetNumSlices(), 2u);
    M2DSliceStack bare(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&bare}, noProps));
    EXPECT_EQ(bare.GetSliceThickness(), 0); // the file's 1000 is not read

    // "NumSlices" is not trusted.
    std::string text = ReadText(path);
    auto at = text.find("<NumSlices>2</NumSlices>");
    ASSERT_NE(at, std::string::npos);
    // 24 is the length of the text replaced. The file now announces five slices but still holds
    // two, and two are expected.
    text.replace(at, 24, "<NumSlices>5</NumSlices>");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    M2DSliceStack counted(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&counted}));
    EXPECT_EQ(counted.GetNumSlices(), 2u);

    // Two stacks in one file: two blob names; both read back.
    M2DSliceStack other = MakeStack(1);
    EXPECT_NE(MSaxM2DSliceStack::BlobName(&stack), MSaxM2DSliceStack::BlobName(&other));
    std::string const zip = TempPath(".zip");
    ASSERT_TRUE(Save(zip, {&stack, &other}, false));
    M2DSliceStack a(e2DSliceStackCachingNoTempFiles), b(e2DSliceStackCachingNoTempFiles);
    // The stacks are filled in the order given, a from the first element and b from the second;
    // the slice counts 2 and 1 would show a swap.
    ASSERT_TRUE(Load(zip, {&a, &b}));
    EXPECT_EQ(a.GetNumSlices(), 2u);
    EXPECT_EQ(b.GetNumSlices(), 1u);
    EXPECT_EQ(Content(*b.GetSlice(0ul)), Content(*other.GetSlice(0ul)));
    // Undefined ranges are filled after loading.
    EXPECT_EQ(a.GetSlice(0ul)->GetZArea().zBottom, 0);
}

// Every contour of a layer with its flags, type info and points.
using StoredContour = std::tuple<bool, bool, M2DSliceVectorTypeInfo, Points>;
// Gathers what Content leaves out for areas. The tuples compare member by member, so one == covers
// both flags, the type info and the points of all contours, in order.
std::vector<StoredContour> StoredContours(M2DSliceContourLayer const& layer)
{
    std::vector<StoredContour> out;
    for (auto const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.emplace_back(c->IsClosed(), c->IsOuter(), c->GetTypeInfo(), PointsOf(*c));
    return out;
}

// A slice with area contours of two kinds and typed blocks.
void FillAreasAndTypedBlocks(M2DSlice& slice)
{
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {900, 0}, {900, 900}});
    {
        auto areas = slice.GetAreasUpdate();
        // A closed contour with a type, an index and a flag, each set to something other than the
        // next contour has, so that the two cannot be mixed up unnoticed.
        M2DSliceContour* core = AddContour(*areas, {{10, 10}, {80, 10}, {80, 80}, {10, 80}});
        core->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        core->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexCore3D, 3);
        core->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
        // Open and not outer, and its type info is left as created, so the defaults must survive
        // the round trip too.
        M2DSliceContour* open = AddContour(*areas, {{-7, 5}, {-3, -9}}, false);
        open->SetOuter(false);
    }
    M2DSliceVectorBlock* vectors = slice.GetVectorsUpdate()->AddNewBlock();
    vectors->push_back(M2DSliceVector(1, 2, 3, 4));
    vectors->GetTypeInfo().SetType(e2DSliceVectorTypeBorder);
    vectors->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
    M2DSlicePointBlock* points = slice.GetPointsUpdate()->AddNewBlock();
    points->resize(1, M2DSlicePoint());
    (*points)[0].x = 6;
    (*points)[0].y = -6;
    points->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexCore3D, 1);
}

// Without the slice data no layer's content is written, the area contours' neither.
TEST(SliceStackSax, SkippingTheSliceDataWritesNoAreaContours)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    FillAreasAndTypedBlocks(*stack.AddSlicePosition(1000));
    MSax2DSliceOptions skip;
    skip.skipSliceData = true;
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true, skip));
    std::string const text = ReadText(path);
    // Searched for without the closing bracket, so that both an empty element and one with a
    // separate end tag match. The element stays, only its contours are missing.
    EXPECT_NE(text.find("<Areas"), std::string::npos);
    EXPECT_EQ(text.find("<Contour>"), std::string::npos);
    std::remove(path.c_str());
}

// The area contours follow the point blocks and come back with their flags and types, as the blocks'
// type infos do.
TEST(SliceStackSax, AreaContoursAndBlockTypesComeBack)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    FillAreasAndTypedBlocks(*stack.AddSlicePosition(1000));
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true));
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    M2DSlice const& in = *stack.GetSlice(0ul);
    M2DSlice const& out = *back.GetSlice(0ul);
    // The count is checked first, because two empty lists would pass the comparison below.
    ASSERT_EQ(StoredContours(out.GetAreas()).size(), 2u);
    EXPECT_TRUE(StoredContours(out.GetAreas()) == StoredContours(in.GetAreas()));
    EXPECT_EQ(ContoursOf(out.GetAreas()), ContoursOf(in.GetAreas()));
    EXPECT_EQ(out.GetAreas().GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore3D), 3);
    EXPECT_TRUE(out.GetVectors().GetFirstBlock()->GetTypeInfo() ==
                in.GetVectors().GetFirstBlock()->GetTypeInfo());
    EXPECT_TRUE(out.GetVectors().GetFirstBlock()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
    EXPECT_EQ(out.GetPoints().GetFirstBlock()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore3D), 1);
    // Covers border, vectors and points; the areas had to be compared above because Content does
    // not include them.
    EXPECT_EQ(Content(out), Content(in));
    // Placed after the comparisons, so that a machine without python3 skips only the check of the
    // element order.
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    auto const [rc, order] = RunCommand("python3 -c \"import sys, xml.etree.ElementTree as E\n"
                                        "r = E.parse(sys.argv[1]).getroot()\n"
                                        "s = [e for e in r.iter() if e.tag == 'Slice'][0]\n"
                                        "print(' '.join(c.tag for c in s))\n"
                                        "print(' '.join(c.tag for c in s.find('Areas')))\" " +
                                        path);
    ASSERT_EQ(rc, 0) << order;
    EXPECT_EQ(order, "Height AreaZ Border Vectors Points Areas\nContour Contour\n");
}

// One kind of z area with the names it is stored under. As the rows show, types 0, 1, 2 are
// "Below", "Symmetric", "Above" and effective heights 0, 1, 2 are "Top", "Middle", "Bottom".
struct ZAreaKindRow
{
    char const* name;
    std::int32_t type, effective; // 3: a custom range
    char const* typeText;         // null: no element
    char const* effectiveText;
};

class SliceStackSaxZAreaKinds : public ::testing::TestWithParam<ZAreaKindRow>
{
};

// Each placement kind is stored by its name and read back from it; a custom range stores no name, and is
// read back as a range of its thickness placed by the kind the slice had before.
TEST_P(SliceStackSaxZAreaKinds, StoreTheirNamesAndComeBack)
{
    ZAreaKindRow const& row = GetParam();
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    M2DSliceZArea area(10000);
    // A custom range is given by its two limits and has no thickness to set; the other kinds are
    // given by thickness and placement.
    if (row.type == 3)
        area.SetCustomRange(9500, 10700);
    else
    {
        M2DSliceZAreaTypeInfo info;
        info.Thickness = 2000;
        info.Type = row.type;
        info.TypeEffective = row.effective;
        area.SetTypeInfo(info);
    }
    stack.AddSlicePosition(area);
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true));
    std::string const text = ReadText(path);
    for (auto [tag, name] : {std::pair{"Type", row.typeText}, std::pair{"TypeEffective", row.effectiveText}})
    {
        // The closing bracket is part of the search text, since "<Type" alone would also match
        // "<TypeInfo" and "<TypeEffective".
        std::string const open = std::string("<") + tag + ">";
        if (name == nullptr)
            EXPECT_EQ(text.find(open), std::string::npos) << tag;
        else
            EXPECT_NE(text.find(open + name + "</" + tag + ">"), std::string::npos) << tag << "\n" << text;
    }
    // Read over a slice of another kind at that height, so that every name read has to change it.
    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    M2DSliceZArea before(10000);
    M2DSliceZAreaTypeInfo other;
    other.Thickness = 500;
    // Moves to the next of the three kinds and wraps around: 0 becomes 1 and 2 becomes 0. It
    // therefore differs from the stored kind in every row. A custom range has no neighbour and
    // takes 0.
    other.Type = row.type == 3 ? 0 : (row.type + 1) % 3;
    other.TypeEffective = row.effective == 3 ? 0 : (row.effective + 1) % 3;
    before.SetTypeInfo(other);
    back.AddSlicePosition(before);
    ASSERT_TRUE(Load(path, {&back}));
    // The loaded slice has the height of the one already there, so it must update that one and not
    // add a second.
    ASSERT_EQ(back.GetNumSlices(), 1u);
    M2DSliceZArea const& z = back.GetSlice(0ul)->GetZArea();
    EXPECT_EQ(z.z, 10000);
    if (row.type == 3)
    {
        M2DSliceZArea expected = before;
        // 1200 is the length of the custom range, 10700 - 9500. Only this is kept: the range read
        // back has the same length, but is placed by kind 0 of the earlier slice and so need not
        // lie at 9500.
        other.Thickness = 1200;
        expected.SetTypeInfo(other);
        EXPECT_EQ(z.GetTypeInfo(), expected.GetTypeInfo());
        EXPECT_EQ(z.zBottom, expected.zBottom);
        EXPECT_EQ(z.zTop, expected.zTop);
        EXPECT_EQ(z.zTop - z.zBottom, 1200);
    }
    else
    {
        EXPECT_EQ(z.GetTypeInfo(), area.GetTypeInfo());
        EXPECT_EQ(z.zBottom, area.zBottom);
        EXPECT_EQ(z.zTop, area.zTop);
        EXPECT_EQ(z.zEffective, area.zEffective);
    }
}

// The first three rows use each type and each effective height once. "BelowBottom" pairs them
// differently, to show that the two are stored independently. The last argument makes the row's
// name part of the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SliceStackSaxZAreaKinds,
                         ::testing::Values(ZAreaKindRow{"BelowTop", 0, 0, "Below", "Top"},
                                           ZAreaKindRow{"SymmetricMiddle", 1, 1, "Symmetric", "Middle"},
                                           ZAreaKindRow{"AboveBottom", 2, 2, "Above", "Bottom"},
                                           ZAreaKindRow{"BelowBottom", 0, 2, "Below", "Bottom"},
                                           ZAreaKindRow{"CustomRange", 3, 3, nullptr, nullptr}),
                         [](auto const& info) { return std::string(info.param.name); });

struct DamagedRow
{
    char const* name;
    char const* from; // text of the stored file
    char const* to;   // what it becomes
    Points points;    // of the first border contour read back
    bool typeKept;    // the slice's first z area kind is still "Below"
};

class SliceStackSaxDamaged : public ::testing::TestWithParam<DamagedRow>
{
};

// Elements of unexpected values are passed over and the rest of the slice is read.
TEST_P(SliceStackSaxDamaged, KeepsWhatCanBeRead)
{
    DamagedRow const& row = GetParam();
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    M2DSliceZArea area(10000);
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 2000;
    info.Type = 0;
    info.TypeEffective = 0;
    area.SetTypeInfo(info);
    M2DSlice* slice = stack.AddSlicePosition(area);
    AddContour(*slice->GetBorderUpdate(), {{10, 20}, {30, 40}, {50, 60}})
        ->GetTypeInfo()
        .SetType(e2DSliceVectorTypeBorder);
    std::string const path = TempPath(".xml");
    ASSERT_TRUE(Save(path, {&stack}, true));
    std::string text = ReadText(path);
    // Finds the first occurrence only, so a row damages one place even if its text appears again
    // later.
    auto const at = text.find(row.from);
    ASSERT_NE(at, std::string::npos) << text;
    // The length is that of the old text; the new one may be shorter, longer or empty.
    text.replace(at, std::string(row.from).size(), row.to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    M2DSliceStack back(e2DSliceStackCachingNoTempFiles);
    // The load must succeed in every row, unlike with a count that contradicts its data.
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 1u);
    M2DSlice const& s = *back.GetSlice(0ul);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *s.GetBorder().GetFirstContour();
    EXPECT_EQ(PointsOf(c), row.points);
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());
    EXPECT_EQ(c.GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
    // Compares two truth values: the type must be 0 where the row says it was kept, and anything
    // else where the name was unknown.
    EXPECT_EQ(s.GetZArea().Type == 0, row.typeKept);
    // The thickness stands beside the damaged type in the same element and must be read in every
    // row.
    EXPECT_EQ(s.GetZArea().Thickness, 2000);
    EXPECT_TRUE(s.IsComplete());
}

// Without its count the contour comes back with no points, but keeps its flags and type. A changed
// "Dim" or "DataType" makes no difference to the points. An unknown kind costs just the type. The
// unknown element is put right before "Closed", which must still be read.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliceStackSaxDamaged,
    ::testing::Values(DamagedRow{"NoCount", "<Count>3</Count>", "", {}, true},
                      DamagedRow{
                          "OtherDim", "<Dim>2</Dim>", "<Dim>3</Dim>", {{10, 20}, {30, 40}, {50, 60}}, true},
                      DamagedRow{"OtherDataType",
                                 "<DataType>long</DataType>",
                                 "<DataType>double</DataType>",
                                 {{10, 20}, {30, 40}, {50, 60}},
                                 true},
                      DamagedRow{"UnknownKind",
                                 "<Type>Below</Type>",
                                 "<Type>Sideways</Type>",
                                 {{10, 20}, {30, 40}, {50, 60}},
                                 false},
                      DamagedRow{"UnknownElement",
                                 "<Closed>",
                                 "<Colour>red</Colour><Closed>",
                                 {{10, 20}, {30, 40}, {50, 60}},
                                 true}),
    [](auto const& info) { return std::string(info.param.name); });

class SliceStackSaxCached : public ::testing::TestWithParam<e2DSliceStackCachingType>
{
};

// Saving straight from the disk cache and loading straight into it.
TEST_P(SliceStackSaxCached, RoundTripThroughTheDiskCache)
{
    // Set before the stacks are built, since the caching takes place while they are filled. The
    // setting is static and holds beyond this test, so the end sets it to 100.
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(5);
    // The same content without any caching, to compare with. Comparing with the cached stack
    // itself would not show an error made by its caching.
    M2DSliceStack reference = MakeStack(40, e2DSliceStackCachingNoTempFiles, 10000);
    M2DSliceStack cached = MakeStack(40, GetParam(), 10000); // most layers are on disk now
    std::size_t onDisk = 0;
    for (unsigned long i = 0; i < cached.GetNumSlices(); ++i)
        onDisk += cached.GetStackSlice(i)->GetBorderComponent().IsDataValid() ? 0 : 1;
    // Makes sure that the save below really starts from the disk: more than half of the 40 layers
    // must be out of memory. Without temp files nothing is moved out, so that case has no such
    // check.
    if (GetParam() != e2DSliceStackCachingNoTempFiles)
        EXPECT_GT(onDisk, 20u);
    std::string const path = TempPath(".zip");
    ASSERT_TRUE(Save(path, {&cached}, false));
    M2DSliceStack back(GetParam());
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 40u);
    // Checked before the loop below, because comparing the slices needs their data in memory.
    if (GetParam() == e2DSliceStackCachingMultipleTempFiles)
        EXPECT_FALSE(back.GetStackSlice(0)->GetBorderComponent().IsDataValid()); // read straight into the cache
    for (unsigned long i = 0; i < 40; ++i)
        ASSERT_EQ(Content(*back.GetSlice(i)), Content(*reference.GetSlice(i))) << i;
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(100);
}

// Area contours written out by the caching are saved from the disk and read straight back into it.
TEST_P(SliceStackSaxCached, AreaContoursComeBackThroughTheDiskCache)
{
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(5);
    M2DSliceStack reference(e2DSliceStackCachingNoTempFiles), cached(GetParam());
    for (int i = 0; i < 30; ++i)
        for (M2DSliceStack* s : {&reference, &cached})
            FillAreasAndTypedBlocks(*s->AddSlicePosition(10000 * (i + 1)));
    std::size_t onDisk = 0;
    for (unsigned long i = 0; i < cached.GetNumSlices(); ++i)
        onDisk += cached.GetStackSlice(i)->GetAreasComponent().IsDataValid() ? 0 : 1;
    // Looks at the areas component itself, since the border being out of memory would say nothing
    // about the area contours.
    if (GetParam() != e2DSliceStackCachingNoTempFiles)
    {
        EXPECT_GT(onDisk, 10u);
    }
    std::string const path = TempPath(".zip");
    ASSERT_TRUE(Save(path, {&cached}, false));
    M2DSliceStack back(GetParam());
    ASSERT_TRUE(Load(path, {&back}));
    ASSERT_EQ(back.GetNumSlices(), 30u);
    for (unsigned long i = 0; i < 30; ++i)
    {
        EXPECT_TRUE(StoredContours(back.GetSlice(i)->GetAreas()) ==
                    StoredContours(reference.GetSlice(i)->GetAreas()))
            << i;
        EXPECT_EQ(ContoursOf(back.GetSlice(i)->GetAreas()), ContoursOf(reference.GetSlice(i)->GetAreas()))
            << i;
    }
    M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(100);
}

// Runs both tests with each of the four strategies. The one without temp files serves as the
// control, where a failure points to the stored form and not to the caching.
INSTANTIATE_TEST_SUITE_P(AllStrategies, SliceStackSaxCached,
                         ::testing::Values(e2DSliceStackCachingNoTempFiles, e2DSliceStackCachingMultipleTempFiles,
                                           e2DSliceStackCachingSingleTempFile, e2DSliceStackCachingZRange));

// A stack read with a file per kind of layer fills every layer straight into its file; its XY area and
// its slice items are those of the layers read, which the items load back from the disk.
TEST(SliceStackSaxCachedInFiles, LayersGoToDiskAndComeBackAsItemsAndArea)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    FillAreasAndTypedBlocks(*stack.AddSlicePosition(1000));
    std::string const path = TempPath(".zip");
    ASSERT_TRUE(Save(path, {&stack}, false));
    M2DSliceStack back(e2DSliceStackCachingMultipleTempFiles);
    // A constant view of the stack, so that the checks use its reading functions and do not open a
    // layer for change.
    M2DSliceStack const& read = back;
    // Asked before the load on purpose: the empty area must not be remembered once slices have
    // arrived.
    EXPECT_TRUE(read.GetXYArea().IsEmpty());
    ASSERT_TRUE(Load(path, {&back}));
    // Comes before the checks on the components, which must still find all four layers out of
    // memory. Getting the area may therefore not bring them back.
    EXPECT_EQ(read.GetXYArea(), stack.GetXYArea());
    M2DSliceStackSlice const* slice = read.GetStackSlice(0);
    EXPECT_FALSE(slice->GetBorderComponent().IsDataValid());
    EXPECT_FALSE(slice->GetVectorsComponent().IsDataValid());
    EXPECT_FALSE(slice->GetPointsComponent().IsDataValid());
    EXPECT_FALSE(slice->GetAreasComponent().IsDataValid());
    M2DSliceConstDataItems items;
    read.StartGettingSlices();
    read.GetSliceItems(items, 0);
    read.StopGettingSlices();
    // One border contour, one vector block and one point block. The two area contours give no
    // items.
    ASSERT_EQ(items.m_items.size(), 3u);
    ASSERT_NE(items.m_items[0].GetContour(), nullptr);
    // The items are read after StopGettingSlices, so what they point to must outlast the reading.
    EXPECT_EQ(PointsOf(*items.m_items[0].GetContour()), (Points{{0, 0}, {900, 0}, {900, 900}}));
    ASSERT_NE(items.m_items[1].GetVectorBlock(), nullptr);
    ASSERT_EQ(items.m_items[1].GetVectorBlock()->size(), 1u);
    // The end of the stored vector (1, 2) to (3, 4), which shows that the block came back with its
    // data and not just its size.
    EXPECT_EQ((*items.m_items[1].GetVectorBlock())[0].x2, 3);
    ASSERT_NE(items.m_items[2].GetPointBlock(), nullptr);
    ASSERT_EQ(items.m_items[2].GetPointBlock()->size(), 1u);
    EXPECT_EQ((*items.m_items[2].GetPointBlock())[0].y, -6);
    std::remove(path.c_str());
}
