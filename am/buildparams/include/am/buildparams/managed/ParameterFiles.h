#pragma once

#include "am/buildparams/managed/ParameterTree.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ManagedBPParameters
{

/// Writes the layout's description (meta file). False when the file cannot be written.
bool WriteFile(ParameterLayout const& layout, std::string const& path);
/// Parses a meta file; nothing is taken from it. False when the file cannot be parsed.
bool ReadFile(ParameterLayout& layout, std::string const& path);

/// Writes the database's values. False, with the earlier file kept, when the file cannot be written.
bool WriteFile(ParameterDatabase const& database, std::string const& path);
/// Reads values into a freshly formatted database. False, with the database unchanged, when the file
/// cannot be read or its content does not fit the tree.
bool ReadFile(ParameterDatabase& database, std::string const& path);

struct ParameterFileValidityOptions
{
    explicit ParameterFileValidityOptions(std::uint64_t levelLimit) : m_levelLimit(levelLimit) {}
    std::uint64_t m_levelLimit;
};

struct ParameterFileValidityResult
{
    bool m_valid = true;
    std::vector<std::string> m_messages;
};

struct ParameterFileValidity
{
    explicit ParameterFileValidity(std::uint64_t levelLimit) : m_levelLimit(levelLimit) {}
    std::uint64_t m_levelLimit;
    ParameterFileValidityResult m_result;
    /// Set when the tree raised while reading: the elements left open are not checked any more.
    bool m_aborted = false;

    void Report(std::string message)
    {
        m_result.m_valid = false;
        m_result.m_messages.push_back(std::move(message));
    }
};

bool IsValidParameterFile(ParameterLayout const& layout, std::string const& path,
                          ParameterFileValidityOptions const& options, ParameterFileValidityResult* result);

class ParameterLayoutIOMetaFileWrite : public ISAXPersistHelper
{
public:
    explicit ParameterLayoutIOMetaFileWrite(ParameterLayout const* layout) : m_layout(layout) {}
    bool Write(MSAXWriter& writer) const override;

    static bool _WriteItem(LayoutNode const& node, MSAXWriter& writer);
    static bool _WriteType(LayoutNode const& node, MSAXWriter& writer);
    static bool _WriteContainerInfo(LayoutNode const& node, MSAXWriter& writer);

private:
    ParameterLayout const* m_layout;
};

class ParameterLayoutIOMetaFileRead : public ISAXPersistHelper
{
public:
    explicit ParameterLayoutIOMetaFileRead(ParameterLayout* layout) : m_layout(layout) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    ParameterLayout* GetLayout() const { return m_layout; }

private:
    ParameterLayout* m_layout;
};

class ParameterNodeWrite : public ISAXPersistHelper
{
public:
    explicit ParameterNodeWrite(ParameterNode const& node) : m_node(node) {}
    bool Write(MSAXWriter& writer) const override;

private:
    ParameterNode m_node;
};

class ParameterNodeRead : public ISAXPersistHelper
{
public:
    explicit ParameterNodeRead(ParameterNode const& node);
    ParameterNodeRead(ParameterNode const& node, std::shared_ptr<ParameterFileValidity> validity);
    ~ParameterNodeRead() override;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The mandatory-children check of this element; runs once.
    void _EndElement();

private:
    bool _HandleTag(std::string const& tag, MSAXReader& reader);
    bool _ReadValue(ParameterNode& value, MSAXReader& reader);
    void _Report(std::string message);

    ParameterNode m_node;
    std::shared_ptr<ParameterFileValidity> m_validity;
    std::set<LayoutNode const*> m_found;
    bool m_ended = false;
};

ParameterNodeRead* _CreateSaxHandlerForReading(ParameterDatabase& database);
ParameterNodeWrite* _CreateSaxHandlerForWriting(ParameterDatabase const& database);

} // namespace ManagedBPParameters
