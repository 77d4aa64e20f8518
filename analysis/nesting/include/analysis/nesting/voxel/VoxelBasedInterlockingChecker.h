#pragma once

#include "analysis/nesting/voxel/Orientation.h"
#include "analysis/nesting/voxel/VoxelObject.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace NesterImpl
{
/// Tells which parts of a finished packing can be taken out: every part tries to slide out along the six
/// axis directions one voxel at a time, freed parts leave, stuck ones are shaken by seeded random moves,
/// until all are out or no part has come out for a number of passes. Parts that share cells with others
/// (allowed only to parts marked fixed) are then told whether a stuck part runs into them.
///
/// Filled once and run once. Runs are repeatable: the moves come from a generator of the checker's own
/// with a fixed seed.
class VoxelBasedInterlockingChecker
{
public:
    VoxelBasedInterlockingChecker() = default;

    /// Appends a part; its answer goes to the place given by the number of parts added before it. The
    /// voxel object is kept by pointer and must outlive Operate.
    void AddVoxelObjectWithPlacing(VoxelObject const& object, MMPoint3dIntegerTypes<long> const& position,
                                   Orientation const& orientation, bool fixed);
    /// The caller's answer list, kept by address until Operate returns.
    void SetFlagVector(std::vector<bool>& answers) { m_answers = &answers; }
    /// Called, each time a part is taken out, with the parts taken out so far plus the overlapping parts.
    void SetCallBack(std::function<void(int)>& callback) { m_callback = &callback; }

    /// 1 no part, 2 no answer list, 3 a part not marked fixed shares cells with a part added before it
    /// (answers untouched); 0 done: per part, true when it was taken out, or, for a part sharing cells,
    /// when no stuck part runs into it.
    int Operate();

private:
    struct Part
    {
        VoxelObject const* object;
        MMPoint3dIntegerTypes<long> position;
        Orientation orientation;
        bool fixed;
        std::size_t index;
    };
    std::vector<Part> m_parts;
    std::vector<bool>* m_answers = nullptr;
    std::function<void(int)>* m_callback = nullptr;
};
} // namespace NesterImpl
