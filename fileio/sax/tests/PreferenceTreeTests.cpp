// The preference tree: loading over existing items, unknown elements,
// collections and composites, saving as UTF-16 in name order.

#include "fileio/sax/PreferenceTree.h"

#include "fileio/sax/MXMLWriter.h"
#include "fileio/sax/SAXWriter.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using SAXTest::ReadFile;
using SAXTest::TempPath;
using SAXTest::WriteFile;

// A text leaf, as an application writes one.
class TextElement : public CPreferenceElementSimpleBase
{
public:
    // In the initialiser the inner value is the parameter, which hides the member of the same
    // name.
    TextElement(std::string name, std::string value)
        : CPreferenceElementSimpleBase(std::move(name)), value(std::move(value))
    {
    }
    // Serves the save to a file path, while the overload below serves the save into an element
    // stream. Both must write the same element for the two outputs to agree.
    bool Save(TrevSAX::MXMLWriterBase& writer) override
    {
        return writer.WriteTaggedCharacterData(m_name.c_str(), value);
    }
    bool Save(MSAXWriter& writer) override { return writer.WriteValue(m_name.c_str(), value); }
    // Replaces the value instead of adding to it, and counts the calls so that a test can tell an
    // untouched leaf from one loaded with the same text.
    bool Load(char const* text) override
    {
        value = text;
        ++loads;
        return true;
    }
    void Dump(int& depth) override { dumped_at = depth; }

    std::string value;
    int loads = 0;
    int dumped_at = -1;
};

// Keeps its items in two lists: owned holds them, and the base's m_items points to them in the
// same order.
class TextCollection : public CPreferenceElementCollection
{
public:
    using CPreferenceElementCollection::CPreferenceElementCollection;
    // Both lists must grow together. The item lives on the heap, so its address stays valid when
    // owned grows.
    CPreferenceItem* CreateItem() override
    {
        owned.push_back(std::make_unique<TextElement>("Item", ""));
        m_items.push_back(owned.back().get());
        return owned.back().get();
    }
    // Counts load starts, which should be one per load however many items follow.
    void OnStartXmlParsing() override { ++starts; }

    std::vector<std::unique_ptr<TextElement>> owned;
    int starts = 0;
};

// The maps hold plain pointers to the members beside them, so a Tree must stay in place while it
// is used; a copy's maps would point into the original.
struct Tree
{
    CPreferenceRoot root{"Preferences"};
    CPreferenceChapter a{"a"};
    CPreferenceChapter b{"b"};
    TextElement c{"c", "3"};
    TextElement d{"d", "4"};
    TextElement inner{"inner", "x"};
    TextCollection recent{"Recent"};
    CPreferenceElementComposite window{"Window"};
    TextElement width{"Width", "640"};
    TextElement height{"Height", "480"};

    Tree()
    {
        // Names are registered out of order, b before a, d before c and Width before Height, so a
        // save in name order cannot come from the order of insertion.
        root.m_chapters["b"] = &b;
        root.m_chapters["a"] = &a;
        root.m_elements["d"] = &d;
        root.m_elements["c"] = &c;
        a.m_elements["inner"] = &inner;
        b.m_elements["Recent"] = &recent;
        b.m_elements["Window"] = &window;
        window.m_elements["Width"] = &width;
        window.m_elements["Height"] = &height;
    }
};

TEST(PreferenceTree, SavesChaptersThenElementsInNameOrderAsUtf16)
{
    Tree tree;
    std::string const path = TempPath("prefs.xml");
    ASSERT_TRUE(tree.root.Save(path.c_str()));
    std::string const bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16, which iconv also uses to pick the byte
    // order.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::string const utf8 = TempPath("prefs8.xml");
    ASSERT_EQ(SAXTest::Run("iconv -f UTF-16 -t UTF-8 " + path + " > " + utf8), 0);
    std::string const text = ReadFile(utf8);
    // Chapters a and b come before the elements c and d, though all four belong to the root. An
    // empty collection still writes its element.
    EXPECT_NE(text.find("<Preferences><a><inner>x</inner></a><b><Recent></Recent><Window><Height>480</Height>"
                        "<Width>640</Width></Window></b><c>3</c><d>4</d></Preferences>"),
              std::string::npos)
        << text;
    // A folder that does not exist gives false, not an exception.
    EXPECT_FALSE(tree.root.Save("/nonexistent-folder/prefs.xml"));
    std::remove(path.c_str());
    std::remove(utf8.c_str());
}

