/*
 * Runs downloads and uploads on a thread of its own. The public calls only wrap their arguments in
 * an event and post it; event() then creates the request on the service thread, keeps it in
 * _liveRequests and sends it. The request reports through its callback, which for downloads runs
 * on the service thread, and Release takes it out of the map. Apart from posting, the network
 * manager, the map and _closing are used on that thread, so they need no lock. The destructor
 * posts a last event that fails what is left and waits for it.
 */
#include "NetworkServiceImp.h"

#include "DownloadRequest.h"
#include "UploadFileRequest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QtDebug>

#include <algorithm>
#include <future>
#include <limits>

namespace
{

// Qt leaves the types from 1000 up to applications, so these four cannot clash with its own
// events.
constexpr QEvent::Type kDataEvent = static_cast<QEvent::Type>(1001);
constexpr QEvent::Type kFileEvent = static_cast<QEvent::Type>(1002);
constexpr QEvent::Type kUploadEvent = static_cast<QEvent::Type>(1003);
constexpr QEvent::Type kShutdownEvent = static_cast<QEvent::Type>(1004);

// The destructor's request to shut down on the service thread, kept when that is done.
class QEventShutdown : public QEvent
{
public:
    explicit QEventShutdown(std::promise<void>& done) : QEvent(kShutdownEvent), done(done) {}
    // Refers to a local of the destructor, which stays there waiting until the promise is
    // fulfilled.
    std::promise<void>& done;
};

// One posted request: a copy of the request and of the callback.
template <typename Callback, QEvent::Type kType> class QEventRequest : public QEvent
{
public:
    QEventRequest(INetworkService::Request request, Callback callback)
        : QEvent(kType), request(std::move(request)), callback(std::move(callback))
    {
    }
    INetworkService::Request request;
    Callback callback;
};

using QEventRequestData = QEventRequest<INetworkService::DataCallback, kDataEvent>;

class QEventRequestFile : public QEventRequest<INetworkService::FileCallback, kFileEvent>
{
public:
    QEventRequestFile(INetworkService::Request request, INetworkService::FileCallback callback, std::string path)
        : QEventRequest(std::move(request), std::move(callback)), path(std::move(path))
    {
    }
    std::string path;
};

class QEventUploadFile : public QEventRequest<INetworkService::UploadCallback, kUploadEvent>
{
public:
    QEventUploadFile(INetworkService::Request request, INetworkService::UploadCallback callback, std::string path)
        : QEventRequest(std::move(request), std::move(callback)), path(std::move(path))
    {
    }
    std::string path;
};

INetworkService::Request _UrlOnly(std::string const& url)
{
    INetworkService::Request request;
    request.url = url;
    return request;
}

int _TimeoutMs(std::chrono::milliseconds timeout)
{
    // Zero would switch Qt's transfer timeout off, so the smallest value is 1: 0 ms becomes 1,
    // 30000 stays, and anything beyond the int range becomes its maximum.
    auto const ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, std::numeric_limits<int>::max());
    return static_cast<int>(ms);
}

} // namespace

void _LogThreadId(char const* text)
{
    qDebug("tid:%p%s", static_cast<void*>(QThread::currentThreadId()), text);
}

std::unique_ptr<INetworkService> CreateNetworkService(ProxySetting const& setting,
                                                      NetworkServiceSettings const& settings)
{
    return std::make_unique<NetworkServiceImp>(setting, settings);
}

NetworkServiceImp::NetworkServiceImp(ProxySetting const& setting, NetworkServiceSettings const& settings)
    : _manager(new QNetworkAccessManager(this)), _creator(QThread::currentThread()),
      _timeoutMs(_TimeoutMs(settings.transferTimeout))
{
    if (setting.enabled)
    {
        _proxy.emplace(QNetworkProxy::HttpProxy, QString::fromStdString(setting.host), setting.port,
                       QString::fromStdString(setting.username), QString::fromStdString(setting.password));
        // This one applies to the whole application, not just to this service's manager.
        QNetworkProxy::setApplicationProxy(*_proxy);
        _manager->setProxy(*_proxy);
    }
    _LogThreadId("Start");
    _thread.setObjectName("NetworkService");
    _thread.start();
    // Must be called on the thread the object lives on, here the creating one. The manager moves
    // along because it is a child of this object.
    moveToThread(&_thread);
}

NetworkServiceImp::~NetworkServiceImp()
{
    // A posted event rather than a blocking call: the event is made before the hand-over and freed on the
    // service thread after it was handled; the promise tells this thread when.
    std::promise<void> shutDown;
    // The service must not be destroyed on its own thread, for instance from a download callback:
    // the wait below would block the thread that has to handle this event.
    _Post(new QEventShutdown(shutDown));
    shutDown.get_future().wait();
    _thread.quit();
    _thread.wait();
}

