#pragma once

#include "AtomicFileWriter.h"
#include "NetworkRequest.h"

#include "app/frameworkqt/INetworkService.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <vector>

/// A GET, or a POST of a form or a JSON body, that follows redirects and hands
/// the bytes of the final response to its subclass.
class DownloadRequestBase : public NetworkRequest
{
    Q_OBJECT
public:
    DownloadRequestBase(INetworkService::Request const& request, IRequestOwner& owner);
    ~DownloadRequestBase() override;

    void Abort() override;

protected:
    /// Sends the current request: a POST when there is a body, else a GET.
    void _SendRequest();
    /// Hands the result to the subclass, then releases the request.
    void _Complete(bool ok);

    virtual void _OnDataReceived(QByteArray& data) = 0;
    virtual void _OnDownloadComplete(bool ok) = 0;
    /// A redirect is followed: what was received so far is dropped.
    virtual void _OnRedirect() = 0;

private slots:
    void httpFinished();
    void httpReadyRead();
    void httpError(QNetworkReply::NetworkError code);

private:
    void _DropReply();

    QNetworkRequest _request;
    QNetworkReply* _reply = nullptr;
    std::unique_ptr<QByteArray> _body;
    IRequestOwner& _owner;
    int _redirects = 0;
    bool _completed = false;
};

/// Downloads into a temporary file beside the path that replaces the path on success.
class DownloadFileRequest final : public DownloadRequestBase
{
public:
    DownloadFileRequest(INetworkService::Request const& request, IRequestOwner& owner,
                        INetworkService::FileCallback callback);
    ~DownloadFileRequest() override;
    /// Opens the temporary file and sends; calls back with failure at once when
    /// it cannot be made.
    void Send(std::string const& path);

private:
    void _OnDataReceived(QByteArray& data) override;
    void _OnDownloadComplete(bool ok) override;
    void _OnRedirect() override;

    std::string _path;
    AtomicFileWriter _file;
    bool _open = false;
    INetworkService::FileCallback _callback;
};

/// Downloads into memory.
class DownloadDataRequest final : public DownloadRequestBase
{
public:
    DownloadDataRequest(INetworkService::Request const& request, IRequestOwner& owner,
                        INetworkService::DataCallback callback);
    void Send();

private:
    void _OnDataReceived(QByteArray& data) override;
    void _OnDownloadComplete(bool ok) override;
    void _OnRedirect() override;

    std::vector<unsigned char> _received;
    INetworkService::DataCallback _callback;
};
