#pragma once

#include "slices/processing/MHatchLayer.h"

#include <vector>

// Regroups the vectors of a hatch layer (ordered by scan line as the sweep makes them) by connected
// islands: vectors on neighbouring lines whose v intervals meet belong together. The layer then lists
// island 0 first, then island 1 and so on, each in its former order.
class OperatorHatchingIslandSplit
{
public:
    struct Vector
    {
        MHatchLayer::Element* element = nullptr;
        int island = -1;
    };

    OperatorHatchingIslandSplit() = default;
    virtual ~OperatorHatchingIslandSplit() = default;

    // Always true.
    bool Operate();
    int GetNumIslands() const { return m_numIslands; }

    MHatchLayer* layer = nullptr;

protected:
    void _CreateVector();
    void _FindConnectedIslands();
    void _RearrangeVectors();

private:
    std::vector<Vector> m_vectors;
    int m_numIslands = 0;
};
