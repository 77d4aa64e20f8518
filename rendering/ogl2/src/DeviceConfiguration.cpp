/*
 * Turns portable pipeline settings into OpenGL state and sends GL mainly the parts that differ
 * from what was last recorded. CreateConfiguration translates a description once into a stored
 * record; SetConfiguration finds that record, applies its difference from _currentConfiguration,
 * then hands targets, stencil function, constants and textures to UpdateResources.
 * _currentConfiguration, _currentResources and _sentStencil stand for what GL holds, so code that
 * changes this state directly must keep them in step. Clears and copies bind framebuffers of their
 * own and afterwards rebind the configured one.
 */
#include "rendering/ogl2/Device.h"
#include "rendering/ogl2/UploadConstantBuffers.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// A code outside the table becomes GL_LEQUAL, so GL is not handed an invalid enum. Code 0 is
// GL_ALWAYS, which SetDynamicState also reads as a reason to leave the test off.
GLenum Comparison(std::uint32_t value)
{
    static constexpr GLenum kTable[8] = {GL_ALWAYS, GL_LESS,   GL_LEQUAL,  GL_EQUAL,
                                         GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_NEVER};
    return value < 8 ? kTable[value] : GL_LEQUAL;
}

// A code of 8 or more keeps the stencil value unchanged.
GLenum Operation(std::uint32_t value)
{
    static constexpr GLenum kTable[8] = {GL_KEEP, GL_INCR_WRAP, GL_DECR_WRAP, GL_ZERO,
                                         GL_REPLACE, GL_INCR,   GL_DECR,      GL_INVERT};
    return value < 8 ? kTable[value] : GL_KEEP;
}

struct Blend
{
    GLenum equation, source, destination;
};

