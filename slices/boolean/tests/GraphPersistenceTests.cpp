// Writing a line graph into a structured file and reading it back; the file is checked with xmllint and
// its blobs decoded with python3's struct.
#include "slices/boolean/MSax2dGraph.h"

#include "fileio/sax/Base64.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The file's root: one "Graph" element whose content the graph persister writes and reads.
struct Root : ISAXPersistHelper
{
    // Borrowed from the caller. It has to be set before parsing or writing starts, since both
    // HandleTag and Write hand it straight to a persister.
    M2dGraph* graph = nullptr;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // Each "Graph" element gets its own persister, allocated here and handed to the reader; no
        // pointer to it is kept on this side.
        if (tag == "Graph")
        {
            reader.PushTagHandlerHelper(new MSax2dGraph(graph));
            return true;
        }
        // The project element is accepted with or without its prefix and pushes no handler, so
        // this helper also gets the "Graph" tag nested in it. Any other tag is refused.
        return tag == "trev:ProjectFile" || tag == "ProjectFile";
    }
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag("Graph");
        // The persister's Write stands left of the &&, so it runs even if the start tag failed.
        // The end tag is attempted the same way, and an earlier failure still reaches the caller
        // through ok.
        ok = MSax2dGraph(graph).Write(writer) && ok;
        return writer.WriteEndTag("Graph") && ok;
    }
};

// The process id keeps test runs going on at the same time from sharing a file. Within one process
// the same name gives the same path, so a test may call this again to remove its file.
std::string TempPath(std::string const& name)
{
    return ::testing::TempDir() + "graph_" + std::to_string(::getpid()) + "_" + name;
}

bool WriteGraph(M2dGraph& graph, std::string const& path)
{
    Root root;
    root.graph = &graph;
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    if (!writer.OpenXMLBase64(path.c_str()))
        return false;
    // The result is stored first so that Close runs after a failed write too. True therefore means
    // that opening, writing and closing all succeeded.
    bool const written = root.Write(writer);
    return writer.Close() && written;
}

// Returns nothing: a caller judges the read by what the graph holds afterwards, or by the
// MSAXError that a malformed file throws.
void ReadGraph(M2dGraph& graph, std::string const& path)
{
    Root root;
    root.graph = &graph;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &root);
}

// Adds the point (x + xn/d, y + yn/d). The numerators are unsigned, so a negative position is its
// floor plus a fraction: y = -3, yn = 1, d = 4 stands for -11/4.
M2dGraphPoint* Rational(M2dGraph& g, long x, unsigned long xn, long y, unsigned long yn, unsigned long d)
{
    M2dGraphPoint key;
    key.x = x;
    key.xNumerator = xn;
    key.y = y;
    key.yNumerator = yn;
    key.denominator = d;
    return g.AddPoint(key);
}

// A small graph: an integer triangle, a rational point (7 + 1/2, -3 + 1/4) over 4, typed lines and heights
// beyond 32 bits.
void BuildSample(M2dGraph& g)
{
    M2dGraphPoint* a = g.AddPoint(0, 0);
    M2dGraphPoint* b = g.AddPoint(100, 0);
    M2dGraphPoint* c = g.AddPoint(0, 100);
    M2dGraphPoint* r = Rational(g, 7, 2, -3, 1, 4);
    // The order of these AddLine calls matters: the tests look lines up by position and expect ab,
    // bc, ca, ra.
    auto* ab = g.GetLines().AddLine(a, b, false);
    ab->SetLineType(1);
    ab->SetInfoPair(5, -6);
    auto* bc = g.GetLines().AddLine(b, c, false);
    bc->SetLineType(3);
    // Chosen so that the low 32 bits differ from the whole value: 2^33 + 7 keeps 7, and -2^40 - 1
    // keeps all ones, which reads as -1.
    bc->SetInfoPair((std::int64_t(1) << 33) + 7, -(std::int64_t(1) << 40) - 1);
    // Given neither type nor heights, so the tests can see what a line without them becomes in the
    // file: type 0 and heights 0,0.
    g.GetLines().AddLine(c, a, false);
    auto* ra = g.GetLines().AddLine(r, a, false);
    ra->SetLineType(2);
}

