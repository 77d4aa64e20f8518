#pragma once

// A command as the fake printer records it from a binary packet. Free of GoogleTest, so that the
// program's scenarios can use it as well as the tests.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace PrinterTest
{

/// `command` as tools/fake_printer.py describes the packet the binary writer makes of it: M and G, then the
/// float letters (X Y Z E F I J R D C H A B K L O) in the shortest form of their float ("X5.0" is "X5"),
/// then T, S and P as integers. Text commands (M117) are not covered.
inline std::string AsDecoded(std::string const& command)
{
    static std::string const order = "MGXYZEFIJRDCHABKLOTSP";
    std::string words[sizeof "MGXYZEFIJRDCHABKLOTSP"];
    std::istringstream in(command.substr(0, command.find(';')));
    for (std::string word; in >> word;)
    {
        std::size_t const slot = order.find(word[0]);
        if (slot == std::string::npos)
            continue;
        std::string const value = word.substr(1);
        char text[64];
        if (std::string("MGTSP").find(word[0]) != std::string::npos)
            std::snprintf(text, sizeof text, "%c%ld", word[0], std::strtol(value.c_str(), nullptr, 10));
        else
            std::snprintf(text, sizeof text, "%c%g", word[0], static_cast<double>(std::strtof(value.c_str(), nullptr)));
        words[slot] = text;
    }
    std::string out;
    for (auto const& w : words)
        if (!w.empty())
            out += (out.empty() ? "" : " ") + w;
    return out;
}

} // namespace PrinterTest
