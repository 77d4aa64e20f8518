#include "app/frameworkqt/PostToThread.h"

#include "app/frameworkqt/HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <memory>

namespace
{

constexpr QEvent::Type kRunEvent = static_cast<QEvent::Type>(1101);

/// The work and the object that receives it on the target thread; made whole before it is handed over.
class PostedWork final : public QObject
{
public:
    explicit PostedWork(std::function<void()> work) : _work(std::move(work)) {}

    HandOver handOver;

protected:
    bool event(QEvent* event) override
    {
        handOver.Receive();
        if (event->type() != kRunEvent)
            return QObject::event(event);
        std::function<void()> const work = std::move(_work);
        work();
        return true;
    }

private:
    std::function<void()> _work;
};

/// The event that carries the work; it owns the receiver, which goes with it, run or dropped.
class RunEvent final : public QEvent
{
public:
    explicit RunEvent(std::unique_ptr<PostedWork> receiver) : QEvent(kRunEvent), _receiver(std::move(receiver)) {}

private:
    std::unique_ptr<PostedWork> _receiver;
};

} // namespace

void PostToThread(QThread& thread, std::function<void()> work)
{
    auto receiver = std::make_unique<PostedWork>(std::move(work));
    receiver->moveToThread(&thread);
    PostedWork* const target = receiver.get();
    auto* const event = new RunEvent(std::move(receiver));
    target->handOver.Send();
    QCoreApplication::postEvent(target, event);
}
