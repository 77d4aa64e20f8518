#pragma once

#include <set>
#include <string>
#include <vector>

namespace TrevAM
{

/// One named file-format feature of a QRX project file. The name is the only key: two features
/// of the same name are equivalent whatever their versions and flags.
class FeatureQRX3
{
public:
    /// Empty name, version 1, mandatory.
    FeatureQRX3() = default;
    FeatureQRX3(std::string const& name, int version, bool mandatory)
        : name(name), version(version), mandatory(mandatory)
    {
    }
    ~FeatureQRX3() = default;

    /// By name only, as byte strings (unsigned bytes; a prefix orders first).
    bool operator<(FeatureQRX3 const& other) const { return name < other.name; }

    std::string name;      ///< the feature's name
    int version = 1;       ///< the feature's version
    bool mandatory = true; ///< whether a reader must support it
};

/// The features a file uses and those this library can read.
class QRXFeatures
{
public:
    /// Both flags false, nothing used; supported holds "SomeSupportedFeature" and
    /// "DynamicSliceTypeInfo".
    QRXFeatures();

    /// Adds a feature to the supported set; one whose name is present already is not added.
    void AddSupportedFeature(FeatureQRX3 const& feature) { supported.insert(feature); }
    /// Adds a feature to the used set; one whose name is present already is not added (the first
    /// stays, whatever its version and flag).
    void AddUsedFeature(FeatureQRX3 const& feature) { used.insert(feature); }
    /// True when a supported feature has that name.
    bool IsSupported(FeatureQRX3 const& feature) const { return supported.count(feature) != 0; }
    /// Clears `unsupported` and fills it, in name order, with copies of the used features whose
    /// names are not supported (the mandatory flag is not consulted). True when none.
    bool AllFeaturesSupported(std::vector<FeatureQRX3>& unsupported) const;

    bool hasFileAttachments = false;    ///< a saved object's properties hold file contents
    bool hasExternalProperties = false; ///< the database holds external properties
    std::set<FeatureQRX3> used;         ///< features the file uses
    std::set<FeatureQRX3> supported;    ///< features this library can read
};

/// The predefined features, each of version 1 and mandatory.
namespace QRX3Features
{
extern FeatureQRX3 const qrxfeature_unsupported_feature; ///< "SomeUnsupportedFeature"
extern FeatureQRX3 const qrxfeature_supported_feature;   ///< "SomeSupportedFeature"
extern FeatureQRX3 const qrxfeature_stl_tet_mesh;        ///< "StlTetMesh"
extern FeatureQRX3 const qrxfeature_dynamic_slicetypes;  ///< "DynamicSliceTypeInfo"
} // namespace QRX3Features

/// An object (a project reader or writer, a build database) that contributes features.
class IFeatureQRX3User
{
public:
    virtual ~IFeatureQRX3User() = default;

    /// Calls _OnAddUsedFeatures when `addUsed` is set, then _OnAddSupportedFeatures when
    /// `addSupported` is set.
    void AddFeatures(QRXFeatures& features, bool addUsed, bool addSupported) const
    {
        if (addUsed)
            _OnAddUsedFeatures(features);
        if (addSupported)
            _OnAddSupportedFeatures(features);
    }

protected:
    virtual void _OnAddUsedFeatures(QRXFeatures& features) const = 0;
    virtual void _OnAddSupportedFeatures(QRXFeatures& features) const = 0;
};

} // namespace TrevAM
