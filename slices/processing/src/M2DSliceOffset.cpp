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

bool M2DSliceUtilities::Offset2D(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, long distance,
                                 M2dOffsetParameters const* parameters)
{
    auto offsetter = std::make_unique<M2dOffsetter>();
    {
        // The offsetter's own copy lays every ring out in one run of memory, which its passes walk
        // markedly faster than rings grown point by point.
        MLongBorder converted;
        M2DSliceConversions::Convert(in, converted);
        offsetter->SetInputBorder(&converted);
    }
    if (parameters != nullptr)
    {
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
        // Open contours are offset on both sides by the offsetter itself; the bands of closed contour
        // lines are made here.
        if (parameters->doubleSided && parameters->makeDoubleSided)
        {
            MakeBorderDoubleSided(offsetter->input);
            distance = -std::labs(distance);
        }
    }
    offsetter->CreateOffset(distance);
    M2DSliceConversions::Convert(*offsetter->result, out);
    return true;
}

bool M2DSliceUtilities::Offset2D(M2DSliceContourLayer& layer, long distance, M2dOffsetParameters const* parameters)
{
    return Offset2D(layer, layer, distance, parameters);
}

void M2DSliceUtilities::MakeBorderDoubleSided(MLongBorder& border)
{
    MLongBorder walked;
    while (MLongBorderContour* c = border.GetFirst())
    {
        border.Unlink(c);
        walked.Append(c);
        if (c->IsClosed())
        {
            MLongBorderContour* twin = walked.AddContour();
            *twin = *c;
            twin->Reverse();
            twin->SetOuter(!c->IsOuter());
            continue;
        }
        if (c->count > 2)
        {
            // Back over the inner points: copies of points n-1 down to 2, the last copy first.
            MLongBorderPoint* last = c->GetLast();
            MLongBorderPoint* p = last->prev;
            MLongBorderPoint* newFirst = nullptr;
            for (; p != c->first; p = p->prev)
                newFirst = c->AppendPoint(p->x, p->y, nullptr);
            if (newFirst != nullptr)
                c->first = newFirst;
        }
        c->SetClosed(true);
        c->SetOuter(true);
    }
    border.TakeContoursOf(walked);
}
