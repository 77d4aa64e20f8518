#pragma once
// A slice source for Arcam builds: wraps another source and hands out four targets per target of it,
// so that each layer's part contours, support contours, support vectors and part points land in slices
// of their own. Support is what carries the support flag of its vector type.

#include "slices/slicer/ISliceable.h"

#include <memory>

namespace ArcamBuildParameters
{

/// Targets 4i .. 4i+3 stand for target i of the wrapped source: part contours, support contours,
/// support vectors, part points. Given one target (or none), the wrapped source slices into it
/// unseparated.
class ArcamSliceable : public ISliceable
{
public:
    /// Throws std::invalid_argument for an empty source and std::overflow_error when four times its
    /// target count does not fit.
    explicit ArcamSliceable(std::shared_ptr<ISliceable const> wrapped);
    ~ArcamSliceable() override = default;

protected:
    unsigned long _GetNumPreferredTargets() const override { return m_numPreferredTargets; }
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        m_wrapped->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    }
    /// Begins the wrapped source four times, once per position, with the caller's stacks of that
    /// position; a stack count other than the preferred one is recorded as an error.
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    void _OnCreateSliceStackEnd(ContextSliceStack& context) const override { m_wrapped->CreateSliceStackEnd(context); }
    bool _OnPreSliceCheck(ContextPreSliceCheck& context) const override { return m_wrapped->PreSliceCheck(context); }
    /// False, nothing changed, for more than one target but not the preferred count.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    std::shared_ptr<ISliceable const> m_wrapped;
    unsigned long m_numPreferredTargets = 0;
};

} // namespace ArcamBuildParameters
