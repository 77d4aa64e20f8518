#pragma once
// The build processor's parameters and information.

#include "ipc/MessageBase.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TrevSDK::IPC
{

/// main to server: the build parameters of a build-processor profile, please.
class BP_Message_GetParametersRequest : public MessageBaseParameters<BP_Message_GetParametersRequest>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.GetParameters.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string duzedizirovoraProfile; ///< "duzedizirovora_profile"
};

/// server to main: per profile category, the profiles the server's database holds.
class BP_Message_GetParametersResponse : public MessageBaseParameters<BP_Message_GetParametersResponse>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.GetParameters.Response";
    /// One profile category with its profile names.
    class Parameter : public ChildObject<Parameter>
    {
    public:
        void RegisterParameterSet(MessageParameterSet& set);

        std::string name;                 ///< "name": the category's key
        std::vector<std::string> options; ///< "options": the profile names
    };

    void RegisterParameterSet(MessageParameterSet& set);
    /// Appends a child with a copy of `parameter`'s name and options.
    void AddParameter(Parameter const& parameter);
    /// The Parameter children, in order.
    std::vector<std::reference_wrapper<Parameter>> GetParameters();

    MessageParameterObjectArrayBase::Children parameters; ///< "parameters": Parameter children
};

/// A copy of the first parameter whose name equals `name` byte for byte; empty when none does.
std::optional<BP_Message_GetParametersResponse::Parameter>
FindParameter(std::vector<std::reference_wrapper<BP_Message_GetParametersResponse::Parameter>> const& parameters,
              std::string const& name);

/// main to server: who are you?
class BP_Message_GetPrinterInfoRequest : public MessageBaseNoParameters<BP_Message_GetPrinterInfoRequest>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.PrinterInfo.Request";
};

/// server to main: its name and version.
class BP_Message_GetPrinterInfoResponse : public MessageBaseParameters<BP_Message_GetPrinterInfoResponse>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.PrinterInfo.Response";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string name;     ///< "name"
    int versionMajor = 0; ///< "version_major"
    int versionMinor = 0; ///< "version_minor"
};

} // namespace TrevSDK::IPC
