// Runs the input as a command text, in both forms, through a command manager whose handlers read every
// parameter they are given.
#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "common/logging/ILogger.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

class QuietLogger final : public TrevSDK::Common::Logging::ILogger
{
public:
    using LogMessage = TrevSDK::Common::Logging::LogMessage;
    void Trace(LogMessage const&) override {}
    void Info(LogMessage const&) override {}
    void Warning(LogMessage const&) override {}
    void Error(LogMessage const&) override {}
    void Flush() override {}
};

// Collects something from every value read, so that the reads have a use; its total has no meaning
// and may wrap around.
std::size_t seen = 0;

// Calls the getters on each node whatever its type, then descends into the members named below.
// The recursion ends at nodes that have none of them.
void Walk(JsonTree const& node)
{
    seen += node.GetString().size() + static_cast<std::size_t>(node.GetInteger() & 1);
    // An entry of the list may be null and is then counted as 1, because building a string from it
    // would be undefined.
    if (auto const list = node.GetStringArray())
        for (char const* text : *list)
            seen += text == nullptr ? 1 : std::string(text).size();
    for (char const* member : {"name", "parameters", "file_name", "file_names", "index", "shift"})
        if (node.GetMember(member).IsValid())
            Walk(node.GetMember(member));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // The logger is shared by all inputs, while the context and the command manager are made anew,
    // so registrations do not carry over from one input to the next.
    static QuietLogger logger;
    ApplicationContext context;
    auto commands = CreateCommandManager(context, logger);
    auto const keyValue = [](ApplicationContext&, ICommandManager::Parameters const& parameters)
    {
        for (auto const& [key, value] : parameters)
            seen += key.size() + value.size();
    };
    auto const json = [](ApplicationContext&, JsonTree const& parameters) { Walk(parameters); };
    // Each name, the empty one included, gets a handler for both forms.
    for (char const* name : {"", "A", "Project.Import", "PartList.Import"})
    {
        commands->RegisterCommand(name, keyValue);
        commands->RegisterJsonCommand(name, json);
    }
    std::string const text(reinterpret_cast<char const*>(data), size);
    commands->InvokeCommand(text);
    // The prefix makes the input the parameters of a registered command, so it can reach the
    // handler without first having to form a known name.
    commands->InvokeCommand("A?" + text);
    // The same for the JSON form: the input [1] becomes {"name":"A","parameters":[1]}.
    commands->InvokeCommand("{\"name\":\"A\",\"parameters\":" + text + "}");
    return 0;
}
