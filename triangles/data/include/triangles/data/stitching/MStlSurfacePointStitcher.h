#pragma once

// The pair step of the surface stitcher: whether two border edges run along each other within tolerance,
// and then joining them, recording their overlap per gap width, or voting on their shells' orientation.
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/SList.h"
#include "triangles/data/stitching/MTempList.h"

#include <vector>

class MStlBase;
class MStlPoint;
class MStlSurfaceBorderContour;
class MStlSurfaceBorderPoint;
class MStlSurfaceStitcher;
class MStlTriangle;

class MStlSurfacePointStitcher
{
public:
    using Element = MTempListElement<M3dTempElement>;

    // Copies the stitcher's mesh, distance tolerance, snap length and angle cosine as they are now.
    explicit MStlSurfacePointStitcher(MStlSurfaceStitcher* stitcher);

    // False when the stitcher's mode is above 1; else analysis or stitching of the pair set by SetEdges.
    bool Operate();
    void SetEdges(Element* first, Element* second)
    {
        _first = first;
        _second = second;
        _kept[0] = first != nullptr ? first->payload.edge : nullptr;
        _kept[1] = second != nullptr ? second->payload.edge : nullptr;
    }

    bool _DoAnalysis();
    bool _DoStitch();

    // What the analysis of an accepted pair with overlap records: its edges, their contours, the cosine
    // between their directions, the gaps at both ends and the overlap.
    struct AnalysedPair
    {
        Element* first = nullptr;
        Element* second = nullptr;
        MStlSurfaceBorderContour* contours[2] = {nullptr, nullptr};
        double dot = 0, gap1 = 0, gap2 = 0, overlap = 0;
    };
    enum class Analysis
    {
        Declined,  ///< the pair does not run along itself within the tolerances
        NoOverlap, ///< accepted, with nothing to record
        Overlap    ///< accepted, with the pair to record
    };
    // The analysis of the pair set by SetEdges without recording it; with Overlap, `pair` holds what
    // _Record records. Reads the mesh and the contours alone.
    Analysis _Analyse(AnalysedPair& pair);
    // Records an analysed pair with the stitcher, as _DoAnalysis does.
    void _Record(AnalysedPair const& pair) const;

    // Keeps the length and direction of the edge from a to b, as the pair step works them out.
    static void KeepEdge(MKeptEdge& edge, MStlPoint const* a, MStlPoint const* b);

protected:
    struct EdgeData
    {
        MStlSurfaceBorderPoint* start = nullptr;
        MStlSurfaceBorderPoint* next = nullptr;
        MStlPoint* p0 = nullptr;
        MStlPoint* p1 = nullptr;
        MStlPoint* third = nullptr;
        DLIST_ELEMENT<MStlTriangle>* triangle = nullptr;
        long count = 0;
        MMPoint3d<double> a, b, c; ///< start, end and third corner
        MMPoint3d<double> dir;
        double length = 0;
    };

    bool _EntryChecks();
    bool _InitControlPoints();
    bool _CalculateIntersectionLine();
    bool _CalculateOverlap(double margin);
    void _AnalyseGap(AnalysedPair const& pair) const;
    // The ends' projections on the axis (or on the planes' intersection line).
    void _ProjectOnAxis(bool onIntersectionLine);
    // The distance of each end from the other edge's line, for _CalculateOverlap.
    void _MeasureEndDistances();
    bool _CountTriangles();
    static bool _Collapsed(MStlSurfaceBorderPoint* b);

    Element* _first = nullptr;
    Element* _second = nullptr;
    long _distance;
    long _snap;
    double _cosine;
    MStlBase* _mesh;
    MStlSurfaceStitcher* _stitcher;
    EdgeData _e[2];
    // What is kept of the pair's two edges (or nullptr): used while their ends have not moved.
    MKeptEdge const* _kept[2] = {nullptr, nullptr};
    double _dot = 0;
    MMPoint3d<double> _m1, _m2, _axis;
    MMPoint3d<double> _linePoint, _lineDir;
    bool _linePointFound = false;
    double _proj[4] = {0, 0, 0, 0};   ///< a0, a1, b0, b1
    double _dist[4] = {0, 0, 0, 0};   ///< distances of the four ends from the other edge's line
    MMPoint3d<double> _projected[4];  ///< projected end points
    double _overlap = 0, _weighted = 0, _gap1 = 0, _gap2 = 0;
};

// The mode-2 pair step: votes on whether the shells of the two edges' triangles agree in orientation.
class MStlSurfacePointStitcherNormals : public MStlSurfacePointStitcher
{
public:
    explicit MStlSurfacePointStitcherNormals(MStlSurfaceStitcher* stitcher) : MStlSurfacePointStitcher(stitcher) {}
    // The edges (border point and successor each) and the two triangles of the pair, with what is kept
    // of each edge (or nullptr).
    void SetPair(MStlSurfaceBorderPoint* firstStart, MStlSurfaceBorderPoint* firstNext,
                 MStlSurfaceBorderPoint* secondStart, MStlSurfaceBorderPoint* secondNext, MStlTriangle* t1,
                 MStlTriangle* t2, MKeptEdge const* firstKept = nullptr,
                 MKeptEdge const* secondKept = nullptr)
    {
        _e[0].start = firstStart;
        _e[0].next = firstNext;
        _e[1].start = secondStart;
        _e[1].next = secondNext;
        _kept[0] = firstKept;
        _kept[1] = secondKept;
        _t1 = t1;
        _t2 = t2;
        _trianglesSet = true;
    }
    bool Operate();
    bool _DoNormals();

    // What _DoNormals adds for a pair: `weight` to the overlap (or the inverted overlap) of shells i and j,
    // both ways.
    struct Vote
    {
        unsigned long i = 0, j = 0;
        double weight = 0;
        bool inverted = false;
    };
    // While a list is set, _DoNormals appends its votes to it instead of handing them to the stitcher.
    void SetVotes(std::vector<Vote>* votes) { _votes = votes; }
    // Hands the vote to the stitcher as _DoNormals does.
    void Cast(Vote const& vote) const;

private:
    MStlTriangle* _t1 = nullptr;
    MStlTriangle* _t2 = nullptr;
    bool _trianglesSet = false;
    std::vector<Vote>* _votes = nullptr;
};
