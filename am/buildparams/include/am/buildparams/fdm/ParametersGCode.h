#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace GenericBuildParametersFDM
{

/// The G-code texts of a strategy: start and end code, lines before layers and
/// the codes written when the printer changes tools. Every flag is false and
/// every list empty by default. Lines are stored as the user gave them; the
/// G-code stage cleans them when it turns them into G-code.
struct ParametersGCode
{
    /// G-code lines to insert before one layer.
    struct PreLayerCommands
    {
        /// Layer before which the lines are written (0 = every layer).
        std::uint64_t LayerNumber = 0;
        /// The G-code lines.
        std::vector<std::string> Commands;

        bool operator==(PreLayerCommands const&) const = default;
    };

    /// Per-layer lines that belong to one tool.
    struct NumberedToolCommands
    {
        /// The tool (nozzle) the lines belong to. Informational only: the
        /// position in ParametersGCode::ToolSwitchCommands is the nozzle, so
        /// equality ignores this field.
        std::uint64_t ToolNumber = 0;
        /// Lines per layer.
        std::vector<PreLayerCommands> PreLayerCommandsGroup;

        /// Compares PreLayerCommandsGroup only.
        bool operator==(NumberedToolCommands const& other) const
        {
            return PreLayerCommandsGroup == other.PreLayerCommandsGroup;
        }
    };

    /// The start code is CustomHeader.
    bool UseCustomHeader = false;
    /// The end code is CustomFooter.
    bool UseCustomFooter = false;
    /// PreLayerCommandsGroup is in use.
    bool UsePreLayerCommands = false;
    /// Tool n's leave code CustomToolSwitchFrom[n] is in use (index 0..2 for tools 1..3; use at()).
    std::array<bool, 3> UseCustomToolSwitchFrom{};
    /// Tool n's arrive code CustomToolSwitchTo[n] is in use.
    std::array<bool, 3> UseCustomToolSwitchTo{};
    /// Start code lines.
    std::vector<std::string> CustomHeader;
    /// End code lines.
    std::vector<std::string> CustomFooter;
    /// Lines before layers.
    std::vector<PreLayerCommands> PreLayerCommandsGroup;
    /// ToolSwitchCommands is in use.
    bool UseToolSwitchCommands = false;
    /// Per-tool, per-layer lines; the position in the list is the nozzle (0 = first nozzle).
    std::vector<NumberedToolCommands> ToolSwitchCommands;
    /// Lines written when the printer leaves tool n (index 0..2; use at()).
    std::array<std::vector<std::string>, 3> CustomToolSwitchFrom;
    /// Lines written when the printer switches to tool n (index 0..2; use at()).
    std::array<std::vector<std::string>, 3> CustomToolSwitchTo;

    bool operator==(ParametersGCode const&) const = default;
};

/// The general section of a strategy.
struct ParametersGeneral
{
    /// The G-code texts.
    ParametersGCode GCode;

    bool operator==(ParametersGeneral const&) const = default;
};

} // namespace GenericBuildParametersFDM
