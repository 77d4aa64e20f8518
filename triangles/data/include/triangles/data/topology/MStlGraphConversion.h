#pragma once

class MStlGraph;
class MStlSurface;
class MStlFeature;

// Conversions between graph edges and surface triangles. Source and target may belong to different
// meshes: points are always made again in the target's mesh from their coordinates (AddPoint without
// duplicates, so a sorted point list shares them).

// Appends one sliver triangle per edge (first point, second point, second point one unit up in z) to the
// surface, in edge order. Edges whose triangle the list refuses add nothing.
void ConvertGraphToSurface(MStlGraph const& graph, MStlSurface& surface);
// Adds every undirected side of the surface's triangles to the graph once, directed as first met
// (corners 0-1, 1-2, 2-0 of each triangle in list order); sides the graph already holds in either
// direction are not added again.
void ConvertSurfaceToGraph(MStlSurface const& surface, MStlGraph& graph);
// For each own graph of the source a new surface of the target, then each sub-feature recursively into a
// new sub-feature of the target. No names are copied.
void ConvertEdgesToTriangles(MStlFeature const& source, MStlFeature& target);
// For each own surface of the source a new graph of the target named after the surface, then each
// sub-feature recursively into a new, like-named sub-feature of the target.
void ConvertTrianglesToEdges(MStlFeature const& source, MStlFeature& target);
