#pragma once

// Runs independent checks in Debian's python3 (exact rationals through the fractions module).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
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

/// Runs `body` after the import lines `imports` (numpy and scipy modules); its output read as
/// whitespace-separated numbers. Empty, with the reason in `why`, when python3 or the modules
/// cannot be had.
inline std::vector<double> RunNumpyNumbers(std::string const& imports, std::string const& body, std::string& why)
{
    std::string script = "import sys\ntry:\n";
    std::istringstream lines(imports);
    for (std::string line; std::getline(lines, line);)
        script += "    " + line + "\n";
    script += "except ImportError:\n    print('MISSING'); sys.exit(0)\n" + body;
    std::string const out = RunPython(script);
    std::vector<double> values;
    if (out.empty() || out.rfind("MISSING", 0) == 0)
    {
        why = "python3 with numpy and scipy is not available";
        return values;
    }
    std::istringstream in(out);
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

/// The exact value of a double as a python Fraction expression.
inline std::string Exact(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return std::string("F(float.fromhex('") + text + "'))";
}

} // namespace test_oracle
