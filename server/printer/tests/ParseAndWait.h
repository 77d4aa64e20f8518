#pragma once

// Parses a G-code file on the analyser's thread and waits until it has finished. Free of
// GoogleTest, so that the estimate tool can use it as well as the tests.

#include "server/printer/IGCodeFile.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace PrinterTest
{

inline void ParseAndWait(Fabrivo::Printer::IGCodeFile& file, std::string const& path)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    file.Parse(path, [&](float, bool finished) {
        if (!finished)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
}

} // namespace PrinterTest
