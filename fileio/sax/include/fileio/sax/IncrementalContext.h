#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <map>
#include <string>

namespace TrevSAX::Incremental
{

/// The reference tables of files already read, by file path, for saving them
/// again incrementally. The objects are not owned.
class IIncrementalContext
{
public:
    virtual ~IIncrementalContext() = default;
    /// Fills `out` with the table of `path`; false (out unchanged) when unknown.
    virtual bool GetReferences(std::map<unsigned int, ISAXReference*>& out, std::string const& path) = 0;
    /// Stores (replaces) the table of `path`.
    virtual void SetReferences(std::string const& path,
                               std::map<unsigned int, ISAXReference*> const& references) = 0;
};

class IncrementalContext : public IIncrementalContext
{
public:
    bool GetReferences(std::map<unsigned int, ISAXReference*>& out, std::string const& path) override
    {
        auto const found = m_tables.find(path);
        if (found == m_tables.end())
            return false;
        out = found->second;
        return true;
    }
    void SetReferences(std::string const& path,
                       std::map<unsigned int, ISAXReference*> const& references) override
    {
        m_tables[path] = references;
    }

private:
    std::map<std::string, std::map<unsigned int, ISAXReference*>> m_tables;
};

} // namespace TrevSAX::Incremental
