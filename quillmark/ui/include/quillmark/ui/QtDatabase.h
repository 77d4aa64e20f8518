#pragma once
// The object through which the QML window reaches the profile database: the
// root of the QML tree and the operations behind buttons and dialogs.

#include "app/frameworkqt/INetworkService.h"
#include "quillmark/profiles/Context.h"
#include "quillmark/profiles/MetaParameters.h"
#include "quillmark/ui/QtBase.h"

#include <QUrl>
#include <QVariant>

#include <memory>
#include <string>

class IApplicationContext;
class IUIUpdateQueue;
class QtExportDatabase;

namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

class QtDatabase : public QtParent
{
    Q_OBJECT
    Q_PROPERTY(int m_major READ GetMajor NOTIFY versionChanged)
    Q_PROPERTY(int m_minor READ GetMinor NOTIFY versionChanged)
    Q_PROPERTY(int m_updates READ GetUpdates NOTIFY versionChanged)
    Q_PROPERTY(QVariant mp_export_data READ GetExportData NOTIFY exportChanged)
public:
    /// QML only declares properties of this type; it never makes one.
    explicit QtDatabase(QObject* parent = nullptr);
    /// The program's object: the shipped description, the proxy settings of
    /// the preferences, the database in the user data folder; with a channel
    /// the printer-changed handler is registered on it.
    QtDatabase(TrevSDK::IPC::ICommunicationChannel* channel, IApplicationContext& application);
    /// Over the database file at `path`, the given network service and UI queue.
    QtDatabase(TrevSDK::IPC::ICommunicationChannel* channel, IUIUpdateQueue& ui, std::string path,
               std::unique_ptr<INetworkService> network);
    ~QtDatabase() override;

    QString GetType() const override { return QStringLiteral("Database"); }
    bool IsValid() const override;
    int GetMajor() const;
    int GetMinor() const;
    int GetUpdates() const;
    QVariant GetExportData() const;
    /// The current context; null in the QML-made form.
    IContext* GetContext() const { return m_context.get(); }
    QtExportDatabase* GetExportSelection() const { return m_export.get(); }
    std::string const& GetPath() const { return m_path; }
    /// The queue through which other threads reach this object; null in the QML-made form.
    IUIUpdateQueue* GetUIQueue() const { return m_ui; }

    /// Reloads the database file and rebuilds the tree. The old tree lets go
    /// of its models first, then the export selection goes (exportChanged),
    /// and only then the old context.
    void UpdateContext();
    /// Rebuilds the tree over the current database.
    Q_SLOT void UpdateDatabase();
    Q_SLOT void Invalidate() { emit validityChanged(); }

    /// Writes the database; false, with the window's edits kept, when it could not be written.
    Q_INVOKABLE bool saveDatabase();
    Q_INVOKABLE void updateOEMProfileFile();
    /// On the main program's printer change: reloads, then checks for the maker's updates for `printer`.
    void PrinterChanged(std::string const& printer);
    Q_INVOKABLE void onImportProfile(QUrl const& url);
    Q_INVOKABLE void importProfile(QUrl const& url, int i_merge_option, bool i_machine_settings,
                                   bool i_printing_settings);
    Q_INVOKABLE void onExportProfile(bool i_start_export);
    /// Writes the selected profiles; false when nothing was selected for export or writing failed.
    Q_INVOKABLE bool exportProfile(QUrl const& url);

signals:
    void hasConflicts(bool has);
    void versionChanged();
    void exportChanged();

private:
    void ReleaseTree();
    void DropExport();

    TrevSDK::IPC::ICommunicationChannel* m_channel = nullptr;
    IUIUpdateQueue* m_ui = nullptr;
    std::string m_path;
    std::unique_ptr<MetaParameters::Database> m_meta;
    std::unique_ptr<INetworkService> m_network;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<QtExportDatabase> m_export;
};
