/*
 * Checks which handler is called for which element, in what order, and when handlers are
 * destroyed. Most tests let their handlers append to a Calls list and compare the whole list, so a
 * missing, extra or misplaced call shows equally. The list is declared before the handlers in
 * these tests because destructors and done functions still write to it. Each parse function
 * empties the handler pointer, so a further parse needs a new handler.
 */
#include "server/xml/XMLParsing.h"

#include "fileio/sax/MSAXError.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;
using MParse = TrevSDK::FileIO::MSAXError::MParse;
using MStopParsing = TrevSDK::FileIO::MSAXError::MStopParsing;

/// Records every element with its text ("name 'text'") and every attribute ("  name@attr=value").
class RecordingHandler final : public ITagHandler
{
public:
    // The label goes before element names and after "destroyed", which tells two recording
    // handlers apart in one list: "inner:" gives "inner:b ''" and "destroyedinner:".
    RecordingHandler(Calls& calls, std::string label = std::string()) : _calls(calls), _label(std::move(label)) {}
    // The entry marks the moment the parser lets go of the handler, so its place in the list can
    // be checked.
    ~RecordingHandler() override { _calls.push_back("destroyed" + _label); }

    bool HandleTag(IParser& parser, std::string const& name) override
    {
        std::string text;
        parser.ReadValue(text);
        _calls.push_back(_label + name + " '" + text + "'");
        // The lambda captures the list and not `this`: the attribute handler stays in the parser
        // until replaced and can outlive this handler when it was pushed for one element.
        Calls& calls = _calls;
        parser.SetAttributeHandler(
            [&calls](std::string const& element, std::string const& attribute, std::string const& value)
            {
                calls.push_back("  " + element + "@" + attribute + "=" + value);
                return true;
            });
        return true;
    }

private:
    Calls& _calls;
    std::string _label;
};

// The parser is gone when ParseXMLString returns, so "destroyed" is already the last entry of the
// list handed back.
Calls Record(std::string const& xml)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<RecordingHandler>(calls);
    EXPECT_TRUE(ParseXMLString(xml, handler));
    // The parse took the handler over, so the caller's pointer must be null.
    EXPECT_EQ(handler, nullptr);
    return calls;
}

struct ReportRow
{
    // Also serves as the test's name, so it must be unique and made of letters, digits and
    // underscores.
    char const* what;
    char const* xml;
    Calls calls;
};

class XMLReportTest : public ::testing::TestWithParam<ReportRow>
{
};

TEST_P(XMLReportTest, HandlerSees)
{
    EXPECT_EQ(Record(GetParam().xml), GetParam().calls);
}

// The recording handler pushes no other, so one object serves all elements of a document and
// "destroyed" appears once, at the end. An element's attributes follow its own line and come
// before its children. In the last row &#233; becomes the two UTF-8 bytes c3 a9, and the CDATA
// section joins the surrounding text with its "<b>" taken literally.
INSTANTIATE_TEST_SUITE_P(
    Rows, XMLReportTest,
    ::testing::Values(
        ReportRow{"leaf_with_text_and_attribute", R"(<a x="1">abc</a>)", {"a 'abc'", "  a@x=1", "destroyed"}},
        ReportRow{"text_around_a_child_is_dropped",
                  "<a>head<b/>tail</a>",
                  {"a ''", "b ''", "destroyed"}},
        ReportRow{"attributes_by_name_not_document_order",
                  R"(<a z="2" b="1"><c/></a>)",
                  {"a ''", "  a@b=1", "  a@z=2", "c ''", "destroyed"}},
        ReportRow{"blanks_and_line_breaks_kept", "<a>\n  x y \n</a>", {"a '\n  x y \n'", "destroyed"}},
        ReportRow{"entities_and_cdata", "<a>&lt;&amp;&#233;<![CDATA[<b>]]></a>", {"a '<&\xc3\xa9<b>'", "destroyed"}}),
    [](auto const& info) { return std::string(info.param.what); });

/// Reads the element's attributes and numbers into the calls.
bool ReadAll(Calls& calls, IParser& parser, std::string const& name)
{
    // The start value shows whether a failed read left the number alone: -1.000000 must then
    // appear in the call.
    double number = -1.0;
    bool const read = parser.ReadValue(number);
    std::string x;
    // Unlike the number, this text must be overwritten: reading an absent attribute empties it.
    std::string missing = "unchanged";
    parser.ReadAttribute("x", x);
    parser.ReadAttribute("missing", missing);
    calls.push_back(name + (read ? " number " + std::to_string(number) : " no number " + std::to_string(number)) +
                    (parser.HasAttribute("x") ? " has x" : " no x") + " x='" + x + "' missing='" + missing + "'");
    return true;
}

