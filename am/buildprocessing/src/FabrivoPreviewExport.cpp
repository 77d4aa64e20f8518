/*
 * Saves the finished toolpaths as a layered preview file. A temporary database with one platform
 * receives a part without mesh for each of the toolpath groups that has content, and a writer
 * stores the result. The layers are copied to new heights, so that the lowest group starts one
 * layer height above zero and the printed parts follow on top of the raft. The build project
 * itself is only read.
 */
#include "am/buildprocessing/FabrivoOperatorProcessing.h"

#include "am/build/BuildProject.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXFileWriter.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceBaseInfo.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <stdexcept>

namespace FabrivoProcessing
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

namespace
{

// A slice may exist and still hold nothing but empty blocks; it then counts as empty, like a null
// one, and gets no part in the preview.
bool HasVectors(boost::shared_ptr<M2DSlice> const& slice)
{
    if (!slice)
        return false;
    M2DSliceBaseInfoVectors info;
    slice->GetBaseInfoVectors(info);
    for (auto const& block : info.blocks)
        if (block.numVectors > 0)
            return true;
    return false;
}

/// A stack of one layer at `z` holding a copy of `slice`.
boost::shared_ptr<M2DSliceStack> SingleLayer(M2DSlice const& slice, long z, long thickness)
{
    boost::shared_ptr<M2DSliceStack> stack(new M2DSliceStack());
    stack->SetSliceThickness(thickness);
    stack->GetSliceAtPosition(z, true)->Add(slice);
    return stack;
}

/// A unique part without mesh over `stack`, named `name`, with one instance of the same name on
/// the platform.
void AddLayers(TrevAM::Database& database, TrevAM::Platform& platform, std::string const& name,
               boost::shared_ptr<M2DSliceStack> stack)
{
    std::shared_ptr<TrevAM::UniquePart> part = database.AddUniquePart();
    part->SetStl(nullptr, false);
    part->SetSliceStack(std::move(stack));
    part->SetName(name);
    TrevAM::PartInstance* instance = platform.AddPartInstance(part);
    instance->SetName(name);
}

// The stack needs at least one layer; the callers make sure of it through `HasLayers`.
long FirstZ(M2DSliceStack const& stack)
{
    return long(stack.GetSliceZPosition(0));
}

} // namespace

// Builds a new stack and leaves the given one untouched. Positions come from the slices and not
// from their index, so gaps between layers survive: layers at 0, 200 and 600 moved by 200 end up
// at 200, 400 and 800.
boost::shared_ptr<M2DSliceStack> OperatorProcessing::_ShiftSliceStack(boost::shared_ptr<M2DSliceStack> const& stack,
                                                                     long dz)
{
    boost::shared_ptr<M2DSliceStack> shifted(new M2DSliceStack());
    shifted->SetSliceThickness(long(stack->GetSliceThickness()));
    unsigned long const count = stack->GetNumSlices();
    for (unsigned long i = 0; i < count; ++i)
    {
        // The cast selects the const `GetSlice`. Missing slices are skipped.
        M2DSlice const* slice = static_cast<M2DSliceStack const&>(*stack).GetSlice(i);
        if (slice == nullptr)
            continue;
        long const z = long(slice->GetZArea().GetZ());
        shifted->GetSliceAtPosition(z + dz, true)->Add(*slice);
    }
    return shifted;
}

void OperatorProcessing::_ExportTrevQRXSlices(FDMProcessing::BuildProject const& project)
{
    // An empty path only gives a warning and the job goes on, unlike a failed write further down.
    if (m_slicesPath.empty())
    {
        _Log(Handler::Warning, "No file path for TrevQRX slices is specified.");
        return;
    }

    bool const hasParts = FDMProcessing::HasLayers(project.m_gcodeOutput);
    bool const hasRaft = FDMProcessing::HasLayers(project.m_raftStack);
    bool const hasSkirt = HasVectors(project.m_skirtSlice);
    bool const hasBrim = HasVectors(project.m_brimSlice);

    long const h = long(project.m_strategy.Resolution.ResolutionZ);
    // The layer number at which the parts begin. A raft of 3 layers with h = 200 takes 200, 400
    // and 600, so k is 4 and the parts start at 800; without a raft k is 1 and they start at 200.
    // If the first part layer was at 500, it is shifted by 800 - 500 = 300.
    long const k = hasRaft ? long(project.m_raftStack->GetNumSlices()) + 1 : 1;

    TrevAM::Database database;
    std::shared_ptr<TrevAM::Platform> platform = database.AddPlatform();
    if (hasParts)
        AddLayers(database, *platform, "PartsAndSupport",
                  _ShiftSliceStack(project.m_gcodeOutput, k * h - FirstZ(*project.m_gcodeOutput)));
    if (hasRaft)
        AddLayers(database, *platform, "Raft", _ShiftSliceStack(project.m_raftStack, h - FirstZ(*project.m_raftStack)));
    // Skirt and brim are single layers at height h, level with the first layer of the raft or,
    // without a raft, of the parts.
    if (hasSkirt)
        AddLayers(database, *platform, "Skirt", SingleLayer(*project.m_skirtSlice, h, h));
    if (hasBrim)
        AddLayers(database, *platform, "Brim", SingleLayer(*project.m_brimSlice, h, h));

    TrevAM::QRXFileWriter writer;
    writer.IdentifyAs(TrevAM::QRXFileProductNames::TrevQRX, 2, 0);
    // The writer is given the address of the local database, so writing has to finish before this
    // function returns.
    writer.m_database = &database;
    // The preview is part of what the job promised; a file that was not written fails the job.
    if (!writer.WriteFile(m_slicesPath))
        throw std::runtime_error("The print preview file could not be written: " + m_slicesPath);
}

} // namespace FabrivoProcessing
