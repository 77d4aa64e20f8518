#pragma once

#include <cstdint>

// The interface of the mesh slice operator and of every slicer template: each slicer is created once per
// mesh and pointed at its source, target and cut medium before every call.
class ISliceOperator
{
public:
    virtual ~ISliceOperator() = default;
    // Cuts into the target, clearing it first when asked; the status is used by no caller.
    virtual int Slice(bool clearTarget) = 0;
};

// The base of the slice sources of the slicer templates.
class ITemplateSliceArgument
{
public:
    virtual ~ITemplateSliceArgument() = default;
};

// The cut medium of the slicer templates (internal units); each slicer says which fields it reads.
struct MSliceMediumZ
{
    std::int64_t z = 0;      // cut height
    std::int64_t zLower = 0; // lower bound of the slab
    std::int64_t zUpper = 0; // upper bound of the slab
    std::uint8_t boundary = 1;
};
