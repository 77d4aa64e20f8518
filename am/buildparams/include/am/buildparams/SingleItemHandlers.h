#pragma once
// Item handlers: each binds one element name to one field of a parameter object. A GenericSaxHandler
// keeps a table of them and dispatches reading and writing through it.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace GenericBuildParameters
{

/// Strict number reads of the current element's text. False (value unchanged) for an element without
/// text; a text that is not one number of the range given (an integer in range, a finite number
/// within +-limit) fails the whole read: it throws MSAXError::MStopParsing naming the element and text.
bool ReadIntegerElement(MSAXReader& reader, std::int64_t& value, std::int64_t min, std::int64_t max);
bool ReadUnsignedElement(MSAXReader& reader, std::uint64_t& value, std::uint64_t max);
bool ReadFiniteElement(MSAXReader& reader, double& value, double limit);
/// Ends the read of a document for the element's text, which is not a usable value.
[[noreturn]] void FailElementValue(MSAXReader& reader, std::string const& text);

/// The strict read of a number of type T (not bool) through the functions above.
template <class T> bool ReadNumberElement(MSAXReader& reader, T& value)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_floating_point_v<T>)
    {
        double v = 0;
        if (!ReadFiniteElement(reader, v, double(std::numeric_limits<T>::max())))
            return false;
        value = static_cast<T>(v);
    }
    else if constexpr (std::is_unsigned_v<T>)
    {
        std::uint64_t v = 0;
        if (!ReadUnsignedElement(reader, v, std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(v);
    }
    else
    {
        std::int64_t v = 0;
        if (!ReadIntegerElement(reader, v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(v);
    }
    return true;
}

/// Binds one element name to one value.
class ISingleItemHandler
{
public:
    explicit ISingleItemHandler(std::string name) : m_name(std::move(name)) {}
    virtual ~ISingleItemHandler() = default;
    ISingleItemHandler(ISingleItemHandler const&) = delete;
    ISingleItemHandler& operator=(ISingleItemHandler const&) = delete;

    /// The element name, fixed at construction.
    std::string const& GetName() const { return m_name; }

    /// Reads the current element into the bound value; false (value unchanged unless a class says
    /// otherwise) when it does not take the element.
    virtual bool _ReadValue(MSAXReader& reader) = 0;
    /// Writes the value as the content of the open element.
    virtual bool _WriteValue(MSAXWriter& writer) = 0;

private:
    std::string const m_name;
};

/// A plain value through the reader's and writer's value templates. For strings the element text is
/// taken as it is (an empty text included) and written trimmed of one trailing blank; for the other
/// types an element without text is not read, and a number is read strictly (ReadNumberElement).
template <class T> class SingleItemHandlerSimple : public ISingleItemHandler
{
public:
    /// The field is not owned and must outlive the handler.
    SingleItemHandlerSimple(std::string name, T& field) : ISingleItemHandler(std::move(name)), m_field(&field) {}

    bool _ReadValue(MSAXReader& reader) override
    {
        if constexpr (std::is_same_v<T, std::string>)
        {
            std::string text;
            reader.ReadValue(text);
            *m_field = std::move(text);
            return true;
        }
        else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            return ReadNumberElement(reader, *m_field);
        else
            return reader.ReadValue(*m_field);
    }

    bool _WriteValue(MSAXWriter& writer) override { return writer.template WriteValue<T>(*m_field); }

protected:
    T* m_field;
};

/// A double written with a fixed number of digits: after the point with the fixed flag, significant
/// otherwise; the point is always shown. Read like a plain double.
class SingleItemHandlerDouble : public SingleItemHandlerSimple<double>
{
public:
    SingleItemHandlerDouble(std::string name, double& field, int precision, bool fixed)
        : SingleItemHandlerSimple<double>(std::move(name), field), m_precision(precision), m_fixed(fixed)
    {
    }

    bool _WriteValue(MSAXWriter& writer) override;

private:
    int m_precision;
    bool m_fixed;
};

/// A length in internal units, stored in the handler's unit (SaxUnitHelper).
class SingleItemHandlerDistanceValue : public SingleItemHandlerSimple<long>, public SaxUnitHelper
{
public:
    SingleItemHandlerDistanceValue(std::string name, long& field, Units units)
        : SingleItemHandlerSimple<long>(std::move(name), field), SaxUnitHelper(units)
    {
    }

    bool _ReadValue(MSAXReader& reader) override;
    bool _WriteValue(MSAXWriter& writer) override;
};

/// An enumeration stored by name. Reading first sets the field to the first pair's value, then takes
/// the first pair whose name equals the text exactly; no such name: false, the first value stays.
/// Writing writes the name of the first pair with the field's value; none: nothing, false.
/// Derived handlers add their pairs in their own constructor; at least one pair is needed.
class SingleItemHandlerEnum : public SingleItemHandlerSimple<long>
{
public:
    SingleItemHandlerEnum(std::string name, long& field) : SingleItemHandlerSimple<long>(std::move(name), field) {}

    void AddValuePair(long value, std::string name);

    bool _ReadValue(MSAXReader& reader) override;
    bool _WriteValue(MSAXWriter& writer) override;

private:
    std::vector<long> m_values;
    std::vector<std::string> m_names;
};

/// A nested group read and written by another handler object. The item owns both handlers; a read
/// handler that is a helper goes to the reader (which owns it from then on) when its element is read.
/// A repeated element of the group is read into a fresh handler when a factory for one was given
/// (SetFreshReadHandlerFactory) and skipped otherwise: it never reaches a handler the reader owns.
class SingleItemHandlerFromSaxPersist : public ISingleItemHandler
{
public:
    /// `read` must not be null; a null `write` means that `read` also writes.
    SingleItemHandlerFromSaxPersist(std::string name, ISAXPersist* read, ISAXPersist* write);
    ~SingleItemHandlerFromSaxPersist() override;

    /// Makes every later element of this name, after the read handler went to the reader, read into a
    /// handler newly made by `factory` (which returns an owned object, null to skip).
    void SetFreshReadHandlerFactory(std::function<ISAXPersist*()> factory) { m_fresh = std::move(factory); }

    bool _ReadValue(MSAXReader& reader) override;
    /// The write handler's (else the read handler's) result; false when neither is left.
    bool _WriteValue(MSAXWriter& writer) override;

private:
    // Hands `handler` to the reader for the current element's children: a helper goes over with
    // its ownership, any other handler is kept in `keep`.
    static void _Push(MSAXReader& reader, std::unique_ptr<ISAXPersist> handler, std::unique_ptr<ISAXPersist>& keep);

    std::unique_ptr<ISAXPersist> m_read;
    std::unique_ptr<ISAXPersist> m_write;
    std::unique_ptr<ISAXPersist> m_fresh_kept; // a fresh non-helper handler of the last repeated element
    std::function<ISAXPersist*()> m_fresh;
    bool m_read_handed_over = false;
};

} // namespace GenericBuildParameters
