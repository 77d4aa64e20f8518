/*
 * Hands out file paths inside one folder per process; the first call creates it and registers its
 * removal, later calls only join a name to it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A path in the benchmark's own temporary folder, removed at exit unless TREV_BENCH_KEEP is set.
inline std::string ScratchFile(std::string const& name)
{
    static std::filesystem::path const folder = [] {
        auto f =
            std::filesystem::temp_directory_path() / ("trev-sliceio-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        // atexit takes a plain function pointer, so the lambda cannot capture f and builds the
        // path again.
        std::atexit([] {
            std::error_code ignored;
            if (std::getenv("TREV_BENCH_KEEP") == nullptr)
                std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                                ("trev-sliceio-bench-" + std::to_string(::getpid())),
                                            ignored);
        });
        return f;
    }();
    return (folder / name).string();
}
