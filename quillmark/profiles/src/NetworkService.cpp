#include "quillmark/profiles/NetworkService.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace
{

bool IsAllowedAddress(QUrl const& url)
{
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https");
}

class NetworkService final : public INetworkService
{
public:
    explicit NetworkService(ProxySetting const& proxy)
    {
        if (proxy.enabled)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(proxy.host),
                              static_cast<quint16>(proxy.port), QString::fromStdString(proxy.userName),
                              QString::fromStdString(proxy.password)));
        m_thread.setObjectName("NetworkService");
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context, [this] { m_manager = new QNetworkAccessManager(m_context); },
            Qt::BlockingQueuedConnection);
    }

    ~NetworkService() override
    {
        // Replies still running are dropped without their completions.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>())
                {
                    reply->disconnect();
                    reply->abort();
                }
                delete m_context;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void DownloadData(std::string const& address, Completion completion) override
    {
        QMetaObject::invokeMethod(m_context, [this, address, completion = std::move(completion)]() mutable {
            _Start(address, std::move(completion));
        });
    }

private:
    void _Start(std::string const& address, Completion completion)
    {
        QUrl const url(QString::fromStdString(address));
        if (!IsAllowedAddress(url))
        {
            completion({}, false);
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        QNetworkReply* reply = m_manager->get(request);
        auto const tooLong = [reply] {
            return reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() >
                       static_cast<qint64>(kMaxDownloadBytes) ||
                   reply->bytesAvailable() > static_cast<qint64>(kMaxDownloadBytes);
        };
        auto oversized = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLong, oversized] {
            if (tooLong())
            {
                *oversized = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLong, oversized] {
            if (tooLong())
            {
                *oversized = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [reply, oversized, completion = std::move(completion)] {
                             reply->deleteLater();
                             // A redirect may lead anywhere; only http and https are followed.
                             bool ok = !*oversized && reply->error() == QNetworkReply::NoError &&
                                       IsAllowedAddress(reply->url());
                             std::vector<unsigned char> bytes;
                             if (ok)
                             {
                                 QByteArray const data = reply->readAll();
                                 ok = static_cast<std::size_t>(data.size()) <= kMaxDownloadBytes;
                                 if (ok)
                                     bytes.assign(data.begin(), data.end());
                             }
                             completion(std::move(bytes), ok);
                         });
    }

    QThread m_thread;
    QObject* m_context = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
};

} // namespace

std::unique_ptr<INetworkService> CreateNetworkService(ProxySetting const& proxy)
{
    return std::make_unique<NetworkService>(proxy);
}
