// Writes the exact outcome of the repair and stitch roads on fixed meshes, one file per case, so that two
// builds can be compared byte for byte (`cmp`, `sha256sum`): counts, every shell's triangle count, surface
// and volume as hexadecimal floats and open edges, the super-shell map, the bad-edge contours, and each
// triangle's shell, corners and normal in mesh order. Usage: TrevSDK.Triangles.Fixing.RepairDump <folder>

#include "BenchMeshes.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using IO = TrevSDK::Triangles::IO::MStlBaseFileUtilities;
using Fix = MStlBaseOperatorFixNormals;

// Owns one output file and writes to it with printf formats. Check Ok() before the first write,
// because the call operator hands the stream to fprintf as it is. The helpers take it by
// reference, since the destructor closes the file.
class Out
{
public:
    explicit Out(std::string const& path) : _file(std::fopen(path.c_str(), "w"))
    {
        // A buffer of 1 << 20 = 1048576 bytes keeps the many short triangle lines from each
        // causing a write. setvbuf has to come before any other operation on the stream.
        if (_file != nullptr)
            std::setvbuf(_file, nullptr, _IOFBF, 1 << 20);
    }
    ~Out()
    {
        if (_file != nullptr)
            std::fclose(_file);
    }
    bool Ok() const { return _file != nullptr; }
    template <class... A> void operator()(char const* format, A... a) { std::fprintf(_file, format, a...); }

private:
    std::FILE* _file;
};

// Writes one line for each contour, with its points in walking order. A null border still gives a
// line, so its absence shows up in a comparison.
void DumpContours(Out& out, char const* what, MStlSurfaceBorder* border)
{
    if (border == nullptr)
    {
        out("%s none\n", what);
        return;
    }
    out("%s contours %lu edges %lu\n", what, border->GetNumContours(), border->GetNumEdges());
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        out("contour closed %d points %lu:", c->IsClosed() ? 1 : 0, c->GetNumPoints());
        auto* b = c->GetFirstPoint();
        // The point count ends the walk even if the links of a closed contour lead back to its
        // start; the null test ends it if the links run out sooner.
        for (unsigned long k = 0; k < c->GetNumPoints() && b != nullptr; ++k, b = b->GetNext())
            out(" %ld,%ld,%ld", b->GetStlPoint()->GetX(), b->GetStlPoint()->GetY(), b->GetStlPoint()->GetZ());
        out("\n");
    }
}

// Writes the mesh's present state and is called last in each case. Shells and triangles are
// written in the order the mesh hands them out, so a change of order counts as a difference too.
void DumpMesh(Out& out, MStlBase& mesh)
{
    out("triangles %lu\n", mesh.GetNumTriangles());
    MStlShellManager* manager = MStlShellManager::GetDependency(&mesh, true);
    std::vector<MMShell*> shells;
    manager->GetShells(shells);
    out("shells %zu\n", shells.size());
    for (MMShell* s : shells)
    {
        // The %a format writes every bit of a double, for example 0.5 as 0x1p-1, so a difference
        // in the last bit is visible where rounded decimals could hide it. The casts make the
        // integers fit %llu whatever their own type is.
        out("shell %llu count %llu surface %a volume %a open %llu\n",
            static_cast<unsigned long long>(s->GetIndex()),
            static_cast<unsigned long long>(s->GetNumberTriangles()), s->GetSurface(), s->GetVolume(),
            static_cast<unsigned long long>(s->GetNumOpenEdges()));
        // The set is ordered by point address: listed by coordinates instead.
        std::vector<std::array<long, 6>> open;
        for (auto const& e : s->GetOpenEdges())
            open.push_back({e.first->GetX(), e.first->GetY(), e.first->GetZ(), e.second->GetX(),
                            e.second->GetY(), e.second->GetZ()});
        // Arrays compare element by element: the first point's x, y and z, then the second's.
        // Equal entries print the same text, so their order among themselves does not matter.
        std::sort(open.begin(), open.end());
        for (auto const& e : open)
            out(" open %ld,%ld,%ld %ld,%ld,%ld\n", e[0], e[1], e[2], e[3], e[4], e[5]);
    }
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        MMShell* s = manager->GetShell(&t);
        float const* n = t.GetNormal();
        // A triangle without a shell is written as -1, which keeps the number of columns the same
        // on each line.
        out("t %lld", s != nullptr ? static_cast<long long>(s->GetIndex()) : -1LL);
        for (int k = 0; k < 3; ++k)
            out(" %ld,%ld,%ld", t.GetPoint(k)->GetX(), t.GetPoint(k)->GetY(), t.GetPoint(k)->GetZ());
        out(" n %a %a %a\n", static_cast<double>(n[0]), static_cast<double>(n[1]), static_cast<double>(n[2]));
    });
    DumpContours(out, "bad edges", mesh.GetBorderBadEdges(true));
}

