/*
 * Builds the shape instances to draw for a component, and only when they are asked for after the
 * registered validity has lapsed. _Validate fills the list either with a structure preview made by
 * an operator or with the component's most processed shape.
 */
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyPreprocess.h"
#include "am/assemblies/ShapePreprocessed.h"

namespace TrevAM
{

RenderShapes::RenderShapes(AssemblyComponent* component) : ShapeInstances(nullptr), m_component(component)
{
    m_validity.Register(&component->GetValidity().structures, "RenderShapes");
}

RenderShapes::~RenderShapes()
{
    // Ends the link to the component's validity before this object goes away.
    m_validity.Unregister();
}

void RenderShapes::_Validate() const
{
    if (m_validity.IsValid())
        return;
    auto* self = const_cast<RenderShapes*>(this);
    // Clearing first keeps a rebuild from adding to the previous instances.
    self->_Clear();
    if (m_structurePreview && !m_component->GetVolumeStructures().GetVolumeStructures().empty())
    {
        // The preview shows what the operator makes of the structures: without an operator it stays empty.
        if (auto const op = CreateOperator())
        {
            // The operator only gets a pointer to these properties, so they must outlive the call
            // to Operate. The range covers all signed 32-bit values, which leaves no layer in that
            // span out.
            ShapePreprocessedProperties properties;
            properties.StructuresApplied = true;
            properties.range.from = -2147483648LL;
            properties.range.to = 2147483647;
            op->m_component = m_component;
            op->m_targetInstances = self;
            op->m_properties = &properties;
            op->m_extra = nullptr;
            op->m_options.structurePreview = true;
            op->Operate();
        }
    }
    else
        self->AddShapeInstance(const_cast<Shape*>(&m_component->GetShapeMostProcessed(nullptr)));
    // Marks the list valid even if no operator was found, so an empty preview isn't rebuilt on
    // each call.
    m_validity.SetValidated();
}

} // namespace TrevAM
