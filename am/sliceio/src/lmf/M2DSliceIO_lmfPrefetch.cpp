// Reading ahead: the layers of a scan that builds them are parsed on worker threads, each through a reader
// of its own on the same file, and taken in file order on the scanning thread. A layer's laser attributes
// carry over from the layers before it and its attribute combinations are numbered by their first
// appearance in the file, so a worker parses a run of layers from a state that knows no attribute and
// numbers the combinations of its run itself; taking a layer puts the state in force before it, numbers its
// new combinations and renumbers its blocks. A layer that used an attribute its run had not set, unless the
// state before it holds the value the worker assumed, is read again on the scanning thread, as is every
// layer a worker could not parse and, from then on, the rest. The layer section heads are walked by the
// workers in turn, each on to the end of its run, while the others parse.

#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_lmf.h"

#include "../LayerFileSupport.h"
#include "../ReadAhead.h"

#include "am/common/properties/IndexedProperties.h"
#include "common/threads/PiecesInOrder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace
{
// A worker parses a run of layers at a time, those that begin in this many bytes of the file, so that its
// file buffer serves several layers and each byte is read from the file about once.
constexpr long long PieceBytes = 256ll << 10;
constexpr unsigned long ReaderBuffer = 64ul << 10;
// Taking a parsed layer costs the scanning thread about a fifth of what parsing it costs a worker: workers
// beyond this many only wait, and each costs the scanning thread its start.
constexpr unsigned MaxWorkers = 8;
// The walk over the layer section heads reads this many bytes at a time: one read for a layer's head, or
// for the heads of several small layers.
constexpr std::size_t HeadWindow = 4096;

using ReaderState = M2DSliceIO_lmf::ReaderState;

// The attributes by record id (6 to 11): the same in both states, bit for bit; copied from one to the other.
bool SameAttribute(ReaderState const& a, ReaderState const& b, unsigned short id)
{
    auto same = [](auto x, auto y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    switch (id)
    {
    case 6:
        return same(a.power, b.power);
    case 7:
        return same(a.speed, b.speed);
    case 8:
        return same(a.focus, b.focus);
    case 9:
        return a.pointDistance == b.pointDistance;
    case 10:
        return a.exposureTime == b.exposureTime;
    default:
        return a.partId == b.partId;
    }
}

void CopyAttribute(ReaderState& to, ReaderState const& from, unsigned short id)
{
    switch (id)
    {
    case 6:
        to.power = from.power;
        break;
    case 7:
        to.speed = from.speed;
        break;
    case 8:
        to.focus = from.focus;
        break;
    case 9:
        to.pointDistance = from.pointDistance;
        break;
    case 10:
        to.exposureTime = from.exposureTime;
        break;
    default:
        to.partId = from.partId;
    }
}
} // namespace

using TrevSDK::Common::Threads::PiecesInOrder;
namespace ReadAhead = LayerFileSupport::ReadAhead;

struct M2DSliceIO_lmf::PrefetchLayer
{
    long long start = 0; // the layer section's position
    ReadAhead::Layer parsed;
    std::int32_t rawZ = 0;
    bool recordsBeforeZ = false;
    ReaderState state;                                  // at the layer's end, for the attributes the run set
    unsigned assigned = 0;                              // the attributes the run set up to the layer's end
    unsigned usedUnset = 0;                             // the attributes the layer's combinations took unset
    std::vector<std::pair<long, BuildProperties>> sets; // the run's numbers first met in the layer, in order
    long lastSet = -1; // the run's number of the layer's last combination, -1 for none
};

struct M2DSliceIO_lmf::PrefetchPiece
{
    std::vector<PrefetchLayer> layers;
    void Swap(PrefetchPiece& other) noexcept { layers.swap(other.layers); }
};

struct M2DSliceIO_lmf::LayerPrefetch
{
    // Run r holds the layers that begin in [first + r * PieceBytes, first + (r + 1) * PieceBytes).
    long long first = 0;
    std::size_t runs = 0;
    // What the readers are made from: copies taken on the scanning thread, which the workers only read.
    std::string path;
    MFile::FileIdentity identity; // of the scanning thread's file: a worker reads that file or none
    ReadOptions options;
    M2DSliceContainerIOProperties properties;
    double zScale = 0;
    long long fileEnd = 0;
    // The walk over the layer section heads, which the worker of each run takes on to its run's end: from
    // the next head to read, up to the end of the file or a head that the scan would refuse, which the
    // scanning thread then reads.
    std::mutex walkLock;
    long long walked = 0;
    bool walkEnded = false;
    std::vector<long long> heads; // every layer section walked, in file order
    long long windowAt = -1;      // the file bytes last read for the walk
    unsigned long windowBytes = 0;
    unsigned char window[HeadWindow];
    std::vector<std::unique_ptr<M2DSliceIO_lmf>> readers; // one per worker, made on the worker's thread
    std::vector<char> opened;                             // per worker: its reader has the file open
    std::unique_ptr<PiecesInOrder<PrefetchPiece>> pieces; // last: its threads end before the readers go
    std::size_t next = 0;                                 // the next layer to take, in run `piece`
    std::size_t piece = 0;                                // the run holding it
    PrefetchPiece* held = nullptr;                        // run `piece`, once taken

    // Walks the heads on up to `to` with `file`; under walkLock.
    void WalkTo(long long to, MFile& file)
    {
        while (!walkEnded && walked < to)
        {
            if (walked + 6 > windowAt + (long long)windowBytes || walked < windowAt)
            {
                windowAt = walked;
                windowBytes = file.READ_AT(walked, window, sizeof window);
            }
            unsigned char const* head = window + (walked - windowAt);
            unsigned const id = unsigned(head[0]) | unsigned(head[1]) << 8;
            long long const length = (long long)(std::uint32_t(head[2]) | std::uint32_t(head[3]) << 8 |
                                                 std::uint32_t(head[4]) << 16 | std::uint32_t(head[5]) << 24);
            if (walked + 6 > windowAt + (long long)windowBytes || id != 1 || walked + 6 + length > fileEnd)
            {
                walkEnded = true;
                break;
            }
            heads.push_back(walked);
            walked += 6 + length;
        }
        if (walked >= fileEnd)
            walkEnded = true;
    }
};

M2DSliceIO_lmf::M2DSliceIO_lmf() = default;

M2DSliceIO_lmf::~M2DSliceIO_lmf() = default;

bool M2DSliceIO_lmf::_CloseFile()
{
    _StopPrefetch();
    return true;
}

void M2DSliceIO_lmf::_StopPrefetch()
{
    if (!m_prefetch)
        return;
    m_prefetch.reset();
    m_file.SEEK(m_nextLayer, 0);
}

long long M2DSliceIO_lmf::_TellFilePos()
{
    return m_prefetch ? m_nextLayer : m_file.TELL();
}

bool M2DSliceIO_lmf::_SeekFilePos(long long position)
{
    _StopPrefetch();
    return I2DSliceIO::_SeekFilePos(position);
}

void M2DSliceIO_lmf::_StartPrefetch()
{
    char const* path = m_file.GET_FILENAME();
    if (path == nullptr || *path == '\0' || m_nextLayer <= 0 || m_nextLayer >= m_fileEnd)
        return;
    auto p = std::make_unique<LayerPrefetch>();
    p->first = m_nextLayer;
    p->runs = std::size_t((m_fileEnd - m_nextLayer + PieceBytes - 1) / PieceBytes);
    unsigned const workers = ReadAhead::Workers(p->runs, MaxWorkers);
    if (workers < 2)
        return;
    p->path = path;
    p->identity = m_file.GET_IDENTITY();
    p->options = GetReadOptions();
    p->properties = m_properties;
    p->zScale = m_zScale;
    p->fileEnd = m_fileEnd;
    p->walked = m_nextLayer;
    p->readers.resize(workers);
    p->opened.resize(workers, 0);
    LayerPrefetch* const state = p.get();
    p->pieces = std::make_unique<PiecesInOrder<PrefetchPiece>>(
        p->runs,
        [state](unsigned worker, std::size_t piece, PrefetchPiece& made) {
            std::unique_ptr<M2DSliceIO_lmf>& reader = state->readers[worker];
            if (!reader)
            {
                reader = std::make_unique<M2DSliceIO_lmf>();
                reader->SetReadOptions(state->options);
                reader->m_properties = state->properties;
                reader->m_zScale = state->zScale;
                reader->m_fileEnd = state->fileEnd;
                reader->m_localSets = true;
                reader->m_file.SET_BUFFER_SIZE(ReaderBuffer);
                state->opened[worker] = ReadAhead::OpenSameFile(reader->m_file, state->path, state->identity);
            }
            made.layers.clear();
            if (!state->opened[worker])
                return; // no layers: the scanning thread reads them
            long long const from = state->first + (long long)piece * PieceBytes;
            long long const to = from + PieceBytes;
            std::vector<long long> starts;
            {
                std::lock_guard<std::mutex> hold(state->walkLock);
                state->WalkTo(to, reader->m_file);
                auto const begin = std::lower_bound(state->heads.begin(), state->heads.end(), from);
                starts.assign(begin, std::lower_bound(begin, state->heads.end(), to));
            }
            made.layers.resize(starts.size());
            // A run starts knowing no attribute and no combination.
            reader->m_state = ReaderState();
            reader->m_assigned = 0;
            reader->m_setIndex.clear();
            reader->m_setSeenInLayer.clear();
            bool placed = !starts.empty() && reader->m_file.SEEK(starts.front(), 0);
            for (std::size_t k = 0; k < starts.size(); ++k)
            {
                PrefetchLayer& layer = made.layers[k];
                layer.start = starts[k];
                if (placed)
                    reader->_PrefetchLayer(layer);
                else
                    layer.parsed.ok = false; // read on the scanning thread, which tells why
                placed = placed && layer.parsed.ok &&
                         (k + 1 == starts.size() || layer.parsed.after == starts[k + 1]);
            }
        },
        ReadAhead::AheadPerWorker * workers);
    if (!p->pieces->Start(workers))
        return;
    m_prefetch = std::move(p);
}

void M2DSliceIO_lmf::_PrefetchLayer(PrefetchLayer& layer)
{
    layer.parsed.Reset();
    layer.sets.clear();
    m_layerSets.clear();
    m_usedUnset = 0;
    ++m_layerSerial;
    M2DSliceContainerScanInfo& info = layer.parsed.info;
    try
    {
        layer.parsed.ok = LayerFileSupport::ScanLayerInto(info, &layer.parsed.slice, _LayerVectorRoom(),
                                                          [&](MLayerInput& input) {
                                                              ScanningPass const pass(*this, true);
                                                              return _FetchLayer(&input, info, nullptr);
                                                          });
    }
    catch (std::exception const&)
    {
        // The scanning thread reads the layer again and tells what failed.
        layer.parsed.ok = false;
    }
    layer.parsed.after = m_file.TELL();
    layer.rawZ = m_rawZ;
    layer.recordsBeforeZ = m_recordsBeforeZ;
    layer.state = m_state;
    layer.assigned = m_assigned;
    layer.usedUnset = m_usedUnset;
    layer.sets.swap(m_layerSets);
    layer.lastSet = layer.sets.empty() ? -1 : m_state.setIndex;
}

bool M2DSliceIO_lmf::_TakePrefetched(M2DSliceContainerScanInfo& info, ITarget2DSlices* target)
{
    if (!ReadAhead::Started(m_prefetch, m_prefetchTried, [&] { _StartPrefetch(); }))
        return false;
    LayerPrefetch& p = *m_prefetch;
    // Runs without a layer of their own (inside a long layer, or past the end of the walk) are passed.
    while (p.held == nullptr || p.next == p.held->layers.size())
    {
        if (p.held != nullptr)
        {
            p.pieces->GiveBack(p.piece);
            p.held = nullptr;
            p.next = 0;
            ++p.piece;
        }
        bool walkedPast = false;
        {
            std::lock_guard<std::mutex> hold(p.walkLock);
            walkedPast = p.walkEnded && p.walked <= m_nextLayer;
        }
        if (p.piece == p.runs || walkedPast)
        {
            _StopPrefetch(); // every layer taken: the rest, if any, is read here
            return false;
        }
        std::exception_ptr failure;
        p.held = &p.pieces->Take(p.piece, failure);
        if (failure)
        {
            _StopPrefetch();
            return false;
        }
    }
    PrefetchLayer& layer = p.held->layers[p.next];
    if (layer.start != m_nextLayer)
    {
        _StopPrefetch();
        return false;
    }
    ReaderState const start = m_state;
    // The worker took an attribute its run had not set as the value a reader starts with.
    ReaderState const initial;
    bool assumed = true;
    for (unsigned short id = 6; id <= 11; ++id)
        if (layer.usedUnset & AttributeBit(id))
            assumed = assumed && SameAttribute(start, initial, id);
    if (!layer.parsed.ok || !assumed)
    {
        _StopPrefetch();
        return false;
    }
    std::int64_t const z = layer.parsed.info.z;
    if (m_thickness > 0 && m_nextZ < z && layer.rawZ != 0)
    {
        // A filler before the layer; what came before the z record would belong to the layer after it,
        // which this thread sorts out.
        if (layer.recordsBeforeZ || m_fillers >= MaxFillers)
        {
            _StopPrefetch();
            return false;
        }
        m_layerStates[m_nextLayer] = start;
        LayerFileSupport::ScanLayerInto(info, _GetScanSlice(), _LayerVectorRoom(), [&](MLayerInput&) {
            ++m_fillers;
            info.z = m_nextZ;
            info.position = 0;
            info.positionGiven = true;
            m_nextZ += m_thickness;
            return true;
        });
        m_filler = true;
        return true;
    }
    // The layer's combinations get the numbers of the file, new ones in the order the layer met them.
    // Past the limit of combinations the layer is read here again and fails as it does on one thread.
    std::size_t added = 0;
    for (auto const& entry : layer.sets)
        added += m_setIndex.count(entry.second) == 0 ? 1 : 0;
    if (m_setIndex.size() + added > MaxParameterSets)
    {
        _StopPrefetch();
        return false;
    }
    std::vector<std::pair<long, long>> numbers; // the run's number, the file's
    numbers.reserve(layer.sets.size());
    for (auto const& [local, key] : layer.sets)
    {
        long number = -1;
        _NumberSet(key, target, number); // within the limit, checked above
        numbers.emplace_back(local, number);
    }
    auto numberOf = [&](std::int64_t local) -> long {
        for (auto const& [l, g] : numbers)
            if (l == local)
                return g;
        return -1;
    };
    bool const renumber =
        std::any_of(numbers.begin(), numbers.end(), [](auto const& n) { return n.first != n.second; });
    if (renumber)
    {
        auto vectors = layer.parsed.slice.GetVectorsUpdate();
        for (M2DSliceVectorBlock* block = vectors->GetFirstBlock(); block != nullptr; block = block->next)
        {
            M2DSliceVectorTypeInfo& type = block->GetTypeInfo();
            type.SetIndex(e2DSliceVectorTypeIndexPostProcessParameters,
                          numberOf(type.GetIndex(e2DSliceVectorTypeIndexPostProcessParameters)));
        }
    }
    // The state after the layer: what its run set, over what was in force before the run.
    m_layerStates[m_nextLayer] = start;
    ReaderState after = start;
    for (unsigned short id = 6; id <= 11; ++id)
        if (layer.assigned & AttributeBit(id))
            CopyAttribute(after, layer.state, id);
    after.setIndex = layer.lastSet >= 0 ? numberOf(layer.lastSet) : start.setIndex;
    m_state = after;
    info = layer.parsed.info;
    m_nextZ = z + m_thickness;
    m_nextLayer = layer.parsed.after;
    m_filler = false;
    // The scan's slice is empty: the layer's blocks are handed over.
    _GetScanSlice()->Add(layer.parsed.slice, true);
    ++p.next;
    return true;
}
