#pragma once
// HTTP downloads into memory on a thread of their own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The proxy the network service uses.
struct ProxySetting
{
    bool enabled = false;  ///< use the proxy below
    std::string host;      ///< proxy host
    std::int32_t port = 0; ///< proxy port
    std::string userName;  ///< proxy user name
    std::string password;  ///< proxy password in clear text
};

/// The largest download accepted; a longer reply fails.
inline constexpr std::size_t kMaxDownloadBytes = 16u << 20;

class INetworkService
{
public:
    /// Receives the bytes and whether the download succeeded; runs on the
    /// service's thread.
    using Completion = std::function<void(std::vector<unsigned char> bytes, bool success)>;

    virtual ~INetworkService() = default;
    /// Starts downloading `url` (http or https only, at most kMaxDownloadBytes).
    /// Any other address, an error status or an oversized reply completes with
    /// success false. The completion runs exactly once unless the service is
    /// destroyed first.
    virtual void DownloadData(std::string const& url, Completion completion) = 0;
};

/// A service on its own thread; with `proxy.enabled` it installs that HTTP
/// proxy for the application. Needs a QCoreApplication.
std::unique_ptr<INetworkService> CreateNetworkService(ProxySetting const& proxy);
