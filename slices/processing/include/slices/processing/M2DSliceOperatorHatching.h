#pragma once
// Fills the areas bounded by contours with parallel hatch vectors.

#include "slices/processing/MHatcherBase.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

// The contours of the layer (then those of the list) are swept at the spacing in the output layer's
// direction (set beforehand). With the correction the sweep runs at half the spacing and keeps the full
// lines, plus half-way vectors where only one of two neighbouring full lines reaches an area and whole
// half lines next to missing full lines. A spacing <= 0 hatches nothing.
class M2DSliceOperatorHatching : public MHatcherBase
{
public:
    M2DSliceOperatorHatching() = default;
    ~M2DSliceOperatorHatching() override = default;

    virtual void Operate();

    M2DSliceContourLayer const* contourLayer = nullptr;
    std::vector<M2DSliceContour const*> const* contourList = nullptr;
    MHatchLayer* outputLayer = nullptr;
    std::int64_t spacing = 0;
    bool correctInsufficientAreas = false;
    std::int64_t minimumMiddleLength = 0;

protected:
    void _AddContours();
    void _AddContour(M2DSliceContour const* contour);
    void _CorrectHatchesForInssufficientAreas();

private:
    bool m_hasExtremes = false;
    std::int64_t m_uMin = 0, m_vMin = 0, m_uMax = 0, m_vMax = 0;
};

template <class Layer> class M2DSliceTransformedTemplate;

// A contour layer with the transformation that maps it back to slice coordinates (none by default).
// Copies share both.
template <> class M2DSliceTransformedTemplate<M2DSliceContourLayer>
{
public:
    M2DSliceTransformedTemplate() : m_data(new M2DSliceContourLayer) {}

    boost::shared_ptr<M2DSliceContourLayer> const& GetData() const { return m_data; }
    boost::shared_ptr<M2DSliceUtilities::iTransformation> const& GetTransformation() const { return m_transformation; }
    void SetData(boost::shared_ptr<M2DSliceContourLayer> data) { m_data = std::move(data); }
    void SetTransformation(boost::shared_ptr<M2DSliceUtilities::iTransformation> t) { m_transformation = std::move(t); }

private:
    boost::shared_ptr<M2DSliceContourLayer> m_data;
    boost::shared_ptr<M2DSliceUtilities::iTransformation> m_transformation;
};
