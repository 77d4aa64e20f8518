/*
 * Checks the XML writer byte by byte, mostly with StringXMLWriter, which collects the output in
 * memory and can be given a limited size to force failures. A start tag stays open until the next
 * fragment, so the ">" in an expected string often belongs to the call after the tag. A failed
 * write is remembered: HasFailed turns true and Close returns false even if later calls succeed.
 * Some tests send the same content through two calls into two writers and compare bytes, results
 * and failure state. Others let iconv or xmllint read the result as an independent judge.
 */
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLWriter.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

using SAXTest::StringXMLWriter;
using TrevSAX::eXMLEncodingUTF16;
using TrevSAX::eXMLEncodingUTF8;
using TrevSAX::MXMLWriterBase;

namespace
{

// The blank before "?>" is part of what the writer puts out, and the comparisons are exact.
std::string const kHeader8 = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

/// An encryptor that needs the whole text and reverses it.
class ReversingEncryptor : public TrevSDK::FileIO::Encryption::ISAXEncryptor
{
public:
    bool DoesCompressBuffer() const override { return true; }
    // This answer makes the writer hold everything back until Close.
    bool DoesNeedFullBuffer() const override { return true; }
    // The overload that works in place refuses, so a writer that took this way would fail instead
    // of passing unnoticed.
    bool EncryptBuffer(unsigned char*, std::size_t) override { return false; }
    bool EncryptBuffer(std::string& out, std::string const& in) override
    {
        // Reversal shows whether the text came in one call: reversing it piece by piece would
        // leave the pieces in their old order.
        out.assign(in.rbegin(), in.rend());
        return true;
    }
    int GetCompressionLevel() const override { return 0; }
    bool WriteSettings(char const*) override { return true; }
    std::vector<unsigned char> WriteSettings() override { return {7, 0, 0, 0}; }
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetLevel() const override
    {
        return TrevSDK::FileIO::Encryption::eEncryptionAES256GCM;
    }
};

} // namespace

TEST(MXMLWriter, ElementFragments)
{
    StringXMLWriter xml(eXMLEncodingUTF8);
    ASSERT_TRUE(xml.WriteXMLHeader());
    EXPECT_TRUE(xml.WriteStartTag("r"));
    EXPECT_TRUE(xml.WriteStartTag("a"));
    EXPECT_TRUE(xml.WriteEndTag("a"));
    EXPECT_TRUE(xml.WriteStartTag("a"));
    EXPECT_TRUE(xml.WriteAttribute("k", "x<y"));
    EXPECT_TRUE(xml.WriteCharacterData("1&2"));
    EXPECT_TRUE(xml.WriteEndTag("a"));
    EXPECT_TRUE(xml.WriteTaggedCharacterData("t", "\"q\" 'a' >"));
    EXPECT_TRUE(xml.WriteComment("c"));
    EXPECT_TRUE(xml.WriteDirect("<raw/>"));
    EXPECT_TRUE(xml.WriteEndTag("r"));
    EXPECT_TRUE(xml.Close());
    // The empty element is written as a pair of tags, not shortened. In text the double quote is
    // escaped and the apostrophe is not, and the string given to WriteDirect goes out untouched.
    EXPECT_EQ(xml.m_output, kHeader8 + "<r><a></a><a k=\"x&lt;y\">1&amp;2</a><t>&quot;q&quot; 'a' &gt;</t>"
                                       "<!--c--><raw/></r>");
}

