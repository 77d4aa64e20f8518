#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The attributes of one element, ordered by name. Elements come by the million in large
/// documents and carry a handful of attributes each: the pairs live in one array whose strings
/// keep their storage from element to element, and a name is found by a scan.
class XMLAttributeList
{
public:
    /// Replaces the attributes with a null-terminated name/value array; false when a name
    /// occurred twice (the first value stays).
    bool Set(char const** pairs)
    {
        _size = 0;
        bool unique = true;
        for (std::size_t i = 0; pairs != nullptr && pairs[i] != nullptr && pairs[i + 1] != nullptr; i += 2)
            unique = _Insert(pairs[i], pairs[i + 1]) && unique;
        return unique;
    }

    void Clear() { _size = 0; }
    bool Empty() const { return _size == 0; }
    std::size_t Size() const { return _size; }

    /// The value of attribute `name`, or null.
    std::string const* Find(std::string_view name) const
    {
        for (std::size_t i = 0; i < _size; ++i)
            if (_Same(_pairs[i].first, name))
                return &_pairs[i].second;
        return nullptr;
    }

    using Pair = std::pair<std::string, std::string>;
    Pair const* begin() const { return _pairs.data(); }
    Pair const* end() const { return _pairs.data() + _size; }

    std::map<std::string, std::string> ToMap() const { return {begin(), end()}; }

private:
    // Inserts in name order; false (nothing changed) for a name already there.
    bool _Insert(char const* name, char const* value)
    {
        std::string_view const key(name);
        std::size_t at = _size;
        while (at > 0 && _Before(key, _pairs[at - 1].first))
            --at;
        if (at > 0 && _Same(key, _pairs[at - 1].first))
            return false;
        if (_size == _pairs.size())
            _pairs.emplace_back();
        // The slot past the end moves to `at`; its strings' storage is reused.
        for (std::size_t i = _size; i > at; --i)
            std::swap(_pairs[i], _pairs[i - 1]);
        // Elements of one kind repeat their names: a slot mostly holds its name already.
        if (!_Same(_pairs[at].first, key))
            _pairs[at].first.assign(key);
        _Copy(_pairs[at].second, value);
        ++_size;
        return true;
    }

    // Attribute names are a few letters: compared in place, which beats a call of memcmp each.
    static bool _Same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // Whether `a` sorts before `b` (bytes compared unsigned, as std::string_view's order does).
    static bool _Before(std::string_view a, std::string_view b)
    {
        std::size_t const n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }

    // Makes `to` the text `from`, in the storage `to` has when it is large enough.
    static void _Copy(std::string& to, char const* from)
    {
        std::size_t const n = std::char_traits<char>::length(from);
        to.resize(n);
        std::char_traits<char>::copy(to.data(), from, n);
    }

    std::vector<Pair> _pairs;
    std::size_t _size = 0;
};
