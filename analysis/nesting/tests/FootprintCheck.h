#pragma once
// Measures a layout's footprints with shapely (check_footprints_shapely.py): `text` is the script's input,
// the gap on the first line and one line of x y points per placed part. Status 2 means shapely is missing.

#include "testsupport/Scratch.h"

#include <string>

namespace NestTest
{

inline TrevTest::CommandResult CheckFootprintsByShapely(std::string const& text, std::string const& fileName)
{
    std::string const path = TrevTest::ScratchPath(fileName);
    TrevTest::WriteBytes(path, text);
    return TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + TREV_NESTING_TEST_DIR +
                             "/check_footprints_shapely.py' '" + path + "'");
}

} // namespace NestTest
