// Values made of leaf elements on the worker threads (SetParallelElements with a converter) must reach
// the reader as the elements would have: a reader that logs the values it takes exactly as it logs
// elements must log the same as a reader whose own parser reads everything, whatever the converter
// refuses, the reader stops before, or the document holds around and between the leaves.

#include "PiecewiseExpat.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLExpat.h"
#include "fileio/sax/XMLLeafValues.h"
#include "common/threads/AllowedThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Each leaf's name and attributes, sorted by name as the reader hands them over.
struct Leaves : XMLLeafValues
{
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> items;
};

// Refuses leaves with an attribute "refuse".
struct Converter : IXMLLeafConverter
{
    std::unique_ptr<XMLLeafValues> NewValues() const override { return std::make_unique<Leaves>(); }
    bool Append(XMLLeafValues& values, char const* name, char const* const* attributes) const override
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::size_t i = 0; attributes[i] != nullptr; i += 2)
        {
            if (std::strcmp(attributes[i], "refuse") == 0)
                return false;
            pairs.emplace_back(attributes[i], attributes[i + 1]);
        }
        std::sort(pairs.begin(), pairs.end());
        static_cast<Leaves&>(values).items.emplace_back(name, std::move(pairs));
        return true;
    }
    void RemoveLast(XMLLeafValues& values) const override { static_cast<Leaves&>(values).items.pop_back(); }
};

class LeafLog : public PiecewiseExpat
{
public:
    HookLog log;
    std::string skip; ///< elements whose content is not wanted
    std::size_t taken = 0;

    std::string Read(std::string const& text, std::size_t piece)
    {
        log.Clear();
        taken = 0;
        return FeedInPieces(text, piece);
    }

protected:
    bool _HandleTag(std::string const& name) override
    {
        log.Add("tag ", name, " [", m_character_data, "] at ", std::to_string(m_open_elements.size()));
        if (name == "fail")
            throw std::runtime_error("hook threw at " + name);
        if (!m_attributes.Empty() && m_attributes.Find("stop") != nullptr)
            throw TrevSDK::FileIO::MSAXError::MStopParsing();
        return name != skip;
    }
    bool _HandleAttribute(std::string const& name, std::string const& value) override
    {
        log.Add("attr ", name, "=", value);
        return true;
    }
    void _HandleEndTag(std::string const& name) override { log.Add("end ", name); }
    // Takes values up to one whose element _HandleTag would not log alone: named "fail", or with an
    // attribute "stop" or "pass" (read as an element).
    std::size_t _OfferLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count) override
    {
        auto const& leaves = static_cast<Leaves const&>(values);
        std::size_t const depth = m_open_elements.size() + 1;
        for (std::size_t i = first; i < first + count; ++i)
        {
            auto const& [name, pairs] = leaves.items[i];
            if (name == "fail")
                return i - first;
            for (auto const& [key, value] : pairs)
                if (key == "stop" || key == "pass")
                    return i - first;
            log.Add("tag ", name, " [] at ", std::to_string(depth));
            for (auto const& [key, value] : pairs)
                log.Add("attr ", key, "=", value);
            log.Add("end ", name);
            ++taken;
        }
        return count;
    }
};

std::string Leaf(std::size_t i, bool closed)
{
    std::string text = "<v x=\"" + std::to_string(i) + "\" a=\"" + std::to_string(i % 7) + "\"";
    return closed ? text + "/>" : text + "></v>";
}

// A document whose list is about `size` bytes; `insert` goes into it at each offset of `at`, `between`
// between any two leaves.
std::string Document(std::string const& insert, std::vector<std::size_t> const& at, bool closed = true,
                     std::string const& between = "", std::size_t size = 3u << 20)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc><list n=\"1\">";
    AppendItems(text, size, insert, at, [&](std::size_t i) { return Leaf(i, closed) + between; });
    return text + "</list><after b=\"2\"/></doc>";
}

struct Case
{
    char const* name;
    std::string text;
    std::string skip;
    bool takes; ///< whether values are expected to be taken
};

