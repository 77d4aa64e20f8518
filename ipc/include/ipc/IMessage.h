#pragma once
// The interfaces every message, parameter and parameter set of the channel implements.

#include <cstddef>
#include <string>

// One node of the JSON library's parsed document tree; the library's own header is only needed by the
// sources that read values, so callers of this header do not see it.
struct yajl_val_s;
typedef struct yajl_val_s* yajl_val;

namespace TrevSDK::IPC
{

/// One named value of a message, bound to a member of its owner.
class IMessageParameter
{
public:
    /// The parameter's JSON key.
    virtual std::string const& GetName() const = 0;
    /// The JSON text of the bound member's current value (no white space).
    virtual std::string GetValueAsString() const
    {
        std::string text;
        AppendValue(text);
        return text;
    }
    virtual ~IMessageParameter() = default;
    /// Appends the JSON text of the current value to `text`; GetValueAsString without the copy.
    virtual void AppendValue(std::string& text) const = 0;
};

/// A parameter that can also take its value from a parsed JSON node.
class IMessageParameterBaseType : public IMessageParameter
{
public:
    /// Takes `node` (may be null) into the bound member. Returns false, changing nothing, when the node is
    /// missing or of a JSON type this parameter does not accept.
    virtual bool ParseYajlValue(yajl_val node) = 0;
};

/// The parameters of a message or child object, walked in ascending key order (byte order).
class IMessageParameterSet
{
public:
    virtual std::size_t GetNumberOfParameters() const = 0;
    /// The parameter with the index-th smallest key; 0 <= index < GetNumberOfParameters().
    virtual IMessageParameter* GetParameterAtIndex(std::size_t index) const = 0;
    virtual ~IMessageParameterSet() = default;
};

/// A message: a dotted name and, unless it carries nothing else, a parameter set.
class IMessage
{
public:
    /// The message's name on the wire, such as "Printer.State.Response".
    virtual std::string GetName() const = 0;
    /// The message's parameters, or null when the message has none. Owned by the message.
    virtual IMessageParameterSet* GetMessageParameterSet() const = 0;
    virtual ~IMessage() = default;
};

} // namespace TrevSDK::IPC
