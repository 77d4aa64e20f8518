#pragma once

#include <cstdint>
#include <memory>

class MStlBase;
class MStlCompactHybrid;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// The storage state of a mesh (0 standard, 1 compact, 2 on disk) and the switch between the standard
// linked lists and the compact arrays. The on-disk state is only recorded here.
class MStlHybrid
{
public:
    enum MState : std::uint32_t
    {
        Standard = 0,
        Compact = 1,
        OnDisk = 2
    };
    using Progress = std::shared_ptr<TrevSDK::Common::IProgressDelegate>;

    // The storage holder of `mesh` (not owned; the mesh owns this holder).
    explicit MStlHybrid(MStlBase* mesh);
    ~MStlHybrid();
    MStlHybrid(MStlHybrid const&) = delete;
    MStlHybrid& operator=(MStlHybrid const&) = delete;

    MState GetState() const { return _state; }
    // Records the state the conversion code has brought the mesh into.
    void _SetState(MState state) { _state = state; }

    // Switches to Standard (0) or Compact (1), raising the mesh events 12, 13 and 14 with (old, new)
    // state. Switching to the current state, to OnDisk or to any other value does nothing here.
    void SwitchTo(std::uint32_t state, Progress const& progress = nullptr);
    // Compact to Standard: the compact arrays become points and triangles of their surfaces again.
    void SwitchToStandard(Progress const& progress = nullptr);
    // Standard to Compact: the mesh's points and triangles move into the compact arrays; the surfaces stay
    // as keys of their triangle runs.
    void SwitchToCompact(Progress const& progress = nullptr);

    // Element counts whatever the state: the mesh's point list and main feature in Standard, the compact
    // arrays in Compact; 0 in OnDisk (not kept here).
    unsigned long GetNumVertices() const;
    unsigned long GetNumTriangles() const;

    // The compact storage (made on first request; holds data only in Compact state).
    MStlCompactHybrid& GetCompact();

private:
    void _RaiseSwitchEvent(int id, MState from, MState to);

    MStlBase* _mesh;
    MState _state = Standard;
    std::unique_ptr<MStlCompactHybrid> _compact;
};
