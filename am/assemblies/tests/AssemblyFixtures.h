#pragma once

// Assemblies built in code for the tree, query, persistence and mesh-dependency tests.

#include "AssembliesTestSupport.h"

#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyPreprocess.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace AssembliesTest
{

/// An operator that writes a tetrahedron at x = 100 mm into the target (or fills the render list), or
/// fails as told.
class FakePreprocessor : public TrevAM::IOperationAssemblyComponentPreprocess
{
public:
    enum Outcome
    {
        Writes,
        ChangesNothing,
        Throws
    };
    explicit FakePreprocessor(Outcome outcome, int* runs,
                              TrevAM::ShapePreprocessedProperties* asked = nullptr)
        : m_outcome(outcome), m_runs(runs), m_asked(asked)
    {
    }
    bool Operate() override
    {
        ++*m_runs;
        if (m_asked != nullptr && m_properties != nullptr)
            *m_asked = *m_properties;
        if (m_outcome == Throws)
            throw std::runtime_error("operator failed");
        if (m_targetInstances != nullptr)
        {
            m_targetInstances->AddShapeInstance()->Translate(1, 2, 3);
            m_targetInstances->AddShapeInstance();
            return true;
        }
        if (m_outcome == ChangesNothing)
            return false;
        AddTetrahedron(*m_targetShape->GetStl(), 1000000);
        return true;
    }

private:
    Outcome m_outcome;
    int* m_runs;
    TrevAM::ShapePreprocessedProperties* m_asked;
};

/// A factory of FakePreprocessors (or of empty operators), installed for the lifetime of the object.
class InstalledPreprocessor : public TrevAM::IFactoryOperationAssemblyComponentPreprocess
{
public:
    static std::shared_ptr<InstalledPreprocessor> Install(FakePreprocessor::Outcome outcome,
                                                          bool empty = false)
    {
        auto factory = std::make_shared<InstalledPreprocessor>();
        factory->outcome = outcome;
        factory->empty = empty;
        std::shared_ptr<TrevAM::IFactoryOperationAssemblyComponentPreprocess> base = factory;
        TrevAM::SetFactoryOperationAssemblyComponentPreprocess(base);
        return factory;
    }
    static void Uninstall()
    {
        std::shared_ptr<TrevAM::IFactoryOperationAssemblyComponentPreprocess> none;
        TrevAM::SetFactoryOperationAssemblyComponentPreprocess(none);
    }
    std::shared_ptr<TrevAM::IOperationAssemblyComponentPreprocess> CreateOperator() override
    {
        if (empty)
            return nullptr;
        return std::make_shared<FakePreprocessor>(outcome, &runs, &asked);
    }

    FakePreprocessor::Outcome outcome = FakePreprocessor::Writes;
    bool empty = false;
    int runs = 0;
    TrevAM::ShapePreprocessedProperties asked; // what the last operator was asked to apply
};

/// Uninstalls the factory when a test ends.
struct PreprocessorGuard
{
    ~PreprocessorGuard() { InstalledPreprocessor::Uninstall(); }
};

/// A texture named `name` on the first triangle of the mesh.
inline MStlTexture* AddTexture(MStlBase& mesh, char const* name)
{
    MStlTexture* texture = mesh.GetTextureFactory(true)->AddTexture();
    texture->SetName(name);
    MStlTextureCoordinates coordinates;
    coordinates.u[1] = 0.5f;
    texture->AddTriangle(&mesh.GetMainSurface()->GetBeginTriangle()->element, coordinates, true);
    return texture;
}

/// The tree Root(A(A1, A2), B) over `assembly`: every component has a tetrahedron of its own (at 20 mm
/// steps), A a label, a surface texture and a volume structure, B a pre-processed shape, A1 a support
/// mark; names, comments and parameter sets are set.
inline void BuildFixtureTree(TrevAM::Assembly& assembly)
{
    using namespace TrevAM;
    assembly.SetName("Bracket assembly");
    assembly.SetComments("Printed upright.\nKeep the label readable.");
    AssemblyComponent* a = assembly.AddComponent(SubComponentGeneric);
    a->SetName("A");
    AddTetrahedron(*a->GetShapeUpdate().GetStl(), 200000);
    a->SetProcessParameterSet("Fine");
    a->SetPostProcessParameterSet("Polish");
    a->GetBuildModeUpdate().SetModeToMain(AssemblyComponentBuildMode::eIntersect);
    a->GetBuildModeUpdate().SetMode(AssemblyComponentBuildMode::IntersectedArea);
    a->GetTypeInfoUpdate().SetPartID(42);
    MStlTexture* labelTexture = AddTexture(*a->GetShapeUpdate().GetStl(), "Serial");
    a->GetLabelsUpdate().AddLabel(labelTexture)->GetParametersUpdate().m_template = "SN %%NAME%%";
    MStlTexture* rough = AddTexture(*a->GetShapeUpdate().GetStl(), "Rough");
    a->GetSurfaceTexturesUpdate().AddSurfaceTexture(rough)->GetParametersUpdate().m_dispWhite = 4321;
    VolumeStructure* structure = a->GetVolumeStructuresUpdate().AddVolumeStructure();
    structure->SetEnabled(true);
    structure->m_useUnitSize = false;
    structure->SetUnitSize(0, 20000.0);
    AssemblyComponent* a1 = a->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    a1->SetName("A1");
    AddTetrahedron(*a1->GetShapeUpdate().GetStl(), 400000);
    a1->GetTypeInfoUpdate().SetIsSupport(true);
    AssemblyComponent* a2 = a->GetSubComponentsUpdate().AddComponent(SubComponentLabel);
    a2->SetName("A2");
    AddTetrahedron(*a2->GetShapeUpdate().GetStl(), 600000);
    a2->SetVisible(false);
    AssemblyComponent* b = assembly.AddComponent(SubComponentSupport);
    b->SetName("B");
    AddTetrahedron(*b->GetShapeUpdate().GetStl(), -200000);
    b->_InitShapePreprocessed(true, false);
    AddTetrahedron(*b->_GetShapePreprocessed()->GetStl(), -400000);
    ShapePreprocessedProperties& p = b->_GetShapePreprocessed()->GetPropertiesUpdate();
    p.StructuresApplied = true;
    p.range.from = -2147483648LL;
    p.range.to = 2147483647;
}

} // namespace AssembliesTest
