#pragma once

#include "triangles/data/mesh/MStlCallback.h"

#include <vector>

class MStlBase;
class MStlTexture;
class MStlTriangle;

// The textures of one mesh, in the order they were added. The mesh makes its factory on demand and owns
// it; the factory owns its textures. It follows the mesh's events like every listener; which events it
// enables is its own business (none after construction), and the mesh switches single events off
// around changes that the factory must not see (point merges after a rescale).
class MStlTextureFactory : public MStlCallback
{
public:
    // An empty factory bound to `mesh` (not owned).
    explicit MStlTextureFactory(MStlBase* mesh);
    // Deletes every texture.
    ~MStlTextureFactory() override;

    // Appends a new texture of the mesh and returns it (owned by the factory).
    MStlTexture* AddTexture();
    // The texture of the triangle with the given texture index; null when it has none (always, until
    // textures keep their triangles' coordinates).
    MStlTexture* GetTextureFromTriangle(MStlTriangle const* triangle, unsigned int index) const
    {
        (void)triangle, (void)index;
        return nullptr;
    }
    // The textures in order.
    std::vector<MStlTexture*> const& GetTextures() const { return _textures; }

    // The factory's own listening to mesh events (the mesh must still exist).
    bool IsCallbackEventEnabled(MStlCallBackEventID id) const { return _IsEventEnabled(id); }
    void DisableCallbackEvent(MStlCallBackEventID id) { _DisableEvent(id); }
    void EnableCallbackEvent(MStlCallBackEventID id) { _EnableEvent(id); }

    // Texture upkeep on mesh changes; nothing to keep in step without texture coordinates.
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    MStlBase* _mesh;
    std::vector<MStlTexture*> _textures;
};
