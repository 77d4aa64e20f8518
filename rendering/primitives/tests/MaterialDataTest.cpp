/*
 * Checks which members each material constructor and factory sets, and that a change to a member
 * is noticed by the comparisons. Most tests start from a known face, alter one thing in a copy and
 * expect the two to differ. Images are empty objects held by shared pointers, since the records
 * compare them by address. The constructor checks run from a table that lists the expected value
 * of every colour, so a term switched on by mistake is caught as well as one left off.
 */
#include "rendering/primitives/MaterialData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace TrevSDK::Rendering
{
// Only its identity matters to the records.
class IImage2d
{
public:
    // The header only declares this class, and std::make_shared needs a complete type, so the test
    // defines it.
    virtual ~IImage2d() = default;
};

namespace
{

using Common::Color;

// White and red differ from each other and from the off colour (0, 0, 0, 0), so a mix-up between
// any two of the three is seen.
Color const kWhite(1.0f, 1.0f, 1.0f, 1.0f);
Color const kRed(1.0f, 0.0f, 0.0f, 1.0f);

TEST(MaterialDataTest, ConstantFacesAndTheirEquality)
{
    EXPECT_EQ(ConstantMaterialData(), ConstantMaterialData::Disabled());
    EXPECT_NE(ConstantMaterialData::CreateVertexColorMaterial(), ConstantMaterialData::Disabled());
    ConstantMaterialData const vertex = ConstantMaterialData::CreateVertexColorMaterial(kRed);
    EXPECT_TRUE(vertex.useVertexColors);
    EXPECT_EQ(vertex.modulationColor, kRed);
    // The tint goes into the modulation only; the constant colour must stay off.
    EXPECT_EQ(vertex.color, Color(0, 0, 0, 0));

    auto const image = std::make_shared<IImage2d>();
    ConstantMaterialData const textured(image);
    EXPECT_EQ(textured.modulationColor, kWhite);
    EXPECT_EQ(textured.texturing.image, image);
    EXPECT_EQ(ConstantMaterialData(image, kRed).modulationColor, kRed);
    EXPECT_EQ(ConstantMaterialData(kRed).color, kRed);
    EXPECT_NE(ConstantMaterialData(kRed), ConstantMaterialData(kWhite));
}

TEST(MaterialDataTest, TexturingComparesImagesByIdentity)
{
    // Both images are empty here, and empty pointers compare equal.
    TexturingOptions a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.borderColor, Color(0, 0, 0, 1));
    a.image = std::make_shared<IImage2d>();
    b.image = std::make_shared<IImage2d>();
    EXPECT_NE(a, b); // two images, even with the same pixels
    b.image = a.image;
    EXPECT_EQ(a, b);
    // Wraps a function pointer so that the lambdas below, each of a type of its own, can share one
    // list. They convert because they capture nothing.
    struct Change
    {
        void (*apply)(TexturingOptions&);
    };
    for (auto const change : {Change{[](TexturingOptions& t) { t.filtering = 1; }},
                              Change{[](TexturingOptions& t) { t.wrapping = 2; }},
                              Change{[](TexturingOptions& t) { t.borderColor = Color(1, 0, 0, 1); }}})
    {
        // A copy of a shares its image, so the one field changed is all that can make the two
        // differ.
        TexturingOptions c = a;
        change.apply(c);
        EXPECT_NE(a, c);
    }
}

TEST(MaterialDataTest, PhongConstructorsSwitchOnWhatTheyAreGiven)
{
    PhongMaterialData const none;
    EXPECT_EQ(none.ambient, PhongMaterialData::Disabled);
    EXPECT_EQ(none.diffuseModulation, PhongMaterialData::Disabled);
    EXPECT_EQ(none.shininess, 10.0f);

    PhongMaterialData const lit(kRed, kWhite, kRed, 30.0f);
    EXPECT_EQ(lit.ambient, kRed);
    EXPECT_EQ(lit.diffuse, kWhite);
    EXPECT_EQ(lit.specular, kRed);
    EXPECT_EQ(lit.shininess, 30.0f);
    // The form with two colours must leave the third term off.
    EXPECT_EQ(PhongMaterialData(kRed, kWhite).specular, PhongMaterialData::Disabled);

    auto const image = std::make_shared<IImage2d>();
    EXPECT_EQ(PhongMaterialData(image).diffuseModulation, kWhite);
    PhongMaterialData const ambientOnly(image, kRed);
    EXPECT_EQ(ambientOnly.ambientModulation, kRed);
    // Giving an ambient modulation must not bring in the white diffuse that the form with the
    // image alone sets.
    EXPECT_EQ(ambientOnly.diffuseModulation, PhongMaterialData::Disabled);
    PhongMaterialData const all(image, kRed, kWhite, kRed);
    EXPECT_EQ(all.specularModulation, kRed);
    EXPECT_EQ(all.texturing.image, image);

    PhongMaterialData copy = all;
    EXPECT_EQ(copy, all);
    // NaN compares unequal to everything, itself included, so the copy can no longer equal its
    // source.
    copy.shininess = std::nanf("");
    EXPECT_NE(copy, all);
    // Restores the shininess first; with the NaN still there the next check would pass whatever
    // the flag did.
    copy = all;
    copy.useVertexColors = true;
    EXPECT_NE(copy, all);
}

TEST(MaterialDataTest, EveryMemberTakesPartInEquality)
{
    auto const image = std::make_shared<IImage2d>();
    // The starting face has a red modulation and no constant colour, so each change below gives
    // its member a value it did not have.
    ConstantMaterialData const constant(image, kRed);
    std::vector<std::pair<char const*, void (*)(ConstantMaterialData&)>> const constantChanges = {
        {"color", [](ConstantMaterialData& d) { d.color = kWhite; }},
        {"modulationColor", [](ConstantMaterialData& d) { d.modulationColor = kWhite; }},
        {"useVertexColors", [](ConstantMaterialData& d) { d.useVertexColors = true; }},
        {"texturing", [](ConstantMaterialData& d) { d.texturing.wrapping = 3; }},
    };
    for (auto const& [name, change] : constantChanges)
    {
        ConstantMaterialData other = constant;
        change(other);
        EXPECT_NE(other, constant) << name;
        // Both operators are called because they are separate functions, and each could go wrong
        // alone.
        EXPECT_FALSE(other == constant) << name;
    }

    // The three colours start red and the modulations start off, so setting any of them to white
    // is a real change.
    PhongMaterialData const phong(kRed, kRed, kRed, 20.0f);
    // Shininess and the vertex colour flag are not in this list;
    // PhongConstructorsSwitchOnWhatTheyAreGiven changes those two.
    std::vector<std::pair<char const*, void (*)(PhongMaterialData&)>> const phongChanges = {
        {"ambient", [](PhongMaterialData& d) { d.ambient = kWhite; }},
        {"diffuse", [](PhongMaterialData& d) { d.diffuse = kWhite; }},
        {"specular", [](PhongMaterialData& d) { d.specular = kWhite; }},
        {"ambientModulation", [](PhongMaterialData& d) { d.ambientModulation = kWhite; }},
        {"diffuseModulation", [](PhongMaterialData& d) { d.diffuseModulation = kWhite; }},
        {"specularModulation", [](PhongMaterialData& d) { d.specularModulation = kWhite; }},
        {"texturing", [](PhongMaterialData& d) { d.texturing.filtering = 1; }},
    };
    for (auto const& [name, change] : phongChanges)
    {
        PhongMaterialData other = phong;
        change(other);
        EXPECT_NE(other, phong) << name;
        EXPECT_FALSE(other == phong) << name;
    }
}

TEST(MaterialDataTest, EachConstructorSetsTheMembersItNames)
{
    Color const off = PhongMaterialData::Disabled;
    // A third colour lets the forms with three colours show swapped arguments: red, white and blue
    // must each arrive in their own member.
    Color const kBlue(0.0f, 0.0f, 1.0f, 1.0f);
    ConstantMaterialData const vertex = ConstantMaterialData::CreateVertexColorMaterial();
    EXPECT_EQ(vertex.modulationColor, kWhite);
    EXPECT_TRUE(vertex.useVertexColors);
    auto const image = std::make_shared<IImage2d>();
    ConstantMaterialData const tinted(image, kRed);
    EXPECT_EQ(tinted.texturing.image, image);
    // The constant material has no off colour of its own name, but its default is the same (0, 0,
    // 0, 0), so the Phong one serves here.
    EXPECT_EQ(tinted.color, off);

    // One constructor call with the full set of values it should leave behind; form is the
    // argument list shown when a check fails.
    struct Case
    {
        char const* form;
        PhongMaterialData data;
        Color ambient, diffuse, specular, ambientModulation, diffuseModulation, specularModulation;
        bool textured;
    };
    // In each row the arguments fill either the plain colours or the modulations, never both. For
    // (image, am) only the ambient modulation is red and the other five colours are off.
    Case const cases[] = {
        {"(a)", PhongMaterialData(kRed), kRed, off, off, off, off, off, false},
        {"(a, d)", PhongMaterialData(kRed, kWhite), kRed, kWhite, off, off, off, off, false},
        {"(a, d, s)", PhongMaterialData(kRed, kWhite, kBlue), kRed, kWhite, kBlue, off, off, off, false},
        {"(image)", PhongMaterialData(image), off, off, off, off, kWhite, off, true},
        {"(image, am)", PhongMaterialData(image, kRed), off, off, off, kRed, off, off, true},
        {"(image, am, dm)", PhongMaterialData(image, kRed, kBlue), off, off, off, kRed, kBlue, off, true},
        {"(image, am, dm, sm)", PhongMaterialData(image, kRed, kBlue, kWhite), off, off, off, kRed, kBlue,
         kWhite, true},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.data.ambient, c.ambient) << c.form;
        EXPECT_EQ(c.data.diffuse, c.diffuse) << c.form;
        EXPECT_EQ(c.data.specular, c.specular) << c.form;
        // None of these forms takes a shininess, so the default of 10 must remain; the form that
        // does is checked with 30 in an earlier test.
        EXPECT_EQ(c.data.shininess, 10.0f) << c.form;
        EXPECT_EQ(c.data.ambientModulation, c.ambientModulation) << c.form;
        EXPECT_EQ(c.data.diffuseModulation, c.diffuseModulation) << c.form;
        EXPECT_EQ(c.data.specularModulation, c.specularModulation) << c.form;
        // Faces built from colours must hold an empty pointer, and the textured ones the very
        // image they were given.
        EXPECT_EQ(c.data.texturing.image, c.textured ? image : nullptr) << c.form;
        EXPECT_FALSE(c.data.useVertexColors) << c.form;
    }
}

} // namespace
} // namespace TrevSDK::Rendering
