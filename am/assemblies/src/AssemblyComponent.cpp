#include "am/assemblies/AssemblyComponent.h"

namespace TrevAM
{

AssemblyComponent::AssemblyComponent() : m_shape(true, false) {}

AssemblyComponent::AssemblyComponent(MStlBase* mesh) : m_shape(mesh, false) {}

} // namespace TrevAM
