// STL-plus parameters: texts of the boolean type, equality, and their element form.

#include "../BuildParamsTestSupport.h"

#include "am/buildparams/generic/ParametersStlPlus.h"

#include <gtest/gtest.h>

using namespace GenericBuildParameters;

namespace
{

// Sets two fields and leaves the rest, such as maxError and zoneWidth, at their defaults. Two
// textures made with the same arguments are therefore equal.
ParametersStlPlus::Texture Texture(std::string const& name, std::int64_t white)
{
    ParametersStlPlus::Texture t;
    t.name = name;
    t.white = white;
    return t;
}

// Holds just the two elements the tests vary. What is left out keeps the texture's defaults, so
// two equal fragments in a row give two equal textures, which the reader joins into one.
std::string TextureXml(std::string const& name, int white)
{
    return "<Texture><TextureName>" + name + "</TextureName><White>" + std::to_string(white) +
           "</White></Texture>";
}

} // namespace

TEST(StlPlus, BooleanTextsAndEquality)
{
    // A value without a name gives an empty text, and a text that is no exact name, like the
    // lower-case "subtract" below, reads as Unite. Neither case reports an error.
    EXPECT_EQ(ConvertToSaxString(static_cast<ParametersStlPlus::eBoolean>(7)), "");
    EXPECT_EQ(ConvertToSaxString(ParametersStlPlus::Intersect), "Intersect");
    EXPECT_EQ(ConvertFromSaxString("subtract"), ParametersStlPlus::Unite);
    EXPECT_EQ(ConvertFromSaxString("Subtract"), ParametersStlPlus::Subtract);
    ParametersStlPlus a, b;
    // The boolean type and the unit cell's file name differ here and the records still compare
    // equal, whereas one more texture makes them unequal. Tests that care about the first two have
    // to check them separately.
    b.booleanType = ParametersStlPlus::Subtract;
    b.volumeStructure.unitCell.SetFileName("cell.stl");
    EXPECT_TRUE(a == b);
    b.textures.push_back(Texture("x", 1));
    EXPECT_FALSE(a == b);
}

TEST(StlPlus, RepeatedTexturesAndAdvancedOptionsRead)
{
    ParametersStlPlus p;
    // The old texture and the 77 are there to be lost: the read must replace the list instead of
    // adding to it, and must clear an option that the file's group leaves out.
    p.textures.push_back(Texture("old", 1));
    p.advancedShapeOptions.thickness2D = 77;
    ASSERT_TRUE(BuildParamsTest::ReadRecordXml(
        BuildParamsTest::RecordXml(
            "<BooleanType>Intersect</BooleanType><Textures>" + TextureXml("A", 1) + TextureXml("B", 2) +
            TextureXml("B", 2) +
            "</Textures>"
            "<Graphs><BeamThickness>1.5</BeamThickness></Graphs>"
            "<AdvancedShapeOptions><Overlap2D>0.25</Overlap2D></AdvancedShapeOptions>"),
        [&p] { return new ParametersStlPlusSax(&p, Units::Millimeter); }));
    ASSERT_EQ(p.textures.size(), 2u); // the list is replaced; B twice in a row reads as one
    EXPECT_EQ(p.textures[1].name, "B");
    EXPECT_EQ(p.booleanType, ParametersStlPlus::Intersect);
    // 1.5 mm times 10000 is 15000 units, and the overlap of 0.25 mm becomes 2500.
    EXPECT_EQ(p.graphs.beamThickness, 15000);
    EXPECT_EQ(p.advancedShapeOptions.thickness2D, 0); // reset before its group is read
    EXPECT_EQ(p.advancedShapeOptions.overlap2D, 2500);
    ParametersStlPlus o; // the overlap too is reset before the group is read
    o.advancedShapeOptions.overlap2D = 88;
    ASSERT_TRUE(BuildParamsTest::ReadRecordXml(
        BuildParamsTest::RecordXml(
            "<AdvancedShapeOptions><Thickness2D>0.1</Thickness2D></AdvancedShapeOptions>"),
        [&o] { return new ParametersStlPlusSax(&o, Units::Millimeter); }));
    EXPECT_EQ(o.advancedShapeOptions.overlap2D, 0);
    EXPECT_EQ(o.advancedShapeOptions.thickness2D, 1000);
    EXPECT_EQ(ParametersStlPlus::Texture().zoneWidth, 50000); // 5 mm

    // A, B, A stays at three although A occurs twice. A texture is compared with the one just
    // before it, not with the whole list.
    ParametersStlPlus q;
    ASSERT_TRUE(BuildParamsTest::ReadRecordXml(
        BuildParamsTest::RecordXml("<Textures>" + TextureXml("A", 1) + TextureXml("B", 2) +
                                   TextureXml("A", 1) + "</Textures>"),
        [&q] { return new ParametersStlPlusSax(&q, Units::Millimeter); }));
    EXPECT_EQ(q.textures.size(), 3u);

    ParametersStlPlus r; // the first two textures equal: one is kept
    ASSERT_TRUE(BuildParamsTest::ReadRecordXml(
        BuildParamsTest::RecordXml("<Textures>" + TextureXml("A", 1) + TextureXml("A", 1) + "</Textures>"),
        [&r] { return new ParametersStlPlusSax(&r, Units::Millimeter); }));
    ASSERT_EQ(r.textures.size(), 1u);
    EXPECT_EQ(r.textures[0].name, "A");
}

