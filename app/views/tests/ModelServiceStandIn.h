#pragma once
// The python3 stand-in of the online model service for the explore scenarios: a signed-in account, a
// catalogue whose previews are pictures of three colours, and the log of the requests it answered.

#include "ProgramDriver.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace ViewsTest
{

// The preview colours, one per picture the stand-in serves.
QColor const kPreviewColours[] = {QColor(214, 69, 65), QColor(46, 139, 87), QColor(52, 101, 164)};
int const kCatalogueSize = 15;

/// The python3 stand-in of the online model service on 127.0.0.1, with its files in `folder`.
class ModelService
{
public:
    explicit ModelService(QString const& folder) : _folder(folder)
    {
        QDir().mkpath(_folder);
        // The requests of an earlier run in the same folder are not this run's.
        QFile::remove(LogPath());
        WriteConfig(QJsonObject());
        _process.setProgram(QStringLiteral(TREV_PYTHON3));
        _process.setArguments({QStringLiteral(TREV_MODEL_SERVICE_SCRIPT), ConfigPath(), LogPath(), _folder});
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start();
        if (_process.waitForStarted(10000))
            while (!_process.canReadLine() && _process.waitForReadyRead(10000))
            {
            }
        _port = _process.readLine().trimmed().toInt();
    }
    ~ModelService()
    {
        _process.kill();
        _process.waitForFinished(10000);
    }
    ModelService(ModelService const&) = delete;
    ModelService& operator=(ModelService const&) = delete;

    bool IsRunning() const { return _port > 0; }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_port); }
    QString Folder() const { return _folder; }

    /// Replaces the canned replies (the stand-in reads them again for every request).
    void WriteConfig(QJsonObject const& config) const
    {
        QFile file(ConfigPath() + ".new");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
        file.close();
        QFile::remove(ConfigPath());
        ASSERT_TRUE(file.rename(ConfigPath()));
    }

    /// The logged requests to `path` (leading slashes count as one), in arrival order.
    std::vector<QJsonObject> RequestsTo(QString const& path) const
    {
        std::vector<QJsonObject> found;
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (QByteArray const& line : file.readAll().split('\n'))
        {
            QJsonObject const record = QJsonDocument::fromJson(line).object();
            QString logged = record.value("path").toString();
            while (logged.startsWith("//"))
                logged.remove(0, 1);
            if (logged == path)
                found.push_back(record);
        }
        return found;
    }

private:
    QString ConfigPath() const { return _folder + "/config.json"; }
    QString LogPath() const { return _folder + "/requests.log"; }

    QString _folder;
    QProcess _process;
    int _port = 0;
};

/// The value of `key` among the logged [key, value] pairs of `list`.
inline QString PairValue(QJsonValue const& list, QString const& key)
{
    for (QJsonValue const& pair : list.toArray())
        if (pair.toArray().at(0).toString() == key)
            return pair.toArray().at(1).toString();
    return {};
}

inline QJsonObject Body(QJsonDocument const& document)
{
    return QJsonObject{{"body", QString::fromUtf8(document.toJson(QJsonDocument::Compact))}};
}

/// A signed-in account, a catalogue of 15 models whose previews are pictures of three colours, and an
/// avatar picture; every later catalogue page is empty.
inline QJsonObject ServiceConfig(ModelService const& service)
{
    QJsonArray models;
    for (int i = 0; i < kCatalogueSize; ++i)
        models.append(QJsonObject{{"modelId", 501 + i},
                                  {"name", QStringLiteral("Model %1").arg(i + 1)},
                                  {"sourceLink", service.BaseUrl() + QStringLiteral("previews/%1.png").arg(i % 3)},
                                  {"authorFirstName", "Ines"},
                                  {"authorLastName", "Varga"},
                                  {"isCollectedByCurrentUser", i % 5 == 0}});
    QJsonObject const user{{"id", "u1"},
                           {"firstName", "Adalind"},
                           {"lastName", "Quennell"},
                           {"avatarUrl", "/avatar.png"},
                           {"email", "adalind@stand-in.example"}};
    QJsonObject routes{
        {"POST /api/model/file", Body(QJsonDocument(QJsonObject{{"modelId", 4}}))},
        // The analysis stays under way.
        {"GET /api/models/4/newmodelstates", Body(QJsonDocument(QJsonObject{{"state", 1}}))},
        {"POST /Token", Body(QJsonDocument(QJsonObject{{"access_token", "T0K3N"}, {"expires_in", 600}}))},
        {"GET /api/accounts/user", Body(QJsonDocument(user))},
        {"GET /api/searchService",
         QJsonObject{{"sequence", QJsonArray{Body(QJsonDocument(QJsonObject{{"searchResult", models}})),
                                             Body(QJsonDocument(QJsonObject{{"searchResult", QJsonArray()}}))}}}},
        {"GET /avatar.png", QJsonObject{{"file", "avatar.png"}}}};
    for (int i = 0; i < 3; ++i)
        routes.insert(QStringLiteral("GET /previews/%1.png").arg(i),
                      QJsonObject{{"file", QStringLiteral("preview%1.png").arg(i)}});
    return QJsonObject{{"routes", routes}};
}

inline void WritePictures(ModelService const& service)
{
    for (int i = 0; i < 3; ++i)
    {
        QImage picture(96, 72, QImage::Format_RGB32);
        picture.fill(kPreviewColours[i]);
        ASSERT_TRUE(picture.save(service.Folder() + QStringLiteral("/preview%1.png").arg(i)));
    }
    QImage avatar(40, 40, QImage::Format_RGB32);
    avatar.fill(QColor(255, 193, 7));
    ASSERT_TRUE(avatar.save(service.Folder() + "/avatar.png"));
}

/// True once the catalogue's tiles are shown and every tile's preview has arrived (Image.Ready is 1),
/// waiting up to `ms`.
inline bool WaitForTilePreviews(ProgramDriver& driver, int ms)
{
    return driver.WaitFor(
        [&] {
            auto const previews = driver.FindAll("tilePreview");
            if (previews.empty())
                return false;
            for (QQuickItem* preview : previews)
                if (preview->property("status").toInt() != 1)
                    return false;
            return true;
        },
        ms);
}

} // namespace ViewsTest
