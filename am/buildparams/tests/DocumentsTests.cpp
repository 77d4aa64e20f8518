// Whole parameter documents: plain and archive saves, loads, and what a failure leaves on disk.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/GenericSaxHandler.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace GenericBuildParameters;
using namespace BuildParamsTest;

namespace
{

struct Database
{
    long spacing = 0;
    std::string name;
    bool operator==(Database const& o) const { return spacing == o.spacing && name == o.name; }
};

class DatabaseSax : public GenericSaxHandler
{
public:
    explicit DatabaseSax(Database* d)
    {
        PushHandler(new SingleItemHandlerDistanceValue("Spacing", d->spacing, Units::Millimeter));
        PushHandler(new SingleItemHandlerSimple<std::string>("Name", d->name));
    }
};

// A root whose Write reports failure after writing some content.
class FailingSax : public GenericSaxHandler
{
public:
    bool Write(MSAXWriter& writer) const override
    {
        writer.WriteValue("Half", std::string("written"));
        return false;
    }
};

// A root that refers to an object it never writes.
class DanglingSax : public GenericSaxHandler
{
public:
    bool Write(MSAXWriter& writer) const override { return writer.WriteReference("Ref", &m_other); }

private:
    struct Other : ISAXPersist
    {
    } m_other;
};

} // namespace

TEST(Documents, PlainAndArchiveSavesLoadBackAndOutsideToolsReadThem)
{
    for (bool const archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        Database db{2000, "PLA <fine>"};
        std::string const path = TrevTest::ScratchPath(archive ? "db.zip" : "db.xml");
        ASSERT_TRUE(SaveDocument(path, archive, "GenericTestParameterFile", [&db] { return new DatabaseSax(&db); }));
        Database read;
        ASSERT_TRUE(LoadDocument(path, "GenericTestParameterFile", [&read] { return new DatabaseSax(&read); }));
        EXPECT_EQ(read, db);

        if (!archive)
        {
            if (TrevTest::HaveTool("xmllint"))
            {
                auto const lint = TrevTest::RunTool("xmllint --noout " + path);
                EXPECT_EQ(lint.status, 0) << lint.output;
            }
            if (!Python().empty())
            {
                auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
raw = open(sys.argv[1], 'rb').read()
text = raw.decode('utf-16') if raw[:2] in (b'\xff\xfe', b'\xfe\xff') else raw.decode('utf-8')
assert 'xmlns:Trev="urn:Trevalis"' in text and '<Trev:GenericTestParameterFile' in text, text[:200]
root = ET.parse(sys.argv[1]).getroot()
print(root.tag, [(e.tag, e.text) for e in root])
)",
                                             path);
                ASSERT_EQ(check.status, 0) << check.output;
                EXPECT_EQ(check.output,
                          "{urn:Trevalis}GenericTestParameterFile [('Spacing', '0.2000'), ('Name', 'PLA <fine>')]\n");
            }
        }
        else if (!Python().empty())
        {
            // The container writes the variant record signatures ("QX" for "PK"); the script turns the
            // records it finds through the central directory back into standard ones, then lets zipfile
            // list and test the archive.
            auto const check = RunPython(R"(
import io, struct, sys, zipfile
data = bytearray(open(sys.argv[1], 'rb').read())
end = data.rfind(b'QX\x05\x06')
if end >= 0:
    data[end:end + 2] = b'PK'
    count, size, offset = struct.unpack_from('<HII', data, end + 10)
    at = offset
    for _ in range(count):
        assert data[at:at + 4] == b'QX\x01\x02', data[at:at + 4]
        data[at:at + 2] = b'PK'
        n, m, k = struct.unpack_from('<HHH', data, at + 28)
        local = struct.unpack_from('<I', data, at + 42)[0]
        assert data[local:local + 4] == b'QX\x03\x04'
        data[local:local + 2] = b'PK'
        at += 46 + n + m + k
z = zipfile.ZipFile(io.BytesIO(bytes(data)))
assert z.testzip() is None
print(len(z.namelist()) > 0)
# the entries are enciphered: no element name reads in the clear
print(any(name in z.read(n) for n in z.namelist() for name in (b'Spacing', 'Spacing'.encode('utf-16-le'))))
)",
                                         path);
            EXPECT_EQ(check.status, 0) << check.output;
            EXPECT_EQ(check.output, "True\nFalse\n");
        }
        std::remove(path.c_str());
    }
    if (!TrevTest::HaveTool("xmllint") || Python().empty())
        GTEST_SKIP() << "xmllint or python3 is missing: the documents were not checked by them";
}