// Runs one orientation pass with the given modes and records the settings, the flipped count and
// the super-shell map. Call it before DumpMesh(), which then shows what the pass left behind.
unsigned long RunFix(MStlBase& mesh, int modes, bool countOnly, Out& out)
{
    Fix fix;
    fix.SetStl(&mesh);
    fix.AddMode(modes, countOnly);
    fix.SetEdgeTolerances(10, 10, 30.0, 1);
    // Three here, but one in Repair() of the benchmark, so the two do not run with the same
    // settings.
    fix.SetNumberfTrianglesToTest(3);
    fix.Operate(nullptr);
    out("fix modes %d count-only %d flipped %lu\n", modes, countOnly ? 1 : 0,
        fix.GetNumberOfFlippedTriangles());
    out("super shells %zu:", fix.GetSuperShellMap().size());
    for (auto const& [shell, super] : fix.GetSuperShellMap())
        out(" %d>%d", shell, super);
    out("\n");
    return fix.GetNumberOfFlippedTriangles();
}

// Boxes (one inverted, one a cavity, two crossing), a torus with flipped patches and a small cracked torus.
void AddMultiShell(MStlBase& mesh)
{
    auto box = [&](long x0, long y0, long z0, long x1, long y1, long z1, bool inverted) {
        TrevTest::AddOrientedBox(mesh, x0, y0, z0, x1, y1, z1, inverted);
    };
    BenchMeshes::AddTorus(mesh, 200, 100);
    BenchMeshes::FlipPatches(mesh, 0.05, 50, 7);
    // Boxes that are meant to stay apart have gaps along x: this one ends at 2100000 and the next
    // begins at 2200000.
    box(2000000, 0, 0, 2100000, 100000, 100000, true);
    // The outer box has sides of 400000 units. The cavity in it runs from 2300000 to 2500000 in x,
    // which leaves a wall of 100000 units, and the same holds in y and z.
    box(2200000, 0, 0, 2600000, 400000, 400000, false);
    box(2300000, 100000, 100000, 2500000, 300000, 300000, true);  // a right cavity
    box(2310000, 110000, 110000, 2320000, 120000, 120000, false); // a wrong one inside it
    // This box and the next share the cube from 3100000 to 3200000 in x and from 100000 to 200000
    // in y and z, so neither contains the other.
    box(3000000, 0, 0, 3200000, 200000, 200000, false);
    box(3100000, 100000, 100000, 3300000, 300000, 300000, true); // crossing the previous one, inverted
    // Comes after the last box, so that one pass covers the torus, its flipped patches and the
    // boxes.
    mesh.RecalculateNormals(false);
}

