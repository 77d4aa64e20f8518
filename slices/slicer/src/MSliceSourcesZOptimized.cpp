/*
 * Finds the triangles and graph edges of a mesh that reach into a z range by moving two positions
 * upward through its vertices. The plain source takes the vertices in point-list order, while the
 * transformed one maps, truncates and sorts them. Over that sequence run two SweepStates, one for
 * triangles and one for graph edges, each with its own positions and lists. A state uses the
 * precomputed triangle arrivals where they are usable and counts vertex visits otherwise. Init has
 * to follow a change of the vertices or the transform, and the mesh's destroyed event empties the
 * source.
 */
#include "slices/slicer/MSliceSourcesZOptimized.h"

#include "math/mathcore/MMTransform.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPointContainer.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace TrevSDK::AM::Slicer::Detail
{
namespace
{
// Calls f for every triangle that uses the point, in the order of its neighbour array.
template <class F> void ForEachIncident(MStlBase*, MStlPoint const* p, MStlTriangle const*, F&& f)
{
    // A point without the array contributes no triangles, so the counting sweep meets a triangle
    // only through points that have one.
    if (!p->HasNeighbourArray())
        return;
    std::uint32_t const n = p->GetNumTriangles();
    DLIST_ELEMENT<MStlTriangle>* const* nodes = p->GetNeighbours();
    for (std::uint32_t i = 0; i < n; ++i)
        f(&nodes[i]->element);
}

// Calls f for every graph edge that ends in the point, in the order of its edge fan.
template <class F> void ForEachIncident(MStlBase* mesh, MStlPoint const* p, MStlGraphEdge const*, F&& f)
{
    MStlGraphFeature const* graphs = mesh->GetGraphsFeature();
    if (graphs == nullptr || !graphs->HasVertexInfo())
        return;
    MStlGraphVertexInfo const& info = graphs->GetInfo(*p);
    for (unsigned long i = 0; i < info.GetNumEdges(); ++i)
        f(&info.GetEdge(i)->element);
}

// The number of vertices between two stages of fetching: _Sweep asks for the point 12 vertices
// ahead, its incidence array 8 ahead and its elements 4 ahead.
constexpr std::size_t kPrefetchDistance = 4;

// The vertex collection on several threads: index runs per stream, streams per thread, and points per
// thread at least.
constexpr long kRunsPerStream = 64;
constexpr long kStreamsPerThread = 16;
constexpr std::size_t kPointsPerCollectingThread = std::size_t(1) << 17;

// Asks the processor for the incident triangles of a point (and the next point) ahead of their use.
void Prefetch(MStlBase*, MStlPoint const* p, MStlTriangle const*)
{
    if (!p->HasNeighbourArray())
        return;
    DLIST_ELEMENT<MStlTriangle>* const* nodes = p->GetNeighbours();
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
        __builtin_prefetch(&nodes[i]->element);
}

// Nothing is fetched ahead for graph edges; the empty overload lets _Sweep serve both kinds of
// element. The last parameter is a tag: callers pass null and its type picks the overload.
void Prefetch(MStlBase*, MStlPoint const*, MStlGraphEdge const*) {}

void PrefetchIncidence(MStlPoint const* p, MStlTriangle const*)
{
    if (p->HasNeighbourArray())
        __builtin_prefetch(p->GetNeighbours());
}

void PrefetchIncidence(MStlPoint const*, MStlGraphEdge const*) {}

void CollectPoints(PointListSequence& sequence);

template <class F> void ForEachElement(MStlBase* mesh, MStlTriangle const*, F&& f)
{
    auto const end = MStlIteratorStlTriangle::End(mesh->GetMainFeature());
    for (auto it = MStlIteratorStlTriangle::Begin(mesh->GetMainFeature()); it != end; ++it)
        f((*it)->element);
}

template <class F> void ForEachElement(MStlBase* mesh, MStlGraphEdge const*, F&& f)
{
    auto const end = MStlIteratorStlEdge::End(mesh);
    for (auto it = MStlIteratorStlEdge::Begin(mesh); it != end; ++it)
        f(*it);
}
} // namespace

// The arrivals refer to places in the entries, so the entries have to be complete first.
void PointListSequence::Collect()
{
    CollectPoints(*this);
    TakeArrivals();
}

namespace
{
// Fills the entries so that entry k is the k-th point of the mesh's list, whichever of the two
// ways below is taken. Nothing is sorted here, so the sweep depends on the list itself rising in
// z. Without a mesh the entries stay empty.
void CollectPoints(PointListSequence& sequence)
{
    using Entry = PointListSequence::Entry;
    std::vector<Entry>& entries = sequence.entries;
    MStlBase const* const mesh = sequence.mesh;
    entries.clear();
    if (mesh == nullptr)
        return;
    using Node = SLIST_ELEMENT<MStlPoint>;
    MStlPointContainer& container = const_cast<MStlBase*>(mesh)->GetPointList().GetContainer();
    H_LSHADOW_LIST<MStlPoint> const* index = container.GetShadow();
    Node const* head = container.GetHead();
    long const runs = index != nullptr ? index->GetLast() : 0;
    // The list's index splits it into runs of known length: long lists are taken run by run on several
    // threads, each entry at the place the walk from the head would give it.
    std::vector<std::size_t> starts;
    // Fewer than 128 runs are not worth splitting, and an index that does not begin at the head of
    // the list cannot give the places of the entries.
    if (head != nullptr && runs >= 2 * kRunsPerStream && index->At(0).node == head)
    {
        // starts[r] is the number of points before run r. Runs of 3, 4 and 2 points give 0, 3, 7
        // and 9, and the tail node makes 10 in all. If the container counts otherwise, the index
        // is not used and the list is walked from its head.
        starts.resize(std::size_t(runs) + 1);
        for (long r = 0; r < runs; ++r)
            starts[std::size_t(r) + 1] = starts[std::size_t(r)] + index->At(r).count;
        // The tail entry's node ends the last run.
        if (starts.back() + 1 != container.GetCount())
            starts.clear();
    }
    if (starts.empty())
    {
        entries.reserve(mesh->GetPointList().GetNumberOfPoints());
        for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
            entries.push_back(Entry{it->GetZ(), &*it});
        return;
    }
    // The full size is set before the threads start: each then writes to places of its own and the
    // vector never reallocates under them.
    entries.resize(container.GetCount());
    // With 6400 runs there are 100 streams, enough for 6 threads. If the number of points allows
    // only 4, total becomes 64, which is 16 streams for each thread and 100 runs for each stream.
    long const streams = runs / kRunsPerStream;
    unsigned int const threads = static_cast<unsigned int>(std::min<long>(
        TrevSDK::Triangles::Data::WorkerThreadCount(entries.size(), kPointsPerCollectingThread),
        std::max(1L, streams / kStreamsPerThread)));
    long const total = std::max(1L, std::min(streams, long(threads) * kStreamsPerThread));
    auto walk = [&](unsigned int t) {
        // The thread's streams advance side by side, so that their nodes are fetched together.
        Node const* at[kStreamsPerThread];
        std::size_t put[kStreamsPerThread];
        std::size_t end[kStreamsPerThread];
        // Since total is at most threads times kStreamsPerThread, no thread gets more streams than
        // the arrays above can hold.
        long const first = total * long(t) / long(threads), last = total * long(t + 1) / long(threads);
        int const n = int(last - first);
        for (int s = 0; s < n; ++s)
        {
            // The end of one stream is computed like the start of the next, also across threads,
            // so the runs are covered without gap or overlap.
            long const r0 = runs * (first + s) / total, r1 = runs * (first + s + 1) / total;
            at[s] = index->At(r0).node;
            put[s] = starts[std::size_t(r0)];
            // The last stream runs on to the tail.
            end[s] = r1 == runs ? entries.size() : starts[std::size_t(r1)];
        }
        // Streams may differ in length, so the rounds go on until one passes in which no stream
        // had a point left. A finished stream is skipped, and its node pointer is not followed
        // again.
        for (bool active = true; active;)
        {
            active = false;
            for (int s = 0; s < n; ++s)
                if (put[s] < end[s])
                {
                    entries[put[s]++] = Entry{at[s]->element.GetZ(), &at[s]->element};
                    at[s] = at[s]->next;
                    active = true;
                }
        }
    };
    TrevSDK::Triangles::Data::RunOnWorkers(threads, walk);
}
} // namespace

// The sequence has to be filled before this if its arrivals are to be used: they decide here
// whether a counter mask is registered with the mesh.
template <class E, int N, class Seq>
SweepState<E, N, Seq>::SweepState(MStlBase* mesh, Seq const* sequence) : m_mesh(mesh), m_sequence(sequence)
{
    if (m_mesh != nullptr && _Arrivals() == nullptr)
        m_counters = std::make_unique<MDataMaskBits<E>>(m_mesh->GetMasks(), 4, 0);
    Init();
}

template <class E, int N, class Seq> void SweepState<E, N, Seq>::Init()
{
    if (m_mesh != nullptr)
        m_lower = m_upper = m_sequence->Begin();
    else
        m_lower = m_upper = Position{};
    // As the last upper bound, this value sends the next update with a smaller zmax down the
    // restart path. That path clears the lists, which Init itself leaves as they are, and also the
    // counters when visits are counted.
    m_lastLower = m_lastUpper = 2147483647;
    m_active = 0;
    m_arrivals = _Arrivals();
    if (m_arrivals == nullptr)
        _EnsureCounters();
}

// Provides counters for a state that began with arrivals and has no mask. They are a plain vector
// indexed by mask index, so changing over to counting registers nothing with the mesh.
template <class E, int N, class Seq> void SweepState<E, N, Seq>::_EnsureCounters()
{
    if constexpr (std::is_same_v<E, MStlTriangle> && std::is_same_v<Seq, PointListSequence>)
        if (m_mesh != nullptr && !m_counters)
            m_ownCounters.assign(m_sequence->arrivals.indexBound, 0);
}

template <class E, int N, class Seq> TriangleArrivals const* SweepState<E, N, Seq>::_Arrivals() const
{
    if constexpr (std::is_same_v<E, MStlTriangle> && std::is_same_v<Seq, PointListSequence>)
    {
        TriangleArrivals const& arrivals = m_sequence->arrivals;
        // The table needs one value more than there are entries, because it is also read at the
        // end position, once every vertex has been passed.
        if (m_mesh != nullptr && arrivals.usable && arrivals.before.size() == m_sequence->entries.size() + 1)
            return &arrivals;
    }
    return nullptr;
}

template <class E, int N, class Seq>
void SweepState<E, N, Seq>::_UpdateFromArrivals(std::int64_t zmin, std::int64_t zmax)
{
    if constexpr (std::is_same_v<E, MStlTriangle> && std::is_same_v<Seq, PointListSequence>)
    {
        TriangleArrivals const& arrivals = *m_arrivals;
        // The positions only move upward, so a smaller upper bound starts again from the first
        // vertex with empty lists.
        if (m_lastUpper > zmax)
        {
            for (int k = 0; k < 2; ++k)
            {
                m_lists[k].clear();
                m_indices[k].clear();
            }
            m_active = 0;
            m_lower = m_upper = m_sequence->Begin();
        }
        Seq const& seq = *m_sequence;
        // Read before the upper position moves. The triangles first met by this update are those
        // ranked from metBefore up to met: if the table holds 2 at the old position and 3 at the
        // new one, only rank 2 is new.
        std::size_t const metBefore = arrivals.before[m_upper];
        while (!seq.AtEnd(m_upper) && seq.Z(m_upper) <= zmax)
            seq.Next(m_upper);
        while (!seq.AtEnd(m_lower) && seq.Z(m_lower) < zmin)
            seq.Next(m_lower);
        std::size_t const met = arrivals.before[m_upper];
        // The ranks listed stay in rank order: the list keeps its order and the new ones come after it.
        std::vector<E const*>& to = m_lists[1 - m_active];
        std::vector<unsigned long>& toRanks = m_indices[1 - m_active];
        to.clear();
        toRanks.clear();
        std::size_t const lower = m_lower;
        // In this mode m_indices holds arrival ranks, not mask indices. A triangle stays while its
        // last vertex is not yet below zmin: with its last vertex at position 7 it is kept for a
        // lower position of 7 and dropped for 8.
        for (unsigned long rank : m_indices[m_active])
            if (arrivals.last[rank] >= lower)
            {
                to.push_back(arrivals.triangles[rank]);
                toRanks.push_back(rank);
            }
        // A triangle that begins and ends within one upward jump, wholly below zmin, is left out
        // here and never listed.
        for (std::size_t rank = metBefore; rank < met; ++rank)
            if (arrivals.last[rank] >= lower)
            {
                to.push_back(arrivals.triangles[rank]);
                toRanks.push_back(rank);
            }
        m_lists[m_active].clear();
        m_indices[m_active].clear();
        m_active = 1 - m_active;
        m_lastLower = zmin;
        m_lastUpper = zmax;
    }
    else
    {
        (void)zmin;
        (void)zmax;
    }
}

// Changes a state from arrivals to counters by rebuilding the counts that the sweeps would have
// left. Each vertex before the upper position counts once, and each before the lower position once
// more. A triangle with three vertices behind the upper and one behind the lower position
// therefore gets 4.
template <class E, int N, class Seq> void SweepState<E, N, Seq>::_CountPassed()
{
    _EnsureCounters();
    _ResetCounters();
    Seq const& seq = *m_sequence;
    for (Position bound : {m_upper, m_lower})
        for (Position p = seq.Begin(); p != bound; seq.Next(p))
            ForEachIncident(m_mesh, seq.Point(p), static_cast<E const*>(nullptr), [&](E const* e) {
                unsigned long const index = e->GetMaskIndex();
                _SetCount(index, static_cast<unsigned char>(_Count(index) + 1));
            });
    // The listed elements stay, but their ranks have to become mask indices, since the counting
    // code looks up the counters by them.
    for (std::size_t i = 0; i < m_lists[m_active].size(); ++i)
        m_indices[m_active][i] = m_lists[m_active][i]->GetMaskIndex();
}

// Drops the counters and all pointers into the mesh. From then on UpdateRange leaves both lists
// empty.
template <class E, int N, class Seq> void SweepState<E, N, Seq>::DetachMesh()
{
    m_counters.reset();
    m_ownCounters.clear();
    m_mesh = nullptr;
    m_arrivals = nullptr;
    m_lists[0].clear();
    m_lists[1].clear();
    m_indices[0].clear();
    m_indices[1].clear();
    m_active = 0;
}

template <class E, int N, class Seq>
void SweepState<E, N, Seq>::_Sweep(Position& position, std::int64_t bound, bool inclusive)
{
    // Bound by memory: ahead of the vertex being counted, first its point, then its incidence array,
    // then its elements are fetched.
    Seq const& seq = *m_sequence;
    // The walk stops at the first vertex beyond the bound, which is right only if the sequence
    // rises in z. The upper sweep includes its bound and the lower one stops before it, so an
    // element that merely touches the range at either end stays listed.
    while (!seq.AtEnd(position) && (inclusive ? seq.Z(position) <= bound : seq.Z(position) < bound))
    {
        if (!seq.AtEnd(position + 3 * kPrefetchDistance))
            __builtin_prefetch(seq.Point(position + 3 * kPrefetchDistance));
        if (!seq.AtEnd(position + 2 * kPrefetchDistance))
            PrefetchIncidence(seq.Point(position + 2 * kPrefetchDistance), static_cast<E const*>(nullptr));
        if (!seq.AtEnd(position + kPrefetchDistance))
            Prefetch(m_mesh, seq.Point(position + kPrefetchDistance), static_cast<E const*>(nullptr));
        _Reach(seq.Point(position));
        seq.Next(position);
    }
}

// Sets the counts of all elements back to zero. With a mask this visits every element of the mesh,
// so a restart costs far more than a step upward.
template <class E, int N, class Seq> void SweepState<E, N, Seq>::_ResetCounters()
{
    if (!m_counters)
    {
        std::fill(m_ownCounters.begin(), m_ownCounters.end(), 0);
        return;
    }
    MDataMaskBits<E>& counters = *m_counters;
    ForEachElement(m_mesh, static_cast<E const*>(nullptr), [&counters](E const& e) { counters.Set(e, 0); });
}

template <class E, int N, class Seq> void SweepState<E, N, Seq>::_Reach(MStlPoint const* point)
{
    std::vector<E const*>& active = m_lists[m_active];
    std::vector<unsigned long>& indices = m_indices[m_active];
    ForEachIncident(m_mesh, point, static_cast<E const*>(nullptr), [&](E const* e) {
        unsigned long const index = e->GetMaskIndex();
        unsigned char const c = _Count(index);
        // A count of 0 means that neither sweep has met the element, so it is listed once, in the
        // order of first meeting. A dropped element keeps its full count and is not listed again
        // before the counters are reset.
        if (c == 0)
        {
            active.push_back(e);
            indices.push_back(index);
        }
        _SetCount(index, static_cast<unsigned char>(c + 1));
    });
}

template <class E, int N, class Seq> void SweepState<E, N, Seq>::UpdateRange(std::int64_t zmin, std::int64_t zmax)
{
    // The lists still hold the result for this range.
    if (zmin == m_lastLower && zmax == m_lastUpper)
        return;
    if (m_mesh == nullptr)
    {
        m_lists[0].clear();
        m_lists[1].clear();
        m_indices[0].clear();
        m_indices[1].clear();
        m_active = 0;
        return;
    }
    // The arrivals assume that the upper position meets each triangle first, which holds while
    // zmin does not exceed zmax. After an inverted range the state goes on counting until the next
    // Init.
    if (m_arrivals != nullptr)
    {
        if (zmin <= zmax)
        {
            _UpdateFromArrivals(zmin, zmax);
            return;
        }
        // The lower bound may pass the upper one and meet elements first: the counters follow that.
        _CountPassed();
        m_arrivals = nullptr;
    }
    // The counts cannot be run backwards, so a smaller upper bound clears everything and sweeps
    // again from the first vertex.
    if (m_lastUpper > zmax)
    {
        m_lists[0].clear();
        m_lists[1].clear();
        m_indices[0].clear();
        m_indices[1].clear();
        m_active = 0;
        _ResetCounters();
        m_lower = m_upper = m_sequence->Begin();
        m_lastLower = m_lastUpper = 2147483647;
    }
    _Sweep(m_upper, zmax, true);
    _Sweep(m_lower, zmin, false);
    std::vector<E const*> const& from = m_lists[m_active];
    std::vector<unsigned long> const& fromIndices = m_indices[m_active];
    std::vector<E const*>& to = m_lists[1 - m_active];
    std::vector<unsigned long>& toIndices = m_indices[1 - m_active];
    to.clear();
    toIndices.clear();
    // Each of the N vertices is counted once by each sweep, so 2 * N means that the element lies
    // wholly below zmin. A triangle with heights 10, 20 and 30 has 2 + 1 = 3 for the range 15 to
    // 25 and stays. For 30 to 40 it has 3 + 2 = 5 and still stays, and for 35 to 45 it reaches 6
    // and goes.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (_Count(fromIndices[i]) < 2 * N)
        {
            to.push_back(from[i]);
            toIndices.push_back(fromIndices[i]);
        }
    // The two lists change roles with each update. Clearing a vector keeps its memory, so later
    // updates seldom allocate.
    m_lists[m_active].clear();
    m_indices[m_active].clear();
    m_active = 1 - m_active;
    m_lastLower = zmin;
    m_lastUpper = zmax;
}

// The member templates are defined in this source, so each further pair of element and sequence
// needs its own line here. The number is the count of vertices per element.
template class SweepState<MStlTriangle, 3, PointListSequence>;
template class SweepState<MStlGraphEdge, 2, PointListSequence>;
template class SweepState<MStlTriangle, 3, SortedSequence<MSliceSourceStlStandardTransformedZOptimized::SortedVertex>>;
template class SweepState<MStlGraphEdge, 2, SortedSequence<MSliceSourceStlStandardTransformedZOptimized::SortedVertex>>;
} // namespace TrevSDK::AM::Slicer::Detail

