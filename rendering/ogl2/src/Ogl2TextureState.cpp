/*
 * Saves and restores the texture bindings and fixed-function texture switches of each unit in use.
 * Save leaves those units unbound and disabled; Load clears them again and then writes the saved
 * values. Both walk through the units by changing the active one, so the active unit is read first
 * and restored last.
 */
#include "rendering/ogl2/Ogl2State.h"

#include <GL/glew.h>

#include <algorithm>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// Paired by index with kBindings: entry t of one is the target whose binding entry t of the other
// queries.
constexpr GLenum kTargets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
constexpr GLenum kBindings[4] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                                 GL_TEXTURE_BINDING_CUBE_MAP};

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

Ogl2TextureState::Ogl2TextureState() : activeTexture(GL_TEXTURE0)
{
}

void Ogl2TextureState::Save()
{
    // Must run first, because the later steps switch units and end on unit 0.
    SaveActiveTextureUnit();
    PrepareTextureUnits();
    SaveTextureUnits();
    UnbindTextures();
}

void Ogl2TextureState::Load()
{
    UnbindTextures();
    LoadTextureUnits();
    LoadActiveTextureUnit();
}

void Ogl2TextureState::SaveActiveTextureUnit()
{
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    activeTexture = static_cast<unsigned>(active);
}

void Ogl2TextureState::LoadActiveTextureUnit()
{
    glActiveTexture(activeTexture);
}

void Ogl2TextureState::PrepareTextureUnits()
{
    GLint fixedUnits = 0, coordinates = 0, combined = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &fixedUnits);
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coordinates);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &combined);
    // The smallest limit keeps each unit valid for both binding and glEnable: 4, 8 and 32 give 4
    // units. A refused query leaves 0, and the loops then do nothing.
    int const count = std::max(0, std::min({fixedUnits, coordinates, combined}));
    units.resize(static_cast<std::size_t>(count));
}

void Ogl2TextureState::SaveTextureUnits()
{
    for (std::size_t unit = 0; unit < units.size(); ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (int t = 0; t < 4; ++t)
        {
            GLboolean enabled = GL_FALSE;
            glGetBooleanv(kTargets[t], &enabled);
            GLint texture = 0;
            glGetIntegerv(kBindings[t], &texture);
            units[unit][t].enabled = enabled == GL_TRUE;
            units[unit][t].texture = static_cast<unsigned>(texture);
        }
    }
}

void Ogl2TextureState::LoadTextureUnits()
{
    // Before the first Save there are no units, so no binding changes.
    for (std::size_t unit = 0; unit < units.size(); ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (int t = 0; t < 4; ++t)
        {
            glBindTexture(kTargets[t], units[unit][t].texture);
            Enable(kTargets[t], units[unit][t].enabled);
        }
    }
}

void Ogl2TextureState::UnbindTextures()
{
    for (std::size_t unit = 0; unit < units.size(); ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (GLenum target : kTargets)
        {
            glBindTexture(target, 0);
            glDisable(target);
        }
    }
    // Gives callers a known active unit, whatever the number of units.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace TrevSDK::Rendering::Ogl2
