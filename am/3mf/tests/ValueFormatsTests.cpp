// Attribute texts, units, resource ids and part names of model parts.

#include "XmlPart.h"
#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Package.h"
#include "am/3mf/Units.h"
#include "am/3mf/ValueFormats.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Format_3MF;

TEST(ValueFormats, TransformTextRoundTrips)
{
    MMTransformMatrix moved;
    // Given row by row: the fourth number of each row is the shift, here 10, 20 and 30.
    double const rows[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
    moved.MakeFromDouble12(rows);
    std::string const text = FormatTransformation(moved);
    // The text orders the numbers differently from the rows above: the shift moves from places 4,
    // 8 and 12 to the last three.
    EXPECT_EQ(text, "1.00000000 0.00000000 0.00000000 0.00000000 1.00000000 0.00000000 0.00000000 0.00000000 "
                    "1.00000000 10.00000000 20.00000000 30.00000000");
    MMTransformMatrix const parsed = ParseTransformation(text);
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            EXPECT_DOUBLE_EQ(parsed.GetElement(r, c, false), moved.GetElement(r, c, false)) << r << "," << c;
    // With true the element comes from the inverse, which for a pure shift by 10 has -10 in the
    // same place. Parsing must therefore leave the inverse right as well as the matrix.
    EXPECT_DOUBLE_EQ(parsed.GetElement(0, 3, true), -10.0);
}

struct TransformRow
{
    std::string what;
    std::string text;
    bool identity;
};

class TransformTexts : public ::testing::TestWithParam<TransformRow>
{
};

// ParseTransformation has no separate error result, so a text that cannot be used shows only as
// the identity.
TEST_P(TransformTexts, ParseOrFallBackToIdentity)
{
    EXPECT_EQ(ParseTransformation(GetParam().text).IsIdentity(), GetParam().identity);
}

// The short rows carry a shift of 5 5 before they break off, so a matrix filled only in part would
// not be the identity and the row would fail. Once twelve numbers are read, further text does no
// harm.
INSTANTIATE_TEST_SUITE_P(
    Texts, TransformTexts,
    ::testing::Values(TransformRow{"empty", "", true}, TransformRow{"eleven numbers", "1 0 0 0 1 0 0 0 1 5 5", true},
                      TransformRow{"word before the twelfth", "1 0 0 0 1 0 0 0 1 5 5 x", true},
                      TransformRow{"twelve and a rest", "1 0 0 0 1 0 0 0 1 5 5 5 ignored", false},
                      TransformRow{"scale", "2 0 0 0 2 0 0 0 2 0 0 0", false}),
    TrevTest::RowName{});

TEST(ValueFormats, TextsOfIdsGuidsPrefixesAndLengths)
{
    // Braces are dropped and letters become lower case; the next line gives the same result
    // without braces.
    EXPECT_EQ(FormatGUID("{8C5F7A2E-0B1D-4C3E-9F00-1234567890AB}"), "8c5f7a2e-0b1d-4c3e-9f00-1234567890ab");
    EXPECT_EQ(FormatGUID("8C5F7A2E-0B1D-4C3E-9F00-1234567890AB"), "8c5f7a2e-0b1d-4c3e-9f00-1234567890ab");
    // One character too many at the end: the text comes back untouched, upper case included.
    EXPECT_EQ(FormatGUID("8C5F7A2E-0B1D-4C3E-9F00-1234567890ABC"), "8C5F7A2E-0B1D-4C3E-9F00-1234567890ABC");
    EXPECT_EQ(TagWithPrefix("UUID", "p"), "p:UUID");
    // An empty prefix leaves out the colon too.
    EXPECT_EQ(TagWithPrefix("UUID", ""), "UUID");
    EXPECT_EQ(FormatID(-1), "-1");
    EXPECT_EQ(FormatValueMM(12.5, tUnits("millimeter")), "12.5000");
    // The value is given in millimetres and divided by the unit's factor: 12.5 / 25.4 = 0.49213,
    // cut to four decimals.
    EXPECT_EQ(FormatValueMM(12.5, tUnits("inch")), "0.4921");
    tUnits units;
    EXPECT_TRUE(units.Init("inch"));
    EXPECT_EQ(units.factor, 25.4);
    // A failed Init does not keep the inch set just before; it puts the unit back to millimeter
    // with factor 1.
    EXPECT_FALSE(units.Init("furlong"));
    EXPECT_EQ(units.name, "millimeter");
    EXPECT_EQ(units.factor, 1.0);
}

TEST(ModelPart, AutomaticIdsSkipIdsInUseAndRepeatedIdsAreRefused)
{
    ModelFileStlBase model;
    Object seven(&model), three(&model), a(&model), b(&model), c(&model), d(&model), again(&model), zero(&model);
    EXPECT_EQ(model.Register(seven, 7), 7);
    EXPECT_EQ(model.Register(three, 3), 3);
    // An id of -1 asks for an automatic one. With 7 and 3 taken the numbers run 4, 5, 6, 8: they
    // start neither at 1 nor after the largest id, and 7 is stepped over.
    EXPECT_EQ(model.Register(a, -1), 4);
    EXPECT_EQ(model.Register(b, -1), 5);
    EXPECT_EQ(model.Register(c, -1), 6);
    EXPECT_EQ(model.Register(d, -1), 8);
    EXPECT_EQ(model.Register(seven, 9), 7); // a resource keeps its id
    // An explicit id is never moved to a free one: 3 is taken and 0 is not accepted, so both calls
    // throw.
    EXPECT_THROW(model.Register(again, 3), Exception);
    EXPECT_THROW(model.Register(zero, 0), Exception);
    EXPECT_EQ(model.GetReference(5), &b);
    // Looking up an unknown id gives null and does not throw.
    EXPECT_EQ(model.GetReference(42), nullptr);
}

TEST(ModelPart, RelatedAndRelationshipNames)
{
    ModelFileStlBase model;
    model.SetName("3D/3dmodel.model");
    // Nothing is written in this test; the writer is there as the package from which the
    // relationship ids are taken.
    PackageWrite package(&model, {});
    EXPECT_EQ(model.CreateRelFileName(), "3D/_rels/3dmodel.model.rels");
    EXPECT_EQ(model.GetRelatedObjectFileName(true), "3D/Objects/Object.model");
    // A name counts as used only once it is added as a related file, so each further name needs
    // this step first. The second file then gets "(2)", not "(1)".
    model.AddRelatedModelFile(model.GetRelatedObjectFileName(true));
    EXPECT_EQ(model.GetRelatedObjectFileName(true), "3D/Objects/Object(2).model");
    model.AddRelatedModelFile(model.GetRelatedObjectFileName(true));
    EXPECT_EQ(model.GetRelatedObjectFileName(true), "3D/Objects/Object(3).model");
    // With false the plain name comes back even though it is already in use.
    EXPECT_EQ(model.GetRelatedObjectFileName(false), "3D/Objects/Object.model");
    // Slice names are counted apart from object names: two object files exist, yet the first slice
    // name has no number.
    EXPECT_EQ(model.GetRelatedSliceFileName(true), "3D/Slices/Slices.model");
    // The relationships of the related parts take the package's ids in turn.
    ASSERT_EQ(model.GetRelsFile().GetRelations().size(), 2u);
    EXPECT_EQ(model.GetRelsFile().GetRelations()[1].id, "rel1");
}

TEST(ContentTypes, AddingKeepsOneElementPerKey)
{
    Content content;
    content.AddDefaultElement("rels", "a");
    // The same extension again replaces the content type in place, so "b" wins and the element
    // keeps its position.
    content.AddDefaultElement("rels", "b");
    content.AddOverrideElement("/Metadata/thumbnail.png", "image/png");
    content.AddOverrideElement("/Metadata/thumbnail.png", "image/x-png");
    // Another part's override is an element of its own.
    content.AddOverrideElement("/Metadata/other.png", "image/png");
    // Five calls leave three elements: one for "rels" and one for each of the two part names.
    ASSERT_EQ(content.GetElements().size(), 3u);
    EXPECT_EQ(content.GetElements()[0].contentType, "b");
    EXPECT_EQ(content.GetElements()[1].contentType, "image/x-png");
    EXPECT_EQ(content.GetElements()[2].partName, "/Metadata/other.png");
    PackageFile part;
    // The upper-case extension checks that the lookup ignores case, since the element was added as
    // "rels".
    part.SetName("3D/_rels/3dmodel.model.RELS");
    ASSERT_NE(content.GetElement(part), nullptr);
    EXPECT_EQ(content.GetElement(part)->contentType, "b");
    // A part at the top of the package has the extension of its name too.
    part.SetName(".rels");
    ASSERT_NE(content.GetElement(part), nullptr);
    EXPECT_EQ(content.GetElement(part)->contentType, "b");
}

// The content types of a read package stay as they were written, repeated keys included.
TEST(ContentTypes, ReadingKeepsEveryElementAsWritten)
{
    std::string const path = TrevTest::ScratchPath("[Content_Types].xml");
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                               "<Default Extension=\"model\" ContentType=\"first\"/>"
                               "<Default Extension=\"model\" ContentType=\"second\"/>"
                               "<Override PartName=\"/Metadata/thumbnail.png\" ContentType=\"image/png\"/>"
                               "<Override PartName=\"/Metadata/thumbnail.png\" ContentType=\"image/x-png\"/>"
                               "<Override PartName=\"/3D/x.model\"/>"
                               "</Types>");
    Content content;
    content.Read(path, nullptr);
    // Five elements are written and four kept: the last Override has no content type and is left
    // out.
    ASSERT_EQ(content.GetElements().size(), 4u);
    EXPECT_EQ(content.GetElements()[1].extension, "model");
    EXPECT_EQ(content.GetElements()[1].contentType, "second");
    EXPECT_EQ(content.GetElements()[3].partName, "/Metadata/thumbnail.png");
    EXPECT_EQ(content.GetElements()[3].contentType, "image/x-png");
    PackageFile part;
    part.SetName("3D/3dmodel.model");
    // Where an extension is repeated, the lookup takes the first element. This differs from
    // adding, where the later content type replaces the earlier.
    ASSERT_NE(content.GetElement(part), nullptr);
    EXPECT_EQ(content.GetElement(part)->contentType, "first");
}

