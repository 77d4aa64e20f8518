/*
 * Turns a click into a selection change. A plain click deselects the visible parts and then
 * selects the one hit, while Control or Shift toggles just the hit part.
 */
#include "app/core/Selection.h"

#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

void Selection::SelectPart(Vector2 const& position, IApplicationStateManager::EKeyModifiers modifiers,
                           PartDatabase& parts, IScene3D& scene)
{
    std::vector<std::reference_wrapper<Part>> const visible = parts.GetVisibleParts();
    std::unique_ptr<IPickResult> const picked = scene.Pick(position.x, position.y);
    // A null pick and a hit on something other than a part both give null here.
    auto const* partHit = dynamic_cast<IPartPickResult const*>(picked.get());
    bool const additive = (modifiers & (IApplicationStateManager::Control | IApplicationStateManager::Shift)) != 0;
    if (additive)
    {
        if (partHit != nullptr)
            partHit->GetPart().SetIsSelected(!partHit->GetPart().GetIsSelected());
        return;
    }
    for (Part& part : visible)
        part.SetIsSelected(false);
    if (partHit != nullptr)
        partHit->GetPart().SetIsSelected(true);
}
