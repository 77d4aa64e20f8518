#pragma once

#include <ostream>
#include <sstream>
#include <string>

namespace TrevSDK::Common::Logging
{

/// The text of one log entry, gathered with the stream-output operator:
/// `logger.Info(LogMessage("loaded ") << count << " parts");`
class LogMessage
{
public:
    /// An empty text.
    LogMessage() = default;
    /// Starts with `text` (must not be null). Implicit, so that `logger.Info("text")` works.
    LogMessage(char const* text) { _stream << text; }
    /// Starts with `text`; implicit for the same reason.
    LogMessage(std::string const& text) { _stream << text; }

    /// Appends a value as a standard output stream writes it.
    template <typename T> LogMessage& operator<<(T const& value)
    {
        _stream << value;
        return *this;
    }
    /// Applies a stream manipulator such as std::endl or std::hex.
    LogMessage& operator<<(std::ostream& (*manipulator)(std::ostream&))
    {
        _stream << manipulator;
        return *this;
    }
    LogMessage& operator<<(std::ios_base& (*manipulator)(std::ios_base&))
    {
        _stream << manipulator;
        return *this;
    }

    /// The text gathered so far.
    std::string ToString() const { return _stream.str(); }

private:
    std::ostringstream _stream;
};

} // namespace TrevSDK::Common::Logging
