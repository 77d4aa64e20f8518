#include "app/onlinemodels/IModelHarbor.h"

#include "app/frameworkqt/INetworkService.h"
#include "app/onlinemodels/Lifetime.h"
#include "app/onlinemodels/ReplyParsing.h"
#include "app/onlinemodels/RequestTexts.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "triangles/data/persistence/MGuid.h"

#include <mutex>

namespace ModelHarbor
{
namespace
{

using Bytes = std::vector<unsigned char>;


class ModelHarborImp final : public IModelHarbor
{
public:
    ModelHarborImp(INetworkService& network, TrevSDK::Common::Logging::ILogger& logger, ServiceSettings settings)
        : _network(network), _logger(logger), _settings(std::move(settings)), _liveness(std::make_shared<Lifetime>())
    {
    }

    /// Reply handlers still under way do nothing from now on.
    ~ModelHarborImp() override { _liveness->End(); }

    void Login(std::string const& userName, std::string const& password, BoolCallback callback) override
    {
        _Log("Login");
        INetworkService::Request request;
        request.url = _settings.baseUrl + "/Token";
        request.headers["Authorization"] = "Basic " + _settings.clientCredential;
        request.formFields["grant_type"] = "password";
        request.formFields["username"] = StringConversion::ConvertNativeToUTF8(userName);
        request.formFields["password"] = StringConversion::ConvertNativeToUTF8(password);
        _network.DownloadData(request, Guarded(_liveness, [this, callback](Bytes& bytes, bool success) {
            _Log("_ParseLoginResult");
            _ReplyCheck("Log In", bytes, success);
            Replies::TokenReply const reply = Replies::ParseToken(bytes);
            bool result = false;
            if (reply.accessToken)
            {
                std::lock_guard lock(_tokenMutex);
                _token = *reply.accessToken;
                result = true;
            }
            else if (reply.error)
                _Fire(_errorEvent, *reply.error);
            _Fire(_loggedInEvent, IsLoggedIn());
            callback(result);
        }));
    }

    bool IsLoggedIn() const override
    {
        bool loggedIn = false;
        {
            std::lock_guard lock(_tokenMutex);
            loggedIn = !_token.empty();
        }
        _Log(std::string("Logged in: ") + (loggedIn ? "true" : "false"));
        return loggedIn;
    }

    void GetModelDescription(Model& model, BoolCallback callback) override
    {
        if (!IsLoggedIn())
            return;
        _network.DownloadData(_Authorised("api/models/" + std::to_string(model.id)),
                              Guarded(_liveness, [this, &model, callback](Bytes& bytes, bool success) {
                                  _ReplyCheck("Get Model Details", bytes, success);
                                  if (auto description = Replies::ParseDescription(bytes))
                                      model.description = std::move(*description);
                                  callback(success);
                              }));
    }

    void DownloadModel(std::uint64_t modelId, std::string const& path, BoolCallback callback) override
    {
        if (!IsLoggedIn())
            return;
        _Log("DownloadModel");
        _network.DownloadData(
            _Authorised("api/models/" + std::to_string(modelId) + "/files"),
            Guarded(_liveness, [this, path, callback](Bytes& bytes, bool success) {
                _ReplyCheck("Download Model", bytes, success);
                auto const address = Replies::ParseDownloadAddress(bytes);
                if (!address)
                {
                    _Log("Download Model: the reply names no file");
                    callback(false);
                    return;
                }
                _network.DownloadFile(_Authorised(*address), path,
                                      Guarded(_liveness, [callback](std::string const&, bool ok) { callback(ok); }));
            }));
    }

    void DownloadRepairedModel(std::uint64_t modelId, std::string const& path, BoolCallback callback) override
    {
        if (!IsLoggedIn())
            return;
        _Log("DownloadModel");
        _network.DownloadFile(_Authorised("api/model/" + std::to_string(modelId) + "/files/downloadRepaired"), path,
                              Guarded(_liveness, [callback](std::string const&, bool ok) { callback(ok); }));
    }

    void GetUploadedModels(ListCallback callback) override
    {
        _GetModelList("GetUploadedModels", "api/models/mymodels", std::move(callback));
    }

