// A post-processing job: the operator's parameters and its input stack.

#include "slices/processing/M2DSliceStackPostProcessOperatorSax.h"

#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/processing/M2DSliceStackPostProcessSax.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackSax.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

namespace M2DSliceStackPostProcess
{
namespace
{
// The job form keeps lengths in internal units.
constexpr double JobFactor = 1.0;

// The cast gives null both for an operator without input and for an input that is not an
// M2DSliceStack, so the two callers need just one check for either case.
M2DSliceStack const* InputStack(Operator const& op)
{
    return dynamic_cast<M2DSliceStack const*>(op.GetInput());
}
} // namespace

OperatorSax::OperatorSax(Operator* op) : m_operator(op) {}

// Fills the parameters and the stack that the operator already holds and creates neither, so a tag
// whose target is absent is refused like an unknown one.
bool OperatorSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Parameters")
    {
        Parameters const* parameters = m_operator->GetParameters();
        if (parameters == nullptr)
            return false;
        // The getter hands out a const pointer, but reading has to write into that very record,
        // hence the cast.
        reader.PushTagHandlerHelper(new ParametersSax(const_cast<Parameters*>(parameters), JobFactor));
        return true;
    }
    if (tag == "Input")
    {
        M2DSliceStack const* stack = InputStack(*m_operator);
        if (stack == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MSaxM2DSliceStack(const_cast<M2DSliceStack*>(stack)));
        return true;
    }
    return false;
}

// A part the operator does not have is left out and does not count as a failure. Each call stands
// before "&& ok", so a failed write does not skip the later ones, end tags included, yet the
// result stays false.
bool OperatorSax::Write(MSAXWriter& writer) const
{
    bool ok = true;
    if (Parameters const* parameters = m_operator->GetParameters())
    {
        ok = writer.WriteStartTag("Parameters") && ok;
        ok = ParametersSax(const_cast<Parameters*>(parameters), JobFactor).Write(writer) && ok;
        ok = writer.WriteEndTag("Parameters") && ok;
    }
    if (M2DSliceStack const* stack = InputStack(*m_operator))
    {
        ok = writer.WriteStartTag("Input") && ok;
        ok = MSaxM2DSliceStack(const_cast<M2DSliceStack*>(stack)).Write(writer) && ok;
        ok = writer.WriteEndTag("Input") && ok;
    }
    return ok;
}
} // namespace M2DSliceStackPostProcess
