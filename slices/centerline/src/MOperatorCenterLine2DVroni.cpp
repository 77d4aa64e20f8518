/*
 * Computes the centre line of closed contours. SetInput copies each contour and feeds its segments
 * to the Voronoi kit; Operate has the kit compute the diagram and its medial axis, builds a graph
 * with two directed edges per stretch, and runs the filters in the order they were appended. Kit
 * and graph point into the copied border, and the copied points refer back to the caller's
 * contours. Call Clear before loading a new input, since Operate adds to the graph already there.
 */
#include "slices/centerline/MOperatorCenterLine2DVroni.h"

#include "VoronoiKit.h"

#include <algorithm>
#include <vector>

namespace
{
using CenterLine2D::Vertex;

// The process-wide centre-line lock: operators on several threads run one after the other, and the node
// pools of the graph lists are only used under it.
std::recursive_mutex& CenterLineLock()
{
    // Being recursive, it lets one thread own several operators at once.
    static std::recursive_mutex mutex;
    return mutex;
}

struct Sample
{
    double x, y, r;
};

struct SampleList
{
    std::vector<Sample> samples;
    double scale = 1.0, shiftX = 0.0, shiftY = 0.0;
};

// Maps a kit point back to input units and appends it to the sample list.
void TrevalisAddPoint(double x, double y, double r, void* list)
{
    auto* samples = static_cast<SampleList*>(list);
    // This must stay the same mapping as in Operate, or curve points would not line up with the
    // vertices at their ends.
    samples->samples.push_back(
        Sample{x / samples->scale + samples->shiftX, y / samples->scale + samples->shiftY, r / samples->scale});
}
} // namespace

// The lock is taken here and held for the operator's whole life, so another thread's constructor
// waits until this object is destroyed.
MOperatorCenterLine2DVroni::MOperatorCenterLine2DVroni()
    : lock(CenterLineLock()), centerLineInfo(std::make_unique<CenterLineInfo>()),
      kit(std::make_unique<CenterLine2D::VoronoiKit>())
{
}

MOperatorCenterLine2DVroni::~MOperatorCenterLine2DVroni()
{
    // All of this happens in the body because members, the lock among them, are destroyed only
    // after it.
    ClearAllFilters();
    kit->ResetAll();
    centerLineInfo->graph.clear();
    centerLineInfo->border.Clear();
    kit.reset();
    centerLineInfo.reset();
}

// Takes ownership at once, even if storing the pointer fails. Append a filter only once, as
// ClearAllFilters deletes every entry.
void MOperatorCenterLine2DVroni::AppendFilter(CenterLine2D::FilterBase* filter)
{
    if (filter == nullptr)
        return;
    try
    {
        filters.push_back(filter);
    }
    catch (...)
    {
        delete filter;
        throw;
    }
}

unsigned MOperatorCenterLine2DVroni::SetInput(CenterLineBorderContour const& contour)
{
    // Refused before anything is copied or given to the kit.
    if (!contour.IsClosed())
        return OpenContour;
    CenterLineBorderContour* copy = centerLineInfo->border.AddNewContour();
    copy->MakeEmpty();
    CenterLineBorderPoint const* q = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, q = q->next)
        copy->AppendCopy(*q);
    copy->CopyStatusFrom(contour);
    void* const owner = const_cast<CenterLineBorderContour*>(&contour);
    CenterLineBorderPoint* p = copy->GetFirstPoint();
    for (std::uint64_t i = 0; i < copy->GetNumPoints(); ++i, p = p->next)
    {
        // Only the address is kept, and SetGraphIndex reads the contour through it, so the
        // caller's contour must outlive the filter run.
        p->data = owner;
        int const a = kit->HandlePnt(p, double(p->x), double(p->y));
        // In the ring the last point's next is the first, so points 0, 1, 2 give the segments 0-1,
        // 1-2 and 2-0.
        int const b = kit->HandlePnt(p->next, double(p->next->x), double(p->next->y));
        kit->CloseSeg(a, b, p);
    }
    return NoError;
}

// A refused contour does not stop the rest: the others are loaded and the last error is returned.
unsigned MOperatorCenterLine2DVroni::SetInput(CenterLineBorder const& border)
{
    unsigned result = NoError;
    for (CenterLineBorderContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        unsigned const r = SetInput(*c);
        if (r != NoError)
            result = r;
    }
    return result;
}

