#pragma once

#include <exception>
#include <future>
#include <system_error>
#include <vector>

namespace TrevSDK::Common::Threads
{

/// Runs work(part) for each part of [0, parts): part 0 on the calling thread, every other part on a thread of
/// its own, or on the calling thread when no thread can be had. Returns once every part is done; what a
/// part raised is raised then (the lowest part's, when several raised).
template <class Work> void RunParts(unsigned parts, Work const& work)
{
    std::vector<std::future<void>> others;
    others.reserve(parts > 1 ? parts - 1 : 0);
    for (unsigned part = 1; part < parts; ++part)
    {
        try
        {
            others.push_back(std::async(std::launch::async, [&work, part] { work(part); }));
        }
        catch (std::system_error const&)
        {
            // No thread to be had: the part runs here.
            std::promise<void> here;
            try
            {
                work(part);
                here.set_value();
            }
            catch (...)
            {
                here.set_exception(std::current_exception());
            }
            others.push_back(here.get_future());
        }
    }
    std::exception_ptr raised;
    try
    {
        if (parts > 0)
            work(0u);
    }
    catch (...)
    {
        raised = std::current_exception();
    }
    for (std::future<void>& other : others)
    {
        try
        {
            other.get();
        }
        catch (...)
        {
            if (!raised)
                raised = std::current_exception();
        }
    }
    if (raised)
        std::rethrow_exception(raised);
}

} // namespace TrevSDK::Common::Threads
