// The stack of the layers handed to the G-code writer: the same layers as the generic conversion, in memory
// while they fit the budget and on the default caching past it.

#include "BuildTestSupport.h"

#include "GcodeLayerStack.h"

#include "am/build/Source2DSlicesFDMBuildProject.h"
#include "slices/slicedata/M2DSliceStackFileCaching.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{
/// Every layer's height, contours (points, closed, outer) and vector blocks (type, vectors) as text.
std::string Describe(M2DSliceStack const& stack)
{
    std::ostringstream out;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const& slice = *stack.GetSlice(i);
        out << "z " << slice.GetZArea().z << '\n';
        for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        {
            out << " contour " << c->IsClosed() << c->IsOuter() << ':';
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
                out << ' ' << p->x << ',' << p->y;
            out << '\n';
        }
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
        {
            out << " block " << b->GetTypeInfo().GetTypeID() << ' '
                << b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea) << ':';
            for (M2DSliceVector const& v : *b)
                out << ' ' << v.x1 << ',' << v.y1 << ',' << v.x2 << ',' << v.y2;
            out << '\n';
        }
    }
    return out.str();
}

/// Layer i: a square of side 2 + i mm and i + 1 hatch blocks of i + 2 vectors.
boost::shared_ptr<M2DSliceStack> Layers(int count)
{
    boost::shared_ptr<M2DSliceStack> stack =
        Stack(0.2, count, [](int i) { return std::vector<Poly>{Rect(0, 0, 2 + i, 2 + i)}; });
    for (int i = 0; i < count; ++i)
    {
        auto update = stack->GetSlice(i)->GetVectorsUpdate();
        for (int k = 0; k <= i; ++k)
        {
            M2DSliceVectorBlock* b = (*update).AddNewBlock();
            for (int v = 0; v < i + 2; ++v)
                b->push_back(M2DSliceVector(Mm(v), Mm(k), Mm(v + 1), Mm(k)));
            M2DSliceVectorTypeInfo info(k % 2 == 0 ? e2DSliceVectorTypeHatching : e2DSliceVectorTypeBorder);
            info.SetIndex(e2DSliceVectorTypeIndexArea, k);
            b->SetTypeInfo(info);
        }
    }
    return stack;
}

bool OnDefaultCaching(M2DSliceStack const& stack)
{
    return dynamic_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy()) !=
           nullptr;
}
} // namespace

TEST(GcodeLayerStack, SameLayersAsTheConversionInMemoryOnlyWithinTheBudget)
{
    // 30 layers: more than the default caching keeps in memory, so the layers past the budget go through
    // its temporary files.
    boost::shared_ptr<M2DSliceStack> layers = Layers(30);
    Source2DSlicesFDMBuildProject source;
    source.AddSource(layers.get());
    source.m_settings.ZShift = Mm(0.1);
    source.m_settings.MoveInsideDistance = Mm(0.5);
    M2DSliceStack expected;
    M2DSliceStackUtilities::ConvertSourceToSliceStack(source, expected);
    ASSERT_EQ(expected.GetNumSlices(), 30u);

    struct Case
    {
        char const* name;
        std::uint64_t budget;
        bool defaultCaching;
    };
    Case const cases[] = {
        {"no budget: on the default caching from the first layer", 0, true},
        {"the budget ends within the layers", 20000, true},
        {"every layer fits", std::uint64_t(1) << 30, false},
    };
    for (Case const& c : cases)
    {
        boost::shared_ptr<M2DSliceStack> made = ConvertLayersForWriting(source, c.budget);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(OnDefaultCaching(*made), c.defaultCaching) << c.name;
        EXPECT_EQ(Describe(*made), Describe(expected)) << c.name;
    }
}
