#pragma once

// Mesh builders shared by the tests of the build database.

#include "testsupport/BoxMesh.h"

namespace QRXDatabaseTest
{

/// A closed box from (x0, y0, z0) to (x1, y1, z1), internal units.
using TrevTest::AddBox;

} // namespace QRXDatabaseTest
