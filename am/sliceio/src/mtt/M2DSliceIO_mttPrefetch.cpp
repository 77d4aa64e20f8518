// Reading ahead: the layers of a scan that builds them are parsed on worker threads, each through a reader
// of its own on the same file, and taken in file order on the scanning thread.

#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "../LayerFileSupport.h"
#include "../ReadAhead.h"

#include "common/threads/PiecesInOrder.h"

#include <exception>
#include <string>
#include <utility>

namespace
{
// A worker parses a run of layers at a time, up to this many bytes of the file or this many layers, so that
// its file buffer serves several layers and each byte is read from the file about once. The buffer stays
// below the size that the allocator maps (and unmaps) on its own.
constexpr long long PieceBytes = 256ll << 10;
constexpr std::size_t PieceLayers = 16;
constexpr unsigned long ReaderBuffer = 64ul << 10;
} // namespace

using TrevSDK::Common::Threads::PiecesInOrder;
namespace ReadAhead = LayerFileSupport::ReadAhead;

struct M2DSliceIO_mtt::PrefetchPiece
{
    std::vector<ReadAhead::Layer> layers;
    void Swap(PrefetchPiece& other) noexcept { layers.swap(other.layers); }
};

struct M2DSliceIO_mtt::LayerPrefetch
{
    std::vector<std::size_t> starts; // the seek-table index of each layer read ahead, then the table's size
    std::vector<std::size_t> pieceStarts; // the first layer (into starts) of each run, then the layer count
    // What the readers are made from: copies taken on the scanning thread, which the workers only read.
    std::string path;
    MFile::FileIdentity identity; // of the scanning thread's file: a worker reads that file or none
    ReadOptions options;
    std::vector<ModelInfoMap> models;
    std::vector<SeekTableEntry> seekTable;
    M2DSliceIO_mtt const* kind = nullptr;                 // makes the readers (its class's _NewLayerReader)
    std::vector<std::unique_ptr<M2DSliceIO_mtt>> readers; // one per worker, made on the worker's thread
    std::vector<char> opened;                             // per worker: its reader has the file open
    std::unique_ptr<PiecesInOrder<PrefetchPiece>> pieces; // last: its threads end before the readers go
    std::size_t next = 0;                                 // the next layer to take (into starts)
    std::size_t piece = 0;                                // the run holding it
    long long at = -1;                                    // the file position after the last layer taken
    PrefetchPiece* held = nullptr;                        // run `piece`, once taken
};

M2DSliceIO_mtt::M2DSliceIO_mtt(bool compressed) : M2DSectionedLayerFile(compressed) {}

M2DSliceIO_mtt::~M2DSliceIO_mtt() = default;

std::unique_ptr<M2DSliceIO_mtt> M2DSliceIO_mtt::_NewLayerReader() const
{
    return std::make_unique<M2DSliceIO_mtt>();
}

bool M2DSliceIO_mtt::_CloseFile()
{
    _StopPrefetch();
    return M2DSectionedLayerFile::_CloseFile();
}

void M2DSliceIO_mtt::_StopPrefetch()
{
    if (!m_prefetch)
        return;
    long long const at = m_prefetch->at;
    m_prefetch.reset();
    if (at >= 0)
        m_file.SEEK(at, 0);
}

long long M2DSliceIO_mtt::_TellFilePos()
{
    return m_prefetch && m_prefetch->at >= 0 ? m_prefetch->at : m_file.TELL();
}

bool M2DSliceIO_mtt::_SeekFilePos(long long position)
{
    _StopPrefetch();
    return M2DSectionedLayerFile::_SeekFilePos(position);
}

