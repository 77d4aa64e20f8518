#include "am/qrxdatabase/UniquePart.h"

#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cstdint>

namespace TrevAM
{

namespace
{
std::string const TempTransform = "TempTransform";
std::string const MeshSummary = "MeshSummary";
} // namespace

UniquePart::UniquePart() : Shape(true, false), Object(true, true)
{
    GetQRXProperties()->SetProperty(PropertyNames::ObjectType, ObjectTypes::ObjectTypeUniquePart);
}

UniquePart::UniquePart(MStlBase* mesh, bool owns) : Shape(mesh, owns), Object(true, true)
{
    GetQRXProperties()->SetProperty(PropertyNames::ObjectType, ObjectTypes::ObjectTypeUniquePart);
}

UniquePart::~UniquePart()
{
    m_cache.reset();
}

UniquePartSliceDataCache* UniquePart::GetCachedSliceData(bool create)
{
    if (m_cache == nullptr && create)
        m_cache = std::make_unique<UniquePartSliceDataCache>(this);
    return m_cache.get();
}

void UniquePart::DestroyCachedSliceData()
{
    m_cache.reset();
}

void UniquePart::SetTransformation(MMTransformMatrix const& matrix)
{
    GetQRXProperties()->SetProperty(TempTransform, matrix);
}

MMTransformMatrix const* UniquePart::GetTransformation() const
{
    return GetQRXProperties()->GetProperty<MMTransformMatrix>(TempTransform);
}

void UniquePart::ResetTransformation(bool apply)
{
    if (apply && GetStl() != nullptr)
    {
        if (MMTransformMatrix const* pending = GetTransformation())
        {
            MMTransformMatrix const matrix(*pending);
            GetStl()->Transform(matrix);
        }
    }
    GetQRXProperties()->RemoveProperty(TempTransform, false);
}

void UniquePart::_OnSaxWritePropertiesBegin(QRXFileContextWrite const& context) const
{
    PersistentProperties* properties = const_cast<UniquePart*>(this)->GetQRXProperties();
    MStlBase* mesh = GetStl();
    if (!context.general.identityOnly || mesh == nullptr || properties == nullptr)
        return;
    PersistentProperties* summary = properties->GetProperty<PersistentProperties>(MeshSummary);
    if (summary == nullptr)
    {
        properties->SetProperty(MeshSummary, PersistentProperties());
        summary = properties->GetProperty<PersistentProperties>(MeshSummary);
    }
    mesh->UpdateExtremes(false);
    std::int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    summary->SetProperty<std::int64_t>("XMin", xMin);
    summary->SetProperty<std::int64_t>("XMax", xMax);
    summary->SetProperty<std::int64_t>("YMin", yMin);
    summary->SetProperty<std::int64_t>("YMax", yMax);
    summary->SetProperty<std::int64_t>("ZMin", zMin);
    summary->SetProperty<std::int64_t>("ZMax", zMax);
    summary->SetProperty<std::int64_t>("MeshNumTriangles",
                                       static_cast<std::int64_t>(mesh->GetNumTriangles()));
    summary->SetProperty<std::int64_t>("MeshNumVertices",
                                       static_cast<std::int64_t>(mesh->GetPointList().GetNumberOfPoints()));
}

void UniquePart::_OnSaxWritePropertiesEnd() const
{
    if (PersistentProperties* properties = const_cast<UniquePart*>(this)->GetQRXProperties())
        properties->RemoveProperty(MeshSummary, false);
}

void UniquePart::_OnQueryQRXFeatures(QRXFeatures& features) const
{
    if (GetSliceStack() != nullptr && M2DSliceUtilities::HasQRX3DynamicTypeInfo(*GetSliceStack()))
        features.AddUsedFeature(QRX3Features::qrxfeature_dynamic_slicetypes);
}

} // namespace TrevAM