// Only a Default with an extension and an Override with a part name, each with a content type, are
// content types; a part's extension is that of its file name, never one of a folder.
TEST(ContentTypes, OnlyCompleteElementsAreReadAndFoldersHaveNoExtension)
{
    std::string const path = TrevTest::ScratchPath("[Content_Types].xml");
    TrevTest::WriteBytes(path,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<Default ContentType=\"no-extension\"/>"
                         "<Default Extension=\"\" ContentType=\"empty-extension\"/>"
                         "<Default Extension=\"bin\"/>"
                         "<Override ContentType=\"no-part\"/>"
                         "<Other Extension=\"png\" ContentType=\"image/png\"/>"
                         "<Default Extension=\"model\" ContentType=\"m\"/>"
                         "</Types>");
    Content content;
    content.Read(path, nullptr);
    // Each of the other elements lacks one thing: the extension, its text, the content type, the
    // part name or a known tag.
    ASSERT_EQ(content.GetElements().size(), 1u);
    EXPECT_EQ(content.GetElements()[0].extension, "model");
    PackageFile part;
    // In turn: a dot only in the folder, a file name that equals the extension but has no dot, and
    // a dot with nothing after it.
    for (char const* name : {"3D.model/part", "3D/model", "3D/part."})
    {
        part.SetName(name);
        EXPECT_EQ(content.GetElement(part), nullptr) << name;
    }
    // The reverse case: the folder has a dot too, but the extension comes from the last name,
    // again without regard to case.
    part.SetName("3D.x/part.MODEL");
    ASSERT_NE(content.GetElement(part), nullptr);
    EXPECT_EQ(content.GetElement(part)->contentType, "m");
}

