#pragma once
// The openscad parts the operator's whole runs print on the 200 mm platform.

#include "BuildProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace BuildProcessingTest
{
/// The mesh of an STL file, read into the build's database, placed as one instance.
inline TrevAM::PartInstance* AddStlPart(Build& build, std::string const& path, std::string const& name)
{
    MStlBase* mesh = build.database.AddStl();
    EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, path)) << path;
    mesh->GetProperties().SetIsSupposedSolid(true);
    TrevAM::PartInstance* instance = build.platform->AddPartInstance(mesh);
    instance->SetName(name);
    return instance;
}

struct FixtureRow
{
    char const* name;
    char const* scad;
    double height; // millimetres
};

inline FixtureRow const kOpenScadParts[] = {
    {"cube", "translate([90, 90, 0]) cube(20);\n", 20.0},
    {"bracket",
     "translate([70, 80, 0]) difference() {\n"
     "  union() { cube([40, 30, 4]); cube([40, 4, 25]); }\n"
     "  for (x = [10, 30]) translate([x, 17, -1]) cylinder(d = 5, h = 10, $fn = 32);\n"
     "  translate([20, -1, 16]) rotate([-90, 0, 0]) cylinder(d = 6, h = 10, $fn = 32);\n"
     "}\n",
     25.0},
};

class OperateOpenScadPart : public ::testing::TestWithParam<FixtureRow>
{
};
} // namespace BuildProcessingTest
