#pragma once

#include "NetworkRequest.h"

#include "app/frameworkqt/HandOver.h"
#include "app/frameworkqt/INetworkService.h"

#include <QNetworkProxy>
#include <QObject>
#include <QThread>

#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

/// The network service: a QObject that lives on its own thread, receives the
/// posted requests as events and keeps the live ones.
class NetworkServiceImp final : public QObject, public INetworkService, public IRequestOwner
{
    Q_OBJECT
public:
    NetworkServiceImp(ProxySetting const& setting, NetworkServiceSettings const& settings);
    ~NetworkServiceImp() override;

    void DownloadFile(std::string const& url, std::string const& path, FileCallback callback) override;
    void DownloadData(std::string const& url, DataCallback callback) override;
    void DownloadFile(Request const& request, std::string const& path, FileCallback callback) override;
    void DownloadData(Request const& request, DataCallback callback) override;
    void UploadFile(Request const& request, std::string const& path, UploadCallback callback) override;

    QNetworkAccessManager& Manager() override { return *_manager; }
    int TransferTimeoutMs() const override { return _timeoutMs; }
    void Release(NetworkRequest* request) override;

protected:
    bool event(QEvent* event) override;

private:
    /// On the service thread: fails what is queued or live, frees the manager
    /// and hands the object back to the creating thread.
    void _Shutdown();
    /// Hands `event` to the service thread.
    void _Post(QEvent* event);

    QNetworkAccessManager* _manager;
    QThread _thread;
    std::map<NetworkRequest*, std::unique_ptr<NetworkRequest>> _liveRequests;
    std::optional<QNetworkProxy> _proxy;
    QThread* _creator;
    int _timeoutMs;
    bool _closing = false;
    /// Between the threads that post requests and the service thread.
    HandOver _handOver;
};
