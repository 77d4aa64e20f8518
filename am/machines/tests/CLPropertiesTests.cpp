/*
 * Checks how Concept Laser parameter values behave once wrapped as persistent properties: made
 * from a type name, merged, cloned, compared, and stored as XML or as undo bytes. The XML tests
 * put values in a PersistentProperties set, write it to a scratch file through
 * PersistentPropertiesSax, and read it into a second set for comparison. The undo tests call
 * _Write and _Read directly and compare the raw file bytes, so they pin the binary layout as well
 * as the values. Indexed sets keep their default entry at index -1, apart from the counted
 * entries, and several tests depend on that.
 */
#include "CLTestSupport.h"
#include "NullSaxWriter.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "am/machines/cl/MCLProperties.h"
#include "common/filesystem/MFile.h"

#include <gtest/gtest.h>

#include <memory>

using CLTest::ReadText;
using CLTest::WriteText;

namespace
{
// These names must match the strings the handler and the registry use, letter for letter, because
// the test below looks each one up in both and compares it with GetType().
char const* const kTypes[] = {"CLParameters",
                              "CLPlatformParameters",
                              "CLPlatformProcessParameters",
                              "CLBuildParameters",
                              "CLComponentProcessParameters",
                              "IndexedCLComponentProcessParameters",
                              "IndexedCLComponentPostProcessParameters"};
} // namespace

TEST(CLProperties, TheHandlerMakesExactlyTheSevenTypeNames)
{
    PersistentPropertySaxHandlerConceptLaser const handler;
    for (char const* type : kTypes)
    {
        // CreateProperty hands back a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr; a failed ASSERT leaves the test early and would otherwise leak it.
        std::unique_ptr<IPersistentProperty> made(handler.CreateProperty(type));
        ASSERT_NE(made, nullptr) << type;
        EXPECT_EQ(made->GetType(), type);
        EXPECT_FALSE(made->IsDeleted());
        // The static registry is a second route to the same types. It has to yield a property
        // equal to the handler's, so both routes must start from the same default value.
        std::unique_ptr<IPersistentProperty> registered(IPersistentPropertyCreator::__CreateProperty(type));
        ASSERT_NE(registered, nullptr) << type << " is known to the registry";
        EXPECT_TRUE(registered->IsEqual(*made));
    }
    // Names are matched whole and by case: a lower-case spelling, a name one letter short, the
    // empty name and a name with one letter added all give null rather than a nearest match.
    for (char const* other : {"clbuildparameters", "CLBuildParameter", "", "CLParametersX"})
        EXPECT_EQ(std::unique_ptr<IPersistentProperty>(handler.CreateProperty(other)), nullptr) << other;
    // A single creator answers for the one name it was built with. A trailing space is not
    // trimmed, and another valid type name is refused too.
    PersistentPropertyCreator<MCLParameters> const creator("CLParameters");
    EXPECT_EQ(std::unique_ptr<IPersistentProperty>(creator.CreateProperty("CLParameters ")), nullptr);
    EXPECT_EQ(std::unique_ptr<IPersistentProperty>(creator.CreateProperty("CLPlatformParameters")), nullptr);

    std::unique_ptr<IPersistentProperty> indexed(
        handler.CreateProperty("IndexedCLComponentPostProcessParameters"));
    // The name alone does not prove which value type was built, so the cast checks the concrete
    // template instance.
    auto* typed =
        dynamic_cast<PersistentProperty<IndexedProperties<MCLPostProcessParameters>>*>(indexed.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetValue().GetNumProperties(), 0);
    // Index -1 reaches the default entry, which exists even while the count is 0.
    EXPECT_EQ(*typed->GetValue().GetProperty(-1), MCLPostProcessParameters());
}

