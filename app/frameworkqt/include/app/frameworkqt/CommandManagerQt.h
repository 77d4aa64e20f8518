#pragma once

#include <QObject>
#include <QString>

class ICommandManager;

/// The bridge by which QML runs commands. UI thread only.
class CommandManagerQt : public QObject
{
    Q_OBJECT
public:
    explicit CommandManagerQt(QObject* parent = nullptr) : QObject(parent) {}

    /// The manager that receives the commands (not owned; null drops them).
    void AttachCommandManager(ICommandManager* manager) { _manager = manager; }

    /// Hands the UTF-8 text to the command manager; nothing is reported back.
    Q_INVOKABLE void invokeCommand(QString i_command_string);

private:
    ICommandManager* _manager = nullptr;
};
