#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The names of the open elements, innermost last. A document opens and closes elements by the
/// million with a handful of distinct names: each level keeps its string, and with it the storage,
/// from one element to the next, so that opening an element copies its name into storage it mostly
/// has already and closing one frees nothing.
class XMLNameStack
{
public:
    void Push(char const* name)
    {
        if (_size == _names.size())
            _names.emplace_back();
        // Into the storage the level's string has, which is mostly large enough: a resize and a
        // copy instead of the general replace path of assign.
        std::string& slot = _names[_size];
        std::size_t const n = std::char_traits<char>::length(name);
        slot.resize(n);
        std::char_traits<char>::copy(slot.data(), name, n);
        ++_size;
    }
    void Pop()
    {
        if (_size > 0)
            --_size;
    }
    void Clear() { _size = 0; }

    bool empty() const { return _size == 0; }
    std::size_t size() const { return _size; }
    /// The innermost open element's name; the stack must not be empty.
    std::string const& back() const { return _names[_size - 1]; }
    /// The name `index` levels in from the outermost element.
    std::string const& operator[](std::size_t index) const { return _names[index]; }

private:
    std::vector<std::string> _names;
    std::size_t _size = 0;
};
