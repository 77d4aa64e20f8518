#pragma once

// The jumps between hatches that predict the next hatch of a hatch section. The compressor and the
// decompressor keep the same record, so their predictions stay in step. T is the arithmetic of the side
// (the decompressor sums in unsigned arithmetic, since a damaged stream may give any residuals).
template <typename T> struct HatchJumps
{
    T odd[2] = {0, 0};  // the jump last recorded at an odd hatch, per axis
    T even[2] = {0, 0}; // the jump last recorded at an even hatch, per axis

    // For hatch k >= 1 on axis a: the jump two hatches back (0 for hatch 1; at hatch 2 the first jump).
    T TwoBack(long long k, int a) const { return k == 1 ? 0 : (k % 2 == 1 ? odd[a] : even[a]); }
    // For hatch k >= 1 on axis a: the previous jump (0 for hatch 1).
    T Previous(long long k, int a) const { return k == 1 ? 0 : (k % 2 == 1 ? even[a] : odd[a]); }
    // Records the jump into hatch k on axis a; hatch 1 starts both records.
    void Record(long long k, int a, T jump)
    {
        if (k == 1)
            odd[a] = even[a] = jump;
        else if (k % 2 == 1)
            odd[a] = jump;
        else
            even[a] = jump;
    }
};
