/*
 * Walks a slice's vector blocks once, unlinking and freeing those whose type flag differs from the
 * wanted value.
 */
#include "M2DSliceStackPostProcessFlagFilter.h"

namespace M2DSliceStackPostProcess
{
void FilterSliceByFlag(M2DSlice& slice, e2DSliceVectorTypeFlag flag, bool value)
{
    M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* block = vectors->GetFirstBlock();
    while (block != nullptr)
    {
        // Read first, because the block may be deleted below.
        M2DSliceVectorBlock* next = block->next;
        if (block->GetTypeInfo().GetFlag(flag) != value)
        {
            vectors->UnlinkBlock(block);
            delete block;
        }
        block = next;
    }
}
} // namespace M2DSliceStackPostProcess