// Offsets away from the places where the list is cut (about every MiB), so that the pieces parse.
std::vector<std::size_t> const kSpread = {10, 500000, 2500000};

std::vector<Case> Cases()
{
    return {
        {"Plain", Document("", {}), "", true},
        {"StartAndEndTags", Document("", {}, false), "", true},
        {"TextBetween", Document("", {}, true, "\n  "), "", true},
        {"ReferencesBetween", Document("", {}, false, "&amp;"), "", true},
        {"Refused", Document("<v refuse=\"1\" x=\"r\"/>", kSpread), "", true},
        {"ReadAsElement", Document("<v pass=\"1\" x=\"p\"/><v pass=\"2\"/>", kSpread), "", true},
        {"OtherLeaves", Document("<w y=\"1\"/><v/>", kSpread), "", true},
        {"LeafWithText", Document("<v x=\"t\">text</v>", kSpread), "", true},
        {"LeafWithChild", Document("<v x=\"c\"><v x=\"inner\"/></v>", kSpread), "", true},
        {"ReferencesInTagWithText",
         Document("<v\n x=\"&lt;1&gt;\"\ty=\"a>b&#x41;\" >t</v><v x=\"&amp;\"></v>", kSpread), "", true},
        // The inner list's end tag is taken for the list's end: the list is read by the reader's parser.
        {"NestedList", Document("<list><v x=\"n\"/></list>", kSpread), "", false},
        {"CommentBetween", Document("<!-- note -->", kSpread), "", true},
        {"SkippedList", Document("", {}), "list", false},
        {"SkippedElementInList", Document("<s><v x=\"1\"/></s>", kSpread), "s", true},
        {"StopAtValue", Document("<v stop=\"1\"/>", {(2u << 20) + 500}), "", true},
        {"HookThrows", Document("<fail/>", {(2u << 20) + 500}), "", true},
        {"InvalidUtf8", Document("<v x=\"\xff\"/>", {(2u << 20) + 500}), "", true},
        {"Truncated", Document("", {}).substr(0, 2u << 20), "", true},
    };
}

} // namespace

TEST(LeafValues, ReaderTakesWhatItsOwnParserGives)
{
    // The parser splits only where the process may run more than one thread (an affinity mask may allow
    // one core of many).
    bool const threads = TrevSDK::Common::Threads::AllowedThreads(std::numeric_limits<std::size_t>::max(), 1) > 1;
    auto const converter = std::make_shared<Converter>();
    for (Case const& c : Cases())
        for (std::size_t piece : {std::size_t{65536}, c.text.size()})
        {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            LeafLog serial;
            LeafLog parallel;
            serial.skip = parallel.skip = c.skip;
            parallel.SetParallelElements({"list"}, converter);
            std::string const expected = serial.Read(c.text, piece);
            std::string const outcome = parallel.Read(c.text, piece);
            EXPECT_EQ(outcome, expected);
            EXPECT_EQ(parallel.log.count, serial.log.count);
            EXPECT_TRUE(parallel.log == serial.log);
            EXPECT_EQ(serial.taken, 0u);
            if (threads)
            {
                EXPECT_EQ(parallel.taken > 0, c.takes);
            }
        }
}

// Also the threaded test: one reader taking the values of documents in turn, one of them failing while
// pieces are being parsed.
TEST(LeafValues, OneReaderTakesValuesOfDocumentsInTurn)
{
    auto const converter = std::make_shared<Converter>();
    LeafLog parallel;
    parallel.SetParallelElements({"list"}, converter);
    for (std::string const& text : {Document("", {}, true, "", 2u << 20),
                                    Document("<fail/>", {1500000}, true, "", 2u << 20),
                                    Document("<v pass=\"1\"/>", {600000}, false, " ", 2u << 20)})
    {
        LeafLog serial;
        std::string const expected = serial.Read(text, 65536);
        EXPECT_EQ(parallel.Read(text, 65536), expected);
        EXPECT_TRUE(parallel.log == serial.log);
    }
}
