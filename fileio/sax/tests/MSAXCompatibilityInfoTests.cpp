/*
 * Builds compatibility records, writes them to a string through an in-memory writer, and parses
 * such strings back through a small root handler, so the exact XML form and the values that
 * survive a round trip are both pinned down. Separate tests cover how the list of forward
 * compatible products grows and is upgraded. A table of cases then sets a file's record against a
 * running application's record and checks whether the file is accepted or with which code it is
 * refused.
 */
#include "fileio/sax/MSAXCompatibilityInfo.h"
#include "fileio/sax/MSAXError.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Each number differs from the others, so two fields swapped in writing or reading would show in
// the round trip. The debug flag is true because a default record writes false, and a flag that
// was lost would otherwise go unnoticed.
MSAXApplicationInfo MakeApplication()
{
    MSAXApplicationInfo app;
    app.m_product = "Builder";
    app.m_language = "en";
    app.m_external_major = 3;
    app.m_external_minor = 1;
    app.m_external_fixed = 4;
    app.m_internal_major = 10;
    app.m_internal_minor = 20;
    app.m_internal_fixed = 30;
    app.m_internal_build = 40;
    app.m_debug = true;
    return app;
}

// The output lives in the XML writer's string and is taken only after Close. The blob store and
// XML writer are declared first, so they outlive the SAX writer that is given them. EXPECT is used
// because ASSERT cannot return from a function that has a result.
std::string WriteRecord(MSAXCompatibilityInfo const& record)
{
    SAXTest::BlobStore blobs;
    SAXTest::StringXMLWriter xml(TrevSAX::eXMLEncodingUTF8);
    SAXTest::TestSAXWriter writer(xml, blobs);
    EXPECT_TRUE(record.Write(writer));
    EXPECT_TRUE(writer.Close());
    return xml.m_output;
}

/// The root that pushes a fresh record for "CompatibilityInfo", as project readers do.
struct RecordRoot : ISAXPersist
{
    MSAXCompatibilityInfo record{MSAXProductInfo(), MSAXApplicationInfo()};
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag != "CompatibilityInfo")
            return false;
        // The reader gets the address of a member, so this root must stay alive for the whole
        // parse. ReadRecord declares it before the reader for that reason.
        reader.PushTagHandler(&record);
        return true;
    }
};

// Returns a copy, since the root that owns the parsed record ends with the call. The entry put in
// beforehand would show up in the results if reading only appended: the round trip below would
// then count 3 entries, not 2.
MSAXCompatibilityInfo ReadRecord(std::string const& text)
{
    RecordRoot root;
    root.record.AddForwardCompatibleApplication("Stale", 1, 0, 0, 0); // emptied when reading starts
    SAXTest::TestSAXReader reader;
    reader.ParseText(text, &root);
    return root.record;
}

} // namespace

TEST(MSAXCompatibilityInfo, ElementFormWithoutOptionalParts)
{
    MSAXCompatibilityInfo record(MSAXProductInfo("Line", 1, 2, 3, 4), MSAXApplicationInfo());
    // With no system info, file version or creator set, those elements are left out altogether.
    // The list of readable products is written even when empty, and empty strings and zero numbers
    // still get their elements. The external version has no build number, unlike the internal one.
    EXPECT_EQ(
        WriteRecord(record),
        "<CompatibilityInfo><WrittenBy><ProductInfo><ProductLine>Line</ProductLine><Version><Major>1</Major>"
        "<Minor>2</Minor><Fixed>3</Fixed><Build>4</Build></Version></ProductInfo><ApplicationInfo>"
        "<Product></Product><ExternalVersion><Major>0</Major><Minor>0</Minor><Fixed>0</Fixed>"
        "</ExternalVersion><InternalVersion><Major>0</Major><Minor>0</Minor><Fixed>0</Fixed><Build>0</Build>"
        "</InternalVersion><Language></Language><Debug>false</Debug></ApplicationInfo></WrittenBy>"
        "<ReadableBy></ReadableBy></CompatibilityInfo>");
}

