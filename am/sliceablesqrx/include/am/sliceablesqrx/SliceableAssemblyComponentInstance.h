#pragma once

#include "am/common/objects/Object.h"
#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"

#include <memory>
#include <string>
#include <vector>

class MMTransform;

namespace TrevAM
{

class AssemblyComponent;
class ShapePreprocessed;
class SliceContextAssemblyComponent;
class SliceableAssemblyComponent;
class SliceableLabel;
class SliceableShape;
class SliceableVolumeStructure;

/// One shape instance of one assembly component at one z area: the component's shape (pre-processed
/// with surface textures per z band when an operator is installed), its sub-components, labels and
/// volume structure, combined into the current slice. Sliced through a SliceContextAssemblyComponent,
/// the result is then merged into the parent slice by the component's build mode. The component is not
/// owned; the transform is cloned. One thread at a time.
class SliceableAssemblyComponentInstance : public ISliceable, public ISourcePropertyHolder, public ITrevAMSliceable
{
public:
    /// `component` must not be null; `transform` may be (no transform).
    SliceableAssemblyComponentInstance(AssemblyComponent const* component, MMTransform const* transform,
                                       ITrevAMSliceable::Options const& options);
    ~SliceableAssemblyComponentInstance() override;
    SliceableAssemblyComponentInstance(SliceableAssemblyComponentInstance const&) = delete;
    SliceableAssemblyComponentInstance& operator=(SliceableAssemblyComponentInstance const&) = delete;

    /// The component's name, else its mesh's name, else empty.
    std::string GetName() const;
    /// The own transform (null: none).
    MMTransform const* GetTransform() const { return m_transform.get(); }

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// Fills the current slice (cleared first); true unless the context has no current slice.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _PrepareLabelSlicers() const;
    void _PrepareSubSlicers() const;
    /// Rebuilds the main shape sliceable when the z area leaves the working shape's valid range.
    void _UpdateSliceShapes(M2DSliceZArea const& zArea) const;
    /// Merges the current slice into the parent slice by the build mode.
    void _UpdateSliceContext(SliceContextAssemblyComponent& context) const;
    std::unique_ptr<SliceableShape> _MakeMainShape(bool overWorkingShape) const;

    void _SliceLabels(M2DSlice& s, M2DSlice& collected, ContextSlice const& context) const;
    void _SliceStructure(M2DSlice& s, ContextSlice const& context) const;

    AssemblyComponent const* m_component;
    std::unique_ptr<MMTransform> m_transform;
    mutable std::unique_ptr<ShapePreprocessed> m_workingShape;
    mutable std::unique_ptr<SliceableShape> m_mainShape;
    mutable std::unique_ptr<SliceableShape> m_unprocessedShape;
    mutable M2DSliceVectorTypeInfo m_typeInfo;
    mutable std::vector<std::shared_ptr<SliceableVolumeStructure>> m_structures;
    mutable std::vector<std::shared_ptr<SliceableLabel>> m_labels;
    mutable std::vector<std::unique_ptr<SliceableAssemblyComponent>> m_subComponents;
};

} // namespace TrevAM