// A graph as text, so that two graphs can be compared without comparing pointers and a mismatch
// prints readably.
struct Described
{
    std::vector<std::string> points, lines;
};

Described Describe(M2dGraph const& g)
{
    Described d;
    for (M2dGraphPoint const* p : g.GetPoints())
        d.points.push_back(std::to_string(p->x) + "+" + std::to_string(p->xNumerator) + "," + std::to_string(p->y) +
                           "+" + std::to_string(p->yNumerator) + "/" + std::to_string(p->denominator));
    // Lines are told apart by the whole x of their ends alone; y and the fractions are left out.
    // The line from (0,100) to (0,0) thus shows as "0>0". Heights that are not set show as "-".
    for (auto* l = g.GetLines().GetHead(); l != nullptr; l = l->next)
    {
        std::int64_t const* h = l->GetInfoPair();
        d.lines.push_back(std::to_string(l->start->x) + ">" + std::to_string(l->end->x) + " t" +
                          std::to_string(l->GetLineType()) + " z" +
                          (h ? std::to_string(h[0]) + "," + std::to_string(h[1]) : std::string("-")));
    }
    return d;
}

TEST(GraphPersistence, RoundTripsPointsLinesTypesAndLow32BitHeights)
{
    M2dGraph g;
    BuildSample(g);
    std::string const path = TempPath("sample.xml");
    ASSERT_TRUE(WriteGraph(g, path));
    M2dGraph back;
    ReadGraph(back, path);
    // Points must match the original exactly. Lines are checked against literals instead, because
    // heights wider than 32 bits do not come back as they were set.
    Described const a = Describe(g), b = Describe(back);
    EXPECT_EQ(b.points, a.points);
    // Asserted rather than expected, since the checks below index into the vector.
    ASSERT_EQ(b.lines.size(), 4u);
    EXPECT_EQ(b.lines[0], "0>100 t1 z5,-6");
    EXPECT_EQ(b.lines[1], "100>0 t3 z7,-1");
    EXPECT_EQ(b.lines[2], "0>0 t0 z0,0");
    EXPECT_EQ(b.lines[3], "7>0 t2 z0,0");
    // The rational point came back exactly.
    EXPECT_NE(std::find(b.points.begin(), b.points.end(), "7+2,-3+1/4"), b.points.end());
    std::remove(path.c_str());
}

TEST(GraphPersistence, ThePersisterNamesTheGraphItself)
{
    M2dGraph graph;
    MSax2dGraph persister(&graph);
    ISAXReference* named = persister.GetObjectReference();
    // The cast converts to the base first, so the comparison holds even where that base does not
    // start at the graph's own address. The dynamic_cast then goes the other way.
    EXPECT_EQ(named, static_cast<ISAXReference*>(&graph));
    EXPECT_EQ(dynamic_cast<M2dGraph*>(named), &graph);
}

TEST(GraphPersistence, AnEmptyGraphWritesEmptyElementsAndReadsBackEmpty)
{
    M2dGraph g;
    std::string const path = TempPath("empty.xml");
    ASSERT_TRUE(WriteGraph(g, path));
    M2dGraph back;
    ReadGraph(back, path);
    EXPECT_TRUE(back.GetPoints().empty());
    EXPECT_EQ(back.GetLines().GetCount(), 0u);
    std::remove(path.c_str());
}

TEST(GraphPersistence, WritingLeavesThePointMasksAsTheyWere)
{
    M2dGraph g;
    BuildSample(g);
    // Counted after the sample is built and before the write, so that a mask added by the write
    // and left behind would change the number.
    std::size_t const masks = g.GetMaskOwner().points.masks.size();
    ASSERT_TRUE(WriteGraph(g, TempPath("masks.xml")));
    EXPECT_EQ(g.GetMaskOwner().points.masks.size(), masks);
    std::remove(TempPath("masks.xml").c_str());
}