TEST(CLProperties, MergeCopiesValueAndMarkAndEqualityIgnoresTheMark)
{
    PersistentProperty<MCLBuildParameters> target;
    PersistentProperty<MCLBuildParameters> source;
    source.GetValue().m_laserPower = 5;
    source.SetDeleted(true);
    // The values differ here, 5 against the default laser power. The differing marks play no part,
    // as the comparison after the merge shows.
    EXPECT_FALSE(target.IsEqual(source));
    target.MergeWith(source);
    EXPECT_TRUE(target.IsDeleted());
    EXPECT_EQ(target.GetValue().m_laserPower, 5);
    // The source is still marked deleted while the target no longer is, so equality can hold only
    // if the mark is left out of it.
    target.SetDeleted(false);
    EXPECT_TRUE(target.IsEqual(source));

    PersistentProperty<MCLScanningParameters> other;
    other.SetDeleted(true);
    // Merging a property of another value type is a no-op: the target does not even take over the
    // deleted mark. Comparing across types answers false.
    target.MergeWith(other);
    EXPECT_FALSE(target.IsDeleted());
    EXPECT_FALSE(target.IsEqual(other));

    // A clone carries the deleted mark along with the value. The mark needs its own check because
    // IsEqual would not notice its loss.
    std::unique_ptr<IPersistentProperty> clone(source.Clone());
    EXPECT_TRUE(clone->IsDeleted());
    EXPECT_TRUE(clone->IsEqual(source));
}

TEST(CLProperties, IndexedSetsCompareInOrderAndCopyTheirEntries)
{
    // Both sets hold the same two entries, 1 then 2 against 2 then 1, so only their order can make
    // them unequal.
    IndexedProperties<MCLScanningParameters> a;
    a.AddProperty()->m_border.m_laserPower = 1;
    a.AddProperty()->m_border.m_laserPower = 2;
    IndexedProperties<MCLScanningParameters> b;
    b.AddProperty()->m_border.m_laserPower = 2;
    b.AddProperty()->m_border.m_laserPower = 1;
    EXPECT_FALSE(a == b);

    PersistentProperty<IndexedProperties<MCLScanningParameters>> property(a);
    std::unique_ptr<IPersistentProperty> clone(property.Clone());
    // The static_cast relies on Clone returning the same concrete type as the property it was
    // called on.
    auto& copied =
        static_cast<PersistentProperty<IndexedProperties<MCLScanningParameters>>&>(*clone).GetValue();
    // Entries are reached through pointers, so a shallow copy would let this write show up in the
    // original. The original still reading 1 proves that the clone owns its entries.
    copied.GetProperty(0)->m_border.m_laserPower = 99;
    EXPECT_EQ(property.GetValue().GetProperty(0)->m_border.m_laserPower, 1);
    copied.Clear();
    EXPECT_EQ(copied.GetNumProperties(), 0);

    // Assigning copies the default entry too; clearing puts it back to a fresh value.
    IndexedProperties<MCLScanningParameters> assigned;
    // The default entry is given a value of its own, 7, so that the check after Clear can tell a
    // reset default from one carried over by the assignment.
    a.GetProperty(-1)->m_border.m_laserPower = 7;
    assigned = a;
    EXPECT_TRUE(assigned == a);
    assigned.Clear();
    EXPECT_EQ(assigned.GetNumProperties(), 0);
    EXPECT_TRUE(*assigned.GetProperty(-1) == MCLScanningParameters());
    IndexedProperties<MCLPostProcessParameters> posts;
    // The post-process set goes through the same steps: the default is changed first, so Clear has
    // both an added entry and a changed default to undo.
    posts.GetProperty(-1)->m_skinWidth = 4;
    posts.AddProperty();
    posts.Clear();
    EXPECT_EQ(posts.GetNumProperties(), 0);
    EXPECT_TRUE(*posts.GetProperty(-1) == MCLPostProcessParameters());

    // Writing a set answers true.
    trevtest::NullSaxWriter writer;
    EXPECT_TRUE(a.Write(writer));
    IndexedProperties<MCLPostProcessParameters> post;
    post.AddProperty();
    EXPECT_TRUE(post.Write(writer));
}

