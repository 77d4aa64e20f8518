#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceContour.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The receiver of one layer's geometry. A format's layer parser is written once against it: reading runs
// it with an MLayerReader that builds the layer into a slice, scanning with an MLayerScanner that only
// measures it. Both keep the measures of the contour under way (extent, length, doubled signed area) and
// close them into the scan info when the next contour starts, when the layer ends and on destruction.
class I2DSliceIO::MLayerInput
{
public:
    // Ends the layer: closes the measures of the last contour.
    virtual void Finalize() = 0;
    // Ends the current contour and starts a new one of that type.
    virtual void AddNewContour(e2DSliceVectorType type) = 0;
    // Appends a point (internal units) to the current contour.
    virtual void AddContourPoint(long x, long y) = 0;
    virtual void SetIsClosedContour(bool closed) = 0;
    virtual void SetIsOuterContour(bool outer) = 0;
    // Closes the measures of the current contour; the reader also reverses it when its orientation
    // disagrees with its outer mark.
    virtual void FixOrientation() = 0;
    virtual M2DSliceVectorTypeInfo& GetLastContourTypeInfo() = 0;
    virtual void AddNewVectorBlock(M2DSliceVectorTypeInfo const& typeInfo) = 0;
    virtual void AddVector(M2DSliceVector& vector) = 0;
    // A hint that about `count` vectors follow for the current block (a builder makes room for them).
    virtual void ReserveVectors(std::size_t count) { static_cast<void>(count); }
    // Appends `count` vectors as AddVector does each.
    virtual void AddVectors(M2DSliceVector const* vectors, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            M2DSliceVector v = vectors[i];
            AddVector(v);
        }
    }
    // Room for `count` vectors that the caller fills in place and then hands over with KeepPlacedVectors:
    // a builder gives the end of the current block, so that they are not copied into it afterwards.
    virtual M2DSliceVector* PlaceVectors(std::size_t count)
    {
        m_placed.resize(count);
        return m_placed.data();
    }
    // Takes the first `kept` vectors of the room PlaceVectors gave (as AddVectors would) and drops the rest;
    // 0 drops them all (a caller whose vectors turned out unusable).
    virtual void KeepPlacedVectors(std::size_t kept) { AddVectors(m_placed.data(), kept); }
    // The same for a caller that knows the extent of the kept vectors (x min, x max, y min, y max, as
    // LayerFileSupport::ToInternalVectors gives it), which is then not measured again.
    virtual void KeepPlacedVectors(std::size_t kept, std::int64_t const extent[4])
    {
        static_cast<void>(extent);
        KeepPlacedVectors(kept);
    }
    // Appends `count` vectors of file coordinates converted as LayerFileSupport::ToInternalVectors converts
    // them (vector k from c + k * step) and then `after`, when given; false, with none of them appended,
    // when a value is refused. The default places them and keeps them; a builder converts them on their
    // way into the block.
    virtual bool AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                                M2DSliceVector const* after);
    virtual void RemoveLastVectorBlockIfEmpty(bool destroy) = 0;
    virtual M2DSliceVectorTypeInfo& GetLastVectorBlockTypeInfo() = 0;
    virtual void AddNewPointBlock(M2DSliceVectorTypeInfo const& typeInfo) = 0;
    virtual void AddPoint(long x, long y) = 0;
    virtual void RemoveLastPointBlockIfEmpty() = 0;
    virtual M2DSliceVectorTypeInfo& GetLastPointBlockTypeInfo() = 0;

    // The measures gathered so far.
    M2DSliceContainerScanInfo& GetScanInfo() { return *m_info; }

protected:
    explicit MLayerInput(M2DSliceContainerScanInfo& info);
    // Not virtual through a base pointer: the concrete inputs are made on the stack of a format.
    ~MLayerInput();
    MLayerInput(MLayerInput const&) = delete;
    MLayerInput& operator=(MLayerInput const&) = delete;

    // Widens the extent by another (x min, x max, y min, y max).
    void _WidenByExtent(std::int64_t const extent[4])
    {
        m_info->xMin = std::min(m_info->xMin, extent[0]);
        m_info->xMax = std::max(m_info->xMax, extent[1]);
        m_info->yMin = std::min(m_info->yMin, extent[2]);
        m_info->yMax = std::max(m_info->yMax, extent[3]);
    }
    void _Widen(std::int64_t x, std::int64_t y)
    {
        m_info->xMin = x < m_info->xMin ? x : m_info->xMin;
        m_info->xMax = x > m_info->xMax ? x : m_info->xMax;
        m_info->yMin = y < m_info->yMin ? y : m_info->yMin;
        m_info->yMax = y > m_info->yMax ? y : m_info->yMax;
    }
    // Widens the extent by both ends of `count` vectors.
    void _WidenByBlock(M2DSliceVector const* vectors, std::size_t count);
    // Extent, length and area bookkeeping of one contour point.
    void _MeasurePoint(std::int64_t x, std::int64_t y);
    // Closes the current contour into the scan info (the closing segment counts for every contour, open
    // ones too; a closed contour adds its area signed by its outer mark) and resets it. Sets m_reversed
    // when the closed contour's direction disagreed with its outer mark.
    void _CloseContourMeasures();

    M2DSliceContainerScanInfo* m_info;
    std::int64_t m_lastX = 0, m_lastY = 0;
    std::int64_t m_firstX = 0, m_firstY = 0;
    std::uint64_t m_numPoints = 0;
    bool m_closed = true;
    bool m_outer = true;
    bool m_reversed = false;
    double m_length = 0;
    double m_doubledArea = 0;

private:
    std::vector<M2DSliceVector> m_placed; // the room of PlaceVectors for inputs that build nothing
};

