#include "am/common/objects/Modules.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/objects/Settings.h"
#include "am/common/objects/Units.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "common/shared/MInternalUnits.h"

#include "CommonTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TrevAM;
using CommonTest::ReadAll;
using CommonTest::RunTool;
using CommonTest::ScratchPath;
using CommonTest::WriteAll;

namespace
{

std::string const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string DebugFile(std::string const& body)
{
    return kXmlHead + "<Trev:DebugSettings xmlns:Trev=\"urn:Trevalis\">" + body + "</Trev:DebugSettings>\n";
}

// Every member of the debug settings, for comparing two of them.
std::vector<long> Members(DebugSettings const& s)
{
    auto const& m = s.sliceModules;
    auto const& o = s.sliceOptions;
    return {s.replaceComponents,
            m.base,
            m.assemblies,
            m.textures,
            m.structures,
            m.labels,
            m.graphs,
            o.forceGraph2Points,
            o.forceGraph2Vectors,
            o.forceGraph2Contours,
            o.forceGraphDiameter,
            s.exports.slicesTrevQRX};
}

std::vector<long> const kDefaults{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 0};

TEST(DebugSettings, PathsAreJoinedToTheTemporaryFolderWithASlash)
{
    std::string const folder = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
    EXPECT_EQ(GetDebugSettingsPath(), folder + "/TrevAM-DebugSettings.xml");
    EXPECT_EQ(GetStaticSettingsPath(), folder + "/TrevAM-StaticSettings.xml");
    EXPECT_EQ(GetDebugSettings().path, GetDebugSettingsPath());
    EXPECT_EQ(GetStaticSettings().path, GetStaticSettingsPath());
}

TEST(DebugSettings, MissingFileLeavesTheDefaults)
{
    DebugSettings settings(ScratchPath("absent.xml"));
    EXPECT_EQ(Members(settings), kDefaults);
    EXPECT_FALSE(settings._Read());
}

TEST(DebugSettings, WrittenFileReadsBackAndPassesXmllint)
{
    std::string const path = ScratchPath("debug.xml");
    DebugSettings written(path);
    written.replaceComponents = true;
    written.sliceModules.assemblies = true;
    written.sliceModules.graphs = true;
    written.sliceOptions.forceGraph2Vectors = true;
    written.sliceOptions.forceGraphDiameter = -123456789012LL;
    written.exports.slicesTrevQRX = true;
    ASSERT_TRUE(written._Write());

    DebugSettings const read(path);
    EXPECT_EQ(Members(read), Members(written));

    if (!CommonTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not available";
    auto const lint = RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    // Plain UTF-16 text with the namespace and the groups in their order.
    auto const text = RunTool("xmllint --encode UTF-8 '" + path + "'");
    EXPECT_NE(text.output.find("<Trev:DebugSettings xmlns:Trev=\"urn:Trevalis\">"), std::string::npos)
        << text.output;
    auto const at = [&](char const* tag) { return text.output.find(tag); };
    EXPECT_LT(at("<ReplaceComponentsByPreprocessedAtLoadTime>true<"), at("<SliceModules>"));
    EXPECT_LT(at("<SliceModules>"), at("<SliceOptions>"));
    EXPECT_LT(at("<SliceOptions>"), at("<Export>"));
    EXPECT_NE(at("<ForceGraphDiameter>-123456789012</ForceGraphDiameter>"), std::string::npos);
    EXPECT_NE(at("<Graphs>true</Graphs>"), std::string::npos);
    EXPECT_NE(at("<Base>false</Base>"), std::string::npos);
}

struct FileCase
{
    char const* what;
    char const* body;
    std::vector<long> expected;
};

class DebugSettingsFile : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(DebugSettingsFile, ReadsWhatTheFileSets)
{
    std::string const path = ScratchPath("settings.xml");
    WriteAll(path, DebugFile(GetParam().body));
    DebugSettings const settings(path);
    EXPECT_EQ(Members(settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DebugSettingsFile,
    ::testing::Values(
        // Only the diameter: everything else keeps its default.
        FileCase{"diameter",
                 "<SliceOptions><ForceGraphDiameter>42</ForceGraphDiameter></SliceOptions>",
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42, 0}},
        // The old element inside the module group names the export switch, not the graphs switch.
        FileCase{"old export name",
                 "<SliceModules><SlicesTrevQRXExport>true</SlicesTrevQRXExport></SliceModules>",
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 1}},
        FileCase{"export group",
                 "<Export><SlicesTrevQRX>yes</SlicesTrevQRX></Export>",
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 1}},
        // Flags read case-insensitively, "1" and "yes" meaning true; an empty text changes nothing.
        FileCase{"flag words",
                 "<ReplaceComponentsByPreprocessedAtLoadTime>TRUE</ReplaceComponentsByPreprocessedAtLoadTime>"
                 "<SliceModules><Base>1</Base><Textures>Yes</Textures><Labels>no</Labels><Graphs></Graphs></"
                 "SliceModules>"
                 "<SliceOptions><ForceGraph2Points>true</ForceGraph2Points><ForceGraphDiameter></"
                 "ForceGraphDiameter>"
                 "</SliceOptions>",
                 {1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 10000, 0}},
        // The switches no other row names.
        FileCase{"other switches",
                 "<SliceModules><Assemblies>true</Assemblies><Structures>true</Structures></SliceModules>"
                 "<SliceOptions><ForceGraph2Vectors>true</ForceGraph2Vectors>"
                 "<ForceGraph2Contours>true</ForceGraph2Contours></SliceOptions>",
                 {0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 10000, 0}},
        // A value element outside its group is not taken.
        FileCase{"misplaced",
                 "<Base>true</Base><Export><Graphs>true</Graphs></Export><Unknown><Base>1</Base></Unknown>",
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 0}}),
    CommonTest::CaseName());