TEST(MXMLWriter, ControlCharacters)
{
    using TrevSDK::FileIO::MSAXError::MInvalidXMLChar;
    StringXMLWriter xml(eXMLEncodingUTF8);
    xml.WriteStartTag("a");
    EXPECT_TRUE(xml.WriteCharacterData("\t\n\r"));
    // The exception comes before anything is written: in the output below, the text of the next
    // successful call follows the carriage return directly.
    EXPECT_THROW(xml.WriteCharacterData(std::string("x\x01y")), MInvalidXMLChar);
    EXPECT_THROW(xml.WriteCharacterData("\xEF\xBF\xBE"), MInvalidXMLChar); // U+FFFE
    xml.SubstituteInvalidXMLChars('?');
    EXPECT_TRUE(xml.WriteCharacterData(std::string("x\x01y\x1F\xEF\xBF\xBF")));
    // The text has already closed the start tag, so the attribute lands in the content. Keeping
    // the calls in order is up to the caller; only the substitution matters here.
    EXPECT_TRUE(xml.WriteAttribute("k", "\x02"));
    xml.WriteEndTag("a");
    EXPECT_EQ(xml.m_output, "<a>\t\n\rx?y?? k=\"?\"</a>");
    // The substitute must itself be a valid XML character, or it would bring back what it is meant
    // to remove.
    EXPECT_THROW(xml.SubstituteInvalidXMLChars(0), MInvalidXMLChar);
    EXPECT_THROW(xml.SubstituteInvalidXMLChars(0x01), MInvalidXMLChar);
    try
    {
        xml.SubstituteInvalidXMLChars(0xFFFE);
        FAIL() << "no exception";
    }
    catch (MInvalidXMLChar const& error)
    {
        EXPECT_EQ(error.GetCode(), 820u);
        EXPECT_EQ(error.GetText(), "Invalid XML char in string ");
    }
}

TEST(MXMLWriter, ValidXMLCharTable)
{
    // The values sit on both sides of the borders between allowed and forbidden ranges, such as
    // 0xD7FF and 0xD800 around the start of the surrogates, so a border off by one is noticed.
    struct
    {
        char32_t c;
        bool valid;
    } const cases[] = {{0x00, false},    {0x01, false},   {0x09, true},    {0x0A, true},    {0x0D, true},
                       {0x1F, false},    {0x20, true},    {0xD7FF, true},  {0xD800, false}, {0xDFFF, false},
                       {0xE000, true},   {0xFFFD, true},  {0xFFFE, false}, {0xFFFF, false}, {0x10000, true},
                       {0x10FFFF, true}, {0x110000, true}};
    for (auto const& c : cases)
        EXPECT_EQ(MXMLWriterBase::IsValidXMLChar(c.c), c.valid) << std::hex << static_cast<unsigned>(c.c);
    // The first unit must lie in 0xD800 to 0xDBFF and the second in 0xDC00 to 0xDFFF. The two
    // accepted pairs are the corners of these ranges; each refused pair has one unit just outside.
    EXPECT_TRUE(MXMLWriterBase::IsValidUTF16SurrogatePair(0xD800, 0xDC00));
    EXPECT_TRUE(MXMLWriterBase::IsValidUTF16SurrogatePair(0xDBFF, 0xDFFF));
    EXPECT_FALSE(MXMLWriterBase::IsValidUTF16SurrogatePair(0xDC00, 0xDC00));
    EXPECT_FALSE(MXMLWriterBase::IsValidUTF16SurrogatePair(0xD800, 0xE000));
}

TEST(MXMLWriter, Utf16OutputHasByteOrderMarkAndLittleEndianUnits)
{
    StringXMLWriter xml(eXMLEncodingUTF16);
    ASSERT_TRUE(xml.WriteXMLHeader());
    // The emoji lies beyond the 16-bit range, so its four UTF-8 bytes must become a surrogate
    // pair, 0xD83D 0xDE00.
    xml.WriteTaggedCharacterData("a", "\xC3\xA9\xF0\x9F\x98\x80"); // e-acute and an emoji
    ASSERT_TRUE(xml.Close());
    std::string const& out = xml.m_output;
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(out[1]), 0xFE);
    EXPECT_EQ(out[2], '<');
    EXPECT_EQ(out[3], '\0');

    // iconv, which nobody here wrote, converts it back to the UTF-8 document.
    std::string const path = SAXTest::TempPath("utf16.xml");
    // The two bytes of the byte order mark are cut off because a conversion from UTF-16LE, with
    // the order named, would keep the mark as a character at the front of the result.
    SAXTest::WriteFile(path, out.substr(2));
    std::string converted;
    ASSERT_EQ(SAXTest::Run("iconv -f UTF-16LE -t UTF-8 " + path, &converted), 0) << converted;
    EXPECT_EQ(converted, "<?xml version=\"1.0\" encoding=\"UTF-16\" ?><a>\xC3\xA9\xF0\x9F\x98\x80</a>");
    std::remove(path.c_str());
}

