#include "am/jobfile/buildjob/JobSlices.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <stdexcept>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// A failure of a write run; CreateBinaries turns it into its result.
class RunFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::string JoinPath(std::string const& folder, std::string const& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Ready for the run's next writes: a file closed to make room keeps taking them in memory.
bool Writable(BinaryFile& file)
{
    return file.IsOpenForWriting() || file.OpenWrite();
}
} // namespace

JobSlicesWrite::JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder)
    : m_job(job), m_source(source), m_folder(folder), m_binaries(job->GetBinaries())
{
}

void JobSlicesWrite::_MakeBinaryFiles(std::vector<boost::shared_ptr<BinaryFile>>& files) const
{
    files.clear();
    for (std::size_t i = 0; i < m_job->GetNumParts(); ++i)
    {
        boost::shared_ptr<BinaryFile> file(new BinaryFile());
        file->Name = "SomeBinary_" + std::to_string(i) + ".bin";
        file->Path = JoinPath(m_folder, file->Name);
        file->XmlFile = m_folder;
        file->ID = static_cast<std::int64_t>(i);
        files.push_back(file);
    }
}

void JobSlicesWrite::_GetDataBlocks(M2DSliceConstDataItems const& items, DataLayer& layer) const
{
    layer.DataBlocks.clear();
    if (!items.m_slices.empty() && items.m_slices.front())
        layer.Z = items.m_slices.front()->GetZArea().z;
    layer.DataBlocks.reserve(items.m_items.size());
    for (M2DSliceConstDataItem const& item : items.m_items)
    {
        layer.DataBlocks.emplace_back(item);
        _UpdateDataBlock(layer.DataBlocks.back());
    }
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    block.Refs.Part = 0;
    block.Refs.Component = -1;
    block.Refs.Process = 0;
    if (M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo())
    {
        std::int64_t const model = info->GetIndex(e2DSliceVectorTypeIndexModel);
        if (model != -1)
            block.Refs.Part = model;
    }
}

std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    return block.Refs.Part;
}

void JobSlicesWrite::_CheckBinaries() const
{
    for (auto const& file : m_binaries)
        if (file->HasFailed())
            throw RunFailure(file->GetError());
}

void JobSlicesWrite::_OpenBinariesWrite()
{
    for (auto const& file : m_binaries)
        file->OpenWrite() && file->WriteHeader();
}

void JobSlicesWrite::_BinariesStartLayers()
{
    for (auto const& file : m_binaries)
        Writable(*file) && file->StartLayers();
}

void JobSlicesWrite::_BinariesStartLayer(long z)
{
    float stored = 0;
    if (!EncodeCoordinate(z, stored))
        throw RunFailure("the layer at z " + std::to_string(z) + " does not fit the 32-bit form");
    for (auto const& file : m_binaries)
        Writable(*file) && file->StartLayer() && file->WriteLayerZ(stored);
}

void JobSlicesWrite::_BinariesEndLayer()
{
    for (auto const& file : m_binaries)
        Writable(*file) && file->EndLayer();
}

void JobSlicesWrite::_BinariesEndLayers()
{
    for (auto const& file : m_binaries)
        Writable(*file) && file->EndLayers();
}

void JobSlicesWrite::_CloseBinaries()
{
    for (auto const& file : m_binaries)
    {
        if (file->IsOpen() || file->IsOpenForWriting())
            file->Close();
        else
            file->UpdateCRC();
    }
}

bool JobSlicesWrite::CreateBinaries()
{
    m_error.clear();
    try
    {
        _MakeBinaryFiles(m_binaries);
        for (auto const& file : m_binaries)
            file->StartWriteRun();
        _OpenBinariesWrite();
        _CheckBinaries();
        // A second run replaces the layers: the old ones point into files now rewritten.
        m_job->GetLayers().Layers.clear();
        m_job->GetLayers().Layers.reserve(m_source.GetNumSlices());
        _BinariesStartLayers();
        _CheckBinaries();
        m_source.StartGettingSlices();
        _WriteLayers();
        m_source.StopGettingSlices();
        _BinariesEndLayers();
        _CloseBinaries();
        _CheckBinaries();
        return true;
    }
    catch (std::exception const& failure)
    {
        m_error = failure.what();
        _CloseBinaries();
        return false;
    }
}