    void GetFavoriteModels(ListCallback callback) override
    {
        _GetModelList("GetFavoriteModels", "api/models/myfavoritemodels", std::move(callback));
    }

    void GetModels(std::uint64_t page, std::uint64_t pageSize, ESortBy sortBy, ListCallback callback) override
    {
        if (!_SignedInOrSay())
            return;
        _Log("GetModels");
        _network.DownloadData(_Authorised("api/searchService" + Requests::ModelsQuery(page, pageSize, sortBy)),
                              Guarded(_liveness, [this, callback](Bytes& bytes, bool success) {
                                  _ReplyCheck("Search Models", bytes, success);
                                  callback(Replies::ParseSearch(bytes, UserInfo()));
                              }));
    }

    void SearchModels(std::string const& text, ESearchFilter filter, UserInfo const& user,
                      ListCallback callback) override
    {
        if (!_SignedInOrSay())
            return;
        _Log("SerachModels");
        std::string const query = Requests::PercentEncode(StringConversion::ConvertNativeToUTF8(text));
        _network.DownloadData(_Authorised("api/searchService?SearchText=" + query),
                              Guarded(_liveness, [this, filter, user, callback](Bytes& bytes, bool success) {
                                  _ReplyCheck("Search Models", bytes, success);
                                  callback(Replies::Filter(Replies::ParseSearch(bytes, user), filter));
                              }));
    }

    void GetUserInfo(UserCallback callback) const override
    {
        if (!IsLoggedIn())
            return;
        _network.DownloadData(_Authorised("api/accounts/user"),
                              Guarded(_liveness, [this, callback](Bytes& bytes, bool success) {
                                  _ReplyCheck("Get User Info", bytes, success);
                                  callback(Replies::ParseUser(bytes).value_or(UserInfo()));
                              }));
    }

    void ForgotPassword(std::string const& email) const override
    {
        _Log("Forgot password request");
        INetworkService::Request request = _Authorised("api/accounts/forgotpassword");
        request.formFields["email"] = StringConversion::ConvertNativeToUTF8(email);
        _network.DownloadData(request, Guarded(_liveness, [this](Bytes&, bool success) {
                                  _Log(std::string("Forgot password request: ") + _Outcome(success));
                              }));
    }

    void Join(std::string const& email, std::string const& password, std::string const& firstName,
              std::string const& lastName, std::function<void(bool, UserInfo const&)> callback) const override
    {
        _Log("Join");
        MStlRevisionSystem::MGuid guid;
        guid.MakeUnique();
        INetworkService::Request request = _Authorised("api/accounts/user");
        request.formFields["id"] = guid.GetString(true);
        request.formFields["email"] = StringConversion::ConvertNativeToUTF8(email);
        request.formFields["password"] = StringConversion::ConvertNativeToUTF8(password);
        request.formFields["firstName"] = StringConversion::ConvertNativeToUTF8(firstName);
        request.formFields["lastName"] = StringConversion::ConvertNativeToUTF8(lastName);
        _network.DownloadData(request, Guarded(_liveness, [this, callback](Bytes& bytes, bool success) {
                                  _Log(std::string("Join: ") + _Outcome(success));
                                  if (!success)
                                  {
                                      callback(false, UserInfo());
                                      return;
                                  }
                                  _ReplyCheck("Get User Info", bytes, success);
                                  auto const user = Replies::ParseUser(bytes);
                                  callback(user.has_value(), user.value_or(UserInfo()));
                              }));
    }

    void Logout() override
    {
        {
            std::lock_guard lock(_tokenMutex);
            _token.clear();
        }
        _Fire(_loggedInEvent, IsLoggedIn());
    }

    Event<bool>& GetLoggedInEvent() override { return _loggedInEvent; }
    Event<std::string>& GetErrorEvent() override { return _errorEvent; }

    void Upload(UploadParameters parameters, std::function<void(bool, ModelList const&)> callback) override
    {
        if (!IsLoggedIn())
            return;
        _Log("Upload");
        INetworkService::Request request = _Authorised("api/model/file");
        request.body = StringConversion::ConvertNativeToUTF8(Requests::UploadBody(parameters));
        _network.UploadFile(request, parameters.filePath,
                            Guarded(_liveness, [this, callback](Bytes& bytes, float, bool success, bool) {
                                _ReplyCheck("Upload Model", bytes, success);
                                callback(success, Replies::ParseUpload(bytes));
                            }));
    }

