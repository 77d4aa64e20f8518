#pragma once

#include "am/assemblies/Shape.h"

class MStlBase;

namespace TrevAM
{

/// A component of a part's assembly tree. So far it holds the member through which its labels and
/// surface textures reach the component's mesh: its shape.
class AssemblyComponent
{
public:
    /// A component whose shape owns a new empty mesh.
    AssemblyComponent();
    /// A component whose shape refers to `mesh` without owning it.
    explicit AssemblyComponent(MStlBase* mesh);
    AssemblyComponent(AssemblyComponent const&) = delete;
    AssemblyComponent& operator=(AssemblyComponent const&) = delete;

    Shape const& GetShape() const { return m_shape; }
    /// The shape, for change.
    Shape& GetShapeUpdate() { return m_shape; }

private:
    Shape m_shape;
};

} // namespace TrevAM
