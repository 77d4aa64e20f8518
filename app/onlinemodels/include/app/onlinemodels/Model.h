#pragma once

#include <cstdint>
#include <string>

namespace ModelHarbor
{

/// One model of the online model service. Texts are UTF-8.
struct Model
{
    std::int64_t id = 0;
    std::string title;
    std::string previewImageUrl;
    /// For favourites and uploads filled by a second request.
    std::string description;
    /// The signed-in user has collected the model.
    bool favorite = false;
    /// The model belongs to the signed-in user.
    bool owned = false;
    std::string authorFirstName;
    std::string authorLastName;

    /// The key of list rows.
    std::uint64_t GetID() const { return static_cast<std::uint64_t>(id); }
};

/// A user's account data; all empty means no user.
struct UserInfo
{
    std::string id;
    std::string firstName;
    std::string lastName;
    std::string avatarUrl;
    std::string email;

    bool operator==(UserInfo const&) const = default;
};

} // namespace ModelHarbor
