// Reading ahead: a long program is cut into byte ranges, and workers parse the layers that start in each,
// each through a reader of its own on the same file; the scanning thread takes the layers in order. A layer
// belongs to the range its ";Layer" line starts in; a worker finds the first one from the start of a line,
// and the layer after a range's last one must be the next range's first, or the ranges are not used.

#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"

#include "../LayerFileSupport.h"
#include "../ReadAhead.h"

#include "fileio/crypto/AES128ECB.h"

#include "common/threads/PiecesInOrder.h"

#include <exception>
#include <string>
#include <utility>

namespace
{
// The text a worker parses at a time.
constexpr long long RangeBytes = 256ll << 10;
} // namespace

using TrevSDK::Common::Threads::PiecesInOrder;
namespace ReadAhead = LayerFileSupport::ReadAhead;

struct M2DSliceIO_bltlc::PrefetchRange
{
    std::vector<ReadAhead::Layer> layers; // the first `count` are this range's
    std::size_t count = 0;
    long long next = -1; // the line of the first layer after the range's, -1 when the text ends before one
    bool none = false;   // no layer's line starts in the range
    bool whole = false;  // the range was parsed to its end: no damaged layer, no line left unread
    void Swap(PrefetchRange& other) noexcept
    {
        layers.swap(other.layers);
        std::swap(count, other.count);
        std::swap(next, other.next);
        std::swap(none, other.none);
        std::swap(whole, other.whole);
    }
};

struct M2DSliceIO_bltlc::LayerPrefetch
{
    // What the readers are made from, taken on the scanning thread; the workers only read it.
    std::string path;
    MFile::FileIdentity identity; // of the scanning thread's file: a worker reads that file or none
    Key key{};
    ReadOptions options;
    long long start = 0; // the first range's start: a layer's line
    std::size_t ranges = 0;
    std::vector<std::unique_ptr<M2DSliceIO_bltlc>> readers; // one per worker, made on the worker's thread
    std::vector<char> opened;                               // per worker: its reader read the header
    std::unique_ptr<PiecesInOrder<PrefetchRange>> pieces;    // last: its threads end before the readers go
    std::size_t range = 0;                                  // the range taken from
    std::size_t layer = 0;                                  // its next layer
    PrefetchRange* held = nullptr;                          // range `range`, once taken
    long long expected = -1; // the line the next layer must start at, -1 before the first
    long long at = -1;       // the position after the last layer taken
};

M2DSliceIO_bltlc::~M2DSliceIO_bltlc() = default;

long long M2DSliceIO_bltlc::_PrefetchedUntil() const
{
    return m_prefetch && m_prefetch->at >= 0 ? m_prefetch->at : -1;
}

void M2DSliceIO_bltlc::_StopPrefetch()
{
    if (!m_prefetch)
        return;
    long long const at = m_prefetch->at;
    m_prefetch.reset();
    if (at >= 0)
        _SeekTo(at, true);
}

void M2DSliceIO_bltlc::_StartPrefetch()
{
    char const* path = m_file.GET_FILENAME();
    if (path == nullptr || *path == '\0')
        return;
    long long const start = _TellFilePos();
    long long const size = m_file.SIZE();
    if (start < m_text_start || size <= start)
        return;
    std::size_t const ranges = static_cast<std::size_t>((size - start + RangeBytes - 1) / RangeBytes);
    unsigned const workers = ReadAhead::Workers(ranges);
    if (workers < 2)
        return;
    auto p = std::make_shared<LayerPrefetch>();
    p->path = path;
    p->identity = m_file.GET_IDENTITY();
    p->key = m_key;
    p->options = GetReadOptions();
    p->start = start;
    p->ranges = ranges;
    p->readers.resize(workers);
    p->opened.resize(workers, 0);
    LayerPrefetch* const state = p.get();
    p->pieces = std::make_unique<PiecesInOrder<PrefetchRange>>(
        ranges,
        [state](unsigned worker, std::size_t index, PrefetchRange& made) {
            std::unique_ptr<M2DSliceIO_bltlc>& reader = state->readers[worker];
            if (!reader)
            {
                reader = std::make_unique<M2DSliceIO_bltlc>();
                reader->SetKey(state->key);
                reader->SetReadOptions(state->options);
                state->opened[worker] = reader->OpenFile(state->path, Read) &&
                                        reader->GetFile().GET_IDENTITY() == state->identity &&
                                        reader->ReadHeader(nullptr);
            }
            made.count = 0;
            made.next = -1;
            made.none = false;
            made.whole = false;
            if (!state->opened[worker])
                return; // the scanning thread reads the layers, which tells why
            long long const from = state->start + static_cast<long long>(index) * RangeBytes;
            reader->_PrefetchRange(from, from + RangeBytes, index == 0, made);
        },
        ReadAhead::AheadPerWorker * workers);
    if (!p->pieces->Start(workers))
        return;
    m_prefetch = std::move(p);
}

