#pragma once

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MValidity.h"

#include <map>
#include <string>
#include <vector>

class MStlBase;
class MStlTriangle;

// The textures of one mesh, in the order they were added, and the temporary working copies of textures.
// The mesh makes its factory on demand and owns it; the factory owns its textures and the per-triangle
// chains of texture coordinates, and keeps them in step with the mesh's events (triangles removed,
// inverted, re-pointed or made from others, the mesh cleared, copied or added, storage switches).
class MStlTextureFactory : public MStlCallback
{
public:
    // The per-triangle chain heads (null: no texture on the triangle). Copying a slot moves the chain, so
    // no chain is ever reachable from two slots.
    class MMaskCoordinates : public MDataMask<MStlTriangle, MStlTextureCoordinatesEx*>
    {
    public:
        MMaskCoordinates(MStlBase* mesh, MStlTextureFactory* factory);
        void CopyInfo(MStlTriangle const& from, MStlTriangle const& to) override;
        void _SetDefault(unsigned long index) override;

    private:
        MStlTextureFactory* _factory;
    };

    // An empty factory bound to `mesh` (not owned); listens to events 0, 8, 22, 6, 2, 4, 3, 13, 14, 7, 18.
    explicit MStlTextureFactory(MStlBase* mesh);
    // Deletes every texture, then the temporary textures, then every chain entry left.
    ~MStlTextureFactory() override;
    MStlTextureFactory(MStlTextureFactory const&) = delete;
    MStlTextureFactory& operator=(MStlTextureFactory const&) = delete;

    MStlBase* GetStl() const { return _mesh; }

    // --- Textures (owned by the factory) ---
    MStlTexture* AddTexture();
    MStlTexture* AddTemporaryTexture();
    // A temporary exact copy of the source whose origin is the source; null for null.
    MStlTexture* AddTemporaryTexture(MStlTexture const* source);
    // Writes a temporary copy back into its origin (or a new texture when the origin is gone) and returns
    // that texture; null when the argument is not temporary.
    MStlTexture* AttachTemporaryTexture(MStlTexture* temporary);
    void RemoveTexture(MStlTexture* texture);
    void RemoveTemporaryTexture(MStlTexture* texture);
    void Clear();
    void _RemoveTexture(MStlTexture* texture, std::vector<MStlTexture*>& list);
    static void _CloneTexture(MStlTexture const* source, MStlTexture* destination);
    std::vector<MStlTexture*> const& GetTextures() const { return _textures; }
    std::vector<MStlTexture*> const& GetTemporaryTextures() const { return _temporary; }
    // The first texture (then temporary texture) of that name; null when none.
    MStlTexture* GetTextureWithName(std::string const& name) const;

    // --- Chain entries (an index outside the slots gives null / false) ---
    MStlTextureCoordinatesEx* _CreateTextureInfo(MStlTriangle const* triangle, MStlTexture* texture);
    MStlTextureCoordinatesEx* _CreateTextureInfo(unsigned long index, MStlTexture* texture);
    MStlTextureCoordinatesEx* _GetTextureInfo(MStlTriangle const* triangle, MStlTexture const* texture) const;
    MStlTextureCoordinatesEx* _GetTextureInfo(unsigned long index, MStlTexture const* texture) const;
    bool _RemoveTextureInfo(MStlTriangle const* triangle, MStlTexture const* texture);
    bool _RemoveTextureInfo(unsigned long index, MStlTexture const* texture);
    // The chain head of a slot (null when empty or outside).
    MStlTextureCoordinatesEx* _GetChain(unsigned long index) const;
    unsigned long _GetNumSlots() const { return _mask.GetSize(); }
    // The chain heads of every slot, read in place by walks over many triangles (unchanged while the
    // mesh and its textures are).
    MMaskCoordinates const& GetCoordinatesMask() const { return _mask; }

    // --- Per-triangle queries (consult the triangle's own mesh); kind 0 ordinary, 1 temporary, 2 any ---
    MStlTexture* GetTextureFromTriangle(MStlTriangle const& triangle, unsigned kind) const;
    MStlTexture* GetTextureFromTriangle(MStlTriangle const* triangle, unsigned kind) const;
    unsigned long GetNumTexturesOnTriangle(MStlTriangle const* triangle, unsigned kind) const;
    void GetAllTexturesOnTriangle(std::vector<MStlTexture*>& out, MStlTriangle const* triangle,
                                  unsigned kind) const;

    // --- Untextured lists: kind 0 no texture, 1 only hidden textures; empty in the other storage ---
    std::vector<MStlTriangle const*> const& GetUntexturedTriangles(int kind) const;
    std::vector<unsigned long> const& GetUntexturedCompactTriangles(int kind) const;
    void _InvalidateUntextured(int kind) const { _cacheValid[kind] = false; }

    void _SpreadInvalidity() const;

    // The factory's own listening to mesh events (the mesh must still exist).
    bool IsCallbackEventEnabled(MStlCallBackEventID id) const { return _IsEventEnabled(id); }
    void DisableCallbackEvent(MStlCallBackEventID id) { _DisableEvent(id); }
    void EnableCallbackEvent(MStlCallBackEventID id) { _EnableEvent(id); }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
    // The coordinates of a triangle made from `source`: shared corners copy, others interpolate
    // barycentrically; a zero weight sum takes the nearest source corner's coordinates.
    static void _InterpolateTextureCoordinates(MStlTriangle const& source, MStlTriangle const& derived,
                                               MStlTextureCoordinates const& sourceCoordinates,
                                               MStlTextureCoordinates& derivedCoordinates);
    // Copies the textures with their coverage into the target of the active cloner.
    void _OnStlCloned(MStlBase* target);

private:
    friend class MMaskCoordinates;
    void _FreeChain(unsigned long index);
    std::vector<MStlTexture*> _List(unsigned kind) const;

    MStlBase* _mesh;
    MMaskCoordinates _mask;
    std::vector<MStlTexture*> _textures;
    std::vector<MStlTexture*> _temporary;
    mutable MValidityBit _valid;
    mutable bool _cacheValid[2] = {false, false};
    mutable std::vector<MStlTriangle const*> _untextured[2];
    mutable std::vector<unsigned long> _untexturedIndices[2];
};

// Copying textures between meshes.
namespace MStlTextureUtility
{
// CopyTextures below with a local map, keeping the target's textures.
void CopyTextures(MStlBase* target, MStlBase const* source);
// With removeTargetTextures the target's factory goes first. Then, when the source has a factory, the
// target gets one new texture per ordinary source texture, with its image properties and no triangles;
// `map` (emptied first) receives source -> new texture.
void CopyTextures(std::map<MStlTexture*, MStlTexture*>& map, MStlBase* target, MStlBase const* source,
                  bool removeTargetTextures);
} // namespace MStlTextureUtility
