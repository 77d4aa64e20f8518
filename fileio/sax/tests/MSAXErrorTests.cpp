/*
 * Throws each error of the family from a table and checks its code, its text and whether a read or
 * a write handler catches it. Each row is thrown twice, first into a handler for the common base
 * and then into handlers for the two sides. A separate test covers the defaults, the extra members
 * that some errors carry and what survives a copy.
 */
#include "fileio/sax/MSAXError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TrevSDK::FileIO::MSAXError;

namespace
{

struct ErrorCase
{
    char const* name;
    // Holds a function that throws, not an error object. A throw uses the static type of its
    // operand, so an error kept through its base would lose the type the handlers select on.
    std::function<void()> thrower;
    std::uint32_t code;
    char const* text;
    bool is_read; // caught as MGenericRead, else as MGenericWrite
};

class SAXErrorTable : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(SAXErrorTable, CarriesCodeTextAndSide)
{
    ErrorCase const& c = GetParam();
    // Without this flag, a row that throws nothing would pass, since the checks inside the handler
    // would not run.
    bool caught_generic = false;
    try
    {
        c.thrower();
    }
    catch (MGeneric const& error)
    {
        caught_generic = true;
        EXPECT_EQ(error.GetCode(), c.code);
        EXPECT_EQ(error.GetText(), c.text);
    }
    EXPECT_TRUE(caught_generic);

    bool caught_read = false;
    bool caught_write = false;
    try
    {
        // Thrown again because the handler above catches by the common base and so cannot tell
        // which side the error belongs to.
        c.thrower();
    }
    catch (MGenericRead const&)
    {
        caught_read = true;
    }
    catch (MGenericWrite const&)
    {
        caught_write = true;
    }
    // Together the two checks demand that exactly one handler ran, and that it was the one the row
    // names.
    EXPECT_EQ(caught_read, c.is_read);
    EXPECT_EQ(caught_write, !c.is_read);
}

// Codes are not unique: five rows share 526 and differ in text and type, so a caller cannot tell
// them apart by code alone. The file open errors append the file name to their text, while the
// details given to the deflate and inflate errors stay out of it and are checked through members
// further down. The comparison is exact, including the space that ends the invalid character text.
ErrorCase const kErrors[] = {
    {"StopParsing", [] { throw MStopParsing(); }, 524, "", true},
    {"FileOpenRead", [] { throw MFileOpenRead("a.xml"); }, 525, "Failed to open file for reading a.xml",
     true},
    {"FileOpenWrite", [] { throw MFileOpenWrite("b.xml"); }, 526, "Failed to open file for writing b.xml",
     false},
    {"IncrementalSaveNotSupported", [] { throw MIncrementalSaveNotSupported(); }, 526,
     "Current file format doesn't support incremental API", false},
    {"WrongContextForDatabase", [] { throw MWrongContextForDatabase(); }, 526,
     "You should specify context for open database file format", false},
    {"WrongContextForIncrementalSave", [] { throw MWrongContextForIncrementalSave(); }, 526,
     "You should specify context which supports incremental save", false},
    {"WrongContextForSimpleSAXSave", [] { throw MWrongContextForSimpleSAXSave(); }, 526,
     "Incorrect SAX context for simple save", false},
    {"NotATrevProjectFile", [] { throw MNotATrevProjectFile(); }, 527, "Not a valid project file", true},
    {"Parse", [] { throw MParse(); }, 528, "Internal Parsing Error", true},
    {"Deflate", [] { throw MDeflate("zip detail"); }, 529, "Deflating Error", true},
    {"Decrypt", [] { throw MDecrypt(); }, 530, "Decryption Error", true},
    {"DecryptUnknownLevel", [] { throw MDecryptUnknownLevel(); }, 531, "Unknown Encryption level", true},
    {"EncryptOpen", [] { throw MEncryptOpen("header"); }, 532, "Couldn't open file for encrypting", false},
    {"MissingReference", [] { throw MMissingReference(nullptr); }, 536,
     "An object referenced in the file hasn't been resolved. The resulting file is invalid.", false},
    {"IncompatibleVersion", [] { throw MSAXIncompatibleVersion("newer", 537); }, 537, "newer", true},
    {"Inflate", [] { throw MInflate("a.zip", "blob_0001"); }, 567, "Inflating Error", false},
    {"ContentMismatch", [] { throw MContentMismatch(); }, 697, "The content of the file mismatch", true},
    {"InvalidXMLChar", [] { throw MInvalidXMLChar(); }, 820, "Invalid XML char in string ", false},
    {"GenericRead", [] { throw MGenericRead("r", 7); }, 7, "r", true},
    {"GenericWrite", [] { throw MGenericWrite("w", 8); }, 8, "w", false},
};

INSTANTIATE_TEST_SUITE_P(Family, SAXErrorTable, ::testing::ValuesIn(kErrors),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace

TEST(SAXError, GenericDefaultsAndMembers)
{
    MGeneric const generic;
    EXPECT_EQ(generic.GetCode(), 0u);
    EXPECT_EQ(generic.GetText(), "SAX error");

    MDeflate const deflate("crc error");
    EXPECT_EQ(deflate.m_detail, "crc error");
    MInflate const inflate("a.zip", "entry");
    EXPECT_EQ(inflate.m_archive, "a.zip");
    EXPECT_EQ(inflate.m_name, "entry");
    // Only the address matters here: the error must hand back the very pointer it was given.
    int object = 0;
    MMissingReference const missing(&object);
    EXPECT_EQ(missing.m_object, &object);
    EXPECT_TRUE(MStopParsing().m_tag.empty());
    EXPECT_TRUE(MSAXIncompatibleVersion("x", 539).m_tag.empty());

    // Throwing may copy an error, so a tag filled in beforehand has to survive copying along with
    // the text. Text and code given to the constructor replace the type's own defaults.
    MStopParsing copy = MStopParsing("stop", 1);
    copy.m_tag = "a";
    MStopParsing const copied = copy;
    EXPECT_EQ(copied.m_tag, "a");
    EXPECT_EQ(copied.GetText(), "stop");
}