TEST(MSAXCompatibilityInfo, RoundTripOfEveryPart)
{
    MSAXCompatibilityInfo record(MSAXSystemInfo("sys-1"), MSAXProductInfo("Line", 1, 2, 3, 4),
                                 MakeApplication(), MSAXFileVersionInfo("Format", 5, 6));
    // The two overloads are used in turn, one taking the separate parts and one a finished
    // product. Both entries must come back, in the order they were added.
    record.AddForwardCompatibleApplication("Line", 1, 0, 0, 0);
    record.AddForwardCompatibleApplication(MSAXProductInfo("Other", 2, 0, 0, 7));
    std::string const text = WriteRecord(record);
    // No creator was ever set on this record, so writing must not bring one into the text.
    EXPECT_EQ(text.find("CreatedBy"), std::string::npos);

    MSAXCompatibilityInfo const read = ReadRecord(text);
    EXPECT_EQ(read.GetSystemInfo().GetSystemID(), "sys-1");
    EXPECT_TRUE(read.GetProductInfo() == record.GetProductInfo());
    MSAXApplicationInfo const& app = read.GetApplicationInfo();
    EXPECT_EQ(app.m_product, "Builder");
    EXPECT_EQ(app.m_language, "en");
    EXPECT_EQ(app.m_external_major, 3);
    EXPECT_EQ(app.m_external_minor, 1);
    EXPECT_EQ(app.m_external_fixed, 4);
    EXPECT_EQ(app.m_internal_major, 10);
    EXPECT_EQ(app.m_internal_minor, 20);
    EXPECT_EQ(app.m_internal_fixed, 30);
    EXPECT_EQ(app.m_internal_build, 40);
    EXPECT_TRUE(app.m_debug);
    // This one is an ASSERT because the next line indexes entry 1, which would be out of bounds in
    // a shorter list.
    ASSERT_EQ(read.GetForwardCompatibleApplications().size(), 2u);
    EXPECT_TRUE(read.GetForwardCompatibleApplications()[1] == MSAXProductInfo("Other", 2, 0, 0, 7));
    EXPECT_TRUE(read.GetFileVersionInfo().IsInitialised());
    EXPECT_EQ(read.GetFileVersionInfo().GetProductName(), "Format");
    EXPECT_EQ(read.GetFileVersionInfo().GetVersionMajor(), 5);
    EXPECT_EQ(read.GetFileVersionInfo().GetVersionMinor(), 6);
    EXPECT_TRUE(read.GetCreatedProductInfo().m_product_line.empty());

    // A record read back and written again carries "CreatedBy" once copied in.
    std::string const created = "<CompatibilityInfo><CreatedBy><ProductInfo><ProductLine>Old</ProductLine>"
                                "</ProductInfo><SystemInfo><SystemID>s</SystemID></SystemInfo></CreatedBy>"
                                "</CompatibilityInfo>";
    MSAXCompatibilityInfo const with_created = ReadRecord(created);
    EXPECT_EQ(with_created.GetCreatedProductInfo().m_product_line, "Old");
    EXPECT_EQ(with_created.GetCreatedSystemInfo().GetSystemID(), "s");
    std::string const rewritten = WriteRecord(with_created);
    // Position 0 means the creator comes directly after the opening root tag, ahead of the
    // written-by part, and starts with its product.
    EXPECT_EQ(rewritten.find("<CompatibilityInfo><CreatedBy><ProductInfo><ProductLine>Old</ProductLine>"),
              0u);
    // The system info must close the creator element, so it follows the product there, although
    // the text that was read had nothing else to fix that order.
    EXPECT_NE(rewritten.find("<SystemInfo><SystemID>s</SystemID></SystemInfo></CreatedBy>"),
              std::string::npos);
    // Works on a copy because the record that was read is const.
    MSAXCompatibilityInfo reset = with_created;
    reset.ResetCreated();
    EXPECT_TRUE(reset.GetCreatedProductInfo().m_product_line.empty());
}

TEST(MSAXCompatibilityInfo, ReadingEdgeCases)
{
    // "Build" under "ExternalVersion" is skipped; unknown elements are ignored.
    MSAXCompatibilityInfo const build = ReadRecord(
        "<CompatibilityInfo><WrittenBy><ApplicationInfo><ExternalVersion><Major>4</Major><Build>9</Build>"
        "</ExternalVersion><InternalVersion><Build>8</Build></InternalVersion><Unknown>1</Unknown>"
        "</ApplicationInfo></WrittenBy></CompatibilityInfo>");
    EXPECT_EQ(build.GetApplicationInfo().m_external_major, 4);
    EXPECT_EQ(build.GetApplicationInfo().m_internal_build, 8);
    // The text has no list of readable products at all, yet the entry ReadRecord put in is gone.
    // Clearing therefore does not depend on that element being present.
    EXPECT_TRUE(build.GetForwardCompatibleApplications().empty());

    // One child is enough to mark the file version as initialised, even a child with an unknown
    // name. The empty element in the next check leaves it uninitialised.
    EXPECT_TRUE(ReadRecord("<CompatibilityInfo><FileVersion><Odd>1</Odd></FileVersion></CompatibilityInfo>")
                    .GetFileVersionInfo()
                    .IsInitialised());
    EXPECT_FALSE(ReadRecord("<CompatibilityInfo><FileVersion></FileVersion></CompatibilityInfo>")
                     .GetFileVersionInfo()
                     .IsInitialised());
    // An empty number keeps the value.
    MSAXCompatibilityInfo const empty = ReadRecord(
        "<CompatibilityInfo><WrittenBy><ProductInfo><Version><Major></Major><Minor>3</Minor></Version>"
        "</ProductInfo></WrittenBy></CompatibilityInfo>");
    EXPECT_EQ(empty.GetProductInfo().m_major, 0);
    // The empty major number does not stop the reading of its siblings: the minor number after it
    // still arrives.
    EXPECT_EQ(empty.GetProductInfo().m_minor, 3);
}

