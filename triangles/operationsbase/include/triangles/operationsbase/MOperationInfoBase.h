#pragma once

#include <cstdint>

class MStlPoint;
class MStlTriangle;

// Names the mesh element an operation concerns: a point, an edge by its two points in a canonical
// order, or a triangle.
class MOperationInfoBase
{
public:
    // The numbers 1 and 3, no element, the further fields zero.
    MOperationInfoBase() = default;
    virtual ~MOperationInfoBase() = default;

    // The element becomes the point.
    void SetPoint(MStlPoint* point) { m_element = point; }
    // The lexicographically smaller point (x, then y, then z) becomes the element, the other the second
    // edge point; two points at equal coordinates are stored as b, a.
    void SetEdge(MStlPoint* a, MStlPoint* b);
    // The element becomes the triangle.
    void SetTriangle(MStlTriangle* triangle) { m_element = triangle; }

    // The element (point, lesser edge point or triangle) and the greater edge point; null when unset.
    void* GetElement() const { return m_element; }
    MStlPoint* GetPoint() const { return static_cast<MStlPoint*>(m_element); }
    MStlTriangle* GetTriangle() const { return static_cast<MStlTriangle*>(m_element); }
    MStlPoint* GetSecondEdgePoint() const { return m_secondEdgePoint; }
    std::int32_t GetFirstNumber() const { return m_firstNumber; }
    std::int32_t GetSecondNumber() const { return m_secondNumber; }

private:
    std::int32_t m_firstNumber = 1;         // kept at its initial value by this library
    std::int32_t m_secondNumber = 3;        // kept at its initial value by this library
    void* m_element = nullptr;              // point, lesser edge point or triangle
    MStlPoint* m_secondEdgePoint = nullptr; // greater edge point
    std::uint64_t m_further[3] = {};        // kept zero by this library
};
