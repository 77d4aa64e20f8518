// The EOS family: composition with post-processing and parameter-set details, the export options and
// their reader, the file and its type test.
#include "FamilyTestSupport.h"

#include "am/buildparams/eos/ParameterDatabase.h"
#include "am/buildparams/eos/ParameterDatabaseSax.h"
#include "am/buildparams/metal/ParameterDatabase.h"

#include <gtest/gtest.h>

namespace
{

using EOSBuildParameters::ParameterDatabase;
using EOSBuildParameters::ParametersExport;

// Total build profile "T" points by name into the other sets, so a test can follow each name to a
// known value. The name "none" has no profile behind it, which gives one lookup that fails. The
// database is returned by value, and a test may change its own without touching another's.
ParameterDatabase FilledDatabase()
{
    ParameterDatabase db;
    db.GetSlicing().GetProfile("S", true);
    db.GetPreSlicing().GetProfile("P", true);
    // The default extension differs from both named ones, so a lookup that wrongly fell back to
    // the default would show up as ".def" instead of ".sli" or ".wall".
    db.PostProcessEOS.GetDefaultProfile().filenameExtension = ".def";
    db.PostProcessEOS.GetProfile("parts", true)->filenameExtension = ".sli";
    db.PostProcessEOS.GetProfile("walls", true)->filenameExtension = ".wall";
    auto* details = db.ParameterSetDetailsProfiles.GetProfile("a", true);
    details->version = "1.2";
    // Quotes, the ampersand and angle brackets have to be escaped in XML. This name therefore
    // makes the round trip in SavedFilesLoadBackAndPassTheTypeTest fail if writer and reader
    // disagree on escaping.
    details->materialName = "Steel \"316L\" & <more>";
    details->exposureTypes = {"A", "B"};
    details->layerThickness = 0.03;
    auto* named = db.GetProfiles().GetProfile("T", true);
    named->slicingProfileName = "S";
    named->preSlicingProfileName = "P";
    named->postProcessProfileParts = "parts";
    named->postProcessProfileSupportsWall = "walls";
    named->postProcessProfileSupportsVolume = "none";
    named->parameterSetDetailsProfile = "a";
    named->exposureProfileParts = "E1";
    db.DefaultProfiles.exposureProfileSupportsWall = "EW";
    db.Export.optionsTrevQRX.cliOptions.merged = true;
    // This flag takes no part in the equality of export blocks, so tests that compare whole
    // databases must look at it separately.
    db.Export.dataValidation.enableBadParts = true;
    return db;
}

TEST(EosDatabaseTest, ComposesPostProcessingAndDetailsByExactName)
{
    ParameterDatabase const db = FilledDatabase();
    EOSBuildParameters::TotalBuildProfile total;
    // Composition by name looks up the stored selection first and then resolves each name in it.
    // The result is true although "none" cannot be resolved; a missing profile only leaves its own
    // pointer empty.
    ASSERT_TRUE(db.GetTotalBuildProfile("T", total));
    ASSERT_TRUE(total.postProcessParts && total.postProcessSupportsWall && total.parameterSetDetails &&
                total.slicing);
    EXPECT_FALSE(total.postProcessSupportsVolume); // "none" is no profile; the default is not used
    EXPECT_EQ(total.postProcessParts->filenameExtension, ".sli");
    EXPECT_EQ(total.postProcessSupportsWall->filenameExtension, ".wall");
    EXPECT_EQ(total.parameterSetDetails->exposureTypes.size(), 2u);

    // The selection is copied out of the const database and edited. The overload used next
    // resolves any selection handed to it, whether or not it is stored under a name.
    EOSBuildParameters::TotalBuildProfileNamed selection = *db.GetProfiles().GetProfile("T");
    selection.postProcessProfileParts = "";
    // Only "a" exists. The capital letter must lead to no match, which pins the lookup to the
    // exact case.
    selection.parameterSetDetailsProfile = "A";
    // The output still holds the pointers of the first composition, so this call must also clear
    // those it cannot resolve; otherwise the old ".sli" record would remain visible.
    ASSERT_TRUE(db.GetTotalBuildProfile(selection, total));
    EXPECT_FALSE(total.postProcessParts);
    EXPECT_FALSE(total.parameterSetDetails);

    // Two compositions are equal by content and share nothing.
    EOSBuildParameters::TotalBuildProfile first, second;
    db.GetTotalBuildProfile("T", first);
    db.GetTotalBuildProfile("T", second);
    EXPECT_TRUE(*first.parameterSetDetails == *second.parameterSetDetails);
    // This compares the pointers themselves, while the line before compares what they point to.
    // Both must hold: equal content in two separate objects.
    EXPECT_NE(first.parameterSetDetails, second.parameterSetDetails);
    second.parameterSetDetails->exposureTypes.push_back("C");
    EXPECT_FALSE(*first.parameterSetDetails == *second.parameterSetDetails);
    // The composed record now lists three exposure types and the stored profile still two, so the
    // composition handed out a copy and not a view into the database.
    EXPECT_EQ(db.ParameterSetDetailsProfiles.GetProfile("a")->exposureTypes.size(), 2u);
}

// The generic equality needs all five generic sets on both sides; these tests give both sides the same.
void ShareGenericSets(GenericBuildParameters::TotalBuildProfile& a, GenericBuildParameters::TotalBuildProfile& b)
{
    a.preSlicing = std::make_shared<GenericBuildParameters::ParametersPreSlicing>();
    a.slicing = std::make_shared<GenericBuildParameters::ParametersSlicing>();
    a.hatching = std::make_shared<GenericBuildParameters::ParametersHatching>();
    a.scanning = std::make_shared<GenericBuildParameters::ParametersScanning>();
    a.scanningSupport = a.scanning;
    // Both sides get the very same objects, so the generic part of the comparison cannot differ
    // and a test result depends on the family records alone. Changing one of these sets through
    // one side changes it for the other too.
    b.preSlicing = a.preSlicing;
    b.slicing = a.slicing;
    b.hatching = a.hatching;
    b.scanning = a.scanning;
    b.scanningSupport = a.scanningSupport;
}

TEST(EosDatabaseTest, ResolvedProfilesCompareTheirFamilyRecordsByContent)
{
    ParameterDatabase const db = FilledDatabase();
    EOSBuildParameters::TotalBuildProfile first, second;
    // An ASSERT inside a lambda leaves only the lambda, so a failed composition is reported but
    // the test goes on. With each call, "first" also receives new generic sets that are then
    // shared with the output; when the output is "first" itself, the assignments simply go back to
    // the same object.
    auto const compose = [&](EOSBuildParameters::TotalBuildProfile& out) {
        ASSERT_TRUE(db.GetTotalBuildProfile("T", out));
        ShareGenericSets(first, out);
    };
    compose(first);
    compose(second);
    EXPECT_TRUE(first == second); // separate copies of the same profiles
    second.postProcessParts->filenameExtension = ".other";
    EXPECT_FALSE(first == second);
    // Composing again discards the changed extension, so the next comparison differs in the
    // material name alone. The same reset comes before the check with the empty pointer.
    compose(second);
    second.parameterSetDetails->materialName = "Titanium";
    EXPECT_FALSE(first == second);
    compose(second);
    second.postProcessSupportsWall.reset(); // an empty pointer equals only an empty one
    EXPECT_FALSE(first == second);
    first.postProcessSupportsWall.reset();
    EXPECT_TRUE(first == second);
    // The slicing set is shared by both sides at this point. Raising the thickness in place would
    // change both and they would still be equal, so "second" gets its own copy first.
    second.slicing = std::make_shared<GenericBuildParameters::ParametersSlicing>(*first.slicing);
    second.slicing->Thickness += 1;
    EXPECT_FALSE(first == second);

    MetalBuildParameters::ParameterDatabase metal;
    metal.PlatformProfiles.GetProfile("Pl", true)->gasflow.gasflowAngle = 12.5;
    // Only the platform is named here. The generic pointers would stay empty after composing, and
    // ShareGenericSets fills them before the comparison.
    metal.GetProfiles().GetProfile("T", true)->platformProfileName = "Pl";
    MetalBuildParameters::TotalBuildProfile a, b;
    ASSERT_TRUE(metal.GetTotalBuildProfile("T", a));
    ASSERT_TRUE(metal.GetTotalBuildProfile("T", b));
    ShareGenericSets(a, b);
    EXPECT_TRUE(a == b);
    b.platform->gasflow.gasflowAngle = 13;
    EXPECT_FALSE(a == b);
    b.platform.reset();
    EXPECT_FALSE(a == b);
    // One empty platform against a filled one was unequal just before; with both empty the records
    // match again.
    a.platform.reset();
    EXPECT_TRUE(a == b);
}

TEST(EosDatabaseTest, EqualityOfExportBlocksAndDatabases)
{
    ParametersExport a;
    ParametersExport b;
    b.dataValidation.enableBadParts = true;
    // The bad-parts flag differs between the two blocks and equality still holds, whereas the
    // merged flag set next does count.
    EXPECT_TRUE(a == b);
    b.optionsTrevQRX.cliOptions.merged = true;
    EXPECT_FALSE(a == b);

    ParameterDatabase const base = FilledDatabase();
    struct Case
    {
        // Each row holds a label for the failure message, one change to a filled database, and
        // whether the changed database must still equal the original. The lambdas capture nothing,
        // which is what lets them convert to plain function pointers. A new field of the database
        // can be covered by adding a row.
        char const* what;
        void (*change)(ParameterDatabase&);
        bool equal;
    } const cases[] = {
        {"default selection", [](ParameterDatabase& d) { d.DefaultProfiles.slicingProfileName = "x"; }, true},
        {"pre-slicing", [](ParameterDatabase& d) { d.GetPreSlicing().GetProfile("Q", true); }, true},
        {"post-processing",
         [](ParameterDatabase& d) { d.PostProcessEOS.GetProfile("parts", true)->filenameExtension = "x"; },
         false},
        {"export", [](ParameterDatabase& d) { d.Export.scanningOrderEnabled = true; }, false},
        {"details",
         [](ParameterDatabase& d) {
             // "a" already exists in the filled database, so this edits the stored record and adds
             // no second one.
             d.ParameterSetDetailsProfiles.GetProfile("a", true)->materialThickness = 1;
         },
         false},
        {"selection exposure",
         [](ParameterDatabase& d) { d.GetProfiles().GetProfile("T", true)->exposureProfileParts = "x"; },
         false},
    };
    for (Case const& c : cases)
    {
        // Every row starts from a new copy of the base. Changes do not add up, and a row that
        // expects equality is not spoiled by an earlier one.
        ParameterDatabase changed = base;
        c.change(changed);
        EXPECT_EQ(changed == base, c.equal) << c.what;
    }
}

// A load starts from no named profiles: those the database held before are gone, those of the file come in.
TEST(EosDatabaseTest, LoadingReplacesTheNamedProfilesOfEverySet)
{
    ParameterDatabase db;
    db.GetSlicing().GetProfile("S", true);
    db.GetPreSlicing().GetProfile("P", true);
    db.GetProfiles().GetProfile("T", true);
    db.PostProcessEOS.GetProfile("parts", true);
    db.ParameterSetDetailsProfiles.GetProfile("a", true);
    // The root element has no children, so no group in the file can be what empties the sets; the
    // load itself has to do it. In this family that covers post-processing and parameter-set
    // details as well, unlike the platform profiles of the metal family.
    std::string const path = FamilyTest::WriteDocument("eos-empty.xml", "EOSBuildParameterFile", "");
    ASSERT_TRUE(db.Load(path));
    EXPECT_TRUE(db.GetSlicing().GetProfiles().empty());
    EXPECT_TRUE(db.GetPreSlicing().GetProfiles().empty());
    EXPECT_TRUE(db.GetProfiles().GetProfiles().empty());
    EXPECT_TRUE(db.PostProcessEOS.GetProfiles().empty());
    EXPECT_TRUE(db.ParameterSetDetailsProfiles.GetProfiles().empty());
    std::remove(path.c_str());
}

TEST(EosDatabaseTest, DefaultSlicingProfileFollowsTheInternalUnits)
{
    // The unit setting must be in place before the database is built, because the defaults are
    // created with it. With 10000, the gap-fill distance is expected as 2000, a fifth of it, and
    // the point-reduction tolerance as 50, a two-hundredth.
    BuildParamsTest::ScopedInternalUnits units(10000);
    // The figures below hold for this unit setting only, so the test stops here if it could not be
    // applied.
    ASSERT_TRUE(units.IsSet());
    ParameterDatabase const db;
    GenericBuildParameters::ParametersSlicing const& slicing = db.GetSlicing().GetDefaultProfile();
    EXPECT_TRUE(slicing.fixing.gapFill.enabled);
    EXPECT_EQ(slicing.fixing.gapFill.distance, 2000);
    EXPECT_FALSE(slicing.fixing.unify.enabled);
    EXPECT_EQ(slicing.fixing.unify.distance, 0);
    EXPECT_FALSE(slicing.filtering.contourFilter.enabled);
    EXPECT_EQ(slicing.filtering.contourFilter.minLengthOuterClosed, 0);
    EXPECT_EQ(slicing.filtering.contourFilter.minLengthInnerClosed, 0);
    EXPECT_EQ(slicing.filtering.contourFilter.minLengthOpen, 0);
    EXPECT_TRUE(slicing.filtering.pointReduction.enabled);
    EXPECT_EQ(slicing.filtering.pointReduction.tolerance, 50);
    EXPECT_FALSE(db.GetOptions().hatching || db.GetOptions().scanning);
}

TEST(EosDatabaseTest, SavedFilesLoadBackAndPassTheTypeTest)
{
    ParameterDatabase db = FilledDatabase();
    for (bool archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "eos.zip" : "eos.xml");
        ASSERT_TRUE(db.Save(path, archive));
        // The outside checks run only where xmllint and Python are found. Elsewhere the test still
        // passes on the strength of the database's own reader.
        if (FamilyTest::HaveOutsideTools())
            FamilyTest::CheckSaved(path, archive, "eos");
        EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
        // The type test must tell the families apart: the same file that is accepted as EOS is
        // refused by the metal database.
        EXPECT_FALSE(MetalBuildParameters::ParameterDatabase::IsValidFile(path));
        ParameterDatabase loaded;
        ASSERT_TRUE(loaded.Load(path));
        // Equality passes over the default selection, pre-slicing and the bad-parts flag. A loss
        // of the selection or the flag would go unnoticed here, which is why they are checked by
        // themselves below.
        EXPECT_TRUE(loaded == db);
        EXPECT_TRUE(loaded.DefaultProfiles == db.DefaultProfiles);
        EXPECT_EQ(loaded.PostProcessEOS.GetDefaultProfile().filenameExtension, ".def");
        EXPECT_TRUE(loaded.Export.dataValidation.enableBadParts);
        // Vectors compare element by element, so the order of the exposure types has to survive as
        // well as their number.
        EXPECT_EQ(loaded.ParameterSetDetailsProfiles.GetProfile("a")->exposureTypes,
                  (std::vector<std::string>{"A", "B"}));
        std::remove(path.c_str());
    }
    // A database without named slicing profiles still writes its slicing group: its saved file is
    // an EOS file and its changed default slicing profile comes back.
    ParameterDatabase bare;
    bare.GetSlicing().GetDefaultProfile().beamCompensation = 77;
    std::string const path = TrevTest::ScratchPath("eos-bare.xml");
    ASSERT_TRUE(bare.Save(path, false));
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetSlicing().GetDefaultProfile().beamCompensation, 77);
    std::remove(path.c_str());

    ParameterDatabase again;
    // Comparing the bytes of two successive saves also catches differences in the written fields
    // that the equality operator ignores.
    FamilyTest::ExpectStableRoundTrip(db, again, "eos-stable");
}

