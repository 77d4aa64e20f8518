#pragma once
// Shared helpers of the profile library's tests: the shipped description and
// small documents built in code.

#include "quillmark/profiles/MetaParameters.h"
#include "quillmark/profiles/Preferences.h"
#include "quillmark/profiles/ProfileDatabase.h"

#include "testsupport/Command.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ProfileTest
{

inline std::vector<unsigned char> Bytes(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

/// The shipped description, read once per test binary.
inline MetaParameters::Database const& ShippedMeta()
{
    static std::unique_ptr<MetaParameters::Database> const meta =
        MetaParameters::ParseDatabase(ReadXmlFromResource(":/resources/xml/profiles_meta.xml"));
    return *meta;
}

/// A description from the text of its "Quillmark" section (and an optional dictionary).
inline std::unique_ptr<MetaParameters::Database> Meta(std::string const& groups,
                                                      std::string const& dictionary = "")
{
    return MetaParameters::ParseDatabase(Bytes("<Root><Quillmark>" + groups +
                                               "</Quillmark><ResourceDictionary>" + dictionary +
                                               "</ResourceDictionary></Root>"));
}

/// Runs python3 with a script; its output, status 0 expected by the caller.
inline TrevTest::CommandResult Python(std::string const& script, std::string const& args = "")
{
    std::string const path = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(path, script);
    return TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + path + " " + args);
}

template <class T> T const& As(ProfileParameters::IEntry const& entry)
{
    auto const* typed = dynamic_cast<T const*>(&entry);
    if (!typed)
        throw std::runtime_error("entry " + entry.GetName() + " has another kind");
    return *typed;
}

/// The first entry named `name` in `composite` (null when none).
inline ProfileParameters::IEntry* Find(ProfileParameters::Composite const& composite, std::string const& name)
{
    for (auto const& entry : composite.m_entries)
        if (entry->GetName() == name)
            return entry.get();
    return nullptr;
}

/// The leaf at a path of names below `composite` ("Hopping/Enabled").
inline ProfileParameters::Leaf& LeafAt(ProfileParameters::Composite const& composite, std::string const& path)
{
    ProfileParameters::Composite const* at = &composite;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t const slash = path.find('/', start);
        auto* entry =
            Find(*at, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (!entry)
            throw std::runtime_error("no entry " + path);
        if (slash == std::string::npos)
            return const_cast<ProfileParameters::Leaf&>(As<ProfileParameters::Leaf>(*entry));
        at = &As<ProfileParameters::Composite>(*entry);
        start = slash + 1;
    }
}

} // namespace ProfileTest
