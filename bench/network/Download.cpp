// TrevApp.FrameworkQt.Download URL FILE: downloads URL into FILE through the
// network service; exit status 0 on success, 1 on failure, 2 on bad arguments.
#include "app/core/IApplicationContext.h"
#include "app/frameworkqt/INetworkService.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <stdexcept>

// Every program that links the framework supplies its context; this one shows no window.
std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&, std::function<void()>)
{
    throw std::logic_error("the download program makes no application context");
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    std::atomic<bool> ok{false};
    {
        auto const service = CreateNetworkService({});
        service->DownloadFile(argv[1], argv[2], [&](std::string const&, bool success) {
            ok = success;
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        app.exec();
    }
    return ok ? 0 : 1;
}