TEST(MXMLWriter, InvalidTextFailsInsteadOfBeingDroppedOrCopied)
{
    for (auto encoding : {eXMLEncodingUTF8, eXMLEncodingUTF16})
    {
        StringXMLWriter xml(encoding);
        xml.WriteStartTag("a");
        // The start tag is still open here. The size must not change at all, so the failing text
        // may not even write the ">" that closes it.
        std::size_t const before = xml.m_output.size();
        // The literal is split because "bad" consists of hexadecimal digits, which would otherwise
        // be read as part of the escape before them.
        EXPECT_FALSE(xml.WriteCharacterData("ok\xFF\xFE"
                                            "bad"))
            << encoding;
        EXPECT_EQ(xml.m_output.size(), before);
        EXPECT_TRUE(xml.HasFailed());
        EXPECT_FALSE(xml.Close());
    }
    // A value that is neither of the two encodings: text cannot be converted and fails, while an
    // empty fragment has nothing to convert.
    StringXMLWriter unknown(static_cast<TrevSAX::EXMLEncoding>(5));
    EXPECT_FALSE(unknown.WriteStartTag("a"));
    EXPECT_TRUE(unknown.WriteDirect("")); // an empty fragment writes nothing and succeeds
}

TEST(MXMLWriter, SinkFailureIsReportedByTheOperationAndByClose)
{
    // The sink takes ten bytes: "<a" fits, the text of 29 characters does not, and the short end
    // tag fits again. Its success does not clear the earlier failure, which Close still reports.
    StringXMLWriter xml(eXMLEncodingUTF8, 10);
    EXPECT_TRUE(xml.WriteStartTag("a"));
    EXPECT_FALSE(xml.WriteCharacterData("a long text that does not fit"));
    EXPECT_TRUE(xml.WriteEndTag("a"));
    EXPECT_FALSE(xml.Close());
}

TEST(MXMLWriter, FullBufferEncryptorWritesOnlyAtClose)
{
    StringXMLWriter xml(std::make_shared<ReversingEncryptor>(), eXMLEncodingUTF8);
    xml.WriteXMLHeader();
    xml.WriteTaggedCharacterData("a", "b");
    EXPECT_TRUE(xml.m_output.empty());
    EXPECT_TRUE(xml.Close());
    // The expected string is reversed as a whole, header included, since the encryptor sees the
    // entire document at once.
    std::string expected = kHeader8 + "<a>b</a>";
    EXPECT_EQ(xml.m_output, std::string(expected.rbegin(), expected.rend()));
}

