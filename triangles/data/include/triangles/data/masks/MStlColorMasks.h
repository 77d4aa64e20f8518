#pragma once

#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MValidity.h"

class MStlBase;

// The colours of the triangles: one colour per triangle, undefined by default. The mask created under the
// ID "MainTriangleList" is the mesh's main triangle colour mask.
class MStlColorMaskTriangles
    : public MNamedStlMaskBase<MStlTriangle, MStlColor, MStlColorMaskTriangles, NamedMaskColor>
{
public:
    MStlColorMaskTriangles(MStlBase* mesh, std::string const& id, std::string const& label);
    // Makes a mask registered as "MainTriangleList" the main one.
    static void _OnCreated(MStlColorMaskTriangles* mask);
};

// The colour masks of one mesh: which triangle colour mask is the main one, and the cached number of
// triangles with a defined main colour.
class MStlColorMasks
{
public:
    explicit MStlColorMasks(MStlBase* mesh);
    // Destroys the main mask through the factory.
    ~MStlColorMasks();
    MStlColorMasks(MStlColorMasks const&) = delete;
    MStlColorMasks& operator=(MStlColorMasks const&) = delete;

    // The main mask, or null until created.
    MStlColorMaskTriangles* GetMainTriangleColorMask() const { return _main; }
    void _SetMainTriangleColorMask(MStlColorMaskTriangles* mask) { _main = mask; }
    // Creates the main mask when there is none (Create with "MainTriangleList"); returns it.
    MStlColorMaskTriangles* CreateMainTriangleColorMask();
    void DestroyMainTriangleColorMask();
    // The factory destroys the mask (the main one becomes none when it was that one).
    void DestroyColorMask(IAmANamedStlMask*& mask);
    MStlColorMaskTriangles* CreateNewTriangleColorMask(std::string const& name);
    MStlColorMaskPoints* CreateNewPointsColorMask(std::string const& name);
    MStlColorMaskTrianglePoints* CreateNewTrianglePointsColorMask(std::string const& name);
    MStlColorMaskSurfaces* CreateNewSurfaceColorMask(std::string const& name);
    // Whether the factory holds any colour mask.
    bool HasColorMasks() const;
    // Triangles whose main colour is defined (recounted when the colour field changed).
    unsigned long GetNumColoredTriangles() const;
    void _CountNumColoredTriangles() const;

private:
    MStlBase* _mesh;
    MStlColorMaskTriangles* _main = nullptr;
    mutable unsigned long _colored = 0;
    mutable MValidityBit _bit;
};
