#pragma once

// Pictures made by Pillow for the tests that compare our pixels with its own: a PNG written by a short
// python script, decoded here with lodepng, and the RGBA bytes Pillow itself decodes from it.

#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <string>
#include <vector>

namespace TrevOgl2Test
{

struct PillowPicture
{
    std::vector<unsigned char> decoded; ///< lodepng's RGBA bytes, top row first
    unsigned width = 0, height = 0;
    std::string pillow; ///< Pillow's RGBA bytes of the same PNG
};

inline bool HavePillow()
{
    return TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c 'import PIL' 2>/dev/null") == 0;
}

/// Runs `makeImage`, python lines that leave the picture in `im` (random and Image imported), and fills
/// `out`; call it under ASSERT_NO_FATAL_FAILURE.
inline void MakePillowPicture(std::string const& makeImage, PillowPicture& out)
{
    std::string const png = TrevTest::ScratchPath("image.png"), raw = TrevTest::ScratchPath("image.rgba");
    std::string const script = TrevTest::ScratchPath("make.py");
    TrevTest::WriteBytes(script, "import random, sys\nfrom PIL import Image\n" + makeImage +
                                     "im.save(sys.argv[1])\n"
                                     "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n");
    ASSERT_EQ(TrevTest::RunCommand(std::string(TREV_PYTHON3) + " " + script + " " + png + " " + raw + " 2>&1"), 0);
    ASSERT_EQ(lodepng::decode(out.decoded, out.width, out.height, png), 0u);
    out.pillow = TrevTest::ReadBytes(raw);
}

} // namespace TrevOgl2Test