TEST(MSAXCompatibilityInfo, ListMaintenance)
{
    // Braces are needed here: with parentheses and two empty temporaries, the line would declare a
    // function instead of a record.
    MSAXCompatibilityInfo record{MSAXProductInfo(), MSAXApplicationInfo()};
    record.AddForwardCompatibleApplication("A", 1, 2, 0, 0);
    record.AddForwardCompatibleApplication("A", 1, 2, 0, 0);
    // An entry equal in line and all four numbers is dropped. The next addition differs in its
    // minor number only and is kept beside the first, so adding never replaces an older version of
    // the same line.
    EXPECT_EQ(record.GetForwardCompatibleApplications().size(), 1u);
    record.AddForwardCompatibleApplication("A", 1, 3, 0, 0);
    EXPECT_EQ(record.GetForwardCompatibleApplications().size(), 2u);

    MSAXCompatibilityInfo upgrade{MSAXProductInfo(), MSAXApplicationInfo()};
    upgrade.AddForwardCompatibleApplication("A", 2, 0, 0, 0);
    EXPECT_TRUE(upgrade.UpgradeForwardCompatibleVersion(MSAXProductInfo("A", 1, 9, 9, 9), true));
    EXPECT_TRUE(upgrade.GetForwardCompatibleApplications()[0] == MSAXProductInfo("A", 2, 0, 0, 0));
    EXPECT_TRUE(upgrade.UpgradeForwardCompatibleVersion(MSAXProductInfo("A", 2, 1, 0, 0), true));
    EXPECT_TRUE(upgrade.GetForwardCompatibleApplications()[0] == MSAXProductInfo("A", 2, 1, 0, 0));
    // The second argument decides what happens to an unlisted line. With false the list keeps its
    // 1 entry, with true it grows to 2, and both calls return false because the line was not
    // found.
    EXPECT_FALSE(upgrade.UpgradeForwardCompatibleVersion(MSAXProductInfo("B", 1, 0, 0, 0), false));
    EXPECT_EQ(upgrade.GetForwardCompatibleApplications().size(), 1u);
    EXPECT_FALSE(upgrade.UpgradeForwardCompatibleVersion(MSAXProductInfo("B", 1, 0, 0, 0), true));
    EXPECT_EQ(upgrade.GetForwardCompatibleApplications().size(), 2u);

    // Numbers are compared from major to build and the first difference decides: minor 2 beats
    // minor 1 despite the 9s behind it. The next two checks show that line names are case
    // sensitive and that a negative number ranks below zero.
    EXPECT_TRUE(MSAXProductInfo("A", 1, 2, 0, 0).IsLaterOrEqualVersion(MSAXProductInfo("A", 1, 1, 9, 9)));
    EXPECT_FALSE(MSAXProductInfo("A", 1, 2, 0, 0).IsLaterOrEqualVersion(MSAXProductInfo("a", 1, 1, 9, 9)));
    EXPECT_FALSE(MSAXProductInfo("A", -1, 0, 0, 0).IsLaterOrEqualVersion(MSAXProductInfo("A", 0, 0, 0, 0)));
}

