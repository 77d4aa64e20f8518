#pragma once

#include "app/core/Part.h"
#include "app/framework/GenericVMAdapter.h"

/// The 23 roles of a row of the part list (numbers 1 to 23 in registration order); "m_oversize" is what of
/// the part exceeds the printer's build volume, empty while it fits (Part::GetOversize).
class PartVMAdapter : public GenericVMAdapter<Part>
{
public:
    PartVMAdapter();
};
