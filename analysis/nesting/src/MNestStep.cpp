/*
 * Enumerates, one candidate at a time, the ways to add a box to a layout: which unplaced box,
 * against which placed box, in which kind of position, and rotated or not. An INIT method sets the
 * first candidate and the matching INCREMENT method moves on from it, rotation changing fastest,
 * then kind, reference and part. Kind 0 marks the end. Both must be given the same layout, since
 * the walk depends on what is placed in it.
 */
#include "analysis/nesting/MNestStep.h"

#include "analysis/nesting/MNestState.h"
#include "analysis/nesting/MNesterBoundingBox.h"

// The candidate range of a step is the search positions below the nester's target count; MNestState's
// _FirstUnplaced and _NextPlaced walk it.

void MNestStep::_Exhaust()
{
    part = None;
    reference = None;
    kind = 0;
}

bool MNestStep::_ToggleRotation(MNestState const& start)
{
    // Returning false also clears the flag, so the next candidate starts unrotated.
    if (!rotated && start.GetNester()->IsRotationAllowed())
    {
        rotated = true;
        return true;
    }
    rotated = false;
    return false;
}

bool MNestStep::_NextReference(MNestState const& start)
{
    // The placed boxes are run through first; when they run out, a further unplaced box is taken
    // and the placed ones start over.
    reference = start._NextPlaced(reference == None ? 0 : reference + 1);
    if (reference != None)
        return true;
    part = start._FirstUnplaced(part);
    reference = start._NextPlaced(0);
    return part != None && reference != None;
}

void MNestStep::_StartOnTop(MNestState const& start, int onTopKind)
{
    if (!start.GetNester()->IsZNesting())
    {
        _Exhaust();
        return;
    }
    // With z nesting the pairs are walked a second time from the first one, under this single
    // kind.
    kind = onTopKind;
    part = start._FirstUnplaced();
    reference = start._NextPlaced(0);
    if (part == None || reference == None)
        _Exhaust();
}

void MNestStep::_NextContainerStart(MNestState const& start, int startKind)
{
    reference = None;
    kind = startKind;
    part = start._FirstUnplaced(part);
    if (part == None)
        _Exhaust();
}

void MNestStep::RECTANGLE_INIT(MNestState& start)
{
    if (start.GetNumberPlaced() == start.GetNester()->GetTargetCount())
    {
        _Exhaust();
        return;
    }
    kind = _startFromCenter ? 2 : 1;
    rotated = false;
    part = start._FirstUnplaced();
    // An empty layout has no reference box, so None is legitimate here and does not exhaust the
    // step.
    reference = start.GetNumberPlaced() == 0 ? None : start._NextPlaced(0);
    if (part == None || (start.GetNumberPlaced() != 0 && reference == None))
        _Exhaust();
}

void MNestStep::CIRCLE_INIT(MNestState& start)
{
    RECTANGLE_INIT(start);
    // An exhausted step must keep kind 0, or it would become a candidate again.
    if (kind != 0)
        kind = 2;
}

void MNestStep::RECTANGLE_INCREMENT(MNestState& start)
{
    if (start.GetNumberPlaced() == 0)
    {
        if (!_ToggleRotation(start))
            _NextContainerStart(start, 1);
        return;
    }
    if (_ToggleRotation(start))
        return;
    switch (kind)
    {
    case 15:
        if (!_NextReference(start))
            _Exhaust();
        return;
    case 1: kind = 3; return;
    case 2: kind = 4; return;
    case 3: kind = 8; return;
    case 8: kind = 12; return;
    case 12: kind = 11; return;
    case 11: kind = 4; return;
    case 4:
        // Kinds 1 and 2 serve only the first pair; later pairs run 3, 8, 12, 11, 4.
        kind = 3;
        if (!_NextReference(start))
            _StartOnTop(start, 15);
        return;
    default:
        _Exhaust();
        return;
    }
}

void MNestStep::CIRCLE_INCREMENT(MNestState& start)
{
    if (start.GetNumberPlaced() == 0)
    {
        _NextContainerStart(start, 2);
        return;
    }
    if (_ToggleRotation(start))
        return;
    switch (kind)
    {
    case 16:
        if (!_NextReference(start))
            _Exhaust();
        return;
    case 2: kind = 4; return;
    case 4: kind = 7; return;
    case 7: kind = 10; return;
    case 10: kind = 13; return;
    case 13:
        kind = 4;
        if (!_NextReference(start))
            _StartOnTop(start, 16);
        return;
    default:
        _Exhaust();
        return;
    }
}