void NetworkServiceImp::_Shutdown()
{
    // Set before the queued events are delivered, so event() fails them instead of starting new
    // requests.
    _closing = true;
    // Requests posted but not yet handled fail now, then the live ones.
    QCoreApplication::sendPostedEvents(this, 0);
    // Abort leads to Release, which erases the entry, so the loop takes the first one afresh each
    // time. A request whose Abort did not get there would keep it running forever.
    while (!_liveRequests.empty())
        _liveRequests.begin()->first->Abort();
    // Release and _DropReply only scheduled their deletions. They are carried out here, while the
    // manager still exists and on the thread the objects belong to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete _manager;
    _manager = nullptr;
    // An object can only be moved away by the thread it lives on, so this happens here, as the
    // last step, and the creating thread can then destroy it.
    moveToThread(_creator);
}

void NetworkServiceImp::Release(NetworkRequest* request)
{
    auto const found = _liveRequests.find(request);
    if (found == _liveRequests.end())
        return;
    // The request is still running its own _Complete when it calls this, so it must not be deleted
    // at once. Ownership passes from the map to deleteLater; a pointer not in the map is ignored.
    found->second.release()->deleteLater();
    _liveRequests.erase(found);
}

void NetworkServiceImp::DownloadFile(std::string const& url, std::string const& path, FileCallback callback)
{
    DownloadFile(_UrlOnly(url), path, std::move(callback));
}

void NetworkServiceImp::DownloadData(std::string const& url, DataCallback callback)
{
    DownloadData(_UrlOnly(url), std::move(callback));
}

void NetworkServiceImp::DownloadFile(Request const& request, std::string const& path, FileCallback callback)
{
    _Post(new QEventRequestFile(request, std::move(callback), path));
}

void NetworkServiceImp::DownloadData(Request const& request, DataCallback callback)
{
    _Post(new QEventRequestData(request, std::move(callback)));
}

void NetworkServiceImp::UploadFile(Request const& request, std::string const& path, UploadCallback callback)
{
    _Post(new QEventUploadFile(request, std::move(callback), path));
}

void NetworkServiceImp::_Post(QEvent* event)
{
    // Send comes before the event is posted and Receive before it is read, so the two enclose the
    // hand-over. The event belongs to Qt after posting and must not be touched.
    _handOver.Send();
    QCoreApplication::postEvent(this, event);
}

bool NetworkServiceImp::event(QEvent* event)
{
    _handOver.Receive();
    switch (static_cast<int>(event->type()))
    {
    case static_cast<int>(kShutdownEvent):
        _Shutdown();
        static_cast<QEventShutdown*>(event)->done.set_value();
        return true;
    case static_cast<int>(kUploadEvent):
    {
        auto& posted = *static_cast<QEventUploadFile*>(event);
        // While closing, the callback is still called, with failure, so a caller that waits for it
        // gets an answer.
        if (_closing)
        {
            std::vector<unsigned char> none;
            posted.callback(none, 1.0f, false, true);
            return true;
        }
        auto owned = std::make_unique<UploadFileRequest>(posted.request, *this, std::move(posted.callback));
        auto* request = owned.get();
        _liveRequests.emplace(request, std::move(owned));
        request->Send(posted.path);
        return true;
    }
    case static_cast<int>(kFileEvent):
    {
        auto& posted = *static_cast<QEventRequestFile*>(event);
        if (_closing)
        {
            posted.callback(std::string(), false);
            return true;
        }
        auto owned = std::make_unique<DownloadFileRequest>(posted.request, *this, std::move(posted.callback));
        auto* request = owned.get();
        // Entered in the map before Send, which can complete at once when the temporary file
        // cannot be made; Release must find the request then.
        _liveRequests.emplace(request, std::move(owned));
        request->Send(posted.path);
        return true;
    }
    case static_cast<int>(kDataEvent):
    {
        auto& posted = *static_cast<QEventRequestData*>(event);
        if (_closing)
        {
            std::vector<unsigned char> none;
            posted.callback(none, false);
            return true;
        }
        // The event is freed after it was handled, so the callback is moved out of it and the
        // request builds its own copy of the URL, headers and body.
        auto owned = std::make_unique<DownloadDataRequest>(posted.request, *this, std::move(posted.callback));
        auto* request = owned.get();
        _liveRequests.emplace(request, std::move(owned));
        request->Send();
        return true;
    }
    default:
        // Qt's own events for this object arrive here too and need the default handling.
        return QObject::event(event);
    }
}
