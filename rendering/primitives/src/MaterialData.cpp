/*
 * Builds and compares the plain records that describe material faces. The constructors set just
 * the terms their arguments name and leave the rest at the off values from the header, so a face
 * shows nothing that was not asked for. Equality goes member by member and reaches the texture
 * through the TexturingOptions comparison. Each inequality negates its equality, so a new member
 * has to be added to the equality alone.
 */
#include "rendering/primitives/MaterialData.h"

namespace TrevSDK::Rendering
{

using Common::Color;

// Comparing the shared pointers compares addresses, so two empty images are equal.
bool operator==(TexturingOptions const& a, TexturingOptions const& b)
{
    return a.image == b.image && a.filtering == b.filtering && a.wrapping == b.wrapping &&
           a.borderColor == b.borderColor;
}

bool operator!=(TexturingOptions const& a, TexturingOptions const& b)
{
    return !(a == b);
}

ConstantMaterialData::ConstantMaterialData(Color const& c) : color(c) {}

// White is needed because the default modulation of (0, 0, 0, 0) would switch the texture off.
ConstantMaterialData::ConstantMaterialData(std::shared_ptr<IImage2d> const& image)
    : modulationColor(1.0f, 1.0f, 1.0f, 1.0f)
{
    texturing.image = image;
}

ConstantMaterialData::ConstantMaterialData(std::shared_ptr<IImage2d> const& image, Color const& modulation)
    : modulationColor(modulation)
{
    texturing.image = image;
}

ConstantMaterialData ConstantMaterialData::Disabled()
{
    return ConstantMaterialData();
}

ConstantMaterialData ConstantMaterialData::CreateVertexColorMaterial()
{
    return CreateVertexColorMaterial(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// Starting from the disabled face keeps the constant colour off and the texture empty, so the
// vertex colours are the only source.
ConstantMaterialData ConstantMaterialData::CreateVertexColorMaterial(Color const& modulation)
{
    ConstantMaterialData data = Disabled();
    data.modulationColor = modulation;
    data.useVertexColors = true;
    return data;
}

bool operator==(ConstantMaterialData const& a, ConstantMaterialData const& b)
{
    return a.color == b.color && a.modulationColor == b.modulationColor && a.useVertexColors == b.useVertexColors &&
           a.texturing == b.texturing;
}

bool operator!=(ConstantMaterialData const& a, ConstantMaterialData const& b)
{
    return !(a == b);
}

// The header's default member values are copies of this colour, so it is what any term left out by
// a constructor below holds.
Color const PhongMaterialData::Disabled{0.0f, 0.0f, 0.0f, 0.0f};

PhongMaterialData::PhongMaterialData(Color const& a) : ambient(a) {}

PhongMaterialData::PhongMaterialData(Color const& a, Color const& d) : ambient(a), diffuse(d) {}

PhongMaterialData::PhongMaterialData(Color const& a, Color const& d, Color const& s)
    : ambient(a), diffuse(d), specular(s)
{
}

PhongMaterialData::PhongMaterialData(Color const& a, Color const& d, Color const& s, float n)
    : ambient(a), diffuse(d), specular(s), shininess(n)
{
}

// Only the diffuse term shows the texture; the ambient and specular modulations stay off.
PhongMaterialData::PhongMaterialData(std::shared_ptr<IImage2d> const& image)
    : diffuseModulation(1.0f, 1.0f, 1.0f, 1.0f)
{
    texturing.image = image;
}

// Unlike the form with the image alone, this one leaves the diffuse modulation off: white is not
// filled in for it.
PhongMaterialData::PhongMaterialData(std::shared_ptr<IImage2d> const& image, Color const& am)
    : ambientModulation(am)
{
    texturing.image = image;
}

PhongMaterialData::PhongMaterialData(std::shared_ptr<IImage2d> const& image, Color const& am, Color const& dm)
    : ambientModulation(am), diffuseModulation(dm)
{
    texturing.image = image;
}

PhongMaterialData::PhongMaterialData(std::shared_ptr<IImage2d> const& image, Color const& am, Color const& dm,
                                     Color const& sm)
    : ambientModulation(am), diffuseModulation(dm), specularModulation(sm)
{
    texturing.image = image;
}

// Floats are compared exactly, with no tolerance. A NaN shininess makes a face unequal even to
// itself, so such a face would look changed at every comparison.
bool operator==(PhongMaterialData const& a, PhongMaterialData const& b)
{
    return a.ambient == b.ambient && a.diffuse == b.diffuse && a.specular == b.specular &&
           a.shininess == b.shininess && a.ambientModulation == b.ambientModulation &&
           a.diffuseModulation == b.diffuseModulation && a.specularModulation == b.specularModulation &&
           a.useVertexColors == b.useVertexColors && a.texturing == b.texturing;
}

bool operator!=(PhongMaterialData const& a, PhongMaterialData const& b)
{
    return !(a == b);
}

} // namespace TrevSDK::Rendering