// Mode 0 expects a source colour already multiplied by its alpha, while mode 3 does that
// multiplication in the blender. Mode 2 keeps the larger value, and GL ignores the factors for
// GL_MAX. Mode 1 and unknown modes replace the destination, the same result as no blending.
Blend BlendOf(std::uint32_t mode)
{
    switch (mode)
    {
    case 0: return {GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    case 2: return {GL_MAX, GL_ONE, GL_ONE};
    case 3: return {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    default: return {GL_FUNC_ADD, GL_ONE, GL_ZERO};
    }
}

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

bool SameTargets(RenderTargetConfiguration const& a, RenderTargetConfiguration const& b)
{
    return a == b;
}

} // namespace

// Only fills c and makes no GL call. The program, reflection and stencil reference are left for
// the callers to set.
void SetDynamicState(Ogl2DeviceConfiguration& c, GpuConfiguration const& gpu)
{
    DynamicState const& s = gpu.dynamicState;
    c.primitiveMode = s.primitiveType == 1 ? GL_POINTS : s.primitiveType == 2 ? GL_LINES : GL_TRIANGLES;
    c.cullEnabled = s.culling != 0;
    // Culling 1 drops front faces, 2 or more drops back faces. Culling 0 also yields GL_FRONT
    // here, which has no effect while cullEnabled is false.
    c.cullFace = s.culling >= 2 ? GL_BACK : GL_FRONT;
    c.polygonMode = s.fillMode == 0 ? GL_LINE : GL_FILL;
    c.depthBiasUnits = s.polygonOffsetUnits;
    c.depthBiasFactor = s.polygonOffsetFactor;
    // Without a depth target both tests and depth writing are forced off, whatever the description
    // asks for.
    if (gpu.depthTargetBound)
    {
        c.depthTestEnabled = s.depthFunction != 0;
        c.depthWriteEnabled = s.depthWriting;
        c.stencilEnabled = s.frontStencilFunction != 0 || s.backStencilFunction != 0;
    }
    else
        c.depthTestEnabled = c.depthWriteEnabled = c.stencilEnabled = false;
    c.depthFunction = Comparison(s.depthFunction);
    c.frontStencilFunction = Comparison(s.frontStencilFunction);
    c.backStencilFunction = Comparison(s.backStencilFunction);
    // This flag later picks between the separate front and back GL calls and the combined ones,
    // which use the front values.
    c.stencilTwoSided = s.frontStencilFunction != s.backStencilFunction;
    c.frontStencilFail = Operation(s.frontStencilFailOperation);
    c.frontStencilDepthFail = Operation(s.frontStencilDepthFailOperation);
    c.frontStencilPass = Operation(s.frontStencilPassOperation);
    c.backStencilFail = Operation(s.backStencilFailOperation);
    c.backStencilDepthFail = Operation(s.backStencilDepthFailOperation);
    c.backStencilPass = Operation(s.backStencilPassOperation);
    c.stencilMask = s.stencilReadMask;
    Blend const colour = BlendOf(s.colorBlending), alpha = BlendOf(s.alphaBlending);
    c.colorBlendEquation = colour.equation;
    c.colorSourceFactor = colour.source;
    c.colorDestinationFactor = colour.destination;
    c.alphaBlendEquation = alpha.equation;
    c.alphaSourceFactor = alpha.source;
    c.alphaDestinationFactor = alpha.destination;
    // Blending stays off only when both modes are 1, plain replacement. Colour 1 with alpha 0
    // gives enabled and separate; 0 with 0 gives enabled with one shared equation and factor pair.
    c.blendEnabled = s.colorBlending != 1 || s.alphaBlending != 1;
    c.blendSeparate = s.colorBlending != s.alphaBlending;
}

// Takes the program from the shader at creation time, so SetConfiguration needs no shader lookup.
// A missing shader manager or an unknown shader yields the invalid id and stores nothing.
GpuConfigurationId Device::CreateConfiguration(GpuConfiguration const& gpu)
{
    ShaderManager::ShaderData const* shader = _shaders ? _shaders->FindShaderData(gpu.shader) : nullptr;
    if (shader == nullptr)
        return GpuConfigurationId::Invalid();
    Ogl2DeviceConfiguration configuration;
    configuration.program = shader->program;
    configuration.reflection = shader->reflection;
    SetDynamicState(configuration, gpu);
    return _configurations.Insert(configuration);
}

void Device::DestroyConfiguration(GpuConfigurationId id)
{
    // Forgetting the id sends a later SetConfiguration with it through the lookup instead of the
    // matching-id path. _currentConfiguration is a copy, so it outlives the removed entry and
    // still describes GL.
    if (id == _currentConfigurationId)
        _currentConfigurationId = GpuConfigurationId::Invalid();
    _configurations.Remove(id);
}

// An unknown id returns before anything is sent, so the previous configuration stays in force. If
// the id is already current, only the resources are compared, and equal resources cause no work.
void Device::SetConfiguration(GpuConfigurationId id, GpuResourceConfiguration const& given)
{
    if (!IsSupported())
        return;
    GpuResourceConfiguration translated;
    if (_source != nullptr)
    {
        // Targets are translated before any comparison, because _currentResources holds translated
        // targets. Texture ids stay as given here and are resolved by SampledTexture in
        // UpdateTextures.
        translated = given;
        translated.renderTargets = Written(given.renderTargets);
    }
    GpuResourceConfiguration const& resources = _source != nullptr ? translated : given;
    if (!(id == _currentConfigurationId))
    {
        Ogl2DeviceConfiguration const* entry = _configurations.Find(id);
        if (entry == nullptr)
            return;
        // The stencil reference arrives with the resources, so it goes into a copy and the stored
        // entry can be used again with another reference.
        Ogl2DeviceConfiguration copy = *entry;
        copy.stencilReference = resources.stencilReference;
        bool const programChanged = UpdateDeviceConfiguration(copy, false);
        _currentConfigurationId = id;
        _currentConfiguration = std::move(copy);
        // Must follow the replacement of _currentConfiguration, from which it reads the reflection
        // and the stencil settings. A changed program forces targets, stencil function and
        // textures to be sent again.
        UpdateResources(resources, programChanged);
    }
    else if (!(resources == _currentResources))
        UpdateResources(resources, false);
}

// The four state updates compare c with _currentConfiguration, so the record may be replaced only
// after the last of them; doing it earlier would hide every difference. With force they send
// everything, and c may then be the record itself, which the address test allows for. The result
// tells whether glUseProgram was called.
bool Device::UpdateDeviceConfiguration(Ogl2DeviceConfiguration const& c, bool force)
{
    bool const programSet = force || c.program != _currentConfiguration.program;
    if (programSet)
        glUseProgram(c.program);
    UpdateRasterizerState(c, force);
    UpdateDepthState(c, force);
    UpdateStencilState(c, force);
    UpdateBlendState(c, force);
    if (&c != &_currentConfiguration)
        _currentConfiguration = c;
    return programSet;
}

void Device::UpdateRasterizerState(Ogl2DeviceConfiguration const& c, bool force)
{
    Ogl2DeviceConfiguration const& now = _currentConfiguration;
    if (force || c.cullEnabled != now.cullEnabled)
        Enable(GL_CULL_FACE, c.cullEnabled);
    if (force || c.cullFace != now.cullFace)
        glCullFace(c.cullFace);
    if (force || c.polygonMode != now.polygonMode)
        glPolygonMode(GL_FRONT_AND_BACK, c.polygonMode);
    // Bitwise comparison so that a NaN bias still counts as unchanged when it is the same NaN.
    bool const biasChanged = std::memcmp(&c.depthBiasUnits, &now.depthBiasUnits, sizeof(float)) != 0 ||
                             std::memcmp(&c.depthBiasFactor, &now.depthBiasFactor, sizeof(float)) != 0;
    if (force || biasChanged)
    {
        // Written so that a NaN counts as a bias while 0 and -0 do not. Units 0 with factor 1.5
        // switches the offset on; 0 with 0 switches it off.
        Enable(GL_POLYGON_OFFSET_FILL, !(c.depthBiasUnits == 0) || !(c.depthBiasFactor == 0));
        // GL takes the factor first and the units second.
        glPolygonOffset(c.depthBiasFactor, c.depthBiasUnits);
    }
}

void Device::UpdateDepthState(Ogl2DeviceConfiguration const& c, bool force)
{
    Ogl2DeviceConfiguration const& now = _currentConfiguration;
    if (force || c.depthTestEnabled != now.depthTestEnabled)
        Enable(GL_DEPTH_TEST, c.depthTestEnabled);
    if (force || c.depthWriteEnabled != now.depthWriteEnabled)
        glDepthMask(c.depthWriteEnabled ? GL_TRUE : GL_FALSE);
    if (force || c.depthFunction != now.depthFunction)
        glDepthFunc(c.depthFunction);
}

void Device::UpdateStencilState(Ogl2DeviceConfiguration const& c, bool force)
{
    Ogl2DeviceConfiguration const& now = _currentConfiguration;
    if (force || c.stencilEnabled != now.stencilEnabled)
        Enable(GL_STENCIL_TEST, c.stencilEnabled);
    // The operations are compared as one group because each GL call sets three of them.
    // stencilTwoSided belongs to the group: going from two-sided to one-sided must overwrite the
    // back operations even if no operation differs. Stencil functions and the reference are sent
    // by ForceStencilRef instead.
    bool const changed = c.frontStencilFail != now.frontStencilFail ||
                         c.frontStencilDepthFail != now.frontStencilDepthFail ||
                         c.frontStencilPass != now.frontStencilPass || c.backStencilFail != now.backStencilFail ||
                         c.backStencilDepthFail != now.backStencilDepthFail ||
                         c.backStencilPass != now.backStencilPass || c.stencilTwoSided != now.stencilTwoSided;
    if (!force && !changed)
        return;
    if (c.stencilTwoSided)
    {
        glStencilOpSeparate(GL_FRONT, c.frontStencilFail, c.frontStencilDepthFail, c.frontStencilPass);
        glStencilOpSeparate(GL_BACK, c.backStencilFail, c.backStencilDepthFail, c.backStencilPass);
    }
    else
        glStencilOp(c.frontStencilFail, c.frontStencilDepthFail, c.frontStencilPass);
}

void Device::UpdateBlendState(Ogl2DeviceConfiguration const& c, bool force)
{
    Ogl2DeviceConfiguration const& now = _currentConfiguration;
    if (force || c.blendEnabled != now.blendEnabled)
        Enable(GL_BLEND, c.blendEnabled);
    // blendSeparate takes part because the combined calls must replace separately set alpha values
    // when it turns false. Equations and factors are sent even while blending is disabled, so
    // enabling it later needs just the switch.
    bool const changed = c.colorBlendEquation != now.colorBlendEquation ||
                         c.colorSourceFactor != now.colorSourceFactor ||
                         c.colorDestinationFactor != now.colorDestinationFactor ||
                         c.alphaBlendEquation != now.alphaBlendEquation ||
                         c.alphaSourceFactor != now.alphaSourceFactor ||
                         c.alphaDestinationFactor != now.alphaDestinationFactor || c.blendSeparate != now.blendSeparate;
    if (!force && !changed)
        return;
    if (c.blendSeparate)
    {
        glBlendEquationSeparate(c.colorBlendEquation, c.alphaBlendEquation);
        glBlendFuncSeparate(c.colorSourceFactor, c.colorDestinationFactor, c.alphaSourceFactor,
                            c.alphaDestinationFactor);
    }
    else
    {
        glBlendEquation(c.colorBlendEquation);
        glBlendFunc(c.colorSourceFactor, c.colorDestinationFactor);
    }
}

// _currentResources is replaced last because the target, stencil and texture steps compare against
// it. Constants are uploaded on each call without a comparison.
void Device::UpdateResources(GpuResourceConfiguration const& resources, bool force)
{
    if (!IsSupported())
        return;
    UpdateRenderTargets(resources, force);
    // The stencil function is sent with the reference; a configuration whose function or mask differs
    // from what GL holds sends it too, or its stencil test would run with the previous one.
    Ogl2DeviceConfiguration const& c = _currentConfiguration;
    SentStencilFunction const wanted{c.stencilTwoSided, c.frontStencilFunction, c.backStencilFunction,
                                     resources.stencilReference, c.stencilMask};
    if (force || resources.stencilReference != _currentResources.stencilReference || !(wanted == _sentStencil))
    {
        // ForceStencilRef reads the reference from _currentConfiguration, so it has to be stored
        // there first.
        _currentConfiguration.stencilReference = resources.stencilReference;
        ForceStencilRef();
    }
    UpdateShaderParameters(resources);
    UpdateTextures(resources, force);
    _currentResources = resources;
}

// Sends the function, reference and mask without comparing, then records them in _sentStencil so
// that UpdateResources can tell when they are out of date.
void Device::ForceStencilRef()
{
    Ogl2DeviceConfiguration const& c = _currentConfiguration;
    auto const reference = static_cast<GLint>(c.stencilReference);
    if (c.stencilTwoSided)
    {
        glStencilFuncSeparate(GL_FRONT, c.frontStencilFunction, reference, c.stencilMask);
        glStencilFuncSeparate(GL_BACK, c.backStencilFunction, reference, c.stencilMask);
    }
    else
        glStencilFunc(c.frontStencilFunction, reference, c.stencilMask);
    _sentStencil = SentStencilFunction{c.stencilTwoSided, c.frontStencilFunction, c.backStencilFunction,
                                       c.stencilReference, c.stencilMask};
}

void Device::UpdateShaderParameters(GpuResourceConfiguration const& resources)
{
    UploadConstantBuffers(_currentConfiguration.reflection, resources, ConstantBuffers());
}

void Device::UpdateTextures(GpuResourceConfiguration const& resources, bool force)
{
    ShaderStageConfiguration const* stages[2] = {&resources.vertexStage, &resources.pixelStage};
    ShaderStageConfiguration const* cached[2] = {&_currentResources.vertexStage, &_currentResources.pixelStage};
    for (unsigned stage = 0; stage < 2; ++stage)
        for (unsigned slot = 0; slot < 4; ++slot)
        {
            TextureSlotConfiguration const& wanted = stages[stage]->textures[slot];
            TextureSlotConfiguration const& held = cached[stage]->textures[slot];
            if (!force && wanted == held)
                continue;
            // Interleaves the stages from unit 1 upwards: vertex slots 0 to 3 use units 1, 3, 5, 7
            // and pixel slots use 2, 4, 6, 8. Unit 0 is not used for a slot.
            unsigned const unit = stage + 1 + 2 * slot;
            if (_source == nullptr)
                _images->BindTexture(wanted.image, unit);
            else
            {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, SampledTexture(wanted.image));
            }
            // The sampler state goes to whichever unit is active, so this must come after the
            // binding and before the return to unit 0. A slot without an image has no sampler
            // state applied.
            if (wanted.image.IsValid())
                SamplerStates().SetSamplerStateOnActiveTexture(wanted.samplerState);
            glActiveTexture(GL_TEXTURE0);
        }
}

