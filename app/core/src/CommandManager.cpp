/*
 * Dispatches textual commands to registered handlers. Text that starts with a brace is parsed as
 * JSON and looked up among the JSON commands; other text is read as name?key=value&key=value and
 * looked up among the plain ones. Both paths end in one guarded call that logs a handler's
 * exception instead of passing it on. Malformed JSON and unknown names are ignored without a log
 * entry.
 */
#include "app/core/ICommandManager.h"

#include "common/logging/ILogger.h"

#include <exception>
#include <stdexcept>

using TrevSDK::Common::Logging::ILogger;
using TrevSDK::Common::Logging::LogMessage;

namespace
{

/// The pieces of `text` between `separator`s, runs of separators counting as
/// one; a separator at either end still leaves an empty piece there.
std::vector<std::string> Split(std::string const& text, char separator)
{
    // Empty text gives one empty piece, so the result is never empty and callers may use front()
    // unchecked.
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (;;)
    {
        std::size_t const end = text.find(separator, begin);
        pieces.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return pieces;
        begin = text.find_first_not_of(separator, end);
        if (begin == std::string::npos)
        {
            pieces.emplace_back();
            return pieces;
        }
    }
}

class CommandManager final : public ICommandManager
{
public:
    CommandManager(ApplicationContext& context, ILogger& logger) : _context(context), _logger(logger) {}

    void InvokeCommand(std::string const& text) override
    {
        if (text.empty())
            return;
        // Only the very first character decides; a space before the brace makes the text a
        // key-value command.
        if (text.front() == '{')
            _InvokeJson(text);
        else
            _InvokeKeyValue(text);
    }

    void RegisterCommand(std::string const& name, CommandHandler handler) override
    {
        // A later registration under the same name replaces the earlier one. JSON commands have a
        // map of their own, so one name may stand in both.
        _commands[name] = std::move(handler);
    }

    void RegisterJsonCommand(std::string const& name, JsonCommandHandler handler) override
    {
        _jsonCommands[name] = std::move(handler);
    }

private:
    template <class Handler, class Argument>
    void _Run(std::string const& name, Handler const& handler, Argument const& argument)
    {
        try
        {
            handler(_context, argument);
        }
        catch (std::exception const& e)
        {
            _logger.Warning(LogMessage("Command ") << name << " failed: " << e.what());
        }
        catch (...)
        {
            _logger.Warning(LogMessage("Command ") << name << " failed");
        }
    }

    void _InvokeJson(std::string const& text)
    {
        JsonTree root;
        try
        {
            std::vector<unsigned char> const bytes = Core::ToUtf8Bytes(text);
            root = JsonTree::Parse(std::string(bytes.begin(), bytes.end()));
        }
        catch (std::runtime_error const&)
        {
            return;
        }
        // A root that is no object gives an empty tree here, which the string test below turns
        // away.
        JsonTree const name = root.GetMember("name");
        if (!name.IsString())
            return;
        auto const found = _jsonCommands.find(name.GetString());
        // An empty handler counts as not registered, so _Run never calls one.
        if (found == _jsonCommands.end() || !found->second)
            return;
        JsonTree const parameters = root.GetMember("parameters");
        // Without a "parameters" member the handler gets the whole object, so arguments may also
        // stand beside "name", as in {"name":"open","id":3}.
        _Run(found->first, found->second, parameters.IsValid() ? parameters : root);
    }

    void _InvokeKeyValue(std::string const& text)
    {
        // "open?file=a&fast" runs "open" with file = "a" and fast = "". Anything after a second
        // '?' is ignored.
        std::vector<std::string> const pieces = Split(text, '?');
        auto const found = _commands.find(pieces.front());
        if (found == _commands.end() || !found->second)
            return;
        Parameters parameters;
        if (pieces.size() > 1)
            for (std::string const& pair : Split(pieces[1], '&'))
            {
                std::vector<std::string> const parts = Split(pair, '=');
                // A key alone gets an empty value; a pair with more pieces, such as "a=b=c", is
                // left out.
                if (parts.size() == 1)
                    parameters.emplace(parts[0], std::string());
                else if (parts.size() == 2)
                    parameters.emplace(parts[0], parts[1]);
            }
        _Run(found->first, found->second, parameters);
    }

    ApplicationContext& _context;
    ILogger& _logger;
    std::map<std::string, CommandHandler> _commands;
    std::map<std::string, JsonCommandHandler> _jsonCommands;
};

} // namespace

std::unique_ptr<ICommandManager> CreateCommandManager(ApplicationContext& context, ILogger& logger)
{
    return std::make_unique<CommandManager>(context, logger);
}

std::vector<unsigned char> Core::ToUtf8Bytes(std::string const& text)
{
    // Copies the bytes as they are; nothing is converted, so the result is UTF-8 only if `text`
    // already was.
    return std::vector<unsigned char>(text.begin(), text.end());
}
