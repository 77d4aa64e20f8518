#pragma once

#include "fileio/sax/DatabaseContext.h"
#include "fileio/sax/IncrementalContext.h"
#include "fileio/sax/SAXTypes.h"

#include <cstdint>
#include <memory>

/// SAX contexts: which container and saving mode a reader or writer uses, and
/// the long-lived state they share. An empty context pointer means a plain file.
namespace TrevSAX::SAXContexts
{

/// Kind bits of GetType(): 1 plain file, 2 database, 4 incremental.
enum : std::uint8_t
{
    eContextPlain = 1,
    eContextDatabase = 2,
    eContextIncremental = 4
};

class ISAXContext
{
public:
    virtual ~ISAXContext() = default;
    /// The kind code (bits above).
    virtual std::uint8_t GetType() const = 0;
};

class ISAXDummyContext : public ISAXContext
{
};

class ISAXDatabaseContext : public ISAXContext
{
public:
    std::uint8_t GetType() const override = 0;
    /// The shared database settings; never empty.
    virtual std::shared_ptr<Database::IDatabaseContext> GetDatabaseContext() = 0;
};

class ISAXIncrementalContext : public ISAXContext
{
public:
    std::uint8_t GetType() const override = 0;
    /// The shared reference tables; never empty.
    virtual std::shared_ptr<Incremental::IIncrementalContext> GetIncrementalContext() = 0;
};

class ISAXIncrementalDatabaseContext : public ISAXContext
{
public:
    std::uint8_t GetType() const override = 0;
    virtual std::shared_ptr<ISAXDatabaseContext> GetSAXDatabaseContext() = 0;
    virtual std::shared_ptr<ISAXIncrementalContext> GetSAXIncrementalContext() = 0;
};

/// A plain file (kind 1).
class SAXContext : public ISAXDummyContext
{
public:
    std::uint8_t GetType() const override { return eContextPlain; }
};

/// A database file (kind 2) with a database context of its own defaults,
/// shared by every reader and writer given this context.
class SAXDatabaseContext : public ISAXDatabaseContext
{
public:
    SAXDatabaseContext() : m_context(std::make_shared<Database::DatabaseContext>()) {}
    std::uint8_t GetType() const override { return eContextDatabase; }
    std::shared_ptr<Database::IDatabaseContext> GetDatabaseContext() override { return m_context; }

private:
    std::shared_ptr<Database::IDatabaseContext> m_context;
};

/// Incremental reading (kind 4) with an empty table store.
class SAXIncrementalContext : public ISAXIncrementalContext
{
public:
    SAXIncrementalContext() : m_context(std::make_shared<Incremental::IncrementalContext>()) {}
    std::uint8_t GetType() const override { return eContextIncremental; }
    std::shared_ptr<Incremental::IIncrementalContext> GetIncrementalContext() override { return m_context; }

private:
    std::shared_ptr<Incremental::IIncrementalContext> m_context;
};

/// Incremental saving into a database (kind 6).
class SAXIncrementalDatabaseContext : public ISAXIncrementalDatabaseContext
{
public:
    SAXIncrementalDatabaseContext()
        : m_database(std::make_shared<SAXDatabaseContext>()),
          m_incremental(std::make_shared<SAXIncrementalContext>())
    {
    }
    std::uint8_t GetType() const override
    {
        return static_cast<std::uint8_t>(m_database->GetType() | m_incremental->GetType());
    }
    std::shared_ptr<ISAXDatabaseContext> GetSAXDatabaseContext() override { return m_database; }
    std::shared_ptr<ISAXIncrementalContext> GetSAXIncrementalContext() override { return m_incremental; }

private:
    std::shared_ptr<ISAXDatabaseContext> m_database;
    std::shared_ptr<ISAXIncrementalContext> m_incremental;
};

} // namespace TrevSAX::SAXContexts
