#pragma once

#include "triangles/data/topology/MStlNeighbourFinder.h"

// Edge queries over the points' neighbour arrays (the mesh must keep neighbour information). Each call
// searches with the finder of the mesh holding the first point (or the triangle) under the finder's lock,
// so queries on one mesh may come from several reading threads while nobody changes it; they take turns.

// Triangles on the edge p1 -> p2 in both directions (only those holding p1 -> p2 with forwardOnly);
// first and third: the element and third corner of the first triangle holding p1 -> p2, or null.
unsigned long NumberOfTrianglesThrough(MStlPoint const* p1, MStlPoint const* p2,
                                       DLIST_ELEMENT<MStlTriangle>*& first, MStlPoint*& third,
                                       bool forwardOnly);
// t21: the single triangle holding p2 -> p1, t12: the single one holding p1 -> p2 (null when there is
// not exactly one); count12 and count21: how many hold each direction.
void FindEdgeNeighbours(MStlPoint const* p1, MStlPoint const* p2, DLIST_ELEMENT<MStlTriangle>*& t21,
                        DLIST_ELEMENT<MStlTriangle>*& t12, unsigned long& count12, unsigned long& count21);
void FindEdgeNeighbours(MStlPoint const* p1, MStlPoint const* p2, DLIST_ELEMENT<MStlTriangle>*& t21,
                        DLIST_ELEMENT<MStlTriangle>*& t12);

// The neighbour across edge k of t (corner k to corner k + 1), also on edges shared by more than two
// triangles: the single consistently oriented neighbour when there is one; otherwise the triangles holding
// the edge like t and those holding it the other way are paired in the order of the scanned end's
// neighbour array, t's position in its list giving its partner. Null when t has no partner. Unlocked: the
// mesh must not change meanwhile.
MStlTriangle* FindAdjacentTriangleEx(MStlTriangle const* t, unsigned long k);

namespace TrevSDK::Triangles::Data::Neighbouring
{
// Across edge k of t (corner k to corner k + 1): the opposite triangle when t is alone on its side and
// exactly one triangle is opposite, else null (also when t is in no list).
DLIST_ELEMENT<MStlTriangle>* FindAdjacentTriangleElement(MStlTriangle const* t, unsigned long k);
// The first opposite triangle in scan order, or null.
DLIST_ELEMENT<MStlTriangle>* FindAnyAdjacentTriangleElement(MStlTriangle const* t, unsigned long k);
// Triangles on edge k in both directions, t included; 0 when t is in no list.
unsigned long FindNrOfAdjacentTriangleElements(MStlTriangle const* t, unsigned long k);
} // namespace TrevSDK::Triangles::Data::Neighbouring
