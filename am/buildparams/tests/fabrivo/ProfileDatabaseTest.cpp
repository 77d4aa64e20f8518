// The printer family's profiles and their database: built-in values, composing, the profile file
// (element forms, reading rules, outside checks) and loads that fail.

#include "../BuildParamsTestSupport.h"
#include "../fdm/DocumentChecks.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace FabrivoBuildParameters;
using BuildParamsTest::ScopedInternalUnits;

namespace
{

// `kHead` opens the root element and `kTail` closes it, so a test document is `kHead + body +
// kTail` and the body supplies nothing but the root's children. Changing the root name or its
// namespace in one of the two breaks the documents built from them.
std::string const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Trev:FabrivoBuildParameterFile xmlns:Trev=\"urn:Trevalis\">";
std::string const kTail = "</Trev:FabrivoBuildParameterFile>\n";

// Takes the bytes as they are and hands back the path, so a call can stand directly inside `Load`
// or `IsValidFile`.
std::string WriteScratch(std::string const& name, std::string const& bytes)
{
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, bytes);
    return path;
}

// Loads a profile file whose root holds `body`.
// The text of a saved document; the plain form is UTF-16 (little-endian, with a byte-order mark),
// whose ASCII content this reduces to one byte a character.
std::string ReadXmlText(std::string const& path)
{
    std::string const bytes = TrevTest::ReadBytes(path);
    // Text without the two mark bytes comes back unchanged. The size is tested first, so the two
    // index reads stay within the string for an empty or one-byte file.
    if (bytes.size() < 2 || bytes[0] != '\xff' || bytes[1] != '\xfe')
        return bytes;
    std::string text;
    // Starts behind the two mark bytes and takes the low byte of each pair: `3C 00` becomes `<`. A
    // pair with a nonzero high byte becomes `?`, and a lone last byte is dropped because `i + 1`
    // must still lie inside the string.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
}

// Passes on the result of `Load`, so callers can expect either success or failure. An empty `body`
// gives a root without children, which still loads.
bool LoadBody(ParameterDatabase& db, std::string const& body)
{
    return db.Load(WriteScratch("profiles.bpprof", kHead + body + kTail));
}

// The generic part of a support profile, whose raft the adhesion strategy switches.
GenericBuildParametersFDM::ParametersSupportAndRaft& Base(ParametersSupportStrategies& p)
{
    // The implicit conversion to the base class makes member lookup start there, so `Base(p).Raft`
    // names the generic raft even where the derived class has a `Raft` of its own. It is a
    // reference to the same object, so writing through it changes the profile.
    return p;
}
GenericBuildParametersFDM::ParametersSupportAndRaft const& Base(ParametersSupportStrategies const& p)
{
    // The same view for profiles reached through a const reference or pointer, as the checks after
    // a load use them.
    return p;
}

// A database with something changed in every part and named profiles in every group.
ParameterDatabase FilledDatabase()
{
    // The values are chosen to differ from the built-in ones, so that a setting dropped while
    // saving or loading shows up as a difference instead of being hidden by an equal default.
    ParameterDatabase db;
    auto& m = db.GetMachineSettings();
    m.ExtruderConfiguration.Nozzle2Diameter = 0.6;
    m.CommunicationConfiguration.Parity = ParametersMachineSettings::CommunicationConfiguration::Even;
    m.CommunicationConfiguration.EmergencyStopHandshake =
        ParametersMachineSettings::CommunicationConfiguration::DTRToggle;
    m.CustomCodes.StartCode = {"G28", "{IF_BED} M190 S60"};
    m.CustomCodes.StopCode = {"M104 S0"};
    m.CustomCodes.PreLayerCommandsGroup = {{3, {"M117 three"}}};
    m.CustomCodes.CustomToolSwitchFromNozzle1 = {"M117 from 1"};
    m.CustomCodes.CustomToolSwitchToNozzle1 = {"T0", "M117 to 1"};
    m.CustomCodes.CustomToolSwitchFromNozzle2 = {"M117 from 2"};
    m.CustomCodes.CustomToolSwitchToNozzle2 = {"T1"};
    m.JumpSpeed = 55.5;
    m.PlatformSetting.MaximumPrintVolume = {200.0, 210.5, 180.25};
    m.PlatformSetting.PlatformPosition = {-5.0, 2.5};
    db.GetDefaultProfiles().MaterialProfile = "PLA";
    db.GetDefaultProfiles().SlicingProfile = "Fine";
    // The second argument `true` makes the profile when the group has none of that name. Without
    // it a lookup only finds what is there, and the pointer is used here without a check.
    auto* fine = db.GetSlicing().GetProfile("Fine", true);
    fine->Thickness = 1000;
    fine->BorderAccuracy = 500;
    fine->ExportTrevQRXSlices = true;
    auto* pla = db.GetMaterial().GetProfile("PLA", true);
    pla->ExtrusionTemperature = 215.0;
    pla->BedTemperatureControl.DataPoints = {{60.0, 0.0, true}, {55.0, 50.0, false}};
    pla->CoolingStrategy.FanControl.DataPoints = {{100.0, 0.0}, {50.0, 10.0}};
    pla->CoolingStrategy.LayerPrintingTime.MinimalLayerPrintingTime = 12.0;
    pla->IdleOverride.Enabled = true;
    pla->Retraction.Enabled = true;
    // These two flags are set away from a plain editable profile so that `ExpectSameDefaults` can
    // see that a file carries them; it compares them on their own.
    pla->readOnly = true;
    pla->canBeDeleted = false;
    // Nothing uses `pla` after this second profile is added, so the pointer need not survive a
    // change of the group.
    db.GetMaterial().GetProfile("ABS", true)->DiameterFilament = 2.85;
    auto* strong = db.GetStrategy().GetProfile("Strong", true);
    strong->Infill.Density = 20.0;
    strong->Infill.Angle = 30.0;
    strong->Infill.Type = GenericBuildParametersFDM::ParametersToolpathPart::Volume::StripeHexagons;
    strong->Order.InfillFirst = true;
    strong->Order.InnerContourFirst = true;
    strong->FirstLayers.Enabled = true;
    strong->ContourOverlap.Value = 1500;
    strong->Perimeter.ThinWall.Enabled = true;
    auto* raft = db.GetSupport().GetProfile("Raft", true);
    // The strategy and the generic raft flag have to agree. Loading derives the flag from the
    // strategy, so a flag left false here would come back true and the two databases would differ
    // in it.
    raft->AdhesionStrategy = GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Raft;
    Base(*raft).Raft.Enabled = true; // as reading the adhesion strategy sets it
    raft->GapInLayers = 2;
    raft->Raft.Base.Extension = 30000;
    raft->Raft.Base.LineAngle = 10.0;
    raft->Raft.Following.LineAngle = 15.0;
    raft->Supports.ExtrusionPerimeter.ZOffset = 5000;
    raft->FinalRaftLayerTemperatureInPercent = 90.0;
    return db;
}

