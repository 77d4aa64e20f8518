// Making the children of a component instance sliceable, and the z bands of surface textures.

#include "am/sliceablesqrx/SliceableAssemblyComponentInstance.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyPreprocess.h"
#include "am/assemblies/ShapePreprocessed.h"
#include "am/common/objects/Modules.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableAssemblyComponent.h"
#include "am/sliceablesqrx/SliceableLabel.h"
#include "am/sliceablesqrx/SliceableShape.h"
#include "am/sliceablesqrx/SliceableVolumeStructure.h"
#include "common/shared/MUnit.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <optional>

namespace TrevAM
{

namespace
{
// The limits of a signed 32-bit integer. Used as a z range they mean that a working shape fits
// every layer within those limits, so _UpdateSliceShapes has nothing to rebuild.
constexpr std::int64_t WholeFrom = -2147483648LL;
constexpr std::int64_t WholeTo = 2147483647;

bool BoolProperty(AssemblyComponent const& component, std::string const& name)
{
    PersistentProperties const* properties = component.GetQRXProperties();
    bool const* value = properties != nullptr ? properties->GetProperty<bool>(name) : nullptr;
    return value != nullptr && *value;
}

std::int64_t TenMillimetres()
{
    // The product is rounded before the cast, which would otherwise cut off the fraction. If
    // GetIE() returned 1000, the result would be 10000.
    return static_cast<std::int32_t>(std::round(static_cast<double>(MUnit::GetIE()) * 10.0));
}

// Overrides the textures' error bound while the operator runs and gives every texture its own value
// back on every way out, an exception of the operator included.
class TextureMaxErrorOverride
{
public:
    // Stores the error bounds in list order; the destructor relies on the same order to hand them
    // back.
    explicit TextureMaxErrorOverride(AssemblyComponent const& component) : m_component(component)
    {
        for (auto const& texture : component.GetSurfaceTextures().GetSurfaceTextures())
            m_saved.push_back(texture->GetParameters().m_maxError);
    }
    void Set(std::int64_t maxError)
    {
        // The component is known here as const, yet its textures are really changed. Anyone who
        // reads them while this object lives sees the override.
        auto& textures = const_cast<AssemblyComponent&>(m_component).GetSurfaceTexturesUpdate();
        for (auto const& texture : textures.GetSurfaceTextures())
            texture->GetParametersUpdate().m_maxError = maxError;
        m_changed = true;
    }
    ~TextureMaxErrorOverride()
    {
        if (!m_changed)
            return;
        auto& textures = const_cast<AssemblyComponent&>(m_component).GetSurfaceTexturesUpdate();
        // Saved values belong to textures by index alone, so with a different count they could no
        // longer be matched and are not written.
        if (textures.GetSurfaceTextures().size() != m_saved.size())
            return;
        for (std::size_t i = 0; i < m_saved.size(); ++i)
            textures.GetSurfaceTextures()[i]->GetParametersUpdate().m_maxError = m_saved[i];
    }
    // A copy would write the saved values back a second time when it is destroyed.
    TextureMaxErrorOverride(TextureMaxErrorOverride const&) = delete;
    TextureMaxErrorOverride& operator=(TextureMaxErrorOverride const&) = delete;

private:
    AssemblyComponent const& m_component;
    std::vector<std::int64_t> m_saved;
    bool m_changed = false;
};
} // namespace

// Builds the slicer over the working shape when the operator has filled it, or else over the most
// processed shape the component has. The slicer gets the address of the shape, so m_mainShape must
// be released before the working mesh is cleared.
std::unique_ptr<SliceableShape> SliceableAssemblyComponentInstance::_MakeMainShape(bool overWorkingShape) const
{
    Shape const& shape = overWorkingShape ? static_cast<Shape const&>(*m_workingShape)
                                          : m_component->GetShapeMostProcessed(nullptr);
    auto sliceable = std::make_unique<SliceableShape>(&shape, m_transform.get(), options);
    // Solidity is read from the component's original shape, whichever shape is sliced.
    sliceable->GetOptions().notSolid = !m_component->GetShape().GetIsSupposedSolid();
    sliceable->GetOptions().vectorBlockPerContour = false;
    return sliceable;
}

// Builds the label slicers once and keeps them. They take m_sourceProperties at that moment, so it
// has to be set before the first call that prepares this instance.
void SliceableAssemblyComponentInstance::_PrepareLabelSlicers() const
{
    if (!m_labels.empty() || !ModuleEnabled(eModule::Labels) || options.labels.ignore)
        return;
    for (auto const& label : m_component->GetLabels().GetLabels())
    {
        auto sliceable = std::make_shared<SliceableLabel>(label.get(), m_transform.get());
        sliceable->m_sourceProperties = m_sourceProperties;
        m_labels.push_back(sliceable);
    }
}

// Serves three states: with a main shape present it just passes on the current options, with only
// a working shape it rebuilds the main shape, and with neither it builds everything. The last
// branch runs once, which is why structures and sub-components can be appended without clearing
// their lists.
void SliceableAssemblyComponentInstance::_PrepareSubSlicers() const
{
    _PrepareLabelSlicers();
    if (m_mainShape != nullptr)
    {
        // The qualified name reaches the options of the base class; SliceableShape has separate
        // ones of its own behind GetOptions().
        m_mainShape->ITrevAMSliceable::options = options;
        return;
    }
    if (m_workingShape != nullptr)
    {
        // Between the release and the rebuild of a z band.
        m_mainShape = _MakeMainShape(false);
        return;
    }

    m_workingShape = std::make_unique<ShapePreprocessed>(true, false);
    ShapePreprocessedProperties found;
    if (m_component->IsPreprocessed(&found))
    {
        Shape const& preprocessed = m_component->GetShapePreprocessed(found);
        // Different mesh pointers show that pre-processing really produced another mesh. Only then
        // are its properties, including the valid z range, taken over.
        if (preprocessed.GetStl() != m_component->GetShape().GetStl())
        {
            m_workingShape->SetStl(preprocessed.GetStl(), false);
            m_workingShape->GetPropertiesUpdate() = found;
            MStlBase const* mesh = preprocessed.GetStl();
            bool const hasElementInfo =
                mesh != nullptr && MStlBaseElementInfoStlDependency::GetDependency(mesh, false) != nullptr;
            // The original shape is kept as a second slicer only in these two cases, and
            // _OnSliceContext then clips each layer to it.
            if (hasElementInfo || BoolProperty(*m_component, PropertyNames::Zavel::IsZavelConverted))
                m_unprocessedShape =
                    std::make_unique<SliceableShape>(&m_component->GetShape(), m_transform.get(), options);
        }
    }
    m_mainShape = _MakeMainShape(false);

    if (ModuleEnabled(eModule::Structures))
        for (auto const& structure : m_component->GetVolumeStructures().GetVolumeStructures())
            if (structure->GetEnabled())
                m_structures.push_back(
                    std::make_shared<SliceableVolumeStructure>(structure.get(), m_component, m_transform.get()));

    if (ModuleEnabled(eModule::Assemblies))
        for (auto const& sub : m_component->GetSubComponents().GetComponents())
        {
            // Nested components get this instance's transform and options, and the source
            // properties go down with them so that labels at any depth can resolve their text.
            auto sliceable = std::make_unique<SliceableAssemblyComponent>(sub.get(), m_transform.get(), options);
            sliceable->m_sourceProperties = m_sourceProperties;
            m_subComponents.push_back(std::move(sliceable));
        }
}

// Makes the working shape valid for the given z area. Textured meshes may be built for one band of
// z at a time, so slicing upwards reuses a band until a layer leaves it and then processes the
// component again.
void SliceableAssemblyComponentInstance::_UpdateSliceShapes(M2DSliceZArea const& zArea) const
{
    ShapePreprocessedProperties::Range const& valid = m_workingShape->GetProperties().range;
    // Both ends of the layer must lie inside: a range of 1950..3050 accepts a layer of 3000..3050
    // but not one of 3050..3100.
    if (valid.from <= zArea.zBottom && zArea.zTop <= valid.to)
        return;

    // The old slicer may read the working mesh that is cleared below, so it has to go first.
    m_mainShape.reset();
    std::shared_ptr<IOperationAssemblyComponentPreprocess> op = CreateOperator();
    if (op == nullptr)
    {
        m_mainShape = _MakeMainShape(false);
        // Without an operator no other band could be produced, and the unlimited range lets later
        // layers return at the check above.
        m_workingShape->GetPropertiesUpdate().range = {WholeFrom, WholeTo};
        return;
    }

    // The working shape may still borrow the component's pre-processed mesh; the operator writes into
    // a mesh of its own so that the component keeps its geometry.
    if (!m_workingShape->GetOwnsStl() || m_workingShape->GetStl() == nullptr)
        m_workingShape->InitStl();
    m_workingShape->GetStl()->ClearStl(true);

    ShapePreprocessedProperties properties;
    properties.TexturesApplied = ModuleEnabled(eModule::Textures);
    // The range starts out unlimited and is narrowed to a band only when textures are to be
    // applied.
    properties.range = {WholeFrom, WholeTo};

    // Declared at function level so that the override stays in force through Operate() and ends
    // when the function is left.
    TextureMaxErrorOverride maxErrors(*m_component);
    auto const& textures = m_component->GetSurfaceTextures().GetSurfaceTextures();
    if (ModuleEnabled(eModule::Textures) && !textures.empty())
    {
        if (options.textures.maxError > 0)
            maxErrors.Set(options.textures.maxError);
        std::optional<std::int64_t> band;
        for (auto const& texture : textures)
        {
            // A zone width of -1 in the options means that each texture uses its own. Positive
            // widths shrink the band to the smallest, so 500 followed by 300 gives 300.
            std::int64_t const zone = options.textures.sliceZoneWidth == -1
                                          ? texture->GetParameters().m_sliceZoneWidth
                                          : options.textures.sliceZoneWidth;
            if (zone < 1)
                band = TenMillimetres();
            else
                band = band.has_value() ? std::min(*band, zone) : zone;
        }
        if (band.has_value() && *band > 0)
        {
            std::int64_t const h = *band;
            // Bands lie on multiples of h, and floor keeps this true below zero, where integer
            // division would round towards zero. With h = 1000 a bottom of 2300 starts at 2000 and
            // one of -250 starts at -1000.
            auto const start =
                static_cast<std::int64_t>(std::floor(static_cast<double>(zArea.zBottom) / static_cast<double>(h))) * h;
            properties.UnnamedFlag = true;
            // One layer thickness is added at both ends so that layers crossing a band edge still
            // fit: start 2000, h 1000 and thickness 50 give 1950..3050.
            properties.range = {start - zArea.Thickness, start + h + zArea.Thickness};
        }
    }

    op->m_component = m_component;
    op->m_targetShape = m_workingShape.get();
    op->m_properties = &properties;
    op->m_extra = const_cast<MMTransform*>(m_transform.get());
    bool const done = op->Operate();
    // The properties are a local variable, so the shared operator must not keep their address.
    op->m_properties = nullptr;
    if (done)
    {
        m_workingShape->GetPropertiesUpdate().range = properties.range;
        m_workingShape->Shape::GetPropertiesUpdate().Unify = true;
        m_mainShape = _MakeMainShape(true);
    }
    else
        m_mainShape = _MakeMainShape(false);
    // Replaces all earlier properties, also after a failed run. The stored range then keeps the
    // operator from being started again for every layer of the same band.
    m_workingShape->GetPropertiesUpdate() = properties;
}

} // namespace TrevAM
