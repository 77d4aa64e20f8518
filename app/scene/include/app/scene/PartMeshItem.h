#pragma once

#include "app/core/ISceneItem.h"
#include "common/shared/Event.h"

#include <memory>

class Part;
class PartSelectionViewObject;

namespace TrevSDK::Rendering
{
class IMesh;
}

/// The scene item of one part: shaded triangles, triangle edges, wireframe, bad edges in yellow, flipped
/// faces in red and the selection brackets, as the part's display mode asks. Drawn on the render thread
/// from the part's mesh, which it only try-locks: a busy mesh is drawn from the last geometry. Everything
/// else it draws of the part (display mode, visibility, selection, colour, transform, box) is a copy taken
/// under a lock of the item's own by the part's change handler, on the thread that changed the part; the
/// part's picture alone is framed by the box of the locked mesh under the copied transform.
/// A part whose analysis found it closed and facing outwards (no bad edges, no inverted normals) shows no
/// back face from outside, so its back faces are culled while its transform keeps the winding; any other
/// part draws both sides, the back ones red when flipped faces are shown.
class Mesh final : public ISceneItem
{
public:
    /// Registers on the part's changes and keeps the part alive while the item exists: a removed item is
    /// freed by the next frame, after the part has left the database.
    explicit Mesh(std::shared_ptr<Part> part);
    ~Mesh() override;

    void Render(RenderContext& context) override;
    /// The part's world box.
    BoundingBox GetBoundingBox() const override;
    /// The ray against the part's triangles; a hidden part is never hit.
    std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) override;

private:
    /// What the part's changes tell the renderer, and the copy of the part's state that the render thread
    /// draws from (the part itself is changed on other threads while a frame is drawn). Shared with the
    /// change handler, which the part may still call on its own thread after the item is gone, until the
    /// handler's removal has reached that thread. Defined beside the item's code.
    struct Flags;
    std::shared_ptr<Part> _keep;
    Part& _part;
    std::shared_ptr<Flags> _flags;
    EventHandlerId _handler;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _shaded;
    /// The shaded geometry is older than the mesh: a geometry change was taken by a frame that drew no
    /// shaded triangles or could not lock the mesh. Render thread only.
    bool _shadedStale = false;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _triangleEdges;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _wireframe;
    std::shared_ptr<TrevSDK::Rendering::IMesh> _badEdges;
    std::unique_ptr<PartSelectionViewObject> _selection;
};
