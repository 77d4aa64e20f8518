#pragma once
// Trims the contours of a first layer by a second layer and joins the remaining pieces into longer
// contours through pieces of the second layer that meet them end to end.

#include "slices/boolean/M2dBoolean.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <vector>

class M2DSliceOperatorTrimAndConnect
{
public:
    // No parameters so far.
    struct Parameters
    {
    };
    // One candidate join of a result contour.
    struct Connector
    {
        M2DSliceContour* contour = nullptr;      // the result contour that grows
        M2DSliceContour* otherContour = nullptr; // a later result contour the piece leads to
        M2DSliceContour* piece = nullptr;        // a contour of the connector layer
        bool atEnd = true;                       // the piece meets the contour's last point, else its first
        bool sameDirection = false;              // the piece runs on from the contour, else against it
    };
    // The search switches of one join.
    struct CurrentState
    {
        bool allowReversed = true;
        bool allowSameDirection = true;
        bool searchForward = true;
    };
    // The graph of the operator.
    class Boolean : public M2dBoolean
    {
    public:
        ~Boolean() override = default;
    };

    M2DSliceOperatorTrimAndConnect() = default;
    virtual ~M2DSliceOperatorTrimAndConnect() = default;
    M2DSliceOperatorTrimAndConnect(M2DSliceOperatorTrimAndConnect const&) = delete;
    M2DSliceOperatorTrimAndConnect& operator=(M2DSliceOperatorTrimAndConnect const&) = delete;

    // Empties the result layer and fills it with the pieces of the first layer's contours inside the
    // second layer, joined through pieces of the second layer's outline where their ends meet, then
    // reduced by 0.001 mm. False (nothing changed) when a layer pointer is missing.
    bool Operate();

    M2DSliceContourLayer* firstLayer = nullptr;  // the contours to trim (not owned)
    M2DSliceContourLayer* resultLayer = nullptr; // emptied and filled (not owned)
    M2DSliceContourLayer* secondLayer = nullptr; // the trimming contours (not owned)

    // The pieces of the second layer's outline found by the last Operate.
    M2DSliceContourLayer const& GetConnectorLayer() const { return m_connectors; }

protected:
    void _AddBorders();
    void _Trim();
    void _MakeBorders();
    void _ConnectBorders();
    // The candidate joins of `contour` under the current switches, in the documented order.
    void _FindConnectorContours(M2DSliceContour* contour, std::vector<Connector>& candidates) const;
    // The first candidate whose piece leads to a later result contour; false when there is none.
    bool _FindConnector(M2DSliceContour* contour, Connector& connector) const;
    // Whether the candidate's piece leads to a later result contour (which it then fills in).
    bool _FindOtherContour(Connector& candidate) const;
    // Moves the piece's and the other contour's points onto the contour, dropping the shared points.
    void _Connect(Connector const& connector);

private:
    Boolean m_graph;
    M2DSliceContourLayer m_connectors;
    CurrentState m_state;
};
