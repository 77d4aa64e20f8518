/*
 * Exercises volume structures, which combine a unit mesh with size, placement, randomization,
 * overlap and border settings, and the list that owns them. One helper builds a structure with
 * mostly non-default values and another compares two structures, so the copy, structured-file and
 * undo tests can all send the same data around and check what returns. The remaining tests fix the
 * rules at the edges: axes that do not exist, a lost unit mesh, unknown words, misplaced elements
 * and counts larger than the data.
 */
#include "AssembliesTestSupport.h"
#include "testsupport/BoxMesh.h"

#include "am/assemblies/VolumeStructures.h"
#include "triangles/data/topology/MStlGraph.h"

#include <cmath>
#include <limits>
#include <utility>

using namespace TrevAM;
using namespace TrevAM::VolumeStructureSaxConverter;
using namespace AssembliesTest;

namespace
{

void AddSegment(MStlBase& mesh, MStlGraph* graph, long const* a, long const* b)
{
    graph->GetEdgeList().AddEdge(mesh.AddPoint(a, false), mesh.AddPoint(b, false));
}

// Values such as 1.0 / 3.0, 0.1 and 1e-07 have no exact binary form, so they come back equal from
// a text file only if enough digits are written.
VolumeStructure Filled()
{
    VolumeStructure s;
    s.SetEnabled(true);
    s.m_useUnitSize = false;
    MStlBase& mesh = *s.m_unitShape.GetStl();
    mesh.SetName("Cell");
    // The segment spans 10000 by 20000 by 5000 internal units. Other tests rely on this: 20000 is
    // the measured size on axis 1, and the property text shows the end point as 1, 2 and 0.5.
    long const a[3] = {0, 0, 0}, b[3] = {10000, 20000, 5000};
    AddSegment(mesh, mesh.GetGraphsFeature()->AddNewGraph(), a, b);
    s.m_size = MMPoint3d<double>(1.5, 2.25, 1.0 / 3.0);
    s.m_randomization.Min = MMPoint3d<double>(-0.1, 0, 0.2);
    s.m_randomization.Max = MMPoint3d<double>(0.3, 0.4, 0.5);
    s.m_positioning.Angles = MMPoint3d<double>(45, 0, 90);
    s.m_positioning.Offset = MMPoint3dIntegerTypes<long>(10000, -20000, 3);
    s.m_positioning.CellDistance = MMPoint3dIntegerTypes<long>(1, 2, 3);
    s.m_overlap.Value = MMPoint3d<double>(0.5, 0.5, 0.25);
    s.m_modePostProcess = VolumeStructure::Subtract;
    s.m_border.RougheningType = VolumeStructure::Extension;
    s.m_border.OffsetResolution = 0.1;
    s.m_border.MaxBound = 7.5;
    s.m_border.ProbabilityDensity = {0.5, 0.25, 1e-07};
    s.m_border.UseMaxExtension = true;
    s.m_border.MaxExtension = 1e10;
    s.m_border.UseFilterByAngle = true;
    s.m_border.MaxAngle = 33.3;
    return s;
}

// Numbers are compared exactly, without a tolerance. Of the unit meshes only the number of graphs
// is compared, not their points. Pass false for withName where the mesh's name need not survive.
void ExpectEqualStructures(VolumeStructure const& a, VolumeStructure const& b, bool withName = true)
{
    EXPECT_EQ(a.m_enabled, b.m_enabled);
    EXPECT_EQ(a.m_useUnitSize, b.m_useUnitSize);
    EXPECT_EQ(a.m_size.x, b.m_size.x);
    EXPECT_EQ(a.m_size.z, b.m_size.z);
    EXPECT_EQ(a.m_randomization, b.m_randomization);
    EXPECT_EQ(a.m_positioning, b.m_positioning);
    EXPECT_EQ(a.m_overlap, b.m_overlap);
    EXPECT_EQ(a.m_border, b.m_border);
    EXPECT_EQ(a.m_modePostProcess, b.m_modePostProcess);
    if (withName)
    {
        EXPECT_EQ(a.GetName(), b.GetName());
    }
    // A failed ASSERT returns from this helper only, which protects the dereferences below; the
    // calling test carries on.
    ASSERT_NE(a.m_unitShape.GetStl(), nullptr);
    ASSERT_NE(b.m_unitShape.GetStl(), nullptr);
    EXPECT_EQ(a.m_unitShape.GetStl()->GetGraphsFeature()->GetNumGraphs(true),
              b.m_unitShape.GetStl()->GetGraphsFeature()->GetNumGraphs(true));
}

} // namespace

