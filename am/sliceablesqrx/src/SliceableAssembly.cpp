#include "am/sliceablesqrx/SliceableAssembly.h"

#include "SliceableBox.h"
#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyComponent.h"
#include "slices/slicer/MSliceableStlBase.h"

namespace TrevAM
{

SliceableAssembly::SliceableAssembly(Assembly const* assembly, MMTransform const* transform,
                                     ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_assembly(assembly), m_transform(transform)
{
}

SliceableAssembly::~SliceableAssembly() = default;

void SliceableAssembly::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                       std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    if (m_mainMesh == nullptr && m_assembly != nullptr)
        if (MStlBase const* mesh = m_assembly->GetMainComponent().GetShape().GetStl())
            m_mainMesh = std::make_unique<MSliceableStlBase>(mesh, m_transform);
    if (m_mainMesh != nullptr)
        m_mainMesh->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    else
        SliceableBox().Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

bool SliceableAssembly::_OnSliceContext(ContextSlice& context) const
{
    context.errors.push_back("Failed to generate slices.");
    return false;
}

} // namespace TrevAM
