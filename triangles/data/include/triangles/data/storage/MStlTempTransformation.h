#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MBlockArray.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlPoint.h"

#include <memory>
#include <vector>

class MMTransform;
class MStlBase;
class MStlCompact;
class MStlSurface;
class MStlContainerSurfacePoint;

// Puts a mesh into another placement for a while and back exactly: the coordinates are saved in a
// point mask (in compact storage: a copy of the compact vertex array), the points moved, and every point
// put back when the object is destroyed. Points added or moved by others meanwhile are mapped back by the
// inverse transformation; so are compact vertices that are new or no longer where the transformation put
// them. Not thread-safe; must not
// outlive its mesh unless the mesh's destruction reached it.
class MStlTempTransformation : public MStlCallback
{
public:
    // The matrix form: 16 doubles row by row, translations in millimetres. A null matrix or the identity
    // leaves the transformation inactive.
    MStlTempTransformation(MStlBase& mesh, double const* matrix);
    // The transform form, always active. With deferred, nothing is saved or moved now (the caller moves
    // the points) and the destructor maps every point back through the inverse transform.
    MStlTempTransformation(MStlBase& mesh, MMTransform const& transform, bool deferred);
    // Puts the mesh back when still active. An exception during the undo ends the process.
    ~MStlTempTransformation() override;

    MStlBase* GetStl() const { return m_mesh; }
    bool IsActive() const { return m_active; }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

    // The 16-double helpers: identity test (null counts as the identity), copy, inverse (false when
    // the matrix has none).
    static bool _IsUnityTransformation(double const* matrix);
    static void _CopyConstTransformation(double* target, double const* source);
    static bool _InvertTransformation(double* target, double const* source);

    // The saved coordinates' "no position" value.
    static constexpr long NoPosition = -2147483648L;

private:
    void _SaveCoordinatesToMask();
    void _Apply();
    void _UndoTransformation();
    MMPoint3dIntegerTypes<long> _Inverse(MStlPoint const& p, double const* inverse) const;
    MMPoint3dIntegerTypes<long> _Inverse(double x, double y, double z, double const* inverse) const;
    MMPoint3dIntegerTypes<long> _Forward(double x, double y, double z) const;
    // The compact arrays while the mesh is in compact storage, else null.
    MStlCompact* _Compact() const;

    bool m_active = false;
    bool m_usesTransform = false;
    MStlBase* m_mesh;
    double m_matrix[16] = {};
    std::unique_ptr<MMTransform> m_transform;
    std::unique_ptr<MDataMask<MStlPoint, MMPoint3dIntegerTypes<long>>> m_saved;
    // The compact vertices as they were when saved (empty outside compact storage).
    std::unique_ptr<MBlockArray<MMPoint3dIntegerTypes<long>, 1024>> m_savedCompact;
};

// Temporary transformations of several meshes, at most one per mesh, undone together in list order.
class MStlTempTransformationUniqueList
{
public:
    MStlTempTransformationUniqueList() = default;
    ~MStlTempTransformationUniqueList() { Clear(); }
    MStlTempTransformationUniqueList(MStlTempTransformationUniqueList const&) = delete;
    MStlTempTransformationUniqueList& operator=(MStlTempTransformationUniqueList const&) = delete;

    // False, doing nothing, when the mesh already has a transformation here; otherwise applies one.
    bool TransformStl(MStlBase& mesh, double const* matrix);
    bool TransformStl(MStlBase& mesh, MMTransform const& transform);
    // For each item in order, TransformStl of its mesh with matrix i; the last call's result (false for
    // empty or unequal vectors).
    template <class X> bool TransformList(std::vector<X*>& items, std::vector<double*>& matrices)
    {
        bool result = false;
        for (std::size_t i = 0; i < items.size() && i < matrices.size(); ++i)
            result = TransformStl(*_MeshOf(items[i]), matrices[i]);
        return result;
    }
    // Puts every mesh back in list order and empties the list.
    void Clear();
    bool _IsIn(MStlBase const& mesh) const;
    std::size_t GetSize() const { return m_list.size(); }

private:
    static MStlBase* _MeshOf(MStlBase* mesh) { return mesh; }
    template <class X> static MStlBase* _MeshOf(X* item) { return item->GetStl(); }
    std::vector<MStlTempTransformation*> m_list;
};

// Lets operators written for any container of triangles work on one surface of a mesh.
class MStlSurfaceContainer
{
public:
    // The surface and, optionally, a point set of it (neither owned).
    explicit MStlSurfaceContainer(MStlSurface* surface, MStlContainerSurfacePoint* points = nullptr)
        : m_surface(surface), m_points(points)
    {
    }
    // Sets the status byte of the three points of every triangle.
    void InitStatusOfPoints(char status);
    // Sets every triangle's status byte.
    void InitStatusOfTriangles(char status);
    // For every triangle whose status equals triangleStatus, sets its points' status to pointStatus.
    void InitStatusOfTrianglePoints(char triangleStatus, char pointStatus);
    // The size of the point set when given; else the distinct points of the triangles (their status
    // bytes are left at 1).
    unsigned long GetNumberOfPoints();
    // The surface (not owned).
    MStlSurface* GetSurface() const { return m_surface; }

private:
    MStlSurface* m_surface;
    MStlContainerSurfacePoint* m_points;
};
