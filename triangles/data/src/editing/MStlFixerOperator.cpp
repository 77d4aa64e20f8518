/*
 * Repairs a mesh with the help of a private copy of its bad-edge contours. UPDATE rebuilds that
 * copy from the mesh and marks it valid, while Validate does so only when forced or when the copy
 * is out of date. The closing and stitching methods read these contours and change the mesh, after
 * which the copy has to be rebuilt. Deleted triangles are logged in _removed with a status byte,
 * and Undelete brings back the last run of records that share one status.
 */
#include "triangles/data/editing/MStlFixerOperator.h"

#include "math/mathcore/MMLeastSquarePlane.h"
#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/stitching/MStlStitcher.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <vector>

MStlFixerOperator::MStlFixerOperator(MStlBase* mesh) : MStlMemberOperator(mesh), IStlDependency(mesh)
{
    if (mesh != nullptr)
        _valid.Register(mesh->GetValidity()._IndexToPtr(1), "MStlFixerOperator");
}

MStlFixerOperator::~MStlFixerOperator()
{
    ClearRemovedTriangles();
}

void MStlFixerOperator::Validate(bool force)
{
    if (force || !_valid.IsValid())
        UPDATE();
}

void MStlFixerOperator::UPDATE(bool)
{
    _badContours.Clear();
    if (m_mesh == nullptr)
        return;
    if (MStlSurfaceBorder* source = m_mesh->GetMainFeature()->GetBorderBadEdges(true))
        for (MStlSurfaceBorderContour* c = source->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            MStlBorderContour* contour = _badContours.AddNewContour();
            MStlSurfaceBorderPoint* p = c->GetFirstPoint();
            for (unsigned long i = 0; i < c->GetNumPoints() && p != nullptr; ++i, p = p->GetNext())
            {
                // The first point has no neighbour to be placed before, so it is appended. The
                // plane coordinates stay 0.0 until a projection such as PROJECT_CONTOUR fills them
                // in.
                if (contour->GetFirstPoint() == nullptr)
                    contour->AppendPoint(0.0, 0.0, MStlBorderPointData(p->GetStlPoint()));
                else
                    contour->InsertBefore(contour->GetFirstPoint(), 0.0, 0.0, MStlBorderPointData(p->GetStlPoint()));
            }
        }
    _valid.SetValidated();
}

// With update false the contours come back as last built, even if the mesh has changed since. The
// reference is to the member itself, so the next UPDATE empties and refills what the caller holds.
MStlBorder& MStlFixerOperator::BorderBadEdges(bool update)
{
    if (update)
        Validate(false);
    return _badContours;
}

void MStlFixerOperator::Clear()
{
    _badContours.Clear();
    ClearRemovedTriangles();
}

void MStlFixerOperator::ClearRemovedTriangles()
{
    _removed.clear();
}

void MStlFixerOperator::TEST_TRIANGLES()
{
    if (m_mesh == nullptr)
        return;
    m_mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        // Corners are compared as pointers, so this finds triangles that use one mesh point twice,
        // not those whose separate points share coordinates.
        if (t.GetPoint(0) == t.GetPoint(1) || t.GetPoint(1) == t.GetPoint(2) || t.GetPoint(2) == t.GetPoint(0))
            m_mesh->RemoveTriangle(node);
    });
}

namespace
{
// Reverses the walking direction of a contour (for an open one the head moves to its predecessor).
void ReverseContour(MStlBorderContour& contour)
{
    contour.Reverse();
}
} // namespace

