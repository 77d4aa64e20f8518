// The fixture stack over three parts through each family's job files and back: geometry within the float
// rounding (Clipper areas), the family's chain rule, and the references and vector types it restores.

#include "FamilyTestSupport.h"

#include <polyclipping/clipper.hpp>

#include <map>

using namespace BltTest;
using namespace FamilyTest;

namespace
{
// Clipper's area is signed by winding direction, so the absolute value lets a contour compare
// equal when its points come back in the opposite order. A square of side 100 gives 10000 either
// way round.
double ClipperArea(std::vector<Pt> const& points)
{
    ClipperLib::Path path;
    for (Pt const& p : points)
        path.emplace_back(p.first, p.second);
    return std::abs(ClipperLib::Area(path));
}

// Length of the closed outline: the modulo joins the last point back to the first, so with three
// points the step at i = 2 ends at point 0. An empty list gives 0.
double Perimeter(std::vector<Pt> const& points)
{
    double length = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        length += std::hypot(double(points[(i + 1) % points.size()].first - points[i].first),
                             double(points[(i + 1) % points.size()].second - points[i].second));
    return length;
}

} // namespace

TEST(FamilyRoundTrip, FixtureOverThreePartsComesBackThroughEachFamily)
{
    // The const covers the fixture but not the stack it points to, so the loop below can still set
    // vector types. That has to happen before any job is written, since the binary types checked
    // later follow from them.
    Fixture const fixture;
    // The hatch block of part 1 is a hatch, the chains of part 2 a border.
    for (int i = 0; i < Fixture::Layers; ++i)
        for (M2DSliceVectorBlock* b =
                 fixture.stack->GetSlice(unsigned(i))->GetVectorsUpdate()->GetFirstBlock();
             b != nullptr; b = b->next)
            b->GetTypeInfo().SetType(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel) == 1
                                         ? e2DSliceVectorTypeHatching
                                         : e2DSliceVectorTypeBorder);
    for (Family const& family : Families())
    {
        SCOPED_TRACE(family.name);
        std::string const path = JobFolder(std::string("family-") + family.name) + "/job.xml";
        // make supplies the job to be written, with its parts set up; fresh supplies the jobs that
        // the readers fill from the file.
        auto job = family.make();
        std::string error;
        ASSERT_TRUE(CreateJobFileAndBinaries(*job, *fixture.stack, path, true, &error)) << error;
        // An assertion rather than an expectation, because the next line indexes the third binary.
        ASSERT_EQ(job->GetBinaries().size(), 3u);
        EXPECT_EQ(job->GetBinaries()[2]->Name, "chains and points.bin");
        for (auto const& block : job->GetLayers().Layers.at(2)->DataBlocks)
            if (block.GetKind() == TrevAM::BuildJob::DataBlock::eVectorBlock)
                EXPECT_EQ(int(block.GetBinaryType()), block.Refs.Part == 1 ? family.hatch : family.border)
                    << block.Refs.Part;

        // First the description is read on its own, then a second new job goes through
        // JobFromFile, which also brings back the geometry.
        auto back = family.fresh();
        ASSERT_TRUE(ReadBuildJob(*back, path, &error)) << error;
        EXPECT_EQ(back->GetLayers().Layers.size(), std::size_t(Fixture::Layers));

        TrevAM::BuildJob::JobFromFile source(path, family.fresh());
        ASSERT_TRUE(source._Initialize()) << source.GetError();
        M2DSliceStack stack;
        ASSERT_TRUE(source.ConvertToSliceStack(stack)) << source.GetError();
        ASSERT_EQ(stack.GetNumSlices(), unsigned(Fixture::Layers));
        for (int i = 0; i < Fixture::Layers; ++i)
        {
            M2DSlice const& a = *fixture.stack->GetSlice(unsigned(i));
            M2DSlice const& b = *stack.GetSlice(unsigned(i));
            // Equal counts are required before the walk below, which advances q in step with c and
            // would otherwise dereference null when the stack read back has fewer contours.
            ASSERT_EQ(b.GetBorder().GetNumContours(), a.GetBorder().GetNumContours()) << i;
            M2DSliceContour const* q = b.GetBorder().GetFirstContour();
            for (M2DSliceContour const* c = a.GetBorder().GetFirstContour(); c != nullptr;
                 c = c->GetNextContour(), q = q->GetNextContour())
            {
                std::vector<Pt> const pa = PointsOf(*c), pb = PointsOf(*q);
                // Rounding shifts the outline slightly, and the area changes by roughly that shift
                // times the perimeter, so the tolerance grows with outline length. A square of
                // side 1000 may differ by 4001 in an area of 1000000.
                EXPECT_NEAR(ClipperArea(pb), ClipperArea(pa), Perimeter(pa) + 1) << i;
            }
            // Vectors are totalled over the layer instead of compared block by block, so a
            // different division into blocks does not fail the test.
            std::size_t vectorsA = 0, vectorsB = 0;
            for (M2DSliceVectorBlock const* v = a.GetVectors().GetFirstBlock(); v != nullptr; v = v->next)
                vectorsA += v->size();
            for (M2DSliceVectorBlock const* v = b.GetVectors().GetFirstBlock(); v != nullptr; v = v->next)
            {
                vectorsB += v->size();
                M2DSliceVectorTypeInfo const& info = v->GetTypeInfo();
                // Families that do not restore references and types skip the checks below, but
                // their vectors have already been counted, so the totals are still compared.
                if (!family.restores)
                    continue;
                // Only models 1 and 2 carry vectors in the fixture; 1 was marked as hatching above
                // and 2 as border.
                std::int64_t const model = info.GetIndex(e2DSliceVectorTypeIndexModel);
                EXPECT_TRUE(model == 1 || model == 2) << model;
                EXPECT_EQ(info.GetTypeID(), model == 1 ? family.hatchType : family.borderType) << i;
            }
            EXPECT_EQ(vectorsB, vectorsA) << i;
            EXPECT_EQ(b.GetPoints().GetNumPointsTotal(), a.GetPoints().GetNumPointsTotal()) << i;
        }
    }
}

