/*
 * Checks the Concept Laser scan parameter records: how their lengths convert between text and
 * internal units, which values stay when an element is empty or left out, and what counts as
 * equal. ReadText and WriteText pass a record through a small XML file while a ScopedUnits object
 * sets the thread's unit mode. In mode 0 lengths are whole internal units, in mode 1 millimetres
 * at 10000 units each, and in mode 2 inches at 254000 units each. An empty string from ReadText
 * means success, and "(failed)" from WriteText means the write was refused. Expected numbers such
 * as 1000 or 50000 are often the records' defaults, so changing a default breaks these tests.
 */
#include "CLTestSupport.h"

#include "am/machines/cl/MCLScanParameters.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using CLTest::ReadText;
using CLTest::WriteText;

namespace
{

// One conversion case. The expected value is a long because mode 0 accepts integers wider than 32
// bits, so the table needs a platform with a 64-bit long.
struct LengthRow
{
    char const* what;
    int mode;
    char const* text; // the element text read
    long expected;    // internal units
};

// The fixture holds no state; it exists so that the rows can be handed to the test as parameters.
class HatchDistanceRead : public ::testing::TestWithParam<LengthRow>
{
};

} // namespace

TEST_P(HatchDistanceRead, ConvertsTheTextOfTheThreadsUnitMode)
{
    LengthRow const& row = GetParam();
    MCLHatchingParameters hatching;
    // The empty string shows that the parse raised no error. That also holds for the rows whose
    // text is ignored, where only the unchanged distance tells what happened.
    EXPECT_EQ(
        ReadText(hatching, std::string("<HatchingDistance>") + row.text + "</HatchingDistance>", row.mode),
        "");
    EXPECT_EQ(hatching.GetDistance(), row.expected);
}

// At 10000 units per millimetre, 0.00004 gives 0.4 and rounds to 0, while 0.00005 gives 0.5 and
// rounds to 1; negative halves round away from zero in the same way. The last row, 214748.3647,
// lands exactly on 2147483647, the largest signed 32-bit value. Rows expecting 1000 for an empty
// text or an unknown mode show the default left in place.
INSTANTIATE_TEST_SUITE_P(
    Modes, HatchDistanceRead,
    ::testing::Values(LengthRow{"millimetres", 1, "0.1", 1000},
                      LengthRow{"below half a unit", 1, "0.00004", 0},
                      LengthRow{"half a unit rounds up", 1, "0.00005", 1},
                      LengthRow{"half a negative unit rounds away", 1, "-0.00005", -1},
                      LengthRow{"one inch", 2, "1", 254000},
                      LengthRow{"integers beyond 32 bits", 0, "123456789012", 123456789012},
                      LengthRow{"an empty text keeps the value", 1, "", 1000},
                      LengthRow{"an unknown mode reads nothing", 7, "5", 1000},
                      LengthRow{"the largest 32-bit length", 1, "214748.3647", 2147483647}),
    TrevTest::RowName());

TEST(CLLengths, MillimetreTextBeyondThe32BitRangeIsRefusedNotWrapped)
{
    // The first two texts lie one unit outside the range: 2147483648 above it and -2147483649
    // below it. The others cover a number far too large and one that is not a number at all.
    for (char const* text : {"214748.3648", "-214748.3649", "1e300", "nan"})
    {
        MCLHatchingParameters hatching;
        std::string const error =
            ReadText(hatching, std::string("<HatchingOffset>") + text + "</HatchingOffset>", 1);
        EXPECT_NE(error.find("\"HatchingOffset\""), std::string::npos) << text << ": " << error;
        // A refused text leaves the field at its default of 1000, with no partial or clamped value
        // stored.
        EXPECT_EQ(hatching.GetOffset(), 1000) << text;
    }
    MCLHatchingParameters hatching;
    // The whole message is pinned once: it names the element and the element enclosing it, so a
    // user can find the bad value in the file.
    EXPECT_EQ(ReadText(hatching, "<HatchingOffset>214748.3648</HatchingOffset>", 1),
              "Concept Laser parameters: \"HatchingOffset\" (in \"Record\") lies outside the signed 32-bit "
              "range of internal units");
}