// `a` is the expected side and must hold a profile named PLA, because only the lookup in `b` is
// checked for null. The failed assertion leaves this helper, not the calling test.
void ExpectSameDefaults(ParameterDatabase const& a, ParameterDatabase const& b)
{
    // The whole comparison comes first; the ones below repeat it part by part, so that a failure
    // tells which group differs.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetDefaultProfiles(), b.GetDefaultProfiles());
    EXPECT_EQ(a.GetSlicing().GetDefaultProfile(), b.GetSlicing().GetDefaultProfile());
    // Compared separately so that a change of the tolerance is reported as its own value, whether
    // or not the comparison of the slicing sets covers it.
    EXPECT_EQ(a.GetSlicing().GetDefaultProfile().filtering.pointReduction.tolerance,
              b.GetSlicing().GetDefaultProfile().filtering.pointReduction.tolerance);
    EXPECT_EQ(a.GetMaterial().GetDefaultProfile(), b.GetMaterial().GetDefaultProfile());
    EXPECT_EQ(a.GetStrategy().GetDefaultProfile(), b.GetStrategy().GetDefaultProfile());
    EXPECT_EQ(a.GetSupport().GetDefaultProfile(), b.GetSupport().GetDefaultProfile());
    auto const* pa = a.GetMaterial().GetProfile("PLA");
    auto const* pb = b.GetMaterial().GetProfile("PLA");
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pa->readOnly, pb->readOnly);
    EXPECT_EQ(pa->canBeDeleted, pb->canBeDeleted);
}

} // namespace

TEST(ProfileModel, BuiltInValuesAtTenThousandUnitsPerMillimetre)
{
    // Must come before the sets are built, because their integer lengths are counted in internal
    // units. At 10000 units a millimetre, 2000 is 0.2 mm and 70000 is 7 mm; another scale would
    // give other numbers for the same defaults.
    ScopedInternalUnits units(10000.0);
    ParametersMaterial const material;
    EXPECT_EQ(material.Hopping.Value, 2000);
    EXPECT_EQ(material.Retraction.Value, 20000);
    EXPECT_EQ(material.IdleOverride.RetractionDistance, 20000);
    EXPECT_EQ(material.CoolingStrategy.LayerPrintingTime.MinimalSpeed, 0.0);
    ParametersSupportStrategies const support;
    EXPECT_EQ(support.Skirt.Extension, 70000);
    EXPECT_EQ(support.Roof.LineDistance, 4000);
    EXPECT_EQ(support.Supports.ExtrusionPerimeter.NozzleIndex, 0);
    EXPECT_EQ(support.Raft.NumFollowing, 2u);
    EXPECT_EQ(support.Raft.Base.Extension, 50000);
    EXPECT_EQ(support.Raft.Base.Thickness, 2000);
    EXPECT_EQ(support.Raft.Base.LineDistance, 40000);
    // The base lines run at 45 degrees and the following layers' at -45, so by default they cross
    // at a right angle.
    EXPECT_EQ(support.Raft.Base.LineAngle, 45.0);
    EXPECT_EQ(support.Raft.Following.Extension, 50000);
    EXPECT_EQ(support.Raft.Following.Thickness, 2000);
    EXPECT_EQ(support.Raft.Following.LineDistance, 4000);
    EXPECT_EQ(support.Raft.Following.LineAngle, -45.0);
    ParametersStrategy const strategy;
    EXPECT_EQ(strategy.Perimeter.NumBorders, 3u);
    EXPECT_EQ(strategy.Down.Angle, 90.0);
    EXPECT_TRUE(strategy.AuxiliaryStructure.ReduceMoves);
    EXPECT_EQ(strategy.Perimeter.Compensation, 50.0);
    EXPECT_EQ(strategy.Down.NumLayers, 2u);
    EXPECT_EQ(strategy.Up.NumLayers, 2u);
    EXPECT_EQ(strategy.Down.AngleIncrement, 90.0);
    EXPECT_EQ(strategy.Up.AngleIncrement, 90.0);
    EXPECT_EQ(strategy.Infill.Density, 100.0);
    EXPECT_EQ(material.Hopping.Speed, 40.0);
    EXPECT_EQ(material.Retraction.Treshold, 20000);
    EXPECT_EQ(support.Brim.Contours, 4u);
    EXPECT_EQ(support.Supports.AngleTreshold, 45.0);
    EXPECT_EQ(support.Supports.LineDistance, 40000);
    EXPECT_TRUE(support.Supports.AddBorder);
    EXPECT_EQ(support.Roof.NumLayers, 2u);
    EXPECT_EQ(support.Raft.FinalRaftLayerTemperature, 190.0);
    EXPECT_EQ(ParametersSlicing().Thickness, 2000);
    EXPECT_EQ(ParametersSlicing().BorderAccuracy, 1000);
    TotalBuildProfile const total;
    // Each member is tested as a pointer, so this passes only if all five are null: a new total
    // profile holds no sets until one is composed into it.
    EXPECT_FALSE(total.MachineSettings || total.Slicing || total.Material || total.Strategy || total.Support);
}

