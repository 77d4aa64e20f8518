// The orientations and the raster operators against numpy and scipy (python3-numpy, python3-scipy):
// the 24 rotations as signed permutation matrices with their products and inverses, FillInterior as
// scipy's binary_fill_holes with face connectivity and ExtendPart as binary_dilation with a 3^3 cube,
// on seeded random rasters.

#include "analysis/nesting/voxel/Orientation.h"
#include "analysis/nesting/voxel/VoxelizationUtils.h"

#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using NesterImpl::GetOrientations;
namespace VU = NesterImpl::VoxelizationUtils;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
// Runs the numpy check of `kind` on `text`; skips when numpy or scipy is missing.
void ExpectNumpyAgrees(char const* kind, std::string const& text)
{
    std::string const path = TrevTest::ScratchPath(std::string(kind) + ".txt");
    TrevTest::WriteBytes(path, text);
    auto const result = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + TREV_NESTING_TEST_DIR +
                                          "/check_voxels_numpy.py' " + kind + " '" + path + "'");
    if (result.status == 2)
        GTEST_SKIP() << "python3-numpy or python3-scipy is not installed";
    EXPECT_EQ(result.output, "ok\n");
}

std::string Flags(NesterImpl::VoxelRasterFlags const& raster)
{
    std::string text;
    text.reserve(raster.size() + 1);
    for (bool flag : raster)
        text += flag ? '1' : '0';
    return text + "\n";
}

TEST(NumpyChecks, OrientationsAreTheRotationsWithTheirProductsAndInverses)
{
    auto const& set = GetOrientations();
    std::string text;
    for (unsigned long i = 0; i < 24; ++i)
    {
        auto const& o = set.GetOrientation(i);
        P const images[3] = {o.ApplyTo(P{1, 0, 0}), o.ApplyTo(P{0, 1, 0}), o.ApplyTo(P{0, 0, 1})};
        text += std::to_string(i);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                P const& image = images[column];
                text += " " + std::to_string(row == 0 ? image.x : row == 1 ? image.y : image.z);
            }
        text += " " + std::to_string(set.GetInverse(i).GetId());
        for (unsigned long j = 0; j < 24; ++j)
            text += " " + std::to_string(set.GetProduct(i, j).GetId());
        text += "\n";
    }
    ExpectNumpyAgrees("orientations", text);
}

struct RasterCase
{
    char const* what;
    unsigned seed;
    long dx, dy, dz;
    double density; // share of set cells
    unsigned long r;
};

class RasterOperators : public testing::TestWithParam<RasterCase>
{
protected:
    NesterImpl::VoxelRasterFlags Random() const
    {
        auto const& c = GetParam();
        std::mt19937 random(c.seed);
        std::bernoulli_distribution set(c.density);
        NesterImpl::VoxelRasterFlags raster(static_cast<std::size_t>(c.dx * c.dy * c.dz));
        for (std::size_t i = 0; i < raster.size(); ++i)
            raster[i] = set(random);
        return raster;
    }
    std::string Header() const
    {
        auto const& c = GetParam();
        return std::to_string(c.dx) + " " + std::to_string(c.dy) + " " + std::to_string(c.dz) + " " +
               std::to_string(c.r) + "\n";
    }
};

TEST_P(RasterOperators, FillInteriorIsBinaryFillHoles)
{
    auto const& c = GetParam();
    auto raster = Random();
    auto const before = raster;
    std::string text = Header() + Flags(raster);
    VU::FillInterior(raster, P{c.dx, c.dy, c.dz});
    // The dense rows enclose cavities, so the comparison covers filling, not only leaving alone.
    if (c.density > 0.5 && c.dx > 2 && c.dy > 2 && c.dz > 2)
    {
        EXPECT_NE(raster, before);
    }
    ExpectNumpyAgrees("fill", text + Flags(raster));
}

TEST_P(RasterOperators, ExtendPartIsBinaryDilationWithACube)
{
    auto const& c = GetParam();
    auto raster = Random();
    std::string text = Header() + Flags(raster);
    VU::ExtendPart(raster, P{c.dx, c.dy, c.dz}, c.r);
    ExpectNumpyAgrees("extend", text + Flags(raster));
}

// Dense rasters enclose many cavities, sparse ones few; flat and one-cell-thick rasters have no inside.
INSTANTIATE_TEST_SUITE_P(Seeded, RasterOperators,
                         testing::Values(RasterCase{"dense", 1, 17, 13, 11, 0.55, 1},
                                         RasterCase{"very_dense", 2, 12, 12, 12, 0.7, 2},
                                         RasterCase{"sparse", 3, 20, 9, 7, 0.05, 3},
                                         RasterCase{"flat", 4, 15, 11, 1, 0.6, 1},
                                         RasterCase{"thin", 5, 1, 9, 14, 0.5, 2},
                                         RasterCase{"no_growth", 6, 8, 8, 8, 0.3, 0}),
                         TrevTest::RowName());
} // namespace
