#pragma once
// The texts the online model service client sends besides its form fields.

#include "app/onlinemodels/IModelHarbor.h"

#include <cstdint>
#include <string>

namespace ModelHarbor::Requests
{

/// `text` as the contents of a JSON string: double quote, backslash and control characters escaped.
std::string JsonEscape(std::string const& text);
/// `text` (UTF-8) percent-encoded as a form value: letters, digits and "-._~" stay, a space is "+".
std::string PercentEncode(std::string const& text);
/// The upload's one-line object: description, licenseTypeId, measurementUnit, tags (each followed by a
/// comma), title, visibilityMode 1; keys unquoted.
std::string UploadBody(UploadParameters const& parameters);
/// "{modelId:<id>, userTimezoneOffset:0}".
std::string RepairBody(std::int32_t modelId);
/// "?pageNumber=<page>&pageSize=<size>1437657815752&sortBy=<word>" (word empty for an unknown order).
std::string ModelsQuery(std::uint64_t page, std::uint64_t pageSize, ESortBy sortBy);

} // namespace ModelHarbor::Requests
