#pragma once
// Small meshes and drains shared by the tests of the mesh rendering geometry.

#include "rendering/utilities/VertexSource.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TrevTrianglesRenderingTest
{

/// One pass of the source in chunks of `capacity` vertices: the vertices and the count of every call.
template <class V> struct Drained
{
    std::vector<V> vertices;
    std::vector<std::uint64_t> calls;
};

template <class V> Drained<V> Drain(TrevSDK::Rendering::IVertexSource& source, unsigned long capacity = 65532)
{
    Drained<V> result;
    std::vector<V> buffer(capacity == 0 ? 1 : capacity);
    source.PrepareForExtraction();
    for (int guard = 0; guard < 100000000; ++guard)
    {
        std::uint64_t const n = source.ExtractVertices(buffer.data(), capacity);
        result.calls.push_back(n);
        if (n == 0)
            break;
        result.vertices.insert(result.vertices.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
    }
    source.CleanUpAfterExtraction();
    return result;
}

/// A closed box mesh of side `side` internal units at the origin (8 points, 12 triangles).
inline std::unique_ptr<MStlBase> MakeBox(long side = 10000, bool open = false)
{
    auto mesh = std::make_unique<MStlBase>();
    TrevTest::AddBox(*mesh, 0, 0, 0, side, side, side, open);
    mesh->UpdateExtremes(true);
    return mesh;
}

/// A mesh read from a millimetre STL file.
inline std::unique_ptr<MStlBase> ReadStl(std::string const& path)
{
    auto mesh = std::make_unique<MStlBase>();
    EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path)) << path;
    mesh->UpdateExtremes(true);
    return mesh;
}

inline std::string Fixture(std::string const& name)
{
    return std::string(TrevTestDataDir()) + "/stl/" + name;
}

} // namespace TrevTrianglesRenderingTest
