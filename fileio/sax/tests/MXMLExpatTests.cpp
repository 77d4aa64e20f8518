/*
 * Parses small documents, mostly a line long, and checks which hooks the SAX readers call, in what
 * order and with what text and attributes. The recorder classes override the hooks and append one
 * string a call, so a single comparison with an expected list covers order and content together.
 * An element is offered only when its first child starts or its own end tag is met, which explains
 * the order of the expected lines. Text goes in through ParseString or through a temporary file
 * that the test removes. The attribute list and the handler stack of MXMLReader are tested in the
 * same way.
 */
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLExpat.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

/// Records every hook call as one line.
class Recorder : public MXMLExpat
{
public:
    std::vector<std::string> log;
    // Names for which the tag hook answers false, which keeps the reader from offering what lies
    // inside them.
    std::set<std::string> skip;
    // Name at which the hook ends the parse by throwing. An empty string matches no element, so by
    // default nothing stops.
    std::string stop_at;

protected:
    bool _HandleTag(std::string const& name) override
    {
        // Logged before the stop check, so the element that stops the parse is still the last line
        // of the log.
        log.push_back("tag " + name + " [" + m_character_data + "]");
        if (name == stop_at)
            throw TrevSDK::FileIO::MSAXError::MStopParsing();
        return skip.count(name) == 0;
    }
    bool _HandleAttribute(std::string const& name, std::string const& value) override
    {
        log.push_back("attr " + name + "=" + value);
        return true;
    }
    void _HandleEndTag(std::string const& name) override { log.push_back("end " + name); }
};

// The extended hook gets all attributes in one call as a flat list, name and value by turns, so
// two attributes add four words to the line.
class RecorderEx : public MXMLExpatEx
{
public:
    std::vector<std::string> log;

protected:
    bool _HandleTag(std::string const& name, std::vector<std::string> const& attributes) override
    {
        std::string line = "tag " + name;
        for (auto const& part : attributes)
            line += " " + part;
        log.push_back(line);
        return true;
    }
};

