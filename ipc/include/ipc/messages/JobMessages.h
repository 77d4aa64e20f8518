#pragma once
// Starting and controlling jobs on the build-processor server, and their status.

#include "ipc/MessageBase.h"

#include <functional>
#include <string>
#include <vector>

namespace TrevSDK::IPC
{

/// main to server: start a job.
class BP_Message_JobStart : public MessageBaseParameters<BP_Message_JobStart>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Job.Start";
    /// What GetJobType gives: 0 to 3, or 4 for any other stored value (no enumerator; the server starts
    /// nothing for it).
    enum EJobType : int
    {
        EGenerateFile = 0,             ///< generate a G-code file
        EPrintProject = 1,             ///< process the project and print it
        EPrintFile = 2,                ///< print an existing G-code file
        EGeneratePrintPreviewFile = 3, ///< generate a G-code file and a print preview
    };
    /// How two nozzles share the work, 0 to 5 (the build parameters name them); 6 is what GetPrintMode
    /// gives for any other stored value.
    enum EPrintMode : int
    {
    };
    /// The profile chosen in one profile category.
    class SelectedParameter : public ChildObject<SelectedParameter>
    {
    public:
        void RegisterParameterSet(MessageParameterSet& set);

        std::string name;          ///< "name": the category's key, such as "Fabrivo.ProfileSlice"
        std::string selectedValue; ///< "selected_value": the profile chosen in it
    };

    void RegisterParameterSet(MessageParameterSet& set);

    /// Stores 0 to 3; any other value stores -1.
    void SetJobType(EJobType type);
    /// The stored value when it is 0 to 3, else 4.
    EJobType GetJobType() const;
    /// Stores the value as it is.
    void SetPrintMode(EPrintMode mode) { printMode = mode; }
    /// The stored value when it is 0 to 5, else 6.
    EPrintMode GetPrintMode() const;
    /// Appends a child with a copy of `parameter`'s name and value.
    void AddParameter(SelectedParameter const& parameter);
    /// The SelectedParameter children, in order.
    std::vector<std::reference_wrapper<SelectedParameter const>> GetParameters() const;

    int jobId = 0;                               ///< "job_id": chosen by the main program
    std::string jobName;                         ///< "job_name"
    std::string qrxInputFile;                    ///< "qrx_input_file": the project (type 2: the G-code to print)
    std::string outputFile;                      ///< "output_file": type 0 the G-code, type 3 the preview
    std::string gcodeFile;                       ///< "gcode_file": type 3 the G-code file
    std::string selectedPrinter;                 ///< "selected_printer"
    int jobType = 0;                             ///< "job_type": EJobType
    int printMode = 0;                           ///< "print_mode": EPrintMode
    std::vector<std::string> selectedMaterials;  ///< "selected_materials"
    MessageParameterObjectArrayBase::Children parameters; ///< "parameters": SelectedParameter children
};

/// main to server: cancel the running job.
class BP_Message_JobCancel : public MessageBaseNoParameters<BP_Message_JobCancel>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Job.Cancel";
};

/// main to server: pause the running print.
class BP_Message_JobPause : public MessageBaseNoParameters<BP_Message_JobPause>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Job.Pause";
};

/// main to server: resume the paused print.
class BP_Message_JobResume : public MessageBaseNoParameters<BP_Message_JobResume>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Job.Resume";
};

/// main to server: stop the printer at once.
class BP_Message_EmergencyStop : public MessageBaseNoParameters<BP_Message_EmergencyStop>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.EmergencyStop";
};

/// server to main: the status of a job.
class BP_Message_JobStatus : public MessageBaseParameters<BP_Message_JobStatus>
{
public:
    static constexpr char const* MessageName = "Job.Status";
    /// 1 the job runs (every job starts so), 2 completed successfully, 3 completed with a failure (2 and
    /// 3 are final); 0 is not sent by the server.
    enum EStatus : int
    {
        ENotSent = 0,
        ERunning = 1,
        ECompletedSuccessfully = 2,
        ECompletedWithFailure = 3,
    };

    void RegisterParameterSet(MessageParameterSet& set);
    /// Stores 0 to 3; any other value is not stored and a warning is logged.
    void SetStatus(EStatus value);
    /// The stored value; one of 4 or more is also logged as a warning.
    EStatus GetStatus() const;

    int jobId = 0;             ///< "job_id"
    std::string name;          ///< "name": the job's name
    int status = 0;            ///< "status": EStatus
    double progress = 0;       ///< "progress": per cent
    std::string message;       ///< "message": what the job is doing
    std::string errorMessage;  ///< "error_message": why the job failed
    double estimated = -1;     ///< "estimated": estimated execution time, -1 while unknown
    double remaining = -1;     ///< "remaining": remaining execution time, -1 while unknown
    double filament = -1;      ///< "filament": remaining filament, -1 while unknown
};

} // namespace TrevSDK::IPC
