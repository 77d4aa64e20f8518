#pragma once
// A part whose mesh may or may not be meant to be solid, while its assembly holds an open component
// shape that is meant to be solid: the component is sliced as a solid, so its open contours stay in the
// part's one stack.

#include "BuildProcessingTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"

#include <string>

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

} // namespace BuildProcessingTest
