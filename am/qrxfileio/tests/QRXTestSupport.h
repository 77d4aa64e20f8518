/*
 * Builds in memory a project that tests can save, load and compare, and supplies the paths and
 * command start they need. MakeProject adds the unique parts first, since the platforms' instances
 * refer to them, and then the platforms and a group. The meshes come from STL files in the test
 * data folder. A failed read is recorded by EXPECT_TRUE without stopping, so the rest of the
 * project is still filled in.
 */
#pragma once

// A small project for the QRX file tests: two platforms with moved and rotated instances, groups, a
// machine, properties with an embedded file, a slice stack and a pending transformation.

#include "am/common/objects/IDCard.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/BoxMesh.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QRXTest
{

inline std::string Stl(char const* name)
{
    return std::string(TrevTestDataDir()) + "/stl/" + name;
}

// The text ends without a space, so a caller that adds arguments has to start them with one.
inline std::string Script()
{
    return std::string(TrevTestPython3()) + " " + TREV_QRX_TEST_DIR + "/scripts/damage_qrx.py";
}

/// Fills `database` with the project described above.
inline void MakeProject(TrevAM::Database& database)
{
    auto bracket = database.AddUniquePart();
    EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(bracket->GetStl(),
                                                                         Stl("openscad_example002_ascii.stl")));
    bracket->SetName("Bracket");
    bracket->GetQRXProperties()->SetProperty<std::string>("Profile", "PLA fine");
    bracket->GetQRXProperties()->SetProperty<double>("Nozzle", 0.4);
    TrevAM::FileContent content;
    content.SetFileName("notes.txt");
    // Twelve Base64 characters stand for nine bytes, so the text needs no padding.
    content.SetContentBase64("aGVsbG8gcXJ4"); // "hello qrx"
    bracket->GetQRXProperties()->SetProperty("Notes", content);

    auto cube = database.AddUniquePart();
    EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(cube->GetStl(), Stl("cube_ascii.stl")));
    cube->SetName("Cube");
    MMTransformMatrix pending;
    pending.MakeIdentity();
    // Read row by row, the 50000 ends the third row, the z shift. At 10000 units per mm that is 5
    // mm.
    double const lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 50000, 0, 0, 0, 1};
    pending.MakeFromDouble16(lift);
    cube->SetTransformation(pending);

    auto layers = database.AddUniquePart();
    // Takes the mesh away, so this part carries its geometry as slices alone.
    layers->SetStl(nullptr, false);
    layers->InitSliceStack();
    layers->GetSliceStack()->SetSliceThickness(2000);
    // The heights are multiples of the 2000 unit thickness: 0.2, 0.4 and 0.6 mm. The result is
    // dropped; the call is made for its effect on the stack.
    for (long z : {2000L, 4000L, 6000L})
        layers->GetSliceStack()->GetSliceAtPosition(z, true);
    layers->SetName("Layers");

    auto first = database.AddPlatform();
    first->SetName("First");
    first->InitMachine(nullptr);
    first->GetQRXProperties()->SetProperty<std::string>("Printer", "Trev One");
    auto* a = first->AddPartInstance(bracket);
    a->SetName("Bracket_1");
    a->Translate(100000, 20000, 0);
    a->Rotate(0, 0, 33.3f, {0, 0, 0});
    auto* b = first->AddPartInstance(bracket);
    b->SetName("Bracket_2");
    b->Rotate(12.5f, 0, 90, {5000, 5000, 0});
    auto* c = first->AddPartInstance(cube);
    c->SetName("Cube_1");
    auto group = first->GetGroups().AddGroup();
    group->SetName("Brackets");
    // Cube_1 stays out of the group, so the platform holds both grouped and ungrouped instances.
    group->AddPart(a);
    group->AddPart(b);

    auto second = database.AddPlatform();
    second->SetName("Second");
    second->AddPartInstance(layers)->SetName("Layers_1");
    // The cube part now stands on both platforms. This instance is given no name here, unlike the
    // others.
    second->AddPartInstance(cube)->Translate(-3000, 7000, 1000);
}

} // namespace QRXTest
