// Our tree against tools nobody here wrote: python3's xml.etree.ElementTree, xmllint and xmlwf.

#include "server/xml/XMLDocument.h"

#include "fileio/sax/MSAXError.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Node = IXMLDocument::Node;

// Prints the elements in document order, one line each: depth, name, text, then the attributes, every
// string in hexadecimal. "sorted" sorts the attributes by name and gives the text of leaves only; "built"
// keeps their order and gives every text.
char const* const kDumpScript = R"(
import sys, xml.etree.ElementTree as ET
mode, path = sys.argv[1], sys.argv[2]
hexed = lambda s: s.encode('utf-8').hex() or '-'
def walk(e, depth):
    items = sorted(e.attrib.items()) if mode == 'sorted' else list(e.attrib.items())
    text = e.text or ''
    if mode == 'sorted' and len(e):
        text = ''
    print(depth, hexed(e.tag), hexed(text), *[hexed(k) + '=' + hexed(v) for k, v in items])
    for c in e:
        walk(c, depth + 1)
walk(ET.parse(path).getroot(), 0)
)";

// Must agree byte for byte with hexed in kDumpScript: two lowercase digits per byte, so "P1" gives
// "5031". Hexadecimal keeps spaces and line breaks inside a string from splitting a dump line, and
// the "-" for an empty string keeps its column and can't be mistaken for a digit pair.
std::string Hex(std::string const& text)
{
    if (text.empty())
        return "-";
    static char const digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: where char is signed, a UTF-8 byte such as 0xC3 would be negative
    // and c >> 4 would index before the table. As unsigned it gives 12 and 3, so "c3".
    for (unsigned char const c : text)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Appends the subtree in the line format of the script's walk, parent before children. Nothing is
// sorted or blanked here, so a comparison with "sorted" output holds only if the tree itself has
// its attributes in name order and no value on elements with children.
void Dump(Node const& node, int depth, std::string& out)
{
    out += std::to_string(depth) + " " + Hex(node.name) + " " + Hex(node.value);
    for (auto const& attribute : node.attributes)
        out += " " + Hex(attribute.name) + "=" + Hex(attribute.value);
    out += "\n";
    for (auto const& child : node.children)
        Dump(*child, depth + 1, out);
}

class XMLToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = TrevTest::ScratchPath("dump.py");
        TrevTest::WriteBytes(script, kDumpScript);
    }
    TrevTest::CommandResult Python(std::string const& mode, std::string const& path)
    {
        // The mode goes in unquoted and so has to be a single plain word; the script treats
        // everything but "sorted" as "built".
        return TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + script + "' " + mode + " '" + path + "'");
    }
    std::string script;
};

// Nesting, mixed text, attributes out of order, entities (predefined, numeric, internal), CDATA, UTF-8 names.
char const* const kFixtures[] = {
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Profiles version="3" author="x &amp; y">
  <Printer name="P1" b="2" a="1"><Nozzle d="0.4">0.40</Nozzle><Nozzle d="0.6"/></Printer>
  <Note>head<em>mid</em>tail</Note>
  <Text>&lt;tag&gt; &#233;&#x1F600; <![CDATA[<raw & ok>]]></Text>
</Profiles>)",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"entity text\">]>\n"
    "<r><größe ü=\"ä\">&e;</größe><深さ 値=\"一\"><a><b><c>leaf</c></b></a></深さ></r>",
    "<r>\n\t<list>\n\t\t<v>1</v>\n\t\t<v> 2 </v>\n\t</list>\n\t<empty></empty><self/>\n</r>",
};

// Text after a child's end tag, such as "tail" in the Note element, is not compared, because the
// script reads only e.text.
TEST_F(XMLToolsTest, LoadedTreesMatchElementTree)
{
    int index = 0;
    for (char const* const fixture : kFixtures)
    {
        std::string const path = TrevTest::ScratchPath("fixture" + std::to_string(index++) + ".xml");
        TrevTest::WriteBytes(path, fixture);
        auto const document = LoadXMLDocument(path);
        ASSERT_NE(document, nullptr) << fixture;
        std::string ours;
        // In the first fixture Printer is written as name, b, a, yet its expected line is "1
        // 5072696e746572 - 61=31 62=32 6e616d65=5031", with a, b, name.
        Dump(*document->GetDocumentRoot(), 0, ours);
        TrevTest::CommandResult const theirs = Python("sorted", path);
        // Stops before the comparison when the script failed, since the output would then hold an
        // error message and not a dump.
        ASSERT_EQ(theirs.status, 0) << theirs.output;
        EXPECT_EQ(ours, theirs.output) << fixture;
    }
}

