#pragma once

class MStlBase;
class MStlPoint;
class MStlSurfaceBorderContour;

// A point of a surface-border contour: it lies on a mesh point. Only what the element pools need is here
// (its contour, its mesh point and its links); the border code completes it.
class MStlSurfaceBorderPoint
{
public:
    MStlSurfaceBorderContour* GetContour() const { return m_contour; }
    MStlPoint* GetStlPoint() const { return m_point; }
    // Rebinds the border point to another mesh point (the pool does this when it moves mesh points).
    void ChangeStlPoint(MStlPoint* point) { m_point = point; }
    MStlSurfaceBorderPoint* GetNext() const { return m_next; }

private:
    friend class MStlSurfaceBorderContour;
    MStlSurfaceBorderContour* m_contour = nullptr;
    MStlPoint* m_point = nullptr;
    MStlSurfaceBorderPoint* m_next = nullptr;
    MStlSurfaceBorderPoint* m_previous = nullptr;
};

// A contour of border points in a doubly linked list. Clear gives every point back to the mesh's
// border-point pool.
class MStlSurfaceBorderContour
{
public:
    explicit MStlSurfaceBorderContour(MStlBase* mesh) : m_mesh(mesh) {}
    virtual ~MStlSurfaceBorderContour() = default;
    MStlSurfaceBorderContour(MStlSurfaceBorderContour const&) = delete;
    MStlSurfaceBorderContour& operator=(MStlSurfaceBorderContour const&) = delete;

    // Appends a point that belongs to no contour.
    void InsertAtEnd(MStlSurfaceBorderPoint* point);
    // Unlinks a point of this contour (its contour becomes null).
    void RemovePoint(MStlSurfaceBorderPoint* point);
    // Gives every point back to the mesh's border-point pool.
    virtual void Clear();

    unsigned long GetNumPoints() const { return m_count; }
    MStlSurfaceBorderPoint* GetFirstPoint() const { return m_head; }
    MStlBase* GetStl() const { return m_mesh; }

private:
    MStlBase* m_mesh;
    MStlSurfaceBorderPoint* m_head = nullptr;
    MStlSurfaceBorderPoint* m_tail = nullptr;
    unsigned long m_count = 0;
};