TEST(ProfileModel, TextsAndEquality)
{
    using C = struct ParametersMachineSettings::CommunicationConfiguration;
    // The casts tie the texts to the numeric values of the enumerators, so reordering the
    // enumeration fails here even if every name still exists.
    EXPECT_EQ(C::ToString(static_cast<C::EParity>(4)), "Space");
    // A number outside the enumeration gets the text of the neutral choice instead of failing; -1
    // below does the same for the emergency stop and gives "Disabled".
    EXPECT_EQ(C::ToString(static_cast<C::EParity>(7)), "None");
    EXPECT_EQ(C::ToString(static_cast<C::EEmergencyStopHandshake>(3)), "DTR toggle");
    EXPECT_EQ(C::ToString(static_cast<C::EEmergencyStopHandshake>(-1)), "Disabled");
    ParametersMachineSettings a, b;
    EXPECT_EQ(a, b);
    b.JumpSpeed = 41.0;
    EXPECT_FALSE(a == b);
    TotalBuildProfileNamed n1, n2;
    n2.BuildStrategyProfile = "x";
    EXPECT_FALSE(n1 == n2);
    // Two profiles without sets are not equal: a null set matches nothing, not even another null.
    EXPECT_FALSE(TotalBuildProfile() == TotalBuildProfile());

    // Composed profiles compare the five sets they point to, not the pointers.
    ParameterDatabase db;
    TotalBuildProfile p1, p2;
    ASSERT_TRUE(db.ComposeTotalBuildProfile(TotalBuildProfileNamed(), p1));
    ASSERT_TRUE(db.ComposeTotalBuildProfile(TotalBuildProfileNamed(), p2));
    // Each composition makes its own sets. This is asserted first, because with shared pointers
    // the equality below would prove nothing about comparing contents.
    ASSERT_NE(p1.Support, p2.Support);
    EXPECT_TRUE(p1 == p2);
    p2.Support->GapInLayers = 3;
    EXPECT_FALSE(p1 == p2);
    // Undoes the previous change, so the next inequality can come from the machine settings alone.
    p2.Support->GapInLayers = p1.Support->GapInLayers;
    p2.MachineSettings->JumpSpeed = 41.0;
    EXPECT_FALSE(p1 == p2);
    // Copies the pointer, so both profiles now share one machine set; the comparison has to hold
    // for shared sets as well as for equal separate ones.
    p2.MachineSettings = p1.MachineSettings;
    EXPECT_TRUE(p1 == p2);
    // Drops one set of the left operand only. The comparison has to answer false without following
    // the null pointer.
    p2.Material.reset();
    EXPECT_FALSE(p2 == p1);
}

TEST(ProfileDatabase, ComposeTakesNamedProfilesElseConstructorDefaults)
{
    // The filled database has named profiles and default names of its own, yet composing with no
    // names given has to use none of them.
    ParameterDatabase db = FilledDatabase();
    TotalBuildProfile profile;
    ASSERT_TRUE(db.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile));
    EXPECT_EQ(*profile.Slicing, ParametersSlicing());
    EXPECT_EQ(profile.Slicing->filtering.pointReduction.tolerance,
              ParametersSlicing().filtering.pointReduction.tolerance);
    // The group's Default has another tolerance than a newly constructed set. That difference
    // shows that the composed set came from the constructor and not from the Default.
    EXPECT_NE(db.GetSlicing().GetDefaultProfile().filtering.pointReduction.tolerance,
              profile.Slicing->filtering.pointReduction.tolerance);
    EXPECT_EQ(*profile.Material, ParametersMaterial());
    // Machine settings have no named profiles, so they come from the database whatever names are
    // passed.
    EXPECT_EQ(*profile.MachineSettings, db.GetMachineSettings());

    // A second owner of the first material set. Composing again into `profile` must put new sets
    // in place and not write through the old pointers, or this one would change too.
    auto const oldMaterial = profile.Material;
    TotalBuildProfileNamed names;
    names.SlicingProfile = "fine"; // letter case differs: not found
    names.MaterialProfile = "PLA";
    names.BuildStrategyProfile = "Strong";
    names.SupportStrategyProfile = "Raft";
    // Succeeds although "fine" matches no profile: an unknown name falls back to the constructor
    // defaults for that set and is no error, so callers can't tell a misspelt name from the
    // result.
    ASSERT_TRUE(db.ComposeTotalBuildProfile(names, profile));
    EXPECT_EQ(*profile.Slicing, ParametersSlicing());
    EXPECT_EQ(profile.Material->ExtrusionTemperature, 215.0);
    EXPECT_EQ(profile.Strategy->Infill.Density, 20.0);
    EXPECT_EQ(profile.Support->GapInLayers, 2u);
    EXPECT_EQ(*oldMaterial, ParametersMaterial()); // held elsewhere: unchanged
    profile.Material->ExtrusionTemperature = 1.0;  // shares nothing with the database
    EXPECT_EQ(db.GetMaterial().GetProfile("PLA")->ExtrusionTemperature, 215.0);

    // The slicing set comes by the slicing name.
    names.SlicingProfile = "Fine";
    ASSERT_TRUE(db.ComposeTotalBuildProfile(names, profile));
    // 1000 is the thickness `FilledDatabase` gave the Fine profile, so the exact name now finds
    // it, while the strategy set still comes by its own name.
    EXPECT_EQ(profile.Slicing->Thickness, 1000);
    EXPECT_EQ(profile.Strategy->Infill.Density, 20.0);
}

