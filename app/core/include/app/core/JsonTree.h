#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A read-only view of one node of a parsed JSON document. Views share the
/// document; a view of an absent member is invalid and answers every question
/// with false, 0 or the empty string.
class JsonTree
{
public:
    /// An invalid view.
    JsonTree() = default;
    /// The root of `text`; throws std::runtime_error naming the fault when the
    /// text is no JSON document.
    static JsonTree Parse(std::string const& text);

    bool IsValid() const { return _node != nullptr; }
    bool IsObject() const;
    bool IsString() const;
    bool IsNumber() const;
    /// The literal true.
    bool IsTrue() const;
    /// The literal false.
    bool IsFalse() const;
    bool IsArray() const;

    /// For an array: calls `function` once per element in order, with a view of
    /// the element, and returns true (also for an empty array). False, and no
    /// call, for anything but an array.
    bool GetObjectArray(std::function<void(JsonTree const&)> const& function) const;
    /// The same for the member `key` of this node (any kind); false when it is absent.
    bool GetObjectArray(std::function<void(JsonTree const&)> const& function, std::string const& key) const
    {
        JsonTree const member = GetMember(key);
        return member.IsValid() && member.GetObjectArray(function);
    }

    /// The member `name` of an object (invalid when absent or not an object).
    JsonTree GetMember(std::string const& name) const;
    /// For an array: one entry per element in order, the text of a string
    /// element and null for any other; nothing for anything but an array. The
    /// texts live as long as the document.
    std::optional<std::vector<char const*>> GetStringArray() const;
    /// A string's text; empty for anything else.
    std::string GetString() const;
    /// A number's integer value (a fraction is cut off toward zero; values
    /// beyond long long are clamped); 0 for anything else.
    long long GetInteger() const;

private:
    JsonTree(std::shared_ptr<void const> document, void const* node)
        : _document(std::move(document)), _node(node)
    {
    }

    std::shared_ptr<void const> _document;
    void const* _node = nullptr;
};