namespace
{

// One row of the decision table: the two sides to be compared and the expected outcome. The file's
// list is matched against the running product, the application's list against the product that
// wrote the file.
struct CompatibilityCase
{
    char const* name;
    MSAXProductInfo file;                  // written-by product of the file
    std::vector<MSAXProductInfo> readable; // the file's forward list
    MSAXProductInfo app;                   // running product
    std::vector<MSAXProductInfo> backward; // the application's backward list
    std::uint32_t code;                    // 0: compatible
};

class Compatibility : public ::testing::TestWithParam<CompatibilityCase>
{
};

// The cases fix the order of the decision. A running product older than the file's first entry for
// its line gives 537, before anything else is looked at. Then a file whose line the application
// does not list gives 539, and one older than the first listed version gives 538. Otherwise the
// call returns true.
TEST_P(Compatibility, Decides)
{
    CompatibilityCase const& c = GetParam();
    MSAXCompatibilityInfo file(c.file, MSAXApplicationInfo());
    for (auto const& entry : c.readable)
        file.AddForwardCompatibleApplication(entry);
    MSAXCompatibilityInfo app(c.app, MSAXApplicationInfo());
    for (auto const& entry : c.backward)
        app.AddBackwardCompatibleApplication(entry);
    // Stays 0 when nothing is thrown, which is how the table marks an accepted file. A refusal
    // comes as an exception, not as a false result.
    std::uint32_t code = 0;
    std::string text;
    try
    {
        EXPECT_TRUE(file.IsFileCompatibilityWithApplication(app));
    }
    catch (TrevSDK::FileIO::MSAXError::MSAXIncompatibleVersion const& error)
    {
        code = error.GetCode();
        text = error.GetText();
        EXPECT_TRUE(error.m_tag.empty());
    }
    EXPECT_EQ(code, c.code);
    if (code == 537)
    {
        EXPECT_EQ(text, "The file was written with a newer version of the software!");
    }
    if (code == 538)
    {
        EXPECT_EQ(text, "The file was written with an old version of the software!");
    }
    if (code == 539)
    {
        EXPECT_EQ(text, "This kind of file is not supported.");
    }
    // The check is not free of side effects: it empties the file's own list whether the file is
    // accepted or refused. A caller that still needs the list must copy it beforehand. The product
    // that wrote the file is left untouched.
    EXPECT_TRUE(file.GetForwardCompatibleApplications().empty());
    EXPECT_TRUE(file.GetProductInfo() == c.file);
}

MSAXProductInfo P(char const* line, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d)
{
    return MSAXProductInfo(line, a, b, c, d);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Compatibility,
    ::testing::Values(
        CompatibilityCase{"EmptyBackwardListRefuses", P("L", 1, 0, 0, 0), {}, P("L", 1, 0, 0, 0), {}, 539},
        CompatibilityCase{
            "EqualVersionAccepted", P("L", 1, 2, 0, 0), {}, P("L", 9, 0, 0, 0), {P("L", 1, 2, 0, 0)}, 0},
        CompatibilityCase{
            "OlderFileRefused", P("L", 1, 2, 0, 0), {}, P("L", 9, 0, 0, 0), {P("L", 1, 2, 0, 1)}, 538},
        CompatibilityCase{
            "CaseDiffersNoMatch", P("L", 1, 2, 0, 0), {}, P("L", 9, 0, 0, 0), {P("l", 1, 0, 0, 0)}, 539},
        CompatibilityCase{"OnlyFirstBackwardEntryCounts",
                          P("L", 1, 0, 0, 0),
                          {},
                          P("L", 9, 0, 0, 0),
                          {P("L", 1, 0, 0, 0), P("L", 5, 0, 0, 0)},
                          0},
        CompatibilityCase{"NewerFileRefused",
                          P("L", 1, 0, 0, 0),
                          {P("App", 3, 0, 0, 0)},
                          P("App", 2, 9, 9, 9),
                          {P("L", 1, 0, 0, 0)},
                          537},
        CompatibilityCase{"ReadableByOldEnough",
                          P("L", 1, 0, 0, 0),
                          {P("App", 2, 0, 0, 0)},
                          P("App", 2, 0, 0, 0),
                          {P("L", 1, 0, 0, 0)},
                          0},
        CompatibilityCase{"NewerWinsOverUnknownKind",
                          P("X", 1, 0, 0, 0),
                          {P("App", 3, 0, 0, 0)},
                          P("App", 2, 0, 0, 0),
                          {},
                          537},
        CompatibilityCase{"EmptyReadableByNeverNewer",
                          P("L", 1, 0, 0, 0),
                          {},
                          P("App", 0, 0, 0, 0),
                          {P("L", 0, 0, 0, 0)},
                          0},
        CompatibilityCase{
            "FixedCountsBeforeBuild", P("L", 1, 2, 1, 0), {}, P("L", 9, 0, 0, 0), {P("L", 1, 2, 0, 5)}, 0},
        CompatibilityCase{"OnlyFirstReadableByEntryCounts",
                          P("L", 1, 0, 0, 0),
                          {P("App", 1, 0, 0, 0), P("App", 5, 0, 0, 0)},
                          P("App", 3, 0, 0, 0),
                          {P("L", 1, 0, 0, 0)},
                          0},
        CompatibilityCase{"OlderFileRefusedEmptiesTheReadableByList",
                          P("L", 1, 0, 0, 0),
                          {P("App", 1, 0, 0, 0)},
                          P("App", 3, 0, 0, 0),
                          {P("L", 2, 0, 0, 0)},
                          538}),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