// Two databases are equal only with equal machine settings and equal groups, the support group too.
TEST(ProfileDatabase, EqualityLooksAtTheMachineAndEveryGroup)
{
    // Each database below differs from this one in a single part. A comparison that forgot a part
    // would fail in just the line for that part.
    ParameterDatabase const plain;
    ParameterDatabase machine;
    // Adds to the built-in speed instead of setting a number, so the value differs whatever the
    // default is.
    machine.GetMachineSettings().JumpSpeed += 1.0;
    EXPECT_FALSE(machine == plain);
    ParameterDatabase support;
    support.GetSupport().GetProfile("Raft", true);
    EXPECT_FALSE(support == plain);
    ParameterDatabase material;
    material.GetMaterial().GetProfile("PLA", true);
    EXPECT_FALSE(material == plain);
    ParameterDatabase strategy;
    strategy.GetStrategy().GetProfile("Strong", true);
    EXPECT_FALSE(strategy == plain);
    EXPECT_TRUE(ParameterDatabase() == plain);
}

// A fresh database's slicing Default reduces contour points within 0.05 mm.
TEST(ProfileDatabase, TheSlicingDefaultReducesWithinTheTwentiethOfAMillimetre)
{
    ScopedInternalUnits units(10000.0);
    // 0.05 mm times 10000 units a millimetre is 500.
    EXPECT_EQ(ParameterDatabase().GetSlicing().GetDefaultProfile().filtering.pointReduction.tolerance, 500);
}

TEST(ProfileDatabase, SavedFilesPassOutsideChecksAndLoadBackEqual)
{
    ParameterDatabase const db = FilledDatabase();
    // Both written forms, the bare XML document and the archive that holds it, must pass the same
    // checks; the trace says which one failed.
    for (bool archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "db-archive.bpprof" : "db-plain.bpprof");
        ASSERT_TRUE(db.Save(path, archive));
        EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
        ParameterDatabase loaded;
        ASSERT_TRUE(loaded.Load(path));
        ExpectSameDefaults(db, loaded);
        // The round trip above has already run, so without the tools only the outside checks are
        // lost. `continue` goes on to the other form, whereas skipping the test here would leave
        // the archive untried.
        if (!StrategyFormatTest::HaveOutsideTools())
        {
            std::cout << "  outside checks skipped: xmllint or python3 missing\n";
            continue;
        }
        // The outside tools read bare XML. A plain file is that already, so its own path is used
        // unless the archive branch replaces it.
        std::string xml = path;
        if (archive)
        {
            auto const listing =
                TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                  StrategyFormatTest::TestDataScript("list_archive.py") + " '" + path + "'");
            EXPECT_EQ(listing.status, 0) << listing.output;
            std::cout << "  zipfile: " << listing.output;
            xml = path + ".stream.xml";
            // Takes the XML document out of the archive into a file of its own. It is asserted
            // because the checks below have nothing to read without that file.
            ASSERT_TRUE(TrevSAX::SAXReader::ExtractXMLHeader(path, xml));
        }
        StrategyFormatTest::ExpectXmllintAccepts(xml);
        auto const check = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                             StrategyFormatTest::TestDataScript("check_profile_database.py") +
                                             " '" + xml + "'");
        EXPECT_EQ(check.status, 0) << check.output;
        // With a start position of 0, `rfind` can match only at the very beginning, so this tests
        // that the output starts with `OK root=`.
        EXPECT_EQ(check.output.rfind("OK root=", 0), 0u) << check.output;
        std::cout << "  tree check: " << check.output;
    }
}

