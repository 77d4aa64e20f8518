/*
 * Derives the pass count from the grid type, line thickness and sign of Overlap; the stripe types
 * never look at the thickness.
 */
#include "slices/processing/M2DSliceGridSplitParameters.h"

std::uint32_t M2DSliceGridSplitParameters::GetNumPasses() const
{
    bool const lines = IntergridThickness != 0;
    switch (Type)
    {
    case Rectangular:
        return lines ? 2 : 4;
    case Diamond:
        return lines ? 2 : (Overlap < 0 ? 1 : 4);
    case Hexagonal:
        return lines ? 2 : 3;
    case Stripe:
    case StripeHexagons:
    case StripeSquares:
    case StripeBricks:
        return Overlap < 0 ? 1 : 2;
    }
    return 0;
}
