#include "rendering/primitives/MaterialData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TrevSDK::Rendering
{
// Only its identity matters to the records.
class IImage2d
{
public:
    virtual ~IImage2d() = default;
};

namespace
{

using Common::Color;

Color const kWhite(1.0f, 1.0f, 1.0f, 1.0f);
Color const kRed(1.0f, 0.0f, 0.0f, 1.0f);

TEST(MaterialDataTest, ConstantFacesAndTheirEquality)
{
    EXPECT_EQ(ConstantMaterialData(), ConstantMaterialData::Disabled());
    EXPECT_NE(ConstantMaterialData::CreateVertexColorMaterial(), ConstantMaterialData::Disabled());
    ConstantMaterialData const vertex = ConstantMaterialData::CreateVertexColorMaterial(kRed);
    EXPECT_TRUE(vertex.useVertexColors);
    EXPECT_EQ(vertex.modulationColor, kRed);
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
    TexturingOptions a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.borderColor, Color(0, 0, 0, 1));
    a.image = std::make_shared<IImage2d>();
    b.image = std::make_shared<IImage2d>();
    EXPECT_NE(a, b); // two images, even with the same pixels
    b.image = a.image;
    EXPECT_EQ(a, b);
    struct Change
    {
        void (*apply)(TexturingOptions&);
    };
    for (auto const change : {Change{[](TexturingOptions& t) { t.filtering = 1; }},
                              Change{[](TexturingOptions& t) { t.wrapping = 2; }},
                              Change{[](TexturingOptions& t) { t.borderColor = Color(1, 0, 0, 1); }}})
    {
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
    EXPECT_EQ(PhongMaterialData(kRed, kWhite).specular, PhongMaterialData::Disabled);

    auto const image = std::make_shared<IImage2d>();
    EXPECT_EQ(PhongMaterialData(image).diffuseModulation, kWhite);
    PhongMaterialData const ambientOnly(image, kRed);
    EXPECT_EQ(ambientOnly.ambientModulation, kRed);
    EXPECT_EQ(ambientOnly.diffuseModulation, PhongMaterialData::Disabled);
    PhongMaterialData const all(image, kRed, kWhite, kRed);
    EXPECT_EQ(all.specularModulation, kRed);
    EXPECT_EQ(all.texturing.image, image);

    PhongMaterialData copy = all;
    EXPECT_EQ(copy, all);
    copy.shininess = std::nanf("");
    EXPECT_NE(copy, all);
    copy = all;
    copy.useVertexColors = true;
    EXPECT_NE(copy, all);
}

} // namespace
} // namespace TrevSDK::Rendering
