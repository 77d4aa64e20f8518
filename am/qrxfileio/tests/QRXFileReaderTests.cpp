/*
 * Feeds project files to the reader and checks both what it accepts and what it leaves behind.
 * Files come from the real writer, and are then damaged by a script or edited as text, so each
 * differs from a good file in a known way. After a refusal the checks look at the return value,
 * the result code, the error text and the database that was passed in. The rest covers the feature
 * list, parts without data, and deferred loading, where the thread manager must outlast the read.
 */
#include "QRXTestSupport.h"

#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{

using TrevAM::Database;

// A cheap fingerprint of a database, taken before and after a read. It notices entries added or
// removed in the four lists, but not changes inside an entry.
struct Counts
{
    std::size_t platforms, parts, meshes, stacks;
    bool operator==(Counts const&) const = default;
};

Counts CountsOf(Database const& database)
{
    return {database.m_platforms.size(), database.m_uniqueParts.size(), database.m_stls.size(),
            database.m_sliceStacks.size()};
}

// One row of the damage table: how to write the good file, how to spoil it, and what the reader
// must answer.
struct Damage
{
    char const* name;
    // Rows that replace text need the file as plain XML, where the markup can be found. Rows about
    // the archive itself leave this false.
    bool plainXML;
    char const* mode;  // damage_qrx.py's mode
    char const* extra; // its arguments after IN OUT
    // The expected GetResult value. In the table 2 goes with a file that only version 4 can read,
    // 3 with an unknown mandatory feature, and 4 with all other damage.
    std::int32_t code;
    bool byGuid = false;    // unique parts written by GUID only
    char const* error = ""; // a piece of the reader's error text, when it is checked
};

// Carries no state of its own; it only ties the test below to the table of Damage rows.
class QRXDamagedFile : public ::testing::TestWithParam<Damage>
{
};

// Each damaged copy is refused with its code, and the database it was read into keeps its open project.
TEST_P(QRXDamagedFile, IsRefusedAndTheDatabaseKeepsItsProject)
{
    Damage const damage = GetParam();
    Database written;
    QRXTest::MakeProject(written);
    std::string const folder = TrevTest::ScratchPath("folder");
    // The project gets a folder of its own, so that the row with ../part.TrevQRX really points
    // outside it.
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/p.TrevQRX";
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    writer.general.passedOnFlag = damage.plainXML;
    writer.partInstances.instancesOnly = damage.byGuid;
    ASSERT_TRUE(writer.WriteFile(path));
    // The SelfNamingPartFile row refers to this file name, so the two must be changed together.
    std::string const damaged = folder + "/damaged.TrevQRX";
    // Both paths are quoted here, but extra is not, because it may hold several arguments and
    // brings its own quotes.
    auto const made = TrevTest::RunTool(QRXTest::Script() + " " + damage.mode + " '" + path + "' '" +
                                        damaged + "' " + damage.extra);
    // Without a damaged file the read would fail for the wrong reason, so the test stops here.
    ASSERT_EQ(made.status, 0) << made.output;

    // Stands for a project the user already has open: one box, placed once on one platform.
    Database open;
    auto part = open.AddUniquePart();
    TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000, 1000, 1000);
    open.AddPlatform()->AddPartInstance(part);
    Counts const before = CountsOf(open);
    TrevAM::QRXFileReader reader;
    reader.m_database = &open;
    EXPECT_FALSE(reader.ReadFile(damaged));
    EXPECT_EQ(reader.GetResult(), damage.code);
    // Only a piece of the message has to match, found anywhere in the text; the full text is
    // printed if it is not.
    EXPECT_NE(reader.GetError().find(damage.error), std::string::npos) << reader.GetError();
    EXPECT_EQ(CountsOf(open), before);
    // Instances are not part of Counts, so they are checked separately.
    EXPECT_EQ(open.m_platforms[0]->GetNumPartInstances(), 1u);
}

