#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "slices/slicedata/ISource2DSlices.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <limits>
#include <vector>

// A slice source of an analytic shape: its layers (type Above, effective z Middle, of the given
// thickness on the grid of its multiples) are computed on demand, and only the last one asked for stays
// in memory. The z-area list is built on first use from the shape at that moment. One thread at a time.
class M2DSliceSourcePrimitive : public ISource2DSlices
{
public:
    explicit M2DSliceSourcePrimitive(std::int64_t sliceThickness) : m_thickness(sliceThickness) {}

protected:
    long _OnGetSliceThickness() const override { return m_thickness; }
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return nullptr; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return nullptr; }
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return true; }
    unsigned long _OnGetNumSlices() const override;
    // Throws std::out_of_range for an index at or beyond the number of slices.
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;
    using ISource2DSlices::_OnGetSlice;
    virtual void _GetPrimitveExtremes(std::int64_t& xmin, std::int64_t& ymin, std::int64_t& zmin, std::int64_t& xmax,
                                      std::int64_t& ymax, std::int64_t& zmax) const = 0;
    // Builds the z-area list when it is empty.
    void _Init() const;
    // The z area of slice i; std::out_of_range beyond the list.
    M2DSliceZArea const& _Area(unsigned long i) const;

    mutable std::int64_t m_range[6] = {0, 0, 0, 0, 0, 0}; // x min, x max, y min, y max, z min, z max
    std::int64_t m_thickness;
    mutable std::vector<M2DSliceZArea> m_zAreas;
    mutable boost::shared_ptr<M2DSlice> m_cached;
    mutable unsigned long m_cachedIndex = std::numeric_limits<unsigned long>::max();
};

// The layers of an axis-parallel box: a rectangle where corner z min <= layer z < corner z max.
class M2DSliceSourceBox : public M2DSliceSourcePrimitive
{
public:
    explicit M2DSliceSourceBox(std::int64_t sliceThickness) : M2DSliceSourcePrimitive(sliceThickness) {}
    void SetCorner1(MMPoint3dIntegerTypes<long> const& c) { m_corner1 = c; }
    void SetCorner2(MMPoint3dIntegerTypes<long> const& c) { m_corner2 = c; }

protected:
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    void _GetPrimitveExtremes(std::int64_t& xmin, std::int64_t& ymin, std::int64_t& zmin, std::int64_t& xmax,
                              std::int64_t& ymax, std::int64_t& zmax) const override;

private:
    MMPoint3dIntegerTypes<long> m_corner1{0, 0, 0};
    MMPoint3dIntegerTypes<long> m_corner2{0, 0, 0};
};

// The layers of a sphere, hollow when the inner radius is above 0: 32-point circles, the inner one a
// hole. Radii are 0 until set.
class M2DSliceSourceSphere : public M2DSliceSourcePrimitive
{
public:
    explicit M2DSliceSourceSphere(std::int64_t sliceThickness) : M2DSliceSourcePrimitive(sliceThickness) {}
    void SetCenter(MMPoint3dIntegerTypes<long> const& c) { m_centre = c; }
    void SetRadius(std::int64_t outer, std::int64_t inner)
    {
        m_outer = outer;
        m_inner = inner;
    }

protected:
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    void _GetPrimitveExtremes(std::int64_t& xmin, std::int64_t& ymin, std::int64_t& zmin, std::int64_t& xmax,
                              std::int64_t& ymax, std::int64_t& zmax) const override;

private:
    MMPoint3dIntegerTypes<long> m_centre{0, 0, 0};
    std::int64_t m_outer = 0;
    std::int64_t m_inner = 0;
};
