#include "ApplicationThread.h"

#include "app/frameworkqt/PostToThread.h"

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
    PostToThread(*application->thread(), std::move(work));
}
