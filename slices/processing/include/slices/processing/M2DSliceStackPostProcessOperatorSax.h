#pragma once
// A post-processing job as the content of the caller's element: "Parameters" (the operator's parameter
// record in internal units) and "Input" (its input, when that is a slice stack). It exports a job for
// inspection or a later run; the operator itself is not owned.

#include "fileio/sax/ISAXPersist.h"

#include <string>

namespace M2DSliceStackPostProcess
{
class Operator;

class OperatorSax : public ISAXPersistHelper
{
public:
    explicit OperatorSax(Operator* op);

    void SetDefaults() override {}
    // Reading fills the record and the stack the operator was given: both belong to the caller, who
    // handed them over as modifiable objects. An element with nothing to read into is skipped.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // Writes "Parameters" when the operator has a record and "Input" when its input is a slice stack;
    // false when a write failed.
    bool Write(MSAXWriter& writer) const override;

private:
    Operator* m_operator;
};
} // namespace M2DSliceStackPostProcess
