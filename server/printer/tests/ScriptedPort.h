#pragma once
// An in-process printer port for the older driver: records every write and answers each line as a
// Marlin firmware would ("ok", temperatures, positions), or as a test's hook says.

#include "server/printer/PrinterIO.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace PrinterTest
{

class ScriptedPort : public Fabrivo::Printer::PrinterIO
{
public:
    /// The answer to a written line; an empty result falls back to the default answer.
    std::function<std::string(std::string const& line)> hook;

    ScriptedPort() { Open("scripted"); }

    std::vector<std::string> Writes() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _writes;
    }
    /// Waits until `count` lines were written (false after `ms`).
    bool WaitForWrites(std::size_t count, int ms = 3000) const
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return _writes.size() >= count; });
    }
    void ClearWrites()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _writes.clear();
    }

protected:
    bool OnOpen(std::string const&) override { return true; }
    void OnClose() override {}
    bool OnWrite(std::string const& text, int) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _writes.push_back(text);
        std::string answer = hook ? hook(text) : std::string();
        if (answer.empty())
            answer = DefaultAnswer(text);
        _pending += answer;
        _changed.notify_all();
        return true;
    }
    int OnRead(char* buffer, unsigned long size, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !_pending.empty(); });
        std::size_t const n = std::min<std::size_t>(size, _pending.size());
        _pending.copy(buffer, n);
        _pending.erase(0, n);
        return int(n);
    }

private:
    static std::string DefaultAnswer(std::string const& text)
    {
        if (text.find("M105") != std::string::npos)
            return "ok T:20.00 /0.00 B:21.00 /0.00\n";
        if (text.find("M114") != std::string::npos)
            return "X:1.00 Y:2.00 Z:3.00 E:0.00 Count X:0 Y:0 Z:0\nok\n";
        return "ok\n";
    }

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<std::string> _writes;
    std::string _pending;
};

} // namespace PrinterTest
