// A 20 mm cube sliced at 0.2 mm and post-processed with 3 down- and 3 up-skin layers: exactly the three
// bottom and the three top layers carry skin vectors, the layers between carry the core hatch.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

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
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    MStlBase mesh;
    double edge = 0;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(mesh, MMPoint3d<double>(10, 10, 10), 20, 20, 20, edge));
    MSliceableStlBase sliceable(&mesh, nullptr);
    M2DSliceStack sliced;
    MOperatorCreateSliceStack slicer;
    slicer.sliceable = &sliceable;
    slicer.SetTarget(&sliced);
    slicer.zAreaTypeInfo.Thickness = std::int64_t(0.2 * unitsPerMm);
    ASSERT_TRUE(slicer.Operate(nullptr));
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
    Operator op;
    op.SetInput(&sliced);
    op.SetOutputs({&out});
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(out.GetNumSlices(), n);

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
