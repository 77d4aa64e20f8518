#pragma once

/// The byte orders of the machine and of a file. Values are swapped exactly
/// when the two differ; the machine's order (little-endian) is SWAP_LITTLE.
class MSwap
{
public:
    enum SWAP_TYPES
    {
        SWAP_LITTLE = 7, ///< the machine's own order
        SWAP_BIG = 8,    ///< any other value also means "swap"
    };

    /// Both orders SWAP_LITTLE: nothing is swapped.
    MSwap() = default;
    /// The machine order SWAP_LITTLE and the given file order.
    explicit MSwap(SWAP_TYPES fileOrder) : _file(fileOrder) {}

    /// Sets and reads the file's byte order.
    void SET_FILESWAP(SWAP_TYPES fileOrder) { _file = fileOrder; }
    SWAP_TYPES GET_FILESWAP() const { return _file; }
    /// True when values must be byte-reversed between the machine and the file.
    bool IsSwapping() const { return _machine != _file; }

private:
    SWAP_TYPES _machine = SWAP_LITTLE;
    SWAP_TYPES _file = SWAP_LITTLE;
};
