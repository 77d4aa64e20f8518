#pragma once

#include "triangles/data/mesh/MStlCallback.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MStlBase;
class MStlColor;
class MStlCompactHybrid;
class MStlGraph;
class MStlOnDisk;
class MStlSurface;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// The storage of a mesh's geometry: the standard linked lists (Standard), the compact block arrays of
// MStlCompactHybrid (Compact) or the temporary files of MStlOnDisk (OnDisk). The holder records the state,
// converts between the three with progress and the mesh events 12 (before), 13 (converted) and 14 (done),
// each with (old, new) state, offers one element access by index whatever the state, and keeps the compact
// and on-disk forms in step with translations, rescalings, transformations and inversions of the mesh. The
// feature tree stays in memory in every state: its surfaces, graphs and contours are the keys under which the
// other storages file their data.
//
// A switch that cannot be completed (a full disk, an unwritable temporary folder, damaged files) leaves the
// mesh in its old storage with its geometry intact, raises no switch event and reports false; the reason
// stays readable through GetLastError.
class MStlHybrid : public MStlCallback
{
public:
    enum MState : std::uint32_t
    {
        Standard = 0,
        Compact = 1,
        OnDisk = 2
    };
    using Progress = std::shared_ptr<TrevSDK::Common::IProgressDelegate>;

    // The storage holder of `mesh` (not owned; the mesh owns this holder), in Standard state. It listens to
    // the mesh once the mesh calls _Attach.
    explicit MStlHybrid(MStlBase* mesh);
    ~MStlHybrid() override;
    MStlHybrid(MStlHybrid const&) = delete;
    MStlHybrid& operator=(MStlHybrid const&) = delete;
    // Binds to the mesh's events (0, 7, 9, 10, 11, 21); the mesh calls it once its listener lists exist.
    void _Attach();

    MState GetState() const { return _state; }
    // Records the state the conversion code has brought the mesh into.
    void _SetState(MState state) { _state = state; }

    // --- Switching. Each returns true when the mesh is in the asked state afterwards. ---

    // 0 Standard, 1 Compact, 2 OnDisk; any other value does nothing (false).
    bool SwitchTo(std::uint32_t state, Progress const& progress = nullptr);
    // The compact arrays or the files become points, triangles, graph edges and contour points again.
    bool SwitchToStandard(Progress const& progress = nullptr);
    // The standard lists or the files move into the compact arrays.
    bool SwitchToCompact(Progress const& progress = nullptr);
    // The geometry moves into the temporary files. Files that still match the mesh (nothing changed since it
    // last left OnDisk with no transformation pending) are reused without writing.
    bool SwitchToOnDisk(Progress const& progress = nullptr);
    // Why the last switch failed (empty after a successful one).
    std::string const& GetLastError() const { return _lastError; }

    // Nothing; kept for callers of the older interface.
    void DetermineState() {}
    void UpdateWireframe() {}

    // Widens the mesh's cached extremes by the compact or on-disk box (nothing in Standard).
    void UpdateBoundingBox();
    // Standard: recalculates the bad-edge border; Compact: traces it on the compact arrays; OnDisk: nothing.
    void UpdateBadEdges(Progress const& progress = nullptr);
    // Whether the mesh's bad-edge border holds a contour (Standard: recalculated first with `recalculate`).
    bool IsBorderBadEdgesAvailable(bool recalculate);
    // Whether the mesh has a wireframe with a contour (Standard: brought up to date with `validate`).
    bool IsWireframeAvailable(bool validate, Progress const& progress = nullptr);
    // Compact: shares the compact vertices when they are not shared yet; nothing otherwise.
    void ShareVertices(Progress const& progress = nullptr);

    // --- Element access by index, whatever the state (Standard answers counts and nothing else) ---

    unsigned long GetNumVertices() const;
    unsigned long GetNumberOfVertices() const { return GetNumVertices(); }
    unsigned long GetNumTriangles() const;
    unsigned long GetNumberOfTriangles() const { return GetNumTriangles(); }
    unsigned long GetNumberOfEdges() const;
    // Standard: true; Compact and OnDisk: whether the stored vertices are known to be distinct.
    bool GetVerticesShared() const;
    bool AreVerticesShared() const { return false; }
    void _SetVerticesShared(bool shared);

    // Compact: vertex sharing off, the shared flag recorded; OnDisk: the spare files opened for writing (the
    // content written before stays until Close finds every write succeeded, see MStlOnDisk). Open and close
    // answer false when the files cannot be opened or a write failed.
    bool OpenWrite(bool verticesShared);
    bool OpenRead();
    bool Close();
    // OnDisk: gives up the write in progress and keeps the content written before; nothing otherwise.
    void DiscardWrite();

    void StartAddingVertices();
    // The index of the vertex (Compact with vertex sharing: an existing equal vertex's index).
    unsigned long AddVertex(long x, long y, long z);
    // Compact: the vertex; OnDisk: the vertex through the transformation to world. False when out of range.
    bool GetVertex(unsigned long index, long& x, long& y, long& z);

    void StartAddingSurfaceTriangles(MStlSurface* surface);
    void AddSurfaceTriangle(unsigned long a, unsigned long b, unsigned long c);
    // The surface's latest run becomes current; its triangle count (0 without one).
    unsigned long StartGettingSurfaceTriangles(MStlSurface const* surface);
    // Triangle i of the current run as vertex indices.
    bool GetSurfaceTriangle(unsigned long i, MStlSurface const* surface, unsigned long& a, unsigned long& b,
                            unsigned long& c);
    // Triangle i overall.
    bool GetTriangle(unsigned long i, unsigned long& a, unsigned long& b, unsigned long& c);

