/*
 * Gives each of the two element types one pool, a function-local static built on the first request
 * and handed by reference to every later caller.
 */
#include "triangles/data/stitching/MTempList.h"
#include "triangles/data/stitching/MStlStitcher.h"

template <> MTempElementPool<M3dTempElement>& MTempList<M3dTempElement>::GetDefaultAllocator()
{
    static MTempElementPool<M3dTempElement> pool;
    return pool;
}

bool CheckListSanity(MTempList<M3dTempElement>&) { return true; }

template <> MTempElementPool<MStlStitchTempElement>& MTempList<MStlStitchTempElement>::GetDefaultAllocator()
{
    static MTempElementPool<MStlStitchTempElement> pool;
    return pool;
}
