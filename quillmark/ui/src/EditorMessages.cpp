/*
 * Connects messages from the IPC channel to the user interface. The handlers do not touch the
 * window, the database or the application directly: they pass the work on as queued calls or
 * through the UI update queue. IPC_RegisterHandlers adds the stop, show and connection-lost
 * handlers and starts the channel, while QtDatabase adds the printer handler itself.
 */
#include "quillmark/ui/EditorMessages.h"

#include "app/framework/UIUpdateQueue.h"
#include "quillmark/ui/QtDatabase.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>

namespace
{
// A quit asked for on the receive thread runs on the UI thread, as a queued call.
void QueueQuit(QGuiApplication& application)
{
    QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
}
} // namespace

void Handler_PrinterChanged::Execute()
{
    IUIUpdateQueue* ui = m_database.GetUIQueue();
    if (!ui || !GetMessage())
        return;
    // Runs at a later drain of the queue, when the object may have gone.
    QPointer<QtDatabase> database = &m_database;
    // The printer is captured by value, so the queued call does not depend on the message still
    // existing.
    ui->RunOnUIThread([database, printer = GetMessage()->printer] {
        if (database)
            database->PrinterChanged(printer);
    });
}

void Handler_ShowWindow_Request::Execute()
{
    QWindow* window = &m_window;
    // The window is also the context object: the call runs in the window's thread and is dropped
    // if the window is destroyed first.
    QMetaObject::invokeMethod(
        window,
        [window] {
            window->show();
            window->raise();
            window->requestActivate();
        },
        Qt::QueuedConnection);
}

void Handler_System_StopClient::Execute()
{
    std::unique_ptr<TrevSDK::IPC::IMessage> response = std::make_unique<TrevSDK::IPC::Message_System_StopClientResponse>();
    // The response goes out before the quit is queued, while the application is still running.
    m_channel._SendMessage(response);
    QueueQuit(m_application);
}

void Handler_System_ConnectionLost::Execute()
{
    QueueQuit(m_application);
}

void IPC_RegisterHandlers(QGuiApplication& application, QWindow& window, TrevSDK::IPC::ICommunicationChannel* channel)
{
    if (!channel)
        return;
    auto stop = std::make_unique<Handler_System_StopClient>(*channel, application);
    channel->AddMessageHandler(stop);
    auto show = std::make_unique<Handler_ShowWindow_Request>(window);
    channel->AddMessageHandler(show);
    auto lost = std::make_unique<Handler_System_ConnectionLost>(application);
    channel->AddMessageHandler(lost);
    // Started only after the handlers are added, so that none is missing when messages begin to
    // arrive.
    channel->Start();
    // The direct connection sends the message while the signal is being emitted, without waiting
    // for another turn of the event loop. The lambda keeps the raw channel pointer, so the channel
    // must live as long as the signal can fire.
    QObject::connect(
        &application, &QGuiApplication::lastWindowClosed, &application,
        [channel] {
            std::unique_ptr<TrevSDK::IPC::IMessage> stopped =
                std::make_unique<TrevSDK::IPC::Message_System_ClientStoppedRequest>();
            channel->_SendMessage(stopped);
        },
        Qt::DirectConnection);
}
