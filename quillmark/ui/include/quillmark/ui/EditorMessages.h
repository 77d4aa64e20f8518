#pragma once
// The messages the editor handles from the main program, and their handlers.
// Handlers run on the channel's receive thread and touch nothing of the
// window or the database there: their work is carried to the UI thread.

#include "ipc/CommunicationChannel.h"
#include "ipc/messages/ProfileEditorMessages.h"
#include "ipc/messages/SystemMessages.h"

class QGuiApplication;
class QWindow;
class QtDatabase;

/// "Quillmark.PrinterChanged": reloads the database and checks for the maker's
/// updates for the printer named, on the UI thread.
class Handler_PrinterChanged final : public TrevSDK::IPC::MessageHandlerBase<TrevSDK::IPC::MessageHandler_PrinterChanged>
{
public:
    explicit Handler_PrinterChanged(QtDatabase& database) : m_database(database) {}
    void Execute() override;

private:
    QtDatabase& m_database;
};

/// "Quillmark.ShowWindow": brings the window to the front.
class Handler_ShowWindow_Request final : public TrevSDK::IPC::MessageHandlerBase<TrevSDK::IPC::Message_ShowWindow_Request>
{
public:
    explicit Handler_ShowWindow_Request(QWindow& window) : m_window(window) {}
    void Execute() override;

private:
    QWindow& m_window;
};

/// "System.StopClient.Request": answers, then asks the application to quit; ends the receive loop.
class Handler_System_StopClient final
    : public TrevSDK::IPC::MessageHandlerBase<TrevSDK::IPC::Message_System_StopClientRequest>
{
public:
    Handler_System_StopClient(TrevSDK::IPC::ICommunicationChannel& channel, QGuiApplication& application)
        : m_channel(channel), m_application(application)
    {
    }
    bool IsQuitMessage() const override { return true; }
    void Execute() override;

private:
    TrevSDK::IPC::ICommunicationChannel& m_channel;
    QGuiApplication& m_application;
};

/// "System.ConnectionLost": asks the application to quit.
class Handler_System_ConnectionLost final
    : public TrevSDK::IPC::MessageHandlerBase<TrevSDK::IPC::Message_System_ConnectionLost>
{
public:
    explicit Handler_System_ConnectionLost(QGuiApplication& application) : m_application(application) {}
    void Execute() override;

private:
    QGuiApplication& m_application;
};

/// Registers the stop, show-window and connection-lost handlers, starts the
/// channel and sends "System.ClientStopped.Request" when the last window has
/// closed. Nothing without a channel.
void IPC_RegisterHandlers(QGuiApplication& application, QWindow& window, TrevSDK::IPC::ICommunicationChannel* channel);
