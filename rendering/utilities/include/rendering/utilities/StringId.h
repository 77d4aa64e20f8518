#pragma once

#include <cstdint>
#include <string>

namespace TrevSDK::Rendering
{

/// A name reduced to a 64-bit hash (CityHash64, version 1.0, no seed, over the text's bytes without a
/// terminating zero), for names compared often: constant buffers, samplers, techniques, passes, targets.
class StringId
{
public:
    /// The id of the empty text, 0x9AE16A3B2F90404F.
    StringId();
    /// The id of a zero-terminated text; a null pointer counts as the empty text.
    explicit StringId(char const* text);
    explicit StringId(std::string const& text);

    /// The hash value.
    std::uint64_t Value() const { return _value; }
    /// The value as an unsigned decimal number (not the text it came from).
    std::string ToString() const;
    /// False only for the value 0xFFFFFFFFFFFFFFFF.
    bool IsValid() const { return _value != 0xFFFFFFFFFFFFFFFFull; }

    bool operator==(StringId const& other) const { return _value == other._value; }
    /// Orders by the unsigned hash values, not by the texts.
    bool operator<(StringId const& other) const { return _value < other._value; }

private:
    std::uint64_t _value;
};

inline bool operator!=(StringId const& a, StringId const& b)
{
    return !(a == b);
}

} // namespace TrevSDK::Rendering
