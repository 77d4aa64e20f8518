#pragma once

// Small meshes, packages written and read in one call, and the python3 checks of the 3MF tests.

#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Package.h"
#include "testsupport/BoxMesh.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ThreeMFTest
{

/// A box of 10 x 20 x 30 mm at the origin (internal units of 10000 per mm).
inline std::unique_ptr<MStlBase> MakeBox(long x0 = 0, long y0 = 0, long z0 = 0)
{
    auto mesh = std::make_unique<MStlBase>();
    TrevTest::AddBox(*mesh, x0, y0, z0, x0 + 100000, y0 + 200000, z0 + 300000);
    return mesh;
}

/// Writes the meshes as a package; the errors of the writer are added to the failure message.
inline bool WriteMeshes(std::string const& path, std::vector<MStlBase*> const& meshes,
                        Format_3MF::PackageWriteOptions const& options = {})
{
    Format_3MF::ModelFileStlBase model;
    for (MStlBase* mesh : meshes)
        model.AddStl(mesh);
    Format_3MF::PackageWrite writer(&model, options);
    bool const ok = writer.Write(path);
    for (auto const& error : writer.GetErrors())
        ADD_FAILURE() << "write error: " << error.text;
    return ok;
}

/// What reading a package gave.
struct ReadResult
{
    bool ok = false;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

inline ReadResult ReadMeshes(std::string const& path, Format_3MF::PackageReadOptions const& options = {})
{
    ReadResult result;
    Format_3MF::ModelFileStlBase model;
    Format_3MF::PackageRead reader(&model, options);
    result.ok = reader.Read(path);
    for (MStlBase* mesh : model.TakeStls())
        result.meshes.emplace_back(mesh);
    for (auto const& message : reader.GetContext().errors)
        result.errors.push_back(message.text);
    for (auto const& message : reader.GetContext().warnings)
        result.warnings.push_back(message.text);
    return result;
}

/// Expects two reads, each reduced to its result, messages and comparable meshes, to agree.
template <class Read> void ExpectSameRead(Read const& got, Read const& expected)
{
    EXPECT_EQ(got.ok, expected.ok);
    EXPECT_EQ(got.errors, expected.errors);
    EXPECT_EQ(got.warnings, expected.warnings);
    ASSERT_EQ(got.meshes.size(), expected.meshes.size());
    for (std::size_t i = 0; i < expected.meshes.size(); ++i)
        EXPECT_TRUE(got.meshes[i] == expected.meshes[i]) << "mesh " << i;
}

/// Writes the package case `what` of make_package.py into the scratch folder; answers its path.
inline std::string MakePackage(std::string const& what)
{
    std::string const path = TrevTest::ScratchPath(what + ".3mf");
    auto const made = TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + THREEMF_TEST_DIR "/make_package.py " + what +
                                        " " + path);
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

/// Runs a python3 script (given as text) with the arguments; answers its status and output.
inline TrevTest::CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const file = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(file, script);
    return TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + file + " " + arguments);
}

/// The number of files and folders below `folder`.
std::size_t CountFilesBelow(std::string const& folder);

/// The corners of every triangle of the mesh in millimetres, sorted, as text lines "x y z" with
/// four decimals per corner triple, for comparing meshes without regard to order.
std::vector<std::string> SortedCorners(MStlBase const& mesh);

} // namespace ThreeMFTest
