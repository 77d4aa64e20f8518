#pragma once
// The layers of a print preview, the current layer and how many of its pieces are shown.

#include "app/core/SceneTypes.h"
#include "app/scene/SliceModel.h"
#include "common/shared/Event.h"

#include <cstdint>
#include <vector>

class IScene3D;
namespace TrevAM
{
class Database;
}

/// A layer selection as a slice viewer sees it.
class ISliceStackModel
{
public:
    /// Nothing the preview uses; kept for the slice viewers' `Update`.
    struct SliceInfo
    {
    };
    struct Info
    {
        std::uint64_t vectorIndexCurrent = 0;
        std::uint64_t sliceIndexCurrent = 0;
        std::uint64_t sliceTotal = 0;
        std::uint64_t vectorTotal = 0; ///< of the current layer
        double z = 0.0;                ///< height of the current layer, millimetres
    };

    virtual ~ISliceStackModel() = default;
    /// Raised, without arguments, on the thread that changed the selection.
    Event<>& Event_Changed() { return _changed; }

    virtual void Update(std::vector<SliceInfo> const& slices, TrevAM::Database const& database) = 0;
    virtual void Reset() = 0;
    virtual BoundingBox GetBoundingBox() const = 0;
    virtual BoundingBox GetBoundingBoxLastVector() const = 0;
    virtual BoundingBox GetBoundingBoxSelected() const = 0;
    virtual void SetVectorIndexCurrent(std::uint64_t index) = 0;
    virtual void SetSliceIndexCurrent(std::uint64_t index) = 0;
    virtual void ReloadSlice(bool force) = 0;
    virtual Info GetInfo() const = 0;
    virtual bool TryGetCurrentSlice(Info& info) = 0;

protected:
    Event<> _changed;
};

/// The preview's layers in ascending height. Filled on the operation worker while nothing else reads it,
/// read by the render thread while its scene item exists, changed by the sliders on the UI thread.
class PrintPreviewModel final : public ISliceStackModel
{
public:
    explicit PrintPreviewModel(IScene3D& scene) : _scene(scene) {}

    void Update(std::vector<SliceInfo> const&, TrevAM::Database const&) override {}
    /// Drops the layers and empties the box; the selection stays; no event.
    void Reset() override;
    BoundingBox GetBoundingBox() const override { return box; }
    BoundingBox GetBoundingBoxLastVector() const override { return box; }
    BoundingBox GetBoundingBoxSelected() const override { return box; }
    /// Ignored past the current layer's piece count.
    void SetVectorIndexCurrent(std::uint64_t index) override;
    /// Ignored past the last layer; otherwise shows the whole of that layer.
    void SetSliceIndexCurrent(std::uint64_t index) override;
    void ReloadSlice(bool) override {}
    Info GetInfo() const override { return _info; }
    bool TryGetCurrentSlice(Info&) override { return false; }

    /// Raises the change event again (the selection is unchanged).
    void NotifyChanged() const { _changed.NotifyChanged(); }

    std::vector<SliceModel> layers;
    BoundingBox box;

private:
    Info _info;
    IScene3D& _scene;
};
