/*
 * Stores the reports a device or context sends to its logger, so that a test can count them and
 * check their type and text.
 */
#pragma once

#include "rendering/utilities/Logger.h"

#include <string>
#include <utility>
#include <vector>

namespace TrevOgl2Test
{

/// Keeps every report in order.
class RecordingLogger : public TrevSDK::Rendering::ILogger
{
public:
    // The text is copied into a string, so the caller's buffer need not outlive the call; it must
    // not be null.
    void Log(TrevSDK::Rendering::LogType type, char const* text) override { lines.emplace_back(type, text); }

    /// The reports whose text contains `part`.
    std::vector<std::pair<TrevSDK::Rendering::LogType, std::string>> With(std::string const& part) const
    {
        // Returns copies, which stay valid when `lines` is cleared.
        std::vector<std::pair<TrevSDK::Rendering::LogType, std::string>> found;
        for (auto const& line : lines)
            if (line.second.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    std::vector<std::pair<TrevSDK::Rendering::LogType, std::string>> lines;
};

} // namespace TrevOgl2Test
