#pragma once

#include "app/core/LockedResource.h"
#include "app/core/PartInfo.h"
#include "app/core/ThumbnailImage.h"
#include "app/core/VisualizationMode.h"
#include "common/shared/Event.h"

#include "common/shared/Color.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MStlBase;

/// One model on the printer platform: its mesh (guarded by a lock of its own),
/// name and identity, placement, display state and analysis results.
///
/// Every setter compares first and changes and notifies only on a difference;
/// notifications run synchronously on the calling thread. The mesh is locked,
/// and so are the box and the dimensions made with it (on whichever thread
/// holds the mesh) and the quality; everything else is used from one thread at
/// a time.
class Part
{
public:
    /// What one notification is about: exactly one flag is set.
    struct DataChanged
    {
        bool removing = false;
        bool geometry_changed = false;
        bool transform_changed = false;
        bool visibility_changed = false; ///< also the print-preview flag
        bool selection_changed = false;
        bool color_changed = false;
        bool visualization_mode_changed = false;
        bool name_changed = false;
        bool info_changed = false;
        bool thumbnail_changed = false;
        bool thumbnail_invalidated = false;
        bool oversize_changed = false;
    };
    using DataChangedHandler = std::function<void(DataChanged const&)>;

    /// The box of a part without a mesh after a recomputation: (-1, -1, -1) to (1, 1, 1).
    static constexpr double NoMeshBoxExtent = 1.0;
    /// The world box (minimum x, y, z, then maximum x, y, z, millimetres) of `mesh` placed by `transform`, as
    /// a part with that mesh and transform has it; the caller holds the mesh.
    static std::array<double, 6> BoxOf(MStlBase const& mesh, MMTransformMatrix const& transform);

    Part();
    /// Kept for callers that name a part when they make it.
    explicit Part(std::string name);
    ~Part();
    Part(Part const&) = delete;
    Part& operator=(Part const&) = delete;

    /// Takes `mesh` (the caller's pointer becomes empty) in place of the
    /// current one under the mesh lock, recomputes the box and the dimensions
    /// and keeps the mesh's counts; fires geometry_changed when `notify`.
    void AttachStl(std::unique_ptr<MStlBase>& mesh, bool notify);
    /// Blocks until the mesh lock is held; the mesh pointer is null without a mesh.
    LockedResource<MStlBase> GetLockedStlBase();
    /// One non-blocking attempt: empty without a mesh or while the mesh is locked elsewhere.
    std::unique_ptr<LockedResource<MStlBase>> TryGetLockedStlBase();
    /// One non-blocking attempt that tells a busy mesh from a missing one: empty while the mesh is locked
    /// elsewhere, otherwise the held lock, whose mesh pointer is null when the part has no mesh.
    std::optional<LockedResource<MStlBase>> TryLockStlBase();
    /// Recomputes the box, the dimensions and the counts under the mesh lock
    /// and fires geometry_changed; called after the mesh was changed in place.
    void NotifyGeometryChanged();
    /// Fires geometry_changed for a mesh that AttachStl(mesh, false) took in, whose box, dimensions and
    /// counts are up to date already; takes no mesh lock, so it never waits for an operation that holds it.
    void NotifyGeometryAttached();
    /// Fires `removing`; the part database calls it before the part leaves.
    void _NotifyRemoving();

    EventHandlerId AddDataChangedHandler(DataChangedHandler handler);
    void RemoveDataChangedHandler(EventHandlerId id);