TEST(StlPlus, WrittenAndReadBackInEachUnit)
{
    for (Units units : {Units::Internal, Units::Millimeter})
    {
        ParametersStlPlus p;
        p.booleanType = ParametersStlPlus::Subtract;
        p.graphs.accuracy = 123;
        p.textures = {Texture("T", 4567)};
        // 33333 units are 3.3333 mm and the accuracy of 123 is 0.0123 mm, so in millimetres the
        // last of four decimals has to survive for the values to come back exactly.
        p.textures[0].zoneWidth = 33333;
        p.volumeStructure.enabled = true;
        // The members are set in their order of declaration, thickness2D first and then overlap2D;
        // swapping the declarations would swap the values without an error from the compiler.
        p.advancedShapeOptions = {10, 20};
        std::string const path = TrevTest::ScratchPath("stlplus.xml");
        // The same class writes and reads. The unit is given to the object and has to be the same
        // on both sides, or the distances would come back scaled.
        ParametersStlPlusSax const writer(&p, units);
        ASSERT_TRUE(BuildParamsTest::WriteRecord(path, writer));
        ParametersStlPlus r;
        ASSERT_TRUE(
            BuildParamsTest::ReadRecord(path, [&r, units] { return new ParametersStlPlusSax(&r, units); }));
        EXPECT_TRUE(r == p);
        // Equality passes over some fields, the boolean type among them, so the values are checked
        // one by one as well.
        EXPECT_EQ(r.textures[0].white, 4567);
        EXPECT_EQ(r.textures[0].maxError, p.textures[0].maxError);
        EXPECT_EQ(r.textures[0].zoneWidth, 33333);
        EXPECT_EQ(r.graphs.accuracy, 123);
        EXPECT_EQ(r.booleanType, ParametersStlPlus::Subtract);
        EXPECT_TRUE(r.volumeStructure.enabled);
        EXPECT_EQ(r.advancedShapeOptions.overlap2D, 20);
    }
    ParametersStlPlus empty;
    std::string const path = TrevTest::ScratchPath("empty.xml");
    ASSERT_TRUE(BuildParamsTest::WriteRecord(path, ParametersStlPlusSax(&empty, Units::Millimeter)));
    ParametersStlPlus r;
    // The list has to be emptied even though the file names no texture. That works because the
    // writer puts out the Textures element for an empty list too; a missing element would not ask
    // for a replacement.
    r.textures.push_back(Texture("gone", 1));
    ASSERT_TRUE(
        BuildParamsTest::ReadRecord(path, [&r] { return new ParametersStlPlusSax(&r, Units::Millimeter); }));
    EXPECT_TRUE(r.textures.empty());
    // A unit other than the three writes no distance and reports it.
    EXPECT_FALSE(BuildParamsTest::WriteRecord(path, ParametersStlPlusSax(&empty, static_cast<Units>(9))));
}

