/*
 * Decides when a nesting run should end and reports how far it has come. The time-based controller
 * waits until a solution accounts for all parts and then stops once no new solution has appeared
 * for the time limit; the other one counts solutions up to a maximum. In both, SolutionUpdated
 * records progress and IsCanceled answers whether to stop, which a cancel by the user also
 * triggers.
 */
#include "analysis/nesting/MUserOperatorSubnester.h"

#include "common/progress/ProgressReporters.h"

#include <algorithm>

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
void SetFraction(IncrementalProgressReporter& r, double fraction)
{
    r = static_cast<unsigned long long>(static_cast<double>(r.GetMaxValue()) * std::min(1.0, fraction));
}
} // namespace

MUserOperatorSubnester::NesterProgressControllerTimeBased::NesterProgressControllerTimeBased(
    IncrementalProgressReporter& reporter, unsigned long timeLimit, unsigned long numberOfParts,
    NesterImpl::Nester const& nester)
    : m_mark(std::clock()), m_reporter(reporter), m_timeLimit(timeLimit), m_numberOfParts(numberOfParts), m_nester(nester)
{
}

double MUserOperatorSubnester::NesterProgressControllerTimeBased::_IdleTime() const
{
    return static_cast<double>(std::clock() - m_mark) / static_cast<double>(CLOCKS_PER_SEC);
}

void MUserOperatorSubnester::NesterProgressControllerTimeBased::_UpdateProgress(double idle)
{
    // Progress follows the longest idle time so far, so the bar does not jump back when a new
    // solution resets the clock. With a limit of 60, an idle time of 15 shows a quarter, and a
    // later one of 10 changes nothing.
    if (m_allPartsHandled && idle > m_longestIdle)
    {
        m_longestIdle = idle;
        SetFraction(m_reporter, m_timeLimit > 0 ? idle / static_cast<double>(m_timeLimit) : 1.0);
    }
}

void MUserOperatorSubnester::NesterProgressControllerTimeBased::SolutionUpdated()
{
    // Progress is updated before the flag and the mark change: the wait that ends here still
    // counts, but the time before the first complete solution does not.
    _UpdateProgress(_IdleTime());
    auto const s = m_nester.GetSolution();
    if (s.parts.size() + s.notPlacedParts.size() == m_numberOfParts)
        m_allPartsHandled = true;
    m_mark = std::clock();
}

bool MUserOperatorSubnester::NesterProgressControllerTimeBased::IsCanceled()
{
    double const idle = _IdleTime();
    // Until all parts are handled the time limit has no effect, and just a cancel by the user can
    // stop the run.
    if ((m_allPartsHandled && idle > static_cast<double>(m_timeLimit)) || m_reporter.IsCancelled())
        m_stop = true;
    _UpdateProgress(idle);
    return m_stop;
}

void MUserOperatorSubnester::NesterProgressControllerIterationsBased::SolutionUpdated()
{
    ++m_count;
    // A maximum of 0 reports full progress instead of dividing by zero, in line with IsCanceled,
    // which then stops at once.
    SetFraction(m_reporter, m_maximum == 0 ? 1.0 : static_cast<double>(m_count) / static_cast<double>(m_maximum));
}

bool MUserOperatorSubnester::NesterProgressControllerIterationsBased::IsCanceled()
{
    // The user's cancel ends the run as well as the count does.
    return m_count >= m_maximum || m_reporter.IsCancelled();
}