TEST(CLProperties, EachIndexedEntryStartsAsTheDefaultEntryOfThatMoment)
{
    // Elements take effect in document order. The first entry precedes Default and keeps the
    // built-in border power of 100; the second follows it and starts from 250; the third is empty
    // and so equals the default entry exactly.
    IndexedProperties<MCLScanningParameters> set;
    EXPECT_EQ(
        ReadText(set,
                 "<Property><HatchingProcessParameters><LaserFocus>1</LaserFocus></HatchingProcessParameters>"
                 "</Property><Default><BorderProcessParameters><LaserPower>250</LaserPower>"
                 "</BorderProcessParameters></Default><Property><HatchingProcessParameters><LaserSpeed>3"
                 "</LaserSpeed></HatchingProcessParameters></Property><Property/>",
                 0),
        "");
    ASSERT_EQ(set.GetNumProperties(), 3);
    EXPECT_EQ(set.GetProperty(0)->m_border.m_laserPower, 100) << "made before the default was read";
    EXPECT_EQ(set.GetProperty(0)->m_hatching.m_laserFocus, 1);
    EXPECT_EQ(set.GetProperty(1)->m_border.m_laserPower, 250);
    // The Default element names only the border, yet the support reads 250 too: border values
    // spread to the support when a file leaves it out, and the second entry then starts as a copy
    // of that default.
    EXPECT_EQ(set.GetProperty(1)->m_support.m_laserPower, 250);
    EXPECT_EQ(set.GetProperty(1)->m_hatching.m_laserSpeed, 3);
    EXPECT_EQ(*set.GetProperty(2), *set.GetProperty(-1));

    IndexedProperties<MCLScanningParameters> again;
    EXPECT_EQ(ReadText(again, WriteText(set, 0), 0), "");
    EXPECT_TRUE(again == set);
    // Reading does not clear the set first, so 3 entries plus 3 more give 6. Call Clear beforehand
    // when the contents should be replaced.
    EXPECT_EQ(ReadText(again, WriteText(set, 0), 0), "");
    EXPECT_EQ(again.GetNumProperties(), 6) << "a set read again appends";
}

TEST(CLProperties, APropertySetCarriesConceptLaserValuesWithLengthsInInternalUnits)
{
    PersistentProperties set;
    MCLParameters parameters;
    parameters.m_slice.m_thickness = 3001;
    // The change goes through the returned pointer into the parameters object itself, which is why
    // 777 later turns up in the written file.
    parameters.GetComponentPostProcessParameters("part", true)->m_hatching.SetDistance(777);
    set.SetProperty("CLParameters", parameters);
    IndexedProperties<MCLPostProcessParameters> indexed;
    indexed.AddProperty()->m_skinWidth = 123456;
    // The key need not be a type name: "Indexed" is free text, and the value type is still
    // recovered on reading.
    set.SetProperty("Indexed", indexed);

    std::string const path = TrevTest::ScratchPath("properties.xml");
    PersistentPropertiesSax const writer(&set, false);
    ASSERT_TRUE(TrevTest::WriteRecord(path, writer, "Test"));
    std::string const text = TrevTest::ReadBytes(path);
    // No unit mode is set here, so the thread's default 0 applies and lengths appear as whole
    // internal units. In millimetre mode 3001 would be written as 0.3001.
    EXPECT_NE(text.find("<Thickness>3001</Thickness>"), std::string::npos);
    EXPECT_NE(text.find("<HatchingDistance>777</HatchingDistance>"), std::string::npos);
    EXPECT_NE(text.find("<SkinWidth>123456</SkinWidth>"), std::string::npos);

    PersistentProperties read;
    // The reader takes a factory for its handler. The handler fills the set through a pointer, so
    // the set has to outlive the read.
    ASSERT_TRUE(TrevTest::ReadRecord(path, [&] { return new PersistentPropertiesSax(&read, false); }));
    // ASSERT stops the test on a null result, because the next line dereferences the pointer.
    ASSERT_NE(read.GetProperty<MCLParameters>("CLParameters"), nullptr);
    EXPECT_EQ(*read.GetProperty<MCLParameters>("CLParameters"), parameters);
    ASSERT_NE(read.GetProperty<IndexedProperties<MCLPostProcessParameters>>("Indexed"), nullptr);
    EXPECT_TRUE(*read.GetProperty<IndexedProperties<MCLPostProcessParameters>>("Indexed") == indexed);
}

