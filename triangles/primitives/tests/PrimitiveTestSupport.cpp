/*
 * Turns test-support calls and mesh traversals into plain figures that the tests can compare. The
 * outside checks work on files: a mesh is written to a scratch path, then admesh or a small
 * python3 script reads it and the printed text is parsed. The other helpers walk the mesh in
 * memory, surface by surface. Failures come back as values, such as ran = false or a negative
 * area, and the caller has to check them.
 */
#include "PrimitiveTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <utility>
#include "testsupport/Admesh.h"
#include "testsupport/Command.h"

namespace PrimitiveTest
{

bool HaveTool(char const* name)
{
    return TrevTest::HaveTool(name);
}

std::string Run(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

namespace
{
// A negative figure becomes the largest unsigned long, so that a comparison with an expected 0
// fails instead of passing.
unsigned long Number(long figure)
{
    return figure < 0 ? ~0UL : static_cast<unsigned long>(figure);
}
} // namespace

AdmeshReport RunAdmesh(std::string const& path)
{
    AdmeshReport r;
    std::string out;
    TrevTest::RunAdmesh(path, &out);
    TrevTest::AdmeshReport const report = TrevTest::ParseAdmeshReport(out);
    // Without extents the output is not taken as a report; ran stays false and the other fields
    // keep their zeros, which mean nothing then.
    if (!report.hasExtents)
        return r;
    for (int a = 0; a < 3; ++a)
    {
        r.min[a] = report.min[a];
        r.max[a] = report.max[a];
    }
    r.facets = Number(report.facets);
    r.disconnectedFacets = Number(report.disconnectedFacets);
    r.parts = Number(report.parts);
    r.backwardsEdges = Number(report.backwardsEdges);
    r.normalsFixed = Number(report.normalsFixed);
    if (report.hasVolume)
        r.volume = report.volume;
    r.ran = true;
    return r;
}

double StlArea(std::string const& path)
{
    // The word solid alone does not prove an ASCII file, since a binary header may begin with it,
    // so facet must also appear early. The binary branch reads the count at byte 80 and then
    // records of 50 bytes: floats 0 to 2 are the normal, 3 to 11 the corners.
    static char const* const script =
        "import struct,sys,math\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "def area(t):\n"
        "  a,b,c=t;u=[b[i]-a[i] for i in range(3)];v=[c[i]-a[i] for i in range(3)]\n"
        "  x=u[1]*v[2]-u[2]*v[1];y=u[2]*v[0]-u[0]*v[2];z=u[0]*v[1]-u[1]*v[0]\n"
        "  return 0.5*math.sqrt(x*x+y*y+z*z)\n"
        "s=0.0\n"
        "if d[:5]==b'solid' and b'facet' in d[:400]:\n"
        "  vs=[tuple(map(float,l.split()[1:4])) for l in d.decode().splitlines() if "
        "l.strip().startswith('vertex')]\n"
        "  s=sum(area(vs[i:i+3]) for i in range(0,len(vs),3))\n"
        "else:\n"
        "  n=struct.unpack('<I',d[80:84])[0]\n"
        "  for i in range(n):\n"
        "    f=struct.unpack('<12f',d[84+50*i:84+50*i+48]);s+=area([f[3:6],f[6:9],f[9:12]])\n"
        "print(repr(s))\n";
    // One script per file: tests of this binary run as parallel processes.
    std::string const scriptPath = path + ".area.py";
    if (FILE* f = std::fopen(scriptPath.c_str(), "w"))
    {
        std::fputs(script, f);
        std::fclose(f);
    }
    std::string const out = Run(std::string(TREV_PYTHON3) + " '" + scriptPath + "' '" + path + "' 2>&1");
    // Error text is merged into the output, so a failed run normally yields something stod cannot
    // parse, which ends as -1.
    try
    {
        return std::stod(out);
    }
    catch (...)
    {
        return -1.0;
    }
}

std::string ScratchPath(std::string const& name)
{
    char const* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp/") + "/primitives_" + name;
}

bool WriteBinaryStl(MStlBase const& mesh, std::string const& path)
{
    return TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&mesh, path);
}

std::vector<std::string> SurfaceNames(MStlBase const& mesh)
{
    std::vector<std::string> names;
    for (unsigned long i = 0; i < mesh.GetNumSurfaces(); ++i)
    {
        char const* name = mesh.GetSurface(i)->GetName();
        // A std::string must not be built from a null pointer, so an unnamed surface gives an
        // empty name and the indices stay aligned with SurfaceTriangleCounts.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

std::vector<unsigned long> SurfaceTriangleCounts(MStlBase const& mesh)
{
    std::vector<unsigned long> counts;
    for (unsigned long i = 0; i < mesh.GetNumSurfaces(); ++i)
        counts.push_back(mesh.GetSurface(i)->GetNumTriangles());
    return counts;
}

unsigned long CountPoints(MStlBase& mesh)
{
    return mesh.GetPointList().GetNumberOfPoints();
}

namespace
{
template <class F> void ForEachTriangle(MStlBase const& mesh, F f)
{
    for (unsigned long s = 0; s < mesh.GetNumSurfaces(); ++s)
        for (auto* e = mesh.GetSurface(s)->GetBeginTriangle(); e != nullptr; e = e->next)
            f(e->element);
}
} // namespace

bool IsClosedAndConsistent(MStlBase const& mesh)
{
    // Edges are keyed by point address, so triangles must share their point objects; two points at
    // the same place count as different and leave the mesh open. A box of 12 triangles gives 36
    // directed edges in 18 opposite pairs.
    std::map<std::pair<MStlPoint const*, MStlPoint const*>, int> edges;
    bool ok = true;
    ForEachTriangle(mesh, [&](MStlTriangle const& t) {
        for (int i = 0; i < 3; ++i)
            if (++edges[{t.GetPoint(i), t.GetPoint((i + 1) % 3)}] > 1)
                ok = false;
    });
    for (auto const& [edge, count] : edges)
        if (edges.count({edge.second, edge.first}) == 0)
            ok = false;
    // An empty mesh has no unmatched edge, yet it does not count as closed.
    return ok && !edges.empty();
}

double SignedVolumeMm3(MStlBase const& mesh)
{
    double const k = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    double v = 0.0;
    ForEachTriangle(mesh, [&](MStlTriangle const& t) {
        MMPoint3d<double> a, b, c;
        t.GetPoint(0)->Get(a);
        t.GetPoint(1)->Get(b);
        t.GetPoint(2)->Get(c);
        // Adds the signed tetrahedron from the origin to each triangle. The sum is independent of
        // the origin's place only for a closed mesh.
        v += a.Dot(b.Cross(c)) / 6.0;
    });
    return v / (k * k * k);
}

double ShoelaceArea(std::vector<std::pair<double, double>> const& ring)
{
    double a = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i)
    {
        auto const& p = ring[i];
        // The last point joins back to the first, so the ring must not repeat its start.
        auto const& q = ring[(i + 1) % ring.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return a / 2.0;
}

} // namespace PrimitiveTest
