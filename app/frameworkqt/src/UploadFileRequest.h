#pragma once

#include "NetworkRequest.h"

#include "app/frameworkqt/INetworkService.h"

#include <QNetworkReply>

#include <vector>

/// Uploads a file as a multipart form: a JSON part, then the file as "files[]".
class UploadFileRequest final : public NetworkRequest
{
    Q_OBJECT
public:
    UploadFileRequest(INetworkService::Request const& request, IRequestOwner& owner,
                      INetworkService::UploadCallback callback);
    ~UploadFileRequest() override;

    /// Opens the file and posts; calls back with failure at once when the file
    /// cannot be opened or its name cannot go into the form header.
    void Send(std::string const& path);
    void Abort() override;

private slots:
    void httpFinished();
    void httpReadyRead();
    void httpError(QNetworkReply::NetworkError code);
    void uploadProgress(qint64 sent, qint64 total);

private:
    void _OnDataReceived(QByteArray& data);
    void _Complete(bool ok);
    void _DropReply();

    std::vector<unsigned char> _received;
    IRequestOwner& _owner;
    INetworkService::Request _request;
    QNetworkReply* _reply = nullptr;
    INetworkService::UploadCallback _callback;
    bool _completed = false;
};

/// The part of `path` after its last "/" or backslash; the whole path when it has neither.
std::string UploadFileName(std::string const& path);
