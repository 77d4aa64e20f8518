#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The user's proxy preferences.
struct ProxySetting
{
    /// Whether requests go through the HTTP proxy below.
    bool enabled = false;
    /// Host name or address of the proxy (UTF-8).
    std::string host;
    /// Port of the proxy.
    std::uint16_t port = 0;
    /// User name and password the proxy asks for (UTF-8); empty when it asks none.
    std::string username;
    std::string password;
};

/// Settings of the service itself.
struct NetworkServiceSettings
{
    /// A request that transfers nothing for this long fails.
    std::chrono::milliseconds transferTimeout{60000};
};

/// HTTP requests that do not block the caller: downloads into memory or into a
/// file and multipart uploads of a file. Each operation copies its arguments,
/// hands them to the service's own thread and returns at once; every callback
/// is called exactly once, on that thread, one at a time. A callback that
/// touches the UI posts its work to the UI update queue; callbacks must not
/// throw. Redirects are followed up to five times: a relative target is
/// resolved against the reply's address; one to another scheme, host or port
/// drops the Authorization, Cookie and Proxy-Authorization headers and is
/// followed as a GET without body; https to http is refused. TLS errors are
/// never ignored and no authentication request is answered.
class INetworkService
{
public:
    /// One request.
    struct Request
    {
        /// The address, scheme included (UTF-8).
        std::string url;
        /// Raw HTTP headers, name to value, sent in key order after the content type
        /// (so an own "Content-Type" replaces it).
        std::map<std::string, std::string> headers;
        /// Fields of a form body; not empty means a POST of
        /// application/x-www-form-urlencoded, fields in key order.
        std::map<std::string, std::string> formFields;
        /// A JSON body, POSTed as application/json when `formFields` is empty.
        /// For uploads: the JSON part of the multipart body.
        std::string body;
    };

    /// The received bytes (of the final response; on failure what arrived,
    /// an error page for instance) and whether the request succeeded.
    using DataCallback = std::function<void(std::vector<unsigned char>&, bool)>;
    /// A placeholder text without information, and whether the file was written.
    using FileCallback = std::function<void(std::string const&, bool)>;
    /// The server's reply bytes, the progress (1.0 at the end), success and
    /// whether the upload has finished (always true: it is called once, at the end).
    using UploadCallback = std::function<void(std::vector<unsigned char>&, float, bool, bool)>;

    /// Ends the live requests (each callback is called with failure), then
    /// the thread. Destroy it on the thread that created it, after every
    /// component that posts to it.
    virtual ~INetworkService() = default;

    /// GET `url` into the file at `path`. The bytes go to a temporary file
    /// beside `path` that replaces it only on success; on failure an earlier
    /// file at `path` stays as it was.
    virtual void DownloadFile(std::string const& url, std::string const& path, FileCallback callback) = 0;
    /// GET `url` into memory.
    virtual void DownloadData(std::string const& url, DataCallback callback) = 0;
    /// As above for a full request (a POST when it has form fields or a body).
    virtual void DownloadFile(Request const& request, std::string const& path, FileCallback callback) = 0;
    virtual void DownloadData(Request const& request, DataCallback callback) = 0;
    /// POSTs a multipart form: the JSON part `request.body`, then the file at
    /// `path` as "files[]" with its base name. `formFields` is not used. Fails
    /// at once when the file cannot be opened or its name holds a double
    /// quote, CR or LF; a reply that redirects fails too.
    virtual void UploadFile(Request const& request, std::string const& path, UploadCallback callback) = 0;
};

/// Makes the service and starts its thread. With `setting.enabled`, an HTTP
/// proxy with the given credentials serves this service's requests and is
/// installed as the application's proxy, applying to every Qt network request
/// of the process. A QCoreApplication must exist.
std::unique_ptr<INetworkService> CreateNetworkService(ProxySetting const& setting,
                                                      NetworkServiceSettings const& settings = {});

/// Writes "tid:", the calling thread's identifier as a pointer value, `text`
/// and a newline to Qt's debug output.
void _LogThreadId(char const* text);
