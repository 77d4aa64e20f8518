/*
 * Turns the texts and values of a description into colours, sizes, formats, sample counts and
 * sampler states. For sizes, formats and sample counts a referenced description object comes
 * first, then the text, then the plain value. Apart from sampler states, a text is read as a
 * literal if it can be and otherwise as the name of a resource, so a literal hides a resource of
 * the same name. Texts that fit neither end in a fixed fallback or an empty list. Sampler states
 * are shared through the dictionary.
 */
#include "rendering/pipeline/description/DescriptionValues.h"

#include "rendering/pipeline/ResourceDictionary.h"

#include <boost/lexical_cast.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <regex>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

// The token characters: the hyphen spans '+' to '.', so ',' is one of them.
std::regex const floatingPointRegex("([+-\\.eE0-9]+)", std::regex::ECMAScript);
// Both sides start with 1 to 9, which keeps out zero sizes such as "0x16" as well as leading
// zeros.
std::regex const sizeRegex("([1-9][0-9]*)x([1-9][0-9]*)", std::regex::ECMAScript);
std::regex const decimalNumber("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?", std::regex::ECMAScript);

// A double as the nearest float; past the float range (after rounding) an infinity of its sign.
float ToFloat(double value)
{
    // A value exactly halfway would round to even, which here means up to 2^128 and out of the
    // float range, hence >= and not >.
    constexpr double overflow = 0x1.ffffffp127; // FLT_MAX plus half a unit in its last place
    if (std::fabs(value) >= overflow)
        return std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The token must not be empty, as back() relies on it; the token pattern needs at least one
// character. Tokens such as "e" out of a word, or "1,2", are refused by the number pattern and so
// count as no number.
std::optional<float> ReadNumber(std::string const& token)
{
    char const last = token.back();
    if (last == '+' || last == '-' || last == 'e' || last == 'E' || !std::regex_match(token, decimalNumber))
        return std::nullopt;
    try
    {
        return ToFloat(boost::lexical_cast<double>(token));
    }
    catch (boost::bad_lexical_cast const&)
    {
        // The grammar holds, so only the range failed: too large a magnitude for a double.
        return token.front() == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
}

// An unsigned 32-bit decimal: digits only, of a value that fits into 32 bits (leading zeros add none).
std::optional<std::uint32_t> ReadUnsigned(std::string const& digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Testing after each digit keeps the 64-bit sum from overflowing, as it reaches at most
        // 4294967295 * 10 + 9 before the test. "4294967296" is refused at its last digit.
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<ImageResourceId> FindImage(std::string const& text, ResourceDictionary const& dictionary)
{
    if (auto target = dictionary.FindRenderTarget(text))
        return target;
    return dictionary.FindRenderTexture(text);
}

struct FormatName
{
    char const* text;
    std::vector<PixelFormats> formats;
};

// The order within a list is the order in which the formats are tried when a resource is created,
// so changing it can change which format a device ends up with.
std::vector<FormatName> const& FormatNames()
{
    using F = PixelFormats;
    static std::vector<FormatName> const names{
        {"b8g8r8", {F::B8G8R8}},
        {"b8g8r8a8", {F::B8G8R8A8}},
        {"r8g8b8a8", {F::R8G8B8A8}},
        {"b8g8r8x8", {F::B8G8R8X8}},
        {"r16g16b16a16f", {F::R16G16B16A16F}},
        {"r32g32f", {F::R32G32F}},
        {"d32", {F::D32}},
        {"d24s8", {F::D24S8}},
        {"d24x8", {F::D24X8}},
        {"d16", {F::D16}},
        {"color", {F::B8G8R8A8, F::B8G8R8X8, F::R8G8B8A8, F::B8G8R8}},
        {"rgb", {F::B8G8R8X8, F::B8G8R8, F::B8G8R8A8, F::R8G8B8A8}},
        {"rgba", {F::B8G8R8A8, F::R8G8B8A8}},
        {"depth", {F::D32, F::D24X8, F::D24S8, F::D16}},
        {"depth_stencil", {F::D24S8}},
    };
    return names;
}

} // namespace

bool Parse(Common::Color& color, ColorDescription const& description, ResourceDictionary& dictionary)
{
    if (description.text.empty())
    {
        color = description.value;
        return true;
    }
    color = Common::Color(0, 0, 0, 1);
    std::vector<float> numbers;
    std::string const& text = description.text;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), floatingPointRegex);
         match != std::sregex_iterator(); ++match)
        if (auto number = ReadNumber(match->str()))
            numbers.push_back(*number);
    // Three numbers get alpha 1, so "1 0.5 0" is opaque. Commas belong to the token pattern, so
    // "1,0,0" is a single refused token and components have to be separated by blanks. Other
    // counts lead to the name lookup: "layer3" holds one number, 3, and is looked up as a colour
    // name.
    if (numbers.size() == 3)
    {
        color = Common::Color(numbers[0], numbers[1], numbers[2], 1);
        return true;
    }
    if (numbers.size() == 4)
    {
        color = Common::Color(numbers[0], numbers[1], numbers[2], numbers[3]);
        return true;
    }
    if (auto named = dictionary.FindColor(text))
    {
        color = *named;
        return true;
    }
    // A caller that ignores the result is left with opaque magenta.
    color = Common::Color(1, 0, 1, 1);
    return false;
}