// The replace rows give the text to find and the text to put in its place, and depend on the ids,
// names and positions written by MakeProject; a change there can leave a row with nothing to find.
// TwoPartsOfOneId renames id 8 to 2, which is taken, and InstanceOfNoPart points an instance at
// 99, which no part has. The lambda uses the row name as test name, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Copies, QRXDamagedFile,
    ::testing::Values(
        Damage{"TruncatedArchive", false, "truncate", "", 4},
        Damage{"BitFlippedArchive", false, "flip", "", 4}, Damage{"TruncatedXML", true, "truncate", "", 4},
        Damage{"NaNPosition", true, "replace", "'<Position>' '<Position>nan '", 4},
        Damage{"ReadableByFour", true, "replace",
               "'<ProductLine>TrevQRX_V_2_0</ProductLine><Version><Major>2<' "
               "'<ProductLine>TrevQRX_V_2_0</ProductLine><Version><Major>4<'",
               2},
        Damage{"UnknownFeature", true, "replace",
               "'<Database>' '<QRX3><Feature Name=\"NoSuchFeature\" Version=\"1\" "
               "Mandatory=\"true\"/></QRX3><Database>'",
               3},
        Damage{"AbsolutePath", true, "replace", "'<Shape>' '<Path>/etc/part.TrevQRX</Path><Shape>'", 4},
        Damage{"PathLeavingTheFolder", true, "replace", "'<Shape>' '<Path>../part.TrevQRX</Path><Shape>'", 4},
        Damage{"MissingPartFile", true, "replace", "'<Shape>' '<Path>\"missing.TrevQRX\"</Path><Shape>'", 4},
        Damage{"SelfNamingPartFile", true, "replace", "'<Shape>' '<Path>damaged.TrevQRX</Path><Shape>'", 4},
        Damage{"BadGuid", true, "replace", "'<RevisionGuid>{' '<RevisionGuid>{zz'", 4, true},
        // an instance of a part that is not there, or of either of two parts of one id, is no whole project
        Damage{"InstanceOfNoPart", true, "replace",
               "'<InternalID>2</InternalID>' '<InternalID>99</InternalID>'", 4, false,
               "Part instance \"Bracket_1\" names unique part 99, which the file does not hold."},
        Damage{"TwoPartsOfOneId", true, "replace", "'<UniquePart><id>8</id>' '<UniquePart><id>2</id>'", 4,
               false, "Two unique parts of the file have the id 2."},
        // positions whose points the coordinates cannot hold
        Damage{"FarPosition", true, "replace", "' 72600.280730521452 ' ' 1e300 '", 4, false,
               "The position of part instance \"Bracket_1\" lies outside the coordinate range."},
        Damage{"HugeScalePosition", true, "replace", "'<Position>0.83580736867895122 ' '<Position>1e300 '", 4,
               false,
               "The position of part instance \"Bracket_1\" places its part outside the coordinate range."},
        Damage{"ForeignRoot", true, "replace-all", "'trev:ProjectFile' 'svg:svg'", 4, false,
               "The file's root element \"svg:svg\" is not that of a project file."},
        Damage{"TwoHeaders", false, "duplicate-entry", "header.xml", 4, false,
               "The project archive holds two entries named \"header.xml\"."}),
    [](auto const& info) { return std::string(info.param.name); });

