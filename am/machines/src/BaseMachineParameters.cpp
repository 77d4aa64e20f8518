/*
 * Neutral machine parameters: neither the object nor its handler carries a value here, so a clone
 * is simply a new object, reading recognises no element, and writing puts out nothing yet still
 * reports success.
 */
#include "am/machines/MachineParameters.h"

namespace TrevAM
{

IMachineParameters* BaseMachineParameters::Clone() const
{
    return new BaseMachineParameters();
}

ISAXPersistHelper* BaseMachineParameters::CreateSaxHandler()
{
    return new BaseMachineParametersSax(this);
}

ISAXPersistHelper* BaseMachineParameters::CreateSaxHandler() const
{
    return new BaseMachineParametersSax(this);
}

BaseMachineParametersSax::BaseMachineParametersSax(BaseMachineParameters const* parameters)
{
    (void)parameters;
}

bool BaseMachineParametersSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)tag;
    (void)reader;
    return false;
}

bool BaseMachineParametersSax::Write(MSAXWriter& writer) const
{
    (void)writer;
    return true;
}

} // namespace TrevAM
