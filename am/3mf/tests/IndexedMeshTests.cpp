// A package's mesh is built from its own vertex numbers: the mesh equals the one that entering the
// triangles one by one with their corners' coordinates gives (equal coordinates one point, triangles
// whose corners meet left out, the same order of points and triangles), and a damaged mesh still fails
// the read with its message, also when the damage lies many triangles in.

#include "ThreeMFTestSupport.h"
#include "common/shared/MInternalUnits.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"
#include "triangles/io/MStlRawTriangle.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

using namespace ThreeMFTest;

namespace
{

// Writes a listed mesh into a package, reads it back and compares it with a reference mesh made
// from the same texts. Rows() gives the meshes, WriteListedPackage has make_package.py pack one,
// and ByCoordinates enters the same triangles by their corners' coordinates. Figures reduces both
// meshes to plain numbers in list order, so a changed order of points or triangles fails as well.
// Rows with a message are checked for the error alone and never reach the reference.
struct ListedMesh
{
    std::vector<std::array<std::string, 3>> vertices; // millimetre texts
    std::vector<std::array<std::string, 3>> triangles; // index texts
};

struct IndexedRow
{
    // Also names the row's two scratch files and goes unquoted into a command line, so it must be
    // unique among the rows and free of spaces.
    std::string what;
    ListedMesh mesh;
    std::string message; // empty: the read succeeds
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IndexedRow; without it the row would be printed as raw bytes.
void PrintTo(IndexedRow const& row, std::ostream* os)
{
    *os << row.what;
}

std::string Text(double value)
{
    char buffer[32];
    // The package and the reference both start from this text, so the rounding of sine and cosine
    // cannot make them differ.
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    return buffer;
}

// A closed torus of n x m quads (R 30 mm, r 10 mm), its vertices listed in a shuffled order, with a
// triangle of a repeated vertex after every 997th.
ListedMesh Torus(int n, int m)
{
    ListedMesh mesh;
    // Maps the grid position i * m + j to the vertex's place in the list, both where the vertex is
    // stored and where a triangle names it.
    std::vector<std::size_t> order(static_cast<std::size_t>(n * m));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    mesh.vertices.resize(order.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            // u runs around the ring and v around the tube: i = j = 0 gives r = 40 and the point
            // (40, 0, 0), while j = m / 2 gives r = 20, the inner side.
            double const u = 6.283185307179586 * i / n, v = 6.283185307179586 * j / m;
            double const r = 30.0 + 10.0 * std::cos(v);
            mesh.vertices[order[static_cast<std::size_t>(i * m + j)]] = {Text(r * std::cos(u)), Text(r * std::sin(u)),
                                                                         Text(10.0 * std::sin(v))};
        }
    // The remainders close the surface: with n = 200, at(200, j) names the same vertex as at(0,
    // j).
    auto at = [&](int i, int j) { return std::to_string(order[static_cast<std::size_t>((i % n) * m + j % m)]); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            // The size grows by two between checks, so it steps over 997 and first matches at
            // 1994. The extra triangle then makes it odd, and 2991 is met next.
            if (mesh.triangles.size() % 997 == 0)
                mesh.triangles.push_back({at(i, j), at(i, j), at(i + 1, j)});
        }
    return mesh;
}

// Works on a copy, so the torus stays whole for the other rows. The access is unchecked: triangle
// must be below the number of triangles.
ListedMesh Damaged(ListedMesh mesh, std::size_t triangle, std::string const& index)
{
    mesh.triangles[triangle][1] = index;
    return mesh;
}

std::vector<IndexedRow> Rows()
{
    ListedMesh const tetra{{{"0", "0", "0"}, {"10", "0", "0"}, {"0", "10", "0"}, {"0", "0", "10"}},
                           {{"0", "2", "1"}, {"0", "1", "3"}, {"0", "3", "2"}, {"1", "2", "3"}}};
    ListedMesh duplicates = tetra;
    duplicates.vertices.push_back({"10", "0", "0"});
    duplicates.vertices.push_back({"10.00000", "0.0", "0"});
    // Vertices 4 and 5 equal vertex 1, so these two repeat the corners of the triangles 1 2 3 and
    // 0 1 3 under other numbers.
    duplicates.triangles.push_back({"4", "2", "3"});
    duplicates.triangles.push_back({"5", "3", "0"});
    ListedMesh rounding = tetra;
    // Both round to the internal unit of the second vertex: one point, and a triangle of them left out.
    rounding.vertices.push_back({"10.00001", "0", "0"});
    rounding.vertices.push_back({"9.99999", "0.00001", "0"});
    rounding.triangles.push_back({"4", "5", "3"});
    rounding.triangles.push_back({"4", "2", "3"});
    ListedMesh degenerate = tetra;
    degenerate.triangles.insert(degenerate.triangles.begin() + 1, {"1", "1", "2"});
    degenerate.triangles.push_back({"3", "3", "3"});
    // No triangle names vertices 0 and 2. The reference enters corners only, so the read mesh must
    // hold three points, not five.
    ListedMesh unused{{{"5", "5", "5"}, {"0", "0", "0"}, {"6", "6", "6"}, {"10", "0", "0"}, {"0", "10", "0"}},
                      {{"1", "3", "4"}}};
    ListedMesh const torus = Torus(200, 100);
    // The torus has 200 * 100 = 20000 vertices, numbered from 0, so this text is the first index
    // outside.
    std::string const count = std::to_string(torus.vertices.size());
    return {
        {"Tetrahedron", tetra, ""},
        {"EqualVerticesShareAPoint", duplicates, ""},
        {"VerticesRoundingTogether", rounding, ""},
        {"DegenerateTrianglesLeftOut", degenerate, ""},
        {"UnusedVertices", unused, ""},
        {"ShuffledTorus", torus, ""},
        {"IndexOutsideLateInTheMesh", Damaged(torus, 30000, count), "lies outside its " + count + " vertices"},
        {"IndexNoNumberLateInTheMesh", Damaged(torus, 30000, "x7"), "is not a number"},
        {"NegativeIndexLateInTheMesh", Damaged(torus, 39000, "-1"), "lies outside its"},
    };
}

std::string WriteListedPackage(IndexedRow const& row)
{
    std::string const list = TrevTest::ScratchPath(row.what + ".txt");
    {
        // The stream closes at the end of this block, so the list is fully written before the tool
        // reads it.
        std::ofstream out(list);
        for (auto const& v : row.mesh.vertices)
            out << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
        for (auto const& t : row.mesh.triangles)
            out << "t " << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
    }
    std::string const path = TrevTest::ScratchPath(row.what + ".3mf");
    auto const made = TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + THREEMF_TEST_DIR "/make_package.py listed=" +
                                        list + " " + path);
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

struct MeshFigures
{
    std::vector<std::array<long, 4>> points; // coordinates and triangle count, in list order
    std::vector<std::array<long, 9>> triangles;
    bool operator==(MeshFigures const&) const = default;
};

MeshFigures Figures(MStlBase const& mesh)
{
    MeshFigures figures;
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        figures.points.push_back({node->element.GetX(), node->element.GetY(), node->element.GetZ(),
                                  static_cast<long>(node->element.GetNumTriangles())});
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        std::array<long, 9> corners{};
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a)
                corners[3 * i + a] = node->element.GetPoint(i)->Get(a);
        figures.triangles.push_back(corners);
    });
    return figures;
}

