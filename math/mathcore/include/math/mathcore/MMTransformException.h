#pragma once

#include <cstdint>

// The one exception family of the transform classes, thrown by value. It carries no text; catchers read
// its kind.
class MMTransformException
{
public:
    // Why a transform failed. The values are fixed; 1 and 2 are not used.
    enum Kinds : std::uint32_t
    {
        ZeroHomogeneousCoordinate = 0, // a projective matrix produced a fourth coordinate of exactly 0
        SingularMatrix = 3,            // zero pivot in the general inverse (caught inside the inverse)
        TransformFailed = 4,           // a call operator whose transform returned false
        NotAUniformScale = 5,          // GetScale on a matrix that is no uniform scale
        InvalidLinePerspective = 6,    // degenerate parameters of the line-perspective transform
    };

    // An exception of the given kind.
    explicit MMTransformException(Kinds kind) : _kind(kind) {}

    // The kind given at construction.
    Kinds GetKind() const { return static_cast<Kinds>(_kind); }

private:
    std::uint32_t _kind;
};