// Fits a plane through the points, projects the contour along its normal, and uses the turning
// result to bring contour and normal into one fixed relation before filling. Returns false without
// adding triangles for a null or too short contour, a missing mesh, or a turning that cannot be
// settled. With update true the contour list is rebuilt, so a contour taken from that list must
// not be used afterwards.
bool MStlFixerOperator::CLOSE_CONTOUR(MStlBorderContour* contour, bool update)
{
    if (contour == nullptr || contour->GetNumPoints() < 3 || m_mesh == nullptr)
        return false;
    MMLeastSquarePlane fit;
    MStlBorderPoint* p = contour->GetFirstPoint();
    for (std::uint64_t i = 0; i < contour->GetNumPoints(); ++i, p = p->next)
        fit.AddPoint(static_cast<double>(p->data.meshPoint->GetX()), static_cast<double>(p->data.meshPoint->GetY()),
                     static_cast<double>(p->data.meshPoint->GetZ()));
    fit.Calculate();
    MMPoint3d<double> normal = fit.GetPlane().GetNormal();
    MProjector projector;
    projector.SET_NORMAL_PROJECTION(normal.x, normal.y, normal.z);
    PROJECT_CONTOUR(contour, &projector);
    switch (STL_BORDER_CONTOUR_DRAAIRICHTING(*contour, true))
    {
    case 1:
        ReverseContour(*contour);
        break;
    // Treated as result 1 seen from the other side: normal and projection are flipped first, then
    // the order is reversed in the same way.
    case 2:
        normal = -normal;
        projector.SET_NORMAL_PROJECTION(normal.x, normal.y, normal.z);
        ReverseContour(*contour);
        break;
    // The fitted normal gave no usable turning, so a projection chosen from that normal gets one
    // more try. On failure the contour keeps its new projected coordinates but not a new order.
    default: {
        double n[3] = {normal.x, normal.y, normal.z};
        projector.SELECT_SUITED_PROJECTION(n);
        PROJECT_CONTOUR(contour, &projector);
        if (STL_BORDER_CONTOUR_DRAAIRICHTING(*contour, true) != 2)
            return false;
        double negated[3] = {-normal.x, -normal.y, -normal.z};
        projector.SELECT_SUITED_PROJECTION(negated);
        ReverseContour(*contour);
        break;
    }
    }
    STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(*contour, m_mesh, &projector, true);
    if (update)
        UPDATE();
    return true;
}

bool MStlFixerOperator::CLOSE_ALL_CONTOURS()
{
    if (_badContours.GetNumContours() == 0)
        return true;
    bool all = true;
    // CLOSE_CONTOUR stands to the left of `all`, so one failure does not keep later contours from
    // being tried. It gets false for update because UPDATE would clear the list this loop is
    // walking.
    for (MStlBorderContour* c = _badContours.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        all = (c->GetNumPoints() > 2 && CLOSE_CONTOUR(c, false)) && all;
    UPDATE();
    return all;
}

// Lets the neighbours decide the corner order. An edge with exactly one triangle through it votes
// +1 or -1 depending on the second query; other edges abstain. With votes +1, +1 and one
// abstention the sum is 2, so p1 and p2 are swapped, which reverses all three edges. A sum of 0
// keeps the order given.
DLIST_ELEMENT<MStlTriangle>* MStlFixerOperator::CREATE_TRIANGLE_BETWEEN(MStlPoint* p1, MStlPoint* p2, MStlPoint* p3)
{
    if (m_mesh == nullptr)
        return nullptr;
    MStlPoint* const edges[3][2] = {{p1, p2}, {p2, p3}, {p3, p1}};
    int votes = 0;
    for (auto const& e : edges)
    {
        DLIST_ELEMENT<MStlTriangle>* first = nullptr;
        MStlPoint* third = nullptr;
        if (NumberOfTrianglesThrough(e[0], e[1], first, third, false) != 1)
            continue;
        votes += NumberOfTrianglesThrough(e[0], e[1], first, third, true) == 1 ? 1 : -1;
    }
    if (votes > 0)
        std::swap(p1, p2);
    return m_mesh->AddTriangle(p1, p2, p3, static_cast<MStlSurface*>(nullptr));
}

// Tolerance and flag are kept in members because BRING_CLOSE_EDGES_TOGETHER reads them there. The
// points are touched before the check for bad edges, so this happens even when there is nothing to
// stitch.
void MStlFixerOperator::STITCH(long tolerance, bool onlyMarked,
                               std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    _stitchTolerance = tolerance;
    _onlyMarked = onlyMarked;
    PUNTEN_TOPOLOGIE_ONBEPAALD();
    if (NumBadEdges() == 0 || m_mesh == nullptr)
        return;
    BRING_CLOSE_EDGES_TOGETHER(progress);
    TEST_TRIANGLES();
    m_mesh->RemoveDoubleTriangles(0, 2);
    m_mesh->RecalculateNormals(true);
    UPDATE();
}

void MStlFixerOperator::BRING_CLOSE_EDGES_TOGETHER(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (m_mesh == nullptr)
        return;
    // The stitcher works on the cached contours through a pointer, so they have to match the mesh
    // before it starts.
    Validate(false);
    MStlStitcher stitcher(m_mesh, &_badContours);
    stitcher.SET_TOLERANCES(long(_stitchTolerance), 100, 100, 60);
    stitcher.SET(_onlyMarked);
    stitcher.EXECUTE(progress);
}

void MStlFixerOperator::PUNTEN_TOPOLOGIE_ONBEPAALD()
{
    for (MStlBorderContour* c = _badContours.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            if (p->data.meshPoint != nullptr)
                p->data.meshPoint->SetTouched(true);
    }
}

// Redirects the contours only, not the triangles of the mesh. The scan goes on after a hit because
// a point can occur more than once.
void MStlFixerOperator::BRENG_PUNT_NAAR_PUNT(MStlPoint* from, MStlPoint* to)
{
    for (MStlBorderContour* c = _badContours.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            if (p->data.meshPoint == from)
                p->data = to;
    }
}

// Must run before the triangle leaves the mesh, since it reads the corners from the element.
// Coordinates are stored instead of pointers, so the record does not depend on the points
// surviving.
void MStlFixerOperator::AddRemovedTriangle(DLIST_ELEMENT<MStlTriangle>* element)
{
    RemovedTriangle record;
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* p = element->element.GetPoint(k);
        record.corners[k] = {p->GetX(), p->GetY(), p->GetZ()};
        record.pointStatus[k] = p->GetStatusByte();
    }
    record.status = NextDeleteStatus();
    _removed.push_back(record);
}

