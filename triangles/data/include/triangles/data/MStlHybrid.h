#pragma once

#include <cstdint>

class MStlBase;

// The storage state of a mesh (0 standard, 1 compact, 2 on disk). Only the state is here; the storage
// conversions complete it.
class MStlHybrid
{
public:
    enum MState : std::uint32_t
    {
        Standard = 0,
        Compact = 1,
        OnDisk = 2
    };

    explicit MStlHybrid(MStlBase* mesh) : _mesh(mesh) {}
    MState GetState() const { return _state; }
    // Records the state the conversion code has brought the mesh into.
    void _SetState(MState state) { _state = state; }

private:
    MStlBase* _mesh;
    MState _state = Standard;
};