TEST(GraphPersistence, WritingFailsRatherThanOverflowing)
{
    M2dGraph g;
    // x·d + numerator past 64 bits.
    Rational(g, std::int64_t(1) << 62, 1, 0, 0, 8);
    // 2^62 * 8 + 1 is above 2^65, which no 64-bit numerator can hold. The file is removed
    // afterwards because it may have been opened before the write gave up.
    EXPECT_FALSE(WriteGraph(g, TempPath("overflow.xml")));
    std::remove(TempPath("overflow.xml").c_str());
}

TEST(GraphPersistence, TheFilePassesXmllintAndItsBlobsDecodeToTheTable)
{
    // The exit status is zero just when xmllint is found and python3 can import struct, so a
    // machine lacking either skips the test instead of failing it.
    if (std::system((std::string("command -v xmllint > /dev/null 2>&1 && ") + TREV_PYTHON3 + " -c 'import struct'").c_str()) != 0)
        GTEST_SKIP() << "xmllint or python3 is not installed (scripts/setup installs them)";
    M2dGraph g;
    BuildSample(g);
    std::string const path = TempPath("checked.xml");
    ASSERT_TRUE(WriteGraph(g, path));
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    std::string const script = TempPath("decode.py");
    {
        std::ofstream py(script);
        // The "<" in each format means little-endian without padding, so calcsize gives the packed
        // entry size: 24 bytes for a vertex, 8 for a line or a height pair, 1 for a type. The
        // script asserts that the blob's length is exactly Count entries.
        py << R"PY(import base64, struct, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def blob(name, fmt):
    e = root.find('.//' + name)
    data = base64.b64decode(e.find('Data').find('TrevBase64Data').text or '')
    n = int(e.find('Count').text)
    size = struct.calcsize('<' + fmt)
    assert len(data) == n * size, (name, len(data), n)
    return [struct.unpack_from('<' + fmt, data, i * size) for i in range(n)], e.find('Dim').text, e.find('DataType').text
v, vd, vt = blob('Vertices', 'qqq')
l, ld, lt = blob('Lines', 'II')
t, td, tt = blob('LineTypes', 'B')
z, zd, zt = blob('ZValues', 'ii')
print(vd, vt, ld, lt, td, tt, zd, zt)
print(' '.join('%d,%d,%d' % p for p in v))
print(' '.join('%d>%d' % p for p in l))
print(' '.join('%d' % p for p in t))
print(' '.join('%d,%d' % p for p in z))
)PY";
    }
    // Standard error is merged in, so a Python traceback ends up in out and is printed by the
    // failing checks below.
    std::string const out = TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " '" + script + "' '" + path + "' 2>&1");
    std::istringstream lines(out);
    std::string header, vertices, pairs, types, heights;
    std::getline(lines, header);
    std::getline(lines, vertices);
    std::getline(lines, pairs);
    std::getline(lines, types);
    std::getline(lines, heights);
    // One pair of Dim and DataType for each element, in the order vertices, lines, types, heights.
    EXPECT_EQ(header, "3 long64 2 long 1 ubyte 2 long") << out;
    // Sorted point list: (0,0), (0,100), (7.5,-3.25) as 30,-11,4, (100,0).
    EXPECT_EQ(vertices, "0,0,1 0,100,1 30,-11,4 100,0,1") << out;
    // Indices into the sorted points, not the order of adding: a is 0, c is 1, r is 2 and b is 3,
    // so ab is written as 0>3 and ra as 2>0.
    EXPECT_EQ(pairs, "0>3 3>1 1>0 2>0") << out;
    EXPECT_EQ(types, "1 3 0 2") << out;
    EXPECT_EQ(heights, "5,-6 7,-1 0,0 0,0") << out;
    // After a failure the script and the XML stay on disk for inspection.
    if (!HasFailure())
    {
        std::remove(script.c_str());
        std::remove(path.c_str());
    }
}

// ---- hand-made files ----