TEST(DebugSettings, BrokenFileKeepsWhatWasReadBefore)
{
    std::string const path = ScratchPath("broken.xml");
    WriteAll(path, kXmlHead +
                       "<Trev:DebugSettings xmlns:Trev=\"urn:Trevalis\"><SliceModules><Base>true</Base>"
                       "</SliceModules><SliceOptions><ForceGraphDiameter>7</Force");
    DebugSettings settings(path);
    EXPECT_FALSE(settings._Read());
    EXPECT_TRUE(settings.sliceModules.base);
}

TEST(StaticSettings, RoundTripWithItsSingleElement)
{
    std::string const path = ScratchPath("static.xml");
    StaticSettings written(path);
    EXPECT_FALSE(written.replaceComponents);
    written.replaceComponents = true;
    ASSERT_TRUE(written._Write());
    StaticSettings const read(path);
    EXPECT_TRUE(read.replaceComponents);
    auto const text = RunTool("xmllint --encode UTF-8 '" + path + "'");
    if (text.status == 0)
    {
        EXPECT_NE(text.output.find("<Trev:StaticSettings xmlns:Trev=\"urn:Trevalis\">"
                                   "<ReplaceComponentsByPreprocessedAtLoadTime>true<"),
                  std::string::npos)
            << text.output;
    }
}

// --- One-call file access ---

CommonTest::RootObject TextObject(std::string const& text)
{
    CommonTest::RootObject object;
    object.write = [text](MSAXWriter& writer) { return writer.WriteValue("Text", text); };
    return object;
}

