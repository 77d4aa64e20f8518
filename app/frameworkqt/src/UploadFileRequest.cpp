#include "UploadFileRequest.h"

#include "common/string/StringConversion.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QThread>

#include <cstring>
#include <iostream>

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

    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart json;
    json.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::string const body = StringConversion::ConvertNativeToUTF8(_request.body);
    json.setBody(QByteArray(body.c_str(), static_cast<int>(std::strlen(body.c_str()))));
    multiPart->append(json);

    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    filePart.setRawHeader("Content-Disposition",
                          QByteArray("form-data; name=\"files[]\"; filename=\"") + QByteArray::fromStdString(name) +
                              "\"");
    filePart.setBodyDevice(file.get());
    file.release()->setParent(multiPart);
    multiPart->append(filePart);

    QNetworkRequest request(QUrl(QString::fromStdString(_request.url)));
    ApplyServiceSettings(request, _owner);
    for (auto const& [header, value] : _request.headers)
        request.setRawHeader(QByteArray::fromStdString(header), QByteArray::fromStdString(value));

    _reply = _owner.Manager().post(request, multiPart);
    multiPart->setParent(_reply);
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
