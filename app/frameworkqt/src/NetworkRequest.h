#pragma once

#include <QObject>

class QNetworkAccessManager;

/// What every live request offers the service.
class NetworkRequest : public QObject
{
public:
    using QObject::QObject;
    /// Ends the request at once; its callback is called with failure.
    virtual void Abort() = 0;
};

/// The side of the service that its requests use (service thread only).
class IRequestOwner
{
public:
    virtual ~IRequestOwner() = default;
    virtual QNetworkAccessManager& Manager() = 0;
    /// Milliseconds without transfer after which a request fails.
    virtual int TransferTimeoutMs() const = 0;
    /// Drops the request from the live ones and frees it later; called once,
    /// right after its callback.
    virtual void Release(NetworkRequest* request) = 0;
};

#include <QNetworkRequest>

/// Settings every request of the service carries: redirects are the
/// service's to follow, and a transfer that stalls for the timeout fails.
inline void ApplyServiceSettings(QNetworkRequest& request, IRequestOwner const& owner)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(owner.TransferTimeoutMs());
}
