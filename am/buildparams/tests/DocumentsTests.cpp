// Whole parameter documents: plain and archive saves, loads, and what a failure leaves on disk.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/GenericSaxHandler.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(LoadDocument(path, [&read] { return new DatabaseSax(&read); }));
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
)",
                                         path);
            EXPECT_EQ(check.status, 0) << check.output;
            EXPECT_EQ(check.output, "True\n");
        }
        std::remove(path.c_str());
    }
    if (!TrevTest::HaveTool("xmllint") || Python().empty())
        GTEST_SKIP() << "xmllint or python3 is missing: the documents were not checked by them";
}

TEST(Documents, LoadingAMissingOrMalformedFileFailsAndKeepsTheDatabase)
{
    Database db{5, "kept"};
    int made = 0;
    EXPECT_FALSE(LoadDocument(TrevTest::ScratchPath("missing.xml"), [&] {
        ++made;
        return new DatabaseSax(&db);
    }));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(db, (Database{5, "kept"}));

    std::string const broken = TrevTest::ScratchPath("broken.xml");
    TrevTest::WriteBytes(broken, "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Name>a</Name><Spac");
    EXPECT_FALSE(LoadDocument(broken, [&] { return new DatabaseSax(&db); }));
    std::remove(broken.c_str());

    // A bad number is a failed read of its element, not of the document.
    std::string const odd = TrevTest::ScratchPath("odd.xml");
    TrevTest::WriteBytes(odd, "<Trev:X xmlns:Trev=\"urn:Trevalis\"><Unknown><Deep/></Unknown><Spacing>wide</Spacing>"
                              "<Name>b</Name></Trev:X>");
    Database other{7, "x"};
    EXPECT_TRUE(LoadDocument(odd, [&] { return new DatabaseSax(&other); }));
    EXPECT_EQ(other, (Database{7, "b"}));
    std::remove(odd.c_str());
}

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
        ASSERT_TRUE(LoadDocument(path, [&read] { return new DatabaseSax(&read); }));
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
    EXPECT_THROW(LoadDocument("x", RootHandlerFactory()), std::bad_function_call);
}
