#pragma once
// What the commands and the file operations of the online model service share.

#include "app/core/JsonTree.h"

#include <optional>
#include <string>

class ApplicationContext;

namespace ModelHarbor::Commands
{

/// The text parameter `key`, converted, when it is a string.
std::optional<std::string> Text(JsonTree const& parameters, char const* key);
/// The number parameter `key` as an integer, when it is a number.
std::optional<long long> Number(JsonTree const& parameters, char const* key);
/// Logs the refusal of a command whose parameters are missing or mistyped.
void RefuseParameters(ApplicationContext& context);
/// Asks for the user's uploads and adds each, with its description, to the uploads list.
void FetchUploads(ApplicationContext& context);

} // namespace ModelHarbor::Commands
