#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "slices/slicer/ISliceable.h"

#include <cstdint>
#include <memory>
#include <string>

class CachedSliceStack;
class M2DSlice;
class M2DSliceStack;
class MMTransform;
class MStlBase;
class MStlBaseOperatorCreateSlice;
class SliceableCached;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// The sliceable of one triangle mesh with an optional transform: its extremes, a bad-edge check before
// slicing, a cut per z area through the mesh slice operator, the process-wide slice-data cache, and
// slicing ahead of a mesh held on disk. The mesh and the transform are not owned and must outlive it;
// they must not change once it is first used. One thread at a time.
class MSliceableStlBase : public ISliceable
{
public:
    MSliceableStlBase(MStlBase const* mesh, MMTransform const* transform);
    ~MSliceableStlBase() override;
    MSliceableStlBase(MSliceableStlBase const&) = delete;
    MSliceableStlBase& operator=(MSliceableStlBase const&) = delete;

    StlBaseSliceOptions& GetOptions() { return options; }
    StlBaseSliceOptions const& GetOptions() const { return options; }
    M2DSliceVectorTypeInfo& GetTypeInfo() { return typeInfo; }
    void SetTypeInfo(M2DSliceVectorTypeInfo const& info) { typeInfo = info; }

    bool createThickness = false; // give lines and points a width of `thickness`
    std::int64_t thickness = 0;   // full width, internal units

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    bool _OnPreSliceCheck(ContextPreSliceCheck& context) const override;
    bool _OnSliceContext(ContextSlice& context) const override;
    // A copy with a slicer of its own that shares the mesh's vertex sequence with this one's; null while
    // slices go to or come from a cache, or when the slicer has no sibling.
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override;

    // Prepares the slicer and the extremes once.
    void _Initialize() const;
    // The extremes of the (transformed) vertices, then widened by half the largest graph-edge thickness.
    void _InitializeExtremes() const;
    void _WidenExtremesForThickEdges() const;
    // Gives the slice's lines and points their thickness: vectors become contours, every line a band of
    // `thickness` (rounded offset), every point a square of side `thickness`; vectors and points go.
    void _CreateThickness(M2DSlice& slice) const;

private:
    mutable CachedSliceStack* sliceCache = nullptr;
    MStlBase const* mesh;
    MMTransform const* transform;
    M2DSliceVectorTypeInfo typeInfo;
    StlBaseSliceOptions options;
    mutable bool initialised = false;
    mutable std::unique_ptr<MStlBaseOperatorCreateSlice> slicer;
    // x minimum, y minimum, z minimum, x maximum, y maximum, z maximum
    mutable std::int64_t extremes[6] = {0, 0, 0, 0, 0, 0};
    mutable std::shared_ptr<SliceableCached> hybridCache;
};

// Slices one mesh into one slice stack in one call, through the mesh sliceable and the slice-stack
// operator. The mesh is switched to standard storage and stays there.
class MStlBaseOperatorCreateSliceStack
{
public:
    MStlBaseOperatorCreateSliceStack() = default;
    void SetTarget(M2DSliceStack* stack) { target = stack; }
    // The slice-stack operator's result: false when the mesh fails the bad-edge check. Throws as that
    // operator does (std::invalid_argument for missing settings, "Slicing aborted" on cancellation).
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);

    MStlBase* mesh = nullptr;
    MMTransform const* transform = nullptr;
    M2DSliceZAreaTypeInfo zAreaTypeInfo;
    std::string progressFormat;
    bool notSolid = false;
    bool vectorBlockPerContour = false;
    M2DSliceVectorTypeInfo typeInfo{e2DSliceVectorTypeBorder};

private:
    M2DSliceStack* target = nullptr;
};
