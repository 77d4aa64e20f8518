#include "app/core/ApplicationStateSelection.h"

#include "app/core/ApplicationContext.h"
#include "app/core/Part.h"

#include <utility>

ApplicationStateSelection::ApplicationStateSelection(ApplicationContext& context)
    : ApplicationStateSelection(context, [](Vector2) { return std::shared_ptr<Part>(); })
{
}

ApplicationStateSelection::ApplicationStateSelection(ApplicationContext& context, Picker picker)
    : _context(context), _picker(std::move(picker))
{
}

void ApplicationStateSelection::OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers)
{
    std::shared_ptr<Part> const picked = _picker ? _picker(position) : nullptr;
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
