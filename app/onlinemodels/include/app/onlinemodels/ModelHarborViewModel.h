#pragma once

#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/QtListModel.h"
#include "app/onlinemodels/IModelHarbor.h"
#include "app/onlinemodels/Lifetime.h"
#include "app/onlinemodels/ModelHarborDatabase.h"
#include "app/onlinemodels/ModelHarborListViewModel.h"

#include <chrono>
#include <memory>
#include <string>

class ICommandManager;
class IPropertyMap;
class IPropertySet;
class IUIUpdateQueue;
namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace ModelHarbor
{

/// The signed-in user's names and picture in the map: "m_first_name", "m_last_name", "m_profile_image".
class UserInfoViewModel
{
public:
    UserInfoViewModel(IPropertyMap& map, UserInfo const& user, Event<>& userChanged);
    /// Withdraws its subscription.
    ~UserInfoViewModel();

private:
    IPropertyString* _firstName;
    IPropertyString* _lastName;
    IPropertyString* _profileImage;
    std::unique_ptr<Listener> _listener;
};

/// How long the upload-and-repair chains wait.
struct ChainSettings
{
    /// Between two status requests.
    std::chrono::milliseconds pollInterval{5000};
    /// After this the analysis or repair counts as failed.
    std::chrono::milliseconds pollLimit{std::chrono::minutes(10)};
};

/// The online model service as the UI sees it: the map "m_model_harbor" with "m_is_logged_in",
/// "m_repair_state", "m_last_error" and the user's properties, the four model lists and the commands.
/// Properties change on the UI thread; what other threads report is posted there.
class ModelHarborViewModel
{
public:
    ModelHarborViewModel(IPropertySet& properties, ModelHarborDatabase& store, IModelHarbor& service,
                         ICommandManager& commands, IUIUpdateQueue& queue, TrevSDK::Common::Logging::ILogger& logger,
                         ChainSettings settings = {});
    /// Work still under way for it (replies, polls, posted tasks) does nothing from now on.
    ~ModelHarborViewModel();
    ModelHarborViewModel(ModelHarborViewModel const&) = delete;
    ModelHarborViewModel& operator=(ModelHarborViewModel const&) = delete;

    /// Sets "m_repair_state" on the UI thread (any thread).
    void SetRepairProgress(int state);
    /// Sets "m_last_error" on the UI thread (any thread).
    void SetLastError(std::string const& text);
    /// Adds "m_service_address" (read only) to the map: the address that the service's paths, such as the
    /// user's avatar address, are relative to. UI thread, once, before the views bind the map.
    void PublishServiceAddress(std::string const& address);

    /// "DownloadModel", "LogIn", "GetModels", "Search", "ForgotPassword", "Join", "RepairModel", "UploadModel".
    static void RegisterModelHarborCommands(ICommandManager& commands);

    QtListModel& GetCatalogueModel() { return *_catalogueModel; }
    QtListModel& GetFavoritesModel() { return *_favoritesModel; }
    QtListModel& GetUploadsModel() { return *_uploadsModel; }
    QtListModel& GetSearchModel() { return *_searchModel; }
    ChainSettings const& GetChainSettings() const { return _settings; }
    std::shared_ptr<Lifetime> const& GetLifetime() const { return _lifetime; }

private:
    ModelHarborDatabase& _store;
    IUIUpdateQueue& _queue;
    ChainSettings const _settings;
    std::shared_ptr<Lifetime> _lifetime;
    std::unique_ptr<QtListModel> _catalogueModel;
    std::unique_ptr<QtListModel> _favoritesModel;
    std::unique_ptr<QtListModel> _uploadsModel;
    std::unique_ptr<QtListModel> _searchModel;
    std::unique_ptr<ModelHarborListViewModel> _catalogue;
    std::unique_ptr<ModelHarborListViewModel> _favorites;
    std::unique_ptr<ModelHarborListViewModel> _uploads;
    std::unique_ptr<ModelHarborListViewModel> _search;
    IPropertyMap* _map;
    IPropertyBool* _isLoggedIn;
    std::unique_ptr<UserInfoViewModel> _user;
    IPropertyInteger* _repairState;
    IPropertyString* _lastError;
};

} // namespace ModelHarbor