// Runs the stitcher once on the mesh and records the settings; an analysing run also writes the
// advised tolerances and three histograms. The tolerances are those of the stitching benchmark.
void Stitch(MStlBase& mesh, MStlSurfaceStitcher::Mode mode, bool analyse, bool complete, Out& out)
{
    MStlSurfaceStitcher stitcher;
    stitcher.SetStl(&mesh);
    stitcher.SetMode(mode, analyse);
    stitcher.SetTolerances(500, 100, 30.0, 4);
    stitcher.SetStitchCompleteStl(complete);
    // Without the complete-mesh setting the stitcher is given the features to work on, here the
    // mesh's main feature.
    if (!complete)
        stitcher.AddFeature(mesh.GetMainFeature());
    stitcher.Operate(nullptr);
    out("stitch mode %d analyse %d complete %d\n", static_cast<int>(mode), analyse ? 1 : 0, complete ? 1 : 0);
    if (analyse)
    {
        // The number of edges with a neighbour counts distinct pooled element addresses, which depends on
        // how the allocator reuses freed blocks: it goes to the console, not into the compared file.
        out("advised %ld %ld\n", stitcher.GetAdvisedStitchTolerance(), stitcher.GetAdvisedStitchTolerance2());
        std::printf("  edges with neighbour %lu\n", stitcher.GetNumberEdgesWithNeighbour());
        // The histogram lines carry no label, so their order is what tells them apart: opposing,
        // non-opposing, same shell.
        std::vector<double> h[3];
        stitcher.GetOpposingEdgeAnalysis(h[0]);
        stitcher.GetNonOpposingEdgeAnalysis(h[1]);
        stitcher.GetSameShellEdgeAnalysis(h[2]);
        for (auto const& v : h)
        {
            out("histogram");
            for (double x : v)
                out(" %a", x);
            out("\n");
        }
    }
    // DumpMesh() writes the normals, so they are brought up to date with the corners as the
    // stitcher left them.
    mesh.RecalculateNormals(true);
}

// The cracked torus with its triangles below z = 0 in a second surface, so that surface borders run
// along the cracks and the stripes between.
void AddCrackedTwoSurfaces(MStlBase& mesh, int n, int m, long lift)
{
    BenchMeshes::AddTorus(mesh, n, m, lift);
    mesh.AddNewSurface();
    // The triangles are collected first and moved afterwards, so that the lists do not change
    // while ForEachTriangle walks them.
    std::vector<DLIST_ELEMENT<MStlTriangle>*> lower;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // One corner below zero is enough: z values of 0, 0 and -50 put a triangle in the second
        // surface, while 0, 0 and 50 leave it where it is.
        if (node->element.GetPoint(0)->GetZ() < 0 || node->element.GetPoint(1)->GetZ() < 0 ||
            node->element.GetPoint(2)->GetZ() < 0)
            lower.push_back(node);
    });
    // The surface added above is taken to be the last one, hence the count minus one as its index.
    MStlSurface* second = mesh.GetSurface(mesh.GetNumSurfaces() - 1);
    for (auto* node : lower)
        mesh.MoveTriangle(node, second);
}

// The name becomes the output file's name with .txt added, so it must be unique; a second case of
// the same name would overwrite the first one's file. The function gets a file that is already
// open.
struct Case
{
    std::string name;
    std::function<void(Out&)> run;
};
} // namespace

