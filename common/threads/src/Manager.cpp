/*
 * Manager's static calls forward to one lazily made instance, which reads and writes the mode and
 * the maximum under its own lock. The two locks are never held together here: g_mutex covers only
 * finding or making the instance and is released before `_lock` is taken.
 */
#include "common/threads/Manager.h"

#include <memory>

namespace TrevSDK::Common::Threads
{

namespace
{

boost::mutex g_mutex;

} // namespace

ManagerImplemenation& ManagerImplemenation::_Instance()
{
    static std::unique_ptr<ManagerImplemenation> instance;
    // Held over both the test and the creation, so two first callers cannot each make an instance.
    boost::mutex::scoped_lock guard(g_mutex);
    if (!instance)
        instance.reset(new ManagerImplemenation());
    return *instance;
}

void ManagerImplemenation::_SetThreadMode(bool const& multiThreaded)
{
    boost::mutex::scoped_lock guard(_lock);
    _threadMode = multiThreaded;
    // Turning the mode on again does not bring the old maximum back: it stays 1 until a new one is
    // set.
    if (!multiThreaded)
        _maximumNumberOfThreads = 1;
}

bool ManagerImplemenation::_GetThreadMode() const
{
    boost::mutex::scoped_lock guard(_lock);
    return _threadMode;
}

unsigned long ManagerImplemenation::_GetMaximumNumberOfThreads() const
{
    boost::mutex::scoped_lock guard(_lock);
    return _maximumNumberOfThreads;
}

void ManagerImplemenation::_SetMaximumNumberOfThreads(unsigned long const& maximum)
{
    boost::mutex::scoped_lock guard(_lock);
    if (_threadMode)
        _maximumNumberOfThreads = maximum;
}

void Manager::SetThreadMode(bool multiThreaded)
{
    ManagerImplemenation::_Instance()._SetThreadMode(multiThreaded);
}

bool Manager::GetThreadMode()
{
    return ManagerImplemenation::_Instance()._GetThreadMode();
}

unsigned long Manager::GetMaximumNumberOfThreads()
{
    return ManagerImplemenation::_Instance()._GetMaximumNumberOfThreads();
}

void Manager::SetMaximumNumberOfThreads(unsigned long const& maximum)
{
    ManagerImplemenation::_Instance()._SetMaximumNumberOfThreads(maximum);
}

} // namespace TrevSDK::Common::Threads