// A relative viewport depends on the target size, so a change of targets recomputes the rectangle
// even when the viewport is the same. A relative width of 0.5 is 400 on a target 800 wide and 512
// on one 1024 wide.
void Device::UpdateRenderTargets(GpuResourceConfiguration const& resources, bool force)
{
    if (!force && SameTargets(resources.renderTargets, _currentResources.renderTargets) &&
        resources.viewPort == _currentResources.viewPort)
        return;
    if (force || !SameTargets(resources.renderTargets, _currentResources.renderTargets))
    {
        FBOManager::FBOData const framebuffer = _images->GetFBO(resources.renderTargets);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.framebuffer);
        _renderTargetWidth = framebuffer.width;
        _renderTargetHeight = framebuffer.height;
    }
    ViewPort const& v = resources.viewPort;
    double left = v.GetLeft(), bottom = v.GetBottom(), width = v.GetWidth(), height = v.GetHeight();
    if (!v.IsAbsolute())
    {
        left *= _renderTargetWidth;
        width *= _renderTargetWidth;
        bottom *= _renderTargetHeight;
        height *= _renderTargetHeight;
    }
    // The casts drop the fraction: half of a width of 801 is 400.5 and becomes 400. The scissor
    // box gets the same rectangle as the viewport.
    auto const x = static_cast<GLint>(left), y = static_cast<GLint>(bottom);
    auto const w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
}