/// Records each element offered to the extended hook with the character data it sees.
class TextRecorderEx : public MXMLExpatEx
{
public:
    std::vector<std::string> log;

protected:
    bool _HandleTag(std::string const& name, std::vector<std::string> const&) override
    {
        log.push_back("tag " + name + " [" + m_character_data + "]");
        return true;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(MXMLExpat, OffersEachElementOnceWithItsText)
{
    // Only b holds nothing but text, so only b shows any. "lost" stands before a child and
    // "between" after one, and neither reaches a hook: a is offered empty when b starts, and c has
    // no text of its own.
    Recorder r;
    ASSERT_TRUE(r.ParseString("<a x=\"1\">lost<b>t</b>between<c/></a>"));
    EXPECT_EQ(r.log, (Log{"tag a []", "attr x=1", "tag b [t]", "end b", "tag c []", "end c", "end a"}));
}

TEST(MXMLExpat, AttributesInNameOrderAndLeafDocument)
{
    Recorder r;
    // A root without children is offered at its end tag, with its whole text. The plain hook gets
    // the attributes sorted by name, while the extended reader below keeps the document's order, z
    // before a.
    ASSERT_TRUE(r.ParseString("<only z=\"2\" a=\"1\">all of it</only>"));
    EXPECT_EQ(r.log, (Log{"tag only [all of it]", "attr a=1", "attr z=2", "end only"}));

    RecorderEx ex;
    std::string const path = SAXTest::TempPath("ex.xml");
    SAXTest::WriteFile(path, "<only z=\"2\" a=\"1\"><in q=\"3\"/></only>");
    ASSERT_TRUE(ex.Parse(path));
    EXPECT_EQ(ex.log, (Log{"tag only z 2 a 1", "tag in q 3"}));
    std::remove(path.c_str());
}

TEST(MXMLExpat, ExtendedReaderOffersEachElementWithItsOwnText)
{
    TextRecorderEx ex;
    std::string const path = SAXTest::TempPath("ex_text.xml");
    SAXTest::WriteFile(path, "<a>lost<b>t</b>between<c/></a>");
    ASSERT_TRUE(ex.Parse(path));
    EXPECT_EQ(ex.log, (Log{"tag a []", "tag b [t]", "tag c []"}));
    std::remove(path.c_str());
}

TEST(MXMLExpat, SkippedElementStillEndsEveryTag)
{
    Recorder r;
    // Refusing a hides b and c from the tag hook, but their end tags are still reported. A reader
    // that keeps its own stack can therefore not expect one tag call for each end call.
    r.skip = {"a"};
    ASSERT_TRUE(r.ParseString("<r><a><b><c/></b></a><d/></r>"));
    EXPECT_EQ(r.log, (Log{"tag r []", "tag a []", "end c", "end b", "end a", "tag d []", "end d", "end r"}));
}

TEST(MXMLExpat, EmptyTextMissingFileAndMalformedXml)
{
    Recorder r;
    // Three outcomes are kept apart: empty text succeeds without a hook call, a file that is not
    // there gives false, and malformed XML throws.
    EXPECT_TRUE(r.ParseString(""));
    EXPECT_TRUE(r.log.empty());
    EXPECT_FALSE(r.Parse(SAXTest::TempPath("does_not_exist.xml")));

    Recorder bad;
    EXPECT_THROW(bad.ParseString("<a><b></a>"), TrevSDK::FileIO::MSAXError::MParse);
    Recorder bad_file;
    std::string const path = SAXTest::TempPath("bad.xml");
    // Nothing in this text is wrong until it ends, so the error can only come once the parser is
    // told that no more follows.
    SAXTest::WriteFile(path, "<a>");
    EXPECT_THROW(bad_file.Parse(path), TrevSDK::FileIO::MSAXError::MParse);
    std::remove(path.c_str());
}

TEST(MXMLExpat, StopParsingCarriesTheInnermostOpenElement)
{
    Recorder r;
    r.stop_at = "c";
    try
    {
        // The hook throws the exception without a tag name, so the name found in m_tag is filled
        // in by the reader on the way out. At that moment a, b and c are all open, and c is the
        // innermost.
        r.ParseString("<a><b><c>1</c></b><after/></a>");
        FAIL() << "no exception";
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing const& stop)
    {
        EXPECT_EQ(stop.m_tag, "c");
        EXPECT_EQ(stop.GetCode(), 524u);
    }
    EXPECT_EQ(r.log.back(), "tag c [1]"); // nothing after the stop
}

TEST(MXMLExpat, ADocumentAfterAFailedOneStartsWithNothingOpen)
{
    // Each broken document leaves elements open, one of them not yet offered.
    struct Broken
    {
        char const* text;
        char const* stop_at;
    };
    // The first text fails on a mismatched end tag while b waits to be offered, the second ends
    // while c waits, and the third is stopped by the hook with a and b still open. An attribute x
    // or an open element kept from them would show in the log of the next document.
    for (Broken const& broken : {Broken{"<a><b x=\"1\"></c>", ""}, Broken{"<a><b><c x=\"1\">", ""},
                                 Broken{"<a><b><c>1</c><d/></b></a>", "c"}})
    {
        SCOPED_TRACE(broken.text);
        Recorder r;
        r.stop_at = broken.stop_at;
        EXPECT_ANY_THROW(r.ParseString(broken.text));
        r.log.clear();
        r.stop_at.clear();
        ASSERT_TRUE(r.ParseString("<x y=\"2\"><z>1</z></x>"));
        EXPECT_EQ(r.log, (Log{"tag x []", "attr y=2", "tag z [1]", "end z", "end x"}));
    }
}

TEST(MXMLExpat, ParsesFilesInPiecesAcrossBoundaries)
{
    // Exact multiples of the read piece end with a final empty piece; others with a short one.
    for (std::size_t const size : {std::size_t{8192}, std::size_t{2 * 65536}, std::size_t{65536 + 1}})
    {
        SCOPED_TRACE(size);
        std::string doc = "<a>";
        // The markup around the text takes 3 + 8 = 11 bytes, hence the 7 and 4 taken off: for 8192
        // the filler is 8181 characters long.
        doc += std::string(size - 7 - 4, 'x');
        doc += "<b/></a>";
        ASSERT_EQ(doc.size(), size);
        std::string const path = SAXTest::TempPath("pieces.xml");
        SAXTest::WriteFile(path, doc);
        Recorder r;
        ASSERT_TRUE(r.Parse(path));
        // The four lines are the tag and end calls of a and b. The text before b is not offered,
        // however many pieces it came in.
        EXPECT_EQ(r.log.size(), 4u);
        EXPECT_EQ(r.log[1], "tag b []");
        std::remove(path.c_str());
    }
}

TEST(MXMLExpat, EachElementSeesOnlyItsOwnAttributes)
{
    // The attribute storage is reused from element to element: nothing of an earlier element may
    // show through, whatever the number and length of the values.
    class Attributes : public MXMLExpat
    {
    public:
        std::vector<std::map<std::string, std::string>> seen;
        std::vector<std::string> a;

    protected:
        bool _HandleTag(std::string const& name) override
        {
            if (name == "e")
            {
                seen.push_back(GetCurrentAttributes());
                a.push_back(ReadAttribute("a"));
            }
            return true;
        }
    } v;
    std::string const long_value(100, 'v');
    // The four e elements go from three short values to a single long one, then to none, then to
    // two, one of them with references to resolve. The last e is offered when x starts, so it must
    // still show its own attributes and not the empty set of x.
    ASSERT_TRUE(v.ParseString("<r><e b=\"2\" a=\"1\" c=\"3\"/><e b=\"" + long_value +
                              "\"/><e/><e c=\"&lt;&amp;\" a=\"" + long_value + "\"><x/></e></r>"));
    using Map = std::map<std::string, std::string>;
    EXPECT_EQ(v.seen, (std::vector<Map>{{{"a", "1"}, {"b", "2"}, {"c", "3"}},
                                        {{"b", long_value}},
                                        {},
                                        {{"a", long_value}, {"c", "<&"}}}));
    EXPECT_EQ(v.a, (std::vector<std::string>{"1", "", "", long_value}));
}

TEST(XMLAttributeList, OrdersByNameAndKeepsTheFirstOfATwiceGivenName)
{
    // Names and values alternate and a null pointer ends the array, the form in which Expat hands
    // over attributes. The second m makes Set return false, yet the list stays usable and keeps
    // the value 1.
    char const* twice[] = {"m", "1", "b", "2", "m", "3", "a", "4", nullptr};
    XMLAttributeList list;
    EXPECT_FALSE(list.Set(twice));
    EXPECT_EQ(list.ToMap(), (std::map<std::string, std::string>{{"a", "4"}, {"b", "2"}, {"m", "1"}}));
    std::string names;
    for (auto const& [name, value] : list)
        names += name;
    EXPECT_EQ(names, "abm");
    char const* once[] = {"z", "9", nullptr};
    // Set replaces the whole content, so neither m nor the earlier false result lives on.
    EXPECT_TRUE(list.Set(once));
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Find("m"), nullptr);
    ASSERT_NE(list.Find("z"), nullptr);
    EXPECT_EQ(*list.Find("z"), "9");
    // A null array counts as no attributes: the list is emptied and the call succeeds.
    EXPECT_TRUE(list.Set(nullptr));
    EXPECT_TRUE(list.Empty());
    // Bytes compare unsigned, so a name with a UTF-8 letter sorts after the ASCII ones; a name sorts
    // after its prefix.
    char const* bytes[] = {"\xC3\xA9", "1", "z", "2", "ab", "3", "a", "4", nullptr};
    // The first byte of the accented name is 0xC3. Compared as a signed char it would be negative
    // and sort before a.
    EXPECT_TRUE(list.Set(bytes));
    names.clear();
    for (auto const& [name, value] : list)
        names += name + ",";
    EXPECT_EQ(names, "a,ab,z,\xC3\xA9,");
}

TEST(MXMLExpat, ReadValueAndAttributes)
{
    class Values : public MXMLExpat
    {
    public:
        double number = 0;
        std::string attribute;
        // Starts as true so that the final check also fails if the hook for e is never reached.
        bool empty_read = true;

    protected:
        bool _HandleTag(std::string const& name) override
        {
            if (name == "n")
            {
                // The text is " 2.5 ": blanks around a number do not keep it from being read.
                ReadValue(number);
                attribute = ReadAttribute("unit");
                EXPECT_EQ(ReadAttribute("none"), "");
            }
            if (name == "e")
            {
                int untouched = 3;
                // Without text ReadValue returns false and leaves its argument as it was, so a
                // caller can preset a default.
                empty_read = ReadValue(untouched);
                EXPECT_EQ(untouched, 3);
            }
            return true;
        }
    } v;
    ASSERT_TRUE(v.ParseString("<r><n unit=\"mm\"> 2.5 </n><e/></r>"));
    EXPECT_EQ(v.number, 2.5);
    EXPECT_EQ(v.attribute, "mm");
    EXPECT_FALSE(v.empty_read);
}

namespace
{

// A handler that logs under its own name, which shows which handler on the reader's stack got each
// element.
struct Collect : IXMLReader
{
    std::vector<std::string>* log;
    std::string name;
    Collect(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    bool HandleTag(std::string const& tag, MXMLReader& reader) override
    {
        log->push_back(name + ":" + tag);
        if (tag == "group")
            reader.PushTagHandler(new Collect(log, tag));
        return true;
    }
    void Finish() override { log->push_back(name + " finished"); }
};

} // namespace

TEST(MXMLReader, HandlersReceiveChildrenAndFinish)
{
    std::vector<std::string> log;
    // Lives on the stack, so it must outlast the reader's use of it and must not be deleted by the
    // reader.
    Collect root(&log, "root");
    MXMLReader reader;
    reader.PushTagHandler(&root);
    std::string const path = SAXTest::TempPath("reader.xml");
    SAXTest::WriteFile(path, "<doc><group><x/><y/></group><z/></doc>");
    ASSERT_TRUE(reader.Parse(path));
    // "group finished" stands before "root:z": the pushed handler is finished at its element's end
    // tag, and the next sibling goes to the root handler again.
    EXPECT_EQ(log, (Log{"root:doc", "root:group", "group:x", "group:y", "group finished", "root:z"}));
    std::remove(path.c_str());
}

TEST(MXMLReader, HandlersLeftByAFailedParseAreDeletedWithTheReader)
{
    std::vector<std::string> log;
    Collect root(&log, "root");
    std::string const path = SAXTest::TempPath("reader_bad.xml");
    SAXTest::WriteFile(path, "<doc><group><x/>");
    {
        MXMLReader reader;
        reader.PushTagHandler(&root);
        EXPECT_THROW(reader.Parse(path), TrevSDK::FileIO::MSAXError::MParse);
    }
    EXPECT_EQ(log, (Log{"root:doc", "root:group", "group:x"}));
    std::remove(path.c_str());
}

TEST(MXMLExpat, CurrentPositionIsTheByteIndexOfTheEvent)
{
    class Positions : public MXMLExpat
    {
    public:
        std::vector<long> positions;

    protected:
        bool _HandleTag(std::string const&) override
        {
            positions.push_back(GetCurrentPosition());
            return true;
        }
    } p;
    ASSERT_TRUE(p.ParseString("<a><bb/><c></c></a>"));
    // a is offered at the start of bb (index 3), the empty bb when its tag has
    // been read (8), c at its end tag (11).
    EXPECT_EQ(p.positions, (std::vector<long>{3, 8, 11}));
}

TEST(MXMLExpat, CurrentLineIsTheLineWhereTheTagBegins)
{
    class Lines : public MXMLExpat
    {
    public:
        std::vector<unsigned long> lines;

    protected:
        bool _HandleTag(std::string const&) override { return true; }
        void _OnHandleTagBegin() override { lines.push_back(GetCurrentLine()); }
    } p;
    // Before any document has been parsed there is no line, and the answer is 0.
    EXPECT_EQ(p.GetCurrentLine(), 0u);
    ASSERT_TRUE(p.ParseString("<a>\n<b/>\n\n<c\n x=\"1\"/>\r\n<d>\n</d></a>"));
    // A tag of two lines counts as its first; "\r\n" ends one line.
    EXPECT_EQ(p.lines, (std::vector<unsigned long>{1, 2, 4, 6}));
}