TEST(EosDatabaseTest, ThicknessesAreWrittenWithFourDigits)
{
    ParameterDatabase db;
    // The profile is left as created, so both thicknesses hold the default 0.05. Padded to four
    // digits it must appear as 0.0500 and not as 0.05.
    db.ParameterSetDetailsProfiles.GetProfile("d", true);
    std::string const path = TrevTest::ScratchPath("eos-thickness.xml");
    ASSERT_TRUE(db.Save(path, false));
    std::string text = TrevTest::ReadBytes(path);
    std::erase(text, '\0'); // the plain form is UTF-16; its ASCII is enough here
    EXPECT_NE(text.find("<MaterialThickness>0.0500</MaterialThickness>"), std::string::npos);
    EXPECT_NE(text.find("<LayerThickness>0.0500</LayerThickness>"), std::string::npos);
    std::remove(path.c_str());
}

TEST(EosDatabaseTest, TheBadPartsFlagIsReadOnlyInsideItsGroup)
{
    std::string const path =
        FamilyTest::WriteDocument("eos-bad-parts.xml", "EOSBuildParameterFile",
                                  "<Export><EnableBadParts>true</EnableBadParts></Export>");
    ParameterDatabase db;
    ASSERT_TRUE(db.Load(path));
    // The element stands directly under "Export" here. The flag keeps its initial false although
    // the text says true; inside a "BadParts" group the same element is accepted, as the next test
    // shows.
    EXPECT_FALSE(db.Export.dataValidation.enableBadParts);
    std::remove(path.c_str());
}