TEST(FamilyBinaryFiles, EachFamilyTagsItsFilesWithItsOwnHeaderText)
{
    // One small layer with a block of each part, so that every part's file is written.
    M2DSliceStack stack;
    M2DSlice& slice = *stack.AddSlicePosition(1000);
    // Each part gets one vector 500 long in its own stretch of x; part 2 runs from 2000 to 2500.
    for (long part = 0; part < 3; ++part)
        AddVectors(slice, {{part * 1000, 0, part * 1000 + 500, 0}}, part);

    struct Row
    {
        char const* name;
        std::function<std::unique_ptr<TrevAM::BuildJob::Job>()> make;
        std::string header;
    };
    // RUVO is added by hand with its three-part job, and the other rows are appended from
    // Families().
    std::vector<Row> rows = {
        {"RUVO", [] { return std::unique_ptr<TrevAM::BuildJob::Job>(MakeRuvoJob(3)); }, "RUVOBinaryFile"}};
    std::map<std::string, std::string> const headers = {
        {"BLT", "BLTBinaryFile"},
        {"AdditiveIndustries", "AdditiveIndustriesBinaryFile"},
        {"InternalSLA", "InternalSLABinaryFile"},
        {"Michelin", "MichelinBinaryFile"}};
    // The at call throws for a family without an entry in headers, so a family added to Families()
    // needs its header text listed above too.
    for (Family const& family : Families())
        rows.push_back({family.name, family.make, headers.at(family.name)});
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto job = row.make();
        std::string error;
        ASSERT_TRUE(CreateJobFileAndBinaries(
            *job, stack, JobFolder(std::string("family-header-") + row.name) + "/job.xml", true, &error))
            << error;
        ASSERT_EQ(job->GetBinaries().size(), 3u);
        for (auto const& file : job->GetBinaries())
        {
            std::string const bytes = TrevTest::ReadBytes(file->Path);
            // Guards the reads at fixed offsets below. For BLTBinaryFile, 13 characters long, the
            // file must hold at least 29 bytes.
            ASSERT_GE(bytes.size(), 16 + row.header.size()) << file->Path;
            EXPECT_EQ(At<std::uint32_t>(bytes, 8), 10u); // the header text's tag
            // The text's length is stored just before the text itself, which starts at byte 16;
            // the count covers the characters alone, with no terminator.
            EXPECT_EQ(At<std::uint32_t>(bytes, 12), row.header.size());
            EXPECT_EQ(bytes.substr(16, row.header.size()), row.header) << file->Path;
        }
    }
}
