#pragma once

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseOperatorHelperDirectPointChange.h"

#include <optional>

// A direct point change (with merging) that can be closed before the end of its scope; it closes on
// scope exit otherwise, also when an exception leaves a move half done.
class DirectPointChangeScope
{
public:
    explicit DirectPointChangeScope(MStlBase& mesh) { _change.emplace(&mesh, true); }
    void Close() { _change.reset(); }

private:
    std::optional<MStlBaseOperatorHelperDirectPointChange> _change;
};
