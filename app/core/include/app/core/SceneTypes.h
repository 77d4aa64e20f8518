#pragma once

#include <algorithm>
#include <limits>

/// A point or direction in world space, millimetres.
struct Vector3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(Vector3 const&) const = default;
};

/// An axis-aligned box in world millimetres: minimum x, y, z, then maximum x, y, z. A default box is empty
/// (minimum +largest, maximum -largest), so a union with it changes nothing.
struct BoundingBox
{
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double minZ = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    double maxZ = -std::numeric_limits<double>::max();

    bool operator==(BoundingBox const&) const = default;
    /// True when some minimum lies above its maximum.
    bool IsEmpty() const { return minX > maxX || minY > maxY || minZ > maxZ; }
    /// Grows this box to hold `other` as well.
    void Unite(BoundingBox const& other)
    {
        minX = std::min(minX, other.minX);
        minY = std::min(minY, other.minY);
        minZ = std::min(minZ, other.minZ);
        maxX = std::max(maxX, other.maxX);
        maxY = std::max(maxY, other.maxY);
        maxZ = std::max(maxZ, other.maxZ);
    }
};

/// The view volume of the orthographic camera in view coordinates (millimetres).
struct CameraWindow
{
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    bool operator==(CameraWindow const&) const = default;
};

/// The view presets of the camera; a value outside these gives the top view.
enum ECameraPosition
{
    Isometric = 0,
    Front = 1,
    Back = 2,
    Left = 4,
    Right = 8,
    Bottom = 16,
    Top = 32,
};