TEST(ProfileDatabase, EveryMachineMaterialAndStrategyValueLoadsBack)
{
    ParameterDatabase db;
    // A reference into the database, as are `pla`, `st` and `su` below. The comparisons after
    // loading therefore see what was saved, including the extrusion values set in the loop at the
    // end.
    auto& m = db.GetMachineSettings();
    m.ExtruderConfiguration.Nozzle1Diameter = 0.5;
    m.CommunicationConfiguration.BaudRate = 250000;
    m.BuildTimeEstimation.HomingMoveTime = 1;
    m.BuildTimeEstimation.BedHeatingTime = 2;
    m.BuildTimeEstimation.Nozzle1HeatingTime = 3;
    m.BuildTimeEstimation.Nozzle2HeatingTime = 4;
    m.BuildTimeEstimation.RapidMoveSpeed = 5.5;
    m.PlatformSetting.MaximumPrintVolume = {200.0, 210.5, 180.25};
    m.PlatformSetting.PlatformPosition = {-5.0, 2.5};
    // No profiles called S or U exist here. The default names are plain texts that must load back
    // even if they point to nothing.
    db.GetDefaultProfiles().BuildStrategyProfile = "S";
    db.GetDefaultProfiles().SupportStrategyProfile = "U";

    // The Default profiles are edited directly, so these values travel through the Default element
    // of each group and not through named profiles.
    auto& pla = db.GetMaterial().GetDefaultProfile();
    pla.MasterExtrusionFactor = 95.0;
    pla.BedTemperature = 60.0;
    pla.PrintSpeed = 45.0;
    pla.Density = 1.3;
    pla.BedTemperatureControl.DataPoints = {{61.0, 12.0, true}};
    pla.CoolingStrategy.FanControl.DataPoints = {{40.0, 7.0}};
    pla.CoolingStrategy.LayerPrintingTime = {9.0, 7.0, true};
    pla.Hopping.Enabled = true;
    pla.Hopping.Treshold = 30000;
    pla.Hopping.Value = 4000;
    pla.Hopping.Speed = 12.5;
    pla.Retraction.Enabled = true;
    pla.Retraction.Value = 15000;
    pla.Retraction.Speed = 33.0;
    pla.Retraction.PrimeValue = 1200;
    pla.Retraction.PrimeSpeed = 22.0;
    pla.Retraction.Treshold = 8000;
    pla.IdleOverride.Enabled = true;
    pla.IdleOverride.RetractionSpeed = 80.0;
    pla.IdleOverride.RetractionDistance = 25000;
    pla.IdleOverride.IdleTemperature = 140.0;

    auto& st = db.GetStrategy().GetDefaultProfile();
    st.Perimeter.Compensation = 40.0;
    st.Perimeter.NumBorders = 5;
    st.Perimeter.Offset = 90.0;
    st.Perimeter.Extrusion.Speed = 80.0;
    st.Perimeter.Extrusion.ExtrusionFactor = 105.0;
    st.Up.NumLayers = 6;
    st.Up.Offset = 20.0;
    st.Up.LineDistance = 95.0;
    st.Up.Angle = 10.0;
    st.Up.AngleIncrement = 30.0;
    st.Down.NumLayers = 7;
    st.Down.Angle = 20.0;
    st.Infill.Offset = 15.0;
    st.Infill.LineDistance = 300.0;
    st.Infill.AngleIncrement = 60.0;
    st.FirstLayers.Enabled = true;
    st.FirstLayers.NumLayers = 3;
    st.FirstLayers.LayerThickness = 150.0;
    st.FirstLayers.PrintSpeedFactor = 50.0;
    st.FirstLayers.ExtrusionFactor = 110.0;

    auto& su = db.GetSupport().GetDefaultProfile();
    su.Supports.Enabled = false;
    su.Supports.AngleTreshold = 50.0;
    su.Supports.SmallAreaThreshold = 2.0;
    su.Supports.DistanceToPart = 3000;
    su.Supports.XYExtension = 4000;
    su.Supports.LineDistance = 50000;
    su.Supports.LineAngle = 30.0;
    su.Supports.AddBorder = false;
    // Flipped instead of set, so the value differs from the built-in one whichever that is.
    su.Roof.Enabled = !su.Roof.Enabled;
    su.Roof.Gap = 1000;
    su.Roof.NumLayers = 4;
    su.Roof.Extrusion.ZOffset = 200;
    su.Skirt.Enabled = true;
    su.Skirt.Extension = 60000;
    su.Brim.Contours = 6;
    su.Raft.NumFollowing = 3;
    su.Raft.FinalRaftLayerTemperature = 200.0;
    su.Raft.ExtraToPart = 2000;
    su.Raft.Base.Thickness = 3000;
    su.Raft.Following.LineDistance = 5000;

    // The speed and extrusion factors of every extrusion group in the file.
    double factor = 60.0;
    // Nine groups with two values each get the numbers 60 to 77, none twice: Up has speed 60 and
    // factor 61, the raft's following layers 76 and 77. Any value read into the wrong group, or
    // speed swapped with factor, therefore shows.
    for (auto* extrusion : {&st.Up.Extrusion, &st.Down.Extrusion, &st.Infill.Extrusion, &su.Roof.Extrusion,
                            &su.Supports.ExtrusionPerimeter, &su.Skirt.Extrusion, &su.Brim.Extrusion,
                            &su.Raft.Base.Extrusion, &su.Raft.Following.Extrusion})
    {
        extrusion->Speed = factor++;
        extrusion->ExtrusionFactor = factor++;
    }

    std::string const path = TrevTest::ScratchPath("every-value.bpprof");
    ASSERT_TRUE(db.Save(path, false));
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetMachineSettings(), m);
    EXPECT_EQ(loaded.GetDefaultProfiles(), db.GetDefaultProfiles());
    EXPECT_EQ(loaded.GetMaterial().GetDefaultProfile(), pla);
    // The parts are compared before the whole strategy, so that a failure names the part that did
    // not survive.
    auto const& lst = loaded.GetStrategy().GetDefaultProfile();
    EXPECT_EQ(lst.Perimeter, st.Perimeter);
    EXPECT_EQ(lst.Up, st.Up);
    EXPECT_EQ(lst.Down, st.Down);
    EXPECT_EQ(lst.Infill, st.Infill);
    EXPECT_EQ(lst.FirstLayers, st.FirstLayers);
    EXPECT_EQ(lst.Order, st.Order);
    EXPECT_EQ(lst, st);
    EXPECT_EQ(loaded.GetSupport().GetDefaultProfile(), su);
}