TEST(SaxUtilities, DefaultOptionsWriteAnUnencryptedUtf16ArchiveThatXmllintAccepts)
{
    SaxUtilities::WriteOptions const options;
    EXPECT_FALSE(options.plainXML);
    EXPECT_EQ(options.projectTag, "");
    EXPECT_EQ(options.namespaceName, "Trev");
    EXPECT_EQ(options.namespaceValue, "urn:Trevalis");
    EXPECT_EQ(options.xmlEncoding, TrevSAX::eXMLEncodingUTF16);
    EXPECT_EQ(options.encryptionLevel, TrevSDK::FileIO::Encryption::eEncryptionNone);

    std::string const path = ScratchPath("defaults.qrx");
    ASSERT_TRUE(SaxUtilities::WriteFile(path, TextObject("h\xC3\xA9llo <&>"), options));
    // The archive carries the container's variant signature.
    EXPECT_EQ(ReadAll(path).substr(0, 4), std::string("QX\x03\x04"));

    std::string text;
    CommonTest::RootObject reader;
    reader.handle = [&](std::string const& tag, MSAXReader& r) { return tag == "Text" && r.ReadValue(text); };
    ASSERT_TRUE(SaxUtilities::ReadFile(path, reader));
    EXPECT_EQ(text, "h\xC3\xA9llo <&>");

    if (!CommonTest::HaveTool("unzip") || !CommonTest::HaveTool("xmllint") ||
        !CommonTest::HaveTool(CommonTest::Python()))
        GTEST_SKIP() << "unzip, xmllint or python3 is not available";
    std::string const header = ScratchPath("header.xml");
    ASSERT_EQ(CommonTest::ExtractHeaderWithUnzip(path, header), 0);
    std::string const bytes = ReadAll(header);
    ASSERT_GE(bytes.size(), 4u);
    // UTF-16: every ASCII character of the declaration is followed by a zero byte.
    std::string const start = bytes.substr(bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0, 4);
    EXPECT_EQ(start, std::string("<\0?\0", 4));
    auto const lint = RunTool("xmllint --noout '" + header + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    auto const root = RunTool("xmllint --encode UTF-8 '" + header + "'");
    EXPECT_NE(root.output.find("<Trev:ProjectFile xmlns:Trev=\"urn:Trevalis\">"), std::string::npos)
        << root.output;
}

TEST(SaxUtilities, PlainXmlWithOwnRootAndUtf8)
{
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.projectTag = "Things";
    options.namespaceName = "x";
    options.namespaceValue = "urn:x";
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    std::string const path = ScratchPath("plain.xml");
    ASSERT_TRUE(SaxUtilities::WriteFile(path, TextObject("abc"), options));
    std::string const content = ReadAll(path);
    EXPECT_NE(content.find("<x:Things xmlns:x=\"urn:x\">"), std::string::npos) << content;
    EXPECT_NE(content.find("<Text>abc</Text>"), std::string::npos) << content;
    if (CommonTest::HaveTool("xmllint"))
    {
        EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
    }
}

TEST(SaxUtilities, EncryptedArchivesReadBack)
{
    using namespace TrevSDK::FileIO::Encryption;
    for (EEncryptionLevel level : {eEncryptionNone, eEncryptionTrev32Bit, eEncryptionAES256GCM})
    {
        SaxUtilities::WriteOptions options;
        options.encryptionLevel = level;
        std::string const path = ScratchPath("level" + std::to_string(level) + ".qrx");
        ASSERT_TRUE(SaxUtilities::WriteFile(path, TextObject("secret text"), options)) << level;
        std::string text;
        CommonTest::RootObject reader;
        reader.handle = [&](std::string const& tag, MSAXReader& r) {
            return tag == "Text" && r.ReadValue(text);
        };
        ASSERT_TRUE(SaxUtilities::ReadFile(path, reader)) << level;
        EXPECT_EQ(text, "secret text") << level;
    }
}

TEST(SaxUtilities, FailedWriteLeavesTheTargetAsItWas)
{
    for (bool plain : {false, true})
    {
        std::string const path = ScratchPath(plain ? "kept.xml" : "kept.qrx");
        WriteAll(path, "old content");
        CommonTest::RootObject failing;
        failing.write = [](MSAXWriter& writer) {
            writer.WriteValue("Partial", std::string("x"));
            return false;
        };
        SaxUtilities::WriteOptions options;
        options.plainXML = plain;
        EXPECT_FALSE(SaxUtilities::WriteFile(path, failing, options));
        EXPECT_EQ(ReadAll(path), "old content") << (plain ? "plain" : "archive");
    }
}

TEST(SaxUtilities, FailedCloseIsReported)
{
    // An object referenced but never written makes Close fail.
    struct Referenced : ISAXPersist
    {
    } target;
    CommonTest::RootObject object;
    object.write = [&target](MSAXWriter& writer) { return writer.WriteReference("Ref", &target); };
    std::string const path = ScratchPath("unresolved.qrx");
    EXPECT_FALSE(SaxUtilities::WriteFile(path, object, SaxUtilities::WriteOptions()));
    EXPECT_FALSE(std::ifstream(path).good()) << "no file is left behind";
}

TEST(SaxUtilities, UnopenableOrUnreadableFilesGiveFalse)
{
    std::string const missingFolder = ScratchPath("no-such-folder") + "/file.xml";
    SaxUtilities::WriteOptions plain;
    plain.plainXML = true;
    EXPECT_FALSE(SaxUtilities::WriteFile(missingFolder, TextObject("a"), plain));
    EXPECT_FALSE(SaxUtilities::WriteFile(missingFolder, TextObject("a"), SaxUtilities::WriteOptions()));

    CommonTest::RootObject reader;
    EXPECT_FALSE(SaxUtilities::ReadFile(missingFolder, reader));
    std::string const garbage = ScratchPath("garbage.xml");
    WriteAll(garbage, "<not closed");
    EXPECT_FALSE(SaxUtilities::ReadFile(garbage, reader));
}

// --- Units ---

class UnitsTest : public ::testing::Test
{
protected:
    void TearDown() override { Units::SetUserUnits(Units::eUserUnitsMillimeter); }
};

TEST_F(UnitsTest, ConvertToUserUnits)
{
    ASSERT_EQ(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(), 10000.0);
    struct Row
    {
        int unit;
        double length;
        double expected;
    };
    for (Row const& row : {Row{0, 25399.9, 2.5399}, Row{0, -25399.9, -2.5399}, Row{1, 25400.0, 0.1},
                           // Beyond 214 m (2^31 internal units) the count still comes out right.
                           Row{0, 3.0e10, 3.0e6}, Row{1, 2.54e10, 1.0e5}, Row{0, 9.0e15, 9.0e11},
                           // Unknown units give millimetres.
                           Row{2, 12345.6, 1.2345}})
    {
        Units::SetUserUnits(static_cast<Units::eUserUnits>(row.unit));
        EXPECT_DOUBLE_EQ(Units::ConvertToUserUnits(row.length), row.expected)
            << "unit " << row.unit << " length " << row.length;
    }
}

TEST_F(UnitsTest, DistanceUnitString)
{
    EXPECT_EQ(Units::g_user_units.load(), 0);
    EXPECT_EQ(Units::GetDistanceUnitString(), "mm");
    Units::SetUserUnits(Units::eUserUnitsInch);
    EXPECT_EQ(Units::GetDistanceUnitString(), "inch");
    Units::SetUserUnits(static_cast<Units::eUserUnits>(2));
    EXPECT_EQ(Units::GetDistanceUnitString(), "");
}

// --- Module switches ---

TEST(Modules, DebugSwitchesForceModulesOn)
{
    DebugSettings settings(ScratchPath("none.xml"));
    settings.sliceModules.graphs = true;
    settings.exports.slicesTrevQRX = true;
    Modules modules(settings);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(modules.IsEnabled(static_cast<eModule>(i)));
    modules.Enable(eModule::Graphs, false);
    modules.EnableAll(false);
    EXPECT_TRUE(modules.IsEnabled(eModule::Graphs));
    EXPECT_TRUE(modules.IsEnabled(eModule::SlicesTrevQRXExport));
    EXPECT_FALSE(modules.IsEnabled(eModule::Base));
    EXPECT_FALSE(modules.GetInfo(eModule::Graphs).enabled);
    EXPECT_TRUE(modules.GetInfo(eModule::Graphs).debugEnabled);
    EXPECT_FALSE(modules.GetInfo(eModule::Labels).debugEnabled);
    modules.Enable(eModule::Base, true);
    EXPECT_TRUE(modules.IsEnabled(eModule::Base));
}

TEST(Modules, ValuesOutsideTheTableThrow)
{
    DebugSettings settings(ScratchPath("none.xml"));
    Modules modules(settings);
    for (int bad : {-1, 7, 100})
    {
        EXPECT_THROW(modules.IsEnabled(static_cast<eModule>(bad)), std::out_of_range);
        EXPECT_THROW(modules.Enable(static_cast<eModule>(bad), true), std::out_of_range);
        EXPECT_THROW(ModuleEnabled(static_cast<eModule>(bad)), std::out_of_range);
    }
}

TEST(Modules, ProcessWideSwitches)
{
    EXPECT_TRUE(ModuleEnabled(eModule::Textures));
    EnableModule(eModule::Textures, false);
    EXPECT_EQ(ModuleEnabled(eModule::Textures), GetDebugSettings().sliceModules.textures);
    EnableAllModules(true);
    EXPECT_TRUE(ModuleEnabled(eModule::Textures));
}

} // namespace