// Clears and copies.

void Device::PrepareDepthWrite()
{
    if (!_currentConfiguration.depthWriteEnabled)
    {
        // GL discards depth clears while the depth mask is off. Dropping the current id makes the
        // next SetConfiguration compare again: a configuration without depth writing then differs
        // from the record, now true, and turns the mask back off.
        _currentConfigurationId = GpuConfigurationId::Invalid();
        glDepthMask(GL_TRUE);
        _currentConfiguration.depthWriteEnabled = true;
    }
}

void Device::PrepareStencilWrite()
{
    if (_currentConfiguration.stencilMask != 0xFFFFFFFFu)
    {
        _currentConfigurationId = GpuConfigurationId::Invalid();
        glStencilMask(0xFFFFFFFFu);
        _currentConfiguration.stencilMask = 0xFFFFFFFFu;
    }
}

// Clears, copies and read-backs bind framebuffers of their own. The configured targets are bound again
// afterwards, so that the following draws go where the current configuration says without a new
// SetConfiguration, and what the device records (and re-applies in LoadInternalState) stays what GL holds.
void Device::RestoreRenderTargets()
{
    if (_images)
        glBindFramebuffer(GL_FRAMEBUFFER, _images->GetFBO(_currentResources.renderTargets).framebuffer);
}

