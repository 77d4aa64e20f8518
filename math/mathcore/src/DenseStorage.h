#pragma once

#include <cstdint>
#include <limits>
#include <memory>

namespace DenseStorage
{

// Gives `data` room for rows x columns doubles, keeping the array (and its contents) when it exists and
// the element count is unchanged; new elements are not initialised. `rowsField` and `columnsField`
// receive the new dimensions. False, nothing changed, when rows * columns doubles overflow the address
// space.
inline bool Resize(std::unique_ptr<double[]>& data, std::uint64_t& rowsField, std::uint64_t& columnsField,
                   std::uint64_t rows, std::uint64_t columns)
{
    if (columns != 0 && rows > std::numeric_limits<std::size_t>::max() / sizeof(double) / columns)
        return false;
    if (!data || rows * columns != rowsField * columnsField)
        data = std::make_unique_for_overwrite<double[]>(rows * columns > 0 ? rows * columns : 1);
    rowsField = rows;
    columnsField = columns;
    return true;
}

} // namespace DenseStorage
