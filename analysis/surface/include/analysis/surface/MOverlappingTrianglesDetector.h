#pragma once

// Finds the triangles of a mesh that overlap other triangles of the same mesh (duplicated faces, faces
// folded back, walls lying back to back).
#include <cmath>
#include <cstdint>
#include <vector>

class MStlBase;
class MStlTriangle;

class MOverlappingTrianglesDetector
{
public:
    // Distance in internal units (a negative or non-finite value counts as 0) and angle in radians.
    void SetTolerances(double distance, double angle)
    {
        _distance = distance;
        _angle = angle;
    }
    void SetOverlappingTrianglesCountReceiver(std::uint64_t& count) { _count = &count; }
    void SetOverlappingTrianglesReceiver(std::vector<MStlTriangle*>& list) { _list = &list; }
    void SetHandleSameNormals(bool handle) { _handleSame = handle; }
    void SetHandleOppositeNormals(bool handle) { _handleOpposite = handle; }
    // The mesh to examine; not owned. Null clears it.
    void SetStl(MStlBase const* mesh) { _mesh = mesh; }

    // 0 done (the receivers that were set hold the overlapping triangles, the list in ascending pointer
    // order); 1 no mesh; 2 the mesh has no triangles; 3 neither receiver set. Receivers are untouched
    // unless 0. A box mask lives on the mesh while it runs.
    int Operate();

private:
    std::uint64_t* _count = nullptr;
    std::vector<MStlTriangle*>* _list = nullptr;
    MStlBase const* _mesh = nullptr;
    double _distance = 1000.0;
    double _angle = std::acos(0.985);
    bool _handleSame = true;
    bool _handleOpposite = true;
};
