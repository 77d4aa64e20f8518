/*
 * Loads trees from byte buffers and files, builds others by hand, and checks lookups, edits and
 * saving on them. Saved documents are checked by loading them again or by looking at the file's
 * bytes and mode. The failure cases also check what must stay untouched: the target file, its
 * folder and the caller's output value.
 */
#include "server/xml/XMLDocument.h"

#include "fileio/sax/MSAXError.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Node = IXMLDocument::Node;
using MParse = TrevSDK::FileIO::MSAXError::MParse;

std::vector<unsigned char> Bytes(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Joins the attributes in stored order, so one string comparison covers names, values and order.
std::string Attributes(Node const& node)
{
    std::string text;
    for (auto const& attribute : node.attributes)
        text += attribute.name + "=" + attribute.value + ";";
    return text;
}

TEST(XMLDocumentTest, LoadBuildsEveryElementWithLeafTextsAndSortedAttributes)
{
    auto const document = LoadXMLDocument(Bytes(R"(<r z="1" b="2">head<a>x</a><b k="v"><c/></b>tail</r>)"));
    ASSERT_NE(document, nullptr);
    Node* const root = document->GetDocumentRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "r");
    // "head" and "tail" are dropped because the element has children; the leaf below keeps its
    // "x".
    EXPECT_EQ(root->value, "");
    EXPECT_EQ(Attributes(*root), "b=2;z=1;");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->value, "x");
    EXPECT_EQ(root->children[1]->children.at(0)->name, "c");
}

TEST(XMLDocumentTest, LoadRefusesMissingMalformedAndTooDeepInput)
{
    EXPECT_EQ(LoadXMLDocument(TrevTest::ScratchPath("missing.xml")), nullptr);
    EXPECT_THROW(LoadXMLDocument(Bytes("<r><a></r>")), MParse);
    // An empty buffer is not an error: the document exists but has no root, unlike the missing
    // file above, which gives no document.
    auto const empty = LoadXMLDocument(std::vector<unsigned char>());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetDocumentRoot(), nullptr);

    auto const nested = [](std::size_t depth)
    {
        std::string xml;
        for (std::size_t i = 0; i < depth; ++i)
            xml += "<e>";
        for (std::size_t i = 0; i < depth; ++i)
            xml += "</e>";
        return Bytes(xml);
    };
    // The limit is inclusive: 1000 nested elements load and 1001 throw. The far deeper input is
    // refused at the same level, before the rest of its tree is built.
    EXPECT_NE(LoadXMLDocument(nested(kMaxXMLDocumentDepth)), nullptr);
    EXPECT_THROW(LoadXMLDocument(nested(kMaxXMLDocumentDepth + 1)), MParse);
    EXPECT_THROW(LoadXMLDocument(nested(200000)), MParse);
}

TEST(XMLDocumentTest, LookupsAndEdits)
{
    auto const document = CreateEmptyXMLDocument();
    EXPECT_EQ(document->GetDocumentRoot(), nullptr);
    document->SetDocumentRoot(std::make_unique<Node>("root"));
    Node& root = *document->GetDocumentRoot();
    AddNode(root, "item", "first");
    Node* const second = AddNode(root, "item", "second");
    // AddAttribute accepts the repeated name, and the lookup further down must find the earlier
    // value, "2".
    AddAttribute(*second, "id", "2");
    AddAttribute(*second, "id", "3");
    AddValueList(root, "value", {"a", "b"});

    EXPECT_EQ(GetFirstChildElement(root, "item")->value, "first");
    EXPECT_EQ(GetFirstChildElement(root, "Item"), nullptr);
    // Only the first child of the name is looked at, though the second carries the attribute.
    EXPECT_EQ(GetFirstChildElementWithAttribute(root, "item", Node::Attribute("id", "2")), nullptr);
    AddAttribute(*GetFirstChildElement(root, "item"), "id", "1");
    EXPECT_EQ(GetFirstChildElementWithAttribute(root, "item", Node::Attribute("id", "1"))->value, "first");
    // The attribute must match in its value too, not only in its name.
    EXPECT_EQ(GetFirstChildElementWithAttribute(root, "item", Node::Attribute("id", "2")), nullptr);
    EXPECT_EQ(GetFirstChildElementWithAttribute(root, "none", Node::Attribute("id", "1")), nullptr);

    std::string value = "unchanged";
    EXPECT_TRUE(GetAttributeValue(*second, "id", value));
    EXPECT_EQ(value, "2");
    value = "unchanged";
    EXPECT_FALSE(GetAttributeValue(*second, "other", value));
    EXPECT_EQ(value, "unchanged");

    // Two items and two values make four children, in the order they were added, so index 3 is the
    // second value.
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[3]->name + root.children[3]->value, "valueb");
    RemoveAllChildren(root);
    EXPECT_TRUE(root.children.empty());
}

