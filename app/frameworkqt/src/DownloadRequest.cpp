/*
 * Runs one HTTP download from sending to callback, following redirects itself. _SendRequest starts
 * a reply, httpReadyRead passes its bytes to the subclass, and httpFinished either completes the
 * request or sends it again to the redirect target. At most one reply is current, held in _reply,
 * and _DropReply detaches it before anything else happens to the request. Each way to the end goes
 * through _Complete, which reports once and then has the owner release the request. The subclasses
 * differ in where the bytes go: a temporary file or a vector.
 */
#include "DownloadRequest.h"

#include "RedirectRules.h"
#include "SendOnceBody.h"

#include <QNetworkAccessManager>

#include <iostream>

namespace
{

// What Qt may hold of a reply before we read it. Bounded, its buffers are reused
// instead of fresh memory for every piece, which keeps large downloads near the
// speed of the socket.
constexpr qint64 kReadBufferBytes = 512 * 1024;

// application/x-www-form-urlencoded: every byte outside the unreserved set is
// percent-encoded, "+" included, so that form decoders read back what was sent.
QByteArray _FormBody(std::map<std::string, std::string> const& fields)
{
    // The map gives the fields in key order. A field "a b" with the value "1+1" becomes
    // "a%20b=1%2B1".
    QByteArray body;
    for (auto const& [key, value] : fields)
    {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(QString::fromStdString(key));
        body += '=';
        body += QUrl::toPercentEncoding(QString::fromStdString(value));
    }
    return body;
}

// Credentials must not travel to another origin.
void _DropCredentials(QNetworkRequest& request)
{
    // A null value removes the header instead of sending it empty.
    for (char const* name : {"Authorization", "Cookie", "Proxy-Authorization"})
        request.setRawHeader(name, QByteArray());
    request.setHeader(QNetworkRequest::CookieHeader, QVariant());
    // The caller drops the body along with the credentials, so the content type that described it
    // goes too.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
}

} // namespace

DownloadRequestBase::DownloadRequestBase(INetworkService::Request const& request, IRequestOwner& owner)
    : _request(QUrl(QString::fromStdString(request.url))), _owner(owner)
{
    // This also turns off Qt's own redirect handling; httpFinished relies on seeing each redirect
    // itself.
    ApplyServiceSettings(_request, owner);
    // Form fields win over a body when both are given. With neither, _body stays null and the
    // request is a GET.
    if (!request.formFields.empty())
    {
        _request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        _body = std::make_unique<QByteArray>(_FormBody(request.formFields));
    }
    else if (!request.body.empty())
    {
        _request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        _body = std::make_unique<QByteArray>(QByteArray::fromStdString(request.body));
    }
    // Set last, so a caller's own Content-Type replaces the one chosen above.
    for (auto const& [name, value] : request.headers)
        _request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
}

DownloadRequestBase::~DownloadRequestBase()
{
    _DropReply();
}

void DownloadRequestBase::Abort()
{
    if (_completed)
        return;
    if (_reply != nullptr)
    {
        // abort() emits finished synchronously. Dropping the reply first keeps that signal from
        // reaching httpFinished; the object itself stays valid, as deleteLater frees it only
        // later.
        QNetworkReply* reply = _reply;
        _DropReply();
        reply->abort();
    }
    _Complete(false);
}

void DownloadRequestBase::_SendRequest()
{
    auto& manager = _owner.Manager();
    if (_body)
    {
        // A post changes something at the service: its body is read once, so that Qt does not send it again
        // when a kept-alive connection drops after the service read it.
        auto* body = new SendOnceBody({*_body}, nullptr, 0);
        // The body object got a copy of the bytes and the headers are prepared on a copy of the
        // request, so _body and _request stay intact for a redirect that has to post again.
        QNetworkRequest request = _request;
        body->PrepareRequest(request);
        _reply = manager.post(request, body);
        // The reply exists only after the post; from here on the body is freed together with it.
        body->setParent(_reply);
    }
    else
        _reply = manager.get(_request);
    _reply->setReadBufferSize(kReadBufferBytes);
    connect(_reply, &QNetworkReply::finished, this, &DownloadRequestBase::httpFinished, Qt::DirectConnection);
    connect(_reply, &QNetworkReply::readyRead, this, &DownloadRequestBase::httpReadyRead, Qt::DirectConnection);
    connect(_reply, &QNetworkReply::errorOccurred, this, &DownloadRequestBase::httpError, Qt::AutoConnection);
}

