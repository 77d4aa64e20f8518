/*
 * Passes a command string on to the command manager; without a manager the call does nothing.
 */
#include "app/frameworkqt/CommandManagerQt.h"

#include "app/core/ICommandManager.h"

void CommandManagerQt::invokeCommand(QString i_command_string)
{
    if (_manager != nullptr)
        _manager->InvokeCommand(i_command_string.toStdString());
}