TEST(CLProperties, OnlyTheIndexedPostProcessSetHasAnUndoFormAndItsCountIsChecked)
{
    std::string const path = TrevTest::ScratchPath("undo.bin");
    PersistentProperty<IndexedProperties<MCLPostProcessParameters>> indexed;
    // The three entries added below start with a skin width of 4. That makes it visible later that
    // the undo record does not carry the values.
    indexed.GetValue().GetProperty(-1)->m_skinWidth = 4;
    for (int i = 0; i < 3; ++i)
        indexed.GetValue().AddProperty();
    PersistentProperty<MCLParameters> parameters;
    {
        MFile file(4096);
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        EXPECT_TRUE(indexed._Write(file));
        // This answers true but adds no bytes, so the next count follows directly after the first
        // record.
        EXPECT_TRUE(parameters._Write(file));
        // Two bare counts follow, without any entries behind them, to drive the limit check in
        // _Read.
        unsigned int const hostile = 4000000000u;
        file.WriteInt32(&hostile, 1);
        unsigned int const oneTooMany = kMaxIndexedPostProcessUndoEntries + 1;
        file.WriteInt32(&oneTooMany, 1);
        file.CLOSE();
    }
    // Little-endian 32-bit counts: 3 is 03 00 00 00, 4000000000 is 00 28 6b ee, and 01 00 01 00 is
    // 65537, one above the limit of 65536. The explicit length 12 is needed because the zero bytes
    // would end a plain C string.
    EXPECT_EQ(TrevTest::ReadBytes(path), std::string("\x03\0\0\0\x00\x28\x6b\xee\x01\0\x01\0", 12));

    MFile file(4096);
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    PersistentProperty<IndexedProperties<MCLPostProcessParameters>> read;
    // Reads must follow the order of the writes, since nothing in the file marks where a record
    // begins or what type it has.
    ASSERT_TRUE(read._Read(file));
    EXPECT_EQ(read.GetValue().GetNumProperties(), 3);
    // Only the count is stored: the entry comes back as a fresh value, not with the skin width of
    // 4 it had when written.
    EXPECT_EQ(*read.GetValue().GetProperty(2), MCLPostProcessParameters());
    PersistentProperty<MCLParameters> nothing;
    EXPECT_TRUE(nothing._Read(file));
    PersistentProperty<IndexedProperties<MCLPostProcessParameters>> refused;
    // A refused count must leave the set empty. For the three refusals to have the causes their
    // messages name, each count has to be consumed even when it is rejected.
    EXPECT_FALSE(refused._Read(file)) << "a count of four billion entries";
    EXPECT_EQ(refused.GetValue().GetNumProperties(), 0);
    EXPECT_FALSE(refused._Read(file)) << "one entry more than the most an undo record may announce";
    EXPECT_EQ(refused.GetValue().GetNumProperties(), 0);
    EXPECT_FALSE(refused._Read(file)) << "the end of the file";

    // An empty set writes its count of none.
    MFile empty(64);
    std::string const emptyPath = TrevTest::ScratchPath("undo-empty.bin");
    ASSERT_TRUE(empty.OPEN_WRITE(emptyPath.c_str()));
    EXPECT_TRUE(PersistentProperty<IndexedProperties<MCLPostProcessParameters>>()._Write(empty));
    empty.CLOSE();
    // Four zero bytes are expected rather than an empty file. The length argument matters, because
    // without it the literal would become an empty string.
    EXPECT_EQ(TrevTest::ReadBytes(emptyPath), std::string("\0\0\0\0", 4));
}

