#pragma once
// The working record of one part in one layer while the Concept Laser slice processor builds its scan
// geometry: border, compensated border, hatch area, skin and core, offsets, the quadrant grid with its
// islands, and the conversion of the result into a slice.

#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class MCLLayer;
class MCLLayerQuadrant;

// 0 when the point lies on a contour of the layer, 1 inside, 2 outside (even-odd over all contours).
int CalculatePosition(M2DSliceContourLayer const& layer, double x, double y);

// One island: its outer contour first, then its holes; the extremes of its points.
class MCLIsland
{
public:
    MCLIsland() = default;
    void UpdateExtremes();
    // True when the rectangles overlap strictly and the centre of other's rectangle lies inside this
    // island's contours.
    bool ContainsIsland(MCLIsland& other);

    M2DSliceTransformedTemplate<M2DSliceContourLayer> _contours;
    std::int64_t _minX = 0, _maxX = 0, _minY = 0, _maxY = 0;
};

// The skin or the core of one quadrant, and its division into islands.
class MCLIslandArray
{
public:
    explicit MCLIslandArray(MCLLayerQuadrant* quadrant);
    ~MCLIslandArray();
    MCLIslandArray(MCLIslandArray const&) = delete;
    MCLIslandArray& operator=(MCLIslandArray const&) = delete;

    // Destroys the contours of the area, the divided border and the islands in use.
    void Clear();
    MCLLayer* GetLayer() const;
    void _SetNumIslands(std::uint64_t n);
    // Splits the divided border into islands: each outer contour (orientation s >= 0) starts one, each
    // hole goes to the first island whose outer contour holds one of the hole's own points.
    void MoveIslandsToArray();
    // Gathers the islands' contours back into the divided border, island by island.
    void MoveIslandsToDividedBorder();

    MCLLayerQuadrant* _quadrant;
    boost::shared_ptr<M2DSliceContourLayer> _area;
    boost::shared_ptr<M2DSliceUtilities::TransformationMatrix> _transformation;
    M2DSliceTransformedTemplate<M2DSliceContourLayer> _dividedBorder;
    std::uint64_t _numIslands = 0;
    std::vector<std::unique_ptr<MCLIsland>> _islands;
};

// A quadrant's rectangle (overlap included) with its skin and core islands.
class MCLLayerQuadrant
{
public:
    MCLLayerQuadrant() : _skin(this), _core(this) {}
    MCLLayerQuadrant(MCLLayerQuadrant const&) = delete;
    MCLLayerQuadrant& operator=(MCLLayerQuadrant const&) = delete;

    std::int64_t _minX = 0, _maxX = 0, _minY = 0, _maxY = 0;
    MCLIslandArray _skin;
    MCLIslandArray _core;
    MCLLayer* _layer = nullptr;
};

class MCLLayer
{
public:
    MCLLayer() = default;
    ~MCLLayer();
    MCLLayer(MCLLayer const&) = delete;
    MCLLayer& operator=(MCLLayer const&) = delete;

    // Empties border, compensated border, core, skin, support, the quadrants' islands and the offsets'
    // contours (their number stays); hatch area, vectors, points, areas, z and the grid stay.
    void Clear();
    // A different number replaces the offset layers by that many empty ones; the same keeps them.
    void SetNumInsideOffsets(std::uint64_t n);
    void SetNumOutsideOffsets(std::uint64_t n);
    // Resizes the grid; existing quadrants keep their contents.
    void SetNumQuadrants(std::uint64_t nx, std::uint64_t ny);

    M2DSliceContourLayer _border;
    M2DSliceContourLayer _beamCompensatedBorder;
    M2DSliceContourLayer _hatchArea;
    M2DSliceContourLayer _core;
    M2DSliceContourLayer _skin;
    M2DSliceContourLayer _support;
    M2DSliceVectorLayer _vectors;
    M2DSlicePointLayer _points;
    M2DSliceContourLayer _areas;
    std::vector<std::unique_ptr<M2DSliceContourLayer>> _insideOffsets;
    std::vector<std::unique_ptr<M2DSliceContourLayer>> _outsideOffsets;
    std::int64_t _z = 0;
    std::vector<std::unique_ptr<MCLLayerQuadrant>> _quadrants;
    std::uint64_t _numQuadrantsX = 0;
    std::uint64_t _numQuadrantsY = 0;
};

// Moves (or copies) the layer's geometry into the slice: border, vectors and points; without
// preprocessing, compensated border, quadrant skins and cores (in the platform frame), support and
// offsets as areas; with it, support and offsets as vector blocks.
void _ConvertMCLLayerToM2DSlice(M2DSlice& slice, MCLLayer& layer, bool move, bool preprocessed);
