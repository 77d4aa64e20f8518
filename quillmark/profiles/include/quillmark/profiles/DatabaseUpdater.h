#pragma once
// The maker's profile updates (the version feed and the signed database
// file) and importing other profile files.

#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/ProfileParameters.h"
#include "quillmark/profiles/ProfileDatabase.h"
#include "quillmark/profiles/ProfileMerge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IUIUpdateQueue;

namespace ProfileParameters
{

/// The largest feed or database download accepted.
inline constexpr std::size_t kMaxUpdateDownloadBytes = 16u << 20;

/// Checks for, downloads, verifies and applies the maker's updates, and
/// imports other profile files. Used on the UI thread only: every download
/// ends there (through the UI update queue), and one that ends after the
/// updater is gone is dropped.
class DatabaseUpdater
{
public:
    /// Gives the feed address of a printer model.
    using FeedAddress = std::function<std::string(std::string const& printerModel)>;

    /// `network` and `ui` outlive the updater. Feed addresses come from the
    /// edition hooks unless `feedAddress` is given.
    DatabaseUpdater(INetworkService& network, IUIUpdateQueue& ui, FeedAddress feedAddress = nullptr);
    ~DatabaseUpdater();

    /// The maker's DSA public key (PEM) updates are signed with; without one,
    /// or with one that cannot be read, no update is accepted.
    void SetUpdateKey(std::string keyPem) { m_key = std::move(keyPem); }
    void SetUpdateDatabaseHandler(std::function<void()> handler) { m_updateDatabase = std::move(handler); }
    void SetUpdatesChangedHandler(std::function<void()> handler) { m_updatesChanged = std::move(handler); }
    /// Signed updates the feed publishes newer than the database's version.
    int GetUpdates() const { return m_updates; }
    /// The newest of them, or none.
    std::optional<DatabaseUpdateChecker::Item> const& GetLatestUpdate() const { return m_latest; }
    /// Starts the check for `printerModel` (nothing for a model without feed);
    /// on news the newest update is downloaded, verified and read as the
    /// pending update. `database` must outlive the updater.
    void CheckForUpdates(Database& database, std::string const& printerModel);
    /// Merges the pending update (Replace, everything) into `database` once,
    /// takes its version and calls the update-database handler; true then.
    /// Nothing, and false, without reported updates or a pending update.
    bool UpdateOEMProfileFile(Database& database);
    /// The downloaded and verified update, or null.
    Database const* GetPendingUpdate() const { return m_pending.get(); }

    /// Reads `path` with the description of `database`; false when it cannot be
    /// read or is malformed. Otherwise `hasConflicts` tells whether a named
    /// profile of the file has the name of one in the same group of `database`.
    bool TryLoadDatabase(bool& hasConflicts, std::string const& path, Database const& database) const;
    /// Merges the file at `path` into `database` and calls the update-database
    /// handler; false, changing nothing, when the file cannot be read.
    bool ImportDatabase(Database& database, std::string const& path, EMergeOption option,
                        bool importMachineSettings, bool importPrintingSettings);

    /// The signed items of a feed newer than `installed`: their count and the
    /// newest (the last in feed order among equals).
    static int CountUpdates(std::vector<unsigned char> const& feed, VersionInfo const& installed,
                            std::optional<DatabaseUpdateChecker::Item>& latest);

private:
    // Downloads `url` (http or https, at most kMaxUpdateDownloadBytes) and runs
    // `done` with the bytes on the UI thread while this updater lives.
    void _Download(std::string const& url, std::function<void(std::vector<unsigned char> const&, bool)> done);
    void _OnFeed(Database& database, std::vector<unsigned char> const& feed);
    void _OnDownloaded(Database& database, std::vector<unsigned char> const& bytes);

    INetworkService& m_network;
    IUIUpdateQueue& m_ui;
    FeedAddress m_feedAddress;
    std::string m_key;
    std::function<void()> m_updateDatabase;
    std::function<void()> m_updatesChanged;
    int m_updates = 0;
    std::optional<DatabaseUpdateChecker::Item> m_latest;
    std::unique_ptr<Database> m_pending;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace ProfileParameters
