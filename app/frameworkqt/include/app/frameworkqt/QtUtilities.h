#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

/// Utilities for QML.
class QtUtilities : public QObject
{
    Q_OBJECT
public:
    explicit QtUtilities(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    /// The local path of a file URL, percent-decoded (a "localhost" host names
    /// this machine); empty for any other URL.
    QString FormatURL(QUrl io_file_path);
    /// True when a file (not a folder) is at the local path.
    bool FileExists(QString const& path) const;
    /// The local path when it names a folder, else the user's home folder.
    QString FolderOrHome(QString const& path) const;
};