template <class... V> std::string Bytes(V... values)
{
    // Values are appended left to right in the machine's byte order, each at the width of its own
    // type. Callers must cast: a plain 1 would add an int's bytes where a vertex needs eight.
    std::string out;
    (out.append(reinterpret_cast<char const*>(&values), sizeof(values)), ...);
    return out;
}

// The count, dim and type are written as given and not checked against the data, which lets a test
// announce more entries than the blob holds.
std::string Element(char const* name, char const* dim, char const* type, std::uint64_t count, std::string const& data)
{
    return std::string("<") + name + "><Dim>" + dim + "</Dim><DataType>" + type + "</DataType><Count>" +
           std::to_string(count) + "</Count><Data><TrevBase64Data>" +
           TrevSAX::Base64Encoder::Encode(reinterpret_cast<unsigned char const*>(data.data()), data.size()) +
           "</TrevBase64Data></Data></" + name + ">";
}

std::string WriteFile(std::string const& name, std::string const& body)
{
    std::string const path = TempPath(name);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is returned.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><trev:ProjectFile xmlns:trev=\"urn:trevalis\"><Graph>"
                        << body << "</Graph></trev:ProjectFile>";
    return path;
}

// Three integer points (0,0), (10,0), (0,10) in sorted order: indices 0, 2, 1.
std::string ThreeVertices()
{
    using L = std::int64_t;
    // Each triple is x numerator, y numerator and denominator.
    return Element("Vertices", "3", "long64", 3, Bytes(L(0), L(0), L(1), L(0), L(10), L(1), L(10), L(0), L(1)));
}

TEST(GraphPersistenceFormat, ASkippedLineEntrySkipsItsTypeAndHeights)
{
    using U = std::uint32_t;
    using I = std::int32_t;
    std::string const body = ThreeVertices() +
                             // entry 1 repeats a point, entry 2 names index 9: both skipped
                             Element("Lines", "2", "long", 4, Bytes(U(0), U(2), U(1), U(1), U(0), U(9), U(2), U(1))) +
                             Element("LineTypes", "1", "ubyte", 4, Bytes(std::uint8_t(1), std::uint8_t(2), std::uint8_t(3), std::uint8_t(2))) +
                             Element("ZValues", "2", "long", 4, Bytes(I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8)));
    std::string const path = WriteFile("skipped.xml", body);
    M2dGraph g;
    ReadGraph(g, path);
    Described const d = Describe(g);
    // Entries 0 and 3 survive and keep their own values. Had heights been matched to the kept
    // lines by position, the second line would show 3,4 instead of 7,8.
    EXPECT_EQ(d.lines, (std::vector<std::string>{"0>10 t1 z1,2", "10>0 t2 z7,8"}));
    std::remove(path.c_str());
}

// One malformed case: body goes inside the "Graph" element, and what names the case in a failure
// message.
struct BadFile
{
    char const* what;
    std::string body;
};

class GraphPersistenceBadFile : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(GraphPersistenceBadFile, IsAFormatError)
{
    std::string const path = WriteFile("bad.xml", GetParam().body);
    M2dGraph g;
    EXPECT_THROW(ReadGraph(g, path), TrevSDK::FileIO::MSAXError::MGeneric) << GetParam().what;
    std::remove(path.c_str());
}

using L64 = std::int64_t;

