#pragma once

#include <cstddef>
#include <memory>

/// Values made on worker threads from leaf elements (a start tag followed at once by its end tag) of the
/// element content that is parsed there (MXMLExpat::SetParallelElements): a vertex's coordinates, say.
/// The handler of the elements then takes the values in one call instead of seeing each element.
/// Derived by the converter that makes them.
class XMLLeafValues
{
public:
    virtual ~XMLLeafValues() = default;
};

/// Turns leaf elements into values. Only the children of a parallel element are offered, never an
/// element whose content is not parsed on a worker; an element it makes no value of is read as an
/// element, as always.
class IXMLLeafConverter
{
public:
    virtual ~IXMLLeafConverter() = default;
    /// The values of one piece of content, empty.
    virtual std::unique_ptr<XMLLeafValues> NewValues() const = 0;
    /// Appends the value of the element `name` with `attributes` (name, value, ..., null) to `values`,
    /// at its start tag; false, nothing appended, when the element is to be read as an element. Called
    /// on several worker threads at once, for different values.
    virtual bool Append(XMLLeafValues& values, char const* name, char const* const* attributes) const = 0;
    /// Removes the value appended last: its element turned out to hold text or elements.
    virtual void RemoveLast(XMLLeafValues& values) const = 0;
};

/// A tag handler that takes the values of leaf elements instead of being offered the elements.
class ISAXLeafValueTaker
{
public:
    virtual ~ISAXLeafValueTaker() = default;
    /// Takes the values `first` to `first + count` (not included) of `values`, in order, exactly as it
    /// would have handled their elements (start and end); answers how many it took. It stops before a
    /// value whose element it would handle otherwise (one that fails the read, say): that element is
    /// then offered as an element, and the values after it are offered again.
    virtual std::size_t TakeLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count) = 0;
};