// Gives 0 for an empty log, 1 after a 0 and 0 after a 1, so a new group differs from the one
// before it and Undelete can see where it begins.
unsigned char MStlFixerOperator::NextDeleteStatus() const
{
    return _removed.empty() ? 0 : static_cast<unsigned char>(1 - _removed.back().status);
}

unsigned char MStlFixerOperator::PreviousDeleteStatus() const
{
    return _removed.empty() ? 3 : _removed.back().status;
}

// Status 2 opens a new undo group. Another value is stored as it is, so passing the last status
// again joins the triangle to the last group. The contours are not rebuilt here.
void MStlFixerOperator::DeleteTriangle(DLIST_ELEMENT<MStlTriangle>* element, char status)
{
    if (element == nullptr || m_mesh == nullptr)
        return;
    unsigned char const used = status == 2 ? NextDeleteStatus() : static_cast<unsigned char>(status);
    AddRemovedTriangle(element);
    _removed.back().status = used;
    m_mesh->RemoveTriangle(element);
}

void MStlFixerOperator::DeleteMarkedTriangles(bool)
{
    if (m_mesh == nullptr)
        return;
    // Taken once for the whole batch. The status AddRemovedTriangle picks by itself would run 0,
    // 1, 0 over three triangles, and Undelete would then bring back only the last one.
    unsigned char const group = NextDeleteStatus();
    m_mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (!node->element.IsMarked())
            return;
        AddRemovedTriangle(node);
        _removed.back().status = group;
        m_mesh->RemoveTriangle(node);
    });
    UPDATE();
}

// Pops records from the back while the status stays the same. With 0, 0, 1, 1, 1 logged, three
// triangles return and the two 0 records wait for the next call.
void MStlFixerOperator::Undelete()
{
    if (_removed.empty() || m_mesh == nullptr)
        return;
    unsigned char const group = _removed.back().status;
    while (!_removed.empty() && _removed.back().status == group)
    {
        RemovedTriangle const& r = _removed.back();
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
        {
            p[k] = m_mesh->AddPoint(r.corners[k][0], r.corners[k][1], r.corners[k][2], false);
            p[k]->SetStatusByte(r.pointStatus[k]);
        }
        m_mesh->AddTriangle(p[0], p[1], p[2], static_cast<MStlSurface*>(nullptr));
        _removed.pop_back();
    }
    UPDATE();
}
