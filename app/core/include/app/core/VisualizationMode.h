#pragma once

#include <cstdint>

/// The display modes of a part, each on or off.
class VisualizationMode
{
public:
    enum EVisualizationMode
    {
        /// The extruder colouring of the print preview.
        PreviewMode = 0,
    };

    /// True when the mode with the value 0 is on.
    bool PreviewModeEnabled() const { return IsModeEnabled(PreviewMode); }
    bool IsModeEnabled(EVisualizationMode mode) const { return (_enabled >> mode & 1u) != 0; }
    void SetModeEnabled(EVisualizationMode mode, bool enabled)
    {
        std::uint32_t const bit = 1u << mode;
        _enabled = enabled ? _enabled | bit : _enabled & ~bit;
    }
    bool operator==(VisualizationMode const&) const = default;

private:
    std::uint32_t _enabled = 0;
};
