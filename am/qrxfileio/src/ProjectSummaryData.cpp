/*
 * Builds test-like geometry from a summary: a box for a part with triangles, and slices with a
 * rectangular border and rotated hatch blocks. Sizes in millimetres are turned into internal
 * integer units, and values outside the 32-bit range are refused. The CanCreate functions check
 * everything before the Fill and Create steps touch a slice or stack. DataCreator::Convert works
 * the same way on the whole: it checks, builds parts and platforms aside, and adds them to the
 * database at the very end.
 */
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/ProjectSummaryOperations.h"
#include "common/shared/MUnit.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTransformation.h"
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace TrevAM::Summary
{
namespace
{

/// Millimetres in internal units, rounded half away from zero; empty when the value does not fit in
/// a 32-bit signed integer (or is not finite).
std::optional<std::int64_t> ToUnits(double mm)
{
    double const units = std::round(mm * static_cast<double>(MUnit::GetIE()));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(units >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
          units <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return static_cast<std::int64_t>(units);
}

struct Rectangle
{
    // Corners fit in 32 bits but are held in 64, so negating them, as FillSlice does, cannot
    // overflow.
    std::int64_t x0, y0, x1, y1;
};

std::optional<Rectangle> RectangleOf(UniquePart const& part)
{
    auto const x0 = ToUnits(part.position[0]);
    auto const y0 = ToUnits(part.position[1]);
    // The far corner is rounded from the sum, not added up from rounded parts, so a part starting
    // where this one ends gets the same edge.
    auto const x1 = ToUnits(part.position[0] + part.size[0]);
    auto const y1 = ToUnits(part.position[1] + part.size[1]);
    if (!x0 || !y0 || !x1 || !y1)
        return std::nullopt;
    return Rectangle{*x0, *y0, *x1, *y1};
}

struct Layer
{
    std::int64_t bottom, top;
};

/// The z range of slice i of n over the part's z extent.
std::optional<Layer> LayerOf(UniquePart const& part, std::size_t i, std::size_t n)
{
    double const z = part.position[2];
    double const h = part.size[2];
    // The top of one slice and the bottom of the next come from the same formula, so no gap or
    // overlap arises from rounding. With z 0, height 10 and 4 slices, slice 1 reaches from 2.5 to
    // 5 mm. n must not be 0; callers ask only for i below n.
    auto const bottom = ToUnits(z + static_cast<double>(i) * h / static_cast<double>(n));
    auto const top = ToUnits(z + static_cast<double>(i + 1) * h / static_cast<double>(n));
    if (!bottom || !top)
        return std::nullopt;
    return Layer{*bottom, *top};
}

bool CanCreateSlice(Slice const& summary, UniquePart const& part)
{
    return summary.numVectorBlocks <= DataCreator::kMaxVectorBlocks && RectangleOf(part).has_value();
}

// Checks each layer and slice without building any. An empty stack passes.
bool CanCreateSliceStack(SliceStack const& summary, UniquePart const& part)
{
    std::size_t const n = summary.slices.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!LayerOf(part, i, n) || !CanCreateSlice(summary.slices[i], part))
            return false;
    return true;
}

// Expects input that already passed CanCreateSlice. The border is one rectangle whatever number of
// contours the summary gives; only the vector block count and the vectors per block are taken from
// it.
void FillSlice(M2DSlice& slice, Slice const& summary, Rectangle const& r)
{
    {
        // The inner braces end this update object's life before the vectors are updated.
        auto border = slice.GetBorderUpdate();
        M2DSliceContour* contour = border->AddNewContour();
        contour->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
        M2DSliceUtilities::CreateRectangle(*contour, r.x0, r.y0, r.x1, r.y1);
    }
    static e2DSliceVectorType const hatchTypes[3] = {
        e2DSliceVectorTypeHatching, e2DSliceVectorTypeHatchingDown, e2DSliceVectorTypeHatchingUp};
    std::uint64_t const k = summary.numVectorBlocks;
    // With 0 blocks the loop is skipped, so the division by k below is never by zero.
    for (std::uint64_t i = 0; i < k; ++i)
    {
        auto vectors = slice.GetVectorsUpdate();
        M2DSliceVectorBlock* block = vectors->AddNewBlock();
        // The three types take turns: blocks 0 to 4 get hatching, down, up, hatching, down.
        block->SetTypeInfo(M2DSliceVectorTypeInfo(hatchTypes[i % 3]));
        // Rotated about the rectangle's first corner.
        M2DSliceUtilities::TransformationMatrix toCorner, rotation, back;
        toCorner.MakeTranslation(static_cast<double>(-r.x0), static_cast<double>(-r.y0));
        // Spreads the blocks evenly over a half turn: 4 blocks are turned by 0, 45, 90 and 135
        // degrees.
        rotation.MakeRotation(static_cast<double>(i) * 180.0 / static_cast<double>(k));
        back.MakeTranslation(static_cast<double>(r.x0), static_cast<double>(r.y0));
        M2DSliceUtilities::TransformationVector chain;
        // The order counts: the corner is moved to the origin, the rotation applied there, and the
        // result moved back.
        chain.AddTransformation(toCorner);
        chain.AddTransformation(rotation);
        chain.AddTransformation(back);
        M2DSliceUtilities::CreateVectorBlock(*block, r.x0, r.y0, r.x1, r.y1, summary.vectorsPerBlock, &chain);
    }
}

} // namespace

bool CreateSlice(M2DSlice& slice, Slice const& summary, UniquePart const& part)
{
    if (!CanCreateSlice(summary, part))
        return false;
    FillSlice(slice, summary, *RectangleOf(part));
    return true;
}

bool CreateSliceStack(M2DSliceStack& stack, SliceStack const& summary, UniquePart const& part)
{
    // The whole stack is checked before the first slice is added, so a refusal leaves it
    // untouched.
    if (!CanCreateSliceStack(summary, part))
        return false;
    Rectangle const rectangle = *RectangleOf(part);
    std::size_t const n = summary.slices.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        Layer const layer = *LayerOf(part, i, n);
        // Positions follow from the part's extent and the number of slices; the heights stored in
        // the summary are not used.
        M2DSlice* slice = stack.AddSlicePosition(static_cast<long>(layer.bottom));
        slice->GetZArea().SetCustomRange(layer.bottom, layer.top);
        FillSlice(*slice, summary.slices[i], rectangle);
    }
    M2DSliceStackUtilities::InitializeUndefinedZRanges(stack);
    return true;
}

