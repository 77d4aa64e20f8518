#pragma once

// Shared helpers of the property tests: scratch paths, outside tools, and a
// document element that holds one property set.

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include "testsupport/Command.h"

namespace PropertiesTest
{

/// A path in the test binary's scratch folder.
inline std::string TempPath(std::string const& name)
{
    char const* folder = std::getenv("TEST_TMPDIR");
    std::string base = folder != nullptr && *folder != 0 ? folder : TREV_TEST_BINARY_DIR;
    if (base.back() != '/')
        base += '/';
    // The process id keeps the files of tests that run side by side apart.
    return base + "am_properties_" + std::to_string(::getpid()) + "_" + name;
}

/// Runs a shell command; returns its exit code and its output (stdout and stderr).
inline int RunCommand(std::string const& command, std::string* output = nullptr)
{
    return TrevTest::RunCommand(command + " 2>&1", output);
}

inline bool HaveTool(std::string const& tool)
{
    return TrevTest::HaveTool(tool);
}

inline bool HavePython()
{
    return RunCommand(std::string(TREV_PYTHON3) + " -c pass") == 0;
}

/// Runs a python3 script given as text; returns its exit code and output.
inline int RunPython(std::string const& script, std::string const& arguments, std::string* output)
{
    static int counter = 0;
    std::string const path = TempPath("script_" + std::to_string(++counter) + ".py");
    {
        std::ofstream out(path, std::ios::trunc);
        out << script;
    }
    int const code = RunCommand(std::string(TREV_PYTHON3) + " " + path + " " + arguments, output);
    std::remove(path.c_str());
    return code;
}

inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A document element "Set" holding one property set.
class SetDocument : public ISAXPersist
{
public:
    SetDocument(PersistentProperties& set, bool attributeForm) : m_set(set), m_sax(&set, attributeForm) {}

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Set");
        return m_sax.Write(writer);
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Set")
            reader.PushTagHandler(&m_sax);
        return true; // the project element around it, when there is one
    }

private:
    PersistentProperties& m_set;
    PersistentPropertiesSax m_sax;
};

} // namespace PropertiesTest