bool TryParseExplicitSize(Size& size, std::string const& text)
{
    std::smatch match;
    if (!std::regex_match(text, match, sizeRegex))
        return false;
    auto const width = ReadUnsigned(match[1].str()), height = ReadUnsigned(match[2].str());
    // The pattern sets no limit on the digits, so a side of 5000000000 matches there and fails
    // here. On failure size stays untouched.
    if (!width || !height)
        return false;
    size = Size{*width, *height};
    return true;
}

bool ParseSize(Size& size, std::string const& text, IResourceFactory& factory, ResourceDictionary const& dictionary)
{
    if (TryParseExplicitSize(size, text))
        return true;
    auto const image = FindImage(text, dictionary);
    if (!image)
        return false;
    size = factory.GetResourceDescription(*image).size;
    return true;
}

Size Parse(SizeValueDescription const& description, ResourceDictionary& dictionary, IResourceFactory& factory)
{
    if (description.description != nullptr)
        return description.description->GetSize(dictionary, factory);
    if (!description.text.empty())
    {
        Size size;
        // A text that is neither a size nor a known image gives 16x16 instead of an error.
        return ParseSize(size, description.text, factory, dictionary) ? size : Size{16, 16};
    }
    return description.value;
}

bool TryParseExplicitPixelFormat(std::vector<PixelFormats>& formats, std::string const& text)
{
    for (FormatName const& name : FormatNames())
        if (text == name.text)
        {
            formats.insert(formats.end(), name.formats.begin(), name.formats.end());
            return true;
        }
    return false;
}

bool ParsePixelFormat(std::vector<PixelFormats>& formats, std::string const& text, IResourceFactory& factory,
                      ResourceDictionary const& dictionary)
{
    if (TryParseExplicitPixelFormat(formats, text))
        return true;
    auto const image = FindImage(text, dictionary);
    if (!image)
        return false;
    formats.push_back(factory.GetResourceDescription(*image).format);
    return true;
}

std::vector<PixelFormats> Parse(PixelFormatValueDescription const& description, ResourceDictionary& dictionary,
                                IResourceFactory& factory)
{
    if (description.description != nullptr)
        return description.description->GetFormat(dictionary, factory);
    std::vector<PixelFormats> formats;
    // The result is ignored: an unknown text leaves the list empty, and a resource with no format
    // to try is not created.
    if (!description.text.empty())
        ParsePixelFormat(formats, description.text, factory, dictionary);
    else
        formats.push_back(description.value);
    return formats;
}

bool ParseMultiSampling(unsigned int& samples, std::string const& text, IResourceFactory& factory,
                        ResourceDictionary const& dictionary)
{
    samples = 1;
    bool const signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
    if (auto number = ReadUnsigned(signed_ ? text.substr(1) : text))
    {
        // A minus wraps around in 32 bits, so "-1" becomes 4294967295 and is refused by the range
        // test. Reading text[0] is valid, since an empty text yields no number.
        std::uint32_t const value = text[0] == '-' ? static_cast<std::uint32_t>(0u - *number) : *number;
        if (value < 1 || value > 16)
            return false;
        samples = value;
        return true;
    }
    if (auto target = dictionary.FindRenderTarget(text))
    {
        samples = factory.GetResourceDescription(*target).multiSampling;
        return true;
    }
    // A render texture counts as single-sampled, so samples keeps the 1 set above.
    return dictionary.FindRenderTexture(text).has_value();
}

unsigned int Parse(MultiSamplingValueDescription const& description, ResourceDictionary& dictionary,
                   IResourceFactory& factory)
{
    if (description.description != nullptr)
        return description.description->GetMultiSampling(dictionary, factory);
    if (!description.text.empty())
    {
        unsigned int samples = 1;
        return ParseMultiSampling(samples, description.text, factory, dictionary) ? samples : 1u;
    }
    return description.value;
}

bool ParseSamplerState(SamplerStateDescription& state, std::string const& text)
{
    if (text != "render_target_sampling")
        return false;
    state.addressMode = 2;
    state.filter = 0;
    return true;
}

SamplerStateId ParseSamplerState(SamplerStateValueDescription const& description, IResourceFactory& factory,
                                 ResourceDictionary& dictionary)
{
    SamplerStateDescription state = description.value;
    if (!description.text.empty())
    {
        state = SamplerStateDescription{};
        // An unknown text gives an absent id, on which ParseSamplers drops the sampler.
        if (!ParseSamplerState(state, description.text))
            return {};
    }
    return GetSamplerState(state, factory, dictionary);
}

SamplerStateId GetSamplerState(SamplerStateDescription const& state, IResourceFactory& factory,
                               ResourceDictionary& dictionary)
{
    // Equal states share one handle, which the dictionary owns. A failed creation is not cached,
    // since AddSamplerState ignores absent handles, so the next call tries again.
    if (auto cached = dictionary.FindSamplerState(state))
        return *cached;
    SamplerStateId const handle = factory.CreateSamplerState(state);
    dictionary.AddSamplerState(state, handle);
    return handle;
}

} // namespace TrevSDK::Rendering::Pipeline