bool DataCreator::Convert(Database const& summary, TrevAM::Database& database)
{
    // Everything is checked and built aside first, so that a refused summary leaves the database as
    // it was.
    TrevAM::Database::UniqueParts all;
    database.GetAllUniqueParts(all);
    std::size_t const existing = all.size();
    // Indices count the database's existing parts first and the summary's after them. With 2
    // existing and 3 new parts, 0 to 4 are valid and 2 is the first new one.
    for (Platform const& platform : summary.platforms)
        for (Platform::Part const& part : platform.parts)
            if (part.partIndex >= existing + summary.uniqueParts.size())
                return false;
    for (UniquePart const& part : summary.uniqueParts)
        if (!part.sliceStack.slices.empty() && !CanCreateSliceStack(part.sliceStack, part))
            return false;

    TrevAM::Database::UniqueParts made;
    for (UniquePart const& record : summary.uniqueParts)
    {
        auto part = std::make_shared<TrevAM::UniquePart>();
        // The triangle count only decides whether there is a mesh. Any number other than 0 gives
        // the same box, made from position and size.
        if (record.mesh.numTriangles != 0)
        {
            auto mesh = std::make_unique<MStlBase>();
            double edge = -1.0;
            MMPoint3d<double> const position(record.position[0], record.position[1], record.position[2]);
            // Leaving here is harmless to the database, as nothing has been added yet, and the
            // unfinished mesh is freed by its unique_ptr.
            if (!TrevSDK::Triangles::Primitives::CreateBox(*mesh, position, record.size[0], record.size[1],
                                                           record.size[2], edge))
                return false;
            // The part takes ownership, as the true says, so the unique_ptr has to let go.
            part->SetStl(mesh.release(), true);
        }
        else
            part->SetStl(nullptr, false);
        if (!record.sliceStack.slices.empty())
        {
            auto stack = std::make_unique<M2DSliceStack>();
            // The result needs no check, because the same stack passed CanCreateSliceStack above.
            CreateSliceStack(*stack, record.sliceStack, record);
            part->SetSliceStack(stack.release(), true);
        }
        made.push_back(std::move(part));
    }
    // The new parts follow the existing ones, which is the numbering that partIndex was checked
    // against.
    all.insert(all.end(), made.begin(), made.end());

    std::vector<std::unique_ptr<TrevAM::Platform>> platforms;
    for (Platform const& record : summary.platforms)
    {
        auto platform = std::make_unique<TrevAM::Platform>();
        // Without default machine parameters the platform is left without a machine.
        if (database.GetDefaultMachineParameters() != nullptr)
            platform->InitMachine(database.GetDefaultMachineParameters());
        for (Platform::Part const& part : record.parts)
            platform->AddPartInstance(all[part.partIndex]);
        platforms.push_back(std::move(platform));
    }

    // From here on the database changes. Parts go in before the platforms that use them, in the
    // summary's order. The instances share ownership through their own pointers, so moving these
    // away does not affect them.
    for (auto& part : made)
        database.AddUniquePart(std::move(part));
    for (auto& platform : platforms)
        database.AddPlatform(platform.release());
    return true;
}

} // namespace TrevAM::Summary
