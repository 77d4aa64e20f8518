/*
 * Keeps a tree of components under one root named "Root" and forwards the list calls to that
 * root's subcomponents. Calls that clear the tree or hand out changeable parts invalidate
 * m_validity first, while the const getters leave it alone.
 */
#include "am/assemblies/Assembly.h"

#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"

namespace TrevAM
{

namespace
{

void SetObjectType(Object& object)
{
    object.GetQRXProperties()->SetProperty<std::string>(PropertyNames::ObjectType,
                                                        ObjectTypes::ObjectTypeAssembly);
}

} // namespace

// The root receives this while the assembly is still being constructed, so its constructor cannot
// rely on members declared after m_mainComponent.
Assembly::Assembly()
    : Object(true, false), m_mainComponent(new AssemblyComponent(this, nullptr, MainComponent))
{
    m_mainComponent->SetName("Root");
    SetObjectType(*this);
}

Assembly::Assembly(MStlBase* mesh)
    : Object(true, false), m_mainComponent(new AssemblyComponent(this, nullptr, mesh))
{
    m_mainComponent->SetName("Root");
    SetObjectType(*this);
}

Assembly::~Assembly()
{
    m_validity.Invalidate();
    // Empties the list while m_mainComponent still points at the root; the reset then deletes the
    // root before any member is destroyed.
    m_mainComponent->GetSubComponentsUpdate().Clear();
    m_mainComponent.reset();
}

// Assigns into the existing root instead of replacing it, so pointers to the root stay valid.
Assembly& Assembly::operator=(Assembly const& other)
{
    if (&other == this)
        return *this;
    CopyFrom(other);
    m_comments = other.m_comments;
    *m_mainComponent = *other.m_mainComponent;
    return *this;
}

void Assembly::Clear()
{
    m_validity.Invalidate();
    // The root stays, so components can be added again afterwards.
    m_mainComponent->GetSubComponentsUpdate().Clear();
}

AssemblyComponent& Assembly::GetMainComponentUpdate()
{
    m_validity.Invalidate();
    return *m_mainComponent;
}

AssemblyComponent* Assembly::AddComponent(AssemblyComponentType type)
{
    m_validity.Invalidate();
    return m_mainComponent->GetSubComponentsUpdate().AddComponent(type);
}

unsigned long Assembly::GetNumComponents() const
{
    return m_mainComponent->GetSubComponents().GetNumComponents();
}

AssemblyComponent const* Assembly::GetComponent(unsigned long index) const
{
    return m_mainComponent->GetSubComponents().GetComponent(index);
}

AssemblySubComponents const& Assembly::GetComponents() const
{
    return m_mainComponent->GetSubComponents();
}

AssemblySubComponents& Assembly::GetComponentsUpdate()
{
    // Runs once per call, before the caller changes anything; later writes through a kept
    // reference do not pass here again.
    m_validity.Invalidate();
    return m_mainComponent->GetSubComponentsUpdate();
}

AssemblyComponent* Assembly::GetComponentUpdate(unsigned long index)
{
    m_validity.Invalidate();
    return m_mainComponent->GetSubComponentsUpdate().GetComponentUpdate(index);
}

} // namespace TrevAM
