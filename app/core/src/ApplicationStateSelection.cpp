#include "app/core/ApplicationStateSelection.h"

#include "app/core/ApplicationContext.h"
#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/Selection.h"

#include <utility>

ApplicationStateSelection::ApplicationStateSelection(ApplicationContext& context) : _context(context) {}

ApplicationStateSelection::ApplicationStateSelection(ApplicationContext& context, Picker picker)
    : _context(context), _picker(std::move(picker))
{
}

void ApplicationStateSelection::OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers)
{
    if (!_picker)
    {
        // The scene's pick decides; without a scene nothing can be hit.
        if (_context._GetMembers().scene)
            Selection::SelectPart(position, static_cast<IApplicationStateManager::EKeyModifiers>(modifiers),
                                  _context.GetPartDatabase(), _context.GetScene());
        else
            for (Part& part : _context.GetPartDatabase().GetVisibleParts())
                part.SetIsSelected(false);
        return;
    }
    std::shared_ptr<Part> const picked = _picker(position);
    bool const toggle = (modifiers & (IApplicationStateManager::Control | IApplicationStateManager::Shift)) != 0;
    if (toggle)
    {
        if (picked)
            picked->SetIsSelected(!picked->GetIsSelected());
        return;
    }
    for (auto const& part : _context.GetPartDatabase().GetAllParts())
        part->SetIsSelected(part == picked);
}
