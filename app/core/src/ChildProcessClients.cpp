/*
 * A process stub's stop only sets a flag and, when a journal was given, appends the stub's name to
 * it, so stubs sharing one journal record their stop order.
 */
#include "app/core/ChildProcessClients.h"

#include <utility>

ProcessStubBase::ProcessStubBase(std::string name, std::shared_ptr<std::vector<std::string>> stopJournal)
    : _name(std::move(name)), _stopJournal(std::move(stopJournal))
{
}

ProcessStubBase::~ProcessStubBase() = default;

void ProcessStubBase::_StopAndWaitForExit()
{
    _stopped = true;
    if (_stopJournal)
        _stopJournal->push_back(_name);
}
