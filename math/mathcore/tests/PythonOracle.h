#pragma once

// Runs independent checks in Debian's python3 (exact rationals through the fractions module).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include "testsupport/Command.h"

namespace test_oracle
{

/// Runs the script with python3 and returns its standard output; empty when python3 cannot be run.
inline std::string RunPython(std::string const& script)
{
    char path[] = "/tmp/mathcore_oracle_XXXXXX";
    int const fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    {
        std::ofstream file(path);
        file << script;
    }
    std::string const cmd = std::string(TREV_PYTHON3) + " " + path;
    std::string const out = TrevTest::CommandOutput(cmd);
    std::remove(path);
    return out;
}

/// The exact value of a double as a python Fraction expression.
inline std::string Exact(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return std::string("F(float.fromhex('") + text + "'))";
}

} // namespace test_oracle
