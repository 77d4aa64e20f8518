#pragma once

#include <cstring>

// Replaces the owned, zero-terminated copy in `owned` (deleted with delete[]) by a copy of `name`;
// a null `name` leaves `owned` null. Throws std::bad_alloc when the copy cannot be made, with `owned`
// then null.
inline void ReplaceOwnedName(char*& owned, char const* name)
{
    delete[] owned;
    owned = nullptr;
    if (name == nullptr)
        return;
    std::size_t const n = std::strlen(name);
    owned = new char[n + 1];
    std::memcpy(owned, name, n + 1);
}
