/*
 * Slices a mesh through an inner sliceable chosen on first use: an assembly sliceable when the
 * mesh carries an assembly and the base module is enabled, the plain mesh slicer otherwise. The
 * choice is made once and kept; the present options are handed on again at each later validation.
 * Without a mesh there is no inner sliceable, and the extremes are those of an empty box.
 */
#include "am/sliceablesqrx/SliceableStl.h"

#include "SliceableBox.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/common/objects/Modules.h"
#include "am/sliceablesqrx/SliceableAssembly.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"

namespace TrevAM
{

namespace
{
AssemblyStlDependency const* AssemblyOf(MStlBase const* mesh)
{
    return mesh != nullptr ? AssemblyStlDependency::GetInstance(mesh, false) : nullptr;
}
} // namespace

SliceableStl::SliceableStl(MStlBase const* mesh, MMTransform const* transform,
                           ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_mesh(mesh), m_transform(transform)
{
}

SliceableStl::~SliceableStl() = default;

// Works on first use and not in the constructor, so that allowOpenContours and m_sourceProperties,
// which are set after construction, still reach the inner sliceable.
void SliceableStl::_ValidateSliceable() const
{
    if (m_inner == nullptr && m_mesh != nullptr)
    {
        bool const acceptOpen = allowOpenContours || !m_mesh->GetProperties().GetIsSupposedSolid();
        AssemblyStlDependency const* assembly = AssemblyOf(m_mesh);
        if (assembly != nullptr && ModuleEnabled(eModule::Base))
        {
            auto inner = std::make_shared<SliceableAssembly>(assembly, m_transform, options);
            inner->m_sourceProperties = m_sourceProperties;
            m_inner = inner;
        }
        else
        {
            auto inner = std::make_shared<MSliceableStlBase>(m_mesh, m_transform);
            inner->GetOptions().notSolid = acceptOpen;
            inner->GetOptions().vectorBlockPerContour = false;
            ExtractStlBaseOptions(inner->GetOptions());
            m_inner = inner;
        }
    }
    // Options changed since the last call reach an inner sliceable of this kind only. Another
    // inner one keeps the settings it was made with.
    if (auto* carrier = dynamic_cast<ITrevAMSliceable*>(m_inner.get()))
        carrier->options = options;
}

unsigned long SliceableStl::_GetNumPreferredTargets() const
{
    _ValidateSliceable();
    return m_inner != nullptr ? m_inner->GetNumPreferredTargets() : 1;
}

void SliceableStl::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                  std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _ValidateSliceable();
    if (m_inner != nullptr)
        m_inner->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    else
        SliceableBox().Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableStl::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _ValidateSliceable();
    if (m_inner != nullptr)
        m_inner->CreateSliceStackBegin(context);
}

void SliceableStl::_OnCreateSliceStackEnd(ContextSliceStack& context) const
{
    // Nothing is made here: without an inner sliceable no stack was begun that would have to be
    // ended.
    if (m_inner != nullptr)
        m_inner->CreateSliceStackEnd(context);
}

bool SliceableStl::_OnSliceContext(ContextSlice& context) const
{
    _ValidateSliceable();
    // A mesh without an assembly has no labels, so there is nothing to do and that counts as
    // success. The test stands before the null check, so it covers a missing mesh too.
    if (options.labels.labelsOnly && AssemblyOf(m_mesh) == nullptr)
        return true;
    if (m_inner == nullptr)
        return false;
    return m_inner->SliceContext(context);
}

std::shared_ptr<SliceableStl> SliceableStl::CreateWorkerCopyOfMesh() const
{
    _ValidateSliceable();
    if (m_inner == nullptr)
        return nullptr;
    std::shared_ptr<ISliceable const> inner = m_inner->CreateWorkerCopy();
    if (inner == nullptr)
        return nullptr;
    auto copy = std::make_shared<SliceableStl>(m_mesh, m_transform, options);
    copy->allowOpenContours = allowOpenContours;
    copy->m_sourceProperties = m_sourceProperties;
    // The copy only slices: its inner is never changed through it.
    copy->m_inner = std::const_pointer_cast<ISliceable>(inner);
    return copy;
}

} // namespace TrevAM