namespace
{
/// Runs `check` on the first child element of a small model part.
class FirstChild : public ISAXPersist
{
public:
    explicit FirstChild(std::function<void(MSAXReader&)> check)
        : _check(std::move(check))
    {
    }
    // The check runs while the reader stands on the item, when its attributes can be read. Other
    // tags are passed over, and the answer is true either way.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "item")
            _check(reader);
        return true;
    }

private:
    std::function<void(MSAXReader&)> _check;
};

// Puts the attributes into the XML as they are, so the caller must give well-formed text. The
// prefix p is declared on the model element, which makes p: attributes valid.
void ReadItem(std::string const& attributes, std::function<void(MSAXReader&)> check)
{
    std::string const path = TrevTest::ScratchPath("item.model");
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><model xmlns:p=\"urn:p\"><item " +
                                   attributes + "/></model>");
    // The expectations sit inside the callback; without this flag a test would pass when the item
    // is never reached.
    bool called = false;
    FirstChild root([&](MSAXReader& reader) {
        called = true;
        check(reader);
    });
    ReadXmlPart(path, "3D/item.model", root);
    EXPECT_TRUE(called);
}
} // namespace

// The bare name is looked up first and the prefixed one only when it is absent or empty.
TEST(ValueFormats, AttributesAreReadBareThenPrefixed)
{
    ReadItem(R"(objectid="7" p:objectid="9" p:path="/3D/a.model" empty="" p:empty="e" p:scale="2.5" big="99999999999")",
             [](MSAXReader& reader) {
                 std::string const p = "p";
                 // An empty prefix must act like a null one: neither finds p:path below.
                 std::string const none;
                 tReferenceID id = -1;
                 // Both forms are present, and the bare one wins: 7, not 9.
                 EXPECT_TRUE(ReadAttribute(reader, "objectid", id, &p));
                 EXPECT_EQ(id, 7);
                 std::string text = "kept";
                 // A text that is not found is emptied, so "kept" is lost, whereas the numbers
                 // further down keep their earlier value.
                 EXPECT_FALSE(ReadAttribute(reader, "path", text, nullptr));
                 EXPECT_EQ(text, "");
                 EXPECT_FALSE(ReadAttribute(reader, "path", text, &none));
                 EXPECT_TRUE(ReadAttribute(reader, "path", text, &p));
                 EXPECT_EQ(text, "/3D/a.model");
                 // The bare attribute exists but is empty, so the prefixed one is taken.
                 EXPECT_TRUE(ReadAttribute(reader, "empty", text, &p));
                 EXPECT_EQ(text, "e");
                 double scale = 1;
                 EXPECT_FALSE(ReadAttribute(reader, "scale", scale, nullptr));
                 EXPECT_EQ(scale, 1);
                 EXPECT_TRUE(ReadAttribute(reader, "scale", scale, &p));
                 EXPECT_EQ(scale, 2.5);
                 // 99999999999 does not fit the id type: it counts as read and is held at the
                 // largest 32-bit value.
                 EXPECT_TRUE(ReadAttribute(reader, "big", id, nullptr));
                 EXPECT_EQ(id, 2147483647);
                 id = 5;
                 EXPECT_FALSE(ReadAttribute(reader, "missing", id, &p));
                 EXPECT_EQ(id, 5);
             });
}

