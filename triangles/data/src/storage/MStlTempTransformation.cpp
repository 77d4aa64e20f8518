/*
 * Moves all points of a mesh by a matrix or a transform and puts them back when the transformation
 * object is destroyed. Coordinates are saved first, then changed, and only then does the object
 * listen for events. A point moved meanwhile loses its saved place, so the undo maps it back
 * through the inverse, while untouched points return exactly. The unique list owns such objects
 * and holds at most one per mesh. The surface container functions at the end are separate: they
 * set and use the status bytes of a surface's triangles and points.
 */
#include "triangles/data/storage/MStlTempTransformation.h"

#include "mesh/DirectPointChange.h"

#include "common/shared/MInternalUnits.h"
#include "math/mathcore/MMTransform.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace
{
// Marks a point without a usable saved place. It serves as a marker only while no real point has
// all three coordinates equal to NoPosition.
MMPoint3dIntegerTypes<long> const NoSaved{MStlTempTransformation::NoPosition,
                                          MStlTempTransformation::NoPosition,
                                          MStlTempTransformation::NoPosition};

bool IsNoSaved(MMPoint3dIntegerTypes<long> const& p)
{
    return p.x == NoSaved.x && p.y == NoSaved.y && p.z == NoSaved.z;
}

// Truncates toward zero; a value outside the 64-bit range becomes the smallest 64-bit integer.
long Truncate(double v)
{
    // Written as a negated test so that NaN, for which both comparisons are false, also takes this
    // branch. Casting such a value directly to long would be undefined behaviour.
    if (!(v > -9.2233720368547758e18 && v < 9.2233720368547758e18))
        return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

// Reads the matrix row by row, with the translation in elements 3, 7 and 11. The last row is not
// used, so there is no perspective division.
MMPoint3dIntegerTypes<long> ApplyMatrix(double const* m, double x, double y, double z)
{
    return {Truncate(m[0] * x + m[1] * y + m[2] * z + m[3]), Truncate(m[4] * x + m[5] * y + m[6] * z + m[7]),
            Truncate(m[8] * x + m[9] * y + m[10] * z + m[11])};
}

MMPoint3d<double> AsDouble(MStlPoint const& p)
{
    return MMPoint3d<double>(static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                             static_cast<double>(p.GetZ()));
}
} // namespace

MStlTempTransformation::MStlTempTransformation(MStlBase& mesh, double const* matrix)
    : MStlCallback(&mesh), m_mesh(&mesh)
{
    // Returning here leaves nothing saved and no events enabled. The test sees the translation as
    // passed in, before it is scaled and rounded below.
    if (_IsUnityTransformation(matrix))
        return;
    _CopyConstTransformation(m_matrix, matrix);
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // Only the translation carries a length, so only it is scaled from millimetres to internal
    // units; the other entries are ratios. At 1000 units per mm, for example, 0.5 becomes 500. The
    // rounded value has to fit in 32 bits.
    for (int r = 0; r < 3; ++r)
        m_matrix[4 * r + 3] =
            static_cast<double>(static_cast<std::int32_t>(std::lround(matrix[4 * r + 3] * unitsPerMm)));
    m_active = true;
    // Saving has to come before _Apply, which overwrites the coordinates. Events are enabled last,
    // so that a move reported for the object's own changes cannot replace the saved places with
    // NoSaved.
    _SaveCoordinatesToMask();
    _Apply();
    _EnableEvent(STL_EVENT_POINT_MOVED);
    _EnableEvent(STL_EVENT_DESTROYED);
}

MStlTempTransformation::MStlTempTransformation(MStlBase& mesh, MMTransform const& transform, bool deferred)
    : MStlCallback(&mesh), m_active(true), m_usesTransform(true), m_mesh(&mesh),
      m_transform(transform.Clone())
{
    // When deferred, nothing is saved or moved here, but the object is active all the same:
    // without a mask, its undo sends every point through the inverse transform.
    if (!deferred)
    {
        _SaveCoordinatesToMask();
        _Apply();
    }
    _EnableEvent(STL_EVENT_POINT_MOVED);
    _EnableEvent(STL_EVENT_DESTROYED);
}

MStlTempTransformation::~MStlTempTransformation()
{
    if (!m_active)
        return;
    try
    {
        // Events go off first, because a move event during the undo would overwrite saved places
        // that are still to be read.
        _DisableAllEvents();
        _UndoTransformation();
    }
    catch (...)
    {
        // An exception would leave the mesh only partly moved back, so the program ends instead of
        // carrying on with mixed coordinates.
        std::terminate();
    }
}

void MStlTempTransformation::_OnStlBaseEvent(MStlCallBackEventID id,
                                             MStlCallBackEventParameters const& parameters)
{
    // The saved place belongs to the position before this move. Restoring it would discard the
    // move, so the point is marked for the inverse instead.
    if (id == STL_EVENT_POINT_MOVED && m_saved && parameters.m_point != nullptr)
        m_saved->SetInfo(*parameters.m_point, NoSaved);
    else if (id == STL_EVENT_DESTROYED && m_active)
    {
        // The mesh is going away: the saved data is dropped now, and the cleared flag keeps the
        // destructor from touching the mesh.
        m_saved.reset();
        m_savedCompact.reset();
        m_active = false;
    }
}

bool MStlTempTransformation::_IsUnityTransformation(double const* matrix)
{
    if (matrix == nullptr)
        return true;
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix. The comparison is exact, so an
    // entry of 1.0000001 already counts as a transformation.
    for (int i = 0; i < 16; ++i)
        if (matrix[i] != (i % 5 == 0 ? 1.0 : 0.0))
            return false;
    return true;
}

void MStlTempTransformation::_CopyConstTransformation(double* target, double const* source)
{
    if (source == nullptr)
        for (int i = 0; i < 16; ++i)
            target[i] = i % 5 == 0 ? 1.0 : 0.0;
    else
        std::copy(source, source + 16, target);
}

// Returns false if the matrix cannot be converted or inverted; the caller then has to supply its
// own fallback.
bool MStlTempTransformation::_InvertTransformation(double* target, double const* source)
{
    double m[16];
    _CopyConstTransformation(m, source);
    MMTransformMatrix matrix;
    if (!matrix.MakeFromDouble16(m) || !matrix.Invert())
        return false;
    return matrix.ConvertToDouble16(target);
}

void MStlTempTransformation::_SaveCoordinatesToMask()
{
    // Saved places are needed because truncation loses information. Under a scale of 0.5, x = 3
    // becomes 1, and the inverse would give 2 rather than 3.
    m_saved =
        std::make_unique<MDataMask<MStlPoint, MMPoint3dIntegerTypes<long>>>(m_mesh->GetMasks(), NoSaved);
    for (auto* node = m_mesh->GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        m_saved->SetInfo(
            node->element,
            MMPoint3dIntegerTypes<long>{node->element.GetX(), node->element.GetY(), node->element.GetZ()});
    // Compact vertices are saved by index, in an array of their own beside the point mask.
    if (MStlCompact const* compact = _Compact())
    {
        m_savedCompact = std::make_unique<MBlockArray<MMPoint3dIntegerTypes<long>, 1024>>();
        m_savedCompact->resize(compact->GetNumVertices());
        for (unsigned long i = 0; i < compact->GetNumVertices(); ++i)
        {
            MStlCompact::MVertex const& v = compact->GetVertex(i);
            (*m_savedCompact)[i] = MMPoint3dIntegerTypes<long>{v.x, v.y, v.z};
        }
    }
}

// Looks at the hybrid's state on each call, so _Apply and _UndoTransformation each see the state
// at their own time. Null means there are no compact vertices to handle.
MStlCompact* MStlTempTransformation::_Compact() const
{
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    return hybrid.GetState() == MStlHybrid::Compact ? &hybrid.GetCompact() : nullptr;
}

// _UndoTransformation repeats this calculation to recognise vertices that have not moved, so it
// must give the same result for the same input each time.
MMPoint3dIntegerTypes<long> MStlTempTransformation::_Forward(double x, double y, double z) const
{
    if (m_usesTransform)
    {
        MMPoint3d<double> out;
        m_transform->Transform(out, MMPoint3d<double>(x, y, z), false);
        return {Truncate(out.x), Truncate(out.y), Truncate(out.z)};
    }
    return ApplyMatrix(m_matrix, x, y, z);
}

void MStlTempTransformation::_Apply()
{
    DirectPointChangeScope scope(*m_mesh);
    MStlPointList& list = m_mesh->GetPointList();
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint& p = node->element;
        MMPoint3dIntegerTypes<long> q;
        if (m_usesTransform)
        {
            MMPoint3d<double> out;
            m_transform->Transform(out, AsDouble(p), false);
            q = {Truncate(out.x), Truncate(out.y), Truncate(out.z)};
        }
        else
            q = ApplyMatrix(m_matrix, static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                            static_cast<double>(p.GetZ()));
        list.ChangePointCoordinates(&p, q.x, q.y, q.z, false);
    }
    if (MStlCompact* compact = _Compact(); compact != nullptr && m_savedCompact)
    {
        // Reads the saved copy, not the vertices being overwritten, and stops at the shorter of
        // the two arrays.
        for (unsigned long i = 0; i < m_savedCompact->size() && i < compact->GetNumVertices(); ++i)
        {
            MMPoint3dIntegerTypes<long> const& v = (*m_savedCompact)[i];
            MMPoint3dIntegerTypes<long> const q =
                _Forward(static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
            compact->_SetVertex(i, q.x, q.y, q.z);
        }
        compact->_OnVerticesMoved();
    }
    scope.Close();
}

MMPoint3dIntegerTypes<long> MStlTempTransformation::_Inverse(MStlPoint const& p, double const* inverse) const
{
    return _Inverse(static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                    static_cast<double>(p.GetZ()), inverse);
}

// The inverse matrix is read only in matrix mode; with a transform the argument is ignored and may
// be unfilled.
MMPoint3dIntegerTypes<long> MStlTempTransformation::_Inverse(double x, double y, double z,
                                                             double const* inverse) const
{
    if (m_usesTransform)
    {
        MMPoint3d<double> out;
        m_transform->InverseTransform(out, MMPoint3d<double>(x, y, z), false);
        return {Truncate(out.x), Truncate(out.y), Truncate(out.z)};
    }
    return ApplyMatrix(inverse, x, y, z);
}

void MStlTempTransformation::_UndoTransformation()
{
    double inverse[16];
    // If the matrix has no inverse, the identity takes its place: points with a saved place still
    // return to it, and the others stay where they are.
    if (!m_usesTransform && !_InvertTransformation(inverse, m_matrix))
        _CopyConstTransformation(inverse, nullptr);
    MStlPointList& list = m_mesh->GetPointList();
    // Gives each point marked NoSaved a target before any coordinate changes. Without this pass
    // the loop below would write the marker itself as a position.
    if (m_saved)
        for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
            if (IsNoSaved(m_saved->GetInfo(node->element)))
                m_saved->SetInfo(node->element, _Inverse(node->element, inverse));
    {
        DirectPointChangeScope scope(*m_mesh);
        for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
        {
            MStlPoint& p = node->element;
            MMPoint3dIntegerTypes<long> const q = m_saved ? m_saved->GetInfo(p) : _Inverse(p, inverse);
            list.ChangePointCoordinates(&p, q.x, q.y, q.z, false);
        }
        if (MStlCompact* compact = _Compact())
        {
            // A vertex still where the transformation put it goes back to its saved place exactly; new
            // vertices and those moved meanwhile are mapped back by the inverse.
            unsigned long const saved = m_savedCompact ? m_savedCompact->size() : 0;
            for (unsigned long i = 0; i < compact->GetNumVertices(); ++i)
            {
                MStlCompact::MVertex const v = compact->GetVertex(i);
                MMPoint3dIntegerTypes<long> q = _Inverse(static_cast<double>(v.x), static_cast<double>(v.y),
                                                         static_cast<double>(v.z), inverse);
                if (i < saved)
                {
                    MMPoint3dIntegerTypes<long> const& old = (*m_savedCompact)[i];
                    // With a scale of 0.5, a saved x of 3 was put at 1. If the vertex is still at
                    // 1 it gets 3 back, not the 2 from the inverse; if it was moved to 4 it gets
                    // 8.
                    MMPoint3dIntegerTypes<long> const there = _Forward(
                        static_cast<double>(old.x), static_cast<double>(old.y), static_cast<double>(old.z));
                    if (there.x == v.x && there.y == v.y && there.z == v.z)
                        q = old;
                }
                compact->_SetVertex(i, q.x, q.y, q.z);
            }
            compact->_OnVerticesMoved();
        }
        scope.Close();
    }
    m_saved.reset();
    m_savedCompact.reset();
    m_active = false;
}

// A second transformation of the same mesh would save coordinates that are already moved, so both
// TransformStl functions ask here first.
bool MStlTempTransformationUniqueList::_IsIn(MStlBase const& mesh) const
{
    return std::any_of(m_list.begin(), m_list.end(),
                       [&](MStlTempTransformation* t) { return t->GetStl() == &mesh; });
}

bool MStlTempTransformationUniqueList::TransformStl(MStlBase& mesh, double const* matrix)
{
    // False means the mesh already has an entry and was left alone. An identity matrix also
    // creates an entry, so it blocks later calls until Clear.
    if (_IsIn(mesh))
        return false;
    auto t = std::make_unique<MStlTempTransformation>(mesh, matrix);
    // The pointer is released only once it is in the list. If push_back throws, the unique_ptr
    // destroys the object, which moves the mesh back.
    m_list.push_back(t.get());
    t.release();
    return true;
}

bool MStlTempTransformationUniqueList::TransformStl(MStlBase& mesh, MMTransform const& transform)
{
    if (_IsIn(mesh))
        return false;
    auto t = std::make_unique<MStlTempTransformation>(mesh, transform, false);
    m_list.push_back(t.get());
    t.release();
    return true;
}

void MStlTempTransformationUniqueList::Clear()
{
    // The list owns its objects, and deleting each one is what restores its mesh.
    for (MStlTempTransformation* t : m_list)
        delete t;
    m_list.clear();
}

void MStlSurfaceContainer::InitStatusOfPoints(char status)
{
    for (auto* node = m_surface->GetBeginTriangle(); node != nullptr; node = node->next)
        for (int k = 0; k < 3; ++k)
            node->element.GetPoint(k)->SetStatusByte(static_cast<unsigned char>(status));
}

void MStlSurfaceContainer::InitStatusOfTriangles(char status)
{
    for (auto* node = m_surface->GetBeginTriangle(); node != nullptr; node = node->next)
        node->element.SetStatus(static_cast<unsigned char>(status));
}

// A point is marked as soon as one matching triangle uses it, even if its other triangles have a
// different status.
void MStlSurfaceContainer::InitStatusOfTrianglePoints(char triangleStatus, char pointStatus)
{
    for (auto* node = m_surface->GetBeginTriangle(); node != nullptr; node = node->next)
        if (node->element.GetStatus() == static_cast<unsigned char>(triangleStatus))
            for (int k = 0; k < 3; ++k)
                node->element.GetPoint(k)->SetStatusByte(static_cast<unsigned char>(pointStatus));
}

unsigned long MStlSurfaceContainer::GetNumberOfPoints()
{
    if (m_points != nullptr)
        return static_cast<unsigned long>(m_points->size());
    // Stale ones would make points look counted already, so all bytes are cleared first. Each
    // point is then counted at its first visit: two triangles sharing an edge have six corners but
    // give 4. The points' earlier status bytes are lost, and they are left at 1.
    InitStatusOfPoints(0);
    unsigned long n = 0;
    for (auto* node = m_surface->GetBeginTriangle(); node != nullptr; node = node->next)
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint* p = node->element.GetPoint(k);
            if (p->GetStatusByte() != 1)
            {
                p->SetStatusByte(1);
                ++n;
            }
        }
    return n;
}
