#include "UploadFileRequest.h"

#include "SendOnceBody.h"

#include "common/string/StringConversion.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QThread>

#include <cstring>
#include <iostream>

namespace
{
/// A boundary of the form Qt's multipart forms use, with 24 random letters and digits.
QByteArray MakeBoundary()
{
    static char const digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray boundary = "boundary_.oOo._";
    for (int i = 0; i < 24; ++i)
        boundary += digits[QRandomGenerator::global()->bounded(static_cast<int>(sizeof digits - 1))];
    return boundary;
}
} // namespace

std::string UploadFileName(std::string const& path)
{
    auto const slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

UploadFileRequest::UploadFileRequest(INetworkService::Request const& request, IRequestOwner& owner,
                                     INetworkService::UploadCallback callback)
    : _owner(owner), _request(request), _callback(std::move(callback))
{
}

UploadFileRequest::~UploadFileRequest()
{
    _DropReply();
}

void UploadFileRequest::Send(std::string const& path)
{
    std::string const name = StringConversion::ConvertNativeToUTF8(UploadFileName(path));
    // The name goes into a quoted header value: a quote or a line break would end it.
    if (name.find_first_of("\"\r\n") != std::string::npos)
    {
        _Complete(false);
        return;
    }
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    if (!file->exists() || !file->open(QIODevice::ReadOnly))
    {
        _Complete(false);
        return;
    }

    // A multipart form as Qt's own would be, but in a body that is read once: Qt cannot send it again
    // when a kept-alive connection drops after the service has read it.
    QByteArray const boundary = MakeBoundary();
    std::string const body = StringConversion::ConvertNativeToUTF8(_request.body);
    QByteArray const json(body.c_str(), static_cast<int>(std::strlen(body.c_str())));
    std::vector<QByteArray> pieces;
    pieces.push_back("--" + boundary + "\r\nContent-Type: application/json\r\n\r\n" + json + "\r\n--" + boundary +
                     "\r\nContent-Type: application/octet-stream\r\nContent-Disposition: form-data; name=\"files[]\"; "
                     "filename=\"" + QByteArray::fromStdString(name) + "\"\r\n\r\n");
    pieces.push_back("\r\n--" + boundary + "--\r\n");
    auto* upload = new SendOnceBody(std::move(pieces), std::move(file), 1);

    QNetworkRequest request(QUrl(QString::fromStdString(_request.url)));
    ApplyServiceSettings(request, _owner);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=\"" + boundary + "\"");
    upload->PrepareRequest(request);
    for (auto const& [header, value] : _request.headers)
        request.setRawHeader(QByteArray::fromStdString(header), QByteArray::fromStdString(value));

    _reply = _owner.Manager().post(request, upload);
    upload->setParent(_reply);
    connect(_reply, &QNetworkReply::finished, this, &UploadFileRequest::httpFinished, Qt::DirectConnection);
    connect(_reply, &QNetworkReply::uploadProgress, this, &UploadFileRequest::uploadProgress, Qt::DirectConnection);
    connect(_reply, &QNetworkReply::readyRead, this, &UploadFileRequest::httpReadyRead, Qt::DirectConnection);
    connect(_reply, &QNetworkReply::errorOccurred, this, &UploadFileRequest::httpError, Qt::AutoConnection);
}

void UploadFileRequest::Abort()
{
    if (_completed)
        return;
    if (_reply != nullptr)
    {
        QNetworkReply* reply = _reply;
        _DropReply();
        reply->abort();
    }
    _Complete(false);
}

void UploadFileRequest::_DropReply()
{
    if (_reply == nullptr)
        return;
    _reply->disconnect(this);
    _reply->deleteLater();
    _reply = nullptr;
}

void UploadFileRequest::_Complete(bool ok)
{
    if (_completed)
        return;
    _completed = true;
    _callback(_received, 1.0f, ok, true);
    _owner.Release(this);
}

void UploadFileRequest::_OnDataReceived(QByteArray& data)
{
    _received.insert(_received.end(), data.begin(), data.end());
}

void UploadFileRequest::httpReadyRead()
{
    if (_reply == nullptr)
        return;
    QByteArray data = _reply->readAll();
    if (!data.isEmpty())
        _OnDataReceived(data);
}

void UploadFileRequest::httpFinished()
{
    if (_reply == nullptr)
        return;
    httpReadyRead();
    // An upload does not follow redirects: a redirecting reply is a failure.
    bool const ok = _reply->error() == QNetworkReply::NoError &&
                    _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().isEmpty();
    _DropReply();
    _Complete(ok);
}

void UploadFileRequest::httpError(QNetworkReply::NetworkError code)
{
    std::cout << static_cast<int>(code);
}

void UploadFileRequest::uploadProgress(qint64 sent, qint64 /*total*/)
{
    std::cerr << "wrote data " << sent << " " << static_cast<void*>(QThread::currentThreadId()) << "\n";
}
