/*
 * Builds an example layout and a database over it on top of the general classes of the same names.
 * The layout keeps a pointer to each of its notable nodes, so code can go straight to one without
 * a search by name. A layout has to exist before its database, which is constructed from a pointer
 * to it, and PopulateDefault then works on that database.
 */
#pragma once

#include "am/buildparams/managed/ParameterTree.h"

namespace ManagedBPParameters::Sample
{

// Using one constant for both building and looking up a node keeps the two spellings equal, which
// matters because the child index compares whole names, including case.
extern char const* const _Categories;
extern char const* const _General;
extern char const* const _Preslicing;
extern char const* const _DefaultProfiles;
extern char const* const _DefaultProfilePreSlicing;
extern char const* const _DefaultProfileSlicing;
extern char const* const _DefaultProfileExport;
extern char const* const _Scaling;
extern char const* const _ScalingX;
extern char const* const _ScalingY;
extern char const* const _ScalingZ;
extern char const* const _Slicing;
extern char const* const _SliceThickness;
extern char const* const _SliceType;
extern char const* const _SliceTypeAbove;
extern char const* const _SliceTypeSymmetric;
extern char const* const _SliceTypeBelow;
extern char const* const _SliceEffective;
extern char const* const _SliceEffectiveTop;
extern char const* const _SliceEffectiveMiddle;
extern char const* const _SliceEffectiveBottom;
extern char const* const _SliceOptions;
extern char const* const _SliceOptionEdgeToVectors;
extern char const* const _SliceOptionTrianglesToContours;
extern char const* const _SliceOptionTrianglesToContoursMinimalWidth;
extern char const* const _SliceFixing;
extern char const* const _SliceFixingGapFill;
extern char const* const _SliceFixingGapFillEnabled;
extern char const* const _SliceFixingGapFillSize;
extern char const* const _SliceFixingUnify;
extern char const* const _SliceFixingUnifyEnabled;
extern char const* const _SliceFixingUnifyMergeGap;
extern char const* const _SliceFixingFiltering;
extern char const* const _SliceFixingFilteringEnabled;
extern char const* const _SliceFixingFilteringMinOuter;
extern char const* const _SliceFixingFilteringMinInner;
extern char const* const _SliceFixingFilteringMinOpen;
extern char const* const _Export;
extern char const* const _ExportNumber;

/// The built-in example layout "BasicBuildParameterFile"; complexity 1 and 2 add further test nodes.
class ParameterLayout : public ManagedBPParameters::ParameterLayout
{
public:
    // explicit stops a plain int from turning into a layout where one is expected.
    explicit ParameterLayout(int complexity);

    // These pointers start as null and own nothing. The base class forbids copying, so a copied
    // layout with pointers into another layout's tree cannot arise.
    pNode m_pGeneral, m_pDefaultProfiles, m_pProfilePreSlicing, m_pProfileSlicing, m_pProfileExport;
    pNode m_pPreSlicing, m_pScaling, m_pX, m_pY, m_pZ;
    pNode m_pSlicing, m_pSliceThickness, m_pType, m_pTypeEffective, m_pOptions, m_pEdgesToVectors,
        m_pTrianglesToContours, m_pTrianglesToContoursMinimalWidth;
    pNode m_pFixing, m_pGapFill, m_pGapFillEnabled, m_pMaxGapSize, m_pUnify, m_pUnifyEnabled, m_pMergeGap,
        m_pFiltering, m_pFilteringEnabled, m_pMinLengthOuterClosed, m_pMinLengthInnerClosed, m_pMinLengthOpen;
    pNode m_pExport;

protected:
    // Hides the base class's _Init() without arguments; inside this class that one needs its
    // qualified name, ManagedBPParameters::ParameterLayout::_Init().
    void _Init(int complexity);
};

/// A database over the sample layout that can fill in its default profiles and categories.
class ParameterDatabase : public ManagedBPParameters::ParameterDatabase
{
public:
    // Asks for the sample type, so a general layout without the members above is rejected at
    // compile time.
    explicit ParameterDatabase(Sample::ParameterLayout const* layout);

    void PopulateDefault();
    Sample::ParameterLayout const* GetSampleLayout() const { return m_sampleLayout; }

private:
    // Keeps the derived type, so GetSampleLayout() needs no cast from the base pointer that
    // GetLayout() returns. It is not owned, and the layout has to outlive the database.
    Sample::ParameterLayout const* m_sampleLayout;
};

} // namespace ManagedBPParameters::Sample