TEST(XMLParserTest, NumbersAndAttributesAsTheElementHasThem)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambdaData<Calls>>(calls, &ReadAll);
    ParseXMLString(R"(<r><a x=""> 2.5 </a><b x="7"/></r>)", handler);
    // The root has no text, so no number is read and -1 stays. In "a" the blanks around 2.5 are
    // skipped, and x="" counts as not having the attribute. In "b" there is an attribute but no
    // text.
    EXPECT_EQ(calls, (Calls{"r no number -1.000000 no x x='' missing=''",
                            "a number 2.500000 no x x='' missing=''",
                            "b no number -1.000000 has x x='7' missing=''"}));
}

TEST(XMLParserTest, APushedHandlerGetsTheDescendantsButNotTheNextSibling)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(
        [&calls](IParser& parser, std::string const& name)
        {
            calls.push_back("outer " + name);
            if (name == "a")
            {
                // Pushed while "a" is handled, so it takes effect for b, c and d, while "a" itself
                // was still reported to the outer handler.
                std::unique_ptr<ITagHandler> inner = std::make_unique<RecordingHandler>(calls, "inner:");
                parser.PushTagHandler(inner);
                EXPECT_EQ(inner, nullptr);
            }
            return true;
        });
    ParseXMLString("<r><a><b><c/></b><d/></a><e/></r>", handler);
    // The inner handler is destroyed at the end tag of "a", before "e" is reported, and "e" goes
    // to the outer handler again.
    EXPECT_EQ(calls, (Calls{"outer r", "outer a", "inner:b ''", "inner:c ''", "inner:d ''", "destroyedinner:",
                            "outer e"}));
}

TEST(XMLParserTest, AnEmptyPushedHandlerAndAFalseAnswerSkipTheDescendants)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(
        [&calls](IParser& parser, std::string const& name)
        {
            calls.push_back(name);
            if (name == "quiet")
            {
                // An empty pointer is a valid push: the element's entry then holds no handler, and
                // its descendants inherit that.
                std::unique_ptr<ITagHandler> none;
                parser.PushTagHandler(none);
            }
            // "skip" occurs once with children and once without. In both cases the sibling after
            // it must still be reported, which shows that the handler stack is back in balance
            // after a false answer.
            return name != "skip";
        });
    ParseXMLString("<r><skip><x><y/></x></skip><quiet><z/></quiet><after/><skip/><last/></r>", handler);
    EXPECT_EQ(calls, (Calls{"r", "skip", "quiet", "after", "skip", "last"}));
}

TEST(XMLParserTest, DoneRunsWhenThePushingElementEndsAfterItsDescendants)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(
        [&calls](IParser& parser, std::string const& name)
        {
            calls.push_back(name);
            if (name == "a")
                parser.PushTagHandlerLambdaDataDone(
                    calls,
                    [](Calls& c, IParser&, std::string const& child)
                    {
                        c.push_back("child " + child);
                        return true;
                    },
                    [](Calls& c) { c.push_back("done"); });
            return true;
        });
    ParseXMLString("<r><a><b><c/></b></a><d/></r>", handler);
    // The entries for b and c share the pushed handler, so "done" must not run at their end tags,
    // but at that of "a", ahead of "d".
    EXPECT_EQ(calls, (Calls{"r", "a", "child b", "child c", "done", "d"}));
}

// A document cut short ends the handlers still open innermost first, as the elements would have ended.
TEST(XMLParserTest, ACutDocumentEndsTheOpenHandlersInnermostFirst)
{
    Calls calls;
    // A lambda cannot name itself, so the recursion goes through a std::function captured by
    // reference, which must outlive the parse. Every element it handles pushes a further handler
    // with a done function of its own.
    std::function<bool(Calls&, IParser&, std::string const&)> reader = [&reader](Calls& c, IParser& parser,
                                                                                  std::string const& child)
    {
        // `child` is captured by value because the done function runs long after this call, when
        // the name passed in may be gone.
        parser.PushTagHandlerLambdaDataDone(c, reader, [child](Calls& d) { d.push_back("done " + child); });
        return true;
    };
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(
        [&calls, &reader](IParser& parser, std::string const&)
        {
            parser.PushTagHandlerLambdaDataDone(calls, reader, [](Calls& c) { c.push_back("done r"); });
            return true;
        });
    EXPECT_THROW(ParseXMLString("<r><a><b><c>", handler), MParse); // the parser reports no last start tag
    // c is open but was not reported yet, so it pushed nothing and has no entry. The others are
    // popped from the top of the stack when the parser is destroyed: b, a, then r.
    EXPECT_EQ(calls, (Calls{"done b", "done a", "done r"}));
}