TEST(PreferenceTree, LoadsOverExistingItemsAndRoundTrips)
{
    Tree written;
    written.c.value = "thirty";
    written.width.value = "1024";
    std::string const path = TempPath("prefs_rt.xml");
    ASSERT_TRUE(written.root.Save(path.c_str()));
    // A new tree holds 3 and 640, so thirty and 1024 can only have come from the file.
    Tree read;
    ASSERT_TRUE(read.root.Load(path.c_str()));
    EXPECT_EQ(read.c.value, "thirty");
    EXPECT_EQ(read.width.value, "1024");
    EXPECT_EQ(read.height.value, "480");
    // Each item put on the stack during the load has been taken off again.
    EXPECT_TRUE(read.root.GetLoadStack().empty());
    std::remove(path.c_str());
}

TEST(PreferenceTree, UnknownElementsCollectionsAndNestedLeaves)
{
    std::string const path = TempPath("prefs_odd.xml");
    // The root's name is not checked, and an unknown element is passed through: the c inside
    // Unknown still reaches the root's c. For d, the text before the nested child is dropped and 3
    // remains.
    WriteFile(path, "<?xml version=\"1.0\"?><Other><Unknown><c>7</c></Unknown>"
                    "<d>1<nested>2</nested>3</d>"
                    "<b><Recent><Item>one</Item><Item>two</Item><Item>three</Item></Recent></b></Other>");
    Tree tree;
    EXPECT_TRUE(tree.root.Load(path.c_str()));
    EXPECT_EQ(tree.c.value, "7");
    EXPECT_EQ(tree.d.value, "3");
    EXPECT_EQ(tree.recent.starts, 1);
    ASSERT_EQ(tree.recent.owned.size(), 3u);
    EXPECT_EQ(tree.recent.owned[2]->value, "three");
    std::remove(path.c_str());
}

// The text between elements of an indented file is no part of the next leaf's value.
TEST(PreferenceTree, IndentedFileLoadsEachLeafsOwnText)
{
    std::string const path = TempPath("prefs_indented.xml");
    WriteFile(path, "<?xml version=\"1.0\"?>\n<Preferences>\n  <b>\n    <Window>\n"
                    "      <Width>800</Width>\n    </Window>\n  </b>\n  <c>7</c>\n</Preferences>\n");
    Tree tree;
    EXPECT_TRUE(tree.root.Load(path.c_str()));
    // The line break and indent after the end of b come just before c, so they would show here if
    // they were kept.
    EXPECT_EQ(tree.c.value, "7");
    EXPECT_EQ(tree.width.value, "800");
    std::remove(path.c_str());
}

TEST(PreferenceTree, MissingOrMalformedFiles)
{
    Tree tree;
    EXPECT_FALSE(tree.root.Load(TempPath("prefs_missing.xml").c_str()));
    // A file that is missing touches no leaf.
    EXPECT_EQ(tree.c.loads, 0);
    std::string const path = TempPath("prefs_bad.xml");
    WriteFile(path, "<Preferences><c>5</c><d>");
    EXPECT_FALSE(tree.root.Load(path.c_str()));
    // The error comes at the unclosed d, after c was loaded. Nothing is rolled back, so false does
    // not mean that the tree is unchanged.
    EXPECT_EQ(tree.c.value, "5");
    std::remove(path.c_str());
}

