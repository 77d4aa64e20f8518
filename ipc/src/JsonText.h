#pragma once
// The JSON pieces shared by the serializer and the parameter kinds: writing strings and parameter
// objects by hand, reading parameter objects from a parsed tree, and the nesting check done before
// parsing.

#include "ipc/IMessage.h"

#include <yajl/yajl_tree.h>

#include <string>
#include <string_view>

namespace TrevSDK::IPC::Json
{

/// Appends `bytes` as a JSON string: quotation mark and backslash escaped with a backslash, every byte
/// below 0x20 as \u00xx, every other byte (UTF-8 included) unchanged.
void AppendString(std::string& text, std::string_view bytes);

/// Appends {"key":value,...} for the parameters of `set` in ascending key order.
void AppendObject(std::string& text, IMessageParameterSet const& set);

/// Gives each parameter of `set` the member of `object` under its key (the first one when the key is
/// repeated), or null when `object` is not an object or lacks the key.
void ParseObject(IMessageParameterSet const& set, yajl_val object);

/// The member of `object` under `key` (exact bytes, first occurrence), or null.
yajl_val FindMember(yajl_val object, std::string const& key);

/// False when `text` cannot go to the tree parser: arrays and objects nest deeper than `depth` levels,
/// or it holds a NUL byte or a comment (which the parser would accept, though JSON has none, and which
/// could hide nesting from this scan).
bool FitsParser(std::string_view text, int depth);

} // namespace TrevSDK::IPC::Json
