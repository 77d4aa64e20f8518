#include "SlmTestSupport.h"

#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace SlmTest;

namespace
{
// A database with nested groups, an attribute-only element, a comment, whitespace and text beyond ASCII and
// the Basic Multilingual Plane; categories and strategies the writer must pass over.
char const* const kDatabase = R"(<?xml version="1.0" encoding="UTF-8"?>
<SLMMaterialDatabase>
  <Categories>
    <Category Name="Other"><Shortcuts><BuildStrategy Name="Fine"><P>9</P></BuildStrategy></Shortcuts></Category>
    <Category Name="Ti64 &#xE9;">
      <Shortcuts>
        <BuildStrategy Name="Fine">
          <!-- tuned -->
          <Laser><Hatch><Speed>1000</Speed><Power> 200 </Power></Hatch></Laser>
          <Focus Unit="mm">0</Focus>
          <Note>caf&#xE9; &#x1F600;</Note>
        </BuildStrategy>
        <BuildStrategy Name="Unused"><P>1</P></BuildStrategy>
        <BuildStrategy><P>2</P></BuildStrategy>
      </Shortcuts>
    </Category>
  </Categories>
</SLMMaterialDatabase>
)";
} // namespace

// Two parts (nested border rings, a 70,000-vector hatch block, blocked paths and a recoating slice) through
// codes 47 and 48: an independent reader accepts the plain file (item tree, UTF-16 texts with surrogate pairs
// and ill-formed input left out, the time item, the CRC-32 by zlib and the generating parameters against
// xml.etree's walk of the database); layer count, z, vector counts and the Clipper areas of the border chains
// agree after the read, within a quantisation step when compressed.
TEST(SlmOutsideCheck, FixtureStacksRoundTripAndPassTheIndependentReader)
{
    auto a = SlmSource(7, 0, {3, 5, 8}, "Part \xF0\x9F\x98\x80\xC3");
    auto b = SlmSource(9, 0, {3});
    a->GetProperties()->SetProperty<std::string>("SLMBuildStrategyName", "Fine");
    for (long z : {1000L, 2000L, 3000L})
    {
        M2DSlice& s = *a->AddSlicePosition(z);
        Block(s, Ring({{0, 0}, {200000, 0}, {200000, 200000}, {0, 200000}}), e2DSliceVectorTypeBorder, 7, 3);
        Block(s, Ring({{50000, 50000}, {50000, 150000}, {150000, 150000}, {150000, 50000}}),
              e2DSliceVectorTypeBorder, 7, 3);
        M2DSliceVectorBlock* blocked = Block(s, Ring({{80000, 80000}, {120000, 80000}, {100000, 120003}}),
                                             e2DSliceVectorTypeBorder, 7, 3);
        M2DSliceVectorTypeInfo info = blocked->GetTypeInfo();
        info.SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
        blocked->SetTypeInfo(info);
        if (z == 2000)
        {
            std::vector<Seg> hatch;
            for (long k = 0; k < 70000; ++k)
                hatch.push_back({1000, 1000 + 2 * k, 199000, 1000 + 2 * k});
            Block(s, hatch, e2DSliceVectorTypeHatching, 7, 8);
        }
    }
    for (long z : {2000L, 4000L})
    {
        M2DSliceVectorBlock* r =
            Block(*b->AddSlicePosition(z),
                  Ring({{300000, 0}, {350000 + z, 0}, {350000 + z, 50000}, {300000, 50000}}),
                  e2DSliceVectorTypeBorder, 9, 3);
        if (z == 2000)
        {
            M2DSliceVectorTypeInfo info = r->GetTypeInfo();
            info.SetFlag(e2DSliceVectorTypeFlagIsRecoating, true);
            r->SetTypeInfo(info);
        }
    }
    std::map<long, double> area;
    std::map<long, std::size_t> vectors;
    for (M2DSliceStack* stack : {a.get(), b.get()})
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
        {
            auto const slice = stack->GetSlice(i);
            area[long(stack->GetSliceZPosition(i))] += BorderChainArea(*slice);
            vectors[long(stack->GetSliceZPosition(i))] += CountVectors(*slice);
        }
    M2DSliceIO_slm::HeaderTexts texts;
    texts.firstHistory = "written by the tests";
    texts.secondHistory = "x\xF0\x9F\x98\x80\xFFy";
    texts.usedMaterialName = "Ti64 \xC3\xA9";
    texts.materialDatabase = kDatabase;
    std::string const database = TrevTest::ScratchPath("database.xml");
    TrevTest::WriteBytes(database, kDatabase);
    std::string const script =
        std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR + "/scripts/slm_layerfile.py";
    for (unsigned short code : {47, 48})
    {
        std::string const path = TrevTest::ScratchPath(code == 48 ? "parts.cslm" : "parts.slm");
        std::string error;
        ASSERT_TRUE(Write({a.get(), b.get()}, path, code, texts, &error)) << error;
        if (code == 47)
        {
            auto const r = TrevTest::RunTool(script + " check " + path + " " + database +
                                             " 'Ti64 \xC3\xA9' Fine Unused");
            EXPECT_EQ(r.status, 0) << r.output;
            std::printf("%s", r.output.c_str());
            for (char const* line :
                 {"history 'written by the tests' 'x\\U0001f600y'", "material 'Ti64 \\xe9'",
                  "model 7 name 'Part \\U0001f600' top 31 strategy 'Fine'", "parameters match the database",
                  "5 layer sections, 5 entries", "(3 blocked)"})
                EXPECT_NE(r.output.find(line), std::string::npos) << line;
        }
        auto back = ReadSlm(code, path, error);
        ASSERT_NE(back, nullptr) << error;
        ASSERT_EQ(back->GetNumSlices(), 4u);
        for (unsigned long i = 0; i < 4; ++i)
        {
            long const z = long(back->GetSliceZPosition(i));
            EXPECT_EQ(z, 1000 * long(i + 1));
            auto const slice = back->GetSlice(i);
            EXPECT_EQ(CountVectors(*slice), vectors[z]) << z;
            double const got = BorderChainArea(*slice);
            // One unit (plain) or one 0.005 mm step (compressed) along a perimeter of at most 2 m.
            double const tolerance = (code == 48 ? 50.0 : 1.0) * 2.0e6;
            EXPECT_NEAR(got, area[z], tolerance) << z;
            std::printf("code %u z %ld: area written %.0f, read %.0f, vectors %zu\n", code, z, area[z], got,
                        vectors[z]);
        }
    }
}