// An element whose save fails, after it wrote its element.
class FailingElement : public TextElement
{
public:
    using TextElement::TextElement;
    bool Save(TrevSAX::MXMLWriterBase& writer) override
    {
        TextElement::Save(writer);
        return false;
    }
};

// A save that fails on the way reports false and leaves the file that was there.
TEST(PreferenceTree, AFailedSaveKeepsTheOldFile)
{
    std::string const path = TempPath("kept.xml");
    WriteFile(path, "old preferences");
    Tree tree;
    FailingElement bad{"e", "1"};
    // The name e sorts after c and d, so the failure comes when the rest of the tree is already
    // written.
    tree.root.m_elements["e"] = &bad;
    EXPECT_FALSE(tree.root.Save(path.c_str()));
    EXPECT_EQ(ReadFile(path), "old preferences");
    std::remove(path.c_str());
}

TEST(PreferenceTree, SavesIntoAnElementStreamInTheFileOrder)
{
    Tree tree;
    tree.recent.CreateItem();
    tree.recent.owned.back()->value = "one";
    tree.recent.CreateItem();
    tree.recent.owned.back()->value = "two";
    std::string const path = TempPath("prefs_stream.xml");
    {
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
        EXPECT_TRUE(tree.root.Save(writer));
        ASSERT_TRUE(writer.Close());
    }
    std::string const text = ReadFile(path);
    // The project tag is left at its default, so the tree sits inside a project element and the
    // test searches for the inner text.
    EXPECT_NE(
        text.find(
            "<Preferences><a><inner>x</inner></a><b><Recent><Item>one</Item><Item>two</Item></Recent>"
            "<Window><Height>480</Height><Width>640</Width></Window></b><c>3</c><d>4</d></Preferences>"),
        std::string::npos)
        << text;
    std::remove(path.c_str());
}

TEST(PreferenceTree, DumpWalksWithDepth)
{
    Tree tree;
    tree.recent.CreateItem();
    tree.root.Dump();
    // The root's own elements are at depth 1, and each chapter, composite or collection on the way
    // adds one: Width lies under b and Window, which makes 3.
    EXPECT_EQ(tree.c.dumped_at, 1);
    EXPECT_EQ(tree.inner.dumped_at, 2);
    EXPECT_EQ(tree.width.dumped_at, 3);
    EXPECT_EQ(tree.recent.owned.back()->dumped_at, 3);
}

} // namespace

namespace
{
// A collection is saved with its items in their order and loaded back into new items in that order;
// the structural items take no text of their own, and a folder is not a file to load.
TEST(PreferenceTree, CollectionItemsRoundTripInOrder)
{
    Tree written;
    // The names are not in alphabetical order, so sorted items would fail the checks below.
    for (char const* name : {"zeta", "alpha", "mid"})
        written.recent.CreateItem()->Load(name);
    std::string const path = TempPath("prefs_items.xml");
    ASSERT_TRUE(written.root.Save(path.c_str()));
    Tree read;
    ASSERT_TRUE(read.root.Load(path.c_str()));
    EXPECT_EQ(read.recent.starts, 1);
    ASSERT_EQ(read.recent.owned.size(), 3u);
    EXPECT_EQ(read.recent.owned[0]->value, "zeta");
    EXPECT_EQ(read.recent.owned[1]->value, "alpha");
    EXPECT_EQ(read.recent.owned[2]->value, "mid");
    EXPECT_TRUE(read.root.GetLoadStack().empty());

    // Collections and composites accept text and ignore it, while a chapter refuses it.
    EXPECT_TRUE(read.recent.Load("x"));
    EXPECT_TRUE(read.window.Load("x"));
    EXPECT_FALSE(read.a.Load("x"));
    // The direct Load above made no new item.
    EXPECT_EQ(read.recent.owned.size(), 3u);
    EXPECT_FALSE(read.root.Load(TREV_TEST_BINARY_DIR)) << "a folder";
    EXPECT_FALSE(read.root.Load(nullptr));
    std::remove(path.c_str());
}
} // namespace
