/*
 * Turns an error code into its name and description by searching a chain of tables, and falls back
 * to kUnknownType when no table has the code.
 */
#include "common/shared/MException.h"

namespace
{

char const* const kUnknownType = "Unknown exception type.\n";

} // namespace

// Each table ends with a kTableEnd entry whose base names the next table, or null to stop. A table
// is searched before its base, so its entry wins when both hold the code.
MException::sType const* MException::_Find(sType const* table, std::uint64_t code)
{
    while (table != nullptr)
    {
        sType const* entry = table;
        for (; entry->code != kTableEnd; ++entry)
        {
            if (entry->code == code)
                return entry;
        }
        table = entry->base;
    }
    return nullptr;
}

char const* MException::_GetName(sType const* table) const
{
    sType const* entry = _Find(table, _errorCode);
    return entry != nullptr ? entry->name : kUnknownType;
}

char const* MException::_GetDescription(sType const* table) const
{
    sType const* entry = _Find(table, _errorCode);
    return entry != nullptr ? entry->description : kUnknownType;
}

char const* MException::GetName() const
{
    return _GetName(_typeTable);
}

char const* MException::GetDescription() const
{
    return _GetDescription(_typeTable);
}
