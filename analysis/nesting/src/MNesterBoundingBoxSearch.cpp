/*
 * Searches for a layout in passes, each adding a few boxes to the best layout so far. _nextAction
 * drives it: 0 opens a pass, 1 tries one more candidate in it, 2 ends the search. A pass is a
 * depth-first search in which _states[k] is the layout before level k, _steps[k] is the cursor
 * over the candidates there, and _depth is the current level, or -1 when no pass is running.
 * Search prepares the data and then repeats ContinueSearch, so that progress and cancellation are
 * handled between small units of work.
 */
#include "analysis/nesting/MNesterBoundingBox.h"

#include "common/progress/ProgressReporters.h"

#include <algorithm>
#include <cmath>
#include <limits>

void MNesterBoundingBox::PrepareSearch()
{
    // Old states and steps go first, and _depth becomes -1 below, so that the closing
    // _DetermineNextAction can only choose between opening a pass and ending.
    _FreeSearchData();
    _best->Init(this);
    _resultCount = static_cast<unsigned long>(_boxes.size());
    _fixedCount = 0;
    _targetCount = 0;
    _depth = -1;

    // The search order: a stable sort by SORTEER_STL_PTR, so that boxes of equal keys keep the order in
    // which they were added (the comparator never answers "equal").
    _searchOrder.clear();
    _searchOrder.reserve(_boxes.size());
    for (auto const& box : _boxes)
        _searchOrder.push_back(box.get());
    std::stable_sort(_searchOrder.begin(), _searchOrder.end(),
                     [](MNestBox* const& a, MNestBox* const& b) { return SORTEER_STL_PTR(&a, &b) < 0; });
    // A box with a negative size can never be placed: it goes behind every other box, where no pass
    // reaches it, and is left out of every pass.
    std::stable_partition(_searchOrder.begin(), _searchOrder.end(),
                          [](MNestBox const* box) { return !box->HasNegativeSize(); });

    for (unsigned long i = 0; i < _searchOrder.size(); ++i)
    {
        MNestBox& box = *_searchOrder[i];
        // Placements in _best are numbered by search position; _ResultOf uses this value to get
        // from the caller's index to its placement.
        box.searchPosition = static_cast<long>(i);
        MNestPlacement& p = _best->_GetPlacement(i);
        p.x = box.x;
        p.y = box.y;
        p.z = box.z;
        p.dx = box.dx;
        p.dy = box.dy;
        p.dz = box.dz;
        p.rotated = false;
        p.fixed = box.fixed;
        p.excluded = box.HasNegativeSize();
        // Leaving before the fixed branch keeps a fixed box of negative size out of both counts;
        // otherwise the target could not be matched.
        if (p.excluded)
            continue;
        if (box.fixed)
        {
            // Fixed boxes are in the layout from the start and count as target, so the first pass
            // adds only movable ones.
            _best->FixPartAt(i, box.x, box.y, box.z);
            ++_fixedCount;
            ++_targetCount;
        }
        else
            _tallestBoxHeight = std::max(_tallestBoxHeight, box.dz);
    }
    _DetermineNextAction();
}

bool MNesterBoundingBox::HasToGoOnForIntermediateSolution() const
{
    // FirstSolution stops at the first layout with all target boxes; the other modes go on until
    // the pass has run back to depth -1.
    return _targetCount != 0 && _depth >= 0 &&
           (_optimisationMode != FirstSolution || _best->GetNumberPlaced() != _targetCount);
}

bool MNesterBoundingBox::PartsCanBeAdded() const
{
    // A new pass builds on a complete one. If a pass ends with a target box unplaced, this returns
    // false and the whole search ends.
    if (_best->GetNumberPlaced() != _targetCount)
        return false;
    // Boxes left to place: those neither placed nor left out.
    for (unsigned long i = 0; i < _best->GetPlacementCount(); ++i)
    {
        MNestPlacement const& p = _best->GetPlacement(i);
        if (!p.placed && !p.excluded)
            return true;
    }
    return false;
}

void MNesterBoundingBox::_DetermineNextAction()
{
    if (HasToGoOnForIntermediateSolution())
        _nextAction = 1;
    else if (PartsCanBeAdded())
        _nextAction = 0;
    else
        _nextAction = 2;
}

void MNesterBoundingBox::ContinueSearch()
{
    // Does one unit of work: a candidate tried, a level left or a pass opened. The next action is
    // worked out afresh after it.
    if (_nextAction == 1)
    {
        if (_optimisationMode != FirstSolution)
            _LookFurtherForBestSolution();
        else
            _LookFurtherForAnySolution();
    }
    else if (_nextAction == 0)
        _AddPartsToPlace();
    _DetermineNextAction();
}

