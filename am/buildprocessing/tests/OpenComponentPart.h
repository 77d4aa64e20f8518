#pragma once
// A part whose mesh may or may not be meant to be solid, while its assembly holds an open component
// shape that is meant to be solid: the component is sliced as a solid, so its open contours stay in the
// part's one stack.

#include "BuildProcessingTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <string>
#include <vector>

namespace BuildProcessingTest
{

/// A part instance "assembled" on `platform` over a closed box mesh of 10 x 10 x 1 mm (meant to be solid
/// when `solid`), whose assembly adds a 6 x 6 x 1 mm box at x 20 mm with one side left out.
inline TrevAM::PartInstance* AddPartWithAnOpenComponent(TrevAM::Database& database, TrevAM::Platform& platform,
                                                        bool solid)
{
    MStlBase* mesh = database.AddStl();
    AddBox(*mesh, 0, 0, 0, 10, 10, 1);
    mesh->GetProperties().SetIsSupposedSolid(solid);
    TrevAM::PartInstance* instance = platform.AddPartInstance(mesh);
    instance->SetName("assembled");
    TrevAM::AssemblyStlDependency* assembly = TrevAM::AssemblyStlDependency::CreateInstance(mesh);
    TrevAM::AssemblyComponent* open = assembly->AddComponent(TrevAM::SubComponentGeneric);
    TrevTest::AddBox(*open->GetShapeUpdate().GetStl(), Mm(20), Mm(0), Mm(0), Mm(26), Mm(6), Mm(1), true);
    open->GetShapeUpdate().GetPropertiesUpdate().IsSupposedSolid = true;
    return instance;
}

/// Slices the build instances `op` made for that part: a mesh meant to be solid fails on the open contours,
/// one that is not passes with its one stack left open.
template <class Operator>
void ExpectTheOpenStackFailsOnlyWhenSolid(Operator& op, Record const& record, bool solid)
{
    if (solid)
    {
        EXPECT_THROW(op._SliceBuildInstances(), Failure);
        EXPECT_EQ(record.errors, std::vector<std::string>{"Unexpected open contours after slicing."});
        return;
    }
    ASSERT_NO_THROW(op._SliceBuildInstances()) << (record.errors.empty() ? "" : record.errors[0]);
    ASSERT_EQ(op.GetBuildInstances().size(), 1u);
    ASSERT_EQ(op.GetBuildInstances()[0]->m_sliceStacks.size(), 1u);
    EXPECT_FALSE(op.GetBuildInstances()[0]->m_sliceStacks[0]->GetIsClosed());
    EXPECT_TRUE(record.errors.empty());
}

} // namespace BuildProcessingTest