TEST(CLLengths, WritesFollowTheModeAndRefuseWhatTheFileFormCannotCarry)
{
    MCLSliceParameters slices;
    // The same two defaults in both forms: 5000 units are 0.5 mm and 1000 units are 0.1 mm.
    // Millimetres are printed with 17 significant digits, which is why 0.1 ends in a 1.
    EXPECT_EQ(WriteText(slices, 0), "<Thickness>5000</Thickness><ThicknessFine>1000</ThicknessFine>");
    EXPECT_EQ(WriteText(slices, 1),
              "<Thickness>0.50000000000000000</Thickness><ThicknessFine>0.10000000000000001</ThicknessFine>");
    slices.m_thickness = 254000;
    EXPECT_NE(WriteText(slices, 2).find("<Thickness>1.0000000000000000</Thickness>"), std::string::npos);
    // 3000000000 is above the 32-bit limit of 2147483647. Mode 0 writes it as a plain integer,
    // while millimetre mode refuses the write, matching the range that reading accepts.
    slices.m_thickness = 3000000000L;
    EXPECT_NE(WriteText(slices, 0).find("<Thickness>3000000000</Thickness>"), std::string::npos);
    EXPECT_EQ(WriteText(slices, 1), "(failed)");
    EXPECT_EQ(WriteText(slices, 9), "(failed)");
}

TEST(CLLengths, TheUnitModeBelongsToTheThreadAndIsRestored)
{
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 0);
    {
        MCLSaxHelper::ScopedUnits millimetres(1);
        // Starts at -1, which is none of the modes, so a thread body that never ran could not pass
        // for mode 0.
        int seen = -1;
        std::thread other([&] { seen = MCLSaxHelper::GetUnits(); });
        // The join must come before the check, because the other thread writes to this local
        // variable.
        other.join();
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(MCLSaxHelper::GetUnits(), 1);
        try
        {
            // The exception leaves the inner scope by unwinding. The mode must go back to the
            // enclosing 1, not to the thread's initial 0.
            MCLSaxHelper::ScopedUnits inches(2);
            throw 1;
        }
        catch (int)
        {
        }
        EXPECT_EQ(MCLSaxHelper::GetUnits(), 1);
    }
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 0);
}

TEST(CLHatching, AlternatedSetsTheTurningAngleOnlyWhenTrueAndMeandersAreNested)
{
    MCLHatchingParameters hatching;
    // 12.0 is neither value the flag might plausibly set, so it shows that a false flag leaves the
    // angle alone. A true flag then overwrites it with 90.
    hatching.m_turningAngle = 12.0;
    EXPECT_EQ(ReadText(hatching, "<HatchingAlternated>false</HatchingAlternated>", 1), "");
    EXPECT_EQ(hatching.m_turningAngle, 12.0);
    EXPECT_EQ(
        ReadText(
            hatching,
            "<HatchingAlternated>true</HatchingAlternated><Meanders><MeandersEnabled>false</MeandersEnabled>"
            "<MeandersFactor>2.5</MeandersFactor></Meanders>",
            1),
        "");
    EXPECT_EQ(hatching.m_turningAngle, 90.0);
    EXPECT_FALSE(hatching.GetMeanderingEnabled());
    EXPECT_EQ(hatching.GetMeanderingFactor(), 2.5f);

    std::string const text = WriteText(hatching, 1);
    // The flag is accepted on reading but not written back; the turning angle of 90 carries its
    // effect in the output.
    EXPECT_EQ(text.find("HatchingAlternated"), std::string::npos);
    EXPECT_NE(
        text.find(
            "<HatchingRetract>0.0000000000000000</HatchingRetract><HatchingInitialAngle>0.0000000000000000"
            "</HatchingInitialAngle><HatchingTurningAngle>90.000000000000000</HatchingTurningAngle>"
            "<Meanders><MeandersEnabled>false</MeandersEnabled><MeandersFactor>2.5000000</MeandersFactor>"
            "</Meanders>"),
        std::string::npos)
        << text;

    MCLHatchingParameters read;
    EXPECT_EQ(ReadText(read, text, 1), "");
    EXPECT_EQ(read, hatching);
    // Equality skips the retract but includes the offset, so two records that compare equal may
    // still differ in what they write.
    read.SetRetract(77);
    EXPECT_EQ(read, hatching) << "the retract takes no part in equality";
    read.SetOffset(77);
    EXPECT_NE(read, hatching);
}

