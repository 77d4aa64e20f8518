#include "ipc/messages/BuildProcessorMessages.h"

namespace TrevSDK::IPC
{

void BP_Message_GetParametersRequest::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("duzedizirovora_profile", duzedizirovoraProfile);
}

void BP_Message_GetParametersResponse::Parameter::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("name", name);
    set.AddStringArray("options", options);
}

void BP_Message_GetParametersResponse::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddChildObjectArray<Parameter>("parameters", parameters);
}

void BP_Message_GetParametersResponse::AddParameter(Parameter const& parameter)
{
    parameters.push_back(std::make_unique<Parameter>(parameter));
}

std::vector<std::reference_wrapper<BP_Message_GetParametersResponse::Parameter>>
BP_Message_GetParametersResponse::GetParameters()
{
    std::vector<std::reference_wrapper<Parameter>> children;
    children.reserve(parameters.size());
    for (auto const& child : parameters)
        if (auto* parameter = dynamic_cast<Parameter*>(child.get()))
            children.emplace_back(*parameter);
    return children;
}

std::optional<BP_Message_GetParametersResponse::Parameter>
FindParameter(std::vector<std::reference_wrapper<BP_Message_GetParametersResponse::Parameter>> const& parameters,
              std::string const& name)
{
    for (BP_Message_GetParametersResponse::Parameter const& parameter : parameters)
        if (parameter.name == name)
            return parameter;
    return std::nullopt;
}

void BP_Message_GetPrinterInfoResponse::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("name", name);
    set.AddInteger("version_major", versionMajor);
    set.AddInteger("version_minor", versionMinor);
}

} // namespace TrevSDK::IPC
