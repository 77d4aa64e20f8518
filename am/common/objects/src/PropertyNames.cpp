#include "am/common/objects/PropertyNames.h"

namespace TrevAM
{

namespace PropertyGroupIDs
{
std::string const IDAllPlatforms = "IDAllPlatforms";
std::string const IDAllPartInstances = "IDAllPartInstances";
std::string const IDAllUniqueParts = "IDAllUniqueParts";
} // namespace PropertyGroupIDs

namespace ComponentPropertyNames
{
std::string const IsOuterHull = "Component.IsOuterHull";
std::string const IsInnerHull = "Component.IsInnerHull";
std::string const IsCore = "Component.IsCore";
} // namespace ComponentPropertyNames

namespace PropertyIDs
{
std::string const IDComponentSolidSupport = "{64C30105-F469-410C-A177-915478E4CE62}";
std::string const IDComponentNonSolidSupport = "{2BE4579A-9ED2-4F2B-982B-1B52BAE54E65}";
std::string const IDNetComponent = "{0141B402-8915-481C-870D-726598BA2E5F}";
} // namespace PropertyIDs

namespace ObjectTypes
{
std::string const ObjectTypePlatform = "TypePlatform";
std::string const ObjectTypePartInstance = "TypePartInstance";
std::string const ObjectTypeUniquePart = "TypeUniquePart";
std::string const ObjectTypeAssembly = "TypeAssembly";
std::string const ObjectTypeAssemblyComponent = "TypeAssemblyComponent";
std::string const ObjectTypeLabel = "TypeLabel";
std::string const ObjectTypeSupport = "TypeSupport";
} // namespace ObjectTypes

namespace PropertyNames
{
std::string const Selected = "Selected";
std::string const IsDummy = "IsDummy";
std::string const PartPosition = "PartPosition";
std::string const PartMaterialColor = "PartMaterialColor";
std::string const PartName = "PartName";
std::string const IsPlatform = "IsPlatform";
std::string const ObjectType = "ObjectType";
std::string const LabelDictionary = "LabelDictionary";
std::string const ResolvedLabels = "ResolvedLabels";
std::string const ResolvedLabel = "ResolvedLabel";
std::string const IsWallSupport = "IsWallSupport";
std::string const IsVolumeSupport = "IsVolumeSupport";
std::string const SupportBPParameters = "SupportBPParameters";
} // namespace PropertyNames

namespace PropertyNames::DocGen
{
std::string const DocGenProperties = "DocGenProperties";
} // namespace PropertyNames::DocGen

namespace PropertyNames::CorvaneRobot
{
std::string const PartTags = "CorvaneRobot.PartTags";
} // namespace PropertyNames::CorvaneRobot

namespace PropertyNames::Print3D
{
std::string const SelectedPrinterName = "Print3D.SelectedPrinterName";
std::string const OldSelectedQueueID = "Print3D.QueueId";
std::string const SelectedQueueID = "BP.QueueID";
} // namespace PropertyNames::Print3D

namespace PropertyNames::Common
{
std::string const OrderIndex = "OrderIndex";
} // namespace PropertyNames::Common

namespace PropertyNames::VastrelDriver
{
std::string const ProfileCategory = "VastrelProcessor.ProfileCategory";
std::string const ProfileRecoat = "VastrelProcessor.ProfileRecoating";
std::string const ProfileSlice = "VastrelProcessor.ProfileSlicing";
std::string const ProfileHatch = "VastrelProcessor.ProfileHatching";
std::string const ProfileScan = "VastrelProcessor.ProfileScanning";
std::string const ProfileScanSupport = "VastrelProcessor.ProfileScanningSupport";
std::string const ProfileBuildStrategies = "VastrelProcessor.ProfileBuildStrategies";
std::string const ProfilePylora = "VastrelProcessor.ProfilePylora";
std::string const ProfileStlPlus = "VastrelProcessor.ProfileStlPlus";
} // namespace PropertyNames::VastrelDriver

namespace PropertyNames::EOS
{
std::string const ProfilePreSlice = "EOSProcessor.ProfilePreSlicing";
std::string const ProfileSlice = "EOSProcessor.ProfileSlicing";
std::string const ProfilePostProcess = "EOSProcessor.ProfilePostProcess";
std::string const ProfilePostProcessParts = "EOSProcessor.ProfilePostProcessParts";
std::string const ProfilePostProcessNonSolidSupports = "EOSProcessor.ProfilePostProcessNonSolidSupports";
std::string const ProfilePostProcessSolidSupports = "EOSProcessor.ProfilePostProcessSolidSupports";
std::string const ProfileParameterSetDetails = "EOSProcessor.ProfileParameterSetDetails";
std::string const ProfileExposureTypeParts = "EOSProcessor.ProfileExposureTypeParts";
std::string const ProfileExposureTypeNonSolidSupports = "EOSProcessor.ProfileExposureTypeNonSolidSupports";
std::string const ProfileExposureTypeSolidSupports = "EOSProcessor.ProfileExposureTypeSolidSupports";
} // namespace PropertyNames::EOS

namespace PropertyNames::Basic
{
std::string const ProfilePreSlice = "BasicProcessor.ProfilePreSlicing";
std::string const ProfileSlice = "BasicProcessor.ProfileSlicing";
std::string const ProfileExport = "BasicProcessor.ProfileExport";
} // namespace PropertyNames::Basic

namespace PropertyNames::Quarvel
{
std::string const ProfilePreSlice = "QuarvelProcessor.ProfilePreSlicing";
std::string const ProfileSlice = "QuarvelProcessor.ProfileSlicing";
std::string const ProfileExport = "QuarvelProcessor.ProfileExport";
} // namespace PropertyNames::Quarvel

namespace PropertyNames::ObjetDriver
{
std::string const PrintQuality = "ObjetDriver.PrintQuality";
std::string const SelectedResin = "ObjetDriver.SelectedResin";
std::string const MaterialName = "ObjetDriver.MaterialName";
std::string const SurfaceStyle = "ObjetDriver.SurfaceStyle";
std::string const GridStyle = "ObjetDriver.GridStyle";
std::string const Hollow = "ObjetDriver.Hollow";
std::string const LockOrientation = "ObjetDriver.LockOrientation";
std::string const CoatingMaterial = "ObjetDriver.CoatingMaterial";
std::string const CoatingThickness = "ObjetDriver.CoatingThickness";
} // namespace PropertyNames::ObjetDriver

namespace PropertyNames::ArcamProcessor
{
std::string const SelectedCategory = "ArcamProcessor.SelectedCategory";
std::string const PreSlicingProfile = "ArcamProcessor.PreSlicingProfile";
std::string const SlicingProfile = "ArcamProcessor.SlicingProfile";
std::string const StartPlateTheme = "ArcamProcessor.StartPlateTheme";
std::string const MaterialTheme = "ArcamProcessor.MaterialTheme";
std::string const ProcessingTheme = "ArcamProcessor.ProcessingTheme";
std::string const ProcessingPreset = "ArcamProcessor.ProcessingPreset";
std::string const ProcessingSteps = "ArcamProcessor.ProcessingSteps";
} // namespace PropertyNames::ArcamProcessor

namespace PropertyNames::Slicing
{
std::string const ModelIndex = "ModelIndex";
std::string const ComponentIndex = "ComponentIndex";
} // namespace PropertyNames::Slicing

namespace PropertyNames::SliceStack
{
std::string const ModelIndex = "ModelIndex";
std::string const ComponentIndex = "ComponentIndex";
std::string const GuidPartInstance = "GuidPartInstance";
std::string const GuidAssemblyComponent = "GuidAssemblyComponent";
} // namespace PropertyNames::SliceStack

namespace PropertyNames::MetalProcessor
{
std::string const ProfileCategory = "DuzedIzirovora.ProfileCategory";
std::string const ProfileShortcut = "MetalProcessor.Shortcut";
std::string const ProfilePreSlice = "MetalProcessor.PreSliceProfile";
std::string const ProfileSlicing = "MetalProcessor.SlicingProfile";
std::string const ProfileHatching = "MetalProcessor.HatchingProfile";
std::string const ProfileScanning = "MetalProcessor.ScanningProfile";
std::string const ProfileScanningSupport = "MetalProcessor.ScanningProfileSupport";
std::string const ProfilePlatform = "MetalProcessor.PlatformProfile";
} // namespace PropertyNames::MetalProcessor

namespace PropertyNames::MichelinProcessor
{
std::string const ProfilePreSlicing = "MichelinProcessor.ProfilePreSlicing";
std::string const ProfileSlicing = "MichelinProcessor.ProfileSlicing";
std::string const ProfileBuild = "MichelinProcessor.ProfileBuild";
std::string const MassEditDefault = "MichelinProcessor.MassEditDefault";
std::string const IsPunch = "Michelin.IsPunch";
std::string const PunchReference = "Michelin.PunchReference";
} // namespace PropertyNames::MichelinProcessor

namespace PropertyNames::BaoyanProcessor
{
std::string const ProfileShortcut = "BaoyanProcessor.Shortcut";
std::string const ProfileSlicing = "BaoyanProcessor.SlicingProfile";
std::string const ProfileHatching = "BaoyanProcessor.HatchingProfile";
std::string const ProfileScanning = "BaoyanProcessor.ScanningProfile";
std::string const ProfileScanningSupport = "BaoyanProcessor.ScanningProfileSupport";
std::string const ProfilePlatform = "BaoyanProcessor.PlatformProfile";
} // namespace PropertyNames::BaoyanProcessor

namespace PropertyNames::InsstekProcessor
{
std::string const CategoryAxisMode = "DuzedIzirovora.ProfileCategory";
std::string const ProfileModelType = "InsstekProcessor.ProfileModelType";
std::string const ProfileJIGsPosition = "InsstekProcessor.ProfileJIGsPosition";
std::string const ProfileBaseSubstrate = "InsstekProcessor.ProfileBaseSubstrate";
std::string const ProfileBaseSubstrateMaterial = "InsstekProcessor.ProfileBaseSubstrateMaterial";
std::string const ProfileDMTModulue = "InsstekProcessor.ProfileDMTModulue";
std::string const ProfileToolPath = "InsstekProcessor.ProfileToolPath";
std::string const ProfileMaterialMargin = "InsstekProcessor.ProfileMaterialMargin";
std::string const ProfileZCompensation = "InsstekProcessor.ProfileZCompensation";
std::string const ProfilePowderSizeFeederMain = "InsstekProcessor.ProfilePowderSizeFeederMain";
std::string const ProfilePowderAlloyFeederMain = "InsstekProcessor.ProfilePowderAlloyFeederMain";
std::string const ProfilePowderAlloyMaterialFeederMain =
    "InsstekProcessor.ProfilePowderAlloyMaterialFeederMain";
std::string const ProfilePowderSizeFeederLeft = "InsstekProcessor.ProfilePowderSizeFeederLeft";
std::string const ProfilePowderAlloyFeederLeft = "InsstekProcessor.ProfilePowderAlloyFeederLeft";
std::string const ProfilePowderAlloyMaterialFeederLeft =
    "InsstekProcessor.ProfilePowderAlloyMaterialFeederLeft";
std::string const ProfilePowderSizeFeederRight = "InsstekProcessor.ProfilePowderSizeFeederRight";
std::string const ProfilePowderAlloyFeederRight = "InsstekProcessor.ProfilePowderAlloyFeederRight";
std::string const ProfilePowderAlloyMaterialFeederRight =
    "InsstekProcessor.ProfilePowderAlloyMaterialFeederRight";
std::string const FeederType = "InsstekProcessor.FeederType";
std::string const PriorityValue = "InsstekProcessor.Priority";
std::string const SlicingDirectionX = "Insstek.Slicing_Direction_X";
std::string const SlicingDirectionY = "Insstek.Slicing_Direction_y";
std::string const SlicingDirectionZ = "Insstek.Slicing_Direction_Z";
std::string const RapidZHeightType = "InsstekProcessor.RapidZHeightType";
std::string const RapidZHeight = "InsstekProcessor.RapidZHeight";
} // namespace PropertyNames::InsstekProcessor

namespace PropertyNames::Zavel
{
std::string const IsZavelConverted = "IsZavelConverted";
} // namespace PropertyNames::Zavel

} // namespace TrevAM
