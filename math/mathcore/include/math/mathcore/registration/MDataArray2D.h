#pragma once

#include <cstddef>
#include <vector>

// A matrix of T stored row by row in the vector: element (r, c) is element c + r * m_columns. Element
// access tests its index and throws std::out_of_range beyond the vector.
template <class T> class MDataArray2D : public std::vector<T>
{
public:
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;

    MDataArray2D() = default;
    // rows x columns copies of value.
    MDataArray2D(std::size_t rows, std::size_t columns, T const& value = T())
        : std::vector<T>(rows * columns, value), m_rows(rows), m_columns(columns)
    {
    }
    virtual ~MDataArray2D() = default;
    MDataArray2D(MDataArray2D const&) = default;
    MDataArray2D& operator=(MDataArray2D const&) = default;

    T& operator()(std::size_t r, std::size_t c) { return this->at(c + r * m_columns); }
    T const& operator()(std::size_t r, std::size_t c) const { return this->at(c + r * m_columns); }
};
