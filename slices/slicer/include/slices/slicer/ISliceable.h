#pragma once

#include "slices/slicedata/M2DSliceZArea.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class M2DSlice;
class M2DSliceStack;

// Everything that can be cut into slices: meshes, graph edges and the decorators around them. The public
// operations are non-virtual and call one protected hook each; hooks are constant, so a sliceable that
// prepares or caches keeps that state in mutable members. A sliceable that wraps others calls them only
// through the public operations, so every context that reaches a hook has its targets aligned.
class ISliceable
{
public:
    // What a whole stack run hands to the sliceable and collects from it.
    class ContextSliceStack
    {
    public:
        // No messages, default z-area type (Above, Middle, thickness 0), no targets, no z areas.
        ContextSliceStack() = default;
        // A context for the parent's targets first .. last - 1 (none when first >= last); the z-area type
        // and the z-area list are the parent's, the messages are not copied.
        ContextSliceStack(ContextSliceStack const& parent, unsigned long first, unsigned long last);
        // Appends copies of the other's messages, in order.
        void AppendErrors(ContextSliceStack const& other);

        std::vector<std::string> errors;            // messages recorded by the sliceable
        M2DSliceZAreaTypeInfo zAreaTypeInfo;        // kind of the z areas of the stack
        std::vector<M2DSliceStack*> targets;        // target stacks, not owned
        std::vector<M2DSliceZArea> const* zAreas = nullptr; // all z areas of the stack, ascending; not owned
    };

    // What one z area hands to the sliceable and collects from it.
    class ContextSlice
    {
    public:
        // No messages, no targets, undefined z area.
        ContextSlice() = default;
        // A context for the parent's targets first .. last - 1 with the parent's z area; no messages and
        // no single target (the alignment sets it).
        ContextSlice(ContextSlice const& parent, unsigned long first, unsigned long last);
        virtual ~ContextSlice() = default;
        ContextSlice(ContextSlice const&) = default;
        ContextSlice& operator=(ContextSlice const&) = default;
        // Appends copies of the other's messages, in order.
        void AppendErrors(ContextSlice const& other);
        // Aligns `target` and `targets`: an empty list takes `target` (when set), otherwise `target`
        // becomes the first entry.
        void Align();

        std::vector<std::string> errors;  // messages recorded by the sliceable
        std::vector<M2DSlice*> targets;   // one slice per preferred target, not owned
        M2DSlice* target = nullptr;       // the first target slice, not owned
        M2DSliceZArea zArea;              // the z area to slice
    };

    // What the check before slicing collects.
    struct ContextPreSliceCheck
    {
        std::vector<std::string> errors; // messages recorded by the sliceable
    };

    virtual ~ISliceable() = default;

    // Number of target slices the sliceable fills per z area (at least 1).
    unsigned long GetNumPreferredTargets() const { return _GetNumPreferredTargets(); }
    // Bounding box of what the sliceable produces, internal units, in slice coordinates.
    void GetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                     std::int64_t& zMin, std::int64_t& zMax) const
    {
        _OnGetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    }
    void CreateSliceStackBegin(ContextSliceStack& context) const { _OnCreateSliceStackBegin(context); }
    void CreateSliceStackEnd(ContextSliceStack& context) const { _OnCreateSliceStackEnd(context); }
    // False when the sliceable refuses to be sliced; the reasons are in the context's messages.
    bool PreSliceCheck(ContextPreSliceCheck& context) const { return _OnPreSliceCheck(context); }
    // Aligns the context's targets, then slices its z area into them.
    bool SliceContext(ContextSlice& context) const
    {
        context.Align();
        return _OnSliceContext(context);
    }
    // A copy that slices further z areas of the stack run begun on this sliceable, on another thread at
    // the same time as this one and its other copies: what it cuts equals what this sliceable would cut.
    // Made after CreateSliceStackBegin on the thread that runs the stack; it shares only what slicing
    // does not change and must not outlive this sliceable. The run's other hooks stay with this one.
    // Null (the default) when the sliceable cannot be cut on several threads.
    std::shared_ptr<ISliceable const> CreateWorkerCopy() const { return _OnCreateWorkerCopy(); }

protected:
    virtual unsigned long _GetNumPreferredTargets() const { return 1; }
    virtual void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                                std::int64_t& zMin, std::int64_t& zMax) const = 0;
    virtual void _OnCreateSliceStackBegin(ContextSliceStack&) const {}
    virtual void _OnCreateSliceStackEnd(ContextSliceStack&) const {}
    virtual bool _OnPreSliceCheck(ContextPreSliceCheck&) const { return true; }
    virtual bool _OnSliceContext(ContextSlice& context) const = 0;
    virtual std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const { return nullptr; }
};

// The options of the mesh sliceable, filled by the sliceable adapters and read by the mesh slicer.
struct StlBaseSliceOptions
{
    // The settings of graph edges cut as thick edges.
    struct GraphToContours
    {
        // Tolerance minimum 0.05 mm in the internal units in force now.
        GraphToContours();

        std::int64_t thicknessMinimum = -1; // lower bound of both thickness values; >= 1 makes every edge thick
        std::int64_t tolerance = -1;        // tolerance of every thick edge; < 1: each edge's own
        std::int64_t toleranceMinimal = 0;  // lower bound of the tolerance used
    };

    // Defaults; triangleDistance is 0.01 mm in the internal units in force now.
    StlBaseSliceOptions();

    bool notSolid = false;              // not a closed solid: no bad-edge or open-contour checks
    bool vectorBlockPerContour = false; // the slice target keeps one vector block per contour
    bool sliceGraphToPoints = false;    // graph edges become points at the plane instead of vectors
    bool trianglesToContours = false;   // with notSolid: each crossing triangle becomes a contour
    std::int64_t triangleDistance = 0;  // carried with the options; not read by the slicer
    GraphToContours graphToContours;
};
