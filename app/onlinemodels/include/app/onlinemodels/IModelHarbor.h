#pragma once

#include "app/onlinemodels/Model.h"
#include "common/shared/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class INetworkService;
namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace ModelHarbor
{

using ModelList = std::vector<std::shared_ptr<Model>>;

/// What an upload sends.
struct UploadParameters
{
    std::string title;
    /// The model file to send.
    std::string filePath;
    std::string description;
    std::vector<std::string> tags;
    std::int32_t licenseTypeId = 0;
    std::int32_t measurementUnit = 0;
};

enum class ESortBy : int
{
    UploadDate = 0,
    Relevance = 1,
};

enum class ESearchFilter : int
{
    All = 0,
    Favorite = 1,
    Uploads = 2,
};

/// The state of one analysis or repair on the service.
enum class EStatus
{
    Pending,
    Done,
    /// The request failed or the service reported a state it does not reach on success.
    Failed,
};

/// Where the service is and how the client introduces itself.
struct ServiceSettings
{
    /// Every request address is this followed by a path.
    std::string baseUrl = "https://api.modelharbor.example/";
    /// Sent after "Basic " with the token request.
    std::string clientCredential = "c2FtcGxlOnZhbHVlcQ==";
};

/// The client of the online model service. Every operation returns at once; callbacks and events run on
/// the network service's thread. Operations marked "signed in" send nothing and never call back while no
/// access token is held. Every request that is sent calls its callback exactly once.
class IModelHarbor
{
public:
    using BoolCallback = std::function<void(bool)>;
    using ListCallback = std::function<void(ModelList const&)>;
    using UserCallback = std::function<void(UserInfo const&)>;

    virtual ~IModelHarbor() = default;

    /// Asks for an access token; true when the service issued one.
    virtual void Login(std::string const& userName, std::string const& password, BoolCallback callback) = 0;
    virtual bool IsLoggedIn() const = 0;
    /// Signed in. Writes the description into `model` (kept alive by the caller until the callback), then
    /// calls back with the request's success.
    virtual void GetModelDescription(Model& model, BoolCallback callback) = 0;
    /// Signed in. Writes the model file to `path`; the callback tells whether a file arrived.
    virtual void DownloadModel(std::uint64_t modelId, std::string const& path, BoolCallback callback) = 0;
    virtual void DownloadRepairedModel(std::uint64_t modelId, std::string const& path, BoolCallback callback) = 0;
    /// Signed in ("Not logged in!" otherwise).
    virtual void GetUploadedModels(ListCallback callback) = 0;
    virtual void GetFavoriteModels(ListCallback callback) = 0;
    virtual void GetModels(std::uint64_t page, std::uint64_t pageSize, ESortBy sortBy, ListCallback callback) = 0;
    /// `user` is referenced until the callback.
    virtual void SearchModels(std::string const& text, ESearchFilter filter, UserInfo const& user,
                              ListCallback callback) = 0;
    /// Signed in.
    virtual void GetUserInfo(UserCallback callback) const = 0;
    virtual void ForgotPassword(std::string const& email) const = 0;
    /// The callback gets whether the account was made and its data.
    virtual void Join(std::string const& email, std::string const& password, std::string const& firstName,
                      std::string const& lastName, std::function<void(bool, UserInfo const&)> callback) const = 0;
    /// Forgets the token and fires the logged-in event.
    virtual void Logout() = 0;
    /// Fired with the logged-in state after every token reply and every Logout.
    virtual Event<bool>& GetLoggedInEvent() = 0;
    /// Signed in. The callback gets the success and the uploaded model (identifier only).
    virtual void Upload(UploadParameters parameters, std::function<void(bool, ModelList const&)> callback) = 0;
    /// Signed in.
    virtual void Repair(std::int32_t modelId, BoolCallback callback) = 0;
    virtual void GetAnalyzeStatus(std::int32_t modelId, std::function<void(EStatus)> callback) = 0;
    virtual void GetVerifyStatus(std::int32_t modelId, std::function<void(EStatus)> callback) = 0;
    /// Fired with the service's text when a login is refused.
    virtual Event<std::string>& GetErrorEvent() = 0;
    virtual void GetStatus(std::int32_t modelId, std::string const& operation,
                           std::function<void(EStatus)> callback) const = 0;
};

/// A logged-out client over `network` and `logger`, which must outlive it. Destroying the client drops
/// the callbacks of requests still under way.
std::unique_ptr<IModelHarbor> CreateModelHarborService(INetworkService& network,
                                                       TrevSDK::Common::Logging::ILogger& logger,
                                                       ServiceSettings const& settings = {});

} // namespace ModelHarbor
