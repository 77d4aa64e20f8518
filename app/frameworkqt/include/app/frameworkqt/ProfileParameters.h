#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class INetworkService;

/// A profile-database version: major, then minor; 0.0 means none.
struct VersionInfo
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;

    VersionInfo() = default;
    VersionInfo(std::uint32_t major_, std::uint32_t minor_) : major{major_}, minor{minor_} {}
    /// Reads "major.minor" (blanks before each number skipped; text after the
    /// minor ignored; a minor that cannot be read is 0). A text without a "."
    /// after the major, one that starts with no number, or a number past 32
    /// bits gives 0.0: "2.5" is 2.5, "2.5.1" is 2.5, "7" is 0.0.
    explicit VersionInfo(std::string const& text);

    /// "major.minor" in decimal.
    std::string ToString() const;

    friend bool operator==(VersionInfo const& a, VersionInfo const& b)
    {
        return a.major == b.major && a.minor == b.minor;
    }
    /// Majors first, then minors.
    friend bool operator<(VersionInfo const& a, VersionInfo const& b)
    {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    }
};

namespace ProfileParameters
{

/// The version of a local profile database: the first root attribute named
/// "Version". 0.0 when the file cannot be read or has no such attribute;
/// malformed XML throws TrevSDK::FileIO::MSAXError::MParse.
VersionInfo GetVersionInfo(std::string const& path);

/// Asks a maker's update feed (an RSS document of items with an "enclosure"
/// carrying "url", "version" and "dsaSignature") how many newer databases it
/// publishes. The checker must outlive its checks; it takes no lock, so its
/// owner reads the results from the handler, on the network service's thread.
class DatabaseUpdateChecker
{
public:
    /// The parsed feed.
    struct VersionUpdateInfo
    {
        /// One published database.
        struct Item
        {
            /// Its version (0.0 when the enclosure has none).
            VersionInfo version;
            /// Where to download it.
            std::string url;
            /// Base64 of the DSA signature (DER) of the database's SHA-256 digest.
            std::string dsaSignature;
        };
        /// In feed order.
        std::vector<Item> items;
    };
    using Item = VersionUpdateInfo::Item;

    /// `service` is not owned and must outlive the checker.
    explicit DatabaseUpdateChecker(INetworkService& service);
    ~DatabaseUpdateChecker();
    DatabaseUpdateChecker(DatabaseUpdateChecker const&) = delete;
    DatabaseUpdateChecker& operator=(DatabaseUpdateChecker const&) = delete;

    /// Called (on the network service's thread) after every completed check.
    void SetUpdatesChangedHandler(std::function<void()> handler);
    /// Downloads the feed at `address` and counts the signed items newer than
    /// `installed`; returns at once. An empty address does nothing; a failed
    /// download changes nothing and notifies nobody; a feed that does not
    /// parse counts as empty.
    void CheckForUpdates(VersionInfo const& installed, std::string const& address);
    /// The number of updates the last completed check found.
    int GetUpdates() const;
    /// Sets the number to 0; the newest update stays.
    void ResetUpdates();
    /// The newest update of the last completed check (the last in feed order
    /// among equals), or none.
    std::optional<Item> GetLatestUpdate() const;

    /// The items of a feed, in order; a feed that does not parse gives none.
    static VersionUpdateInfo ParseFeed(std::vector<unsigned char> const& feed);
    /// True when `database` (the downloaded bytes) carries the item's
    /// signature under the maker's public key (PEM, a setting of the
    /// deployment). Nothing that fails this may be installed.
    static bool VerifyDatabase(std::vector<unsigned char> const& database, Item const& item,
                               std::string const& makerPublicKeyPem);

private:
    void _OnFeed(VersionInfo const& installed, std::vector<unsigned char> const& feed);

    std::function<void()> _handler;
    INetworkService& _service;
    int _updates = 0;
    std::optional<Item> _latest;
};

} // namespace ProfileParameters
