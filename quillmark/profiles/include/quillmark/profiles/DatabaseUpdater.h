#pragma once
// The maker's profile updates: the version feed, the signed database file,
// and importing other profile files.

#include "quillmark/profiles/NetworkService.h"
#include "quillmark/profiles/ProfileDatabase.h"
#include "quillmark/profiles/ProfileMerge.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IUIUpdateQueue;

namespace ProfileParameters
{

/// Reads a version feed (rss/channel/item/enclosure) and keeps the newest of
/// the updates newer than a version. Its state is touched on the UI thread only.
class DatabaseUpdateChecker
{
public:
    struct VersionUpdateInfo
    {
        struct Item
        {
            VersionInfo version;   ///< from "version"
            std::string url;       ///< from "url"
            std::string signature; ///< from "dsaSignature" (Base64 of a DER DSA signature)
        };
    };

    /// `network` and `ui` outlive the checker.
    DatabaseUpdateChecker(INetworkService& network, IUIUpdateQueue& ui);
    ~DatabaseUpdateChecker();

    void SetUpdatesChangedHandler(std::function<void()> handler) { m_handler = std::move(handler); }
    /// Nothing for an empty address; otherwise downloads the feed and, on the
    /// UI thread, records the items newer than `version` and calls the handler.
    /// A reply that arrives after the checker is gone is dropped.
    void CheckForUpdates(VersionInfo const& version, std::string const& url);
    /// The number of published updates newer than the version asked for.
    unsigned GetUpdates() const { return m_updates; }
    void ResetUpdates() { m_updates = 0; }
    /// The newest update, or null.
    VersionUpdateInfo::Item const* GetLatestUpdate() const { return m_latest.get(); }

    /// Items of a feed newer than `version`: their count and the newest one.
    static unsigned ReadFeed(std::vector<unsigned char> const& bytes, VersionInfo const& version,
                             std::unique_ptr<VersionUpdateInfo::Item>& latest);

private:
    INetworkService& m_network;
    IUIUpdateQueue& m_ui;
    std::function<void()> m_handler;
    unsigned m_updates = 0;
    std::unique_ptr<VersionUpdateInfo::Item> m_latest;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

/// Checks for, downloads, verifies and applies the maker's updates, and
/// imports other profile files. UI thread only; downloads end on the UI thread.
class DatabaseUpdater
{
public:
    /// Gives the feed address of a printer model.
    using FeedAddress = std::function<std::string(std::string const& printerModel)>;

    /// `network` and `ui` outlive the updater. Feed addresses come from the
    /// edition hooks unless `feedAddress` is given.
    DatabaseUpdater(INetworkService& network, IUIUpdateQueue& ui, FeedAddress feedAddress = nullptr);
    ~DatabaseUpdater();

    /// The DSA public key (PEM or Base64 DER) updates are signed with; without
    /// one, or with one that cannot be read, no update is accepted.
    void SetUpdateKey(std::string key);
    void SetUpdateDatabaseHandler(std::function<void()> handler) { m_updateDatabase = std::move(handler); }
    void SetUpdatesChangedHandler(std::function<void()> handler) { m_updatesChanged = std::move(handler); }
    /// Published updates newer than the database's version.
    unsigned GetUpdates() const { return m_checker->GetUpdates(); }
    /// Starts the check for `printerModel`; on news the newest update is
    /// downloaded, verified and read as the pending update. `database` must
    /// outlive the updater.
    void CheckForUpdates(Database& database, std::string const& printerModel);
    /// Merges the pending update (Replace, everything) into `database` once,
    /// takes its version and calls the update-database handler; nothing
    /// without reported updates or a pending update.
    void UpdateOEMProfileFile(Database& database);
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

    /// Whether `bytes` carry a valid signature (`signature`: Base64 of DER) under `key`.
    static bool VerifySignature(std::string const& key, std::vector<unsigned char> const& bytes,
                                std::string const& signature);

private:
    void _OnUpdatesArrived(Database& database);
    void _OnDownloaded(Database& database, std::vector<unsigned char> const& bytes, bool success);

    INetworkService& m_network;
    IUIUpdateQueue& m_ui;
    FeedAddress m_feedAddress;
    std::string m_key;
    std::function<void()> m_updateDatabase;
    std::function<void()> m_updatesChanged;
    std::unique_ptr<DatabaseUpdateChecker> m_checker;
    std::unique_ptr<Database> m_pending;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace ProfileParameters
