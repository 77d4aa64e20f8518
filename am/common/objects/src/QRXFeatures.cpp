#include "am/common/objects/QRXFeatures.h"

namespace TrevAM
{

namespace QRX3Features
{
FeatureQRX3 const qrxfeature_unsupported_feature("SomeUnsupportedFeature", 1, true);
FeatureQRX3 const qrxfeature_supported_feature("SomeSupportedFeature", 1, true);
FeatureQRX3 const qrxfeature_stl_tet_mesh("StlTetMesh", 1, true);
FeatureQRX3 const qrxfeature_dynamic_slicetypes("DynamicSliceTypeInfo", 1, true);
} // namespace QRX3Features

QRXFeatures::QRXFeatures()
{
    // Built here rather than from the constants, so a set made during another library's static
    // initialisation does not depend on the order in which libraries initialise.
    supported.insert(FeatureQRX3("SomeSupportedFeature", 1, true));
    supported.insert(FeatureQRX3("DynamicSliceTypeInfo", 1, true));
}

bool QRXFeatures::AllFeaturesSupported(std::vector<FeatureQRX3>& unsupported) const
{
    unsupported.clear();
    for (FeatureQRX3 const& feature : used)
    {
        if (!IsSupported(feature))
            unsupported.push_back(feature);
    }
    return unsupported.empty();
}

} // namespace TrevAM
