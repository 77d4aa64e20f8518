/*
 * Offsets the outlines of a layer by converting them for an M2dOffsetter, running it and
 * converting the result back. Both Offset2D overloads share this path, where the optional
 * parameters set simplification, corner style and the handling of lines. With both double-sided
 * switches on, MakeBorderDoubleSided first turns the converted border into closed outlines.
 */
#include "slices/processing/M2DSliceOffset.h"

#include "slices/boolean/M2dOffsetter.h"
#include "slices/slicedata/M2DSliceConversions.h"

#include <cstdlib>
#include <memory>

M2DSliceUtilities::M2dOffsetParameters M2DSliceUtilities::GetDefaultOffsetParametersRounded()
{
    return M2dOffsetParameters(true, 100);
}

M2DSliceUtilities::M2dOffsetParameters M2DSliceUtilities::GetDefaultOffsetParametersUnRounded()
{
    return M2dOffsetParameters(false, 1000);
}

// The input is converted before out is written, so both may be the same layer, as in the overload
// below. Without parameters the offsetter keeps its own settings.
bool M2DSliceUtilities::Offset2D(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, long distance,
                                 M2dOffsetParameters const* parameters)
{
    auto offsetter = std::make_unique<M2dOffsetter>();
    M2DSliceConversions::Convert(in, offsetter->input);
    if (parameters != nullptr)
    {
        // The factor is relative to the distance: a thickness of 10 at a distance of -200 gives
        // 0.05. A distance of 0 is handled apart to avoid dividing by zero.
        if (parameters->thickness.value != 0)
            offsetter->simplifyFactor =
                distance == 0 ? 0.0 : double(parameters->thickness.value) / double(std::labs(distance));
        if (parameters->rounded)
        {
            offsetter->rounded = true;
            offsetter->roundingTolerance = long(parameters->roundingLength);
        }
        else
        {
            offsetter->rounded = false;
            offsetter->roundingTolerance = 1000;
            offsetter->maxDistanceFraction = parameters->miterFactor;
        }
        // With both switches every line, open ones too, becomes a closed outline here, which the
        // offsetter then grows on one side only.
        offsetter->doubleSided = parameters->doubleSided;
        if (parameters->doubleSided && parameters->makeDoubleSided)
        {
            MakeBorderDoubleSided(offsetter->input);
            offsetter->doubleSided = false;
            distance = -std::labs(distance);
        }
    }
    offsetter->CreateOffset(distance);
    M2DSliceConversions::Convert(*offsetter->result, out);
    return true;
}

bool M2DSliceUtilities::Offset2D(M2DSliceContourLayer& layer, long distance,
                                 M2dOffsetParameters const* parameters)
{
    return Offset2D(layer, layer, distance, parameters);
}

void M2DSliceUtilities::MakeBorderDoubleSided(MLongBorder& border)
{
    // Finished contours go to a second list, so the loop does not visit the twins added here.
    MLongBorder walked;
    while (MLongBorderContour* c = border.TakeFirstContour())
    {
        walked.AppendContour(c);
        if (c->IsClosed())
        {
            MLongBorderContour* twin = walked.AddNewContour();
            twin->CopyFrom(*c);
            twin->Reverse();
            twin->SetOuter(!c->IsOuter());
            continue;
        }
        if (c->GetNumPoints() > 2)
        {
            // Back over the inner points: copies of points n-1 down to 2, the last copy first.
            MLongBorderPoint* first = c->GetFirstPoint();
            // A line A B C D becomes the ring A B C D C B, which then starts at the last copy, B.
            // A line of two points needs no copies, as closing it already leads back.
            MLongBorderPoint* newFirst = nullptr;
            for (MLongBorderPoint* p = c->GetLastPoint()->prev; p != first; p = p->prev)
                newFirst = c->AppendPoint(p->x, p->y, nullptr);
            if (newFirst != nullptr)
                c->_SetFirstPoint(newFirst);
        }
        c->SetClosed(true);
        c->SetOuter(true);
    }
    while (MLongBorderContour* c = walked.TakeFirstContour())
        border.AppendContour(c);
}
