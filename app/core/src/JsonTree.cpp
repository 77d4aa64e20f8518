/*
 * Wraps yajl's parse tree in small values that pair a node with shared ownership of its whole
 * document. Parse creates the root, and the member and array lookups hand out further nodes
 * holding the same document. A missing node or one of another type yields an empty tree, an empty
 * string, zero or no array instead of an exception, so lookups can be chained.
 */
#include "app/core/JsonTree.h"

#include <yajl/yajl_tree.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
yajl_val Node(void const* node)
{
    return static_cast<yajl_val>(const_cast<void*>(node));
}
} // namespace

JsonTree JsonTree::Parse(std::string const& text)
{
    char error[1024] = {};
    yajl_val const root = yajl_tree_parse(text.c_str(), error, sizeof error);
    if (root == nullptr)
        throw std::runtime_error(std::string("malformed JSON: ") + error);
    // The tree is freed as a whole from its root, once the last JsonTree sharing it is gone;
    // single nodes are never freed.
    std::shared_ptr<void const> document(root, [](void const* node) { yajl_tree_free(Node(node)); });
    return JsonTree(std::move(document), root);
}

bool JsonTree::IsObject() const
{
    return _node != nullptr && YAJL_IS_OBJECT(Node(_node));
}

bool JsonTree::IsString() const
{
    return _node != nullptr && YAJL_IS_STRING(Node(_node));
}

bool JsonTree::IsNumber() const
{
    return _node != nullptr && YAJL_IS_NUMBER(Node(_node));
}

bool JsonTree::IsTrue() const
{
    return _node != nullptr && YAJL_IS_TRUE(Node(_node));
}

bool JsonTree::IsFalse() const
{
    return _node != nullptr && YAJL_IS_FALSE(Node(_node));
}

bool JsonTree::IsArray() const
{
    return _node != nullptr && YAJL_IS_ARRAY(Node(_node));
}

bool JsonTree::GetObjectArray(std::function<void(JsonTree const&)> const& function) const
{
    if (!IsArray())
        return false;
    auto const& array = Node(_node)->u.array;
    for (std::size_t i = 0; i < array.len; ++i)
        function(JsonTree(_document, array.values[i]));
    // True for an empty array too, although the function was never called.
    return true;
}

JsonTree JsonTree::GetMember(std::string const& name) const
{
    if (!IsObject())
        return JsonTree();
    auto const& object = Node(_node)->u.object;
    // With duplicate keys the first one wins.
    for (std::size_t i = 0; i < object.len; ++i)
        if (name == object.keys[i])
            return JsonTree(_document, object.values[i]);
    return JsonTree();
}

std::string JsonTree::GetString() const
{
    return IsString() ? std::string(YAJL_GET_STRING(Node(_node))) : std::string();
}

long long JsonTree::GetInteger() const
{
    if (!IsNumber())
        return 0;
    yajl_val const node = Node(_node);
    if (YAJL_IS_INTEGER(node))
        return YAJL_GET_INTEGER(node);
    if (!YAJL_IS_DOUBLE(node))
        return 0; // a number beyond both integer and double range
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    double const value = std::trunc(YAJL_GET_DOUBLE(node));
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<long long>::min()))
        return std::numeric_limits<long long>::min();
    // The largest long long rounds up to 2^63 as a double, which no longer fits. The test
    // therefore includes equality, as converting an out-of-range double is undefined.
    if (value >= static_cast<double>(std::numeric_limits<long long>::max()))
        return std::numeric_limits<long long>::max();
    return static_cast<long long>(value);
}

std::optional<std::vector<char const*>> JsonTree::GetStringArray() const
{
    if (_node == nullptr || !YAJL_IS_ARRAY(Node(_node)))
        return std::nullopt;
    auto const& array = Node(_node)->u.array;
    std::vector<char const*> result;
    result.reserve(array.len);
    // Other elements become null so that positions still match: ["a", 1] gives "a" and null. The
    // pointers belong to the document and are valid only while some JsonTree of it lives.
    for (std::size_t i = 0; i < array.len; ++i)
        result.push_back(YAJL_IS_STRING(array.values[i]) ? YAJL_GET_STRING(array.values[i]) : nullptr);
    return result;
}