TEST(StlPlus, TheUnitCellIsEmbeddedAndTheGroupsAreWrittenInOrder)
{
    std::string const source = TrevTest::ScratchPath("cell.stl");
    // The length is given because the bytes include a zero: ten characters of text and three
    // further bytes make 13. Without it the string would end at the zero and the test would cover
    // plain text only.
    TrevTest::WriteBytes(source, std::string("solid cell\0\x01\xff", 13));
    ParametersStlPlus p;
    p.graphs.accuracy = 123;
    p.volumeStructure.enabled = true;
    ASSERT_TRUE(p.volumeStructure.unitCell._UpdateContent(source));
    p.advancedShapeOptions = {10, 20};
    // Takes the name from the object after the update, so the test does not depend on how the file
    // name is derived from the path.
    std::string const name = p.volumeStructure.unitCell.GetFileName();
    std::string const path = TrevTest::ScratchPath("stlplus-cell.xml");
    ASSERT_TRUE(BuildParamsTest::WriteRecord(path, ParametersStlPlusSax(&p, Units::Internal)));

    std::string const text = TrevTest::ReadBytes(path);
    std::size_t at = 0;
    // The thickness and overlap are expected twice, once inside QRXUnitCell and again in
    // AdvancedShapeOptions. "<Textures" has no closing bracket so that it matches whether the
    // empty list is written as one tag or as a pair.
    for (char const* piece :
         {"<BooleanType>Unite</BooleanType>", "<Graphs>", "<Accuracy>123</Accuracy>", "</Graphs>",
          "<Textures", "<VolumeStructure>", "<Enabled>", "<QRXUnitCell>", "<Filename>", "</Filename>",
          "<ContentBlock>", "<Thickness2D>10<", "<Overlap2D>20<", "</QRXUnitCell>", "</VolumeStructure>",
          "<AdvancedShapeOptions>", "<Thickness2D>10<", "<Overlap2D>20<", "</AdvancedShapeOptions>"})
    {
        std::size_t const found = text.find(piece, at);
        // Has to stop the test here: npos + 1 wraps to 0, and the search would go on from the
        // start of the file and find later pieces in the wrong place.
        ASSERT_NE(found, std::string::npos) << piece << " after " << at << " in " << text;
        // Goes on one character past the start of the last match, so the same piece cannot be
        // found twice and the order in the list is the order in the file.
        at = found + 1;
    }

    ParametersStlPlus r;
    // Set to values other than those in the file, so the 10 and 20 below must have been read.
    r.advancedShapeOptions = {5, 5};
    ASSERT_TRUE(
        BuildParamsTest::ReadRecord(path, [&r] { return new ParametersStlPlusSax(&r, Units::Internal); }));
    EXPECT_TRUE(r.volumeStructure.enabled);
    EXPECT_EQ(r.volumeStructure.unitCell.GetFileName(), name);
    ASSERT_TRUE(r.volumeStructure.unitCell.HasEmbeddedContent());
    // Reads the embedded file through its temporary copy on disk and compares all 13 bytes, so a
    // loss at the zero byte or a change of the last byte on the way through the document would
    // show.
    EXPECT_EQ(TrevTest::ReadBytes(r.volumeStructure.unitCell.GetTempFile()->GetPath()),
              std::string("solid cell\0\x01\xff", 13));
    EXPECT_EQ(r.advancedShapeOptions.thickness2D, 10);
    EXPECT_EQ(r.advancedShapeOptions.overlap2D, 20);

    // A file without the volume structure leaves the embedded file as it was.
    ASSERT_TRUE(
        BuildParamsTest::ReadRecordXml(BuildParamsTest::RecordXml("<BooleanType>Subtract</BooleanType>"),
                                       [&r] { return new ParametersStlPlusSax(&r, Units::Internal); }));
    EXPECT_EQ(r.volumeStructure.unitCell.GetFileName(), name);
    EXPECT_TRUE(r.volumeStructure.unitCell.HasEmbeddedContent());
    EXPECT_EQ(r.booleanType, ParametersStlPlus::Subtract);
    std::remove(path.c_str());
    std::remove(source.c_str());
}
