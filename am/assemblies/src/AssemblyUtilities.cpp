#include "am/assemblies/AssemblyUtilities.h"

#include "am/assemblies/Assembly.h"

namespace TrevAM
{

void AddSubComponents(AssemblyComponent& component, std::vector<AssemblyComponent*>& components,
                      bool recursive)
{
    AssemblySubComponents& list = component.GetSubComponentsUpdate();
    for (unsigned long i = 0; i < list.GetNumComponents(); ++i)
    {
        AssemblyComponent* child = list.GetComponentUpdate(i);
        components.push_back(child);
        if (recursive)
            AddSubComponents(*child, components, true);
    }
}

void AddSubComponents(AssemblyComponent const& component, std::vector<AssemblyComponent const*>& components,
                      bool recursive)
{
    for (auto const& child : component.GetSubComponents().GetComponents())
    {
        components.push_back(child.get());
        if (recursive)
            AddSubComponents(*child, components, true);
    }
}

namespace AssemblyUtilities
{

namespace
{

template <class A, class C, class Key> C* FindFirst(A& assembly, std::string const& text, Key key)
{
    std::vector<C*> components;
    GetAllComponents(assembly, components);
    for (C* component : components)
        if (key(*component) == text)
            return component;
    return nullptr;
}

std::string const& NameOf(AssemblyComponent const& component)
{
    return component.GetName();
}

std::string const& GuidOf(AssemblyComponent const& component)
{
    return component.GetGuid();
}

} // namespace

void GetAllComponents(Assembly& assembly, std::vector<AssemblyComponent*>& components)
{
    components.clear();
    AssemblyComponent& main = assembly.GetMainComponentUpdate();
    components.push_back(&main);
    AddSubComponents(main, components, true);
}

void GetAllComponents(Assembly const& assembly, std::vector<AssemblyComponent const*>& components)
{
    components.clear();
    components.push_back(&assembly.GetMainComponent());
    AddSubComponents(assembly.GetMainComponent(), components, true);
}

AssemblyComponent* FindComponentWithName(Assembly& assembly, std::string const& text)
{
    return FindFirst<Assembly, AssemblyComponent>(assembly, text, NameOf);
}

AssemblyComponent const* FindComponentWithName(Assembly const& assembly, std::string const& text)
{
    return FindFirst<Assembly const, AssemblyComponent const>(assembly, text, NameOf);
}

AssemblyComponent* FindComponentWithGuid(Assembly& assembly, std::string const& text)
{
    return FindFirst<Assembly, AssemblyComponent>(assembly, text, GuidOf);
}

AssemblyComponent const* FindComponentWithGuid(Assembly const& assembly, std::string const& text)
{
    return FindFirst<Assembly const, AssemblyComponent const>(assembly, text, GuidOf);
}

} // namespace AssemblyUtilities

} // namespace TrevAM
