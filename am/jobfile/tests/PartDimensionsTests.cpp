// The extent of a part instance on a platform, for a part's dimensions.

#include "JobFileTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/jobfile/buildjob/PartDimensions.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

// The box spans 0 to 1000 in x and the instance is moved by 5000, which gives 5000 to 6000; y and
// z stay as the box has them. Without an instance there is nothing to measure, and the result is
// not set.
TEST(PartDimensions, WithoutAComponentTheWholePlacedInstanceIsMeasured)
{
    auto part = std::make_shared<TrevAM::UniquePart>();
    TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000, 2000, 10000);
    TrevAM::Platform platform;
    TrevAM::PartInstance* instance = platform.AddPartInstance(part);
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(5000, 0, 0));
    instance->SetPosition(moved);
    TrevAM::BuildJob::Dimensions const d = TrevAM::BuildJob::GetDimensions(instance, nullptr);
    EXPECT_EQ(d.Xmin, 5000);
    EXPECT_EQ(d.Xmax, 6000);
    EXPECT_EQ(d.Ymax, 2000);
    EXPECT_EQ(d.Zmax, 10000);
    EXPECT_TRUE(d.IsSet());
    EXPECT_FALSE(TrevAM::BuildJob::GetDimensions(nullptr).IsSet());
}

// The component's box spans 100000 to 200000 in x and takes the instance's shift of 5000, giving
// 105000 to 205000. Measuring the part's own box would give 5000 to 6000, so the expected numbers
// tell which of the two shapes was used. A component without an instance has no placement, and the
// result stays unset.
TEST(PartDimensions, WithAComponentThatComponentIsMeasuredWhereTheInstancePlacesIt)
{
    auto part = std::make_shared<TrevAM::UniquePart>();
    TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000, 2000, 10000);
    TrevAM::Platform platform;
    TrevAM::PartInstance* instance = platform.AddPartInstance(part);
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(5000, 0, 0));
    instance->SetPosition(moved);
    TrevAM::AssemblyComponent component(nullptr, nullptr, TrevAM::SubComponentGeneric);
    TrevTest::AddBox(*component.GetShapeUpdate().GetStl(), 100000, 20000, 0, 200000, 50000, 30000);
    TrevAM::BuildJob::Dimensions const d = TrevAM::BuildJob::GetDimensions(instance, &component);
    EXPECT_EQ(d.Xmin, 105000);
    EXPECT_EQ(d.Xmax, 205000);
    EXPECT_EQ(d.Ymin, 20000);
    EXPECT_EQ(d.Ymax, 50000);
    EXPECT_EQ(d.Zmin, 0);
    EXPECT_EQ(d.Zmax, 30000);
    EXPECT_FALSE(TrevAM::BuildJob::GetDimensions(nullptr, &component).IsSet());
}
