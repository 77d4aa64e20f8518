#pragma once

#include <string>

namespace TrevSDK::Rendering::Pipeline
{

/// A value of a pipeline description given as a literal or as a text (a number, a size, a format name or
/// the name of a resource). A non-empty `text` wins over `value`. For a pointer type `value` is a
/// non-owning pointer, null by default.
template <typename T> struct TypeDescription
{
    T value{};        ///< the literal value
    std::string text; ///< the text form; resolved when the pipeline is built
};

/// A value given as a literal, a text or a pointer to another description that yields it (for instance
/// the size of another render target). A non-null `description` wins, then a non-empty `text`, then `value`.
template <typename T, typename I> struct PointerTypeDescription
{
    T value{};                ///< the literal value
    I* description = nullptr; ///< the description that yields the value; not owned
    std::string text;         ///< the text form
};

} // namespace TrevSDK::Rendering::Pipeline