void Device::Clear(ImageResourceId colour, float red, float green, float blue, float alpha)
{
    if (!_images)
        return;
    // Colour clears do not depend on the depth mask, so it is left as configured.
    _images->Clear(Written(colour), red, green, blue, alpha);
    RestoreRenderTargets();
}

void Device::Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth, std::uint8_t stencil)
{
    if (!_images)
        return;
    PrepareDepthWrite();
    PrepareStencilWrite();
    _images->Clear(Written(colour), Written(depthStencil), depth, stencil);
    RestoreRenderTargets();
}

void Device::Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth)
{
    if (!_images)
        return;
    PrepareDepthWrite();
    _images->Clear(Written(colour), Written(depthStencil), depth);
    RestoreRenderTargets();
}

void Device::Clear(ImageResourceId colour, ImageResourceId depthStencil, std::uint8_t stencil)
{
    if (!_images)
        return;
    PrepareStencilWrite();
    _images->Clear(Written(colour), Written(depthStencil), stencil);
    RestoreRenderTargets();
}

void Device::Copy(ImageResourceId given, ImageResourceId to)
{
    if (!_images)
        return;
    ImageResourceId const source = Written(given), target = Written(to);
    // An invalid target skips the format query, yet the call is still passed on to _images->Copy.
    if (target.IsValid())
    {
        auto const format = static_cast<std::uint32_t>(_images->GetResourceDescription(target).format);
        // Format numbers 6 to 9 inclusive open the masks before the copy; for others they stay as
        // configured.
        if (format >= 6 && format <= 9)
        {
            PrepareDepthWrite();
            PrepareStencilWrite();
        }
    }
    _images->Copy(source, target);
    RestoreRenderTargets();
}

} // namespace TrevSDK::Rendering::Ogl2
