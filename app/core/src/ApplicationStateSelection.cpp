#include "app/core/ApplicationStateSelection.h"

#include "app/core/ApplicationContext.h"
#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/core/Selection.h"

#include <utility>

ApplicationStateSelection::ApplicationStateSelection(ApplicationContext& context) : _context(context) {}

ApplicationStateSelection::ApplicationStateSelection(ApplicationContext& context, Picker picker)
    : _context(context), _picker(std::move(picker))
{
}

void ApplicationStateSelection::OnMouseUp(Vector2 position, IApplicationStateManager::EKeyModifiers modifiers)
{
    PartDatabase& parts = _context.GetPartDatabase();
    if (!_picker && _context._GetMembers().scene)
    {
        Selection::SelectPart(position, modifiers, parts, _context.GetScene());
        return;
    }
    // Without a scene nothing can be hit: the click is one on empty space. The rule is the scene's:
    // Control or Shift toggle the part under the pointer; a plain click deselects the visible parts and
    // selects that part.
    std::shared_ptr<Part> const picked = _picker ? _picker(position) : nullptr;
    bool const additive =
        (modifiers & (IApplicationStateManager::Control | IApplicationStateManager::Shift)) != 0;
    if (additive)
    {
        if (picked)
            picked->SetIsSelected(!picked->GetIsSelected());
        return;
    }
    for (Part& part : parts.GetVisibleParts())
        part.SetIsSelected(false);
    if (picked)
        picked->SetIsSelected(true);
}
