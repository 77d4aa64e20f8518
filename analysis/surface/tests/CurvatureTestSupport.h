#pragma once

#include "testsupport/Command.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace CurvatureTest
{
// Internal units per millimetre of the meshes read in millimetres.
constexpr double kUnitsPerMM = 10000.0;

// Meshes of OpenSCAD programs, made once per test binary (an empty path when openscad cannot make it).
inline std::string ScadMeshFile(std::string const& program)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(program);
    if (it != made.end())
        return it->second;
    std::string path;
    char const* folder = std::getenv("TEST_TMPDIR");
    std::string const base = folder != nullptr && *folder != '\0' ? folder : TREV_TEST_BINARY_DIR;
    std::string const stem = base + "/curvature-" + std::to_string(std::hash<std::string>()(program));
    // Tests run side by side: each process writes its own files and renames the mesh into place.
    std::string const own = stem + "." + std::to_string(::getpid());
    if (std::FILE* done = std::fopen((stem + ".stl").c_str(), "rb"))
    {
        std::fclose(done);
        path = stem + ".stl";
    }
    else if (TrevTest::HaveTool("openscad"))
    {
        if (std::FILE* scad = std::fopen((own + ".scad").c_str(), "w"))
        {
            std::fputs(program.c_str(), scad);
            std::fclose(scad);
            if (TrevTest::RunCommand("openscad -o '" + own + ".stl' '" + own + ".scad' >/dev/null 2>&1") ==
                    0 &&
                std::rename((own + ".stl").c_str(), (stem + ".stl").c_str()) == 0)
                path = stem + ".stl";
            std::remove((own + ".scad").c_str());
        }
    }
    made.emplace(program, path);
    return path;
}

// Reads the OpenSCAD program's mesh in millimetres with current normals; false when it cannot be had.
inline bool LoadScad(std::string const& program, MStlBase& mesh)
{
    std::string const path = ScadMeshFile(program);
    if (path.empty() || !TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path))
        return false;
    mesh.UpdateNormals(true);
    return true;
}

// A flat square grid of n x n cells of the given size in the plane z = 0, normals up.
inline void AddGrid(MStlBase& mesh, int n, long cell)
{
    std::vector<MStlPoint*> p(static_cast<std::size_t>(n + 1) * (n + 1));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            p[i * (n + 1) + j] = mesh.AddPoint(i * cell, j * cell, 0, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            MStlPoint* a = p[i * (n + 1) + j];
            MStlPoint* b = p[(i + 1) * (n + 1) + j];
            MStlPoint* c = p[(i + 1) * (n + 1) + j + 1];
            MStlPoint* d = p[i * (n + 1) + j + 1];
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
        }
    mesh.UpdateNormals(true);
}

// The signed square root (negative for negative values).
inline double SignedRoot(double v)
{
    return v >= 0.0 ? std::sqrt(v) : -std::sqrt(-v);
}
} // namespace CurvatureTest
