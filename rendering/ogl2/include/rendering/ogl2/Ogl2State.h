#pragma once

// Snapshots of the GL state that the device and the scene graph it shares a context with may both
// touch. The device saves the other party's state and loads its own before it draws, and the reverse
// afterwards. GL names and enums are kept as unsigned integers, so no GL header is needed here. Every
// operation needs the context current on the calling thread.

#include <array>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// The texture bindings and enables of every texture unit, and the active unit.
class Ogl2TextureState
{
public:
    /// One texture target of one unit.
    struct BindingPoint
    {
        bool enabled = false; ///< the target's fixed-function enable
        unsigned texture = 0; ///< the bound texture name
    };
    /// The targets 1D, 2D, 3D and cube map, in that order.
    using Unit = std::array<BindingPoint, 4>;

    /// One element per texture unit; empty until the first `Save`.
    std::vector<Unit> units;
    /// The active texture unit (a GL_TEXTUREi enum).
    unsigned activeTexture;

    Ogl2TextureState();

    /// Reads the active unit and every unit's bindings, then unbinds everything with unit 0 active.
    void Save();
    /// Unbinds everything, then binds and enables as saved and activates the saved unit.
    void Load();

    void SaveActiveTextureUnit();
    void LoadActiveTextureUnit();
    /// Sizes `units` to the number of units that GL offers (new units take the defaults).
    void PrepareTextureUnits();
    void SaveTextureUnits();
    void LoadTextureUnits();
    /// Binds texture 0 to and disables every target of every unit; leaves unit 0 active.
    void UnbindTextures();
};

/// A snapshot of the GL state that either side may touch. Fields keep their GL meaning; "GL boolean"
/// fields are switched on in GL only when exactly true.
class Ogl2State
{
public:
    Ogl2TextureState textures;
    bool hasArbVertexArrays;   ///< GL_ARB_vertex_array_object is supported
    bool hasAppleVertexArrays; ///< GL_APPLE_vertex_array_object is supported
    int maxDrawBuffers;        ///< GL_MAX_DRAW_BUFFERS
    int maxVertexAttributes;   ///< GL_MAX_VERTEX_ATTRIBS

    unsigned program;
    unsigned arrayBuffer;
    unsigned elementArrayBuffer;
    bool blendEnabled;
    unsigned blendSourceRgb, blendDestinationRgb, blendSourceAlpha, blendDestinationAlpha;
    unsigned blendEquationRgb, blendEquationAlpha;
    std::array<float, 4> clearColor;
    bool cullEnabled;
    unsigned cullFaceMode;
    float clearDepth;
    unsigned depthFunction;
    bool depthTest;
    bool depthWriteMask;
    unsigned drawFramebuffer;
    unsigned readFramebuffer;
    float lineWidth;
    int packAlignment, unpackAlignment;
    float polygonOffsetFactor, polygonOffsetUnits;
    bool polygonOffsetFill, polygonOffsetLine, polygonOffsetPoint, polygonSmooth;
    unsigned polygonMode; ///< of the front faces
    std::array<int, 4> scissorBox;
    bool scissorTest;
    bool stencilTest;
    unsigned stencilFail, stencilPassDepthFail, stencilPassDepthPass;
    unsigned stencilBackFail, stencilBackPassDepthFail, stencilBackPassDepthPass;
    unsigned stencilFunction;
    int stencilReference;
    unsigned stencilValueMask;
    unsigned stencilBackFunction;
    int stencilBackReference;
    unsigned stencilBackValueMask;
    unsigned stencilWriteMask, stencilBackWriteMask;
    int stencilClearValue;
    std::array<int, 4> viewport;
    unsigned vertexArray;
    std::vector<unsigned> drawBuffers; ///< maxDrawBuffers long
    // The array state of each vertex attribute of vertex array 0, maxVertexAttributes long each.
    std::vector<int> attributeEnabled, attributeBuffer, attributeSize, attributeStride, attributeType,
        attributeNormalized;
    std::vector<void*> attributePointer;

    /// Reads the extensions and limits from the current context, then takes the defaults.
    Ogl2State();

    /// Every field back to its default; the lists sized to the limits.
    void InitWithDefaults();
    /// `InitWithDefaults`, then `Load`.
    void ResetToDefault();
    /// Reads the GL state into the snapshot, then unbinds what the other party could trip over.
    void Save();
    /// Writes the snapshot into GL. Bindings of names that GL no longer accepts become 0.
    void Load();

    void SaveActiveShader();
    void SaveVAO();
    void SaveBuffersBound();
    void SaveFrameBuffer();
    void SaveBlending();
    void SaveColors();
    void SaveDepth();
    void SaveCulling();
    void SavePixelStore();
    void SaveStencil();
    void SaveScissor();
    void SaveViewport();
    void SaveEverythingElse();

    void LoadActiveShader();
    void LoadBuffersBound();
    void LoadVAO();
    void LoadFrameBuffer();
    void LoadBlenging();
    void LoadColors();
    void LoadDepth();
    void LoadCulling();
    void LoadPixelStore();
    void LoadStencil();
    void LoadScissor();
    void LoadViewport();
    void LoadEverythingElse();

    /// Binds vertex array 0, renderbuffer 0, array and element array buffer 0 and both framebuffers 0.
    void UnbindResources();
};

} // namespace TrevSDK::Rendering::Ogl2
