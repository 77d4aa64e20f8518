#pragma once

class MNestState;

/// A cursor over the candidate placements of one more box in a layout: which box (by search position),
/// next to which placed box, at which kind of position and whether turned by 90 degrees about z. The
/// nester calls one INIT and then INCREMENT after each proposal, both with the layout the step starts
/// from (the one in which its box is not placed yet).
///
/// Kinds: 0 exhausted; 1 container corner; 2 container centre; 3 right of the reference, low edges flush;
/// 4 right, centred; 7 on its +y side, centred; 8 +y side, left edges flush; 10 left, centred; 11 left,
/// low edges flush; 12 on its -y side, left edges flush; 13 -y side, centred; 15 on top, corners flush;
/// 16 on top, centred.
class MNestStep
{
public:
    /// The "none" value of part and reference.
    static constexpr unsigned long None = 4294967295ul;

    /// Part and reference none, kind 0, not rotated, not starting from the centre.
    MNestStep() = default;

    void SetStartFromCenter(bool startFromCenter) { _startFromCenter = startFromCenter; }

    /// First proposal and next proposal in a rectangular container.
    void RECTANGLE_INIT(MNestState& start);
    void RECTANGLE_INCREMENT(MNestState& start);
    /// First proposal and next proposal in a cylindrical container.
    void CIRCLE_INIT(MNestState& start);
    void CIRCLE_INCREMENT(MNestState& start);

    /// True when no proposal is left.
    bool IsExhausted() const { return kind == 0; }

    unsigned long part = None;      ///< search position of the box to place
    unsigned long reference = None; ///< search position of the placed box the position refers to
    int kind = 0;
    bool rotated = false;

private:
    void _Exhaust();
    // Sets rotated and answers true when the same position is to be proposed again turned; otherwise
    // clears rotated and answers false.
    bool _ToggleRotation(MNestState const& start);
    // Moves to the next reference (or the next part with the first reference); false when none is left.
    bool _NextReference(MNestState const& start);
    // The positions on top of the placed boxes once the side positions ran out (with Z nesting only).
    void _StartOnTop(MNestState const& start, int onTopKind);
    // Step 1 of both increments for a layout without placed boxes.
    void _NextContainerStart(MNestState const& start, int startKind);

    bool _startFromCenter = false;
};