void M2DSliceIO_mtt::_StartPrefetch(std::size_t index)
{
    char const* path = m_file.GET_FILENAME();
    if (path == nullptr || *path == '\0')
        return;
    auto p = std::make_unique<LayerPrefetch>();
    for (std::size_t i = index; i < m_seekTable.size();)
    {
        p->starts.push_back(i);
        std::size_t end = i + 1;
        while (end < m_seekTable.size() && m_seekTable[end].z == m_seekTable[i].z)
            ++end;
        i = end;
    }
    std::size_t const layers = p->starts.size();
    p->starts.push_back(m_seekTable.size());
    for (std::size_t k = 0; k < layers;)
    {
        p->pieceStarts.push_back(k);
        std::int64_t const from = m_seekTable[p->starts[k]].position;
        std::size_t const first = k;
        do
            ++k;
        while (k < layers && k - first < PieceLayers &&
               m_seekTable[p->starts[k]].position - from < PieceBytes);
    }
    std::size_t const pieceCount = p->pieceStarts.size();
    p->pieceStarts.push_back(layers);
    unsigned const workers = ReadAhead::Workers(pieceCount);
    if (workers < 2)
        return;
    p->path = path;
    p->identity = m_file.GET_IDENTITY();
    p->options = GetReadOptions();
    p->models = m_models;
    p->seekTable = m_seekTable;
    p->kind = this;
    p->readers.resize(workers);
    p->opened.resize(workers, 0);
    LayerPrefetch* const state = p.get();
    p->pieces = std::make_unique<PiecesInOrder<PrefetchPiece>>(
        pieceCount,
        [state](unsigned worker, std::size_t piece, PrefetchPiece& made) {
            std::unique_ptr<M2DSliceIO_mtt>& reader = state->readers[worker];
            if (!reader)
            {
                reader = state->kind->_NewLayerReader();
                reader->SetReadOptions(state->options);
                reader->m_models = state->models;
                reader->m_seekTable = state->seekTable;
                reader->m_file.SET_BUFFER_SIZE(ReaderBuffer);
                state->opened[worker] = ReadAhead::OpenSameFile(reader->m_file, state->path, state->identity);
            }
            std::size_t const first = state->pieceStarts[piece], end = state->pieceStarts[piece + 1];
            made.layers.resize(end - first);
            for (std::size_t k = first; k < end; ++k)
            {
                if (state->opened[worker])
                    reader->_PrefetchLayer(state->starts[k], state->starts[k + 1], made.layers[k - first]);
                else
                    made.layers[k - first].ok = false; // read on the scanning thread, which tells why
            }
        },
        ReadAhead::AheadPerWorker * workers);
    if (!p->pieces->Start(workers))
        return;
    m_prefetch = std::move(p);
}

void M2DSliceIO_mtt::_PrefetchLayer(std::size_t index, std::size_t end, ReadAhead::Layer& layer)
{
    layer.Reset();
    M2DSliceContainerScanInfo& info = layer.info;
    info.position = m_seekTable[index].position;
    info.positionGiven = true;
    info.z = m_seekTable[index].z;
    try
    {
        layer.ok =
            LayerFileSupport::ScanLayerInto(info, &layer.slice, _LayerVectorRoom(), [&](MLayerInput& input) {
                for (std::size_t i = index; i < end; ++i)
                    if (!_FetchLayer(input, i))
                        return false;
                return true;
            });
    }
    catch (std::exception const&)
    {
        // The scanning thread reads the layer again and tells what failed.
        layer.ok = false;
    }
    info.z = m_seekTable[index].z;
    layer.after = m_file.TELL();
}

bool M2DSliceIO_mtt::_TakePrefetched(std::size_t index, std::size_t end, M2DSliceContainerScanInfo& info)
{
    if (!ReadAhead::Started(m_prefetch, m_prefetchTried, [&] { _StartPrefetch(index); }))
        return false;
    LayerPrefetch& p = *m_prefetch;
    // A scan out of file order reads its layers here from now on.
    if (p.starts[p.next] != index || p.starts[p.next + 1] != end)
    {
        _StopPrefetch();
        return false;
    }
    if (p.held == nullptr)
    {
        std::exception_ptr failure;
        p.held = &p.pieces->Take(p.piece, failure);
        if (failure)
        {
            _StopPrefetch();
            return false;
        }
    }
    ReadAhead::Layer& layer = p.held->layers[p.next - p.pieceStarts[p.piece]];
    // A layer the worker could not parse is read again here, which tells why.
    if (!layer.ok)
    {
        _StopPrefetch();
        return false;
    }
    info = layer.info;
    p.at = layer.after;
    // The scan's slice is empty: the layer's blocks are handed over.
    _GetScanSlice()->Add(layer.slice, true);
    if (++p.next == p.pieceStarts[p.piece + 1])
    {
        p.pieces->GiveBack(p.piece);
        p.held = nullptr;
        if (++p.piece + 1 == p.pieceStarts.size())
            _StopPrefetch(); // every layer taken
    }
    return true;
}
