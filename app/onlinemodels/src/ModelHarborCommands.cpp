#include "CommandSupport.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/onlinemodels/IModelHarbor.h"
#include "app/onlinemodels/ModelHarborDatabase.h"
#include "app/onlinemodels/ModelHarborOperations.h"
#include "app/onlinemodels/ModelHarborViewModel.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"

namespace ModelHarbor
{
namespace Commands
{

std::optional<std::string> Text(JsonTree const& parameters, char const* key)
{
    JsonTree const member = parameters.GetMember(key);
    if (!member.IsString())
        return std::nullopt;
    return StringConversion::ConvertUTF8ToTrevString(member.GetString());
}

std::optional<long long> Number(JsonTree const& parameters, char const* key)
{
    JsonTree const member = parameters.GetMember(key);
    if (!member.IsNumber())
        return std::nullopt;
    return member.GetInteger();
}

void RefuseParameters(ApplicationContext& context)
{
    context.GetLogger().Trace("invalid paramteres");
}

namespace
{

/// A reply's models added, in order, to `list` in one task on the UI thread.
void AddOnUIThread(ApplicationContext& context, ObservableCollection<Model>& list, ModelList const& models)
{
    ModelHarborViewModel& viewModel = context.GetModelHarborViewModel();
    context.GetUIUpdateQueue().RunOnUIThread(Guarded(viewModel.GetLifetime(), [&list, models] {
        for (auto const& model : models)
            list.AddItem(model);
    }));
}

/// Each model of a favourites or uploads reply asks for its description; a copy of it joins `list` on the
/// UI thread once that request ended, whatever its outcome.
IModelHarbor::ListCallback WithDescriptions(ApplicationContext& context, ObservableCollection<Model>& list)
{
    auto const lifetime = context.GetModelHarborViewModel().GetLifetime();
    return Guarded(lifetime, [&context, &list, lifetime](ModelList const& models) {
        for (auto const& model : models)
            context.GetModelHarbor().GetModelDescription(
                *model, Guarded(lifetime, [&context, &list, model, lifetime](bool) {
                    auto copy = std::make_shared<Model>(*model);
                    context.GetUIUpdateQueue().RunOnUIThread(
                        Guarded(lifetime, [&list, copy] { list.AddItem(copy); }));
                }));
    });
}

void LogIn(ApplicationContext& context, JsonTree const& parameters)
{
    auto const userName = Text(parameters, "userName");
    auto const password = Text(parameters, "password");
    if (!userName || !password)
    {
        RefuseParameters(context);
        return;
    }
    auto const lifetime = context.GetModelHarborViewModel().GetLifetime();
    context.GetModelHarbor().Login(*userName, *password, Guarded(lifetime, [&context, lifetime](bool success) {
        if (!success)
            return;
        context.GetUIUpdateQueue().RunOnUIThread(Guarded(lifetime, [&context, lifetime] {
            ModelHarborDatabase& store = context.GetModelHarborDatabase();
            store.Clear();
            context.GetModelHarbor().GetUserInfo(Guarded(lifetime, [&context, &store, lifetime](UserInfo const& user) {
                context.GetUIUpdateQueue().RunOnUIThread(Guarded(lifetime, [&store, user] { store.SetUser(user); }));
            }));
        }));
    }));
}

void GetModels(ApplicationContext& context, JsonTree const& parameters)
{
    auto const category = Text(parameters, "category");
    if (!category)
    {
        RefuseParameters(context);
        return;
    }
    ModelHarborDatabase& store = context.GetModelHarborDatabase();
    IModelHarbor& service = context.GetModelHarbor();
    if (*category == "ALL")
    {
        auto const number = Number(parameters, "number");
        JsonTree const sortMember = parameters.GetMember("sortBy");
        if (!number || *number <= 0 || (sortMember.IsValid() && !sortMember.IsNumber()))
        {
            RefuseParameters(context);
            return;
        }
        auto const pageSize = static_cast<std::uint64_t>(*number);
        std::uint64_t const page = store.catalogue.GetItems().size() / pageSize + 1;
        auto const sortBy = static_cast<ESortBy>(static_cast<int>(sortMember.GetInteger()));
        auto const lifetime = context.GetModelHarborViewModel().GetLifetime();
        service.GetModels(page, pageSize, sortBy, Guarded(lifetime, [&context, &store](ModelList const& models) {
                              AddOnUIThread(context, store.catalogue, models);
                          }));
    }
    else if (*category == "FAVORITE")
    {
        if (store.favorites.GetItems().empty())
            service.GetFavoriteModels(WithDescriptions(context, store.favorites));
    }
    else if (*category == "UPLOADS")
    {
        if (store.uploads.GetItems().empty())
            FetchUploads(context);
    }
}

void Search(ApplicationContext& context, JsonTree const& parameters)
{
    auto const text = Text(parameters, "searchString");
    auto const category = Text(parameters, "category");
    if (!text || !category)
    {
        RefuseParameters(context);
        return;
    }
    ESearchFilter const filter = *category == "ALL"        ? ESearchFilter::All
                                 : *category == "FAVORITE" ? ESearchFilter::Favorite
                                                           : ESearchFilter::Uploads;
    ModelHarborDatabase& store = context.GetModelHarborDatabase();
    store.searchResults.RemoveItems([](Model const&) { return true; });
    auto const lifetime = context.GetModelHarborViewModel().GetLifetime();
    context.GetModelHarbor().SearchModels(*text, filter, store.user,
                                          Guarded(lifetime, [&context, &store](ModelList const& models) {
                                              AddOnUIThread(context, store.searchResults, models);
                                          }));
}

void ForgotPassword(ApplicationContext& context, JsonTree const& parameters)
{
    auto const email = Text(parameters, "email");
    if (!email)
    {
        RefuseParameters(context);
        return;
    }
    context.GetModelHarbor().ForgotPassword(*email);
}

void Join(ApplicationContext& context, JsonTree const& parameters)
{
    auto const email = Text(parameters, "email");
    auto const password = Text(parameters, "password");
    auto const firstName = Text(parameters, "firstName");
    auto const lastName = Text(parameters, "lastName");
    if (!email || !password || !firstName || !lastName)
    {
        RefuseParameters(context);
        return;
    }
    auto const lifetime = context.GetModelHarborViewModel().GetLifetime();
    context.GetModelHarbor().Join(*email, *password, *firstName, *lastName,
                                  Guarded(lifetime, [&context, lifetime](bool success, UserInfo const& user) {
                                      if (!success)
                                          return;
                                      ModelHarborDatabase& store = context.GetModelHarborDatabase();
                                      context.GetUIUpdateQueue().RunOnUIThread(
                                          Guarded(lifetime, [&store, user] { store.SetUser(user); }));
                                  }));
}

} // namespace

void FetchUploads(ApplicationContext& context)
{
    context.GetModelHarbor().GetUploadedModels(WithDescriptions(context, context.GetModelHarborDatabase().uploads));
}

} // namespace Commands

void ModelHarborViewModel::RegisterModelHarborCommands(ICommandManager& commands)
{
    commands.RegisterJsonCommand("DownloadModel", ImportCloudModel);
    commands.RegisterJsonCommand("LogIn", Commands::LogIn);
    commands.RegisterJsonCommand("GetModels", Commands::GetModels);
    commands.RegisterJsonCommand("Search", Commands::Search);
    commands.RegisterJsonCommand("ForgotPassword", Commands::ForgotPassword);
    commands.RegisterJsonCommand("Join", Commands::Join);
    commands.RegisterJsonCommand("RepairModel", [](ApplicationContext& context, JsonTree const& parameters) {
        context.GetLogger().Trace("Repair model called");
        _UploadModel(context, parameters, true);
    });
    commands.RegisterJsonCommand("UploadModel", [](ApplicationContext& context, JsonTree const& parameters) {
        context.GetLogger().Trace("Upload model called");
        _UploadModel(context, parameters, false);
    });
}

} // namespace ModelHarbor
