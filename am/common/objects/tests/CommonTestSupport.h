#pragma once

// Scratch files, outside tools and small SAX roots shared by the tests of the common objects.

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include "testsupport/Command.h"

namespace CommonTest
{

/// A fresh path in the test binary's scratch folder.
inline std::string ScratchPath(std::string const& name)
{
    char const* folder = std::getenv("TEST_TMPDIR");
    std::string base = folder != nullptr && *folder != '\0' ? folder : TREV_TEST_BINARY_DIR;
    if (base.back() != '/')
        base += '/';
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : stem)
    {
        if (c == '/')
            c = '_';
    }
    std::string const path = base + stem + "." + name;
    std::remove(path.c_str());
    return path;
}

/// The output (stdout and stderr) of a shell command and its exit status.
struct CommandResult
{
    int status = -1;
    std::string output;
};

inline CommandResult RunTool(std::string const& command)
{
    CommandResult result;
    result.status = TrevTest::RunCommand(command + " 2>&1", &result.output);
    return result;
}

/// True when the tool can be run; tests skip with a message otherwise.
inline bool HaveTool(std::string const& tool)
{
    return TrevTest::HaveTool(tool);
}

inline std::string Python()
{
    return TREV_PYTHON3;
}

inline std::string ReadAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// Extracts "header.xml" of an archive container with unzip. Containers written with the variant
/// signature ("QX" in place of "PK" in the three record signatures) get standard signatures in a
/// copy first, which unzip then reads and checks (CRCs included). Returns the exit status.
inline int ExtractHeaderWithUnzip(std::string const& archive, std::string const& header)
{
    std::string const standard = archive + ".zip";
    std::string const script = "import sys\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "for kind in (b'\\x03\\x04', b'\\x01\\x02', b'\\x05\\x06'):\n"
                               "    data = data.replace(b'QX' + kind, b'PK' + kind)\n"
                               "open(sys.argv[2], 'wb').write(data)\n";
    std::string const scriptPath = archive + ".signatures.py";
    WriteAll(scriptPath, script);
    if (RunTool(Python() + " '" + scriptPath + "' '" + archive + "' '" + standard + "'").status != 0)
        return -1;
    if (RunTool("unzip -tq '" + standard + "'").status != 0)
        return -2;
    return RunTool("unzip -p '" + standard + "' header.xml > '" + header + "'").status;
}

/// A root object for SaxUtilities: writes through a function and hands the children of the root
/// element to a function.
class RootObject : public ISAXPersist
{
public:
    std::function<bool(MSAXWriter&)> write = [](MSAXWriter&) { return true; };
    std::function<bool(std::string const&, MSAXReader&)> handle = [](std::string const&, MSAXReader&) {
        return false;
    };

    bool Write(MSAXWriter& writer) const override { return write(writer); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // The root element itself: its children come back here.
        if (reader.GetParentTag(1).empty())
            return true;
        return handle(tag, reader);
    }
};

// Names a parameterised case after its row's `what`, blanks turned into underscores.
struct CaseName
{
    template <class Info> std::string operator()(Info const& info) const
    {
        std::string name = info.param.what;
        for (char& c : name)
        {
            if (c == ' ')
                c = '_';
        }
        return name;
    }
};

} // namespace CommonTest