namespace
{
// Masks and callbacks register with the mesh, which takes a modifiable pointer.
MStlBase* Writable(MStlBase const* mesh) { return const_cast<MStlBase*>(mesh); }

// The sequence of a standard source, bound to its mesh and taken before the states use it.
std::shared_ptr<TrevSDK::AM::Slicer::Detail::PointListSequence> CollectedSequence(MStlBase const* mesh)
{
    auto sequence = std::make_shared<TrevSDK::AM::Slicer::Detail::PointListSequence>();
    sequence->mesh = mesh;
    sequence->Collect();
    return sequence;
}
} // namespace

// The sweep states look at the collected sequence in their constructors, so m_sequence has to be
// declared before them in the class.
MSliceSourceStlStandardZOptimized::MSliceSourceStlStandardZOptimized(MStlBase const* mesh)
    : MSliceSourceStlStandard(mesh), MStlCallback(Writable(mesh)), m_sequence(CollectedSequence(mesh)),
      m_triangles(Writable(mesh), m_sequence.get()), m_edges(Writable(mesh), m_sequence.get())
{
    if (mesh != nullptr)
        _EnableEvent(STL_EVENT_DESTROYED);
}

// Shares the collected vertices with the other source but not its progress: the new states start
// at the first vertex and sweep on their own.
MSliceSourceStlStandardZOptimized::MSliceSourceStlStandardZOptimized(
    MSliceSourceStlStandardZOptimized const& other)
    : MSliceSourceStlStandard(other.m_mesh), MStlCallback(Writable(other.m_mesh)),
      m_sequence(other.m_sequence), m_triangles(Writable(other.m_mesh), m_sequence.get()),
      m_edges(Writable(other.m_mesh), m_sequence.get())
{
    if (m_mesh != nullptr)
        _EnableEvent(STL_EVENT_DESTROYED);
}

