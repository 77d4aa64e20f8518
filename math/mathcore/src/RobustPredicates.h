#pragma once

// Exact-sign orientation and in-sphere predicates on double coordinates (adaptive-precision
// floating-point expansions). These are internal to the math library: the header lives beside the
// sources and the symbols are hidden, so that other libraries carrying predicates of the same names
// cannot bind to these or shadow them.

#define TREV_PREDICATE_INTERNAL __attribute__((visibility("hidden")))

/// Positive when pa, pb, pc (x, y each) run counter-clockwise, negative when clockwise, zero when
/// collinear. The value approximates twice the signed area; its sign is exact.
TREV_PREDICATE_INTERNAL double orient2d(double const* pa, double const* pb, double const* pc);

/// Positive when pd lies below the plane through pa, pb, pc (x, y, z each), "above" being the side
/// from which pa, pb, pc appear counter-clockwise; negative above; zero when coplanar. The value
/// approximates six times the signed volume of the tetrahedron; its sign is exact.
TREV_PREDICATE_INTERNAL double orient3d(double const* pa, double const* pb, double const* pc,
                                        double const* pd);

/// Positive when pe lies inside the sphere through pa, pb, pc, pd, negative outside, zero when the five
/// points are cospherical, provided orient3d(pa, pb, pc, pd) is positive; reversed otherwise. Exact sign.
TREV_PREDICATE_INTERNAL double insphere(double const* pa, double const* pb, double const* pc,
                                        double const* pd, double const* pe);

/// Later stages of insphere, given the permanent of stage A. A permanent too large for any bound to be
/// met drives the computation to the exact stage. Its scratch expansions live on the heap, so the call is
/// safe on threads with small stacks.
TREV_PREDICATE_INTERNAL double insphereadapt(double const* pa, double const* pb, double const* pc,
                                             double const* pd, double const* pe, double permanent);

/// h = e * b with zero components removed; returns the length of h (at least 1). h must hold 2 * elen
/// values and must not overlap e.
TREV_PREDICATE_INTERNAL int scale_expansion_zeroelim(int elen, double const* e, double b, double* h);

/// h = e + f with zero components removed; returns the length of h (at least 1). h must hold elen + flen
/// values and must not overlap e or f. e and f are read only up to their lengths.
TREV_PREDICATE_INTERNAL int fast_expansion_sum_zeroelim(int elen, double const* e, int flen, double const* f,
                                                        double* h);
