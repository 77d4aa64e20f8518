#pragma once

namespace CenterLine2D
{
struct CenterLineInfo;

// A filter of the centre-line graph: built on the operator's graph, configured once, run by the operator.
class FilterBase
{
public:
    // The filter works on info (not owned; the operator's, alive as long as the operator).
    explicit FilterBase(CenterLineInfo* info) : centerLineInfo(info) {}
    virtual ~FilterBase() = default;
    FilterBase(FilterBase const&) = delete;
    FilterBase& operator=(FilterBase const&) = delete;

    // Runs the filter once over the whole graph; true when it changed the graph. Allocation failures pass.
    virtual bool Filter() = 0;

protected:
    CenterLineInfo* centerLineInfo; // the graph the filter works on
};
} // namespace CenterLine2D