// Measures a layer without building it. Type information set on it is discarded.
class I2DSliceIO::MLayerScanner : public I2DSliceIO::MLayerInput
{
public:
    // Resets the extent, length and area of `info` (z and position are the format's); the slice is unused.
    MLayerScanner(M2DSliceContainerScanInfo& info, M2DSlice* slice = nullptr);
    ~MLayerScanner();

    void Finalize() override { _CloseContourMeasures(); }
    void AddNewContour(e2DSliceVectorType) override { _CloseContourMeasures(); }
    void AddContourPoint(long x, long y) override { _MeasurePoint(x, y); }
    void SetIsClosedContour(bool closed) override { m_closed = closed; }
    void SetIsOuterContour(bool outer) override { m_outer = outer; }
    void FixOrientation() override {}
    M2DSliceVectorTypeInfo& GetLastContourTypeInfo() override { return m_typeInfo; }
    void AddNewVectorBlock(M2DSliceVectorTypeInfo const&) override {}
    void AddVector(M2DSliceVector& v) override
    {
        _Widen(v.x1, v.y1);
        _Widen(v.x2, v.y2);
    }
    void AddVectors(M2DSliceVector const* vectors, std::size_t count) override { _WidenByBlock(vectors, count); }
    using MLayerInput::KeepPlacedVectors;
    void KeepPlacedVectors(std::size_t kept, std::int64_t const extent[4]) override
    {
        if (kept > 0)
            _WidenByExtent(extent);
    }
    // Checks and measures the vectors without keeping them.
    bool AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                        M2DSliceVector const* after) override;
    void RemoveLastVectorBlockIfEmpty(bool) override {}
    M2DSliceVectorTypeInfo& GetLastVectorBlockTypeInfo() override { return m_typeInfo; }
    void AddNewPointBlock(M2DSliceVectorTypeInfo const&) override {}
    void AddPoint(long x, long y) override { _Widen(x, y); }
    void RemoveLastPointBlockIfEmpty() override {}
    M2DSliceVectorTypeInfo& GetLastPointBlockTypeInfo() override { return m_typeInfo; }

private:
    M2DSliceVectorTypeInfo m_typeInfo;
};

// Builds a layer into a slice and measures it into the scan info as the scanner does.
//
// Vectors of file coordinates (AddFileVectors) are converted on their way into the current block, a few at
// a time, so that the block is written once. The vectors placed or added gather in a room of the reader
// first and go into the block in one piece when another block starts, when the block is asked about, at
// Finalize and at the latest on destruction: a block is then allocated at its size, and its vectors are
// neither zero-filled before they are converted nor moved as it grows.
class I2DSliceIO::MLayerReader : public I2DSliceIO::MLayerInput
{
public:
    // The slice receives the layer (its layers are added to, not cleared); info receives the measures.
    // `room`, when given, is where the vectors gather (its contents are of no meaning; its size only
    // grows): a format reading many layers hands the same one to each reader, so that it is allocated
    // once.
    MLayerReader(M2DSliceContainerScanInfo& info, M2DSlice& slice,
                 std::vector<M2DSliceVector>* room = nullptr);
    ~MLayerReader();

    void Finalize() override { _Flush(); }
    void AddNewContour(e2DSliceVectorType type) override;
    void AddContourPoint(long x, long y) override;
    void SetIsClosedContour(bool closed) override;
    void SetIsOuterContour(bool outer) override;
    void FixOrientation() override;
    M2DSliceVectorTypeInfo& GetLastContourTypeInfo() override;
    void AddNewVectorBlock(M2DSliceVectorTypeInfo const& typeInfo) override;
    void AddVector(M2DSliceVector& vector) override;
    void ReserveVectors(std::size_t count) override;
    void AddVectors(M2DSliceVector const* vectors, std::size_t count) override;
    M2DSliceVector* PlaceVectors(std::size_t count) override;
    void KeepPlacedVectors(std::size_t kept) override;
    void KeepPlacedVectors(std::size_t kept, std::int64_t const extent[4]) override;
    bool AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                        M2DSliceVector const* after) override;
    void RemoveLastVectorBlockIfEmpty(bool destroy) override;
    M2DSliceVectorTypeInfo& GetLastVectorBlockTypeInfo() override;
    void AddNewPointBlock(M2DSliceVectorTypeInfo const& typeInfo) override;
    void AddPoint(long x, long y) override;
    void RemoveLastPointBlockIfEmpty() override;
    M2DSliceVectorTypeInfo& GetLastPointBlockTypeInfo() override;

private:
    // Makes m_vectorBlock the slice's last vector block (a new one when there is none).
    void _HoldVectorBlock();
    // Room for `count` more gathered vectors; returns where they go.
    M2DSliceVector* _Gather(std::size_t count);
    // Moves the gathered vectors into m_vectorBlock.
    void _Flush();

    M2DSlice& m_slice;
    M2DSliceContour* m_contour = nullptr; // the contour under way (owned by the slice)
    // The last vector block, which takes the vectors that follow (owned by the slice): the slice's update
    // hooks ran when it was made or first written to, so the vectors after that go straight in.
    M2DSliceVectorBlock* m_vectorBlock = nullptr;
    std::vector<M2DSliceVector> m_ownRoom; // the room when the caller gives none
    std::vector<M2DSliceVector>& m_room;   // its first m_gathered vectors belong to the end of m_vectorBlock
    std::size_t m_gathered = 0;
    std::size_t m_placedAt = 0;     // where the room of PlaceVectors begins in m_room
    M2DSliceVectorTypeInfo m_spare; // answers the type-info queries while nothing exists yet
};
