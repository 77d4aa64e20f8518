#pragma once

#include "triangles/data/mesh/MStlDependency.h"

#include <cstdint>

class MStlBase;
class MStlPoint;
class MStlTriangle;

namespace TrevMesh::StlBase::Handle
{

// A mesh point seen through a handle view.
struct Vertex
{
    MStlPoint const* point = nullptr; ///< the point; null designates no point
    bool operator==(Vertex const&) const = default;
};

// A directed edge between two mesh points seen through a handle view.
struct Edge
{
    MStlPoint const* first = nullptr;  ///< start point
    MStlPoint const* second = nullptr; ///< end point
    bool operator==(Edge const&) const = default;
};

// A mesh triangle seen through a handle view.
struct Triangle
{
    MStlTriangle const* triangle = nullptr; ///< the triangle
    bool operator==(Triangle const&) const = default;
};

// Constants of the handle family.
template <class T = void> struct ConstantsInvalid
{
    static Vertex const INVALID_VERTEX;     ///< the vertex of no point
    static Triangle const INVALID_TRIANGLE; ///< the triangle of no triangle (the null handle)
};
template <class T> Vertex const ConstantsInvalid<T>::INVALID_VERTEX{};
template <class T> Triangle const ConstantsInvalid<T>::INVALID_TRIANGLE{};

// The process-wide slot of dependency type T in every mesh's dependency table (the mesh library's
// template: drawn once from the slot counter, the same for every mesh).
using ::GetDepTypeIndex;

} // namespace TrevMesh::StlBase::Handle