TEST(EosDatabaseTest, ReaderTakesOlderGroupNamesAndExportFlagsByTheirParents)
{
    std::string const path = FamilyTest::WriteDocument(
        "eos-old.xml", "EOSBuildParameterFile",
        "<DefaultProfiles><ExposureProfileParts>only</ExposureProfileParts><HatchingProfile>h</"
        "HatchingProfile>"
        "</DefaultProfiles>"
        "<PostProcessEOSProfiles><Profile Name=\"p\"><FilenameExtension>.x</FilenameExtension></Profile>"
        "</PostProcessEOSProfiles>"
        "<SlicingProfiles><Profile Name=\"s\"/></SlicingProfiles>"
        "<ParameterSetDetails><Profile Name=\"d\"><ExposureTypes/></Profile></ParameterSetDetails>"
        "<Export>"
        "<OptionsTrevQRX><Enabled>false</Enabled><Platform><CacheProcessInfo>true</CacheProcessInfo></"
        "Platform>"
        "<CLIOptions><Merged>true</Merged></CLIOptions></OptionsTrevQRX>"
        "<Platform><Enabled>false</Enabled></Platform>"
        "<ConvertPartnamesToAnsi>false</ConvertPartnamesToAnsi>"
        "<SLIOptions><EnableSupportsCutting>false</EnableSupportsCutting><WriteBuildSummary>false</"
        "WriteBuildSummary>"
        "</SLIOptions>"
        "<Deep><ScanningOrder><Enabled>false</Enabled></ScanningOrder></Deep>"
        "<DataValidation><Enable>false</Enable><OutOfBounds><EnableOutOfBounds>false</EnableOutOfBounds></"
        "OutOfBounds>"
        "</DataValidation>"
        "<BadParts><EnableBadParts>true</EnableBadParts></BadParts>"
        "<ScanningOrder><Enabled>true</Enabled><WriteBuildSummary>false</WriteBuildSummary></ScanningOrder>"
        "<Nested><ScanningOrder><Enabled></Enabled></ScanningOrder></Nested>"
        "</Export>");
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    ParameterDatabase db;
    // The file's "DefaultProfiles" group has no slicing entry. This value shows whether reading
    // the group resets fields it does not mention.
    db.DefaultProfiles.slicingProfileName = "kept";
    // A profile starts from the default when it is read. With a default that is not empty, the
    // bare "ExposureTypes" element in "d" must clear the inherited entry; if it were skipped,
    // "from default" would remain.
    db.ParameterSetDetailsProfiles.GetDefaultProfile().exposureTypes = {"from default"};
    ASSERT_TRUE(db.Load(path));
    EXPECT_EQ(db.DefaultProfiles.exposureProfileParts, "only");
    EXPECT_EQ(db.DefaultProfiles.slicingProfileName, "kept");
    EXPECT_EQ(db.DefaultProfiles.hatchingProfileName, ""); // hatching is off for this family
    EXPECT_EQ(db.PostProcessEOS.GetProfile("p")->filenameExtension, ".x");
    EXPECT_NE(db.GetSlicing().GetProfile("s"), nullptr);
    EXPECT_TRUE(db.ParameterSetDetailsProfiles.GetProfile("d")->exposureTypes.empty());

    ParametersExport const& e = db.Export;
    EXPECT_TRUE(e.optionsTrevQRX.platform.enabled); // neither stray "Enabled" counts
    // This flag sits in the "Platform" group inside "OptionsTrevQRX". The other "Platform" group,
    // directly under "Export", is a different place and must not be mistaken for it.
    EXPECT_TRUE(e.optionsTrevQRX.platform.cacheProcessInfo);
    EXPECT_TRUE(e.optionsTrevQRX.cliOptions.merged);
    EXPECT_TRUE(e.sliOptions.convertPartnamesToAnsi); // outside "SLIOptions"
    EXPECT_FALSE(e.sliOptions.enableSupportsCutting);
    EXPECT_FALSE(e.writeBuildSummary); // read inside another group, not in "SLIOptions"
    EXPECT_FALSE(e.dataValidation.enable);
    EXPECT_FALSE(e.dataValidation.enableOutOfBounds);
    EXPECT_TRUE(e.dataValidation.enableBadParts);
    // The file gives this flag three times: false below "Deep", true directly under "Export", and
    // an empty text below "Nested". The true value must win, and the empty element that follows
    // must not turn it off.
    EXPECT_TRUE(e.scanningOrderEnabled);
    std::remove(path.c_str());

    // After a file without "Export" and "DefaultProfiles" both keep what they held.
    std::string const bare =
        FamilyTest::WriteDocument("eos-bare-groups.xml", "EOSBuildParameterFile", "<General/>");
    // Loading into the same database again makes it visible what a load leaves alone: the exposure
    // name and the export flags are still those of the first file, while the named post-processing
    // profile is gone.
    ASSERT_TRUE(db.Load(bare));
    EXPECT_EQ(db.DefaultProfiles.exposureProfileParts, "only");
    EXPECT_FALSE(db.Export.dataValidation.enable);
    EXPECT_TRUE(db.PostProcessEOS.GetProfiles().empty());
    // The type test asks for more than Load does. The root element is right and the load
    // succeeded, yet a file with only a "General" group is not recognised as an EOS file.
    EXPECT_FALSE(ParameterDatabase::IsValidFile(bare));
    std::remove(bare.c_str());
}

} // namespace
