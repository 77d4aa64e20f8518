#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>
#include <array>
#include <vector>

namespace NesterImpl
{
/// One of the 24 quarter-turn rotations of a cube: a signed permutation of the three axes, applied
/// exactly to integer coordinates, together with the same rotation as a 4x4 matrix. Orientations live
/// in one read-only set (`Orientation::Orientations`); everything else refers to its elements.
class Orientation
{
public:
    class Orientations;

    /// The identity of the given set.
    explicit Orientation(Orientations const& set);
    Orientation(Orientation const&) = default;
    /// Orientations are referred to, never reassigned: throws std::logic_error("Not implemented").
    Orientation& operator=(Orientation const&);

    /// Compares the source axes and the signs only.
    bool operator==(Orientation const& o) const { return m_axes == o.m_axes && m_signs == o.m_signs; }

    unsigned long GetId() const { return m_id; }
    MMTransformMatrix GetMatrix() const { return m_matrix; }

    /// Result coordinate k is sign[k] times input coordinate axis[k].
    long GetAxis(int k) const { return m_axes[static_cast<std::size_t>(k)]; }
    int GetSign(int k) const { return m_signs[static_cast<std::size_t>(k)]; }
    MMPoint3dIntegerTypes<long> ApplyTo(MMPoint3dIntegerTypes<long> const& p) const
    {
        if (m_id == 0)
            return p;
        return {m_signs[0] * p[static_cast<int>(m_axes[0])], m_signs[1] * p[static_cast<int>(m_axes[1])],
                m_signs[2] * p[static_cast<int>(m_axes[2])]};
    }
    void ApplyTo(long& x, long& y, long& z) const
    {
        long const in[3] = {x, y, z};
        x = m_signs[0] * in[m_axes[0]];
        y = m_signs[1] * in[m_axes[1]];
        z = m_signs[2] * in[m_axes[2]];
    }
    /// Turns both corners and reorders each axis, so a half-open cell box covers exactly the turned cells.
    M3DBoundingBox<long> ApplyTo(M3DBoundingBox<long> const& box) const
    {
        if (m_id == 0)
            return box;
        long lo[3] = {box[0], box[2], box[4]};
        long hi[3] = {box[1], box[3], box[5]};
        ApplyTo(lo[0], lo[1], lo[2]);
        ApplyTo(hi[0], hi[1], hi[2]);
        M3DBoundingBox<long> out;
        for (int k = 0; k < 3; ++k)
        {
            out[2 * k] = std::min(lo[k], hi[k]);
            out[2 * k + 1] = std::max(lo[k], hi[k]);
        }
        return out;
    }
    /// The orientation that applies `first`, then this one.
    Orientation const& ApplyTo(Orientation const& first) const;
    Orientation const& Inverse() const;

private:
    friend class Orientations;

    unsigned long m_id = 0;
    std::array<long, 3> m_axes{0, 1, 2};
    std::array<int, 3> m_signs{1, 1, 1};
    Orientations const* m_set = nullptr;
    MMTransformMatrix m_matrix;
};

/// The fixed set of the 24 orientations with their product and inverse tables. Built once, never changed
/// afterwards; any number of threads may read it.
class Orientation::Orientations
{
public:
    Orientations();
    Orientations(Orientations const&) = delete;
    Orientations& operator=(Orientations const&) = delete;

    static constexpr unsigned long Count = 24;

    /// Element with the given identifier (0 to 23; no range check).
    Orientation const& GetOrientation(unsigned long id) const { return m_orientations[id]; }
    /// The element that applies a first and then b.
    Orientation const& GetProduct(unsigned long a, unsigned long b) const { return m_orientations[m_products[a][b]]; }
    Orientation const& GetInverse(unsigned long id) const { return m_orientations[m_inverses[id]]; }
    Orientation const& Identity() const { return m_orientations[0]; }

    static void _RotateXY90(Orientation& o);
    static void _RotateXZ90(Orientation& o);
    /// Identifier of the element equal to o (axes and signs); 0 when none is.
    unsigned long _GetOrientationId(Orientation const& o) const;

private:
    void _Append(Orientation const& working);
    void _BuildTables();
    void _BuildMatrices();

    std::vector<Orientation> m_orientations;
    std::array<std::array<unsigned long, Count>, Count> m_products{};
    std::array<unsigned long, Count> m_inverses{};
};

/// The process-wide set of orientations, built on first use (thread-safe) and read-only afterwards.
Orientation::Orientations const& GetOrientations();
} // namespace NesterImpl