void MNesterBoundingBox::_AddPartsToPlace()
{
    // Only fixed boxes are placed, so this is the first pass of a search.
    if (_best->GetNumberPlaced() == _fixedCount)
        _passCounter = 0;
    // Passes shrink by one box down to four: with _partsOfFirstPass at 7 they take 7, 6, 5, 4, 4
    // boxes. The loop below takes fewer when fewer are left.
    long n = std::max(4L, _partsOfFirstPass - _passCounter);
    ++_passCounter;
    for (unsigned long i = 0; i < _searchOrder.size() && n > 0; ++i)
    {
        MNestPlacement const& p = _best->GetPlacement(i);
        if (!p.placed && !p.excluded)
        {
            ++_targetCount;
            --n;
        }
    }
    _PrepareStatesAndSteps();
}

void MNesterBoundingBox::_PrepareStatesAndSteps()
{
    _FreeSearchData();
    _passSize = static_cast<long>(_targetCount - _best->GetNumberPlaced());
    _passProposals = 0;
    if (_passSize == 0)
        return;
    _steps.assign(static_cast<std::size_t>(_passSize), MNestStep());
    for (MNestStep& step : _steps)
        step.SetStartFromCenter(_startFromCenter);
    // One state more than steps: step k reads state k and writes state k + 1, so the last step
    // needs a state behind it.
    _states.assign(static_cast<std::size_t>(_passSize) + 1, MNestState(this));
    _states[0] = *_best;
    // The layouts of the pass differ from its start in the few boxes it places: they copy only those, and
    // test a position against the boxes the pass started with by their grid.
    _states[0].BeginPass();
    _best->BeginPass();
    _passStart.Build(_states[0],
                     static_cast<unsigned long>(std::min<unsigned long long>(_targetCount, _boxes.size())),
                     _xyDistance);
    (_steps[0].*_stepInit)(_states[0]);
    _depth = 0;
}

bool MNesterBoundingBox::_PassBudgetIsSpent() const
{
    if (_passBudget == 0 || _passProposals < _passBudget)
        return false;
    // A spent budget ends the pass once it has a layout of all its boxes; without one the pass goes on,
    // so that a small budget does not leave boxes unplaced that the search would place, up to ten times
    // the budget or the default budget, whichever is more (a pass that cannot be completed would
    // otherwise be searched to its end).
    unsigned long long const budget = std::max(_passBudget, DefaultPassProposalBudget);
    // Tests against a tenth of the largest value first, because budget * 10 could wrap round to a
    // small limit.
    unsigned long long const hardLimit = budget > std::numeric_limits<unsigned long long>::max() / 10
                                             ? std::numeric_limits<unsigned long long>::max()
                                             : budget * 10;
    return _best->GetNumberPlaced() == _targetCount || _passProposals >= hardLimit;
}

void MNesterBoundingBox::_LookFurtherForAnySolution()
{
    if (_PassBudgetIsSpent())
    {
        _depth = -1;
        return;
    }
    std::size_t const k = static_cast<std::size_t>(_depth);
    MNestStep& step = _steps[k];
    // No candidate is left at this level, so go back one. The step there was already advanced when
    // it was tried, so it resumes with its next candidate; leaving level 0 gives -1 and ends the
    // pass.
    if (step.IsExhausted())
    {
        --_depth;
        return;
    }
    MNestState& next = _states[k + 1];
    // The candidate is applied to a fresh copy and the cursor is then advanced against the
    // unchanged layout. A rejected candidate therefore needs no undoing: the next call simply
    // tries the following one.
    next.CopyWithinPass(_states[k]);
    next.AddStep(step);
    ++_passProposals;
    (step.*_stepIncrement)(_states[k]);
    if (!next._IsAllowedInPass(_passStart))
        return;
    if (next.GetNumberPlaced() == _targetCount)
    {
        _best->CopyWithinPass(next);
        _depth = -1;
        return;
    }
    if (static_cast<long>(k) + 1 >= _passSize)
        return;
    // Keeps the fullest layout seen, so that a pass that cannot be completed still leaves a usable
    // partial result.
    if (next.GetNumberPlaced() > _best->GetNumberPlaced())
        _best->CopyWithinPass(next);
    _depth = static_cast<long>(k) + 1;
    (_steps[k + 1].*_stepInit)(next);
}

