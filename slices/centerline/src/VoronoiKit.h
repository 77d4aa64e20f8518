#pragma once
// The Voronoi kit of one centre-line operator: a small layer over Boost.Polygon's segment Voronoi diagram
// with the operations the operator uses (site input, diagram, medial-axis flags, node and edge tables,
// parabola sampling). Each operator owns its kit; nothing in it is process-wide.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace CenterLine2D
{
class VoronoiKit
{
public:
    // Site kinds.
    static constexpr int KindSegment = 0;
    static constexpr int KindArc = 1;
    static constexpr int KindPoint = 2;

    // A node of the diagram in kit coordinates, with its clearance.
    struct Node
    {
        double x = 0.0;
        double y = 0.0;
        double r = 0.0;
    };
    // A site: a point (x0, y0) or a segment (x0, y0)-(x1, y1), in kit coordinates, with its application data.
    struct Site
    {
        int kind = KindPoint;
        void* data = nullptr;
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    };
    // A finite diagram edge from node start to node end with the sites on its left and right.
    struct EdgeRecord
    {
        std::size_t start = 0;
        std::size_t end = 0;
        std::size_t left = 0;  // site index
        std::size_t right = 0; // site index
        bool medialAxis = false;
    };
    using PointCallback = void (*)(double x, double y, double r, void* data);

    VoronoiKit();
    ~VoronoiKit();
    VoronoiKit(VoronoiKit const&) = delete;
    VoronoiKit& operator=(VoronoiKit const&) = delete;

    // Stores a point (input coordinates, integral values) with its application data; returns its index.
    int HandlePnt(void* data, double x, double y);
    // Stores the segment between the points i and j with its application data.
    void CloseSeg(int i, int j, void* data);
    // Computes the diagram of every segment stored since the last reset (zero-length segments dropped,
    // coordinates shifted and if need be scaled into the 32-bit range). Crossing or overlapping segments,
    // and input that cannot be brought into range, leave no valid diagram.
    void ComputeVD();
    bool GetVDStatus() const { return vdStatus; }
    // Sets the medial-axis flag of every edge: inside the area the contours enclose (even-odd), not between
    // a segment and its own end point, not between two nodes of clearance 0.
    void ComputeWMAT();
    bool GetWMATStatus() const { return wmatStatus; }

    std::size_t GetNumberOfNodes() const { return nodes.size(); }
    std::size_t GetNumberOfEdges() const { return edges.size(); }
    Node const& GetNode(std::size_t i) const { return nodes[i]; }
    EdgeRecord const& GetEdge(std::size_t i) const { return edges[i]; }
    Site const& GetSite(std::size_t i) const { return sites[i]; }
    // kit = (input - shift) * scale factor.
    double GetScaleFactor() const { return scale; }
    double GetShiftX() const { return shiftX; }
    double GetShiftY() const { return shiftY; }

    // Calls callback(x, y, r, data) in kit coordinates for points along a parabolic edge (one point site,
    // one segment site), from the end of smaller clearance to the other, both ends included.
    void GetParabolaPoints(std::size_t edge, PointCallback callback, void* data) const;

    // Drops all input and results.
    void ResetAll();

private:
    struct InputPoint
    {
        double x, y;
        void* data;
    };
    struct InputSegment
    {
        int i, j;
        void* data;
    };
    struct Diagram;

    std::vector<InputPoint> points;
    std::vector<InputSegment> segments;
    std::vector<Node> nodes;
    std::vector<EdgeRecord> edges;
    std::vector<Site> sites;
    std::unique_ptr<Diagram> diagram;
    double scale = 1.0, shiftX = 0.0, shiftY = 0.0;
    double boxMinX = 0.0, boxMinY = 0.0, boxMaxX = 0.0, boxMaxY = 0.0;
    bool vdStatus = false;
    bool wmatStatus = false;
};

// A segment of integer kit coordinates.
struct KitSegment
{
    std::int64_t x0, y0, x1, y1;
};
// True when two segments cross, overlap, or one's end point lies inside the other (sharing end points is
// allowed). Near-linear for slice contours (a uniform grid over the segments' boxes).
bool HasCrossingSegments(std::vector<KitSegment> const& segments);
} // namespace CenterLine2D
