/*
 * Builds the tree of nodes that describes the sample parameters: names, types, default values,
 * limits and display texts. The constructor passes its complexity to _Init, which sets up the
 * category level, fills the generic group, then adds the general, pre-slicing, slicing and export
 * groups under the category node, and ends with the platform and part options. Nodes refer to
 * profile lists by name, so the string constants tie the parts of the tree together, and
 * PopulateDefault finds its nodes by the same strings. Many of the created nodes are also kept in
 * members.
 */
#include "am/buildparams/managed/sample/SampleParameters.h"

namespace ManagedBPParameters::Sample
{

// These are node names, and a lookup must use the same text as the AddNode call that made the
// node. A text may recur under different parents: Enabled names a child of GapFill, of Unify and
// of Filtering.
char const* const _Categories = "Categories";
char const* const _General = "General";
char const* const _Preslicing = "PreSlicing";
char const* const _DefaultProfiles = "DefaultProfiles";
char const* const _DefaultProfilePreSlicing = "ProfilePreSlicing";
char const* const _DefaultProfileSlicing = "ProfileSlicing";
char const* const _DefaultProfileExport = "ProfileExport";
char const* const _Scaling = "Scaling";
char const* const _ScalingX = "X";
char const* const _ScalingY = "Y";
char const* const _ScalingZ = "Z";
char const* const _Slicing = "Slicing";
char const* const _SliceThickness = "SliceThickness";
char const* const _SliceType = "Type";
char const* const _SliceTypeAbove = "Above";
char const* const _SliceTypeSymmetric = "Symmetric";
char const* const _SliceTypeBelow = "Below";
char const* const _SliceEffective = "TypeEffective";
char const* const _SliceEffectiveTop = "Top";
char const* const _SliceEffectiveMiddle = "Middle";
char const* const _SliceEffectiveBottom = "Bottom";
char const* const _SliceOptions = "Options";
char const* const _SliceOptionEdgeToVectors = "EdgesToVectors";
char const* const _SliceOptionTrianglesToContours = "TrianglesToContours";
char const* const _SliceOptionTrianglesToContoursMinimalWidth = "TrianglesToContoursMinimalWidth";
char const* const _SliceFixing = "Fixing";
char const* const _SliceFixingGapFill = "GapFill";
char const* const _SliceFixingGapFillEnabled = "Enabled";
char const* const _SliceFixingGapFillSize = "MaxGapSize";
char const* const _SliceFixingUnify = "Unify";
char const* const _SliceFixingUnifyEnabled = "Enabled";
char const* const _SliceFixingUnifyMergeGap = "MergeGap";
char const* const _SliceFixingFiltering = "Filtering";
char const* const _SliceFixingFilteringEnabled = "Enabled";
char const* const _SliceFixingFilteringMinOuter = "MinLengthOuterClosed";
char const* const _SliceFixingFilteringMinInner = "MinLengthInnerClosed";
char const* const _SliceFixingFilteringMinOpen = "MinLengthOpen";
char const* const _Export = "Export";
char const* const _ExportNumber = "NumExports";

namespace
{

// Adds an option that takes its choices from the profiles of the list named profileList and starts
// at the profile name Default. Because the list is given by name and not by node, the call may
// come before that list's node is added, as it does for the default-profile options in _Init.
// Without a propertyName, the node's m_propertyName stays as AddNode left it.
LayoutNode* AddProfileOption(LayoutNode* parent, char const* name, char const* profileList,
                             char const* displayName, char const* propertyName = nullptr)
{
    LayoutNode* node = parent->AddNode(name, eOptionsFromProfiles, "Default");
    node->SetTypeFromProfiles(profileList);
    node->m_appearance.m_displayName = displayName;
    if (propertyName != nullptr)
        node->m_propertyName = propertyName;
    return node;
}

// The levels add up: each higher complexity keeps the nodes of the lower ones. TestGroup has 3
// direct children at complexity 0, 7 at 1 and 10 at 2; values below 0 act like 0 and values above
// 2 like 2.
void AddGenericParameters(LayoutNode* generic, int complexity)
{
    LayoutNode* test = generic->AddNode("TestGroup");
    test->AddNode<double>("SomeDouble", eDouble, 1.0);
    test->AddNode<double>("SomeReadOnlyDouble", eDouble, 2.0)->m_appearance.m_readOnly = true;
    test->AddNode<int>("SomeInteger250", eInteger, 250);
    if (complexity >= 1)
    {
        LayoutNode* complex = test->AddNode("SomeComplexGroup");
        complex->AddNode<double>("AgainSomeDouble", eDouble, 1.0);
        complex->AddNode<double>("DoubleWithPrefix", eDouble, 1.0)->m_appearance.m_prefix = "SomePrefix";
        // Added as a plain double first, then turned into a list by SetList. The label goes to
        // m_container here, not to m_appearance as for the other nodes.
        LayoutNode* list = complex->AddNode<double>("ListOfDoubles", eDouble, 1.0);
        list->SetList(true, "Instance");
        list->m_container.m_displayName = "SomeInstance";
        test->AddNode("SomePath", eFileAbsolute, "")->m_value.m_allowNull = true;
        test->AddNode("SomeAttachment", eFileAttachment, "")->m_value.m_allowNull = true;
        LayoutNode* another = test->AddNode("AnotherComplexNode");
        another->AddNode<double>("PI", eDouble, 3.1415);
        another->AddNode<bool>("SomeFlagTrue", eBool, true);
        another->AddNode<bool>("SomeFlagFalse", eBool, false);
    }
    if (complexity >= 2)
    {
        // The suffix keeps these names distinct from the nodes of the lower levels, which sit in
        // the same TestGroup.
        test->AddNode<double>("SomeDouble_extra", eDouble, 1.0);
        test->AddNode<double>("SomeReadOnlyDouble_extra", eDouble, 2.0)->m_appearance.m_readOnly = true;
        LayoutNode* another = test->AddNode("AnotherComplexNode_extra");
        another->AddNode<double>("PI_extra", eDouble, 3.1415);
        another->AddNode<bool>("SomeFlagTrue_extra", eBool, true);
        another->AddNode<bool>("SomeFlagFalse_extra", eBool, false);
    }
}

} // namespace

ParameterLayout::ParameterLayout(int complexity)
{
    _Init(complexity);
}

void ParameterLayout::_Init(int complexity)
{
    SetName("BasicBuildParameterFile");
    // Comes before the rest because the lines below add children to the generic, category,
    // platform and part nodes, which _Init does not create itself.
    _InitCategoryLevel(true);
    AddGenericParameters(m_pGenericParameters, complexity);

    LayoutNode* category = m_pCategories;
    m_pGeneral = category->AddNode(_General);
    m_pGeneral->m_appearance.m_expanded = true;
    m_pDefaultProfiles = m_pGeneral->AddNode(_DefaultProfiles);
    m_pDefaultProfiles->m_appearance.m_expanded = true;
    // The three lists named here get their nodes only further down; the names must be the ones
    // used there.
    m_pProfilePreSlicing =
        AddProfileOption(m_pDefaultProfiles, _DefaultProfilePreSlicing, _Preslicing, "Preslicing Profile");
    m_pProfileSlicing =
        AddProfileOption(m_pDefaultProfiles, _DefaultProfileSlicing, _Slicing, "Slicing Profile");
    m_pProfileExport = AddProfileOption(m_pDefaultProfiles, _DefaultProfileExport, _Export, "Export Profile");

    m_pPreSlicing = category->AddNode(_Preslicing);
    // Marks the group as one that holds profiles, which is what lets PopulateDefault call
    // AddProfile on it. Slicing and Export are marked the same way.
    m_pPreSlicing->SetProfile(true, "Profile");
    m_pScaling = m_pPreSlicing->AddNode(_Scaling);
    // Holds the addresses of the members, so the assignment at the end of the loop sets the
    // members themselves: for i = 1 the node named Y is created and stored in m_pY. Both arrays
    // must keep the same order.
    pNode* axes[] = {&m_pX, &m_pY, &m_pZ};
    char const* axisNames[] = {_ScalingX, _ScalingY, _ScalingZ};
    for (int i = 0; i < 3; ++i)
    {
        LayoutNode* axis = m_pScaling->AddNode<double>(axisNames[i], eDouble, 1.0);
        // Limits are given as text, unlike the default, which is passed as a double. The default
        // of 1.0 lies between them.
        axis->m_value.m_minimum = "-100.0";
        axis->m_value.m_maximum = "+100.0";
        *axes[i] = axis;
    }

    m_pSlicing = category->AddNode(_Slicing);
    m_pSlicing->SetProfile(true, "Profile");
    m_pSlicing->m_appearance.m_expanded = true;
    m_pSliceThickness = m_pSlicing->AddNode<double>(_SliceThickness, eDistance, 0.1);
    m_pType = m_pSlicing->AddNode(_SliceType, eOptions, _SliceTypeAbove);
    // The default passed to AddNode is one of the listed options, here the first; for
    // TypeEffective below it is the second, Middle. Using the constants in both places keeps
    // default and list in step when a text changes.
    m_pType->m_value.m_options = {_SliceTypeAbove, _SliceTypeSymmetric, _SliceTypeBelow};
    m_pTypeEffective = m_pSlicing->AddNode(_SliceEffective, eOptions, _SliceEffectiveMiddle);
    m_pTypeEffective->m_value.m_options = {_SliceEffectiveTop, _SliceEffectiveMiddle, _SliceEffectiveBottom};
    m_pTypeEffective->m_appearance.m_description = "Location of slice in physical machine";
    m_pOptions = m_pSlicing->AddNode(_SliceOptions);
    m_pEdgesToVectors = m_pOptions->AddNode<bool>(_SliceOptionEdgeToVectors, eBool, false);
    m_pTrianglesToContours = m_pOptions->AddNode<bool>(_SliceOptionTrianglesToContours, eBool, true);
    m_pTrianglesToContoursMinimalWidth =
        m_pOptions->AddNode<double>(_SliceOptionTrianglesToContoursMinimalWidth, eDouble, 0.0);
    m_pTrianglesToContoursMinimalWidth->m_appearance.m_postfix = "SomeUnit";

    // Each of the three groups below pairs an Enabled flag with its own lengths. GapFill and Unify
    // start enabled, while Filtering starts disabled even though its outer and inner lengths
    // already default to 0.3.
    m_pFixing = m_pSlicing->AddNode(_SliceFixing);
    m_pFixing->m_appearance.m_expanded = true;
    m_pGapFill = m_pFixing->AddNode(_SliceFixingGapFill);
    m_pGapFill->m_appearance.m_expanded = true;
    m_pGapFillEnabled = m_pGapFill->AddNode<bool>(_SliceFixingGapFillEnabled, eBool, true);
    m_pMaxGapSize = m_pGapFill->AddNode<double>(_SliceFixingGapFillSize, eDouble, 0.1);
    // The unit is only part of the appearance; the node itself is a plain eDouble holding 0.1.
    m_pMaxGapSize->m_appearance.m_postfix = "mm";
    m_pUnify = m_pFixing->AddNode(_SliceFixingUnify);
    m_pUnify->m_appearance.m_expanded = true;
    m_pUnifyEnabled = m_pUnify->AddNode<bool>(_SliceFixingUnifyEnabled, eBool, true);
    m_pMergeGap = m_pUnify->AddNode<double>(_SliceFixingUnifyMergeGap, eDouble, 0.0);
    m_pFiltering = m_pFixing->AddNode(_SliceFixingFiltering);
    m_pFiltering->m_appearance.m_expanded = true;
    m_pFilteringEnabled = m_pFiltering->AddNode<bool>(_SliceFixingFilteringEnabled, eBool, false);
    m_pMinLengthOuterClosed = m_pFiltering->AddNode<double>(_SliceFixingFilteringMinOuter, eDouble, 0.3);
    m_pMinLengthInnerClosed = m_pFiltering->AddNode<double>(_SliceFixingFilteringMinInner, eDouble, 0.3);
    m_pMinLengthOpen = m_pFiltering->AddNode<double>(_SliceFixingFilteringMinOpen, eDouble, 0.0);

    m_pExport = category->AddNode(_Export);
    m_pExport->SetProfile(true, "Profile");
    // Shares its name with the slicing thickness but is a node of its own under Export, an eDouble
    // of 0.2 instead of an eDistance of 0.1. m_pSliceThickness keeps pointing to the one under
    // Slicing.
    m_pExport->AddNode<double>(_SliceThickness, eDouble, 0.2);
    m_pExport->AddNode<int>(_ExportNumber, eInteger, 100);
    // The children describe one entry of the list, with both ends at 0.0. PopulateDefault adds two
    // entries and sets them to 0.0 to 1.0 and 1.0 to 2.0, looking up Ranges, Begin and End by
    // literals that must match these.
    LayoutNode* ranges = m_pExport->AddNode("Ranges");
    ranges->SetList(true, "Range");
    ranges->AddNode<double>("Begin", eDouble, 0.0);
    ranges->AddNode<double>("End", eDouble, 0.0);

    // Unlike the default-profile options, the options from here on carry a property name, which
    // differs from the node name: PreSlicingProfile goes with BasicProcessor.ProfilePreSlicing.
    AddProfileOption(m_pPlatformOptions, "PreSlicingProfile", _Preslicing, "Preslicing Profile",
                     "BasicProcessor.ProfilePreSlicing");
    AddProfileOption(m_pPlatformOptions, "SlicingProfile", _Slicing, "Slicing Profile",
                     "BasicProcessor.ProfileSlicing");
    LayoutNode* sampleBool = m_pPlatformOptions->AddNode<bool>("SampleBool", eBool, true);
    sampleBool->m_appearance.m_displayName = "Sample Checkbox";
    sampleBool->m_propertyName = "BasicProcessor.SampleCheckbox";
    LayoutNode* sampleString = m_pPlatformOptions->AddNode("SampleString", eString, "SomeStringValue");
    sampleString->m_appearance.m_displayName = "Sample String";
    sampleString->m_propertyName = "BasicProcessor.SampleText";
    // The export option is added under two parents, with the same node name and the same property
    // name, so a rename has to be made in both calls.
    AddProfileOption(m_pPartOptions, "ExportProfile", _Export, "Export Profile",
                     "BasicProcessor.ProfileExport");
    AddProfileOption(m_pPartConfigurator, "ExportProfile", _Export, "Export Profile",
                     "BasicProcessor.ProfileExport");
}

} // namespace ManagedBPParameters::Sample
