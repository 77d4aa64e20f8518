#pragma once
// Messages as one line of JSON text and back.

#include "ipc/MessageFactory.h"

#include <memory>
#include <string>

namespace TrevSDK::IPC
{

class IMessageSerializer
{
public:
    /// The message as {"message":{"name":...,"parameters":{...}}} without white space; "parameters" only
    /// when the message has at least one parameter, in ascending key order.
    virtual std::string ToJson(IMessage const& message) const = 0;
    /// A new message made by `factory` from `text` and filled from its parameters (missing or mistyped
    /// values keep their defaults), or null when the text is not JSON, nests deeper than
    /// MaxJsonDepth, has no "message" object with a string "name", or names a message the factory does
    /// not know.
    virtual std::unique_ptr<IMessage> FromJson(std::string const& text, IMessageFactory const& factory) const = 0;
    virtual ~IMessageSerializer() = default;

    /// The deepest nesting of arrays and objects FromJson parses; deeper text is refused before any tree
    /// is built. The catalogue nests six levels at most.
    static constexpr int MaxJsonDepth = 64;
};

/// Stateless: the send and receive threads of a channel share one.
class MessageSerializer final : public IMessageSerializer
{
public:
    std::string ToJson(IMessage const& message) const override;
    /// ToJson appended to `text`.
    void AppendJson(std::string& text, IMessage const& message) const;
    std::unique_ptr<IMessage> FromJson(std::string const& text, IMessageFactory const& factory) const override;
};

} // namespace TrevSDK::IPC
