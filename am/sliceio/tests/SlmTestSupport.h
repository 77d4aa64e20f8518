#pragma once

#include "MttTestSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIO_slm.h"

#include <cstdio>
#include <string>
#include <vector>

// Writers and byte readers of the SLM layer-file tests.
namespace SlmTest
{
using namespace MttTest;

// A source as MttTest::Source gives it, with a slice thickness (the top layer divides by it).
inline std::unique_ptr<M2DSliceStack> SlmSource(long id, int kind, std::vector<long> const& styles,
                                                std::string const& name = "part", long thickness = 100)
{
    auto stack = MttTest::Source(id, kind, styles, name);
    stack->SetSliceThickness(thickness);
    return stack;
}

// Writes the stacks with a writer for code 47 or 48 holding the texts.
inline bool Write(std::vector<M2DSliceStack const*> const& stacks, std::string const& path,
                  unsigned short code = 47, M2DSliceIO_slm::HeaderTexts const& texts = {},
                  std::string* error = nullptr)
{
    auto* slm = new M2DSliceIO_slm(code == 48);
    slm->SetFileType(code);
    slm->SetHeaderTexts(texts);
    auto format = boost::shared_ptr<I2DSliceIO>(slm);
    M2DSliceContainerIO io(format);
    std::vector<ISource2DSlices const*> sources(stacks.begin(), stacks.end());
    bool const ok = io.WriteContainers(sources, path, 10000, 1, nullptr);
    if (error != nullptr)
        *error = format->GetLastError();
    return ok;
}

// The UTF-16LE text of a section's content up to its zero unit; units outside ASCII as \uXXXX.
inline std::string Utf16At(std::string const& bytes, std::size_t at, std::size_t end,
                           std::size_t* next = nullptr)
{
    std::string out;
    std::size_t i = at;
    for (; i + 1 < end; i += 2)
    {
        unsigned const unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == 0)
        {
            i += 2;
            break;
        }
        if (unit < 0x80)
            out.push_back(char(unit));
        else
        {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
            out += buffer;
        }
    }
    if (next != nullptr)
        *next = i;
    return out;
}

inline std::string Utf16Of(std::string const& bytes, ParsedSection const& s)
{
    return Utf16At(bytes, s.content, s.content + std::size_t(s.size));
}

// The build style IDs of a model item.
inline std::vector<long long> StyleIdsOf(std::string const& bytes, ParsedSection const& model)
{
    std::vector<long long> ids;
    for (ParsedSection const& style : ChildrenWithId(bytes, model, 13))
        ids.push_back(NumberOf(bytes, ChildrenWithId(bytes, style, 14).at(0)));
    return ids;
}

// A generating-parameters item as text: a group "name{member,member}", a value "name=value" (with "|third"
// when the third text is not empty). Sizes that do not add up show as "!".
inline std::string TreeOf(std::string const& bytes, ParsedSection const& s)
{
    std::size_t const end = s.content + std::size_t(s.size);
    if (s.id == 43)
    {
        std::size_t at = s.content;
        std::string const name = Utf16At(bytes, at, end, &at);
        std::string const value = Utf16At(bytes, at, end, &at);
        std::string const third = Utf16At(bytes, at, end, &at);
        return name + "=" + value + (third.empty() ? "" : "|" + third) + (at == end && s.forced ? "" : "!");
    }
    auto const items = Children(bytes, s);
    if (items.empty() || items[0].id != 42 || !s.forced)
        return "!";
    std::string out = Utf16Of(bytes, items[0]) + "{";
    for (std::size_t i = 1; i < items.size(); ++i)
        out += (i > 1 ? "," : "") + TreeOf(bytes, items[i]);
    return out + "}";
}
} // namespace SlmTest

namespace SlmTest
{
// Reads a file with the format of the code; null with the reader's reason when the read failed.
inline std::unique_ptr<M2DSliceStack> ReadSlm(unsigned short code, std::string const& path,
                                              std::string& error)
{
    M2DSliceContainerIO io(code);
    auto stack = NewStack();
    if (!io.ReadContainer(*stack, path, true))
    {
        error = io.format ? io.format->GetLastError() : "no format";
        return nullptr;
    }
    return stack;
}
} // namespace SlmTest