TEST(VolumeStructures, DefaultsAndUnitSizes)
{
    VolumeStructure s;
    EXPECT_FALSE(s.GetEnabled());
    EXPECT_TRUE(s.m_useUnitSize);
    EXPECT_EQ(s.m_modePostProcess, VolumeStructure::Trim);
    EXPECT_EQ(s.m_border.RougheningType, VolumeStructure::None);
    EXPECT_EQ(s.m_border.OffsetResolution, 1000.0);
    long const a[3] = {0, 0, 0}, b[3] = {0, 0, 20000};
    MStlBase& mesh = *s.m_unitShape.GetStl();
    AddSegment(mesh, mesh.GetGraphsFeature()->AddNewGraph(), a, b);
    // Measuring is on by default, so this is the extent of the segment along z, not the stored
    // size.
    EXPECT_EQ(s.GetUnitSize(2), 20000.0);
    // The stored size may be set while measuring is on and takes effect once it is switched off.
    // Axis 5 does not exist, so the second call must leave the 7.0 of axis 2 alone.
    s.SetUnitSize(2, 7.0);
    s.SetUnitSize(5, 1.0);
    s.m_useUnitSize = false;
    EXPECT_EQ(s.GetUnitSize(2), 7.0);
    EXPECT_EQ(s.GetUnitSize(3), 0.0);
    // Without a mesh there is nothing to measure and no name to take, so the answers are zero and
    // an empty text.
    s.m_unitShape.SetStl(nullptr, false);
    s.m_useUnitSize = true;
    EXPECT_EQ(s.GetUnitSize(0), 0.0);
    EXPECT_EQ(s.GetName(), "");
}

TEST(VolumeStructures, ValueComparisons)
{
    VolumeStructure::Border a, b;
    b.ProbabilityDensity = {0.0};
    EXPECT_NE(a, b);
    VolumeStructure::Randomization r;
    // NaN is unequal to itself, so a randomization holding one differs even from itself. A
    // comparison of raw memory would call the two sides equal.
    r.Min.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(r, r);
    VolumeStructure::Border extension, angle;
    // Each of these borders differs from the default one in a single field, so leaving that field
    // out of the comparison would be noticed.
    extension.MaxExtension = a.MaxExtension + 1;
    angle.MaxAngle = a.MaxAngle + 1;
    EXPECT_NE(a, extension);
    EXPECT_NE(a, angle);
    VolumeStructure::Positioning p, q;
    q.CellDistance.z = p.CellDistance.z + 1;
    EXPECT_NE(p, q);

    // The measured unit size is the extent, wherever the unit mesh lies; no fourth axis.
    VolumeStructure s;
    // On x the box runs from 1000 to 11000, which gives 10000; taking the upper corner alone would
    // give 11000.
    TrevTest::AddBox(*s.m_unitShape.GetStl(), 1000, 2000, 3000, 11000, 22000, 33000);
    EXPECT_DOUBLE_EQ(s.GetUnitSize(0), 10000.0);
    EXPECT_DOUBLE_EQ(s.GetUnitSize(2), 30000.0);
    EXPECT_DOUBLE_EQ(s.GetUnitSize(3), 0.0);
}