    void StartAddingGraphEdges(MStlGraph* graph);
    void AddGraphEdge(unsigned long a, unsigned long b);
    unsigned long StartGettingGraphEdges(MStlGraph const* graph);
    bool GetGraphEdge(unsigned long i, MStlGraph const* graph, unsigned long& a, unsigned long& b);
    bool GetEdge(unsigned long i, unsigned long& a, unsigned long& b);

    void StartNewContour(MStlSurfaceBorderContour* contour);
    void AddContourPoint(unsigned long index);
    unsigned long StartGettingContourPoints(MStlSurfaceBorderContour* contour);
    // Point i of the current contour; OnDisk ignores i and reads the points in stored order.
    bool GetContourPoint(unsigned long i, unsigned long& index);

    // Triangle colours by triangle index (OnDisk ignores the index: colours come in order).
    void StartSettingTriangleColors();
    void SetColor(unsigned long i, MStlColor const& color);
    bool StartGettingTriangleColors();
    bool GetColor(unsigned long i, MStlColor& color);
    // Triangle marks (OnDisk only).
    void StartSettingTriangleMarks();
    void SetMark(unsigned long i, unsigned char mark);
    bool StartGettingTriangleMarks();
    bool GetMark(unsigned long i, unsigned char& mark);

    // --- Copies between meshes (the target's holder copies the source's storage) ---

    // Copies the source's compact storage into this one (surfaces and graphs matched by position).
    void _CloneCompact(MStlHybrid const& source);
    // Copies the source's files into this storage's files: vertices through the source's transformation to
    // world, surface triangles, graph edges, colours, marks and contours (matched by position). False when a
    // file operation failed (this storage is then left empty).
    bool _CloneOnDisk(MStlHybrid& source);
    // Copies this storage into the target mesh's holder and gives it this state.
    void _OnStlBaseClone(MStlBase* target);

    // The storages (the compact one holds data only in Compact state, the on-disk one in OnDisk state).
    MStlCompactHybrid& GetCompact() { return *_compact; }
    MStlCompactHybrid const& GetCompact() const { return *_compact; }
    MStlOnDisk& GetOnDisk() { return *_onDisk; }
    MStlOnDisk const& GetOnDisk() const { return *_onDisk; }

    // Whether the element events 1 to 5 are followed (while Compact or OnDisk; they are ignored).
    void _EnableAssertCallbacks(bool enable);

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    void _RaiseSwitchEvent(int id, MState from, MState to);
    bool _Fail(std::string const& reason);
    // Conversions (MStlHybridSwitch.cpp).
    void _CompactToStandard(MState from, Progress const& progress);
    void _StandardToCompact(Progress const& progress);
    void _CurvesStandardToCompact();
    void _CurvesCompactToStandard();
    std::vector<MStlColor> _StandardColours() const;
    bool _OnDiskIntoCompact(Progress const& progress);
    bool _WriteStandardToOnDisk(Progress const& progress);
    bool _WriteCompactToOnDisk(Progress const& progress, std::vector<MStlColor> const* colours);
    void _AfterLeavingOnDisk(bool identity);
    // Releases the standard storage after a switch away from it; `converted` tells that the conversion
    // gave the elements their compact mask indices, else the mask values are moved to them here.
    void _OnSwitchedFromStandard(bool converted);
    void _MoveMaskValuesToCompact();
    void _MoveMaskValuesToStandard();
    // Marks the mesh's cached geometry out of date after a move of the stored vertices.
    void _OnDiskMoved();

    MStlBase* _mesh;
    std::unique_ptr<MStlCompactHybrid> _compact;
    std::unique_ptr<MStlOnDisk> _onDisk;
    MState _state = Standard;
    std::string _lastError;
    // The borders that were up to date when the mesh last left Standard storage.
    std::vector<MStlSurfaceBorder const*> _storedBorders;
    // The compact run that the reading accessors stand on, per kind.
    struct Run
    {
        std::uint64_t first = 0;
        std::uint64_t count = 0;
    };
    Run _readSurface, _readGraph, _readContour;
};

// Puts a mesh into a storage state for the life of the object and restores the state it had before.
class MStlHybridTemporaryStateSwitch
{
public:
    // Inactive, with no mesh.
    MStlHybridTemporaryStateSwitch() = default;
    // With a mesh: saves its state and switches to `state` (see Start).
    MStlHybridTemporaryStateSwitch(MStlBase* mesh, std::uint32_t state, MStlHybrid::Progress const& progress);
    // Restores the saved state (without progress) when active; never throws.
    ~MStlHybridTemporaryStateSwitch();
    MStlHybridTemporaryStateSwitch(MStlHybridTemporaryStateSwitch const&) = delete;
    MStlHybridTemporaryStateSwitch& operator=(MStlHybridTemporaryStateSwitch const&) = delete;

    // Saves the mesh's state, switches to `state` and becomes active (a null mesh leaves it inactive); an
    // active switch is stopped first. Returns whether the mesh reached the state.
    bool Start(MStlBase* mesh, std::uint32_t state, MStlHybrid::Progress const& progress);
    // When active: switches back to the saved state; then inactive with no mesh. Returns whether the mesh is
    // back in its saved state (true when inactive).
    bool Stop(MStlHybrid::Progress const& progress = nullptr);
    bool IsActive() const { return _active; }
    MStlHybrid::MState GetSavedState() const { return _saved; }

private:
    MStlHybrid::MState _saved = MStlHybrid::Standard;
    std::uint32_t _target = MStlHybrid::Standard;
    MStlBase* _mesh = nullptr;
    bool _active = false;
};