void M2DSliceIO_bltlc::_PrefetchRange(long long from, long long to, bool first, PrefetchRange& range)
{
    m_fault.clear();
    // Into the range at the start of a line: the line holding its first byte belongs to the range before.
    if (!_SeekTo(first ? from : from - 1, true))
        return;
    if (!first)
    {
        std::string_view skipped;
        if (!_ReadLine(skipped))
        {
            // The text ends in that line; a line too long is left to the reading in order.
            range.whole = m_fault.empty();
            return;
        }
    }
    // The first layer is looked for in the range alone: a layer longer than many ranges is parsed once,
    // by the range it starts in.
    m_layerLimit = to;
    m_searchLimit = to;
    for (;;)
    {
        if (range.count == range.layers.size())
            range.layers.emplace_back();
        ReadAhead::Layer& layer = range.layers[range.count];
        layer.Reset();
        m_pastLimit = false;
        bool ok = false;
        try
        {
            std::int64_t z = 0;
            ok = LayerFileSupport::ScanLayerInto(layer.info, &layer.slice, _LayerVectorRoom(),
                                                 [&](MLayerInput& input) { return _LoadLayer(input, z); });
        }
        catch (std::exception const&)
        {
            break; // the scanning thread reads the layer again and tells what failed
        }
        if (ok)
        {
            layer.after = _TellFilePos();
            ++range.count;
            m_searchLimit = -1;
            continue;
        }
        if (!m_fault.empty())
            break;
        // The next layer lies beyond the range, no layer starts in it, or the text ends.
        range.none = m_pastLimit && range.count == 0;
        range.next = m_pastLimit && !range.none ? _TellFilePos() : -1;
        range.whole = true;
        break;
    }
    m_layerLimit = -1;
    m_searchLimit = -1;
}

bool M2DSliceIO_bltlc::_TakePrefetched(M2DSliceContainerScanInfo& info)
{
    if (!ReadAhead::Started(m_prefetch, m_prefetchTried, [&] { _StartPrefetch(); }))
        return false;
    LayerPrefetch& p = *m_prefetch;
    for (;;)
    {
        if (p.held == nullptr)
        {
            std::exception_ptr failure;
            p.held = &p.pieces->Take(p.range, failure);
            if (failure)
                break;
        }
        PrefetchRange& range = *p.held;
        if (p.layer < range.count)
        {
            ReadAhead::Layer& layer = range.layers[p.layer];
            // The ranges join: the layer is the one a reading in order finds next.
            if (p.expected >= 0 && layer.info.position != p.expected)
                break;
            info = layer.info;
            // The scan's slice is empty: the layer's blocks are handed over.
            _GetScanSlice()->Add(layer.slice, true);
            p.at = layer.after;
            p.expected = -1;
            ++p.layer;
            return true;
        }
        // A damaged layer is read here, which tells why; after the text's last layer the reading in order
        // finds the end itself. Where no layer starts in a range, the layer expected must lie beyond it.
        if (!range.whole)
            break;
        if (range.none)
        {
            long long const end = p.start + static_cast<long long>(p.range + 1) * RangeBytes;
            if (p.expected >= 0 && p.expected < end)
                break;
        }
        else if (range.next < 0)
            break;
        else
            p.expected = range.next;
        p.pieces->GiveBack(p.range);
        p.held = nullptr;
        p.layer = 0;
        if (++p.range == p.ranges)
            break;
    }
    _StopPrefetch();
    return false;
}
