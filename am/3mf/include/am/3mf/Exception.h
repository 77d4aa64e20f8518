#pragma once

#include <exception>
#include <string>

namespace Format_3MF
{

/// One error or warning of a package reader or writer.
struct Message
{
    /// The text shown to the user.
    std::string text;
};

/// A format error of a 3MF package: thrown inside the library, caught at the package reader's and
/// writer's boundary and turned into a Message. Catchers read `message`.
class Exception : public std::exception
{
public:
    explicit Exception(std::string text) : message(std::move(text)) {}
    char const* what() const noexcept override { return message.c_str(); }

    /// The message.
    std::string message;
};

} // namespace Format_3MF