TEST(MXMLWriter, FilesAreWellFormedForXmllint)
{
    if (!SAXTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    for (auto encoding : {eXMLEncodingUTF8, eXMLEncodingUTF16})
    {
        std::string const path = SAXTest::TempPath(encoding == eXMLEncodingUTF8 ? "lint8.xml" : "lint16.xml");
        {
            TrevSAX::MXMLWriter xml(encoding);
            ASSERT_TRUE(xml.Open(path.c_str()));
            // The refusal must leave the open file alone, since the calls below go on writing to
            // it.
            EXPECT_FALSE(xml.Open(path.c_str())); // a second Open is refused
            xml.WriteStartTag("trev:ProjectFile");
            // The prefix has to be declared, because the start tag uses it and xmllint reports an
            // undeclared one.
            xml.WriteAttribute("xmlns:trev", "urn:trevalis");
            xml.WriteTaggedCharacterData("t", "<&>\"' \xE2\x82\xAC");
            xml.WriteStartTag("e");
            xml.WriteEndTag("e");
            xml.WriteComment("note");
            xml.WriteEndTag("trev:ProjectFile");
            ASSERT_TRUE(xml.Close());
        }
        std::string output;
        EXPECT_EQ(SAXTest::Run("xmllint --noout " + path, &output), 0) << output;
        std::string canonical;
        // Writing the parsed document out again as UTF-8 lets one expected string serve both
        // encodings. It also turns the writer's escaped quotation mark back into a plain one.
        ASSERT_EQ(SAXTest::Run("xmllint --encode UTF-8 " + path, &canonical), 0);
        EXPECT_NE(canonical.find("<t>&lt;&amp;&gt;\"' \xE2\x82\xAC</t>"), std::string::npos) << canonical;
        std::remove(path.c_str());
    }
}

TEST(MXMLWriter, FileFailures)
{
    TrevSAX::MXMLWriter xml(eXMLEncodingUTF8);
    EXPECT_FALSE(xml.Open(SAXTest::TempPath("missing/dir/x.xml").c_str()));
    // Where it exists, this device accepts being opened but refuses the data for lack of space,
    // which tests a failing disk without filling one.
    if (SAXTest::Run("test -w /dev/full") == 0)
    {
        TrevSAX::MXMLWriter full(eXMLEncodingUTF8);
        ASSERT_TRUE(full.Open("/dev/full")); // buffered: the failure shows at flush
        // The result is not checked, because whether the failure shows here or only at Close
        // depends on how much is buffered.
        full.WriteTaggedCharacterData("a", std::string(1 << 16, 'x'));
        EXPECT_FALSE(full.Close());
    }
}

// A whole element gives the bytes, the result and the failure state of its start tag, text and end tag
// written one after the other, whatever the text, the encoding, the substitution and an open start tag.
TEST(MXMLWriter, WholeElementIsItsThreeFragments)
{
    struct Case
    {
        char const* tag;
        std::string text;
    };
    // The texts cover nothing to escape, every escape, characters beyond ASCII, bytes that are not
    // UTF-8 and characters XML forbids. The last three entries turn to the tag instead, including
    // a null one.
    Case const cases[] = {
        {"v", "12"},
        {"v", ""},
        {"v", "0.10000000000000001"},
        {"v", "a&b<c>\"d\" 'e'"},
        {"v", "e\xC3\xA9 \xF0\x9F\x98\x80"},
        {"v", "ok\xFF\xFE"},
        {"v", "tab\tline\ncr\r"},
        {"v", "bell\x07"},
        {"v", "not\xEF\xBF\xBE"},
        {"\xC3\xA9t", "plain"},
        {"t\xFF", "plain"},
        {nullptr, "plain"},
    };
    for (auto encoding : {eXMLEncodingUTF8, eXMLEncodingUTF16})
        for (bool open : {false, true})
            for (char replacement : {'\0', '?'})
                for (auto const& c : cases)
                {
                    // A null tag needs its own wording, since a std::string must not be built from
                    // a null pointer.
                    SCOPED_TRACE(std::string(c.tag == nullptr ? "(null)" : c.tag) + " " + c.text + " " +
                                 std::to_string(encoding) + (open ? " open" : "") + " " +
                                 std::to_string(int(replacement)));
                    StringXMLWriter whole(encoding);
                    StringXMLWriter parts(encoding);
                    for (StringXMLWriter* xml : {&whole, &parts})
                    {
                        // The zero character stands for no substitution, which leaves the writer
                        // throwing on forbidden characters.
                        if (replacement != '\0')
                            xml->SubstituteInvalidXMLChars(static_cast<char32_t>(replacement));
                        if (open)
                            ASSERT_TRUE(xml->WriteStartTag("r"));
                    }
                    bool wholeThrew = false;
                    bool partsThrew = false;
                    bool wholeOk = false;
                    bool partsOk = false;
                    try
                    {
                        // If the text makes this throw, it must leave the same bytes as the three
                        // calls below, where the start tag is already written and the end tag is
                        // never reached.
                        wholeOk = whole.WriteTextElement(c.tag, c.text);
                    }
                    catch (TrevSDK::FileIO::MSAXError::MInvalidXMLChar const&)
                    {
                        wholeThrew = true;
                    }
                    try
                    {
                        parts.WriteStartTag(c.tag);
                        // Only the text's result is kept and compared with that of the whole
                        // element. A failure in either tag shows through HasFailed below.
                        partsOk = parts.WriteCharacterData(c.text);
                        parts.WriteEndTag(c.tag);
                    }
                    catch (TrevSDK::FileIO::MSAXError::MInvalidXMLChar const&)
                    {
                        partsThrew = true;
                    }
                    EXPECT_EQ(wholeThrew, partsThrew);
                    EXPECT_EQ(wholeOk, partsOk);
                    // A following element sees the same state of the open start tag.
                    EXPECT_EQ(whole.WriteEndTag("r"), parts.WriteEndTag("r"));
                    EXPECT_EQ(whole.m_output, parts.m_output);
                    EXPECT_EQ(whole.HasFailed(), parts.HasFailed());
                }
}

TEST(MXMLWriter, WholeElementReportsASinkFailure)
{
    StringXMLWriter xml(eXMLEncodingUTF8, 10);
    // This element takes eight of the ten bytes. The next one does not fit and must leave nothing
    // behind, not even its start tag, as the final output shows.
    EXPECT_TRUE(xml.WriteTextElement("a", "b"));
    EXPECT_FALSE(xml.WriteTextElement("a", "a long text that does not fit"));
    EXPECT_TRUE(xml.HasFailed());
    EXPECT_FALSE(xml.Close());
    EXPECT_EQ(xml.m_output, "<a>b</a>");

    StringXMLWriter full(std::make_shared<ReversingEncryptor>(), eXMLEncodingUTF8);
    // Success here means only that the text was taken in; the sink gets it at Close.
    EXPECT_TRUE(full.WriteTextElement("a", "b"));
    EXPECT_TRUE(full.m_output.empty());
    EXPECT_TRUE(full.Close());
    EXPECT_EQ(full.m_output, ">a/<b>a<");
}

TEST(MXMLWriter, BytesBeyondAsciiAreCheckedAtEveryPlaceOfAFragment)
{
    // Fragments are looked at eight bytes at a time: a byte that is not ASCII must be seen in every
    // place of a word and of the rest after the last whole word, in each kind of fragment.
    struct Case
    {
        char const* name;
        std::string inserted;
        bool valid;
    };
    Case const cases[] = {
        {"two-byte character", "\xC3\xA9", true},
        {"three-byte character", "\xE2\x82\xAC", true},
        {"lone continuation byte", "\x80", false},
        {"byte never in UTF-8", "\xFF", false},
        {"cut sequence", "\xE2\x82", false},
    };
    enum Kind
    {
        eStartTag,
        eEndTag,
        eAttribute,
        eText
    };
    // Lengths up to 19 give fragments shorter than a word, of one or two whole words, and with a
    // rest of up to seven bytes. The insert goes before, between and after all the letters: for
    // length 19 that is 20 places.
    for (Case const& c : cases)
        for (Kind kind : {eStartTag, eEndTag, eAttribute, eText})
            for (std::size_t length = 1; length <= 19; ++length)
                for (std::size_t at = 0; at <= length; ++at)
                {
                    std::string const plain(length, 'a');
                    std::string const value = plain.substr(0, at) + c.inserted + plain.substr(at);
                    StringXMLWriter xml(eXMLEncodingUTF8);
                    // The start tag left open adds a ">" to the front of each expected string
                    // except the attribute's, which belongs inside the tag.
                    ASSERT_TRUE(xml.WriteStartTag("r"));
                    std::size_t const before = xml.m_output.size();
                    bool ok = false;
                    std::string expected;
                    switch (kind)
                    {
                    case eStartTag:
                        ok = xml.WriteStartTag(value.c_str());
                        // The new start tag stays open in its turn, so no ">" follows the name.
                        expected = "><" + value;
                        break;
                    case eEndTag:
                        ok = xml.WriteEndTag(value.c_str());
                        expected = "></" + value + ">";
                        break;
                    case eAttribute:
                        ok = xml.WriteAttribute("k", value.c_str());
                        expected = " k=\"" + value + "\"";
                        break;
                    case eText:
                        ok = xml.WriteCharacterData(value);
                        expected = ">" + value;
                        break;
                    }
                    SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind) + ", length " +
                                 std::to_string(length) + ", at " + std::to_string(at));
                    EXPECT_EQ(ok, c.valid);
                    // An invalid fragment writes nothing, not even the ">" owed to the open start
                    // tag.
                    EXPECT_EQ(xml.m_output.substr(before), c.valid ? expected : std::string());
                    EXPECT_EQ(xml.HasFailed(), !c.valid);
                }
}