TEST(VolumeStructures, CopiesOwnTheirUnitMeshes)
{
    VolumeStructures list;
    *list.AddVolumeStructure() = Filled();
    list.AddVolumeStructure();
    VolumeStructures copy;
    copy.CopyFrom(list);
    ASSERT_EQ(copy.GetVolumeStructures().size(), 2u);
    ExpectEqualStructures(*copy.GetVolumeStructures()[0], *list.GetVolumeStructures()[0]);
    EXPECT_NE(copy.GetVolumeStructures()[0]->m_unitShape.GetStl(),
              list.GetVolumeStructures()[0]->m_unitShape.GetStl());
    VolumeStructures other;
    // The foreign structure has the same default contents as the list's second entry, so removal
    // has to go by identity.
    list.RemoveVolumeStructure(*other.AddVolumeStructure());
    EXPECT_EQ(list.GetVolumeStructures().size(), 2u);
    // The address is taken before the first entry is removed. Finding it unchanged afterwards
    // shows that the remaining structure is neither copied nor moved, so pointers to it stay
    // valid.
    VolumeStructure const* second = list.GetVolumeStructures()[1].get();
    list.RemoveVolumeStructure(*list.GetVolumeStructures()[0]);
    ASSERT_EQ(list.GetVolumeStructures().size(), 1u);
    EXPECT_EQ(list.GetVolumeStructures()[0].get(), second);

    // Enabling a structure whose unit shape lost its mesh gives it an empty one.
    VolumeStructure bare;
    bare.m_unitShape.SetStl(nullptr, false);
    bare.SetEnabled(true);
    ASSERT_NE(bare.m_unitShape.GetStl(), nullptr);
    EXPECT_FALSE(bare.m_unitShape.HasNonEmptyData());

    VolumeStructure const original = Filled();
    // This goes through the copy constructor, which has to duplicate the unit mesh as well. With a
    // shared mesh, a change to one structure's shape would alter the other's.
    VolumeStructure const constructed(original);
    ExpectEqualStructures(constructed, original);
    EXPECT_NE(constructed.m_unitShape.GetStl(), original.m_unitShape.GetStl());

    // A unit shape set from a mesh is a copy of it, made in a new mesh when the shape had none.
    VolumeStructure set;
    set.m_unitShape.SetStl(nullptr, false);
    set.SetUnitShape(*original.m_unitShape.GetStl());
    ASSERT_NE(set.m_unitShape.GetStl(), nullptr);
    EXPECT_NE(set.m_unitShape.GetStl(), original.m_unitShape.GetStl());
    EXPECT_EQ(set.m_unitShape.GetStl()->GetGraphsFeature()->GetNumGraphs(true), 1u);
    // The new structure measures by default, so the 20000 comes from the copied segment's y extent
    // and not from a stored size.
    EXPECT_EQ(set.GetUnitSize(1), 20000.0);
}

TEST(VolumeStructures, Conversions)
{
    // Words are matched with their exact case. This one yields Trim because Trim is the answer for
    // an unknown word, just as INTERSECT also reads as Trim in the reading-rules test below.
    EXPECT_EQ(StringToPostProcessMode("trim"), VolumeStructure::Trim);
    EXPECT_EQ(StringToPostProcessMode("Intersect"), VolumeStructure::Intersect);
    // A value outside the enumeration has no word and gives an empty text, not an error.
    EXPECT_EQ(PostProcessModeToString(static_cast<VolumeStructure::ePostProcess>(9)), "");
    EXPECT_EQ(StringToBorderRoughening("Whatever"), VolumeStructure::None);
    EXPECT_EQ(VectorToString({0.5, 0.25, 1e-07}), "0.5 0.25 1e-07");
    std::vector<double> values{1.0};
    // Empty text is a valid list of no numbers and clears the 1.0 held before, so a call replaces
    // the contents instead of adding to them.
    EXPECT_TRUE(StringToVector(values, ""));
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(StringToVector(values, "0.5  0.25 1e-07"));
    EXPECT_EQ(values, (std::vector<double>{0.5, 0.25, 1e-07}));
    // Several blanks between numbers are accepted, but a blank before the first or after the last
    // number, a comma or a word makes the whole text invalid.
    for (char const* bad : {"0.5 x", " 0.5", "0.5 ", "1,5"})
        EXPECT_FALSE(StringToVector(values, bad)) << bad;
}

// Every mode and roughening type has its word, and each word reads back as its value.
TEST(VolumeStructures, EveryEnumerationValueHasItsWordBothWays)
{
    struct ModeRow
    {
        VolumeStructure::ePostProcess mode;
        char const* word;
    };
    for (ModeRow const& row :
         {ModeRow{VolumeStructure::NoPostProcess, "NoPostProcess"},
          ModeRow{VolumeStructure::Intersect, "Intersect"}, ModeRow{VolumeStructure::Subtract, "Subtract"},
          ModeRow{VolumeStructure::Trim, "Trim"}})
    {
        EXPECT_EQ(PostProcessModeToString(row.mode), row.word);
        // Trim is also the fallback, so its row would pass here even if the word were unknown; for
        // the other modes this line proves that the word is recognised.
        EXPECT_EQ(StringToPostProcessMode(row.word), row.mode) << row.word;
    }
    struct RougheningRow
    {
        VolumeStructure::BorderRougheningType type;
        char const* word;
    };
    for (RougheningRow const& row : {RougheningRow{VolumeStructure::Offset, "Offset"},
                                     RougheningRow{VolumeStructure::Extension, "Extension"},
                                     RougheningRow{VolumeStructure::None, "None"}})
    {
        EXPECT_EQ(BorderRougheningToString(row.type), row.word);
        EXPECT_EQ(StringToBorderRoughening(row.word), row.type) << row.word;
    }
    EXPECT_EQ(BorderRougheningToString(static_cast<VolumeStructure::BorderRougheningType>(7)), "");
    // Case matters here as well: the lower-case word is unknown and falls back to None instead of
    // Offset.
    EXPECT_EQ(StringToBorderRoughening("offset"), VolumeStructure::None);
}

