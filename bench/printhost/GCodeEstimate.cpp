// Prints the analyser's printing time (s) and filament (mm) of a G-code file: "<seconds> <mm>".
#include "server/printer/IGCodeFile.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s file.gcode\n", argv[0]);
        return 2;
    }
    auto file = Fabrivo::Printer::CreateGCodeFile();
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    file->Parse(argv[1], [&](float, bool finished) {
        if (!finished)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
    if (file->ParseFailed())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f %.4f\n", file->GetEstimatedPrintingTime(), file->GetFilament());
    return 0;
}
