#pragma once

#include "app/core/IService.h"
#include "app/core/JsonTree.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ApplicationContext;
namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// Runs commands by name. A command text is either a JSON object, whose
/// string member "name" picks the handler and whose member "parameters" it
/// gets (the whole object when there is none), or a name optionally followed
/// by "?" and key=value pairs joined by "&". Runs of "?", "&" or "=" count as
/// one; a pair without "=" gives the key with an empty value, a pair with two
/// "=" is ignored, a key given twice keeps its first value, and a second "?"
/// ends the parameters. Nothing is decoded or trimmed.
class ICommandManager : public IService
{
public:
    using Parameters = std::map<std::string, std::string>;
    using CommandHandler = std::function<void(ApplicationContext&, Parameters const&)>;
    using JsonCommandHandler = std::function<void(ApplicationContext&, JsonTree const&)>;

    /// Runs the handler of the command in `text` (UTF-8) with the context. An
    /// empty text, malformed JSON and a name without a handler do nothing. An
    /// exception from the handler is logged as a warning that names the
    /// command only (parameters may hold a password).
    virtual void InvokeCommand(std::string const& text) = 0;
    /// Stores the handler of the key=value form of `name`, replacing an earlier one.
    virtual void RegisterCommand(std::string const& name, CommandHandler handler) = 0;
    /// Stores the handler of the JSON form of `name`, replacing an earlier one.
    virtual void RegisterJsonCommand(std::string const& name, JsonCommandHandler handler) = 0;
};

/// A command manager whose handlers receive `context`; both `context` and
/// `logger` must outlive it.
std::unique_ptr<ICommandManager> CreateCommandManager(ApplicationContext& context,
                                                      TrevSDK::Common::Logging::ILogger& logger);

namespace Core
{
/// The bytes of `text` as UTF-8 (the program's strings are UTF-8 already), without a terminating zero.
std::vector<unsigned char> ToUtf8Bytes(std::string const& text);
} // namespace Core