TEST(CLIslands, SetAndSetShiftDeriveHexagonalCellsAndKeepRectangularOnes)
{
    MCLIslandParameters hexagonal;
    EXPECT_EQ(hexagonal.m_sizeX, 50000);
    EXPECT_EQ(hexagonal.m_edge, 30000);
    // Type 1 is the hexagonal cell. The second argument is its edge and the third is ignored: an
    // edge of 10000 gives a width of 10000 times the square root of 3, cut to 17320, and a height
    // of 1.5 edges, 15000.
    hexagonal.Set(1, 10000, 999);
    // The shift arguments 1 and 2 are ignored as well: the shift becomes half the width, 8660, and
    // one edge, 10000. It follows from the cell, so Set is called first.
    hexagonal.SetShift(1, 2);
    EXPECT_EQ(hexagonal.m_sizeX, 17320);
    EXPECT_EQ(hexagonal.m_sizeY, 15000);
    EXPECT_EQ(hexagonal.m_edge, 10000);
    EXPECT_EQ(hexagonal.m_shiftX, 8660);
    EXPECT_EQ(hexagonal.m_shiftY, 10000);

    MCLIslandParameters rectangular;
    // Type 2 keeps the sizes and shifts as given, and the edge takes the first size.
    rectangular.Set(2, 20000, 30000);
    rectangular.SetShift(5, 7);
    EXPECT_EQ(rectangular.m_sizeX, 20000);
    EXPECT_EQ(rectangular.m_sizeY, 30000);
    EXPECT_EQ(rectangular.m_edge, 20000);
    EXPECT_EQ(rectangular.m_shiftX, 5);
    EXPECT_EQ(rectangular.m_shiftY, 7);

    MCLIslandParameters unknown;
    // An unknown type is stored, but the sizes and the shift stay at their defaults.
    unknown.Set(5, 1, 1);
    unknown.SetShift(3, 3);
    EXPECT_EQ(unknown.m_type, 5);
    EXPECT_EQ(unknown.m_sizeX, 50000);
    EXPECT_EQ(unknown.m_shiftX, 0);

    MCLIslandParameters filtered = rectangular;
    // Turning on the small-area filter does not affect equality, whereas a changed orientation
    // increment does.
    filtered.SetFilterSmallAreas(true);
    EXPECT_EQ(filtered, rectangular);
    filtered.SetOrientationIncrement(1.0);
    EXPECT_NE(filtered, rectangular);
}

TEST(CLIslands, AnEmptyOrientationIsTakenAndKeepsTheValue)
{
    MCLIslandParameters islands;
    // The empty element neither raises an error nor stops the parse: the orientation keeps its
    // default of 15 and the size after it is still read, 2 mm becoming 20000.
    EXPECT_EQ(ReadText(islands, "<IslandsOrientation></IslandsOrientation><IslandsSizeX>2</IslandsSizeX>", 1),
              "");
    EXPECT_EQ(islands.m_orientation, 15.0);
    EXPECT_EQ(islands.m_sizeX, 20000);
}

TEST(CLScanning, BorderValuesFillTheTypesAFileLeavesOut)
{
    MCLScanningParameters scanning;
    EXPECT_EQ(ReadText(scanning,
                       "<BorderProcessParameters><LaserPower>210</LaserPower><LaserSaturationTime>9</"
                       "LaserSaturationTime>"
                       "</BorderProcessParameters><HatchingProcessParameters><LaserSpeed>7</LaserSpeed>"
                       "</HatchingProcessParameters><UpHatchingProcessParameters><LaserPower>1</LaserPower>"
                       "</UpHatchingProcessParameters>",
                       1),
              "");
    EXPECT_EQ(scanning.GetBorderBuildParameters().m_laserPower, 210);
    // The support, points and inner contours are absent from the input, so they take over the
    // whole border record, saturation time included. The hatching is present with only a speed,
    // and its power stays at its own default of 100 rather than 210.
    EXPECT_EQ(scanning.GetSupportBuildParameters(), scanning.GetBorderBuildParameters());
    EXPECT_EQ(scanning.GetPointsBuildParameters(), scanning.GetBorderBuildParameters());
    EXPECT_EQ(scanning.GetInnerContourBuildParameters(), scanning.GetBorderBuildParameters());
    EXPECT_EQ(scanning.GetHatchingBuildParameters().m_laserPower, 100);
    EXPECT_EQ(scanning.GetHatchingBuildParameters().m_laserSpeed, 7);
    // Comparing addresses shows that the accessor returns the member itself, so a change made
    // through it reaches the record.
    EXPECT_EQ(&scanning.GetBuildParametersOfType(eCLVectorTypeInnerContours), &scanning.m_innerContours);
    EXPECT_EQ(&scanning.GetBuildParametersOfType(eCLVectorTypeSupport), &scanning.m_support);

    std::string const text = WriteText(scanning, 0);
    std::size_t const inner = text.find("<ProcessParametersInnerContours>");
    // The order of the written elements is part of the format: hatching, inner contours, support,
    // points.
    EXPECT_LT(text.find("<HatchingProcessParameters>"), inner);
    EXPECT_LT(inner, text.find("<ProcessParametersSupport>"));
    EXPECT_LT(text.find("<ProcessParametersSupport>"), text.find("<ProcessParametersPoints>"));
    MCLScanningParameters read;
    EXPECT_EQ(ReadText(read, text, 0), "");
    EXPECT_EQ(read, scanning);
}

