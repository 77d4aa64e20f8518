#include "ApplicationThread.h"

#include <QCoreApplication>
#include <QThread>

void RunOnApplicationThread(std::function<void()> work)
{
    QCoreApplication* const application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread())
    {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}