void JobSlicesWrite::_WriteLayers()
{
    auto& layers = m_job->GetLayers().Layers;
    std::int64_t const numFiles = static_cast<std::int64_t>(m_binaries.size());
    // The parts that gather distances, looked up once for the run instead of once for each block: the
    // job's parts stay as they are while its layers are written.
    std::vector<Part*> summedParts;
    summedParts.reserve(m_job->GetParts().size());
    for (auto const& part : m_job->GetParts())
        summedParts.push_back(dynamic_cast<Part*>(part.get()));
    // Each file's blocks of the layer being written; kept from layer to layer with their room.
    std::vector<std::vector<DataBlock*>> perFile(m_binaries.size());
    for (unsigned long i = 0; i < m_source.GetNumSlices(); ++i)
    {
        M2DSliceConstDataItems items;
        m_source.GetSliceItems(items, i);
        if (items.m_items.empty() && m_skipEmptyLayers)
            continue;
        boost::shared_ptr<DataLayer> layer(new DataLayer());
        layers.push_back(layer);
        layer->LayerSummary.Clear();
        _GetDataBlocks(items, *layer);
        // Summaries first, while the blocks still follow the source's memory: a family's reordering would
        // otherwise have the first pass over the geometry jump across the layer.
        for (DataBlock& block : layer->DataBlocks)
            block.CalculateSummary();
        _FinishDataBlocks(*layer);
        float z = 0;
        if (!EncodeCoordinate(layer->Z, z))
            throw RunFailure("the layer at z " + std::to_string(layer->Z) + " does not fit the 32-bit form");
        // The blocks of each file, in layer order.
        for (std::vector<DataBlock*>& blocks : perFile)
            blocks.clear();
        for (std::size_t index = 0; index < layer->DataBlocks.size(); ++index)
        {
            DataBlock& block = layer->DataBlocks[index];
            std::int64_t const target = _GetTargetFile(block);
            if (target < 0 || target >= numFiles)
                throw RunFailure("data block " + std::to_string(index) + " of layer " + std::to_string(i) +
                                 " names binary file " + std::to_string(target) +
                                 ", which the job does not list");
            block.BinaryRef.FileID = target;
            perFile[static_cast<std::size_t>(target)].push_back(&block);
        }
        // Every file gets every layer, each file's layer written whole before the next file's. When the
        // files outnumber the open-file limit, those closed to make room gather their layers in memory
        // and are opened again only once that fills, not for every layer.
        for (std::size_t f = 0; f < m_binaries.size(); ++f)
        {
            BinaryFile* file = m_binaries[f].get();
            Writable(*file) && file->StartLayer() && file->WriteLayerZ(z);
            for (DataBlock* block : perFile[f])
            {
                DataBlockBinaryWrite writer(block);
                if (!writer.WriteBinary(file))
                    throw RunFailure(file->HasFailed() ? file->GetError() : "cannot write " + file->Name);
            }
            Writable(*file) && file->EndLayer();
            if (file->HasFailed())
                throw RunFailure(file->GetError());
        }
        for (DataBlock const& block : layer->DataBlocks)
        {
            layer->LayerSummary.WidenBy(block.BlockSummary);
            layer->LayerSummary.MarkDistance += block.BlockSummary.MarkDistance;
            layer->LayerSummary.JumpDistance += block.BlockSummary.JumpDistance;
            if (block.Refs.Part >= 0 && block.Refs.Part < static_cast<std::int64_t>(summedParts.size()))
                if (Part* part = summedParts[static_cast<std::size_t>(block.Refs.Part)])
                {
                    part->Summary.MarkDistance += block.BlockSummary.MarkDistance;
                    part->Summary.JumpDistance += block.BlockSummary.JumpDistance;
                }
        }
        std::vector<boost::shared_ptr<M2DSlice const>> slices;
        m_source.GetSlices(slices, i);
        for (std::size_t k = 0; k < slices.size(); ++k)
        {
            if (!slices[k])
                continue;
            M2DSliceXYArea const& area = slices[k]->GetXYArea();
            BoundingSurface surface;
            surface.PartID = k;
            surface.XMin = area.minX;
            surface.XMax = area.maxX;
            surface.YMin = area.minY;
            surface.YMax = area.maxY;
            layer->LayerSummary.BoundingSurfaceCrossSection.push_back(surface);
        }
        // The source's geometry is released with the items: the blocks keep their kind only.
        for (DataBlock& block : layer->DataBlocks)
        {
            switch (block.GetKind())
            {
            case DataBlock::eContour:
                block.SetContour(nullptr);
                break;
            case DataBlock::eVectorBlock:
                block.SetVectorBlock(nullptr);
                break;
            case DataBlock::ePointBlock:
                block.SetPointBlock(nullptr);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace BuildJob
} // namespace TrevAM
