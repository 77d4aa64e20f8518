#pragma once

#include "triangles/data/attributes/MStlTextureCoordinates.h"
#include "triangles/data/mesh/MRegisteredObjects.h"

class MStlBase;
class MStlTriangle;

// A texture of a mesh, as far as the mesh itself needs one: an object that its texture factory makes,
// lists and deletes. Images, texture coordinates and their persistence are not part of this library yet.
class MStlTexture : public MRegisteredObject<MRegisteredID<MStlTexture>, MStlTexture>
{
public:
    // A texture of `mesh` (not owned; the mesh's texture factory owns the texture).
    explicit MStlTexture(MStlBase* mesh) : _mesh(mesh) {}
    // Leaves the texture registry; handles that still refer to the texture report it as removed.
    ~MStlTexture() override { _UnregisterObject(this); }
    MStlTexture(MStlTexture const&) = delete;
    MStlTexture& operator=(MStlTexture const&) = delete;

    MStlBase* GetStl() const { return _mesh; }

    // Texture coordinates of triangles. Textures keep no coordinates yet: reading answers false and
    // registering keeps nothing (false), so mesh edits find no textured triangle.
    bool GetCoordinates(MStlTriangle const* triangle, MStlTextureCoordinates& coordinates, bool check) const
    {
        (void)triangle, (void)coordinates, (void)check;
        return false;
    }
    bool AddTriangle(MStlTriangle const* triangle, MStlTextureCoordinates const& coordinates, bool check)
    {
        (void)triangle, (void)coordinates, (void)check;
        return false;
    }
    void RemoveTriangle(MStlTriangle const* triangle) { (void)triangle; }

private:
    MStlBase* _mesh;
};