TEST(ProfileDatabase, DefaultDatabaseSavedPlainPassesOutsideChecks)
{
    std::string const path = TrevTest::ScratchPath("default.bpprof");
    ASSERT_TRUE(ParameterDatabase().Save(path, false));
    // The saved bytes are UTF-16, with a zero byte after each ASCII character, so the searches
    // below would find nothing without this reduction.
    std::string const text = ReadXmlText(path);
    // The searched text stops before the closing bracket, so further attributes on the root do not
    // matter.
    EXPECT_NE(text.find("<Trev:FabrivoBuildParameterFile xmlns:Trev=\"urn:Trevalis\""), std::string::npos);
    EXPECT_NE(text.find("<Strategy>None</Strategy>"), std::string::npos);
    EXPECT_NE(text.find("<NumFollowing>2</NumFollowing>"), std::string::npos);
    EXPECT_NE(text.find("<FinalRaftLayerTemperatureInPercent>-1.0000</FinalRaftLayerTemperatureInPercent>"),
              std::string::npos);
    // The infill order is written as a phrase, not as a yes or no. This is the text for the
    // built-in order; `Infill First` is the one that sets the flag.
    EXPECT_NE(text.find("<InfillFirst>Before Infill</InfillFirst>"), std::string::npos);
    EXPECT_NE(text.find("<Parity>None</Parity>"), std::string::npos);
    // Skips only after the checks on the text, which need no outside tool and have counted by
    // then.
    if (!StrategyFormatTest::HaveOutsideTools())
        GTEST_SKIP() << "xmllint or python3 missing";
    StrategyFormatTest::ExpectXmllintAccepts(path);
    auto const check = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                         StrategyFormatTest::TestDataScript("check_profile_database.py") +
                                         " '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    std::cout << "  tree check: " << check.output;
}

TEST(ProfileDatabase, FailedLoadKeepsTheDatabase)
{
    ParameterDatabase db = FilledDatabase();
    // A copy taken before the first load. All the loads below work on the same `db`, so damage
    // done by one of them would also show in the checks after it.
    ParameterDatabase const before = db;
    EXPECT_FALSE(db.Load(TrevTest::ScratchPath("no-such-file.bpprof")));
    ExpectSameDefaults(before, db);
    std::string const good = TrevTest::ScratchPath("good.bpprof");
    ASSERT_TRUE(db.Save(good, false));
    // Read as raw bytes and not through `ReadXmlText`, so the cut file is a true beginning of the
    // saved one, in its encoding.
    std::string text = TrevTest::ReadBytes(good);
    // Multiplies before dividing, since `2 / 3` alone is 0 in integers. The root is never closed,
    // so the error comes only after much of the document has been read, and nothing read until
    // then may reach the database.
    text.resize(text.size() * 2 / 3); // cut off in the middle
    EXPECT_FALSE(db.Load(WriteScratch("cut.bpprof", text)));
    ExpectSameDefaults(before, db);
    EXPECT_FALSE(db.Load(WriteScratch("junk.bpprof", "not xml at all <<<")));
    ExpectSameDefaults(before, db);

    // Another kind of document, or a value that is not a number, fails before anything is replaced.
    std::string const material = "<Material><Profile Name=\"A\"><ExtrusionTemperature>";
    std::string const materialEnd = "</ExtrusionTemperature></Profile></Material>";
    std::string const gap = "<Support><Default><Supports><Roof><GapInLayers>"; // a count
    std::string const gapEnd = "</GapInLayers></Roof></Supports></Default></Support>";
    // The first two rows have the wrong root, the second with the right element one level too
    // deep. Then come number texts that must be refused: `nan` and `inf`, `1e999` beyond the range
    // of a double, plain letters, a count with a letter behind it, and a count of twenty nines,
    // which exceeds 64 bits.
    for (std::string const& bytes :
         {std::string("<?xml version=\"1.0\"?><Trev:GenericFDMParameterFile xmlns:Trev=\"urn:Trevalis\">"
                      "<MachineSettings/><Slicing/></Trev:GenericFDMParameterFile>"),
          std::string("<Project><FabrivoBuildParameterFile><Slicing/></FabrivoBuildParameterFile></Project>"),
          kHead + material + "nan" + materialEnd + kTail, kHead + material + "inf" + materialEnd + kTail,
          kHead + material + "1e999" + materialEnd + kTail, kHead + material + "abc" + materialEnd + kTail,
          kHead + gap + "3x" + gapEnd + kTail, kHead + gap + "99999999999999999999" + gapEnd + kTail})
    {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(db.Load(WriteScratch("other.bpprof", bytes)));
        EXPECT_TRUE(db == before);
        ExpectSameDefaults(before, db);
    }
}

