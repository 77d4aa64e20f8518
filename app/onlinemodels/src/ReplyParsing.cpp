/*
 * Turns reply bytes into the values the client hands on, without throwing for a body that is not
 * JSON. Each parser first goes through ParseBody and then reads members by name and kind, so a
 * missing member or one of another kind leaves the default in place. Parsers that return lists
 * give an empty one for an unreadable body, the others an empty optional or an empty result.
 * ParseStatus is the exception: it also weighs whether the request succeeded, and takes an
 * unreadable body as still pending.
 */
#include "app/onlinemodels/ReplyParsing.h"

#include "common/string/StringConversion.h"

#include <algorithm>
#include <exception>

namespace ModelHarbor::Replies
{
namespace
{

// Gives nothing for a missing member or one that is no string, so callers can tell that apart from
// a text that is present but empty. The text is converted from UTF-8 to the application's own
// encoding.
std::optional<std::string> Text(JsonTree const& node, char const* key)
{
    JsonTree const member = node.GetMember(key);
    if (!member.IsString())
        return std::nullopt;
    return StringConversion::ConvertUTF8ToTrevString(member.GetString());
}

// Overwrites the field only if the text is there, so a partial reply keeps the defaults.
void ReadText(JsonTree const& node, char const* key, std::string& field)
{
    if (auto text = Text(node, key))
        field = std::move(*text);
}

// Accepts the two JSON booleans alone; a number, a string such as "true" or a missing member
// leaves the flag as it was.
void ReadFlag(JsonTree const& node, char const* key, bool& field)
{
    JsonTree const member = node.GetMember(key);
    if (member.IsTrue())
        field = true;
    else if (member.IsFalse())
        field = false;
}

void ReadId(JsonTree const& node, Model& model)
{
    JsonTree const member = node.GetMember("modelId");
    if (member.IsNumber())
        model.id = member.GetInteger();
}

} // namespace

// Reads up to the first zero byte, or to the end if there is none: the bytes '{', '}', 0, 'x' are
// parsed as "{}". A parse error becomes an empty optional, the one form of failure the parsers
// have to check.
std::optional<JsonTree> ParseBody(Bytes const& bytes)
{
    auto const end = std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
    std::string const text(bytes.begin(), end);
    try
    {
        return JsonTree::Parse(text);
    }
    catch (std::exception const&)
    {
        return std::nullopt;
    }
}

TokenReply ParseToken(Bytes const& bytes)
{
    TokenReply reply;
    auto const root = ParseBody(bytes);
    if (!root)
        return reply;
    auto token = Text(*root, "access_token");
    // A token counts only together with a numeric "expires_in". With "expires_in":"86400", a
    // string, the token is dropped and the error text is looked up instead; that may be missing
    // too, leaving both fields empty.
    if (token && root->GetMember("expires_in").IsNumber())
        reply.accessToken = std::move(token);
    else
        reply.error = Text(*root, "error_description");
    return reply;
}

// A failed request is final, while a successful one with an unreadable body or no numeric state is
// Pending, so that a poll asks again instead of giving up.
EStatus ParseStatus(Bytes const& bytes, bool success, std::string const& operation)
{
    if (!success)
        return EStatus::Failed;
    auto const root = ParseBody(bytes);
    if (!root)
        return EStatus::Pending;
    JsonTree node = *root;
    // The state may sit under the operation's name or directly in the root. For "verify",
    // {"verify":{"state":2},"state":0} reads the inner 2 and gives Done; without the "verify"
    // member the root's 0 gives Pending.
    JsonTree const member = root->GetMember(StringConversion::ConvertNativeToUTF8(operation));
    if (member.IsValid())
        node = member;
    JsonTree const state = node.GetMember("state");
    if (!state.IsNumber())
        return EStatus::Pending;
    long long const value = state.GetInteger();
    if (value == 2)
        return EStatus::Done;
    // 2 was handled above, 0 and 1 mean still running, and any other number, such as 3 or -1, is a
    // failure.
    return value == 0 || value == 1 ? EStatus::Pending : EStatus::Failed;
}

std::optional<std::string> ParseDescription(Bytes const& bytes)
{
    auto const root = ParseBody(bytes);
    return root ? Text(*root, "description") : std::nullopt;
}

std::optional<std::string> ParseDownloadAddress(Bytes const& bytes)
{
    auto const root = ParseBody(bytes);
    return root ? Text(*root, "downloadModelUrl") : std::nullopt;
}

// Returns one model or none. The empty list is how a caller learns that the reply named no numeric
// "modelId", so no model with a default id is made up here.
ModelList ParseUpload(Bytes const& bytes)
{
    ModelList list;
    auto const root = ParseBody(bytes);
    if (root && root->GetMember("modelId").IsNumber())
    {
        auto model = std::make_shared<Model>();
        ReadId(*root, *model);
        list.push_back(std::move(model));
    }
    return list;
}

std::optional<UserInfo> ParseUser(Bytes const& bytes)
{
    auto const root = ParseBody(bytes);
    if (!root)
        return std::nullopt;
    // The id is the one required member; without it there is no user, whatever else the reply
    // holds.
    auto id = Text(*root, "id");
    if (!id)
        return std::nullopt;
    UserInfo user;
    user.id = std::move(*id);
    ReadText(*root, "firstName", user.firstName);
    ReadText(*root, "lastName", user.lastName);
    ReadText(*root, "avatarUrl", user.avatarUrl);
    ReadText(*root, "email", user.email);
    return user;
}

// Search replies name the members differently from the model lists: the title comes from "name"
// and the preview from "sourceLink". Ownership is not sent as a flag but worked out by comparing
// the author's id with the given user's, so that user must be known beforehand.
ModelList ParseSearch(Bytes const& bytes, UserInfo const& user)
{
    ModelList list;
    auto const root = ParseBody(bytes);
    if (!root)
        return list;
    root->GetObjectArray(
        [&](JsonTree const& element) {
            auto model = std::make_shared<Model>();
            ReadId(element, *model);
            ReadText(element, "name", model->title);
            ReadText(element, "sourceLink", model->previewImageUrl);
            ReadText(element, "description", model->description);
            ReadFlag(element, "isCollectedByCurrentUser", model->favorite);
            if (auto author = Text(element, "authorId"))
                model->owned = *author == user.id;
            ReadText(element, "authorFirstName", model->authorFirstName);
            ReadText(element, "authorLastName", model->authorLastName);
            list.push_back(std::move(model));
        },
        "searchResult");
    return list;
}

// Here the array is the root itself. An element without usable members still adds a model with
// default values, so the size of the list follows the array and not the number of readable models.
ModelList ParseModelList(Bytes const& bytes)
{
    ModelList list;
    auto const root = ParseBody(bytes);
    if (!root)
        return list;
    root->GetObjectArray([&](JsonTree const& element) {
        auto model = std::make_shared<Model>();
        ReadId(element, *model);
        ReadText(element, "title", model->title);
        ReadText(element, "previewImageUrl", model->previewImageUrl);
        ReadFlag(element, "isCollectedByCurrentUser", model->favorite);
        ReadFlag(element, "isUserModelOwner", model->owned);
        ReadText(element, "authorFirstName", model->authorFirstName);
        ReadText(element, "authorLastName", model->authorLastName);
        list.push_back(std::move(model));
    });
    return list;
}

// Keeps the order and shares the model objects with the input, so a later change to a kept model
// shows in both lists. A filter other than Favorite or Uploads keeps everything.
ModelList Filter(ModelList const& models, ESearchFilter filter)
{
    ModelList kept;
    for (auto const& model : models)
    {
        bool const keep = filter == ESearchFilter::Favorite ? model->favorite
                          : filter == ESearchFilter::Uploads ? model->owned
                                                             : true;
        if (keep)
            kept.push_back(model);
    }
    return kept;
}

} // namespace ModelHarbor::Replies
