#pragma once

class MStlTriangle;

// Maps 3D points into a frame in which a chosen direction is the third axis, so that contour
// algorithms can work in the plane of the first two coordinates, and maps results back. Kinds 0 to 5
// are axis-aligned frames chosen from a normal's dominant axis; kind 6 is a rotation that takes a
// unit direction to +Z.
class MProjector
{
public:
    MProjector() = default;

    // Kind 6 with the direction (a, b, c), expected to be of unit length.
    void SET_NORMAL_PROJECTION(double a, double b, double c);
    // Chooses kind 0 to 5 from the normal n[0..2] (ties go to the later axis).
    void SELECT_SUITED_PROJECTION(double const* normal);
    // Chooses kind 0 to 5 from the triangle's normal.
    void SELECT_SUITED_PROJECTION(MStlTriangle* triangle);
    // Whether the triangle's normal points along the viewing side of the current kind (always true for
    // kind 6; zero components are not suited).
    bool TRIANGLE_IS_SUITED(MStlTriangle* triangle) const;

    // Maps the values in place.
    void Project(double& x, double& y, double& z);
    void ProjectBack(double& x, double& y, double& z);
    // The same through double, truncating the results toward zero.
    void Project(long& x, long& y, long& z);
    void ProjectBack(long& x, long& y, long& z);

    // The current kind, 0 to 6.
    int GetProjectionKind() const { return m_kind; }

private:
    void _Project();
    void _ProjectBack();

    double m_x = 0.0, m_y = 0.0, m_z = 0.0;
    double m_resultX = 0.0, m_resultY = 0.0, m_resultZ = 0.0;
    double m_spare = 0.0;
    int m_kind = 0;
    double m_a = 0.0, m_b = 0.0, m_c = 0.0;
    double m_r = 0.0;
};