// The three vertices with a count that is not a number.
std::string UnreadableVertexCount()
{
    std::string body = ThreeVertices();
    // The 9 is the length of the search text and must change with it. Taking in the "<" after the
    // digit makes sure the whole number is replaced.
    body.replace(body.find("<Count>3<"), 9, "<Count>three<");
    return body;
}
// The first case announces 1000000 vertices over 24 bytes of data. The line count 4000000000 fits
// in 32 unsigned bits, but its size at eight bytes an entry does not, so a size check must be done
// in wider arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Files, GraphPersistenceBadFile,
    ::testing::Values(
        BadFile{"vertex count beyond the blob", Element("Vertices", "3", "long64", 1000000, Bytes(L64(0), L64(0), L64(1)))},
        BadFile{"unreadable vertex count", UnreadableVertexCount()},
        BadFile{"zero denominator", Element("Vertices", "3", "long64", 1, Bytes(L64(5), L64(5), L64(0)))},
        BadFile{"negative denominator", Element("Vertices", "3", "long64", 1, Bytes(L64(5), L64(5), L64(-2)))},
        BadFile{"line count beyond the blob",
                ThreeVertices() + Element("Lines", "2", "long", 4000000000ull, Bytes(std::uint32_t(0), std::uint32_t(1)))},
        BadFile{"line types shorter than the lines",
                ThreeVertices() + Element("Lines", "2", "long", 2, Bytes(std::uint32_t(0), std::uint32_t(1), std::uint32_t(1), std::uint32_t(2))) +
                    Element("LineTypes", "1", "ubyte", 2, Bytes(std::uint8_t(1)))}));

TEST(GraphPersistenceFormat, DataOfAWrongLayoutIsNotRead)
{
    // The vertices carry the wrong type and the lines the wrong dimension. Unlike a bad count,
    // this raises no error: the elements are passed over and the graph stays empty.
    std::string const path =
        WriteFile("layout.xml", Element("Vertices", "3", "long", 1, Bytes(L64(0), L64(0), L64(1))) +
                                    Element("Lines", "3", "long", 1, Bytes(std::uint32_t(0), std::uint32_t(1))));
    M2dGraph g;
    ReadGraph(g, path);
    EXPECT_TRUE(g.GetPoints().empty());
    EXPECT_EQ(g.GetLines().GetCount(), 0u);
    std::remove(path.c_str());
}

// Whole negative positions read back as they are: the floor of a division that leaves no remainder is
// the quotient itself.
TEST(GraphPersistenceFormat, NegativeWholePositionsReadExactly)
{
    std::string const path =
        WriteFile("negative.xml", Element("Vertices", "3", "long64", 2,
                                          Bytes(L64(-6), L64(-9), L64(3), L64(-7), L64(-1), L64(2))));
    M2dGraph g;
    ReadGraph(g, path);
    // -7/2 has floor -4 and remainder 1, and -1/2 has floor -1 and remainder 1. -6/3 and -9/3
    // leave nothing, so that point comes back over 1. The point at -3.5 sorts first although the
    // file lists it second.
    EXPECT_EQ(Describe(g).points, (std::vector<std::string>{"-4+1,-1+1/2", "-2+0,-3+0/1"}));
    std::remove(path.c_str());
}

// A wrong "Dim" keeps the data unread even when a right "DataType" follows it; the wrong layout of
// one element does not keep the next element from being read.
TEST(GraphPersistenceFormat, AWrongLayoutHoldsForItsOwnElementOnly)
{
    using U = std::uint32_t;
    using I = std::int32_t;
    // Element writes Dim ahead of DataType, so the right "long64" arrives after the wrong "2" and
    // must not undo the refusal.
    std::string const dimFirst =
        WriteFile("dim.xml", Element("Vertices", "2", "long64", 1, Bytes(L64(0), L64(0), L64(1))));
    M2dGraph g;
    ReadGraph(g, dimFirst);
    EXPECT_TRUE(g.GetPoints().empty());
    std::remove(dimFirst.c_str());

    std::string const typesWrong =
        WriteFile("types.xml", ThreeVertices() + Element("Lines", "2", "long", 1, Bytes(U(0), U(2))) +
                                   Element("LineTypes", "2", "ubyte", 1, Bytes(std::uint8_t(1))) +
                                   Element("ZValues", "2", "long", 1, Bytes(I(1), I(2))));
    M2dGraph h;
    ReadGraph(h, typesWrong);
    // The refused types leave the line at type 0, while the heights that follow them are still
    // applied.
    EXPECT_EQ(Describe(h).lines, (std::vector<std::string>{"0>10 t0 z1,2"}));
    std::remove(typesWrong.c_str());
}

} // namespace
