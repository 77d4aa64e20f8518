#pragma once

#include <string>

// The names of shared properties, component kinds and property groups. Property sets compare
// names byte for byte, so these texts match what other programs wrote, irregular spellings
// included. Two constants may hold the same text.

namespace TrevAM
{

/// Identifiers of property groups.
namespace PropertyGroupIDs
{
extern std::string const IDAllPlatforms;     ///< "IDAllPlatforms"
extern std::string const IDAllPartInstances; ///< "IDAllPartInstances"
extern std::string const IDAllUniqueParts;   ///< "IDAllUniqueParts"
} // namespace PropertyGroupIDs

/// Names of the component flags.
namespace ComponentPropertyNames
{
extern std::string const IsOuterHull; ///< "Component.IsOuterHull"
extern std::string const IsInnerHull; ///< "Component.IsInnerHull"
extern std::string const IsCore;      ///< "Component.IsCore"
} // namespace ComponentPropertyNames

/// Component kinds, as braced GUID texts.
namespace PropertyIDs
{
extern std::string const IDComponentSolidSupport;    ///< "{64C30105-F469-410C-A177-915478E4CE62}"
extern std::string const IDComponentNonSolidSupport; ///< "{2BE4579A-9ED2-4F2B-982B-1B52BAE54E65}"
extern std::string const IDNetComponent;             ///< "{0141B402-8915-481C-870D-726598BA2E5F}"
} // namespace PropertyIDs

/// Values of the property "ObjectType".
namespace ObjectTypes
{
extern std::string const ObjectTypePlatform;          ///< "TypePlatform"
extern std::string const ObjectTypePartInstance;      ///< "TypePartInstance"
extern std::string const ObjectTypeUniquePart;        ///< "TypeUniquePart"
extern std::string const ObjectTypeAssembly;          ///< "TypeAssembly"
extern std::string const ObjectTypeAssemblyComponent; ///< "TypeAssemblyComponent"
extern std::string const ObjectTypeLabel;             ///< "TypeLabel"
extern std::string const ObjectTypeSupport;           ///< "TypeSupport"
} // namespace ObjectTypes

/// Names of shared properties.
namespace PropertyNames
{
extern std::string const Selected;            ///< "Selected"
extern std::string const IsDummy;             ///< "IsDummy"
extern std::string const PartPosition;        ///< "PartPosition"
extern std::string const PartMaterialColor;   ///< "PartMaterialColor"
extern std::string const PartName;            ///< "PartName"
extern std::string const IsPlatform;          ///< "IsPlatform"
extern std::string const ObjectType;          ///< "ObjectType"
extern std::string const LabelDictionary;     ///< "LabelDictionary"
extern std::string const ResolvedLabels;      ///< "ResolvedLabels"
extern std::string const ResolvedLabel;       ///< "ResolvedLabel"
extern std::string const IsWallSupport;       ///< "IsWallSupport"
extern std::string const IsVolumeSupport;     ///< "IsVolumeSupport"
extern std::string const SupportBPParameters; ///< "SupportBPParameters"
} // namespace PropertyNames

namespace PropertyNames::DocGen
{
extern std::string const DocGenProperties; ///< "DocGenProperties"
} // namespace PropertyNames::DocGen

namespace PropertyNames::CorvaneRobot
{
extern std::string const PartTags; ///< "CorvaneRobot.PartTags"
} // namespace PropertyNames::CorvaneRobot

namespace PropertyNames::Print3D
{
extern std::string const SelectedPrinterName; ///< "Print3D.SelectedPrinterName"
extern std::string const OldSelectedQueueID;  ///< "Print3D.QueueId"
extern std::string const SelectedQueueID;     ///< "BP.QueueID"
} // namespace PropertyNames::Print3D

namespace PropertyNames::Common
{
extern std::string const OrderIndex; ///< "OrderIndex"
} // namespace PropertyNames::Common

namespace PropertyNames::VastrelDriver
{
extern std::string const ProfileCategory;        ///< "VastrelProcessor.ProfileCategory"
extern std::string const ProfileRecoat;          ///< "VastrelProcessor.ProfileRecoating"
extern std::string const ProfileSlice;           ///< "VastrelProcessor.ProfileSlicing"
extern std::string const ProfileHatch;           ///< "VastrelProcessor.ProfileHatching"
extern std::string const ProfileScan;            ///< "VastrelProcessor.ProfileScanning"
extern std::string const ProfileScanSupport;     ///< "VastrelProcessor.ProfileScanningSupport"
extern std::string const ProfileBuildStrategies; ///< "VastrelProcessor.ProfileBuildStrategies"
extern std::string const ProfilePylora;          ///< "VastrelProcessor.ProfilePylora"
extern std::string const ProfileStlPlus;         ///< "VastrelProcessor.ProfileStlPlus"
} // namespace PropertyNames::VastrelDriver

namespace PropertyNames::EOS
{
extern std::string const ProfilePreSlice;         ///< "EOSProcessor.ProfilePreSlicing"
extern std::string const ProfileSlice;            ///< "EOSProcessor.ProfileSlicing"
extern std::string const ProfilePostProcess;      ///< "EOSProcessor.ProfilePostProcess"
extern std::string const ProfilePostProcessParts; ///< "EOSProcessor.ProfilePostProcessParts"
extern std::string const
    ProfilePostProcessNonSolidSupports; ///< "EOSProcessor.ProfilePostProcessNonSolidSupports"
extern std::string const ProfilePostProcessSolidSupports; ///< "EOSProcessor.ProfilePostProcessSolidSupports"
extern std::string const ProfileParameterSetDetails;      ///< "EOSProcessor.ProfileParameterSetDetails"
extern std::string const ProfileExposureTypeParts;        ///< "EOSProcessor.ProfileExposureTypeParts"
extern std::string const
    ProfileExposureTypeNonSolidSupports; ///< "EOSProcessor.ProfileExposureTypeNonSolidSupports"
extern std::string const
    ProfileExposureTypeSolidSupports; ///< "EOSProcessor.ProfileExposureTypeSolidSupports"
} // namespace PropertyNames::EOS

namespace PropertyNames::Basic
{
extern std::string const ProfilePreSlice; ///< "BasicProcessor.ProfilePreSlicing"
extern std::string const ProfileSlice;    ///< "BasicProcessor.ProfileSlicing"
extern std::string const ProfileExport;   ///< "BasicProcessor.ProfileExport"
} // namespace PropertyNames::Basic

namespace PropertyNames::Quarvel
{
extern std::string const ProfilePreSlice; ///< "QuarvelProcessor.ProfilePreSlicing"
extern std::string const ProfileSlice;    ///< "QuarvelProcessor.ProfileSlicing"
extern std::string const ProfileExport;   ///< "QuarvelProcessor.ProfileExport"
} // namespace PropertyNames::Quarvel

namespace PropertyNames::ObjetDriver
{
extern std::string const PrintQuality;     ///< "ObjetDriver.PrintQuality"
extern std::string const SelectedResin;    ///< "ObjetDriver.SelectedResin"
extern std::string const MaterialName;     ///< "ObjetDriver.MaterialName"
extern std::string const SurfaceStyle;     ///< "ObjetDriver.SurfaceStyle"
extern std::string const GridStyle;        ///< "ObjetDriver.GridStyle"
extern std::string const Hollow;           ///< "ObjetDriver.Hollow"
extern std::string const LockOrientation;  ///< "ObjetDriver.LockOrientation"
extern std::string const CoatingMaterial;  ///< "ObjetDriver.CoatingMaterial"
extern std::string const CoatingThickness; ///< "ObjetDriver.CoatingThickness"
} // namespace PropertyNames::ObjetDriver

namespace PropertyNames::ArcamProcessor
{
extern std::string const SelectedCategory;  ///< "ArcamProcessor.SelectedCategory"
extern std::string const PreSlicingProfile; ///< "ArcamProcessor.PreSlicingProfile"
extern std::string const SlicingProfile;    ///< "ArcamProcessor.SlicingProfile"
extern std::string const StartPlateTheme;   ///< "ArcamProcessor.StartPlateTheme"
extern std::string const MaterialTheme;     ///< "ArcamProcessor.MaterialTheme"
extern std::string const ProcessingTheme;   ///< "ArcamProcessor.ProcessingTheme"
extern std::string const ProcessingPreset;  ///< "ArcamProcessor.ProcessingPreset"
extern std::string const ProcessingSteps;   ///< "ArcamProcessor.ProcessingSteps"
} // namespace PropertyNames::ArcamProcessor

namespace PropertyNames::Slicing
{
extern std::string const ModelIndex;     ///< "ModelIndex"
extern std::string const ComponentIndex; ///< "ComponentIndex"
} // namespace PropertyNames::Slicing

namespace PropertyNames::SliceStack
{
extern std::string const ModelIndex;            ///< "ModelIndex"
extern std::string const ComponentIndex;        ///< "ComponentIndex"
extern std::string const GuidPartInstance;      ///< "GuidPartInstance"
extern std::string const GuidAssemblyComponent; ///< "GuidAssemblyComponent"
} // namespace PropertyNames::SliceStack

namespace PropertyNames::MetalProcessor
{
extern std::string const ProfileCategory;        ///< "DuzedIzirovora.ProfileCategory"
extern std::string const ProfileShortcut;        ///< "MetalProcessor.Shortcut"
extern std::string const ProfilePreSlice;        ///< "MetalProcessor.PreSliceProfile"
extern std::string const ProfileSlicing;         ///< "MetalProcessor.SlicingProfile"
extern std::string const ProfileHatching;        ///< "MetalProcessor.HatchingProfile"
extern std::string const ProfileScanning;        ///< "MetalProcessor.ScanningProfile"
extern std::string const ProfileScanningSupport; ///< "MetalProcessor.ScanningProfileSupport"
extern std::string const ProfilePlatform;        ///< "MetalProcessor.PlatformProfile"
} // namespace PropertyNames::MetalProcessor

namespace PropertyNames::MichelinProcessor
{
extern std::string const ProfilePreSlicing; ///< "MichelinProcessor.ProfilePreSlicing"
extern std::string const ProfileSlicing;    ///< "MichelinProcessor.ProfileSlicing"
extern std::string const ProfileBuild;      ///< "MichelinProcessor.ProfileBuild"
extern std::string const MassEditDefault;   ///< "MichelinProcessor.MassEditDefault"
extern std::string const IsPunch;           ///< "Michelin.IsPunch"
extern std::string const PunchReference;    ///< "Michelin.PunchReference"
} // namespace PropertyNames::MichelinProcessor

namespace PropertyNames::BaoyanProcessor
{
extern std::string const ProfileShortcut;        ///< "BaoyanProcessor.Shortcut"
extern std::string const ProfileSlicing;         ///< "BaoyanProcessor.SlicingProfile"
extern std::string const ProfileHatching;        ///< "BaoyanProcessor.HatchingProfile"
extern std::string const ProfileScanning;        ///< "BaoyanProcessor.ScanningProfile"
extern std::string const ProfileScanningSupport; ///< "BaoyanProcessor.ScanningProfileSupport"
extern std::string const ProfilePlatform;        ///< "BaoyanProcessor.PlatformProfile"
} // namespace PropertyNames::BaoyanProcessor

namespace PropertyNames::InsstekProcessor
{
extern std::string const CategoryAxisMode;             ///< "DuzedIzirovora.ProfileCategory"
extern std::string const ProfileModelType;             ///< "InsstekProcessor.ProfileModelType"
extern std::string const ProfileJIGsPosition;          ///< "InsstekProcessor.ProfileJIGsPosition"
extern std::string const ProfileBaseSubstrate;         ///< "InsstekProcessor.ProfileBaseSubstrate"
extern std::string const ProfileBaseSubstrateMaterial; ///< "InsstekProcessor.ProfileBaseSubstrateMaterial"
extern std::string const ProfileDMTModulue;            ///< "InsstekProcessor.ProfileDMTModulue"
extern std::string const ProfileToolPath;              ///< "InsstekProcessor.ProfileToolPath"
extern std::string const ProfileMaterialMargin;        ///< "InsstekProcessor.ProfileMaterialMargin"
extern std::string const ProfileZCompensation;         ///< "InsstekProcessor.ProfileZCompensation"
extern std::string const ProfilePowderSizeFeederMain;  ///< "InsstekProcessor.ProfilePowderSizeFeederMain"
extern std::string const ProfilePowderAlloyFeederMain; ///< "InsstekProcessor.ProfilePowderAlloyFeederMain"
extern std::string const
    ProfilePowderAlloyMaterialFeederMain; ///< "InsstekProcessor.ProfilePowderAlloyMaterialFeederMain"
extern std::string const ProfilePowderSizeFeederLeft;  ///< "InsstekProcessor.ProfilePowderSizeFeederLeft"
extern std::string const ProfilePowderAlloyFeederLeft; ///< "InsstekProcessor.ProfilePowderAlloyFeederLeft"
extern std::string const
    ProfilePowderAlloyMaterialFeederLeft; ///< "InsstekProcessor.ProfilePowderAlloyMaterialFeederLeft"
extern std::string const ProfilePowderSizeFeederRight;  ///< "InsstekProcessor.ProfilePowderSizeFeederRight"
extern std::string const ProfilePowderAlloyFeederRight; ///< "InsstekProcessor.ProfilePowderAlloyFeederRight"
extern std::string const
    ProfilePowderAlloyMaterialFeederRight;  ///< "InsstekProcessor.ProfilePowderAlloyMaterialFeederRight"
extern std::string const FeederType;        ///< "InsstekProcessor.FeederType"
extern std::string const PriorityValue;     ///< "InsstekProcessor.Priority"
extern std::string const SlicingDirectionX; ///< "Insstek.Slicing_Direction_X"
extern std::string const SlicingDirectionY; ///< "Insstek.Slicing_Direction_y"
extern std::string const SlicingDirectionZ; ///< "Insstek.Slicing_Direction_Z"
extern std::string const RapidZHeightType;  ///< "InsstekProcessor.RapidZHeightType"
extern std::string const RapidZHeight;      ///< "InsstekProcessor.RapidZHeight"
} // namespace PropertyNames::InsstekProcessor

namespace PropertyNames::Zavel
{
extern std::string const IsZavelConverted; ///< "IsZavelConverted"
} // namespace PropertyNames::Zavel

} // namespace TrevAM