TEST(CLScanning, EachVectorTypeValueAddressesItsRecord)
{
    // A const set exercises the const accessors. All comparisons use addresses, because records
    // with equal defaults would hide a wrong mapping.
    MCLScanningParameters const set;
    EXPECT_EQ(&set.GetBuildParametersOfType(eCLVectorTypeBorder), &set.GetBorderBuildParameters());
    EXPECT_EQ(&set.GetBuildParametersOfType(eCLVectorTypeHatching), &set.GetHatchingBuildParameters());
    EXPECT_EQ(&set.GetBuildParametersOfType(eCLVectorTypeSupport), &set.GetSupportBuildParameters());
    EXPECT_EQ(&set.GetBuildParametersOfType(eCLVectorTypePoints), &set.GetPointsBuildParameters());
    // The cast from 4 pins the number behind the inner contours, so renumbering the enum would
    // fail here.
    EXPECT_EQ(&set.GetBuildParametersOfType(static_cast<eCLVectorType>(4)),
              &set.GetInnerContourBuildParameters());
}

TEST(CLBuildParameters, StreamsElevenLabelledValues)
{
    MCLBuildParameters build;
    // One value is moved off its default so that the last line of the output must come from the
    // object; the others show the defaults.
    build.m_jumpDelayMax = 1234;
    std::ostringstream out;
    out << build;
    EXPECT_EQ(out.str(), "Build params:\n"
                         "\t\tPower:           \t100\n\t\tFocus:           \t50\n\t\tSpeed:           \t600\n"
                         "\t\tExposure:        \t300\n\t\tOnDelay:         \t80\n\t\tOffDelay:        \t300\n"
                         "\t\tMarkDelay:       \t0\n\t\tPolygonDelay:    \t0\n\t\tJumpDelay:       \t0\n"
                         "\t\tJumpDelayMin:    \t500\n\t\tJumpDelayMax:    \t1234\n");
}

TEST(CLRecords, EachComparedFieldOfTheQuadrantAndSliceRecordsMakesThemDiffer)
{
    MCLQuadrantParameters const quadrants;
    // Pointers to members let one loop cover the four long fields. Each pass starts from a fresh
    // copy, so exactly one field differs and a field left out of the comparison is caught.
    for (long MCLQuadrantParameters::*field :
         {&MCLQuadrantParameters::m_sizeX, &MCLQuadrantParameters::m_sizeY,
          &MCLQuadrantParameters::m_overlapX, &MCLQuadrantParameters::m_overlapY})
    {
        MCLQuadrantParameters changed = quadrants;
        EXPECT_EQ(changed, quadrants);
        changed.*field += 1;
        EXPECT_NE(changed, quadrants);
    }
    // The enabled flag is a bool and cannot join the loop over long members, so it gets its own
    // check.
    MCLQuadrantParameters enabled = quadrants;
    enabled.m_enabled = true;
    EXPECT_NE(enabled, quadrants);

    MCLSliceParameters const slices;
    for (long MCLSliceParameters::*field :
         {&MCLSliceParameters::m_thickness, &MCLSliceParameters::m_thicknessFine})
    {
        MCLSliceParameters changed = slices;
        EXPECT_EQ(changed, slices);
        changed.*field += 1;
        EXPECT_NE(changed, slices);
    }
}
