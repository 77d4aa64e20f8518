/*
 * Writes nested elements through scoped tag writers and compares the complete XML text. The typed
 * calls of the writer are then fed back through the reader, so that the number and flag formats
 * are checked from both sides, including missing attributes and text that is not a number.
 */
#include "fileio/sax/MSAXTagWriter.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

namespace
{

enum class Colour
{
    Red,
    Blue
};

// Lets the tag writer take this enum as a value. The operator sits in the enum's own namespace,
// where argument-dependent lookup finds it from inside the template.
MStreamTextOut& operator<<(MStreamTextOut& out, Colour colour)
{
    return out << (colour == Colour::Red ? "red" : "blue");
}

// Member order matters: the writer is constructed from the other two, so they must come before it.
struct Fixture
{
    SAXTest::BlobStore blobs;
    SAXTest::StringXMLWriter xml{TrevSAX::eXMLEncodingUTF8};
    SAXTest::TestSAXWriter writer{xml, blobs};
};

} // namespace

TEST(MSAXTagWriter, ScopesElementsAndTrimsValues)
{
    Fixture f;
    {
        MSAXTagWriter outer(f.writer, "o");
        EXPECT_FALSE(outer.IsValueWritten());
        {
            MSAXTagWriter flag(f.writer, "f");
            EXPECT_TRUE(flag.WriteValue(true));
            EXPECT_TRUE(flag.IsValueWritten());
        }
        {
            MSAXTagWriter text(f.writer, "s");
            text.WriteValue(std::string("  padded  "));
        }
        {
            MSAXTagWriter tuple(f.writer, "t");
            MStreamTextOut out;
            // The stream puts a space after each number, giving "1 2.5 -3 " with a trailing one,
            // which the tag writer trims.
            out << 1 << 2.5 << -3LL;
            tuple.WriteValue(out.str());
        }
        {
            MSAXTagWriter colour(f.writer, "c");
            colour.WriteValue(Colour::Blue);
        }
        {
            MSAXTagWriter number(f.writer, "d");
            // With true, 3 counts decimals and gives 1.000; with false, as in the next block, it
            // counts significant digits and gives 1.00.
            number.WriteValue(1.0, 3, true);
        }
        {
            MSAXTagWriter number(f.writer, "g");
            number.WriteValue(1.0f, 3, false);
        }
        // Destroyed before the outer writer, as locals end in reverse order, so its end tag lands
        // inside the outer element.
        MSAXTagWriter empty(f.writer, "e");
    }
    EXPECT_EQ(f.xml.m_output, "<o><f>true</f><s>padded</s><t>1 2.5 -3</t><c>blue</c><d>1.000</d><g>1.00</g>"
                              "<e></e></o>");
}

TEST(MSAXTagWriter, TypedTemplatesOfReaderAndWriter)
{
    Fixture f;
    {
        MSAXTagWriter element(f.writer, "v");
        // Attributes come before the value, while the start tag is still open. Streamed attribute
        // values keep their trailing space, whereas the element value is trimmed.
        f.writer.WriteAttribute("flag", true);
        f.writer.WriteAttribute("n", 5);
        f.writer.WriteAttribute("name", "x y");
        f.writer.WriteValue(42u);
    }
    EXPECT_TRUE(f.writer.WriteValue("w", 2.5, 2, true));
    EXPECT_EQ(f.xml.m_output, "<v flag=\"true \" n=\"5 \" name=\"x y\">42</v><w>2.50</w>");

    struct Root : ISAXPersist
    {
        bool flag = false;
        int n = 0;
        long l = 7;
        unsigned value = 0;
        double w = 0;
        int abc = 9;
        bool absent = true;
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            if (tag == "v")
            {
                reader.ReadAttribute(flag, "flag");
                reader.ReadAttribute(n, "n");
                absent = reader.ReadAttribute(l, "missing");
                reader.ReadValue(value);
            }
            if (tag == "w")
                reader.ReadValue(w);
            if (tag == "abc")
            {
                // Reading succeeds although the text is not a number, and the 9 is replaced by 0.
                EXPECT_TRUE(reader.ReadValue(abc));
            }
            return true;
        }
    } root;
    SAXTest::TestSAXReader reader;
    // The output holds two top-level elements, so a root is wrapped around them to make it one
    // document.
    reader.ParseText("<r>" + f.xml.m_output + "<abc>abc</abc></r>", &root);
    EXPECT_TRUE(root.flag);
    EXPECT_EQ(root.n, 5);
    EXPECT_FALSE(root.absent);
    EXPECT_EQ(root.l, 7);
    EXPECT_EQ(root.value, 42u);
    EXPECT_EQ(root.w, 2.5);
    EXPECT_EQ(root.abc, 0);
}
