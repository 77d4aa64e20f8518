#include "app/onlinemodels/ModelHarborViewModel.h"

#include "app/core/ICommandManager.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "common/logging/ILogger.h"

namespace ModelHarbor
{
UserInfoViewModel::UserInfoViewModel(IPropertyMap& map, UserInfo const& user, Event<>& userChanged)
    : _firstName(map.AddString("m_first_name", "")),
      _lastName(map.AddString("m_last_name", "")),
      _profileImage(map.AddString("m_profile_image", ""))
{
    userChanged.AddManagedHandler(_listener, [this, &user] {
        _firstName->SetValue(user.firstName);
        _lastName->SetValue(user.lastName);
        _profileImage->SetValue(user.avatarUrl);
    });
}

UserInfoViewModel::~UserInfoViewModel() = default;

ModelHarborViewModel::ModelHarborViewModel(IPropertySet& properties, ModelHarborDatabase& store,
                                           IModelHarbor& service, ICommandManager& commands, IUIUpdateQueue& queue,
                                           TrevSDK::Common::Logging::ILogger& logger, ChainSettings settings)
    : _store(store), _queue(queue), _settings(settings), _lifetime(std::make_shared<Lifetime>())
{
    _map = properties.AddMap("m_model_harbor");
    _isLoggedIn = _map->AddBoolean("m_is_logged_in", false);
    _repairState = _map->AddInteger("m_repair_state", 0);
    _lastError = _map->AddString("m_last_error", "");

    _catalogueModel = std::make_unique<QtListModel>();
    _favoritesModel = std::make_unique<QtListModel>();
    _uploadsModel = std::make_unique<QtListModel>();
    _searchModel = std::make_unique<QtListModel>();
    _catalogue = std::make_unique<ModelHarborListViewModel>(*_catalogueModel, store.catalogue, logger);
    _favorites = std::make_unique<ModelHarborListViewModel>(*_favoritesModel, store.favorites, logger);
    _uploads = std::make_unique<ModelHarborListViewModel>(*_uploadsModel, store.uploads, logger);
    _search = std::make_unique<ModelHarborListViewModel>(*_searchModel, store.searchResults, logger);

    _user = std::make_unique<UserInfoViewModel>(*_map, store.user, store.userChanged);

    // The service fires its events on the reply thread (and, by Logout, on the UI thread) while it holds
    // its event lock; the handlers only hand the change to the UI thread, so they never wait for this view
    // model's lock there. They stay with the service (which outlives this view model) and do nothing once
    // it is gone.
    service.GetLoggedInEvent().AddHandler([this, queue = &_queue, lifetime = _lifetime](bool loggedIn) {
        queue->RunOnUIThread(Guarded(lifetime, [this, loggedIn] { _isLoggedIn->SetValue(loggedIn); }));
    });
    service.GetErrorEvent().AddHandler([this, queue = &_queue, lifetime = _lifetime](std::string const& text) {
        queue->RunOnUIThread(Guarded(lifetime, [this, text] { _lastError->SetValue(text); }));
    });
    _isLoggedIn->RegisterValueChangedHandler([this, &service, &logger](bool& loggedIn) {
        logger.Trace(TrevSDK::Common::Logging::LogMessage("Logged in property was changed to: ")
                     << (loggedIn ? 1 : 0));
        if (!loggedIn)
        {
            service.Logout();
            _store.Clear();
        }
    });
    RegisterModelHarborCommands(commands);
}

ModelHarborViewModel::~ModelHarborViewModel()
{
    _lifetime->End();
}

void ModelHarborViewModel::SetRepairProgress(int state)
{
    _queue.RunOnUIThread(Guarded(_lifetime, [this, state] { _repairState->SetValue(state); }));
}

void ModelHarborViewModel::SetLastError(std::string const& text)
{
    _queue.RunOnUIThread(Guarded(_lifetime, [this, text] { _lastError->SetValue(text); }));
}

void ModelHarborViewModel::PublishServiceAddress(std::string const& address)
{
    _map->AddReadOnlyString("m_service_address", address);
}

} // namespace ModelHarbor
