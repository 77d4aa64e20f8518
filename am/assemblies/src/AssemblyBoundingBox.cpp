#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevAM
{

void BoundingBox::_Reset()
{
    for (int i = 0; i < 3; ++i)
    {
        m_min[i] = 2147483647;
        m_max[i] = -2147483648LL;
        m_center[i] = 0;
    }
}

void BoundingBox::_Update(std::int64_t x, std::int64_t y, std::int64_t z)
{
    std::int64_t const p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
    {
        m_min[i] = std::min(m_min[i], p[i]);
        m_max[i] = std::max(m_max[i], p[i]);
    }
}

AssemblyComponentBoundingBox::AssemblyComponentBoundingBox(AssemblyComponent const* component,
                                                           bool withSubComponents)
    : m_component(component), m_withSubComponents(withSubComponents)
{
    _Calculate();
}

void AssemblyComponentBoundingBox::_Calculate()
{
    _Reset();
    if (m_component == nullptr)
        return;
    // A component whose most processed shape has no mesh contributes nothing, its sub-tree still counts.
    if (MStlBase const* mesh = m_component->GetShapeMostProcessed(nullptr).GetStl())
    {
        MStlBaseProperties::Extremes const& e = mesh->GetProperties().GetExtremes();
        for (int i = 0; i < 3; ++i)
        {
            m_min[i] = static_cast<std::int64_t>(static_cast<double>(e[2 * i]));
            m_max[i] = static_cast<std::int64_t>(static_cast<double>(e[2 * i + 1]));
        }
    }
    if (m_withSubComponents)
        for (auto const& child : m_component->GetSubComponents().GetComponents())
        {
            AssemblyComponentBoundingBox const box(child.get(), true);
            if (box.IsEmpty())
                continue;
            _Update(box.m_min[0], box.m_min[1], box.m_min[2]);
            _Update(box.m_max[0], box.m_max[1], box.m_max[2]);
        }
    for (int i = 0; i < 3; ++i)
        m_center[i] = (m_min[i] + m_max[i]) / 2;
}

AssemblyBoundingBox::AssemblyBoundingBox(Assembly const* assembly) : m_assembly(assembly)
{
    _Calculate();
}

void AssemblyBoundingBox::_Calculate()
{
    _Reset();
    if (m_assembly == nullptr)
        return;
    AssemblyComponentBoundingBox const box(&m_assembly->GetMainComponent(), true);
    static_cast<BoundingBox&>(*this) = box;
}

void AssemblyComponent::UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin,
                                          long& zMax, MMTransform const* transform) const
{
    if (m_replacePending)
        const_cast<AssemblyComponent*>(this)->ReplaceShapeByShapePreprocessed(false);
    if (MStlBase const* mesh = GetShapeMostProcessed(nullptr).GetStl())
    {
        MStlBaseProperties::Extremes own, extended;
        MStlBaseProperties::Extremes const* used = &own;
        // The main component's mesh is the mesh asking: its own dependencies would ask again.
        if (m_assembly != nullptr && &m_assembly->GetMainComponent() == this)
            mesh->GetProperties().CalculateExtremes(own, nullptr, transform);
        else
        {
            mesh->GetProperties().CalculateExtremes(own, &extended, transform);
            used = &extended;
        }
        if ((*used)[0] <= (*used)[1])
        {
            xMin = std::min(xMin, (*used)[0]);
            xMax = std::max(xMax, (*used)[1]);
            yMin = std::min(yMin, (*used)[2]);
            yMax = std::max(yMax, (*used)[3]);
            zMin = std::min(zMin, (*used)[4]);
            zMax = std::max(zMax, (*used)[5]);
        }
    }
    for (auto const& child : m_subComponents->GetComponents())
        child->UpdateBoundingBox(xMin, xMax, yMin, yMax, zMin, zMax, transform);
}

} // namespace TrevAM
