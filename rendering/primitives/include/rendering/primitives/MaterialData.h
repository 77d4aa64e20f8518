#pragma once

#include "common/shared/Color.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering
{

class IImage2d;

/// How a material face samples its texture.
struct TexturingOptions
{
    std::shared_ptr<IImage2d> image; ///< empty: no texture
    std::int32_t filtering = 0;      ///< 1: trilinear; anything else: nearest
    std::int32_t wrapping = 0;       ///< 0 repeat, 1 clamp, 2 mirrored repeat, 3 border colour; others repeat
    Common::Color borderColor{0.0f, 0.0f, 0.0f, 1.0f};

    TexturingOptions() = default;
};

/// Same image object (not the same pixels), filtering, wrapping and border colour.
bool operator==(TexturingOptions const& a, TexturingOptions const& b);
bool operator!=(TexturingOptions const& a, TexturingOptions const& b);

/// One face of an unlit material. A colour of (0, 0, 0, 0) switches its term off.
struct ConstantMaterialData
{
    Common::Color color{0.0f, 0.0f, 0.0f, 0.0f};
    Common::Color modulationColor{0.0f, 0.0f, 0.0f, 0.0f}; ///< goes with the texture or the vertex colours
    bool useVertexColors = false;
    TexturingOptions texturing;

    ConstantMaterialData() = default;
    explicit ConstantMaterialData(Common::Color const& c);
    /// The texture modulated by white.
    explicit ConstantMaterialData(std::shared_ptr<IImage2d> const& image);
    ConstantMaterialData(std::shared_ptr<IImage2d> const& image, Common::Color const& modulation);

    /// A face that draws nothing (the default values).
    static ConstantMaterialData Disabled();
    static ConstantMaterialData CreateVertexColorMaterial();
    static ConstantMaterialData CreateVertexColorMaterial(Common::Color const& modulation);
};

bool operator==(ConstantMaterialData const& a, ConstantMaterialData const& b);
bool operator!=(ConstantMaterialData const& a, ConstantMaterialData const& b);

/// One face of a lit material: ambient, diffuse and specular terms from constant colours, the texture or
/// the vertex colours. A colour equal to `Disabled` is off.
struct PhongMaterialData
{
    static Common::Color const Disabled;

    Common::Color ambient = Disabled;
    Common::Color diffuse = Disabled;
    Common::Color specular = Disabled;
    float shininess = 10.0f;
    Common::Color ambientModulation = Disabled;
    Common::Color diffuseModulation = Disabled;
    Common::Color specularModulation = Disabled;
    bool useVertexColors = false;
    TexturingOptions texturing;

    PhongMaterialData() = default;
    explicit PhongMaterialData(Common::Color const& ambient);
    PhongMaterialData(Common::Color const& ambient, Common::Color const& diffuse);
    PhongMaterialData(Common::Color const& ambient, Common::Color const& diffuse, Common::Color const& specular);
    PhongMaterialData(Common::Color const& ambient, Common::Color const& diffuse, Common::Color const& specular,
                      float shininess);
    /// The texture with a white diffuse modulation.
    explicit PhongMaterialData(std::shared_ptr<IImage2d> const& image);
    /// The texture with only the modulations given switched on.
    PhongMaterialData(std::shared_ptr<IImage2d> const& image, Common::Color const& ambientModulation);
    PhongMaterialData(std::shared_ptr<IImage2d> const& image, Common::Color const& ambientModulation,
                      Common::Color const& diffuseModulation);
    PhongMaterialData(std::shared_ptr<IImage2d> const& image, Common::Color const& ambientModulation,
                      Common::Color const& diffuseModulation, Common::Color const& specularModulation);
};

bool operator==(PhongMaterialData const& a, PhongMaterialData const& b);
bool operator!=(PhongMaterialData const& a, PhongMaterialData const& b);

} // namespace TrevSDK::Rendering
