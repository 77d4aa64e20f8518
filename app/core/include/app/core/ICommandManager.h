#pragma once

#include "app/core/IService.h"
#include "app/core/JsonTree.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class ApplicationContext;

/// Runs commands by name. A command text is either a JSON object, whose
/// member "name" picks the handler and whose member "parameters" it gets, or
/// a name optionally followed by "?" and key=value pairs joined by "&" (a
/// pair without "=" gives the key with an empty value).
class ICommandManager : public IService
{
public:
    using Parameters = std::map<std::string, std::string>;
    using CommandHandler = std::function<void(ApplicationContext&, Parameters const&)>;
    using JsonCommandHandler = std::function<void(ApplicationContext&, JsonTree const&)>;

    /// Runs the handler of the command in `text` (UTF-8) with the context. An
    /// empty text, malformed JSON and a name without a handler do nothing.
    virtual void InvokeCommand(std::string const& text) = 0;
    /// Stores the handler of the key=value form of `name`, replacing an earlier one.
    virtual void RegisterCommand(std::string const& name, CommandHandler handler) = 0;
    /// Stores the handler of the JSON form of `name`, replacing an earlier one.
    virtual void RegisterJsonCommand(std::string const& name, JsonCommandHandler handler) = 0;
};

/// A command manager whose handlers receive `context` (which must outlive it).
std::unique_ptr<ICommandManager> CreateCommandManager(ApplicationContext& context);