// Markup laid out by the caller gives the bytes and results of the element calls that make it, after an
// open start tag or not, in either encoding; a following end tag sees the same state.
TEST(MXMLWriter, MarkupIsTheElementsItHolds)
{
    struct Attribute
    {
        char const* name;
        char const* value;
    };
    struct Element
    {
        char const* tag;
        std::vector<Attribute> attributes;
    };
    struct Case
    {
        std::string markup;
        std::vector<Element> elements;
        std::size_t room; ///< the sink's size (0: no limit)
    };
    // The invalid byte makes both ways fail. The last markup is 26 characters long, so it overruns
    // a sink of 20 with or without the outer start tag.
    Case const cases[] = {
        {"", {}, 0},
        {"<v x=\"1\" y=\"-2.5000\"></v>", {{"v", {{"x", "1"}, {"y", "-2.5000"}}}}, 0},
        {"<v></v><w a=\"\xC3\xA9\"></w><v b=\"3\"></v>",
         {{"v", {}}, {"w", {{"a", "\xC3\xA9"}}}, {"v", {{"b", "3"}}}},
         0},
        {"<v a=\"\xFF\"></v>", {{"v", {{"a", "\xFF"}}}}, 0},
        {"<v a=\"1\"></v><v a=\"2\"></v>", {{"v", {{"a", "1"}}}, {"v", {{"a", "2"}}}}, 20},
    };
    for (auto encoding : {eXMLEncodingUTF8, eXMLEncodingUTF16})
        for (bool open : {false, true})
            for (auto const& c : cases)
            {
                SCOPED_TRACE(c.markup + " " + std::to_string(encoding) + (open ? " open" : ""));
                // The limit counts bytes, so UTF-16 gets twice as many for the same number of
                // characters: 40 instead of 20. A value of -1 means no limit.
                long const room =
                    c.room == 0 ? -1 : static_cast<long>(c.room) * (encoding == eXMLEncodingUTF16 ? 2 : 1);
                StringXMLWriter whole(encoding, room);
                StringXMLWriter parts(encoding, room);
                if (open)
                {
                    ASSERT_TRUE(whole.WriteStartTag("r"));
                    ASSERT_TRUE(parts.WriteStartTag("r"));
                }
                bool const wholeOk = whole.WriteMarkup(c.markup);
                bool partsOk = true;
                for (Element const& element : c.elements)
                {
                    // The call stands before the "&&", so each fragment is written even after one
                    // has failed; the other way round, the rest would be skipped.
                    partsOk = parts.WriteStartTag(element.tag) && partsOk;
                    for (Attribute const& attribute : element.attributes)
                        partsOk = parts.WriteAttribute(attribute.name, attribute.value) && partsOk;
                    partsOk = parts.WriteEndTag(element.tag) && partsOk;
                }
                EXPECT_EQ(wholeOk, partsOk);
                EXPECT_EQ(whole.HasFailed(), parts.HasFailed());
                if (!partsOk)
                    continue; // what a failed fragment leaves differs with its size
                // Written even where no r was opened, to show whether both writers agree on a
                // start tag still waiting for its ">".
                EXPECT_EQ(whole.WriteEndTag("r"), parts.WriteEndTag("r"));
                EXPECT_EQ(whole.m_output, parts.m_output);
            }
}
