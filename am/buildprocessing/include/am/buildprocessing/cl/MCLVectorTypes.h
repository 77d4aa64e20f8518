#pragma once
// The tags of Concept Laser scan geometry and the filters that find each kind again in a slice.

#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

namespace M2DSliceUtilities
{

// The border offset by the beam compensation: type Border.
class M2DSliceVectorTypeInfoBeamCompensatedBorder : public M2DSliceVectorTypeInfo
{
public:
    M2DSliceVectorTypeInfoBeamCompensatedBorder();
};

// Incremental offset n inside the border (0 nearest to it): type BorderAdditional, IndexBorder n.
class M2DSliceVectorTypeInfoIncrementalOffsetInside : public M2DSliceVectorTypeInfo
{
public:
    explicit M2DSliceVectorTypeInfoIncrementalOffsetInside(short n);
};

// Incremental offset n outside the border: type BorderAdditionalOutside, IndexBorder n.
class M2DSliceVectorTypeInfoIncrementalOffsetOutside : public M2DSliceVectorTypeInfo
{
public:
    explicit M2DSliceVectorTypeInfoIncrementalOffsetOutside(short n);
};

// Geometry of quadrant n (row times columns plus column): type General, IndexScanArea n.
class M2DSliceVectorTypeInfoQuadrant : public M2DSliceVectorTypeInfo
{
public:
    explicit M2DSliceVectorTypeInfoQuadrant(short n);
};

// Skin of quadrant n: IndexScanArea n, IndexCore2D 0.
class M2DSliceVectorTypeInfoQuadrantSkin : public M2DSliceVectorTypeInfo
{
public:
    explicit M2DSliceVectorTypeInfoQuadrantSkin(short n);
};

// Core of quadrant n: IndexScanArea n, IndexCore2D 1.
class M2DSliceVectorTypeInfoQuadrantCore : public M2DSliceVectorTypeInfo
{
public:
    explicit M2DSliceVectorTypeInfoQuadrantCore(short n);
};

// Support geometry: type General, flag IsSupport.
class M2DSliceVectorTypeInfoSupport : public M2DSliceVectorTypeInfo
{
public:
    M2DSliceVectorTypeInfoSupport();
};

// Type Border without IndexCore2D.
class VectorTypeFilterBeamCompensatedBorder : public IVectorTypeFilterObject
{
public:
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;
};

// Type BorderAdditional, and IndexBorder n (-1: any).
class VectorTypeFilterIncrementalOffsetInside : public IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterIncrementalOffsetInside(short n) : m_index(n) {}
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    short m_index;
};

// Type BorderAdditionalOutside, and IndexBorder n (-1: any).
class VectorTypeFilterIncrementalOffsetOutside : public IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterIncrementalOffsetOutside(short n) : m_index(n) {}
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    short m_index;
};

// IndexScanArea equal to n; -1 finds the infos without a scan area (no wildcard).
class VectorTypeFilterQuadrant : public IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterQuadrant(short n) : m_index(n) {}
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    short m_index;
};

// IndexCore2D 0, and IndexScanArea n (-1: any, also none).
class VectorTypeFilterQuadrantSkin : public IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterQuadrantSkin(short n) : m_index(n) {}
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    short m_index;
};

// IndexCore2D 1, and IndexScanArea n (-1: any, also none).
class VectorTypeFilterQuadrantCore : public IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterQuadrantCore(short n) : m_index(n) {}
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    short m_index;
};

// The IsSupport flag.
class VectorTypeFilterSupport : public IVectorTypeFilterObject
{
public:
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;
};

// A default info carrying only the argument's IndexModel and IndexAssemblyItem (-1 when unset): the
// identity of a part and assembly item, whatever the kind of geometry.
M2DSliceVectorTypeInfo ReduceToPartIdentity(M2DSliceVectorTypeInfo const& info);

} // namespace M2DSliceUtilities