TEST(VolumeStructures, ElementFormPassesTheToolsAndReadsBack)
{
    VolumeStructures list;
    *list.AddVolumeStructure() = Filled();
    // The value 9 has no word. Saving must still succeed, and the structure comes back as Trim,
    // the fallback for a word that is not recognised.
    list.AddVolumeStructure()->m_modePostProcess = static_cast<VolumeStructure::ePostProcess>(9);
    RootObject root;
    root.write = [&](MSAXWriter& writer) {
        return writer.WriteStartTag("VolumeStructures") && list.Write(writer) &&
               writer.WriteEndTag("VolumeStructures");
    };
    for (bool plain : {true, false})
    {
        std::string const path = ScratchPath(plain ? "structures.xml" : "structures.zip");
        ASSERT_TRUE(Save(path, root, plain));
        if (plain && HaveTool("xmllint"))
        {
            EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
            std::string order;
            for (int i = 1; i <= 9; ++i)
                order +=
                    XPath(path, "name(/*/VolumeStructures/VolumeStructure[1]/*[" + std::to_string(i) + "])")
                        .output +
                    " ";
            EXPECT_EQ(order,
                      "Enabled UnitShape ModePostProcess UseUnitSize Size Randomization Positioning Overlap "
                      "Border ");
            // The density list uses the short number form, unlike the single doubles checked
            // below.
            EXPECT_EQ(XPath(path, "string(/*/VolumeStructures/VolumeStructure[1]/Border/ProbabilityDensity)")
                          .output,
                      "0.5 0.25 1e-07");
            EXPECT_EQ(XPath(path, "string(/*/VolumeStructures/VolumeStructure[1]/ModePostProcess)").output,
                      "Subtract");
            EXPECT_EQ(XPath(path, "string(/*/VolumeStructures/VolumeStructure[1]/Border/MaxBound)").output,
                      "7.5000000000000000")
                << "doubles with 17 significant digits";
            // Leading zeros do not count as digits unless the value is zero: 10000000000.000000
            // has eleven digits before the point and six after it, 33.299999999999997 has two and
            // fifteen. With 17 significant digits a double reads back as exactly the same value,
            // which the comparison after loading requires.
            for (auto const& [tag, text] : {std::pair{"OffsetResolution", "0.10000000000000001"},
                                            std::pair{"MinBound", "0.0000000000000000"},
                                            std::pair{"MaxExtension", "10000000000.000000"},
                                            std::pair{"MaxAngle", "33.299999999999997"}})
                EXPECT_EQ(XPath(path, std::string("string(/*/VolumeStructures/VolumeStructure[1]/Border/") +
                                          tag + ")")
                              .output,
                          text)
                    << tag;
            // The offset is written as whole internal units, without conversion; only the property
            // text turns it into millimetres.
            EXPECT_EQ(XPath(path, "string(/*/VolumeStructures/VolumeStructure[1]/Positioning/Offset)").output,
                      "10000 -20000 3");
            EXPECT_EQ(XPath(path, "name(/*/VolumeStructures/VolumeStructure[1]/UnitShape/*[1])").output,
                      "Label");
        }
        if (!plain && HaveTool("python3"))
        {
            EXPECT_TRUE(ZipIsClean(path));
        }
        VolumeStructures back;
        ASSERT_TRUE(LoadInto(path, back));
        ASSERT_EQ(back.GetVolumeStructures().size(), 2u);
        // The name is compared here too, since the element form keeps the unit mesh's name, which
        // the undo test does not demand.
        ExpectEqualStructures(*back.GetVolumeStructures()[0], *list.GetVolumeStructures()[0]);
        EXPECT_EQ(back.GetVolumeStructures()[1]->m_modePostProcess, VolumeStructure::Trim);
    }
}

