#pragma once
// The 20 mm cube of the whole-pipeline tests: sliced by the mesh slicer at 0.2 mm, then post-processed
// with the parameters under test. Call both under ASSERT_NO_FATAL_FAILURE.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace slicetest
{

// `mesh` sliced by the mesh slicer into `sliced` in 0.2 mm layers.
inline void SliceMesh(MStlBase& mesh, M2DSliceStack& sliced)
{
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    MSliceableStlBase sliceable(&mesh, nullptr);
    MOperatorCreateSliceStack slicer;
    slicer.sliceable = &sliceable;
    slicer.SetTarget(&sliced);
    slicer.zAreaTypeInfo.Thickness = std::int64_t(0.2 * unitsPerMm);
    ASSERT_TRUE(slicer.Operate(nullptr));
}

// A 20 mm cube from (0, 0, 0) to (20, 20, 20), sliced into `sliced` in 0.2 mm layers.
inline void SliceCube20(M2DSliceStack& sliced)
{
    MStlBase mesh;
    double edge = 0;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(mesh, MMPoint3d<double>(10, 10, 10), 20, 20, 20, edge));
    SliceMesh(mesh, sliced);
}

// `sliced` post-processed with `p` into `out`, one output layer per input layer.
inline void PostProcess(M2DSliceStack const& sliced, M2DSliceStackPostProcess::Parameters const& p,
                        M2DSliceStack& out)
{
    M2DSliceStackPostProcess::Operator op;
    op.SetInput(&sliced);
    op.SetOutputs({&out});
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(out.GetNumSlices(), sliced.GetNumSlices());
}

} // namespace slicetest
