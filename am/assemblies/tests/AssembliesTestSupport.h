#pragma once

// Scratch files, outside tools, SAX roots and mesh builders shared by the tests of the assemblies.

#include "am/assemblies/StlFileIO.h"
#include "am/common/objects/SaxUtilities.h"
#include "common/filesystem/MFile.h"
#include "common/filesystem/MFileMemory.h"
#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/native/MStlFileIO.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AssembliesTest
{

using TrevTest::HaveTool;
using TrevTest::RunTool;
using TrevTest::ScratchPath;

inline std::string Python()
{
    return TREV_PYTHON3;
}

/// Runs a python3 script given as text with the arguments; returns status and output.
inline TrevTest::CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const path = ScratchPath("script.py");
    TrevTest::WriteBytes(path, script);
    return RunTool(Python() + " '" + path + "' " + arguments);
}

/// A root object for SaxUtilities: writes through a function and hands the children of the root element to
/// a function.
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
        if (reader.GetParentTag(1).empty())
            return true;
        return handle(tag, reader);
    }
};

/// Writes `root` as plain XML (UTF-8, so xmllint and python read it alike) or as a zip container.
inline bool Save(std::string const& path, RootObject const& root, bool plainXML)
{
    TrevAM::SaxUtilities::WriteOptions options;
    options.plainXML = plainXML;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    return TrevAM::SaxUtilities::WriteFile(path, root, options);
}

inline bool Load(std::string const& path, RootObject& root)
{
    return TrevAM::SaxUtilities::ReadFile(path, root);
}

/// Reads `path`, handing every child element of the root element to `object`.
inline bool LoadInto(std::string const& path, ISAXPersistBase& object)
{
    RootObject reader;
    reader.handle = [&](std::string const&, MSAXReader& r) {
        r.PushTagHandler(&object);
        return true;
    };
    return Load(path, reader);
}

/// The text that `xmllint --xpath` prints for the expression (status and output).
inline TrevTest::CommandResult XPath(std::string const& path, std::string const& expression)
{
    auto result = RunTool("xmllint --xpath \"" + expression + "\" '" + path + "'");
    while (!result.output.empty() && result.output.back() == '\n')
        result.output.pop_back();
    return result;
}

/// python3's zipfile tests the archive; true when it reports no bad member.
inline bool ZipIsClean(std::string const& path)
{
    // The container writes the variant signatures ("QX" for "PK"); python reads a copy with standard ones.
    auto const result = RunPython("import io, sys, zipfile\n"
                                  "data = open(sys.argv[1], 'rb').read()\n"
                                  "for kind in (b'\\x03\\x04', b'\\x01\\x02', b'\\x05\\x06'):\n"
                                  "    data = data.replace(b'QX' + kind, b'PK' + kind)\n"
                                  "z = zipfile.ZipFile(io.BytesIO(data))\n"
                                  "bad = z.testzip()\n"
                                  "print('clean' if bad is None else 'bad ' + bad)\n",
                                  "'" + path + "'");
    return result.status == 0 && result.output == "clean\n";
}

/// A closed tetrahedron (four triangles) at an offset, in internal units.
inline void AddTetrahedron(MStlBase& mesh, long offset)
{
    long const a[3] = {offset, 0, 0}, b[3] = {offset + 10000, 0, 0}, c[3] = {offset, 10000, 0},
               d[3] = {offset, 0, 10000};
    MStlPoint* p[4] = {mesh.AddPoint(a, false), mesh.AddPoint(b, false), mesh.AddPoint(c, false),
                       mesh.AddPoint(d, false)};
    mesh.AddTriangle(p[0], p[2], p[1], nullptr);
    mesh.AddTriangle(p[0], p[1], p[3], nullptr);
    mesh.AddTriangle(p[0], p[3], p[2], nullptr);
    mesh.AddTriangle(p[1], p[2], p[3], nullptr);
}

/// Saves `mesh` as a native mesh file in a scratch file named `name`; the file's path.
inline std::string SaveNativeFile(MStlBase& mesh, char const* name)
{
    std::string const path = ScratchPath(name);
    MFile file(262144);
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    MStlFileIO io;
    io.SetStl(&mesh);
    io.SetFile(file);
    EXPECT_EQ(io.Save(nullptr), 0);
    file.CLOSE();
    return path;
}

/// Loads a native mesh file into `mesh`; the container's code, -1 when the file does not open.
inline int LoadNativeFile(std::string const& path, MStlBase& mesh)
{
    MFile file(262144);
    if (!file.OPEN_READ(path.c_str()))
        return -1;
    MStlFileIO io;
    io.SetStl(&mesh);
    io.SetFile(file);
    return io.Load(nullptr);
}

/// The mesh file hook through the native mesh file, installed for the lifetime of the object.
class NativeStlFileIO : public TrevAM::StlFileIO::IStlFileIO
{
public:
    bool Save(MStlBase const& mesh, MFile& file) override
    {
        MStlFileIO io;
        io.SetStl(const_cast<MStlBase*>(&mesh));
        io.SetFile(file);
        return io.Save(nullptr) == 0;
    }
    bool Load(MStlBase& mesh, MFile& file) override
    {
        MStlFileIO io;
        io.SetStl(&mesh);
        io.SetFile(file);
        return io.Load(nullptr) == 0;
    }
};

struct InstalledStlFileIO
{
    InstalledStlFileIO() { TrevAM::StlFileIO::SetFileIO(std::make_shared<NativeStlFileIO>()); }
    ~InstalledStlFileIO() { TrevAM::StlFileIO::SetFileIO(nullptr); }
};

/// A memory file written by `write`, then opened for reading.
template <class Write> std::unique_ptr<MFileMemory> WriteMemory(Write&& write)
{
    auto file = std::make_unique<MFileMemory>();
    file->OPEN_WRITE(0, nullptr);
    write(static_cast<MFile&>(*file));
    file->OPEN_READ(0, nullptr);
    return file;
}

/// The bytes of a memory file.
inline std::vector<unsigned char> Bytes(MFileMemory& file)
{
    return std::vector<unsigned char>(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
}

// Names a parameterised case after its row's `what`, blanks turned into underscores.
struct CaseName
{
    template <class Info> std::string operator()(Info const& info) const
    {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

} // namespace AssembliesTest
