// Element content parsed on worker threads (MXMLExpat::SetParallelElements) must give the reader what
// its own parser gives: the same hook calls in the same order, the same outcome. Each document is read
// both ways and the two logs compared; the documents are a few MiB, so that their lists are cut into
// several pieces, with the awkward constructs placed over the places where a cut falls.

#include "PiecewiseExpat.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLExpat.h"
#include "common/threads/AllowedThreads.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class EventLog : public PiecewiseExpat
{
public:
    HookLog log;
    std::string throw_at;
    long last_position = 0;

    /// Feeds `text` in pieces of `piece` bytes: "ok", "parse error", "stop TAG" or an exception's text.
    std::string Read(std::string const& text, std::size_t piece)
    {
        log.Clear();
        return FeedInPieces(text, piece);
    }

protected:
    bool _HandleTag(std::string const& name) override
    {
        log.Add("tag ", name, " [", m_character_data, "]");
        if (name == "stop")
            throw TrevSDK::FileIO::MSAXError::MStopParsing();
        if (name == throw_at)
            throw std::runtime_error("hook threw at " + name);
        return true;
    }
    bool _HandleAttribute(std::string const& name, std::string const& value) override
    {
        log.Add("attr ", name, "=", value);
        return true;
    }
    void _HandleEndTag(std::string const& name) override
    {
        log.Add("end ", name);
        last_position = GetCurrentPosition();
    }
};

std::string Vertex(std::size_t i)
{
    return "<vertex x=\"" + std::to_string(i) + ".25\" y=\"" + std::to_string(i % 977) + "\" z=\"-" +
           std::to_string(i % 13) + ".5\"/>";
}

// A model whose vertex list is about `size` bytes; `insert` goes into it at each offset of `at`.
std::string Model(std::string const& prolog, std::string const& insert, std::vector<std::size_t> const& at,
                  std::size_t size = 3u << 20)
{
    std::string text = prolog + "<model unit=\"millimeter\"><resources><object id=\"1\"><mesh><vertices>";
    AppendItems(text, size, insert, at, [](std::size_t i) { return Vertex(i); });
    text += "</vertices><triangles>";
    for (std::size_t i = 0; i < 50000; ++i)
        text += "<triangle v1=\"" + std::to_string(i) + "\" v2=\"" + std::to_string(i + 1) + "\" v3=\"" +
                std::to_string(i + 2) + "\"></triangle>";
    text += "</triangles></mesh></object></resources><build><item objectid=\"1\"/></build></model>";
    return text;
}

std::string const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Offsets in the vertex list just before the places where it is cut: the first child past 128 KiB, then
// past a quarter more than the piece before (160 KiB), growing up to a MiB a piece; and two offsets
// inside later pieces.
std::vector<std::size_t> const kOverCuts = {(128u << 10) - 300, (288u << 10) - 5, (1u << 20) - 300,
                                            (2u << 20) - 5};

std::string FakeVertices()
{
    std::string fake;
    for (std::size_t i = 0; i < 40; ++i)
        fake += Vertex(900000 + i);
    return fake;
}

struct Case
{
    char const* name;
    std::string text;
    std::vector<std::string> parallel;
    bool split; ///< whether worker threads are expected to take over some content
    std::string throw_at;
};

