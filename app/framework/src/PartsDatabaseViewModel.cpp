#include "app/framework/PartsDatabaseViewModel.h"

#include "app/core/ApplicationContext.h"

#include <algorithm>

using TrevSDK::Common::Logging::LogMessage;

namespace
{

/// The value of "Type", or null when there is none.
std::string const* FindType(ICommandManager::Parameters const& parameters)
{
    auto const found = parameters.find("Type");
    return found != parameters.end() ? &found->second : nullptr;
}

} // namespace

PartsDatabaseViewModel::PartsDatabaseViewModel(IGenericListModel& model, ObservableCollection<Part>& parts,
                                               ICommandManager& commands, TrevSDK::Common::Logging::ILogger& logger)
    : GenericListModelAdapter(model, parts, logger), _commands(commands)
{
    using Parameters = ICommandManager::Parameters;
    _commands.RegisterCommand("PartList.ShowAll", [this](ApplicationContext& context, Parameters const& parameters)
                              { PartListChangeVisibility(context, parameters); });
    _commands.RegisterCommand("PartList.ChangeSelection",
                              [this](ApplicationContext& context, Parameters const& parameters)
                              { PartListChangeIsSelected(context, parameters); });
    _commands.RegisterJsonCommand("PartListItemSelected",
                                  [this](ApplicationContext& context, JsonTree const& parameters)
                                  { PartListItemSelected(context, parameters, _selectionAnchor); });
}

PartsDatabaseViewModel::~PartsDatabaseViewModel()
{
    for (auto const& part : _GetCollection().GetItems())
        _ItemRemoving(*part);
}

void PartsDatabaseViewModel::_ItemAdded(Part& part)
{
    _GetLogger().Trace("added part");
    std::uint64_t const id = part.GetID();
    _handlerIds[id] = part.AddDataChangedHandler([this, id](Part::DataChanged) { _GetModel().EmitDataChanged(id); });
}

void PartsDatabaseViewModel::_ItemRemoving(Part& part)
{
    auto const found = _handlerIds.find(part.GetID());
    if (found == _handlerIds.end())
        return;
    part.RemoveDataChangedHandler(found->second);
    _handlerIds.erase(found);
}

void PartsDatabaseViewModel::PartListChangeVisibility(ApplicationContext&, ICommandManager::Parameters const& parameters)
{
    _GetLogger().Trace("Change visibility");
    std::string const* const type = FindType(parameters);
    if (type == nullptr)
        return;
    auto const& parts = _GetCollection().GetItems();
    std::string effective = *type;
    if (effective == "ShowHideAll")
    {
        bool const anyVisible =
            std::any_of(parts.begin(), parts.end(), [](auto const& part) { return part->GetIsVisible(); });
        effective = anyVisible ? "HideAll" : "ShowAll";
    }
    bool const show = effective == "ShowAll";
    if (!show && effective != "HideAll")
        return;
    for (auto const& part : parts)
    {
        if (show)
            part->SetIsVisible(true);
        else
        {
            part->SetIsSelected(false);
            part->SetIsVisible(false);
        }
        _GetModel().EmitDataChanged(part->GetID());
    }
}

void PartsDatabaseViewModel::PartListChangeIsSelected(ApplicationContext&, ICommandManager::Parameters const& parameters)
{
    std::string const* const type = FindType(parameters);
    _GetLogger().Trace(LogMessage("Change selected state :: type == ") << (type != nullptr ? *type : std::string()));
    if (type == nullptr)
        return;
    auto const& parts = _GetCollection().GetItems();
    std::string effective = *type;
    if (effective == "SelectDeselectAll")
    {
        bool const anyUnselected = std::any_of(parts.begin(), parts.end(), [](auto const& part)
                                               { return part->GetIsVisible() && !part->GetIsSelected(); });
        effective = anyUnselected ? "SelectAll" : "DeselectAll";
    }
    for (auto const& part : parts)
    {
        if (part->GetIsVisible())
        {
            if (effective == "Invert")
                part->SetIsSelected(!part->GetIsSelected());
            else
                part->SetIsSelected(effective != "DeselectAll");
        }
        _GetModel().EmitDataChanged(part->GetID());
    }
}

void PartListItemSelected(ApplicationContext& context, JsonTree const& parameters, int& anchor)
{
    long long const index = parameters.GetMember("index").GetInteger();
    bool const shift = parameters.GetMember("shift").IsTrue();
    bool const ctrl = parameters.GetMember("ctrl").IsTrue();
    std::vector<std::shared_ptr<Part>> const parts = context.GetPartDatabase().GetAllParts();

    auto const selectOnly = [&parts](int first, int last)
    {
        for (int row = 0; row < static_cast<int>(parts.size()); ++row)
            parts[static_cast<std::size_t>(row)]->SetIsSelected(row >= first && row <= last);
    };
    if (index == -1)
    {
        selectOnly(0, -1);
        return;
    }
    if (parts.empty())
        return;
    // A row beyond the list (or an anchor left by a longer one) stands for the last part.
    int const last = static_cast<int>(parts.size()) - 1;
    int const row = static_cast<int>(std::clamp<long long>(index, 0, last));
    if (shift)
    {
        int const from = std::clamp(anchor, 0, last);
        selectOnly(std::min(from, row), std::max(from, row));
    }
    else if (ctrl)
    {
        Part& part = *parts[static_cast<std::size_t>(row)];
        part.SetIsSelected(!part.GetIsSelected());
        anchor = row;
    }
    else
    {
        selectOnly(row, row);
        anchor = row;
    }
}
