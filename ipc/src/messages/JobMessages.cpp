#include "ipc/messages/JobMessages.h"

#include <iostream>

namespace TrevSDK::IPC
{

void BP_Message_JobStart::SelectedParameter::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("name", name);
    set.AddString("selected_value", selectedValue);
}

void BP_Message_JobStart::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("job_id", jobId);
    set.AddString("job_name", jobName);
    set.AddString("qrx_input_file", qrxInputFile);
    set.AddString("output_file", outputFile);
    set.AddString("gcode_file", gcodeFile);
    set.AddString("selected_printer", selectedPrinter);
    set.AddInteger("job_type", jobType);
    set.AddInteger("print_mode", printMode);
    set.AddStringArray("selected_materials", selectedMaterials);
    set.AddChildObjectArray<SelectedParameter>("parameters", parameters);
}

void BP_Message_JobStart::SetJobType(EJobType type)
{
    jobType = type >= 0 && type <= 3 ? type : -1;
}

BP_Message_JobStart::EJobType BP_Message_JobStart::GetJobType() const
{
    return static_cast<EJobType>(jobType >= 0 && jobType <= 3 ? jobType : 4);
}

BP_Message_JobStart::EPrintMode BP_Message_JobStart::GetPrintMode() const
{
    return static_cast<EPrintMode>(printMode >= 0 && printMode <= 5 ? printMode : 6);
}

void BP_Message_JobStart::AddParameter(SelectedParameter const& parameter)
{
    parameters.push_back(std::make_unique<SelectedParameter>(parameter));
}

std::vector<std::reference_wrapper<BP_Message_JobStart::SelectedParameter const>>
BP_Message_JobStart::GetParameters() const
{
    std::vector<std::reference_wrapper<SelectedParameter const>> children;
    children.reserve(parameters.size());
    for (auto const& child : parameters)
        if (auto const* parameter = dynamic_cast<SelectedParameter const*>(child.get()))
            children.emplace_back(*parameter);
    return children;
}

void BP_Message_JobStatus::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("job_id", jobId);
    set.AddString("name", name);
    set.AddInteger("status", status);
    set.AddReal("progress", progress);
    set.AddString("message", message);
    set.AddString("error_message", errorMessage);
    set.AddReal("estimated", estimated);
    set.AddReal("remaining", remaining);
    set.AddReal("filament", filament);
}

void BP_Message_JobStatus::SetStatus(EStatus value)
{
    if (value >= 0 && value <= 3)
        status = value;
    else
        std::cout << "Job.Status: " << int(value) << " is not a job status; not set" << std::endl;
}

BP_Message_JobStatus::EStatus BP_Message_JobStatus::GetStatus() const
{
    if (status >= 4)
        std::cout << "Job.Status: " << status << " is not a job status" << std::endl;
    return static_cast<EStatus>(status);
}

} // namespace TrevSDK::IPC