MSliceSourceStlStandardZOptimized::~MSliceSourceStlStandardZOptimized() = default;

void MSliceSourceStlStandardZOptimized::Init()
{
    // A sequence shared with another source is left as it is: it was taken from the same mesh, and the
    // other source may be reading it.
    if (m_sequence.use_count() == 1)
        m_sequence->Collect();
    // The states are set back after the collection, because their positions and arrivals belong to
    // the entries as they are now.
    m_triangles.Init();
    m_edges.Init();
    if (m_mesh != nullptr && _GetStl() != nullptr)
        _EnableEvent(STL_EVENT_DESTROYED);
}

void MSliceSourceStlStandardZOptimized::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const&)
{
    if (id != STL_EVENT_DESTROYED)
        return;
    // Entries and arrivals point into the mesh, so all of them go with it. Sources that share the
    // sequence may each do this, and clearing it again changes nothing.
    m_triangles.DetachMesh();
    m_edges.DetachMesh();
    m_sequence->mesh = nullptr;
    m_sequence->entries.clear();
    m_sequence->arrivals = TrevSDK::AM::Slicer::Detail::TriangleArrivals{};
    m_mesh = nullptr;
}

// Vertices of equal z keep the order of the mesh's point list, which makes the result of std::sort
// repeatable although it is not a stable sort. The address would matter only if z and sequence
// were both equal.
bool MSliceSourceStlStandardTransformedZOptimized::SortedVertex::operator<(SortedVertex const& o) const
{
    return std::make_tuple(z, sequence, reinterpret_cast<std::uintptr_t>(point)) <
           std::make_tuple(o.z, o.sequence, reinterpret_cast<std::uintptr_t>(o.point));
}

