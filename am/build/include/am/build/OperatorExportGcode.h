#pragma once
// Writes a processed build project as one G-code file: the toolpath stacks of all parts and the global
// support merged into one layer sequence, raft, brim and skirt handed to the writer as layers of their
// own. The written layers stay in the project's G-code output stack.

#include "am/build/BuildProject.h"
#include "am/sliceio/GCodeProfile.h"

#include <string>

namespace FDMProcessing
{

class OperatorExportGcode
{
public:
    /// The largest number of scaled first layers accepted.
    static constexpr std::uint64_t MaxFirstLayers = 1000000;

    OperatorExportGcode() = default;

    void SetProject(BuildProject* project) { m_project = project; }
    /// The platform's area (millimetres) that every move of the toolpaths must end in; by default none is
    /// checked. A move outside it makes WriteFile refuse the file, naming the move.
    void SetMoveArea(GCodeProfile::MoveArea const& area) { m_moveArea = area; }

    /// True when the file was written. False without a project, without any toolpath layer, with the
    /// raft on but no raft layer, or when the writer fails (a move outside the move area, a failed
    /// write); then nothing is written, a file already at the path stays, and the output
    /// stack stays. Throws std::invalid_argument naming `FirstLayers`/`Percentage` when scaled first
    /// layers would meet or descend.
    bool WriteFile(std::string const& path);
    /// Why the last WriteFile returned false, in words for the user; empty after a written file.
    std::string const& GetError() const { return m_error; }

    /// Whether the writer sets the final raft temperature before the last raft layer: only when the
    /// first part layer is printed by the last raft layer's print head, or by none in particular.
    bool _ConfigureFinalRaftLayerTemperature(boost::shared_ptr<M2DSlice const> const& firstLayer) const;

private:
    bool _Refuse(std::string reason);

    BuildProject* m_project = nullptr;
    GCodeProfile::MoveArea m_moveArea;
    std::string m_error;
};

} // namespace FDMProcessing
