#pragma once
// Reading the online model service's replies. Every function takes the reply's bytes as they arrived; the
// JSON text ends at the first zero byte. Missing or mistyped keys read as absent; nothing here throws.

#include "app/core/JsonTree.h"
#include "app/onlinemodels/IModelHarbor.h"

#include <optional>
#include <string>
#include <vector>

namespace ModelHarbor::Replies
{

using Bytes = std::vector<unsigned char>;

/// The document of `bytes`, or nothing when they hold no JSON document (an empty body included).
std::optional<JsonTree> ParseBody(Bytes const& bytes);

struct TokenReply
{
    /// Set when "access_token" is a string and "expires_in" a number.
    std::optional<std::string> accessToken;
    /// The service's refusal text ("error_description"), when there is no token.
    std::optional<std::string> error;
};
TokenReply ParseToken(Bytes const& bytes);

/// The state of `operation`: its member's "state" when the root has that member, else the root's. 2 is
/// done, 0, 1 or no numeric state pending, any other number, or a failed request, failed.
EStatus ParseStatus(Bytes const& bytes, bool success, std::string const& operation);

/// "description" when it is a string.
std::optional<std::string> ParseDescription(Bytes const& bytes);
/// "downloadModelUrl" when it is a string.
std::optional<std::string> ParseDownloadAddress(Bytes const& bytes);
/// One model with the numeric "modelId", else none.
ModelList ParseUpload(Bytes const& bytes);
/// The account data when "id" is a string (other fields empty when not strings), else nothing.
std::optional<UserInfo> ParseUser(Bytes const& bytes);
/// The models of "searchResult"; a model is owned when its "authorId" equals `user`'s identifier.
ModelList ParseSearch(Bytes const& bytes, UserInfo const& user);
/// The models of a root array.
ModelList ParseModelList(Bytes const& bytes);
/// The models that pass `filter`, in order (any other value than the three keeps all).
ModelList Filter(ModelList const& models, ESearchFilter filter);

} // namespace ModelHarbor::Replies
