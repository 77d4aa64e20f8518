// A 20 mm cube sliced at 0.2 mm and post-processed with 3 down- and 3 up-skin layers: exactly the three
// bottom and the three top layers carry skin vectors, the layers between carry the core hatch.

#include "SlicedCubeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace M2DSliceStackPostProcess;

namespace
{
bool IsSkin(M2DSliceVectorBlock const& b)
{
    std::int32_t const t = b.GetTypeInfo().GetTypeID();
    return t == e2DSliceVectorTypeHatchingDown || t == e2DSliceVectorTypeHatchingUp ||
           t == e2DSliceVectorTypeHatchingDownBorder || t == e2DSliceVectorTypeHatchingUpBorder;
}

TEST(PostProcessCubeSkins, ThreeDownAndThreeUpSkinLayers)
{
    M2DSliceStack sliced;
    ASSERT_NO_FATAL_FAILURE(slicetest::SliceCube20(sliced));
    unsigned long const n = sliced.GetNumSlices();
    ASSERT_EQ(n, 100u);

    Parameters p;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = MmToUnits(0.45);
    p.Hatching.DistanceX = p.Hatching.DistanceY = MmToUnits(0.45);
    p.SkinFills.Enabled = true;
    p.SkinFills.Down.NumLayers = 3;
    p.SkinFills.Up.NumLayers = 3;
    for (MSkinfills::MSingle* s : {&p.SkinFills.Down, &p.SkinFills.Up})
    {
        s->Hatching.DistanceX = s->Hatching.DistanceY = MmToUnits(0.45);
        s->Hatching.Overlap = false; // the skins are taken out of the core's area
    }
    M2DSliceStack out;
    ASSERT_NO_FATAL_FAILURE(slicetest::PostProcess(sliced, p, out));

    std::vector<unsigned long> skinLayers, expected{0, 1, 2, n - 3, n - 2, n - 1};
    std::string list;
    for (unsigned long i = 0; i < n; ++i)
    {
        bool skin = false, core = false;
        for (M2DSliceVectorBlock const* b = out.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
        {
            skin = skin || (IsSkin(*b) && !b->empty());
            core = core || (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching && !b->empty());
        }
        if (skin)
        {
            skinLayers.push_back(i);
            list += (list.empty() ? "" : ",") + std::to_string(i);
        }
        EXPECT_NE(skin, core) << "layer " << i; // a layer of the cube is all skin or all core
    }
    EXPECT_EQ(skinLayers, expected);
    std::printf("[ figures  ] cube skin layers (0-based, of %lu): %s\n", n, list.c_str());
    RecordProperty("skin_layers", list);
}
} // namespace