    std::uint64_t GetID() const { return _id; }
    std::string GetName() const { return _name; }
    TrevSDK::Common::Color GetColor() const { return _color; }
    bool GetIsVisible() const { return _visible; }
    bool GetIsPrintPreview() const { return _printPreview; }
    bool GetIsSelected() const { return _selected; }
    VisualizationMode const& GetVisualizationMode() const { return _visualization; }
    bool IsVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode) const
    {
        return _visualization.GetVisualizationModeEnabled(mode);
    }
    MMTransformMatrix const& GetTransformToWorld() const { return _transform; }
    /// Minimum x, y, z, then maximum x, y, z of the transformed mesh, millimetres.
    std::vector<double> GetBoundingBox() const
    {
        std::lock_guard const lock(_boxMutex);
        return {_box, _box + 6};
    }
    /// A copy of the dimensions and the quality, made under the lock of the box (the dimensions are made with
    /// the box, on whichever thread holds the mesh); its print information is the default one, as a copy of a
    /// PartInfo has it: GetPrintInfo reads the part's.
    PartInfo GetPartInfo() const;
    PartInfo::PrintInfo const& GetPrintInfo() const { return _info.printInfo; }
    double GetThumbnailWidth() const { return _thumbnailWidth; }
    double GetThumbnailHeight() const { return _thumbnailHeight; }
    /// The stored thumbnail pixels (width × height × 4 bytes); null when there are none.
    unsigned char const* GetThumbnailPixels() const { return _thumbnailPixels.get(); }
    /// The counts of the mesh as it was last attached or announced; 0 without a mesh.
    std::uint64_t GetNumberOfTriangles() const { return _triangles.load(); }
    std::uint64_t GetNumberOfVertices() const { return _vertices.load(); }
    /// What of the part exceeds the selected printer's build volume ("280 mm tall, 45 mm more than the
    /// printer's 235 mm"); empty while it fits. Kept by OversizedPartMarks.
    std::string GetOversize() const
    {
        std::lock_guard const lock(_oversizeMutex);
        return _oversize;
    }
    void SetOversize(std::string const& oversize);

    void SetIsVisible(bool visible);
    void SetIsPrintPreview(bool printPreview);
    void SetIsSelected(bool selected);
    void SetColor(TrevSDK::Common::Color const& color);
    void SetName(std::string const& name);
    void SetVisualizationMode(VisualizationMode const& mode);
    /// Takes only the exclusive display group of `mode`; the other flags keep their values.
    void UpdateInvalidatableVisualizationMode(VisualizationMode const& mode);
    /// Changes one flag with the group rule of `VisualizationMode`.
    void SetVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode, bool enabled);
    /// Replaces the transform (with its inverse and class) and recomputes the box.
    void SetTransformToWorld(MMTransformMatrix const& transform);
    /// Stores the analysis counts when the part has none yet or when any differs.
    void UpdatePartQuality(PartInfo::Quality const& quality);
    void UpdatePrintInfo(PartInfo::PrintInfo const& printInfo);
    /// The dimensions and the quality at once (loaders that know them already).
    void UpdatePartInfo(PartInfo const& info);
    /// Overrides the counts until the next attach or announcement (loaders and
    /// tests that have no mesh at hand).
    void SetMeshCounts(std::uint64_t triangles, std::uint64_t vertices);
    /// Stores the size and, when the image has pixels, a copy of them. An image
    /// without pixels drops the stored pixels, so that they are never read
    /// with a size they do not have.
    void SetThumbnail(ThumbnailImage const& image);
    /// Tells the views that the thumbnail must be drawn again; changes nothing.
    void InvalidateThumbnail();

    /// A new part with identity `id`, owned by the caller, holding a clone of
    /// this part's mesh (made under its lock), its name, transform, dimensions
    /// and quality; everything else keeps the defaults. Throws
    /// std::logic_error when this part has no mesh yet.
    std::unique_ptr<Part> CreateCopy(std::uint64_t id) const;

private:
    friend class PartDatabase;

    void _Notify(bool DataChanged::*flag);
    /// Box and dimensions from the mesh and the box's transform; the caller holds the mesh lock.
    void _UpdateBox();
    /// Takes the box's transform and makes the box when the mesh is free; else leaves it to the mesh's holder.
    void _SetBoxTransform(MMTransformMatrix const& transform);
    /// The counts from the mesh; the caller holds the mesh lock.
    void _UpdateCounts();

    std::unique_ptr<MStlBase> _mesh;
    mutable std::mutex _meshMutex;
    std::string _name;
    mutable std::mutex _oversizeMutex;
    std::string _oversize; // under _oversizeMutex: a box may change on the thread that holds the mesh
    double _thumbnailWidth = 0.0;
    double _thumbnailHeight = 0.0;
    std::unique_ptr<unsigned char[]> _thumbnailPixels;
    std::uint64_t _id = 0;
    double _box[6];
    /// Guards _box and _info but for its print information: an import thread attaches a mesh while the scene
    /// reads the box and the part list the dimensions; taken last, held for a copy.
    mutable std::mutex _boxMutex;
    VisualizationMode _visualization;
    bool _visible = true;
    bool _printPreview = false;
    bool _selected = true;
    MMTransformMatrix _transform;
    /// The transform the box is made from, guarded by _boxMutex: the box is made on whichever thread holds the
    /// mesh lock, while the transform is set on the UI thread.
    MMTransformMatrix _boxTransform;
    /// Set when the transform changed while another thread held the mesh: the next holder of the mesh lock
    /// taken through this part makes the box again, so the UI thread never waits for a busy mesh.
    std::atomic<bool> _boxStale{false};
    PartInfo _info;
    TrevSDK::Common::Color _color{0.6f, 0.6f, 0.6f, 0.75f};
    std::atomic<std::uint64_t> _triangles{0};
    std::atomic<std::uint64_t> _vertices{0};
    Event<DataChanged const&> _dataChanged;
};
