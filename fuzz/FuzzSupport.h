#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A scratch folder of this fuzzing process (below TMPDIR), removed at exit.
class FuzzScratch
{
public:
    FuzzScratch()
    {
        _folder = std::filesystem::temp_directory_path() / ("trev-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
    }
    ~FuzzScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
    std::string Path(std::string const& name) const { return (_folder / name).string(); }

    // Writes the input to a file of the scratch folder and answers its path.
    std::string WriteInput(std::uint8_t const* data, std::size_t size, std::string const& name) const
    {
        std::string const path = Path(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size)
            std::abort();
        std::fclose(file);
        return path;
    }

private:
    std::filesystem::path _folder;
};