TEST(VolumeStructures, ReadingRulesAndABadProbabilityDensity)
{
    std::string const path = ScratchPath("rules.xml");
    // The second Overlap comes after the accepted one, so its 9 9 9 would overwrite 1 2 3 if the
    // reader looked inside the unknown Deep element.
    TrevTest::WriteBytes(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><VolumeStructures><VolumeStructure>"
              "<Min>1 2 3</Min><Positioning><Overlap>1 2 3</Overlap></Positioning>"
              "<Deep><Overlap>9 9 9</Overlap></Deep>"
              "<ModePostProcess>INTERSECT</ModePostProcess>"
              "</VolumeStructure></VolumeStructures></Root>\n");
    VolumeStructures list;
    ASSERT_TRUE(LoadInto(path, list));
    ASSERT_EQ(list.GetVolumeStructures().size(), 1u);
    EXPECT_EQ(list.GetVolumeStructures()[0]->m_randomization.Min.x, 0.0)
        << "Min outside Randomization is refused";
    EXPECT_EQ(list.GetVolumeStructures()[0]->m_modePostProcess, VolumeStructure::Trim);
    // Overlap is read under any parent the structure handles; an unknown element is skipped with it.
    EXPECT_EQ(list.GetVolumeStructures()[0]->m_overlap.Value.x, 1.0);
    EXPECT_EQ(list.GetVolumeStructures()[0]->m_overlap.Value.z, 3.0);

    // The second part of this density is not a number. The conversion refuses the text, and that
    // has to fail the whole load instead of leaving the structure with half a density.
    std::string const bad = ScratchPath("bad.xml");
    TrevTest::WriteBytes(
        bad, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><VolumeStructures><VolumeStructure>"
             "<Border><ProbabilityDensity>0.5 zero</ProbabilityDensity></Border>"
             "</VolumeStructure></VolumeStructures></Root>\n");
    VolumeStructures failing;
    EXPECT_FALSE(LoadInto(bad, failing)) << "the read fails with an error of the structured-file family";
}

TEST(VolumeStructures, UndoRecordsRoundTripAndCountsAreChecked)
{
    // Declared first so that it is still there for every write and read below, which pass the unit
    // meshes through the file hook.
    InstalledStlFileIO installed;
    VolumeStructures list;
    *list.AddVolumeStructure() = Filled();
    list.AddVolumeStructure();
    auto file = WriteMemory([&](MFile& f) { EXPECT_TRUE(list.WriteFileIO(f)); });
    VolumeStructures back;
    // Three entries are more than the record's two, so the size check fails if reading adds to the
    // list or leaves an old entry behind.
    back.AddVolumeStructure();
    back.AddVolumeStructure();
    back.AddVolumeStructure();
    ASSERT_TRUE(back.ReadFileIO(*file));
    ASSERT_EQ(back.GetVolumeStructures().size(), 2u);
    // The mesh goes through the host's file hook, which decides what of the mesh it keeps.
    ExpectEqualStructures(*back.GetVolumeStructures()[0], *list.GetVolumeStructures()[0], false);

    // A count of zero is a valid record: reading it succeeds and empties a list that held two
    // structures until then.
    auto zero = WriteMemory([](MFile& f) {
        unsigned long const count = 0;
        f.WRITE(&count, 1);
    });
    ASSERT_TRUE(back.ReadFileIO(*zero));
    EXPECT_TRUE(back.GetVolumeStructures().empty());

    auto huge = WriteMemory([](MFile& f) {
        // Five is a believable count, but no structures follow it, so reading must fail on the
        // missing data and leave no partly read entry in the list.
        unsigned long const count = 5;
        f.WRITE(&count, 1);
    });
    EXPECT_FALSE(back.ReadFileIO(*huge));
    EXPECT_TRUE(back.GetVolumeStructures().empty());
}

TEST(VolumeStructures, PropertyText)
{
    VolumeStructure s = Filled();
    std::ostringstream out;
    s.AddPropertiesTo(out);
    // Lengths are divided by 10000 to give millimetres, so the offset of 3 units prints as 0.0003,
    // while the randomization fractions are multiplied by 100, so -0.1 becomes -10 %. The two
    // escaped bytes are the degree sign in UTF-8.
    EXPECT_EQ(out.str(), "----------------------------------------------\n"
                         "Porous Structure         : \"Cell\"\n"
                         "  - Cuboid lines         : \n"
                         "       [ 0 ; 0 ; 0 ] : [ 1 ; 2 ; 0.5 ]\n"
                         "  - Rotation             :      [ 45 , 0 , 90 ] \xC2\xB0\n"
                         "  - Offset               :      [ 1 , -2 , 0.0003 ] mm\n"
                         "  - Randomization        : min: [ -10 , 0 , 20 ] %\n"
                         "  -                      : max: [ 30 , 40 , 50 ] %\n");
}
