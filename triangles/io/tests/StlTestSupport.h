#pragma once

#include "testsupport/Scratch.h"

#include "triangles/io/MStlRawTrianglePipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace StlTest
{

// A source over triangles held in memory, optionally split into named surfaces.
class MemorySource : public IStlRawTriangleSource
{
public:
    struct Surface
    {
        std::string name;
        std::vector<MStlRawTriangle> triangles;
    };

    explicit MemorySource(std::vector<MStlRawTriangle> triangles, bool countKnown = true)
        : _surfaces{{"", std::move(triangles)}}, _countKnown(countKnown), _useSurfaces(false)
    {
    }
    explicit MemorySource(std::vector<Surface> surfaces) : _surfaces(std::move(surfaces)), _useSurfaces(true)
    {
    }

    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override
    {
        ++starts;
        context.countKnown = _countKnown;
        context.numberOfTriangles = 0;
        for (auto const& s : _surfaces)
            context.numberOfTriangles += s.triangles.size();
        _surface = 0;
        _index = 0;
        _surfaceStarted = false;
        return true;
    }
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override
    {
        if (!_useSurfaces)
        {
            // Without surfaces all triangles come in one run.
            while (_surface < _surfaces.size() && _index >= _surfaces[_surface].triangles.size())
            {
                ++_surface;
                _index = 0;
            }
        }
        if (_surface >= _surfaces.size() || _index >= _surfaces[_surface].triangles.size())
            return false;
        raw = _surfaces[_surface].triangles[_index++];
        for (int i = 0; i < 3; ++i)
            file.corners[i].Set(double(raw.corners[i].x), double(raw.corners[i].y), double(raw.corners[i].z));
        return true;
    }
    void StopGeneratingTriangles() override { ++stops; }
    bool GenerateSurface(std::string& name) override
    {
        if (!_useSurfaces)
            return false;
        if (_surfaceStarted)
        {
            ++_surface;
            _index = 0;
        }
        _surfaceStarted = true;
        if (_surface >= _surfaces.size())
            return false;
        name = _surfaces[_surface].name;
        return true;
    }

    int starts = 0;
    int stops = 0;

private:
    std::vector<Surface> _surfaces;
    bool _countKnown = true;
    bool _useSurfaces;
    std::size_t _surface = 0;
    std::size_t _index = 0;
    bool _surfaceStarted = false;
};

// A target that records everything it receives, surface by surface.
class RecordingTarget : public IStlRawTriangleTarget
{
public:
    void StartAddingTriangles(MStlRawTrianglesContext const& c) override
    {
        ++starts;
        context = c;
    }
    bool AddTriangle(MStlRawTriangle const& r, MStlFileTriangle const& f) override
    {
        raw.push_back(r);
        file.push_back(f);
        if (surfaceSizes.empty())
            surfaceSizes.push_back(0);
        ++surfaceSizes.back();
        return true;
    }
    bool AddSurface(std::string const& name) override
    {
        surfaces.push_back(name);
        surfaceSizes.push_back(0);
        return true;
    }
    void StopAddingTriangles() override { ++stops; }

    int starts = 0;
    int stops = 0;
    MStlRawTrianglesContext context;
    std::vector<MStlRawTriangle> raw;
    std::vector<MStlFileTriangle> file;
    std::vector<std::string> surfaces;
    std::vector<std::size_t> surfaceSizes;
};

inline MStlRawTriangle Triangle(std::array<long, 9> const& c)
{
    MStlRawTriangle t;
    for (int i = 0; i < 3; ++i)
        t.corners[i].Set(c[3 * i], c[3 * i + 1], c[3 * i + 2]);
    return t;
}

// The twelve outward triangles of an axis-parallel cube of edge size at origin (internal units).
inline std::vector<MStlRawTriangle> Cube(long x, long y, long z, long size)
{
    long const X = x + size, Y = y + size, Z = z + size;
    long const v[8][3] = {{x, y, z}, {X, y, z}, {X, Y, z}, {x, Y, z},
                          {x, y, Z}, {X, y, Z}, {X, Y, Z}, {x, Y, Z}};
    int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<MStlRawTriangle> out;
    for (auto const& t : f)
        out.push_back(Triangle({v[t[0]][0], v[t[0]][1], v[t[0]][2], v[t[1]][0], v[t[1]][1], v[t[1]][2],
                                v[t[2]][0], v[t[2]][1], v[t[2]][2]}));
    return out;
}

// A folder of its own for one test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::mt19937 random(static_cast<unsigned>(
            std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        _path = std::filesystem::temp_directory_path() /
                ("trev-stl-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() { std::filesystem::remove_all(_path); }
    std::string File(std::string const& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

inline std::string Fixture(std::string const& name)
{
    return std::string(TREV_TESTDATA_DIR) + "/stl/" + name;
}

inline std::string ReadAll(std::string const& path) { return TrevTest::ReadBytes(path); }
inline void WriteAll(std::string const& path, std::string const& bytes) { TrevTest::WriteBytes(path, bytes); }

// What admesh reports of a file (the "Original" column).
struct AdmeshFigures
{
    bool ran = false;
    long facets = -1;
    long disconnectedFacets = -1;
    long parts = -1;
    long openEdges = -1; // facet edges without a partner (the disconnected-edge rows, weighted)
    double volume = 0;
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
};

AdmeshFigures RunAdmesh(std::string const& path);

// Checks what admesh found in a file against the triangles read from it (internal units of 1/10000 mm):
// facet count, signed volume, disconnected facets, edges without a partner (undirected corner pairs
// used by one triangle only) and extents (corners are rounded to the internal grid, so at most half a
// step off admesh's floats).
void ExpectAdmeshFigures(std::vector<MStlRawTriangle> const& triangles, AdmeshFigures const& figures);

// Prints a case as a short name (letters, digits and underscores) so that test names stay stable.
inline void PrintCaseName(std::ostream* os, std::string const& text)
{
    std::string name;
    for (char c : text)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    *os << name;
}

} // namespace StlTest
