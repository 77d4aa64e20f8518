// Long vertex and triangle lists are made into numbers on worker threads while they are parsed; the
// meshes, results and messages must be those of a read on one thread, also for packages damaged deep
// inside the lists.

#include "MaterialsTestSupport.h"
#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace ThreeMFTest;
using TrevSDK::Common::Threads::Manager;

namespace
{

// The points in list order, then each triangle's corners (by list position) and colour.
std::string Fingerprint(MStlBase& mesh)
{
    std::string out;
    std::map<MStlPoint const*, std::size_t> index;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        index.emplace(&*it, index.size());
        out += std::to_string(it->GetX()) + ' ' + std::to_string(it->GetY()) + ' ' +
               std::to_string(it->GetZ()) + ';';
    }
    for (MStlTriangle const* triangle : Triangles(mesh))
    {
        for (int k = 0; k < 3; ++k)
            out += std::to_string(index.at(triangle->GetPoint(k))) + ' ';
        out += triangle->ColorIsDefined() ? std::to_string(triangle->GetRGB()) + ';' : std::string("-;");
    }
    return out;
}

struct Outcome
{
    bool ok;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> meshes;
};

Outcome Read(std::string const& path, bool threads)
{
    unsigned long const maximum = Manager::GetMaximumNumberOfThreads();
    Manager::SetThreadMode(threads);
    ReadResult read = ReadMeshes(path);
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(maximum);
    Outcome outcome{read.ok, read.errors, read.warnings, {}};
    for (auto const& mesh : read.meshes)
        outcome.meshes.push_back(Fingerprint(*mesh));
    return outcome;
}

// Rewrites the model part of `from` into `to` with the python3 expression `edit` of its bytes `m`
// (`at(tag, fraction)`: where the first element `tag` at that fraction of the part begins).
void Damage(std::string const& from, std::string const& to, std::string const& edit)
{
    std::string const script = R"(import sys, zipfile
source = zipfile.ZipFile(sys.argv[1])
m = source.read('3D/3dmodel.model')
def at(tag, fraction):
    return m.index(b'<' + tag + b' ', int(len(m) * fraction))
def element(tag, fraction):
    start = at(tag, fraction)
    return start, m.index(b'>', start) + 1
m = )" + edit + R"(
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as out:
    for info in source.infolist():
        out.writestr(info.filename, m if info.filename == '3D/3dmodel.model' else source.read(info.filename))
)";
    auto const made = RunPython(script, from + " " + to);
    ASSERT_EQ(made.status, 0) << made.output;
}

} // namespace

TEST(ThreadedMeshRead, LongListsReadAsOnOneThread)
{
    struct Case
    {
        char const* name;
        char const* edit; ///< python3 expression of the damaged part
    };
    // The vertices take up about the first 45 % of the part, the triangles the rest.
    Case const cases[] = {
        {"as written", "m"},
        {"with blanks between the elements", "m.replace(b'><', b'>\\n  <')"},
        {"a bad number",
         "m[:at(b'vertex', 0.3)] + b'<vertex x=\"1.2.3\" y=\"0\" z=\"0\"/>' + m[at(b'vertex', 0.3):]"},
        {"a coordinate out of range",
         "m[:at(b'vertex', 0.2)] + b'<vertex x=\"1e30\" y=\"0\" z=\"0\"/>' + m[at(b'vertex', 0.2):]"},
        {"a vertex without z",
         "m[:at(b'vertex', 0.25)] + b'<vertex x=\"1\" y=\"2\"/>' + m[at(b'vertex', 0.25):]"},
        {"an index out of range", "m[:at(b'triangle', 0.8)] + b'<triangle v1=\"0\" v2=\"1\" v3=\"48000\"/>' "
                                  "+ m[at(b'triangle', 0.8):]"},
        {"a negative index",
         "m[:at(b'triangle', 0.6)] + b'<triangle v1=\"-1\" v2=\"1\" v3=\"2\"/>' + m[at(b'triangle', 0.6):]"},
        {"a bad index",
         "m[:at(b'triangle', 0.7)] + b'<triangle v1=\"1\" v2=\"x\" v3=\"2\"/>' + m[at(b'triangle', 0.7):]"},
        {"corners that meet",
         "m[:at(b'triangle', 0.7)] + b'<triangle v1=\"5\" v2=\"5\" v3=\"2\"/>' + m[at(b'triangle', 0.7):]"},
        {"a stray element", "m[:at(b'vertex', 0.3)] + b'<stray a=\"1\"/>' + m[at(b'vertex', 0.3):]"},
        {"a triangle among the vertices",
         "m[:at(b'vertex', 0.3)] + b'<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>' + m[at(b'vertex', 0.3):]"},
        {"a vertex with a child", "m[:at(b'vertex', 0.3)] + b'<vertex x=\"1\" y=\"2\" z=\"3\"><c/></vertex>' "
                                  "+ m[at(b'vertex', 0.3):]"},
        {"bad UTF-8", "m[:at(b'triangle', 0.7)] + b'<triangle v1=\"\\xff\"/>' + m[at(b'triangle', 0.7):]"},
        {"truncated in the triangles", "m[:at(b'triangle', 0.75) + 9]"},
    };
    auto mesh = RowOfBoxes(6000, true);
    std::string const written = TrevTest::ScratchPath("threaded-read.3mf");
    ASSERT_TRUE(WriteMeshes(written, {mesh.get()}));
    std::string const damaged = TrevTest::ScratchPath("threaded-read-damaged.3mf");
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Damage(written, damaged, c.edit);
        Outcome const one = Read(damaged, false);
        Outcome const several = Read(damaged, true);
        ASSERT_NO_FATAL_FAILURE(ExpectSameRead(several, one));
        if (std::string(c.name) == "as written")
        {
            ASSERT_TRUE(one.ok);
            ASSERT_EQ(one.meshes.size(), 1u);
            EXPECT_EQ(one.meshes.front(), Fingerprint(*mesh));
        }
    }
}
