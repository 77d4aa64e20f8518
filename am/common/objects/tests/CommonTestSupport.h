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
#include "testsupport/Scratch.h"

namespace CommonTest
{

using TrevTest::CommandResult;
using TrevTest::HaveTool;
using TrevTest::RunTool;
using TrevTest::ScratchPath;

inline std::string Python()
{
    return TREV_PYTHON3;
}

inline std::string ReadAll(std::string const& path) { return TrevTest::ReadBytes(path); }
inline void WriteAll(std::string const& path, std::string const& bytes) { TrevTest::WriteBytes(path, bytes); }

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