TEST(Documents, LoadingAMissingFileFailsAndKeepsTheDatabase)
{
    Database db{5, "kept"};
    int made = 0;
    EXPECT_FALSE(LoadDocument(TrevTest::ScratchPath("missing.xml"), "X", [&] {
        ++made;
        return new DatabaseSax(&db);
    }));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(db, (Database{5, "kept"}));
}

namespace
{
// A document and what loading it as root "X" must give.
struct LoadRow
{
    char const* what;
    char const* xml;
    bool loads;           // LoadDocument's result
    Database after;       // the database afterwards, read over {7, "x"}
    char const* errorHas; // a piece of the error text when the load fails
};

void PrintTo(LoadRow const& row, std::ostream* os)
{
    *os << row.what;
}

class DocumentsLoad : public ::testing::TestWithParam<LoadRow>
{
};
} // namespace

TEST_P(DocumentsLoad, GivesTheResultAndTheValues)
{
    LoadRow const& row = GetParam();
    std::string const path = TrevTest::ScratchPath("load.xml");
    TrevTest::WriteBytes(path, row.xml);
    Database db{7, "x"};
    std::string error;
    EXPECT_EQ(LoadDocument(path, "X", [&] { return new DatabaseSax(&db); }, &error), row.loads);
    EXPECT_EQ(db, row.after);
    if (!row.loads)
        EXPECT_NE(error.find(row.errorHas), std::string::npos) << error;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentsLoad,
    ::testing::Values(
        LoadRow{"unknown elements are skipped",
                "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Unknown><Deep/></Unknown><Spacing>1.5</Spacing>"
                "<Name>b</Name></Trev:X>",
                true, Database{15000, "b"}, ""},
        LoadRow{"an empty number element keeps its value",
                "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Spacing/><Name>b</Name></Trev:X>", true, Database{7, "b"}, ""},
        LoadRow{"the root without a prefix", "<X><Name>b</Name></X>", true, Database{7, "b"}, ""},
        LoadRow{"a truncated document", "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Name>a</Name><Spac", false,
                Database{7, "a"}, ""},
        // Another kind of document is refused before any of its elements reaches the database.
        LoadRow{"another root element", "<Trev:Y xmlns:Trev=\"urn:Trevalis\"><Name>b</Name></Trev:Y>", false,
                Database{7, "x"}, "Trev:Y"},
        LoadRow{"a project root", "<Project><X><Name>b</Name></X></Project>", false, Database{7, "x"}, "Project"},
        // A value that is not a number ends the read, naming the element.
        LoadRow{"a word for a length",
                "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Spacing>wide</Spacing><Name>b</Name></Trev:X>", false,
                Database{7, "x"}, "Spacing"},
        LoadRow{"nan for a length", "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Spacing>nan</Spacing></Trev:X>", false,
                Database{7, "x"}, "nan"},
        LoadRow{"1e999 for a length", "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Spacing>1e999</Spacing></Trev:X>",
                false, Database{7, "x"}, "1e999"}),
    [](auto const& info) {
        std::string name;
        for (char const c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(Documents, AFailedWriteOrAMissingReferenceLeavesTheExistingFileAsItWas)
{
    for (bool const archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "keep.zip" : "keep.xml");
        Database db{1, "old"};
        ASSERT_TRUE(SaveDocument(path, archive, "Test", [&db] { return new DatabaseSax(&db); }));
        std::string const before = TrevTest::ReadBytes(path);

        EXPECT_FALSE(SaveDocument(path, archive, "Test", [] { return new FailingSax(); }));
        EXPECT_EQ(TrevTest::ReadBytes(path), before);
        EXPECT_FALSE(SaveDocument(path, archive, "Test", [] { return new DanglingSax(); }));
        EXPECT_EQ(TrevTest::ReadBytes(path), before);

        Database read;
        ASSERT_TRUE(LoadDocument(path, "Test", [&read] { return new DatabaseSax(&read); }));
        EXPECT_EQ(read, db);
        std::remove(path.c_str());
    }
}

TEST(Documents, AFileThatCannotBeOpenedFailsWithoutCallingTheFactory)
{
    int made = 0;
    EXPECT_FALSE(SaveDocument(TrevTest::ScratchPath("no-such-folder") + "/x.xml", false, "Test", [&made] {
        ++made;
        return new FailingSax();
    }));
    EXPECT_EQ(made, 0);
    EXPECT_THROW(LoadDocument("x", "X", RootHandlerFactory()), std::bad_function_call);
}
