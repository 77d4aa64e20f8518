// The element queries that view the reader's own text instead of copying it.

#include "SAXTestSupport.h"

#include "fileio/sax/SAXReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Log = std::vector<std::string>;

/// Logs every element it is offered as its viewed parents, text and attributes, and checks each
/// view against the copy the same query gives.
struct ViewProbe : ISAXPersist
{
    Log log;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        std::string line = tag + ":";
        // Level 0 is the element itself. The document nests three deep, so level 3 is always empty
        // and checks the answer past the root; level -1 must be empty too.
        for (int level = 0; level < 4; ++level)
        {
            EXPECT_EQ(reader._ParentTagView(level), reader.GetParentTag(level)) << tag << " " << level;
            line += std::string(reader._ParentTagView(level)) + (level < 3 ? "/" : "");
        }
        EXPECT_EQ(reader._ParentTagView(-1), "");
        EXPECT_EQ(reader._CurrentDataView(), reader._GetCurrentData()) << tag;
        // Copied into the line because a view refers to the reader's text, while the log is read
        // after the parse.
        line += " [" + std::string(reader._CurrentDataView()) + "]";
        for (char const* name : {"a", "b", "missing"})
        {
            EXPECT_EQ(reader._AttributeView(name), reader._GetAttribute(name)) << tag << " " << name;
            // A missing attribute reads as an empty view and adds nothing to the line.
            if (!reader._AttributeView(name).empty())
                line += std::string(" ") + name + "=" + std::string(reader._AttributeView(name));
        }
        std::string copied;
        reader.ReadValue(copied);
        EXPECT_EQ(copied, reader._CurrentDataView()) << tag;
        log.push_back(line);
        return true;
    }
    void HandleEndTag(std::string const& tag) override { log.push_back("end " + tag); }
};

// Names at one depth grow past and shrink below the short-string size from element to element.
std::string const kDocument =
    "<root><averyveryverylongelementname a=\"1\" b=\"two\">text one</averyveryverylongelementname>"
    "<x a=\"3\"><y>2</y><averyveryverylongelementname2 b=\"a much longer attribute value than sixteen\">t"
    "</averyveryverylongelementname2></x><z/></root>";

// Each line holds four parent levels joined by three slashes, then the text and attributes. For y
// the levels are y, x, root and an empty one, giving y/x/root/ and then [2]. The x line has empty
// brackets because its children's text is not its own.
Log const kExpected{
    "root:root/// []",
    "averyveryverylongelementname:averyveryverylongelementname/root// [text one] a=1 b=two",
    "end averyveryverylongelementname",
    "x:x/root// [] a=3",
    "y:y/x/root/ [2]",
    "end y",
    "averyveryverylongelementname2:averyveryverylongelementname2/x/root/ [t] b=a much longer attribute value "
    "than sixteen",
    "end averyveryverylongelementname2",
    "end x",
    "z:z/root// []",
    "end z",
    "end root",
};

// Runs one document through two entry points, the test reader fed from memory and SAXReader fed
// from a file, and holds both to the same list. The trace label tells which run failed.
TEST(ElementViews, EqualTheCopiesOnTheCoreAndThroughTheReaderFront)
{
    {
        SCOPED_TRACE("core");
        ViewProbe probe;
        SAXTest::TestSAXReader reader;
        reader.ParseText(kDocument, &probe);
        EXPECT_EQ(probe.log, kExpected);
    }
    {
        SCOPED_TRACE("front");
        std::string const path = SAXTest::TempPath("element_views.xml");
        SAXTest::WriteFile(path, kDocument);
        ViewProbe probe;
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(path.c_str(), &probe);
        std::remove(path.c_str());
        EXPECT_EQ(probe.log, kExpected);
    }
}

} // namespace
