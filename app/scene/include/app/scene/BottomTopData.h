#pragma once

#include "common/shared/Event.h"

#include "math/mathcore/MMPlaneEq.h"

#include <cstdint>
#include <memory>
#include <mutex>

class BottomTopApplicationState;
class MStlTriangle;
class Part;
class PartDatabase;

/// The model behind the lay-flat page: the flat face picked on a part, and the turn that makes that face
/// the part's bottom (or top). UI thread, except that the highlight reads the picked plane on the render
/// thread: the plane is handed out shared, so a reset never frees what a frame is drawing.
class BottomTopData
{
public:
    /// The picked face: its seed triangle and fitted plane in the part's mesh coordinates.
    struct PickedPlane
    {
        PickedPlane(MStlTriangle* seed, MMPlaneEq<double> const& plane, std::uint64_t partId,
                    PartDatabase& parts, std::weak_ptr<Part> part)
            : seed(seed), plane(plane), partId(partId), parts(parts), part(std::move(part))
        {
        }
        /// The part with the stored identity, or null when it left the database (UI thread).
        std::shared_ptr<Part> GetPart() const;

        MStlTriangle* seed;
        MMPlaneEq<double> plane;
        std::uint64_t partId;
        PartDatabase& parts;
        /// The same part for the render thread, which never walks the database.
        std::weak_ptr<Part> part;
    };

    explicit BottomTopData(PartDatabase& parts);
    ~BottomTopData();
    BottomTopData(BottomTopData const&) = delete;
    BottomTopData& operator=(BottomTopData const&) = delete;

    /// Resets the picked plane through `state` whenever a mesh changes or parts are added, until Deactivate.
    void Activate(BottomTopApplicationState* state);
    /// Stops following the parts; the picked plane and the marks stay.
    void Deactivate();
    std::shared_ptr<PickedPlane const> GetPickedPlane() const;
    /// Replaces the picked plane with a new one and returns it.
    std::shared_ptr<PickedPlane const> PickPlane(std::uint64_t partId, MMPlaneEq<double> const& plane,
                                                 MStlTriangle* triangle);
    /// Forgets the picked plane; the marks on the mesh stay.
    void ResetPickedPlane();
    /// Raised with true after a face was picked and with false after the pick was forgotten (UI thread).
    Event<bool>& Event_PickChanged() { return _pickChanged; }
    void _UpdateParts();
    /// Removes the marks of the part with that identity (waiting for its mesh); none: nothing.
    void UnMark(std::uint64_t partId);
    /// Turns the picked part so that the picked face becomes its bottom (or top), puts its xy centre back
    /// and its bottom at `translateZ` or, with `keepOriginalZ`, at its old height. No plane, or its part
    /// gone: nothing.
    void Execute(bool bottomPlane, double translateZ, bool keepOriginalZ);

private:
    BottomTopApplicationState* _state = nullptr;
    EventHandlerId _handler;
    PartDatabase& _parts;
    mutable std::mutex _planeMutex;
    std::shared_ptr<PickedPlane const> _plane;
    Event<bool> _pickChanged;
};