    void Repair(std::int32_t modelId, BoolCallback callback) override
    {
        if (!IsLoggedIn())
            return;
        _Log("Repair model");
        INetworkService::Request request =
            _Authorised("api/models/" + std::to_string(modelId) + "/operations/repair");
        request.body = Requests::RepairBody(modelId);
        _network.DownloadData(request, Guarded(_liveness, [this, callback](Bytes&, bool success) {
                                  _Log(std::string("Repair model: ") + _Outcome(success));
                                  callback(success);
                              }));
    }

    void GetAnalyzeStatus(std::int32_t modelId, std::function<void(EStatus)> callback) override
    {
        GetStatus(modelId, "analize", std::move(callback));
    }

    void GetVerifyStatus(std::int32_t modelId, std::function<void(EStatus)> callback) override
    {
        GetStatus(modelId, "verify", std::move(callback));
    }

    void GetStatus(std::int32_t modelId, std::string const& operation,
                   std::function<void(EStatus)> callback) const override
    {
        _network.DownloadData(_Authorised("api/models/" + std::to_string(modelId) + "/newmodelstates"),
                              Guarded(_liveness, [this, operation, callback](Bytes& bytes, bool success) {
                                  _ReplyCheck("Get Status of " + operation, bytes, success);
                                  callback(Replies::ParseStatus(bytes, success, operation));
                              }));
    }

private:
    static char const* _Outcome(bool success) { return success ? "SUCCEDED" : "FAILED"; }

    /// Each text goes to the debug output with the thread and to the logger at trace level.
    void _Log(std::string const& text) const
    {
        _LogThreadId(StringConversion::ConvertNativeToUTF8(text).c_str());
        _logger.Trace(text);
    }

    /// Replies carry names and e-mail addresses: the log gets their length only.
    void _ReplyCheck(std::string const& label, Bytes const& bytes, bool success) const
    {
        _Log(label + ": " + _Outcome(success));
        _logger.Trace(TrevSDK::Common::Logging::LogMessage(label) << ": reply of " << bytes.size() << " bytes");
    }

    bool _SignedInOrSay() const
    {
        if (IsLoggedIn())
            return true;
        _Log("Not logged in!");
        return false;
    }

    INetworkService::Request _Authorised(std::string const& path) const
    {
        INetworkService::Request request;
        request.url = _settings.baseUrl + path;
        std::lock_guard lock(_tokenMutex);
        request.headers["Authorization"] = "Bearer " + _token;
        return request;
    }

    void _GetModelList(char const* name, std::string const& path, ListCallback callback)
    {
        if (!_SignedInOrSay())
            return;
        _Log(name);
        _network.DownloadData(_Authorised(path), Guarded(_liveness, [this, callback](Bytes& bytes, bool success) {
                                  _ReplyCheck("Get Models", bytes, success);
                                  callback(Replies::ParseModelList(bytes));
                              }));
    }

    /// The events are fired from the network thread and, by Logout, from callers' threads: one at a time.
    template <class E, class V> void _Fire(E& event, V const& value) const
    {
        std::lock_guard lock(_eventMutex);
        event.NotifyChanged(value);
    }

    INetworkService& _network;
    TrevSDK::Common::Logging::ILogger& _logger;
    ServiceSettings const _settings;
    mutable std::mutex _tokenMutex;
    std::string _token;
    mutable std::recursive_mutex _eventMutex;
    Event<bool> _loggedInEvent;
    Event<std::string> _errorEvent;
    /// Reply handlers run only while the client lives.
    std::shared_ptr<Lifetime> _liveness;
};

} // namespace

std::unique_ptr<IModelHarbor> CreateModelHarborService(INetworkService& network,
                                                       TrevSDK::Common::Logging::ILogger& logger,
                                                       ServiceSettings const& settings)
{
    return std::make_unique<ModelHarborImp>(network, logger, settings);
}

} // namespace ModelHarbor