// A listed feature is read with its version and mandatory mark as written, the attributes it lacks
// keeping their defaults; an element named Feature outside the feature list is no feature.
TEST(QRXFileReader, ListedFeaturesAreReadWithTheirAttributes)
{
    Database written;
    written.AddPlatform();
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    // Plain XML is needed because the file is searched and edited as text below.
    writer.general.passedOnFlag = true;
    writer.GetFeatures().AddUsedFeature(TrevAM::QRX3Features::qrxfeature_dynamic_slicetypes);
    std::string const path = TrevTest::ScratchPath("features.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    std::string const xml = TrevTest::ReadBytes(path);
    // Leaves out the end of the tag, so a replacement keeps whatever closes the element. Both
    // strings are asserted to be present, since replace throws when find returned npos.
    std::string const listed = "<Feature Name=\"DynamicSliceTypeInfo\" Version=\"1\" Mandatory=\"true\"";
    ASSERT_NE(xml.find(listed), std::string::npos);
    ASSERT_NE(xml.find("<QRX3>"), std::string::npos);
    struct Row
    {
        char const* what;
        std::string from, to;
        int version;
        bool mandatory;
    };
    std::string const name = "<Feature Name=\"DynamicSliceTypeInfo\"";
    // The rows show that YES and 1 count as true and that a missing version means 1 and a missing
    // mark means mandatory. In the last row the stray element comes before the list, so it must be
    // neither recorded nor cause a refusal.
    for (Row const& row :
         std::vector<Row>{{"as written", listed, listed, 1, true},
                          {"yes in capitals", listed, name + " Version=\"4\" Mandatory=\"YES\"", 4, true},
                          {"one", listed, name + " Version=\"2\" Mandatory=\"1\"", 2, true},
                          {"false", listed, name + " Version=\"1\" Mandatory=\"false\"", 1, false},
                          {"zero", listed, name + " Version=\"1\" Mandatory=\"0\"", 1, false},
                          {"no attributes but the name", listed, name, 1, true},
                          {"a Feature element before the list", "<QRX3>",
                           "<Feature Name=\"NoSuchFeature\"/><QRX3>", 1, true}})
    {
        SCOPED_TRACE(row.what);
        std::string changed = xml;
        changed.replace(changed.find(row.from), row.from.size(), row.to);
        std::string const copy = TrevTest::ScratchPath("features-changed.TrevQRX");
        TrevTest::WriteBytes(copy, changed);
        // A new database and reader for each row, so no feature is carried over from the row
        // before.
        Database read;
        TrevAM::QRXFileReader reader;
        reader.m_database = &read;
        ASSERT_TRUE(reader.ReadFile(copy)) << reader.GetError();
        auto const& used = reader.GetFeatures().used;
        ASSERT_EQ(used.size(), 1u);
        EXPECT_EQ(used.begin()->name, "DynamicSliceTypeInfo");
        EXPECT_EQ(used.begin()->version, row.version);
        EXPECT_EQ(used.begin()->mandatory, row.mandatory);
    }
}

// A unique part that holds neither a mesh nor slices is read, but not added to the database.
TEST(QRXFileReader, UniquePartsWithoutDataStayOutOfTheDatabase)
{
    TrevAM::Database written;
    auto full = written.AddUniquePart();
    TrevTest::AddBox(*full->GetStl(), 0, 0, 0, 1000, 1000, 1000);
    full->SetName("Full");
    auto empty = written.AddUniquePart();
    // A new part already comes with a mesh, as the box added above shows, so it has to be taken
    // away to make the part empty.
    empty->SetStl(nullptr, false);
    empty->SetName("Empty");
    std::string const path = TrevTest::ScratchPath("empty-part.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(path, written));
    TrevAM::Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    // Only one of the two written parts arrives, and the name shows that it is the right one.
    // Positions in the part list can thus shift between writing and reading.
    ASSERT_EQ(read.m_uniqueParts.size(), 1u);
    EXPECT_EQ(read.m_uniqueParts[0]->GetName(), "Full");
}

// A deferred second pass runs on a thread of the manager, which waits for it when it goes.
TEST(QRXFileReader, DeferredLoadingReadsOnAThreadTheManagerJoins)
{
    TrevAM::Database written;
    QRXTest::MakeProject(written);
    std::string const path = TrevTest::ScratchPath("deferred.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(path, written));
    // Declared outside the inner scope, so the database is still alive when the manager waits for
    // its thread at the closing brace.
    TrevAM::Database read;
    {
        TrevAM::QRXFileReaderThreadManager manager;
        TrevAM::QRXFileReader reader;
        reader.m_database = &read;
        reader.sliceStacks.deferred = true;
        reader.SetThreadManager(&manager);
        EXPECT_TRUE(reader.ReadFile(path));
    }
    // Looked at only after the manager is gone, when no thread can still be writing to the
    // database.
    EXPECT_FALSE(read.m_platforms.empty());
}

// The request is turned down before the file or a database is needed, and neither is provided
// here. The result code stays 0, so callers must go by the return value of ReadFile and not by
// GetResult alone.
TEST(QRXFileReader, DeferredLoadingWithoutAThreadManagerTouchesNothing)
{
    TrevAM::QRXFileReader reader;
    reader.sliceStacks.deferred = true;
    EXPECT_FALSE(reader.ReadFile(TrevTest::ScratchPath("never-read.TrevQRX")));
    EXPECT_EQ(reader.GetResult(), 0);
}

} // namespace
