#pragma once

#include "triangles/data/MDataMask.h"
#include "triangles/data/MStlColor.h"
#include "triangles/data/MStlTriangle.h"

class MStlBase;

// The mesh's main triangle colour mask: one colour per triangle, undefined by default. The named-mask
// layer completes it with its mask ID and persistence.
class MStlColorMaskTriangles : public MDataMask<MStlTriangle, MStlColor>
{
public:
    explicit MStlColorMaskTriangles(MStlBase* mesh);
};

// The colour masks of one mesh: here the main triangle colour mask, which holds the triangles' colours.
class MStlColorMasks
{
public:
    explicit MStlColorMasks(MStlBase* mesh) : _mesh(mesh) {}
    ~MStlColorMasks() { DestroyMainTriangleColorMask(); }
    MStlColorMasks(MStlColorMasks const&) = delete;
    MStlColorMasks& operator=(MStlColorMasks const&) = delete;

    // The main mask, or null until created.
    MStlColorMaskTriangles* GetMainTriangleColorMask() const { return _main; }
    // Creates the main mask when there is none; returns it.
    MStlColorMaskTriangles* CreateMainTriangleColorMask();
    void DestroyMainTriangleColorMask();

private:
    MStlBase* _mesh;
    MStlColorMaskTriangles* _main = nullptr;
};