unsigned MOperatorCenterLine2DVroni::Operate()
{
    using namespace CenterLine2D;
    std::uint64_t pointCount = 0;
    for (CenterLineBorderContour const* c = centerLineInfo->border.GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        pointCount += c->GetNumPoints();
    // Contours without points load without error, so emptiness is detected here.
    if (pointCount == 0)
        return NoInput;
    kit->ComputeVD();
    if (!kit->GetVDStatus())
        return VoronoiFailed;
    kit->ComputeWMAT();
    if (!kit->GetWMATStatus())
        return MedialAxisFailed;

    Graph& g = centerLineInfo->graph;
    double const scale = kit->GetScaleFactor(), shiftX = kit->GetShiftX(), shiftY = kit->GetShiftY();
    std::size_t const nodeCount = kit->GetNumberOfNodes();
    std::vector<Vertex> handles(nodeCount);
    std::vector<bool> created(nodeCount, false);
    // Creates a vertex when a node is first used, so edges sharing a node share its vertex and
    // unused nodes stay out of the graph. With scale 0.01 and shift 500, a kit coordinate of 2
    // becomes 700.
    auto vertexOf = [&](std::size_t n) {
        if (!created[n])
        {
            VoronoiKit::Node const& node = kit->GetNode(n);
            NodeInfo info;
            info.point = MMPoint2d<double>(node.x / scale + shiftX, node.y / scale + shiftY);
            info.radius = node.r / scale;
            handles[n] = boost::add_vertex(info, g);
            created[n] = true;
        }
        return handles[n];
    };
    SampleList samples;
    samples.scale = scale;
    samples.shiftX = shiftX;
    samples.shiftY = shiftY;
    std::vector<Vertex> chain;
    for (std::size_t e = 0; e < kit->GetNumberOfEdges(); ++e)
    {
        VoronoiKit::EdgeRecord const& edge = kit->GetEdge(e);
        if (!edge.medialAxis)
            continue;
        VoronoiKit::Site const& left = kit->GetSite(edge.left);
        VoronoiKit::Site const& right = kit->GetSite(edge.right);
        for (int kind : {left.kind, right.kind})
            if (kind != VoronoiKit::KindSegment && kind != VoronoiKit::KindPoint)
                throw UnsupportedSite;
        // Filters read the border point of each edge, so an edge lacking one on either side is
        // left out.
        if (left.data == nullptr || right.data == nullptr)
            continue;
        Vertex const start = vertexOf(edge.start);
        Vertex const end = vertexOf(edge.end);
        EdgeInfo const leftInfo{static_cast<CenterLineBorderPoint*>(left.data), left.kind, 0};
        EdgeInfo const rightInfo{static_cast<CenterLineBorderPoint*>(right.data), right.kind, 0};
        // Between two segments or two points the bisector is straight and one edge pair is enough;
        // a point and a segment give a parabola, which is sampled below.
        if (left.kind == right.kind)
        {
            boost::add_edge(start, end, leftInfo, g);
            boost::add_edge(end, start, rightInfo, g);
            continue;
        }
        samples.samples.clear();
        kit->GetParabolaPoints(e, &TrevalisAddPoint, &samples);
        // Brings the samples into start-to-end order, relying on the kit to deliver them from the
        // smaller clearance to the larger.
        if (g[start].radius > g[end].radius)
            std::reverse(samples.samples.begin(), samples.samples.end());
        chain.clear();
        chain.push_back(start);
        // The first and last samples are skipped because start and end stand for them: 5 samples
        // give 3 new vertices and 4 edge pairs, while 2 or fewer give one straight pair.
        for (std::size_t i = 1; i + 1 < samples.samples.size(); ++i)
        {
            NodeInfo info;
            info.point = MMPoint2d<double>(samples.samples[i].x, samples.samples[i].y);
            info.radius = samples.samples[i].r;
            chain.push_back(boost::add_vertex(info, g));
        }
        chain.push_back(end);
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        {
            // Each direction carries the site on one side, which is why filters look up the
            // reverse edge to see the other.
            boost::add_edge(chain[i], chain[i + 1], leftInfo, g);
            boost::add_edge(chain[i + 1], chain[i], rightInfo, g);
        }
    }
    // All edges were added with id 0, and filters index their tables by id.
    MOperatorCenterLine2DVroniImpl::ReAssignIDs(g);
    for (FilterBase* filter : filters)
    {
        if (boost::num_vertices(g) == 0)
            break;
        if (filter->Filter())
            MOperatorCenterLine2DVroniImpl::ReAssignIDs(g);
    }
    return NoError;
}

void MOperatorCenterLine2DVroni::Clear()
{
    // The filters stay for the next input. The border goes last because kit and graph hold
    // pointers to its points.
    kit->ResetAll();
    centerLineInfo->graph.clear();
    centerLineInfo->border.Clear();
}

void MOperatorCenterLine2DVroni::ClearAllFilters()
{
    for (CenterLine2D::FilterBase* filter : filters)
        delete filter;
    filters.clear();
}

// Numbers vertices and directed edges separately from 0 without gaps, in iteration order; earlier
// ids lose their meaning.
void MOperatorCenterLine2DVroniImpl::ReAssignIDs(Graph& graph)
{
    std::uint64_t edgeId = 0;
    std::uint64_t vertexId = 0;
    auto vertices = boost::vertices(graph);
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto out = boost::out_edges(*v, graph);
        for (auto e = out.first; e != out.second; ++e)
            graph[*e].id = edgeId++;
    }
    for (auto v = vertices.first; v != vertices.second; ++v)
        graph[*v].id = vertexId++;
}