// The mesh that entering the triangles one by one with their corners' coordinates gives.
MeshFigures ByCoordinates(ListedMesh const& listed)
{
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::vector<MMPoint3dIntegerTypes<long>> vertices;
    for (auto const& v : listed.vertices)
        vertices.emplace_back(std::llround(std::strtod(v[0].c_str(), nullptr) * perMm),
                              std::llround(std::strtod(v[1].c_str(), nullptr) * perMm),
                              std::llround(std::strtod(v[2].c_str(), nullptr) * perMm));
    MStlBase mesh;
    MStlRawTriangleTargetStlBase target(&mesh);
    MStlRawTrianglesContext context;
    context.withColors = false;
    target.StartAddingTriangles(context);
    for (auto const& t : listed.triangles)
    {
        MStlRawTriangle raw;
        // Only for undamaged rows: stoul throws on "x7", and an index of 20000 would reach past
        // the vertices.
        for (int k = 0; k < 3; ++k)
            raw.corners[k] = vertices[std::stoul(t[static_cast<std::size_t>(k)])];
        if (!raw.IsCollapsed())
            target.AddTriangle(raw, MStlFileTriangle());
    }
    target.StopAddingTriangles();
    return Figures(mesh);
}

class IndexedMesh : public ::testing::TestWithParam<IndexedRow>
{
};

} // namespace

TEST_P(IndexedMesh, EqualsTheMeshOfTheCornersOrFailsWithItsMessage)
{
    IndexedRow const& row = GetParam();
    ReadResult const read = ReadMeshes(WriteListedPackage(row));
    if (!row.message.empty())
    {
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.meshes.empty());
        ASSERT_FALSE(read.errors.empty());
        EXPECT_NE(read.errors.front().find(row.message), std::string::npos) << read.errors.front();
        return;
    }
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(1u, read.meshes.size());
    MeshFigures const expected = ByCoordinates(row.mesh);
    MeshFigures const got = Figures(*read.meshes.front());
    // The counts come first because a failure prints both numbers; the comparisons of the lists
    // below tell only that they differ.
    EXPECT_EQ(expected.points.size(), got.points.size());
    EXPECT_EQ(expected.triangles.size(), got.triangles.size());
    EXPECT_TRUE(expected.points == got.points);
    EXPECT_TRUE(expected.triangles == got.triangles);
}

INSTANTIATE_TEST_SUITE_P(Packages, IndexedMesh, ::testing::ValuesIn(Rows()), TrevTest::RowName{});