TEST_F(XMLToolsTest, SavedFilesPassXmllintAndReadBackInElementTree)
{
    auto const document = CreateEmptyXMLDocument();
    document->SetDocumentRoot(std::make_unique<Node>("Database"));
    Node& root = *document->GetDocumentRoot();
    // zeta goes in before alpha so that a save which sorted the attributes would show up in the
    // "built" comparison.
    AddAttribute(root, "zeta", "last & \"quoted\" <angle>");
    AddAttribute(root, "alpha", "first");
    Node* const printer = AddNode(root, "Drucker", "");
    AddAttribute(*printer, "名前", "Prüfer 3D");
    AddValueList(*printer, "Temp", {"200", "  215.5  ", "a < b && c > d", "line\nbreak"});
    // Text on an element with children is compared too in "built" mode. Whitespace written between
    // a start tag and the first child would therefore count as a difference.
    Node* const mixed = AddNode(root, "Mixed", "text before children");
    AddAttribute(*mixed, "k", "v");
    AddNode(*mixed, "Child", "c");
    AddNode(root, "Empty", "");

    std::string const path = TrevTest::ScratchPath("saved.xml");
    ASSERT_TRUE(document->SaveToFile(path));
    std::string const bytes = TrevTest::ReadBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xff\xfe")); // UTF-16 little-endian with its byte-order mark

    // A missing xmllint fails the test, whereas the malformed-input test below only prints a
    // notice when xmlwf is missing.
    if (TrevTest::HaveTool("xmllint"))
    {
        TrevTest::CommandResult const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
        EXPECT_EQ(lint.status, 0) << lint.output;
    }
    else
        ADD_FAILURE() << "xmllint (libxml2-utils) is missing; scripts/setup installs it";

    std::string ours;
    // Dumps the tree still in memory, not a reloaded one, so our own loader has no part in this
    // check.
    Dump(root, 0, ours);
    // The file is UTF-16, but the script encodes the parsed strings as UTF-8 before printing,
    // which makes them comparable with the bytes Hex sees.
    TrevTest::CommandResult const theirs = Python("built", path);
    ASSERT_EQ(theirs.status, 0) << theirs.output;
    EXPECT_EQ(ours, theirs.output);
}

TEST_F(XMLToolsTest, MalformedFixturesAreRefusedByUsXmlwfAndElementTree)
{
    // The \xff\xfe entry has those bytes inside the element, where they are invalid UTF-8 and not
    // a byte-order mark.
    std::vector<std::string> const malformed = {
        "",
        "<a>",
        "<a></b>",
        "<a/><b/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a x=1/>",
        "<a>&undefined;</a>",
        "<a>\xff\xfe</a>",
        "just text",
        "<a><b></a></b>",
        "<1a/>",
    };
    bool const haveXmlwf = TrevTest::HaveTool("xmlwf");
    if (!haveXmlwf)
        std::printf("xmlwf (Debian expat) is missing: checked against ElementTree only\n");
    int index = 0;
    for (std::string const& text : malformed)
    {
        std::string const path = TrevTest::ScratchPath("bad" + std::to_string(index++) + ".xml");
        TrevTest::WriteBytes(path, text);
        // Refusal has to arrive as this exception type; returning null or throwing an unrelated
        // type fails the test.
        EXPECT_THROW(LoadXMLDocument(path), TrevSDK::FileIO::MSAXError::MParse) << text;
        // ElementTree raises a parse error that the script doesn't catch, so Python exits with a
        // nonzero status.
        EXPECT_NE(Python("sorted", path).status, 0) << text;
        if (haveXmlwf)
        {
            // xmlwf prints nothing for a well-formed file and names the fault otherwise.
            TrevTest::CommandResult const wf = TrevTest::RunTool("xmlwf '" + path + "'");
            EXPECT_NE(wf.output, "") << text;
        }
    }
}

} // namespace