std::vector<Case> Cases()
{
    std::vector<std::string> const mesh = {"vertices", "triangles"};
    std::string prefixed = kDeclaration + "<model xmlns:s=\"urn:s\"><resources><s:slicestack id=\"1\">";
    for (std::size_t i = 0; prefixed.size() < (3u << 20); ++i)
    {
        prefixed += "<s:slice ztop=\"" + std::to_string(i) + "\"><s:vertices>";
        for (std::size_t k = 0; k < 50; ++k)
            prefixed += "<s:vertex x=\"" + std::to_string(k) + "\" y=\"" + std::to_string(i) + "\"/>";
        prefixed += "</s:vertices><s:polygon startv=\"0\"><s:segment v2=\"1\"/></s:polygon></s:slice>\n";
    }
    prefixed += "</s:slicestack></resources></model>";
    std::string wide;
    for (char c : Model(kDeclaration, "", {}))
    {
        wide += c;
        wide += '\0';
    }
    std::string many = kDeclaration + "<model><resources>";
    for (std::size_t i = 0; i < 20000; ++i)
        many += "<object id=\"" + std::to_string(i + 1) + "\"><mesh><vertices>" + Vertex(i) + Vertex(i + 1) +
                "</vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"0\"/></triangles></mesh></object>";
    many += "</resources></model>";
    std::string greater = Model(kDeclaration, "", {});
    greater.replace(greater.find("<vertices>"), 10, "<vertices a=\">\">");
    std::string truncated = Model(kDeclaration, "", {});
    truncated.resize(truncated.size() / 2);
    return {
        {"Plain", Model(kDeclaration, "", {}), mesh, true, ""},
        // Short lists are read by the reader's own parser; a name that never occurs is no burden either.
        {"ManyShortLists", many, {"vertices", "triangles", "slicestack"}, false, ""},
        {"NoDeclaration", Model("", "", {}), mesh, true, ""},
        {"Prefixed", prefixed, {"slicestack"}, true, ""},
        {"TextAndReferences",
         Model(kDeclaration, "<vertex x=\"&lt;1&gt;\">a &amp; b &#x41;<![CDATA[<c>]]></vertex>\n",
               {10, (1u << 20) + 7, (2u << 20) + 11}),
         mesh, true, ""},
        {"CommentOverCut", Model(kDeclaration, "<!-- " + FakeVertices() + " -->", kOverCuts), mesh, true, ""},
        {"CdataOverCut", Model(kDeclaration, "<![CDATA[" + FakeVertices() + "]]>", kOverCuts), mesh, true,
         ""},
        {"InstructionOverCut", Model(kDeclaration, "<?note " + FakeVertices() + "?>", kOverCuts), mesh, true,
         ""},
        {"EndTagInComment", Model(kDeclaration, "<!-- </vertices> <vertices> -->", {100, (2u << 20) + 3}),
         mesh, true, ""},
        {"NestedSameName",
         Model(kDeclaration, "<vertex x=\"1\"><vertices>" + FakeVertices() + "</vertices></vertex>",
               kOverCuts),
         mesh, true, ""},
        {"CommentFirst", Model(kDeclaration, "<!-- first -->", {0}), mesh, true, ""},
        // Elements that come once before the list's items (settings, a count): the cuts go before the
        // items that follow them. Only the vertex list is named, so that the split seen is its own.
        {"LeadingElement", Model(kDeclaration, "<count n=\"3\">3</count>", {0}), {"vertices"}, true, ""},
        {"LeadingElements",
         Model(kDeclaration, "<a/><b>x</b>\n<c x=\"/\"></c>", {0}),
         {"vertices"},
         true,
         ""},
        {"LeadingNestedElement",
         Model(kDeclaration, "<info><count>3</count><vertex x=\"1\"/></info>", {0}),
         {"vertices"},
         true,
         ""},
        {"LeadingElementUnclosed", Model(kDeclaration, "<info>", {0}), {"vertices"}, true, ""},
        {"DuplicateAttribute", Model(kDeclaration, "<vertex x=\"1\" x=\"2\"/>", {(2u << 20) + 500}), mesh,
         true, ""},
        {"UndefinedEntity", Model(kDeclaration, "<vertex x=\"&nope;\"/>", {(2u << 20) + 500}), mesh, true,
         ""},
        {"InvalidUtf8", Model(kDeclaration, "<vertex x=\"\xff\"/>", {(1u << 20) + 500}), mesh, true, ""},
        {"StrayEndTag", Model(kDeclaration, "</vertex>", {(2u << 20) + 500}), mesh, true, ""},
        {"ClosesTheList", Model(kDeclaration, "</vertices><vertices>", {(1u << 20) + 500}), mesh, true, ""},
        {"Truncated", truncated, mesh, true, ""},
        {"HookThrows", Model(kDeclaration, "<boom/>", {(2u << 20) + 500}), mesh, true, "boom"},
        {"StopInList", Model(kDeclaration, "<stop/>", {(2u << 20) + 500}), mesh, true, ""},
        {"GreaterThanInAttribute", greater, {"vertices"}, false, ""},
        {"DocumentType",
         Model(kDeclaration + "<!DOCTYPE model [<!ENTITY e \"entity text\">]>", "<vertex x=\"&e;\"/>",
               {(1u << 20) + 500}),
         mesh, false, ""},
        {"Latin1",
         Model("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<vertex x=\"\xe9\"/>", {(1u << 20) + 500}),
         mesh, false, ""},
        {"Utf16", "\xff\xfe" + wide, mesh, false, ""},
        {"NoPlaceToCut",
         Model(kDeclaration, "<vertex x=\"1\">" + std::string(17u << 20, 'a') + "</vertex>", {100}), mesh,
         true, ""},
    };
}

} // namespace

TEST(ParallelElements, ReaderSeesWhatItsOwnParserGives)
{
    // The parser splits only where the process may run more than one thread (an affinity mask may allow
    // one core of many).
    bool const threads = TrevSDK::Common::Threads::AllowedThreads(std::numeric_limits<std::size_t>::max(), 1) > 1;
    for (Case const& c : Cases())
        for (std::size_t piece : {std::size_t{65536}, std::size_t{4099}, c.text.size()})
        {
            // Small pieces of the largest document add nothing but time.
            if (piece < 65536 && c.text.size() > (8u << 20))
                continue;
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EventLog serial;
            EventLog parallel;
            serial.throw_at = parallel.throw_at = c.throw_at;
            parallel.SetParallelElements(c.parallel);
            std::string const expected = serial.Read(c.text, piece);
            std::string const outcome = parallel.Read(c.text, piece);
            EXPECT_EQ(outcome, expected);
            EXPECT_EQ(parallel.log.count, serial.log.count);
            EXPECT_TRUE(parallel.log == serial.log);
            // Content parsed elsewhere is not counted in the parser's position.
            if (threads && expected == "ok")
            {
                if (c.split)
                    EXPECT_LT(parallel.last_position, serial.last_position);
                else
                    EXPECT_EQ(parallel.last_position, serial.last_position);
            }
        }
}

// Also the threaded test: one reader, documents whose pieces all parse, one whose hook throws while
// pieces are being parsed, and one whose list goes back to the reader's parser partway.
TEST(ParallelElements, OneReaderReadsDocumentsInTurn)
{
    std::vector<std::string> const texts = {
        Model(kDeclaration, "", {}), Model(kDeclaration, "<boom/>", {(1u << 20) + 500}),
        Model(kDeclaration, "<!-- " + FakeVertices() + " -->", kOverCuts), Model(kDeclaration, "", {})};
    EventLog parallel;
    parallel.throw_at = "boom";
    parallel.SetParallelElements({"vertices", "triangles"});
    for (std::string const& text : texts)
    {
        EventLog serial;
        serial.throw_at = "boom";
        std::string const expected = serial.Read(text, 65536);
        EXPECT_EQ(parallel.Read(text, 65536), expected);
        EXPECT_TRUE(parallel.log == serial.log);
    }
}