TEST(ProfileDatabase, LoadResetsGroupsButKeepsWhatTheFileLacks)
{
    ParameterDatabase db = FilledDatabase();
    ASSERT_TRUE(LoadBody(db, "<Material><Default><ExtrusionTemperature>200</ExtrusionTemperature></Default>"
                             "<Profile Name=\"A\"/><Profile Name=\"B\"/></Material>"));
    // A file without machine settings puts them back to the built-in values, unlike the default
    // names, which stay as they were.
    EXPECT_EQ(db.GetMachineSettings(), ParametersMachineSettings());
    EXPECT_EQ(db.GetDefaultProfiles().MaterialProfile, "PLA"); // no DefaultProfiles: the names stay
    // Exactly the two profiles of the file: PLA and ABS from before are gone, since loading
    // replaces the named profiles and does not merge them.
    ASSERT_EQ(db.GetMaterial().GetProfiles().size(), 2u);
    // Profile A has no elements of its own, so it starts as a copy of the Default read just before
    // it and gets its 200.
    EXPECT_EQ(db.GetMaterial().GetProfile("A")->ExtrusionTemperature, 200.0);
    EXPECT_TRUE(db.GetSlicing().GetProfiles().empty());
    EXPECT_TRUE(db.GetStrategy().GetProfiles().empty());
    EXPECT_TRUE(db.GetSupport().GetProfiles().empty());

    // A file without materials leaves none of the earlier ones.
    ASSERT_TRUE(LoadBody(db, ""));
    EXPECT_TRUE(db.GetMaterial().GetProfiles().empty());
    EXPECT_EQ(db.GetMaterial().GetDefaultProfile().ExtrusionTemperature, 200.0); // the Default stays
}

// One file content with the expected verdict; `what` is printed when the verdict is wrong, to tell
// the rows apart.
struct ValidityRow
{
    char const* what;
    std::string content;
    bool valid;
};

class ProfileFileValidity : public ::testing::TestWithParam<ValidityRow>
{
};

// A file counts as valid when the expected root has both `MachineSettings` and `Slicing` as direct
// children. An element deeper down or an attribute of that name does not count, and unreadable or
// empty content gives false.
TEST_P(ProfileFileValidity, LooksAtTheRootsChildrenOnly)
{
    ValidityRow const& row = GetParam();
    EXPECT_EQ(ParameterDatabase::IsValidFile(WriteScratch("check.bpprof", row.content)), row.valid)
        << row.what;
}

// The row that is not XML begins with `PK`, the letters a zip archive starts with, so content that
// merely looks like an archive is covered too.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileFileValidity,
    ::testing::Values(
        ValidityRow{"both children", kHead + "<MachineSettings/><Slicing/>" + kTail, true},
        ValidityRow{"no slicing", kHead + "<MachineSettings/><Material/>" + kTail, false},
        ValidityRow{"slicing deeper", kHead + "<MachineSettings><Slicing/></MachineSettings>" + kTail, false},
        ValidityRow{"slicing as attribute", kHead + "<MachineSettings Slicing=\"1\"/>" + kTail, false},
        ValidityRow{"another root",
                    "<Trev:GenericFDMParameterFile xmlns:Trev=\"urn:Trevalis\"><MachineSettings/><Slicing/>"
                    "</Trev:GenericFDMParameterFile>",
                    false},
        ValidityRow{"not xml", "PK this is no profile file", false}, ValidityRow{"empty file", "", false}));

TEST(ProfileFile, StrategyAndSupportElements)
{
    ScopedInternalUnits units(10000.0);
    ParameterDatabase db;
    // Switched on beforehand, so that the Brim strategy in the file has something to clear; with
    // the flag already off, the check further down would pass by itself.
    Base(db.GetSupport().GetDefaultProfile()).Raft.Enabled = true;
    ASSERT_TRUE(LoadBody(
        db,
        "<BuildStrategy><Default><Infill><Density>20</Density></Infill></Default>"
        "<Profile Name=\"lower\"><Contours><HatchingOrder>innercontourfirst</HatchingOrder>"
        "<InfillFirst>Infill First</InfillFirst></Contours></Profile>"
        "<Profile "
        "Name=\"other\"><Contours><HatchingOrder>OutsideContourFirst</HatchingOrder></Contours></Profile>"
        "<Profile Name=\"empty\"><Contours><HatchingOrder></HatchingOrder></Contours></Profile>"
        "</BuildStrategy>"
        "<Support><Default><AdhesionStrategy><Strategy>Brim</Strategy></AdhesionStrategy>"
        "<Supports><Offset>0.5000</Offset><Roof><GapInLayers>3</GapInLayers><LineDistance>0.3</LineDistance>"
        "</Roof></Supports></Default>"
        "<Profile Name=\"lowerRaft\"><AdhesionStrategy><Strategy>raft</Strategy></AdhesionStrategy></Profile>"
        "</Support>"));
    auto const& def = db.GetStrategy().GetDefaultProfile();
    EXPECT_EQ(def.Infill.Density, 20.0);
    EXPECT_EQ(def.Infill.Angle, 45.0); // the rest of the group keeps its values
    auto const* lower = db.GetStrategy().GetProfile("lower");
    ASSERT_NE(lower, nullptr);
    // The file has this order in lower case, so letter case is ignored here. Other texts, and an
    // empty element, mean that the inner contour is not first.
    EXPECT_TRUE(lower->Order.InnerContourFirst);
    EXPECT_TRUE(lower->Order.InfillFirst);
    EXPECT_EQ(lower->Infill.Density, 20.0); // from the Default read before it
    EXPECT_FALSE(db.GetStrategy().GetProfile("other")->Order.InnerContourFirst);
    EXPECT_FALSE(db.GetStrategy().GetProfile("empty")->Order.InnerContourFirst);

    auto const& support = db.GetSupport().GetDefaultProfile();
    EXPECT_TRUE(support.Brim.Enabled);
    EXPECT_FALSE(Base(support).Raft.Enabled);
    // The `Offset` inside `Supports` sets the height offset of the support perimeter: 0.5 mm times
    // 10000 is 5000 units.
    EXPECT_EQ(support.Supports.ExtrusionPerimeter.ZOffset, 5000);
    // The gap stands inside the `Roof` element of the file but belongs to the support profile
    // itself, so that is where it has to land.
    EXPECT_EQ(support.GapInLayers, 3u);
    EXPECT_EQ(support.Roof.LineDistance, 3000); // the added roof, not the one inside Supports
    EXPECT_EQ(support.Supports.Roof, GenericBuildParametersFDM::ParametersSupportAndRaft().Support.Roof);
    auto const* lowerRaft = db.GetSupport().GetProfile("lowerRaft");
    // Strategy names are matched with their letter case, unlike the hatching order: `raft` is
    // unknown and gives None. The profile started from a Default with the brim on, so reading None
    // must also switch off both the raft and the brim.
    EXPECT_EQ(lowerRaft->AdhesionStrategy,
              GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::None);
    EXPECT_FALSE(Base(*lowerRaft).Raft.Enabled || lowerRaft->Brim.Enabled);

    std::string const path = TrevTest::ScratchPath("written.bpprof");
    ASSERT_TRUE(db.Save(path, false));
    std::string const text = ReadXmlText(path);
    EXPECT_NE(text.find("<Offset>0.5000</Offset>"), std::string::npos);
    EXPECT_NE(text.find("<InfillFirst>Infill First</InfillFirst>"), std::string::npos);
    // The order was read in lower case but is written in its one standard spelling, since saving
    // goes by the stored flag and not by the text read.
    EXPECT_NE(text.find("<HatchingOrder>InnerContourFirst</HatchingOrder>"), std::string::npos);
}

