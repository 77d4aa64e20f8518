/*
 * Copies, merges, prunes and measures a mesh border held as a linked list of contours that the
 * border owns. The methods here walk that list and leave the work on a single contour to the
 * STL_BORDER_CONTOUR functions. Turning directions and point marks are stored results, filled by
 * FillTurningDirections and UpdatePointMarks, while area and overall direction are computed anew
 * on each call.
 */
#include "triangles/data/editing/MStlBorder.h"

#include <cmath>

MStlBorder::MStlBorder(MStlBorder const& other) : ISAXReference(), MStlBorderBase()
{
    CopyContoursFrom(other);
}

MStlBorder& MStlBorder::operator=(MStlBorder const& other)
{
    if (this != &other)
    {
        // Clearing comes before copying, so without the test above a self-assignment would destroy
        // its own source.
        Clear();
        CopyContoursFrom(other);
    }
    return *this;
}

MStlBorder::MStlBorder(MStlPlainBorder const& other)
{
    *this = other;
}

MStlBorder& MStlBorder::operator=(MStlPlainBorder const& other)
{
    Clear();
    for (MStlPlainBorderContour const* c = other.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderContour* copy = AddNewContour();
        MStlPlainBorderPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            copy->AppendPoint(p->x, p->y, MStlBorderPointData(p->data), p->value);
        copy->SetClosed(c->IsClosed());
        copy->SetOuter(c->IsOuter());
        copy->SetMark(c->GetMark());
        copy->SetGroup(c->GetGroup());
        copy->SetTurningDirection(c->GetTurningDirection());
        copy->SetValue(c->GetValue());
    }
    return *this;
}

std::uint64_t MStlBorder::NumberOfEdges() const
{
    std::uint64_t n = 0;
    for (MStlBorderContour const* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        n += c->GetNumPoints();
    return n;
}

// The limit is exclusive: n = 3 drops contours of 0, 1 or 2 points and keeps those of 3.
void MStlBorder::RemoveContoursWithLessEdgesThan(std::uint64_t n)
{
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr;)
    {
        // The successor is read first because c may be deleted below.
        MStlBorderContour* next = c->GetNextContour();
        if (c->GetNumPoints() < n)
        {
            UnlinkContour(c);
            delete c;
        }
        c = next;
    }
}

// Moves the contours instead of copying them, so other ends up empty. Adding a border to itself is
// refused, as the loop would keep taking back what it had just appended.
void MStlBorder::Add(MStlBorder* other)
{
    if (other == nullptr || other == this)
        return;
    while (MStlBorderContour* c = other->TakeFirstContour())
        AppendContour(c);
}

void MStlBorder::FillTurningDirections()
{
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        STL_BORDER_CONTOUR_VUL_DRAAIRICHTING_IN(*c);
}

namespace
{
// The sum stays signed, so contours of opposite direction subtract: an outer contour of +100 and a
// hole of -4 give 96.
double TotalTrapezoidSum(MStlBorder const& border)
{
    double total = 0.0;
    for (MStlBorderContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        total += STL_BORDER_CONTOUR_OPPERVLAKTE(*c, false);
    return total;
}
} // namespace

unsigned char MStlBorder::TurningDirection() const
{
    double const total = TotalTrapezoidSum(*this);
    return total > 0.0 ? 2 : (total < 0.0 ? 1 : 0);
}

double MStlBorder::SurfaceArea() const
{
    return std::fabs(TotalTrapezoidSum(*this));
}

void MStlBorder::RemoveDoubleEdges()
{
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr;)
    {
        MStlBorderContour* next = c->GetNextContour();
        STL_BORDER_CONTOUR_VERWIJDER_DUBBELE_EDGES(*c);
        if (c->GetNumPoints() < 3)
        {
            UnlinkContour(c);
            delete c;
        }
        c = next;
    }
}

void MStlBorder::UpdatePointMarks()
{
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        STL_BORDER_CONTOUR_UPDATE_MARK(*c);
}