void MNesterBoundingBox::_LookFurtherForBestSolution()
{
    if (_PassBudgetIsSpent())
    {
        _depth = -1;
        return;
    }
    std::size_t const k = static_cast<std::size_t>(_depth);
    MNestState& current = _states[k];
    // Once a complete layout exists, a partial one that is already worse is dropped with all its
    // continuations. This relies on a layout not getting smaller as boxes are added. A tie is not
    // cut, since the comparison must favour _best.
    if (_best->GetNumberPlaced() == _targetCount)
    {
        bool cut = false;
        if (_zNesting && _best->GetZExtent() < current.GetZExtent())
            cut = true;
        else if (_zNesting && current.GetZExtent() < _best->GetZExtent())
            cut = false;
        else
            cut = ((*_best).*_layoutComparison)(current);
        if (cut)
        {
            --_depth;
            return;
        }
    }
    MNestStep& step = _steps[k];
    if (step.IsExhausted())
    {
        --_depth;
        return;
    }
    MNestState& next = _states[k + 1];
    next.CopyWithinPass(current);
    next.AddStep(step);
    ++_passProposals;
    (step.*_stepIncrement)(current);
    if (!next._IsAllowedInPass(_passStart))
        return;
    // More boxes beat any size; size decides only between equal counts.
    if (next.GetNumberPlaced() > _best->GetNumberPlaced())
        _best->CopyWithinPass(next);
    else if (next.GetNumberPlaced() == _best->GetNumberPlaced() && IS_A_BETTER_SOLUTION_THAN(next, *_best))
        _best->CopyWithinPass(next);
    // On the last level the depth stays, and the next call tries that level's next candidate.
    if (static_cast<long>(k) + 1 < _passSize)
    {
        _depth = static_cast<long>(k) + 1;
        (_steps[k + 1].*_stepInit)(next);
    }
}

bool MNesterBoundingBox::IS_A_BETTER_SOLUTION_THAN(MNestState& a, MNestState& b)
{
    // With z nesting the height decides first, and the layout comparison only breaks ties in
    // height.
    if (_zNesting)
    {
        if (a.GetZExtent() < b.GetZExtent())
            return true;
        if (b.GetZExtent() < a.GetZExtent())
            return false;
    }
    return (a.*_layoutComparison)(b);
}

unsigned long long MNesterBoundingBox::_GetOperationCount() const
{
    struct Row
    {
        double base;
        double factors[4]; // for k = 22 to 35, 36 to 46, 47 to 80, 81 and more
    };
    static constexpr Row rows[4] = {{100000.0, {1.0, 1.0, 1.0, 1.016}},
                                    {1000000.0, {1.8, 1.65, 1.53, 1.4}},
                                    {100000.0, {1.34, 1.31, 1.21, 1.15}},
                                    {200000.0, {1.2, 1.195, 1.185, 1.14}}};
    // Estimates the number of calls, only to scale the progress bar. From 22 on, every fourth box
    // multiplies the base: for mode 1 and 30 boxes, k takes 22 and 26, giving 1000000 * 1.8 * 1.8,
    // about 3.24 million. Beyond the box limits of each mode no estimate is made and a huge
    // constant is returned.
    unsigned long long const n = _boxes.size();
    int const mode = _optimisationMode;
    bool const bounded = n <= 120 || (mode != SmallestArea && n <= 300) || (mode == FirstSolution && n <= 2500);
    if (!bounded)
        return 9223372036854775808ull;
    Row const& row = rows[mode >= 1 && mode <= 3 ? mode : 0];
    double estimate = row.base;
    for (unsigned long long k = 22; k < n; k += 4)
    {
        int const column = k <= 35 ? 0 : k <= 46 ? 1 : k <= 80 ? 2 : 3;
        estimate *= row.factors[column];
    }
    return static_cast<unsigned long long>(estimate);
}

void MNesterBoundingBox::_IncrementProgressController(TrevSDK::Common::IncrementalProgressReporter& reporter,
                                                      long long& calls, long long& reported) const
{
    // The bar moves on each call up to 0.6 and then ever more rarely, as the estimate may be too
    // low. At 0.75 it moves when calls is a multiple of 5. At 1.0 no stage applies, so the maximum
    // is not passed.
    double const x = static_cast<double>(reported) / static_cast<double>(reporter.GetMaxValue());
    struct Stage
    {
        double below;
        long long every;
    };
    static constexpr Stage stages[] = {{0.7, 2},     {0.8, 5},     {0.85, 10},   {0.9, 30},
                                       {0.94, 100},  {0.97, 1000}, {0.99, 5000}, {1.0, 10000}};
    bool advance = x <= 0.6;
    for (Stage const& stage : stages)
        if (!advance && x < stage.below && calls % stage.every == 0)
            advance = true;
    if (advance)
    {
        ++reporter;
        ++reported;
    }
    ++calls;
}

bool MNesterBoundingBox::Search(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    PrepareSearch();
    unsigned long long const maximum = _GetOperationCount();
    TrevSDK::Common::IncrementalProgressReporter reporter(progress, "BoundingBoxAutoplacement", maximum, true);
    long long calls = 0;
    long long reported = 0;
    while (_nextAction != 2)
    {
        // A cancelled search returns true and leaves the best layout so far readable.
        if (reporter.IsCancelled())
            return true;
        ContinueSearch();
        _IncrementProgressController(reporter, calls, reported);
    }
    reporter = maximum;
    return false;
}
