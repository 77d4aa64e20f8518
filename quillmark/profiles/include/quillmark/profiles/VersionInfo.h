#pragma once

#include <cstdint>
#include <string>

/// A database version: major and minor.
struct VersionInfo
{
    VersionInfo() = default;
    VersionInfo(std::uint32_t major_, std::uint32_t minor_) : major(major_), minor(minor_) {}
    /// Two decimal numbers joined by a point. An empty text, or any text that is
    /// not exactly that with both numbers fitting 32 bits, gives 0.0.
    explicit VersionInfo(std::string const& text);

    /// Major, ".", minor in decimal.
    std::string ToString() const;
    /// True when this version is newer (major first, then minor).
    bool IsNewerThan(VersionInfo const& other) const
    {
        return major != other.major ? major > other.major : minor > other.minor;
    }
    bool operator==(VersionInfo const& other) const { return major == other.major && minor == other.minor; }

    std::uint32_t major = 0; ///< major number
    std::uint32_t minor = 0; ///< minor number
};
