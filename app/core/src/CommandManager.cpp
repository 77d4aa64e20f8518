#include "app/core/ICommandManager.h"

#include <stdexcept>

namespace
{

class CommandManager final : public ICommandManager
{
public:
    explicit CommandManager(ApplicationContext& context) : _context(context) {}

    void InvokeCommand(std::string const& text) override
    {
        if (text.empty())
            return;
        if (text.front() == '{')
            _InvokeJson(text);
        else
            _InvokeKeyValue(text);
    }

    void RegisterCommand(std::string const& name, CommandHandler handler) override
    {
        _commands[name] = std::move(handler);
    }

    void RegisterJsonCommand(std::string const& name, JsonCommandHandler handler) override
    {
        _jsonCommands[name] = std::move(handler);
    }

private:
    void _InvokeJson(std::string const& text)
    {
        JsonTree root;
        try
        {
            root = JsonTree::Parse(text);
        }
        catch (std::runtime_error const&)
        {
            return;
        }
        auto const found = _jsonCommands.find(root.GetMember("name").GetString());
        if (found != _jsonCommands.end() && found->second)
            found->second(_context, root.GetMember("parameters"));
    }

    void _InvokeKeyValue(std::string const& text)
    {
        std::size_t const question = text.find('?');
        auto const found = _commands.find(text.substr(0, question));
        if (found == _commands.end() || !found->second)
            return;
        Parameters parameters;
        if (question != std::string::npos)
        {
            std::size_t begin = question + 1;
            for (;;)
            {
                std::size_t const end = text.find('&', begin);
                std::string const pair = text.substr(begin, end - begin);
                std::size_t const equals = pair.find('=');
                if (equals == std::string::npos)
                    parameters[pair];
                else
                    parameters[pair.substr(0, equals)] = pair.substr(equals + 1);
                if (end == std::string::npos)
                    break;
                begin = end + 1;
            }
        }
        found->second(_context, parameters);
    }

    ApplicationContext& _context;
    std::map<std::string, CommandHandler> _commands;
    std::map<std::string, JsonCommandHandler> _jsonCommands;
};

} // namespace

std::unique_ptr<ICommandManager> CreateCommandManager(ApplicationContext& context)
{
    return std::make_unique<CommandManager>(context);
}
