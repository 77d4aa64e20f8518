#include "triangles/data/stitching/MTempList.h"

template <> MTempElementPool<M3dTempElement>& MTempList<M3dTempElement>::GetDefaultAllocator()
{
    static MTempElementPool<M3dTempElement> pool;
    return pool;
}

bool CheckListSanity(MTempList<M3dTempElement>&) { return true; }
