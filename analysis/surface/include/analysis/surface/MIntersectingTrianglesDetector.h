#pragma once

// Finds the triangles of a mesh that intersect other triangles of the same mesh, exactly.
#include <cstdint>
#include <memory>
#include <vector>

class MStlBase;
class MStlTriangle;
template <class E, class T> class MDataMask;
template <class T> class M3DBoundingBox;

class MIntersectingTrianglesDetector
{
public:
    // The mesh to examine; not owned, it must outlive every Operate. Null clears it.
    void SetInputModel(MStlBase const* mesh) { _mesh = mesh; }
    // Receivers owned by the caller: the number of intersecting triangles, and the triangles themselves in
    // ascending pointer order, each once.
    void SetIntersectingTrianglesCountReceiver(std::uint64_t& count) { _count = &count; }
    void SetIntersectingTrianglesReceiver(std::vector<MStlTriangle*>& list) { _list = &list; }
    // Kept for callers; the detection runs on the calling thread either way.
    void DisableParallelization() { _parallel = false; }

    // 0 done; 1 no input model; 2 neither receiver set (receivers untouched in 1 and 2). Contact at common
    // corner objects and a common edge of neighbours does not count. A box mask lives on the mesh while it
    // runs; nobody may change the mesh's triangles meanwhile.
    int Operate();

    // The exact box of every triangle, in a mask registered on the mesh; destroying it unregisters it.
    static std::unique_ptr<MDataMask<MStlTriangle, M3DBoundingBox<long>>> ComputeTriangleBBoxes(
        MStlBase& mesh);

private:
    MStlBase const* _mesh = nullptr;
    std::uint64_t* _count = nullptr;
    std::vector<MStlTriangle*>* _list = nullptr;
    bool _parallel = true;
};
