// A 20 mm cube, sliced by the mesh slicer and post-processed with three borders: every layer's borders
// add up to the lengths of three squares, 20 - 2 d_i mm a side.

#include "SlicedCubeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace M2DSliceStackPostProcess;

namespace
{
TEST(PostProcessCube, ThreeBordersPerLayerAddUpToThreeSquares)
{
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    M2DSliceStack sliced;
    ASSERT_NO_FATAL_FAILURE(slicetest::SliceCube20(sliced));
    ASSERT_GE(sliced.GetNumSlices(), 99u);

    Parameters p;
    p.SkinFills.Enabled = false; // skins would take further borders out of the top and bottom layers
    p.Borders.NumberOfBorders = 3;
    p.Borders.BorderOffset = MmToUnits(0.5);
    M2DSliceStack out;
    ASSERT_NO_FATAL_FAILURE(slicetest::PostProcess(sliced, p, out));

    double expected = 0;
    for (int i = 0; i < 3; ++i)
        expected += 4 * (20.0 - 2 * 0.5 * i);
    double worst = 0;
    for (unsigned long i = 0; i < out.GetNumSlices(); ++i)
    {
        double length = 0;
        std::size_t blocks = 0;
        // The border blocks only: the area inside them is hatched as well.
        for (M2DSliceVectorBlock const* b = out.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
        {
            std::int32_t const type = b->GetTypeInfo().GetTypeID();
            if (type < e2DSliceVectorTypeBorder || type > e2DSliceVectorTypeBorderAdditionalOutside)
                continue;
            ++blocks;
            for (M2DSliceVector const& v : *b)
                length += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
        }
        length /= unitsPerMm;
        worst = std::max(worst, std::fabs(length - expected));
        EXPECT_EQ(blocks, 3u) << "layer " << i;
        EXPECT_NEAR(length, expected, 0.01) << "layer " << i;
    }
    std::printf("[ figures  ] cube: %lu layers, border length %.4f mm per layer expected, worst deviation %.5f mm\n",
                out.GetNumSlices(), expected, worst);
}
} // namespace
