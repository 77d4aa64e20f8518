#pragma once

#include "triangles/data/mesh/MOperator.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <cstdint>

class MStlBase;
class MStlPoint;

// A small base for algorithms that work on one mesh: common set-up steps on status bytes and the
// triangles around an edge or a point. The mesh is set by the derived operator and not owned.
class MStlBaseOperator : public MOperator<MStlBase>
{
public:
    // Mesh null, the two fields 0, test flag false.
    MStlBaseOperator() = default;

    // Clears the test flag.
    void SetTestMode() { m_test = false; }
    bool GetTestMode() const { return m_test; }
    // Sets the status byte of every point of the mesh.
    void InitialisePointStatus(char status);
    // Sets the status of every triangle of the main feature.
    void InitialiseTriangleStatus(char status);
    // Sets the status byte of the corners of the triangles numbered first to last (both included, in
    // main-feature order from 0).
    void InitialisePointsOnTriangleStatus(unsigned long const& first, unsigned long const& last, char status);
    // Among p's triangles: forward gets the first in which q follows p, backward the first in which q
    // precedes p; null when none. Needs neighbour information.
    void GetAdjacentTriangles(MStlTriangle** forward, MStlTriangle** backward, MStlPoint* p, MStlPoint* q);

    MStlBase* GetStl() const { return m_mesh; }
    void SetStl(MStlBase* mesh) { m_mesh = mesh; }

protected:
    // Collects the points around centre into fan[n...], starting from the triangle (centre, a, b) and
    // crossing edges until stop (or a null point) is reached or n reaches max. False when n > max at the
    // start, when a neighbour is missing, or when the last point collected is not stop. n is left at the
    // index of the last point written; fan must hold max + 1 entries.
    bool _FanAroundPoint(MStlPoint** fan, int& n, int const& max, MStlPoint* centre, MStlPoint* a,
                         MStlPoint* b, MStlPoint* stop);

    MStlBase* m_mesh = nullptr;
    std::int64_t m_value1 = 0;
    std::int64_t m_value2 = 0;
    bool m_test = false;
};
