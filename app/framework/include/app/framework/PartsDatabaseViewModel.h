#pragma once

#include "app/core/ICommandManager.h"
#include "app/core/JsonTree.h"
#include "app/framework/GenericListModelAdapter.h"
#include "app/framework/PartVMAdapter.h"

#include <cstdint>
#include <map>

class ApplicationContext;

/// The part list: mirrors the part database into a list model, refreshes a
/// part's row whenever the part changes, and owns the part-list commands
/// "PartList.ShowAll", "PartList.ChangeSelection" and "PartListItemSelected",
/// which it registers with the command manager (and never withdraws: no
/// command may run once the view model is gone). UI thread only.
class PartsDatabaseViewModel final : public GenericListModelAdapter<Part, PartVMAdapter>
{
public:
    PartsDatabaseViewModel(IGenericListModel& model, ObservableCollection<Part>& parts, ICommandManager& commands,
                           TrevSDK::Common::Logging::ILogger& logger);
    /// Withdraws the handlers on the parts still in the collection.
    ~PartsDatabaseViewModel() override;

    /// "Type" "ShowAll", "HideAll" (which also deselects) or "ShowHideAll"
    /// (HideAll when a part is visible, else ShowAll); anything else, or no
    /// "Type", changes nothing.
    void PartListChangeVisibility(ApplicationContext& context, ICommandManager::Parameters const& parameters);
    /// "Type" "SelectAll", "DeselectAll", "Invert" or "SelectDeselectAll"
    /// (SelectAll when a visible part is unselected, else DeselectAll), applied
    /// to the visible parts; any other value selects them. Without "Type"
    /// nothing changes.
    void PartListChangeIsSelected(ApplicationContext& context, ICommandManager::Parameters const& parameters);

protected:
    void _ItemAdded(Part& part) override;
    void _ItemRemoving(Part& part) override;

private:
    std::map<std::uint64_t, EventHandlerId> _handlerIds;
    ICommandManager& _commands;
    /// The row of the last plain or Ctrl click (0 at start), kept by the
    /// item-selection command registered here; the program has one part list.
    int _selectionAnchor = 0;
};

/// The item-selection command: "index" (the clicked row, -1 for none),
/// "shift" and "ctrl" (the JSON literal true or not), over the parts of the
/// context's part database. Plain and Ctrl clicks move `anchor` to the row; a
/// Shift click selects from the anchor to the row. Rows beyond the parts, and
/// an anchor left by a longer list, are clamped to the last part.
void PartListItemSelected(ApplicationContext& context, JsonTree const& parameters, int& anchor);
