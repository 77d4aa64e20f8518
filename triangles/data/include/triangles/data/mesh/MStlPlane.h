#pragma once

class MStlPoint;
class MStlTriangle;

// The plane through three mesh points as an unnormalised equation a·x + b·y + c·z + d = 0 in double
// precision; (a, b, c) is the normal (p1 - p0) x (p2 - p1).
class MStlPlane
{
public:
    // All zeros.
    MStlPlane() = default;

    // The plane through p0, p1, p2: the differences are formed exactly in 64-bit integers before they
    // are converted; d = -(x0·a + y0·b + z0·c).
    void Calculate(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2);
    // The plane through the triangle's corners 0, 1, 2.
    void Calculate(MStlTriangle& triangle);

    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
};
