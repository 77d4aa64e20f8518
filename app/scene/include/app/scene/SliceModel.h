#pragma once
// One layer of a print preview: blocks of straight path pieces in millimetres, ready to be drawn.

#include "math/mathcore/MMPoint2d.h"

#include <cstdint>
#include <vector>

class SliceModel
{
public:
    /// A straight path piece: start, unit direction and length (millimetres, floats).
    struct Vector
    {
        Vector() = default;
        /// From a to b; a piece of length 0 keeps the (zero) difference as its direction.
        Vector(MMPoint2d<float> const& a, MMPoint2d<float> const& b);
        MMPoint2d<float> GetEnd() const;

        float startX = 0.0f;
        float startY = 0.0f;
        float directionX = 0.0f;
        float directionY = 0.0f;
        float length = 0.0f;
    };

    /// What a block of pieces is; decides its colour.
    enum EVectorType : std::int32_t
    {
        Other = 0,
        SliceBorder = 1, ///< also every contour of a layer
        DownSkinBorder = 2,
        UpSkinBorder = 3,
        AdditionalBorder = 4,
        AdditionalBorderOutside = 5,
        VolumeHatch = 6,
        DownSkinHatch = 7,
        UpSkinHatch = 8,
        FillContour = 9,
        DownSkinHatchBorder = 10,
        UpSkinHatchBorder = 11,
        Support = 12
    };

    struct VectorBlock
    {
        std::int32_t reserved = 0;
        EVectorType type = Other;
        /// A contour block: its number of pieces. A vector block: how many pieces start exactly where the
        /// piece before them in the block ended.
        std::uint64_t counter = 0;
        std::vector<Vector> vectors;
    };

    /// Walks all pieces, block by block.
    class Iterator
    {
    public:
        explicit Iterator(SliceModel const& model) : _model(&model) {}
        /// Moves onto the n-th piece over all blocks; returns the number of pieces up to and including the
        /// block reached. With n not below the total the piece index becomes 0 and the block stays.
        std::uint64_t GoTo(std::uint64_t n);
        /// One piece on; false when already past the last block or when the last piece of the last block
        /// was just left (the iterator then stays on the last block at piece 0).
        bool Next();
        VectorBlock const& GetBlock() const { return _model->GetBlocks()[_block]; }
        Vector const& GetVector() const { return GetBlock().vectors[_vector]; }
        bool IsLastInBlock() const { return _vector + 1 == GetBlock().vectors.size(); }
        std::size_t GetBlockIndex() const { return _block; }
        std::size_t GetVectorIndex() const { return _vector; }

    private:
        std::size_t _block = 0;
        std::size_t _vector = 0;
        SliceModel const* _model;
    };

    SliceModel() = default;
    SliceModel(SliceModel&&) = default;
    SliceModel& operator=(SliceModel&&) = default;
    SliceModel(SliceModel const&) = delete;
    SliceModel& operator=(SliceModel const&) = delete;

    /// Layer height in internal units.
    std::int64_t z = 0;
    std::vector<VectorBlock> blocks;
    /// Pieces of all blocks; kept up to date by the builder.
    std::uint64_t totalVectors = 0;

    std::vector<VectorBlock> const& GetBlocks() const { return blocks; }
    std::uint64_t GetTotalVectors() const { return totalVectors; }
    /// Recounts the pieces of all blocks.
    void UpdateTotal();
};