// One attribute text with what it must give when read as a single id and when read as a list.
struct IdTextRow
{
    std::string what;
    std::string text;
    tReferenceID id;
    std::vector<tReferenceID> list; // after 1 already in the list
};

class IdTexts : public ::testing::TestWithParam<IdTextRow>
{
};

// A found text always counts as read; what does not convert gives 0, or ends the list.
TEST_P(IdTexts, ConvertAsStreamExtractionDoes)
{
    ReadItem("v=\"" + GetParam().text + "\"", [](MSAXReader& reader) {
        // Starting at -1 shows that a text without a number really writes 0.
        tReferenceID id = -1;
        EXPECT_TRUE(ReadAttribute(reader, "v", id, nullptr));
        EXPECT_EQ(id, GetParam().id);
        // The 1 already in the list shows that reading appends and does not replace.
        std::vector<tReferenceID> list{1};
        EXPECT_TRUE(ReadAttribute(reader, "v", list, nullptr));
        EXPECT_EQ(list, GetParam().list);
    });
}

// For "4 5 x 6" the single id takes the first number, 4, while the list stops at x and never
// reaches 6. Blanks at the end add no entry.
INSTANTIATE_TEST_SUITE_P(
    Texts, IdTexts,
    ::testing::Values(IdTextRow{"number", "12", 12, {1, 12}}, IdTextRow{"word", "x12", 0, {1}},
                      IdTextRow{"three and blanks", "4 5 6  ", 4, {1, 4, 5, 6}},
                      IdTextRow{"word inside", "4 5 x 6", 4, {1, 4, 5}}),
    TrevTest::RowName{});

// Relationships are read in order with their attributes as given; a target loses one leading "/".
TEST(Relationships, ReadingKeepsEachAsGivenWithoutTheLeadingSlash)
{
    std::string const path = TrevTest::ScratchPath(".rels");
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" Type=\"start\"/>"
                               "<Relationship Target=\"3D/x.model\" Id=\"rel7\"/>"
                               "<Other Target=\"/ignored\"/>"
                               "<Relationship Target=\"//twice\" Id=\"rel0\" Type=\"start\"/>"
                               "</Relationships>");
    RelsFile rels;
    rels.Read(path, nullptr);
    std::vector<std::string> got;
    // Joining the three fields lets one comparison check order, count and content; a missing Type
    // shows as nothing after the last bar.
    for (RelsFile::Relationship const& r : rels.GetRelations())
        got.push_back(r.target + "|" + r.id + "|" + r.type);
    // The repeated id rel0 is kept, the Other element is skipped, and "//twice" loses just one
    // slash.
    EXPECT_EQ(got, (std::vector<std::string>{"3D/3dmodel.model|rel0|start", "3D/x.model|rel7|", "/twice|rel0|start"}));
}
