// The profile editor: started by the main program on two pipes, on its own
// without them, or with "out:<path>" to write the default profiles headless.
#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/ThreadManager.h"
#include "ipc/ProcessChanneled.h"
#include "quillmark/profiles/ApplicationContext.h"
#include "quillmark/ui/CommandLine.h"
#include "quillmark/ui/EditorMessages.h"
#include "quillmark/ui/QtDatabase.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtDebug>
#include <QtQml>

#include <chrono>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    ThreadManager::RegisterThread(ThreadManager::UI);
    std::cerr << "Started profile editor";
    int exitCode = 0;
    if (HandleArguments(argc, argv, exitCode))
        return exitCode;

    std::unique_ptr<TrevSDK::IPC::ICommunicationChannel> channel;
    if (argc >= 3)
    {
        channel = TrevSDK::IPC::ConnectClient(argv[1], argv[2]);
        if (!channel)
        {
            std::cerr << std::endl
                      << "The pipe descriptors " << argv[1] << " and " << argv[2] << " cannot be used." << std::endl;
            return 2;
        }
    }

    int result = -1;
    {
        QGuiApplication application(argc, argv);
        // The window's settings (the file dialogs' sidebar and size) are kept per organisation and program,
        // in ~/.config/Trevalis/Quillmark.conf beside TrevBuilder's.
        QCoreApplication::setOrganizationName(QStringLiteral("Trevalis"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("trevalis.com"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
        QQmlEngine engine;
        Quillmark::ApplicationContextQt context(application, engine);
        qmlRegisterType<QtDatabase>("trevalis.quillmark", 1, 0, "Database");

        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/resources/qml/main.qml")));
        std::unique_ptr<QObject> root(component.create(context.GetQmlContext()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window)
        {
            qWarning("Error: couldn't create main window.");
            qWarning("%s", qPrintable(component.errorString()));
            return -1;
        }
        PlatformServices::Initialize(GetUserDataSubFolder());
        auto database = std::make_unique<QtDatabase>(channel.get(), *context.GetApplicationContext());
        window->setProperty("_database", QVariant::fromValue(database.get()));
        IPC_RegisterHandlers(application, *window, channel.get());
        result = application.exec();

        // The channel ends first: what it still has to send goes out, and no
        // handler runs on what is freed below.
        if (channel)
            channel->Stop(std::chrono::seconds(1));
        window->setProperty("_database", QVariant::fromValue(static_cast<QtDatabase*>(nullptr)));
        database.reset();
        root.reset();
    }
    channel.reset();
    return result;
}
