#include "ipc/MessageSerializer.h"

#include "JsonText.h"

namespace TrevSDK::IPC
{
namespace
{
/// Owns a parsed document tree.
struct TreeDeleter
{
    void operator()(yajl_val tree) const { yajl_tree_free(tree); }
};
using Tree = std::unique_ptr<yajl_val_s, TreeDeleter>;
} // namespace

std::string MessageSerializer::ToJson(IMessage const& message) const
{
    std::string text;
    AppendJson(text, message);
    return text;
}

void MessageSerializer::AppendJson(std::string& text, IMessage const& message) const
{
    text += "{\"message\":{\"name\":\"";
    text += message.GetName();
    text += '"';
    IMessageParameterSet const* parameters = message.GetMessageParameterSet();
    if (parameters != nullptr && parameters->GetNumberOfParameters() > 0)
    {
        text += ",\"parameters\":";
        Json::AppendObject(text, *parameters);
    }
    text += "}}";
}

std::unique_ptr<IMessage> MessageSerializer::FromJson(std::string const& text, IMessageFactory const& factory) const
{
    if (!Json::FitsParser(text, MaxJsonDepth))
        return nullptr;
    char error[1024];
    Tree const root(yajl_tree_parse(text.c_str(), error, sizeof error));
    if (!root)
        return nullptr;
    yajl_val const body = Json::FindMember(root.get(), "message");
    if (!YAJL_IS_OBJECT(body))
        return nullptr;
    yajl_val const name = Json::FindMember(body, "name");
    if (!YAJL_IS_STRING(name))
        return nullptr;
    std::unique_ptr<IMessage> message = factory.CreateMessageForName(name->u.string);
    if (!message)
        return nullptr;
    if (IMessageParameterSet const* parameters = message->GetMessageParameterSet())
        Json::ParseObject(*parameters, Json::FindMember(body, "parameters"));
    return message;
}

} // namespace TrevSDK::IPC
