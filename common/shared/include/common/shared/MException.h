#pragma once

#include <cstdint>

/// Base of exception classes whose names and descriptions come from per-class
/// tables. A derived class defines a table of its own codes, ending with an
/// entry of code kTableEnd whose `base` points to its base class's table (null
/// at the root), and sets the error code and the table of the most derived class.
class MException
{
public:
    /// One entry of a type table.
    struct sType
    {
        /// The error code this entry describes; kTableEnd marks the end of a table.
        std::uint64_t code;
        /// Name of the code (null in an end entry).
        char const* name;
        union {
            /// Description of the code.
            char const* description;
            /// In an end entry: the base class's table, or null at the root.
            sType const* base;
        };
    };

    /// The code of a table's end entry.
    static constexpr std::uint64_t kTableEnd = 4294967295u;

    virtual ~MException() = default;

    /// The name of the first entry, in this class's table and then its bases'
    /// tables, whose code equals the error code; "Unknown exception type.\n"
    /// when none does. The text is static.
    virtual char const* GetName() const;
    /// The same for the description.
    virtual char const* GetDescription() const;

    /// The error code.
    std::uint64_t GetErrorCode() const { return _errorCode; }

protected:
    MException() = default;
    /// An exception of `errorCode` described by `typeTable` (not owned; static).
    MException(std::uint64_t errorCode, sType const* typeTable) : _errorCode(errorCode), _typeTable(typeTable)
    {
    }

    /// The entry for `code`, walking `table` and then its bases; null when none.
    static sType const* _Find(sType const* table, std::uint64_t code);
    /// GetName and GetDescription searched from `table` instead of this object's table.
    char const* _GetName(sType const* table) const;
    char const* _GetDescription(sType const* table) const;

    std::uint64_t _errorCode = 0;
    sType const* _typeTable = nullptr;
};