TEST(XMLDocumentTest, ALoadedElementWithTextKeepsItsAttributesOnSave)
{
    // The element carries both text and an attribute, which reach the node by separate ways: the
    // text during HandleTag, the attribute after it.
    auto const document = LoadXMLDocument(Bytes(R"(<r><a x="1">t</a></r>)"));
    std::string const path = TrevTest::ScratchPath("saved.xml");
    ASSERT_TRUE(document->SaveToFile(path));
    auto const again = LoadXMLDocument(path);
    ASSERT_NE(again, nullptr);
    Node const& a = *again->GetDocumentRoot()->children.at(0);
    EXPECT_EQ(a.value, "t");
    EXPECT_EQ(Attributes(a), "x=1;");
}

TEST(XMLDocumentTest, FailedSavesLeaveTheTargetAsItWas)
{
    std::string const path = TrevTest::ScratchPath("kept.xml");
    TrevTest::WriteBytes(path, "<old/>");
    EXPECT_FALSE(CreateEmptyXMLDocument()->SaveToFile(path)); // no root

    auto const document = CreateEmptyXMLDocument();
    // XML 1.0 cannot carry the character 1, so the writer throws and SaveXMLTree turns that into
    // false. The space after \x01 is needed, as the following "c" would otherwise be read as a hex
    // digit of the escape.
    document->SetDocumentRoot(std::make_unique<Node>("r", std::string("bad \x01 char")));
    EXPECT_FALSE(document->SaveToFile(path));
    EXPECT_EQ(TrevTest::ReadBytes(path), "<old/>");

    document->SetDocumentRoot(std::make_unique<Node>("r"));
    // The temporary file goes into the target's folder, so without that folder the save fails
    // before anything is written.
    EXPECT_FALSE(document->SaveToFile(TrevTest::ScratchPath("no-such-folder") + "/x.xml"));

    // Nothing is left beside the target.
    std::string const listing = TrevTest::CommandOutput("ls '" + path + "'.* 2>/dev/null");
    // Temporary names are the target plus a dot and six characters, which this pattern matches
    // while leaving out the target itself. Without a match ls complains on stderr only, so the
    // listing is empty.
    EXPECT_EQ(listing, "");
}

TEST(XMLDocumentTest, ASaveKeepsTheModeOfTheFileItReplaces)
{
    std::string const path = TrevTest::ScratchPath("mode.xml");
    TrevTest::WriteBytes(path, "<old/>");
    // 0640 differs from the 0600 that mkstemp gives and from the 0644 of a new file, so losing the
    // old mode in either way would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto const document = CreateEmptyXMLDocument();
    document->SetDocumentRoot(std::make_unique<Node>("r"));
    ASSERT_TRUE(document->SaveToFile(path));
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(XMLDocumentTest, ANewFileIsSavedReadableByEveryoneAndWritableByItsOwner)
{
    std::string const path = TrevTest::ScratchPath("new.xml");
    auto const document = CreateEmptyXMLDocument();
    document->SetDocumentRoot(std::make_unique<Node>("r"));
    ASSERT_TRUE(document->SaveToFile(path));
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // SaveXMLTree sets the mode with fchmod, which ignores the umask, so the exact value can be
    // expected.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(XMLDocumentTest, VeryDeepTreesAreSavedAndFreedWithoutRecursion)
{
    auto const document = CreateEmptyXMLDocument();
    document->SetDocumentRoot(std::make_unique<Node>("e"));
    Node* node = document->GetDocumentRoot();
    // AddNode does not check kMaxXMLDocumentDepth, which holds for loading only, so a tree this
    // deep can be built by hand. Saving it exercises the explicit stack of the writer, and the end
    // of the test the worklist in the node destructor; one call frame per level could exhaust the
    // stack in either.
    for (int i = 0; i < 300000; ++i)
        node = AddNode(*node, "e", "");
    EXPECT_TRUE(document->SaveToFile(TrevTest::ScratchPath("deep.xml")));
}

} // namespace
