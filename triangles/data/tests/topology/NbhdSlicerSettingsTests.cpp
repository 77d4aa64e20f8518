/*
 * Sets the options of one slicer through its setters, then reads them all back through the getters
 * to show that none overwrites another.
 */
#include "triangles/data/topology/MNbhdSlicerBase.h"

#include "math/mathcore/M2dEllipseEq.h"

#include <gtest/gtest.h>

namespace
{
// Empty, since the test compares only its address; this compiles only while the interface has no
// pure virtual methods.
struct Validator : MNbhdSlicerBase::IValidator
{
};
struct Comparator : MNbhdSlicerBase::IComparator
{
};

TEST(NbhdSlicerSettings, EachSetterStoresItsArgumentOnly)
{
    MNbhdSlicerBase slicer;
    Validator validator;
    Comparator comparator;
    M2dEllipseEq ellipse;
    ISurfaceEquation3d const* surface = &ellipse;
    slicer.SetCheckTolerance(0.25);
    slicer.SetSurfaceSliceMode(surface);
    slicer.SetCheckForInterval(true);
    slicer.SetAllowDirectionChange(MNbhdSlicerBase::DirChangeAllowed);
    slicer.SetValidator(&validator);
    slicer.SetComparator(&comparator);
    // 0.25 is a power of two, so it is exact in binary floating point and needs no tolerance here.
    EXPECT_EQ(slicer.GetCheckTolerance(), 0.25);
    EXPECT_EQ(slicer.GetSurfaceSliceMode(), surface);
    EXPECT_TRUE(slicer.GetCheckForInterval());
    EXPECT_EQ(slicer.GetAllowDirectionChange(), MNbhdSlicerBase::DirChangeAllowed);
    EXPECT_EQ(slicer.GetValidator(), &validator);
    EXPECT_EQ(slicer.GetComparator(), &comparator);
    // Null must replace the stored surface, while the tolerance set earlier stays at 0.25.
    slicer.SetSurfaceSliceMode(nullptr);
    EXPECT_EQ(slicer.GetSurfaceSliceMode(), nullptr);
    EXPECT_EQ(slicer.GetCheckTolerance(), 0.25);
}
} // namespace
