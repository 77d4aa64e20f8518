#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <string>
#include <vector>

// Helpers of the primitive tests: outside checks through admesh, openscad and python3, and the mesh
// facts the tests assert.
namespace PrimitiveTest
{

// What admesh reports of a file in its default (checking and fixing) run.
struct AdmeshReport
{
    bool ran = false;
    double min[3] = {}, max[3] = {};
    unsigned long facets = 0;
    unsigned long disconnectedFacets = 0; // "Total disconnected facets", original column
    unsigned long parts = 0;
    unsigned long backwardsEdges = 0;
    unsigned long normalsFixed = 0;
    double volume = 0.0;
};

bool HaveTool(char const* name);
std::string Run(std::string const& command);
AdmeshReport RunAdmesh(std::string const& path);
// The surface area of an STL file (ASCII or binary), summed by python3; negative when it cannot run.
double StlArea(std::string const& path);
// A path in the test binary's scratch folder.
std::string ScratchPath(std::string const& name);
// Writes the mesh as a binary millimetre STL; false on failure.
bool WriteBinaryStl(MStlBase const& mesh, std::string const& path);

// Names of the surfaces of the main feature in order, and their triangle counts.
std::vector<std::string> SurfaceNames(MStlBase const& mesh);
std::vector<unsigned long> SurfaceTriangleCounts(MStlBase const& mesh);
unsigned long CountPoints(MStlBase& mesh);
// Whether every directed edge is matched by exactly one reversed edge (closed and consistently oriented).
bool IsClosedAndConsistent(MStlBase const& mesh);
// Signed volume in cubic millimetres from the triangles (positive for outward normals).
double SignedVolumeMm3(MStlBase const& mesh);
// Shoelace area of a polygon (positive counterclockwise).
double ShoelaceArea(std::vector<std::pair<double, double>> const& ring);

} // namespace PrimitiveTest