namespace
{
// Lets the constructor below attach the sorted vertices within its initializer list, before the
// first sweep state asks the sequence for its beginning.
template <class S> S const* BindSorted(S& s, std::vector<MSliceSourceStlStandardTransformedZOptimized::SortedVertex> const* v)
{
    s.sorted = v;
    return &s;
}
} // namespace

MSliceSourceStlStandardTransformedZOptimized::MSliceSourceStlStandardTransformedZOptimized(MStlBase const* mesh,
                                                                                           MMTransform const* transform)
    : MSliceSourceStlStandard(mesh), MStlCallback(Writable(mesh)), m_transform(transform),
      m_triangles(Writable(mesh), BindSorted(m_sequence, &m_sorted)), m_edges(Writable(mesh), &m_sequence)
{
    if (mesh != nullptr)
        _EnableEvent(STL_EVENT_DESTROYED);
    // Until here the states were set up on an empty vertex list. This fills the list and sets them
    // up again.
    Init();
}

MSliceSourceStlStandardTransformedZOptimized::~MSliceSourceStlStandardTransformedZOptimized() = default;

void MSliceSourceStlStandardTransformedZOptimized::Init()
{
    m_sorted.clear();
    if (m_mesh != nullptr)
    {
        // The mask is made once and kept. A later Init overwrites the vertex of every point in it.
        if (!m_vertices)
            m_vertices = std::make_unique<MDataMask<MStlPoint, Vertex>>(Writable(m_mesh)->GetMasks(), Vertex{});
        m_sorted.reserve(m_mesh->GetPointList().GetNumberOfPoints());
        std::uint64_t k = 0;
        for (auto it = m_mesh->BeginPoint(); it != m_mesh->EndPoint(); ++it, ++k)
        {
            MMPoint3d<double> p = static_cast<MMPoint3d<double>>(*it);
            if (m_transform != nullptr)
                m_transform->Transform(p, false);
            // The truncated z serves both the sort and the stored vertex, so the two agree.
            // Heights of 10.2 and 10.9 both become 10, and the place in the point list then
            // decides their order.
            Vertex const v{static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y),
                           static_cast<std::int64_t>(p.z)};
            m_sorted.push_back(SortedVertex{v.z, k, &*it});
            m_vertices->SetInfo(*it, v);
        }
        // A transform can change which vertex is higher, so the order of the point list cannot be
        // relied on here.
        std::sort(m_sorted.begin(), m_sorted.end());
    }
    m_triangles.Init();
    m_edges.Init();
}

void MSliceSourceStlStandardTransformedZOptimized::_OnStlBaseEvent(MStlCallBackEventID id,
                                                                  MStlCallBackEventParameters const&)
{
    if (id != STL_EVENT_DESTROYED)
        return;
    m_triangles.DetachMesh();
    m_edges.DetachMesh();
    // The mask is registered with the mesh and the sorted vertices point to its points, so neither
    // is kept beyond it.
    m_vertices.reset();
    m_sorted.clear();
    m_mesh = nullptr;
}