TEST(ProfileFile, MachineAndMaterialElements)
{
    ParameterDatabase db;
    ASSERT_TRUE(LoadBody(
        db,
        "<MachineSettings><CommunicationConfiguration><Parity>odd</Parity>"
        "<EmergencyStopHandshake>DTR high-&gt;low</EmergencyStopHandshake><BaudRate>250000</BaudRate>"
        "</CommunicationConfiguration><CustomCodes><StartCode><Line>G28</Line><Line>G1 Z5</Line></StartCode>"
        "</CustomCodes></MachineSettings>"
        "<Material><Default><DiameterFilament>2.85</DiameterFilament>"
        "<BedTemperatureControl><DataPoint><BedTemperature>70</BedTemperature></DataPoint></"
        "BedTemperatureControl>"
        "</Default>"
        "<Profile Name=\"T\"><ExtrusionTemperature>230</ExtrusionTemperature></Profile>"
        "<Profile Name=\"Fans\"><FanControl><DataPoint/><DataPoint/><DataPoint/></FanControl>"
        "<CoolingStrategy><FanControl><DataPoint><FanSpeed>40</FanSpeed></DataPoint></FanControl></"
        "CoolingStrategy>"
        "<BedTemperatureControl></BedTemperatureControl></Profile></Material>"));
    auto const& c = db.GetMachineSettings().CommunicationConfiguration;
    // The parity text is matched with its letter case, so `odd` selects nothing and the result is
    // None.
    EXPECT_EQ(c.Parity, ParametersMachineSettings::CommunicationConfiguration::None);
    // The parser has already turned `&gt;` into `>`, so the text compared is `DTR high->low`.
    EXPECT_EQ(c.EmergencyStopHandshake, ParametersMachineSettings::CommunicationConfiguration::DTRHighLow);
    EXPECT_EQ(c.BaudRate, 250000);
    EXPECT_EQ(db.GetMachineSettings().CustomCodes.StartCode, (std::vector<std::string>{"G28", "G1 Z5"}));
    auto const* t = db.GetMaterial().GetProfile("T");
    EXPECT_EQ(t->ExtrusionTemperature, 230.0);
    EXPECT_EQ(t->DiameterFilament, 2.85);
    // T has no bed element, so it keeps the one point copied from the Default.
    EXPECT_EQ(t->BedTemperatureControl.DataPoints.size(), 1u);
    auto const* fans = db.GetMaterial().GetProfile("Fans");
    // The first fan element gives three points and the one inside `CoolingStrategy` gives one. The
    // result is one point, not four, because each element replaces the list instead of adding to
    // it.
    ASSERT_EQ(fans->CoolingStrategy.FanControl.DataPoints.size(), 1u); // the one read last decides
    EXPECT_EQ(fans->CoolingStrategy.FanControl.DataPoints[0].FanSpeed, 40.0);
    // An element that is present but empty clears the point taken from the Default; only leaving
    // the element out keeps it.
    EXPECT_TRUE(fans->BedTemperatureControl.DataPoints.empty());

    // Both fan elements are written with every point.
    ParameterDatabase two;
    two.GetMaterial().GetDefaultProfile().CoolingStrategy.FanControl.DataPoints = {{100.0, 0.0},
                                                                                   {50.0, 20.0}};
    std::string const path = TrevTest::ScratchPath("fans.bpprof");
    ASSERT_TRUE(two.Save(path, false));
    std::string const text = ReadXmlText(path);
    std::size_t count = 0;
    for (std::size_t at = text.find("<FanSpeed>"); at != std::string::npos;
         at = text.find("<FanSpeed>", at + 1))
        ++count;
    // Two points in each of the two fan elements make four. Writing just one of the elements would
    // give two.
    EXPECT_EQ(count, 4u);
    std::size_t const w = text.find("<Width>"), d = text.find("<Depth>"), h = text.find("<Height>");
    EXPECT_TRUE(w < d && d < h);
}