// Returns 2 when no folder is given, 1 when at least one output file could not be opened, and 0
// otherwise. The result says nothing about whether two dumps agree; that is left to the comparison
// of the files.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path const folder = argv[1];
    std::filesystem::create_directories(folder);

    // The cases are only stored here and run in the loop at the end. Each builds its own mesh, so
    // none depends on what an earlier one did, and its mesh is released before the next begins.
    std::vector<Case> cases;
    cases.push_back({"flipped_torus", [](Out& out) {
                         MStlBase source;
                         BenchMeshes::AddTorus(source, 1000, 500);
                         BenchMeshes::FlipPatches(source, 0.05, 200, 5);
                         std::string const path = BenchMeshes::ScratchFolder().File("flipped.stl");
                         // The mesh goes through an STL file, so the case covers the mesh as the
                         // reader builds it and not as the generator made it.
                         IO::WriteStlMM(&source, path);
                         MStlBase mesh;
                         IO::ReadStlMM(&mesh, path);
                         // The count-only pass comes before the real one, so the file holds both
                         // counts for the same input.
                         RunFix(mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, true, out);
                         RunFix(mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, false, out);
                         DumpMesh(out, mesh);
                     }});
    struct ModeRow
    {
        char const* name;
        int modes;
        bool countOnly;
    };
    // The numbers in a name stand for the modes joined in that row, so 1_8 is EdgeBased with
    // ShellPositiveVolume. The rows 1_8_count and 1_8 differ only in countOnly, which shows what a
    // count-only run leaves in the mesh. The lambda copies its row, because the list of rows is
    // gone by the time the case runs.
    for (ModeRow const& r :
         {ModeRow{"1", Fix::EdgeBased, false},
          ModeRow{"1_8_count", Fix::EdgeBased | Fix::ShellPositiveVolume, true},
          ModeRow{"1_8", Fix::EdgeBased | Fix::ShellPositiveVolume, false},
          ModeRow{"2", Fix::ShellRaycast, false},
          ModeRow{"1_4", Fix::EdgeBased | Fix::SuperShellRaycast, false},
          ModeRow{"1_32", Fix::EdgeBased | Fix::IntersectingShellGroupsRaycast, false},
          ModeRow{"1_2_4_8",
                  Fix::EdgeBased | Fix::ShellRaycast | Fix::SuperShellRaycast | Fix::ShellPositiveVolume,
                  false},
          ModeRow{"8", Fix::ShellPositiveVolume, false}})
        cases.push_back({std::string("multishell_") + r.name, [r](Out& out) {
                             MStlBase mesh;
                             AddMultiShell(mesh);
                             RunFix(mesh, r.modes, r.countOnly, out);
                             DumpMesh(out, mesh);
                         }});
    cases.push_back({"cracked_whole_mesh", [](Out& out) {
                         MStlBase source;
                         BenchMeshes::AddTorus(source, 1000, 500, 200);
                         std::string const path = BenchMeshes::ScratchFolder().File("cracked.stl");
                         IO::WriteStlMM(&source, path);
                         MStlBase mesh;
                         IO::ReadStlMM(&mesh, path);
                         // Written before stitching, so that the file shows the open contours on
                         // both sides of the step.
                         DumpContours(out, "bad edges before", mesh.GetBorderBadEdges(true));
                         Stitch(mesh, MStlSurfaceStitcher::StitchAll, false, true, out);
                         DumpMesh(out, mesh);
                     }});
    cases.push_back({"cracked_surfaces", [](Out& out) {
                         MStlBase mesh;
                         // This mesh is used as generated, without a file in between, so that the
                         // split into two surfaces is there when the stitcher runs.
                         AddCrackedTwoSurfaces(mesh, 300, 150, 200);
                         Stitch(mesh, MStlSurfaceStitcher::StitchAll, false, false, out);
                         DumpMesh(out, mesh);
                     }});
    cases.push_back({"cracked_analyse_both", [](Out& out) {
                         MStlBase mesh;
                         AddCrackedTwoSurfaces(mesh, 300, 150, 200);
                         // Both runs analyse the same mesh, first by its main feature and then as
                         // a whole, so the second starts from whatever the first left.
                         Stitch(mesh, MStlSurfaceStitcher::StitchAllAnalyseBoth, true, false, out);
                         Stitch(mesh, MStlSurfaceStitcher::StitchAllAnalyseBoth, true, true, out);
                         DumpMesh(out, mesh);
                     }});
    cases.push_back({"cracked_then_fixed", [](Out& out) {
                         MStlBase mesh;
                         BenchMeshes::AddTorus(mesh, 300, 150, 200);
                         BenchMeshes::FlipPatches(mesh, 0.05, 40, 11);
                         // Stitching comes first, so the orientation pass works on the mesh with
                         // its cracks already treated.
                         Stitch(mesh, MStlSurfaceStitcher::StitchAll, false, true, out);
                         RunFix(mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, false, out);
                         DumpMesh(out, mesh);
                     }});
    int failed = 0;
    for (Case const& c : cases)
    {
        // The file belongs to this round of the loop: it is flushed and closed before the next
        // case opens its own.
        Out out((folder / (c.name + ".txt")).string());
        if (!out.Ok())
        {
            // A file that cannot be opened costs only its own case; the others still run, and the
            // exit code reports it.
            std::fprintf(stderr, "cannot write %s\n", c.name.c_str());
            ++failed;
            continue;
        }
        c.run(out);
        std::printf("%s\n", c.name.c_str());
    }
    return failed == 0 ? 0 : 1;
}