// Every other Concept Laser value goes through a property set's element form and back, and none of them
// writes or reads anything in an undo file.
TEST(CLProperties, TheOtherValueTypesRoundTripInAPropertySetAndHaveNoUndoForm)
{
    MCLPlatformParameters platform;
    platform.m_powderDoseFactor = 0.5;
    MCLPostProcessParameters postProcess;
    postProcess.m_skinWidth = 4321;
    MCLBuildParameters build;
    build.m_laserPower = 222;
    MCLScanningParameters scanning;
    scanning.GetHatchingBuildParameters().m_laserPower = 333;
    IndexedProperties<MCLScanningParameters> indexed;
    // The support gets a focus unlike the border's. If its element were lost, reading would fill
    // the support from the border and the comparison below would fail.
    indexed.AddProperty()->GetSupportBuildParameters().m_laserFocus = 44;
    PersistentProperties set;
    set.SetProperty("Platform", platform);
    set.SetProperty("PostProcess", postProcess);
    set.SetProperty("Build", build);
    set.SetProperty("Scanning", scanning);
    set.SetProperty("IndexedScanning", indexed);

    std::string const path = TrevTest::ScratchPath("other-properties.xml");
    PersistentPropertiesSax const writer(&set, false);
    ASSERT_TRUE(TrevTest::WriteRecord(path, writer, "Test"));
    PersistentProperties read;
    ASSERT_TRUE(TrevTest::ReadRecord(path, [&] { return new PersistentPropertiesSax(&read, false); }));
    ASSERT_NE(read.GetProperty<MCLPlatformParameters>("Platform"), nullptr);
    EXPECT_TRUE(*read.GetProperty<MCLPlatformParameters>("Platform") == platform);
    ASSERT_NE(read.GetProperty<MCLPostProcessParameters>("PostProcess"), nullptr);
    EXPECT_EQ(read.GetProperty<MCLPostProcessParameters>("PostProcess")->m_skinWidth, 4321);
    ASSERT_NE(read.GetProperty<MCLBuildParameters>("Build"), nullptr);
    EXPECT_TRUE(*read.GetProperty<MCLBuildParameters>("Build") == build);
    ASSERT_NE(read.GetProperty<MCLScanningParameters>("Scanning"), nullptr);
    EXPECT_TRUE(*read.GetProperty<MCLScanningParameters>("Scanning") == scanning);
    EXPECT_EQ(read.GetProperty<MCLScanningParameters>("Scanning")->GetHatchingBuildParameters().m_laserPower,
              333);
    ASSERT_NE(read.GetProperty<IndexedProperties<MCLScanningParameters>>("IndexedScanning"), nullptr);
    EXPECT_TRUE(*read.GetProperty<IndexedProperties<MCLScanningParameters>>("IndexedScanning") == indexed);
    EXPECT_EQ(
        read.GetProperty<IndexedProperties<MCLScanningParameters>>("IndexedScanning")->GetNumProperties(), 1);
    EXPECT_EQ(read.GetProperty<MCLPlatformParameters>("Platform")->m_powderDoseFactor, 0.5);
    EXPECT_EQ(read.GetProperty<MCLBuildParameters>("Build")->m_laserPower, 222);

    std::string const undo = TrevTest::ScratchPath("other-undo.bin");
    {
        MFile file(4096);
        ASSERT_TRUE(file.OPEN_WRITE(undo.c_str()));
        EXPECT_TRUE(PersistentProperty<MCLPlatformParameters>(platform)._Write(file));
        // A single post-process value writes nothing, unlike an indexed set of the same type,
        // which writes its count.
        EXPECT_TRUE(PersistentProperty<MCLPostProcessParameters>(postProcess)._Write(file));
        EXPECT_TRUE(PersistentProperty<MCLBuildParameters>(build)._Write(file));
        EXPECT_TRUE(PersistentProperty<MCLScanningParameters>(scanning)._Write(file));
        EXPECT_TRUE(PersistentProperty<IndexedProperties<MCLScanningParameters>>(indexed)._Write(file));
        file.CLOSE();
    }
    // All five writes answered true and still left no bytes, so true from _Write does not mean
    // that something was stored.
    EXPECT_EQ(TrevTest::ReadBytes(undo), "");
}
