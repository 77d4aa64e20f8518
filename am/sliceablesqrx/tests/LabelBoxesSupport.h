#pragma once

// Label meshes for the label tests: each label becomes a plain box instead of rendered text.

#include "SliceablesTestSupport.h"

#include "am/assemblies/LabelUtilities.h"

#include <memory>
#include <string>

namespace SliceablesTest
{

/// A box per label, 1 mm wide from the x (internal units) its text names, 10 mm deep in y, 10 mm tall.
class BoxLabels : public TrevAM::LabelUtilities::ITextToStlOperator
{
public:
    bool Operate(std::string const& text, TrevAM::Label const&, MStlBase& mesh) override
    {
        long const x = std::stol(text);
        AddBox(mesh, x, 0, 0, x + 10000, 100000, 100000);
        return true;
    }
};

/// Installs BoxLabels as the text creator for the guard's lifetime.
struct LabelGuard
{
    LabelGuard() { TrevAM::LabelUtilities::SetTextCreator(std::make_shared<BoxLabels>()); }
    ~LabelGuard() { TrevAM::LabelUtilities::SetTextCreator(nullptr); }
};

} // namespace SliceablesTest
