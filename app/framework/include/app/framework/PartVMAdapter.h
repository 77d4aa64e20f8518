#pragma once

#include "app/core/Part.h"
#include "app/framework/GenericVMAdapter.h"

/// The 22 roles of a row of the part list (numbers 1 to 22 in registration order).
class PartVMAdapter : public GenericVMAdapter<Part>
{
public:
    PartVMAdapter();
};
