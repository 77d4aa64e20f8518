/*
 * Holds a rotation matrix and a translation that together map p to R p + t. MakeRotation also
 * replaces the translation, because SetRotationCenter derives it from the matrix, so any extra
 * shift has to be added afterwards. Verify tests whether the matrix rows are orthonormal, which
 * the setters that take raw values do not check.
 */
#include "math/mathcore/MMOrthoTransform.h"

#include <cmath>

MMOrthoTransform::MMOrthoTransform()
    : m_rotation{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}, m_translation{0.0, 0.0, 0.0}
{
}

MMOrthoTransform::MMOrthoTransform(MMOrthoTransform const& other)
{
    Copy(other);
}

MMOrthoTransform& MMOrthoTransform::operator=(MMOrthoTransform const& other)
{
    Copy(other);
    return *this;
}

MMOrthoTransform::~MMOrthoTransform() = default;

void MMOrthoTransform::MakeTransformation(MMPoint3d<double> origin, MMPoint3d<double> x, MMPoint3d<double> y,
                                          MMPoint3d<double> z)
{
    const MMPoint3d<double>* rows[3] = {&x, &y, &z};
    // The axes become rows, so R v gives the components of v along x, y and z.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_rotation[r][c] = (*rows[r])[c];
    for (int i = 0; i < 3; ++i)
        m_translation[i] = origin[i];
}

void MMOrthoTransform::MakeRotation(MMPoint3d<double> const& centre, MMPoint3d<double> const& axis,
                                    double const& angle, bool const& normalise)
{
    MMPoint3d<double> a = axis;
    if (normalise)
    {
        const double length = a.LengthPrecise();
        // A zero axis, or NaN, leaves the whole transform as it was. Without normalise the axis
        // must already have unit length.
        if (!(length > 0.0))
            return;
        a /= length;
    }
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const double t = 1.0 - c;
    const double x = a.x, y = a.y, z = a.z;
    // Anticlockwise when the axis points at the viewer: for the z axis and 90 degrees, [0][1] is
    // -1 and [1][0] is 1, so x turns into y.
    m_rotation[0][0] = x * x * t + c;
    m_rotation[0][1] = x * y * t - z * s;
    m_rotation[0][2] = x * z * t + y * s;
    m_rotation[1][0] = x * y * t + z * s;
    m_rotation[1][1] = y * y * t + c;
    m_rotation[1][2] = y * z * t - x * s;
    m_rotation[2][0] = x * z * t - y * s;
    m_rotation[2][1] = y * z * t + x * s;
    m_rotation[2][2] = z * z * t + c;
    SetRotationCenter(centre);
}

void MMOrthoTransform::SetRotationCenter(MMPoint3d<double> centre)
{
    // t = centre - R centre makes the centre map to itself. For a quarter turn about z and centre
    // (1, 0, 0), R centre is (0, 1, 0) and t is (1, -1, 0).
    for (int r = 0; r < 3; ++r)
        m_translation[r] = centre[r] - (m_rotation[r][0] * centre.x + m_rotation[r][1] * centre.y +
                                        m_rotation[r][2] * centre.z);
}

void MMOrthoTransform::SetTranslation(MMPoint3d<double> t)
{
    for (int i = 0; i < 3; ++i)
        m_translation[i] = t[i];
}

void MMOrthoTransform::Translate(MMPoint3d<double> v)
{
    for (int i = 0; i < 3; ++i)
        m_translation[i] += v[i];
}

// Applies other after this transform: the new rotation is other's times this one, and the old
// translation is rotated by other before other's is added. Results are gathered in locals because
// the old members are read throughout, and other may be this same object.
void MMOrthoTransform::Concatenate(MMOrthoTransform const& other)
{
    double t[3];
    double r[3][3];
    for (int i = 0; i < 3; ++i)
    {
        t[i] = other.m_translation[i];
        for (int k = 0; k < 3; ++k)
            t[i] += other.m_rotation[i][k] * m_translation[k];
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = 0.0;
            for (int k = 0; k < 3; ++k)
                r[i][j] += other.m_rotation[i][k] * m_rotation[k][j];
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        m_translation[i] = t[i];
        for (int j = 0; j < 3; ++j)
            m_rotation[i][j] = r[i][j];
    }
}

bool MMOrthoTransform::Verify() const
{
    constexpr double tolerance = 1.1102230246251565e-12;
    auto dot = [this](int a, int b) {
        return m_rotation[a][0] * m_rotation[b][0] + m_rotation[a][1] * m_rotation[b][1] +
               m_rotation[a][2] * m_rotation[b][2];
    };
    // Same order as the checks are listed: lengths and cross terms row by row.
    const double checks[6] = {dot(0, 0) - 1.0, dot(0, 1), dot(0, 2),
                              dot(1, 1) - 1.0, dot(1, 2), dot(2, 2) - 1.0};
    for (double value : checks)
    {
        if (std::fabs(value) > tolerance)
            return false;
    }
    return true;
}

void MMOrthoTransform::Copy(MMOrthoTransform const& other)
{
    for (int i = 0; i < 3; ++i)
    {
        m_translation[i] = other.m_translation[i];
        for (int j = 0; j < 3; ++j)
            m_rotation[i][j] = other.m_rotation[i][j];
    }
}

void MMOrthoTransform::SetFrom12Elements(double const* e)
{
    for (int r = 0; r < 3; ++r)
    {
        // Row-major 3 by 4 layout, with the translation at e[3], e[7] and e[11].
        for (int c = 0; c < 3; ++c)
            m_rotation[r][c] = e[4 * r + c];
        m_translation[r] = e[4 * r + 3];
    }
}