void DownloadRequestBase::_Complete(bool ok)
{
    if (_completed)
        return;
    // Set before the callback, so an Abort made from within it returns at once and the result is
    // not reported twice.
    _completed = true;
    _OnDownloadComplete(ok);
    _owner.Release(this);
}

void DownloadRequestBase::_DropReply()
{
    if (_reply == nullptr)
        return;
    _reply->disconnect(this);
    _reply->deleteLater();
    _reply = nullptr;
}

void DownloadRequestBase::httpReadyRead()
{
    if (_reply == nullptr)
        return;
    QByteArray data = _reply->readAll();
    if (!data.isEmpty())
        _OnDataReceived(data);
}

void DownloadRequestBase::httpFinished()
{
    if (_reply == nullptr)
        return;
    // Fetches what is still buffered before the reply is dropped. The body of a redirect response
    // gets to the subclass this way too, and _OnRedirect throws it away.
    httpReadyRead();
    QNetworkReply* reply = _reply;
    if (reply->error() != QNetworkReply::NoError)
    {
        _DropReply();
        _Complete(false);
        return;
    }
    QUrl const location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty())
    {
        _DropReply();
        _Complete(true);
        return;
    }
    // The count passed is that of the redirects already followed, 0 for the first one.
    auto const decision = DecideRedirect(reply->url(), location, _redirects);
    ++_redirects;
    _DropReply();
    if (decision.kind == RedirectDecision::Refuse)
    {
        _Complete(false);
        return;
    }
    if (decision.kind == RedirectDecision::FollowOtherOrigin)
    {
        _DropCredentials(_request);
        // Without a body the next request is a GET. A redirect within the same origin keeps the
        // body and posts it again.
        _body.reset();
    }
    // Has to come before sending, so the subclass starts empty when the next response delivers
    // bytes.
    _OnRedirect();
    _request.setUrl(decision.target);
    _SendRequest();
}

// Only prints the code. Qt emits finished after an error, and httpFinished then fails the request.
void DownloadRequestBase::httpError(QNetworkReply::NetworkError code)
{
    std::cout << static_cast<int>(code);
}

DownloadFileRequest::DownloadFileRequest(INetworkService::Request const& request, IRequestOwner& owner,
                                         INetworkService::FileCallback callback)
    : DownloadRequestBase(request, owner), _callback(std::move(callback))
{
}

DownloadFileRequest::~DownloadFileRequest() = default;

void DownloadFileRequest::Send(std::string const& path)
{
    _path = path;
    _open = !path.empty() && _file.Open(path);
    if (!_open)
    {
        _Complete(false);
        return;
    }
    _SendRequest();
}

void DownloadFileRequest::_OnDataReceived(QByteArray& data)
{
    // A failed write is remembered; the request still runs to its end and then fails.
    _file.Write(data.constData(), static_cast<std::size_t>(data.size()));
}

void DownloadFileRequest::_OnRedirect()
{
    // Starts over with a new temporary file. If that fails, the request still runs on, and
    // _OnDownloadComplete reports the failure.
    _open = _file.Open(_path);
}

void DownloadFileRequest::_OnDownloadComplete(bool ok)
{
    // A finished transfer is not yet a success: Commit's result counts, which includes any write
    // that failed on the way.
    if (ok && _open)
        ok = _file.Commit();
    else
    {
        ok = false;
        _file.Discard();
    }
    _callback(std::string(), ok);
}

DownloadDataRequest::DownloadDataRequest(INetworkService::Request const& request, IRequestOwner& owner,
                                         INetworkService::DataCallback callback)
    : DownloadRequestBase(request, owner), _callback(std::move(callback))
{
}

void DownloadDataRequest::Send()
{
    _SendRequest();
}

void DownloadDataRequest::_OnDataReceived(QByteArray& data)
{
    _received.insert(_received.end(), data.begin(), data.end());
}

void DownloadDataRequest::_OnRedirect()
{
    _received.clear();
}

void DownloadDataRequest::_OnDownloadComplete(bool ok)
{
    // On failure the vector may still hold bytes, such as the text of an error response, so only
    // ok tells whether they are the wanted data.
    _callback(_received, ok);
}