TEST(XMLParserTest, EmptyInputsAndMissingFiles)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<RecordingHandler>(calls);
    EXPECT_TRUE(ParseXMLString("", handler));
    handler = std::make_unique<RecordingHandler>(calls);
    EXPECT_TRUE(ParseXMLData({}, handler));
    // Neither handler saw an element; each was taken over and destroyed with its parser.
    EXPECT_EQ(calls, (Calls{"destroyed", "destroyed"}));

    handler = std::make_unique<RecordingHandler>(calls);
    // A file that cannot be opened answers false, whereas the empty file below throws, although
    // empty text and empty data above count as success.
    EXPECT_FALSE(ParseXML(TrevTest::ScratchPath("missing.xml"), handler));
    std::string const empty = TrevTest::ScratchPath("empty.xml");
    TrevTest::WriteBytes(empty, "");
    handler = std::make_unique<RecordingHandler>(calls);
    EXPECT_THROW(ParseXML(empty, handler), MParse);
}

TEST(XMLParserTest, ParseXMLReadsFilesInPieces)
{
    // Longer than one 4096-byte piece, with an element cut by the piece boundary.
    std::string xml = "<r>";
    // An item takes 19 characters plus its digits: 600 * 19 + 10 + 180 + 1500 = 13090, with the
    // root's tags 13097 bytes, which is more than three pieces.
    for (int i = 0; i < 600; ++i)
        xml += "<item n=\"" + std::to_string(i) + "\">v</item>";
    xml += "</r>";
    std::string const path = TrevTest::ScratchPath("long.xml");
    TrevTest::WriteBytes(path, xml);
    int items = 0;
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(
        [&items](IParser&, std::string const& name)
        {
            // The root is reported to the same handler and must not be counted.
            items += name == "item" ? 1 : 0;
            return true;
        });
    EXPECT_TRUE(ParseXML(path, handler));
    EXPECT_EQ(items, 600);
}

TEST(XMLParserTest, StopParsingNamesTheInnermostElementAndFreesTheHandlers)
{
    Calls calls;
    std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(
        [&calls](IParser& parser, std::string const& name)
        {
            if (name == "a")
                parser.PushTagHandlerLambdaDataDone(
                    calls,
                    [](Calls&, IParser&, std::string const& n)
                    {
                        // The exception leaves from inside HandleTag, through the parser and out
                        // of ParseXMLData.
                        if (n == "stop")
                            throw MStopParsing();
                        return true;
                    },
                    [](Calls& c) { c.push_back("done"); });
            return true;
        });
    // Spells <r><a><stop><x/></stop></a></r> as bytes.
    std::vector<unsigned char> const data{'<', 'r', '>', '<', 'a', '>', '<', 's', 't', 'o', 'p', '>', '<', 'x', '/',
                                          '>', '<', '/', 's', 't', 'o', 'p', '>', '<', '/', 'a', '>', '<', '/', 'r', '>'};
    try
    {
        ParseXMLData(data, handler);
        // Reached only when the parse ended without throwing, which the catch below would not
        // notice.
        ADD_FAILURE() << "no MStopParsing";
    }
    catch (MStopParsing const& stop)
    {
        EXPECT_EQ(stop.m_tag, "stop"); // reported when its first child starts, before that child is open
    }
    // The entry for "stop" shares the handler pushed for "a", yet the done function runs once,
    // when the last share goes while the parser is destroyed.
    EXPECT_EQ(calls, (Calls{"done"}));
}

TEST(XMLParserTest, MalformedTextThrowsFromEveryForm)
{
    // In order: an element left open, a wrong end tag, a second document element, an attribute
    // given twice, and text without any element.
    for (std::string const xml : {"<a>", "<a></b>", "<a/><b/>", "<a x=\"1\" x=\"2\"/>", "text"})
    {
        std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>([](IParser&, std::string const&) { return true; });
        EXPECT_THROW(ParseXMLString(xml, handler), MParse) << xml;
        // The parse above emptied the pointer even though it threw, so the second form needs a
        // handler of its own.
        handler = std::make_unique<TagHandlerLambda>([](IParser&, std::string const&) { return true; });
        EXPECT_THROW(ParseXMLData(std::vector<unsigned char>(xml.begin(), xml.end()), handler), MParse) << xml;
    }
}

} // namespace
