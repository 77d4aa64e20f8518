#pragma once

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/SAXContexts.h"

#include <cstdint>
#include <memory>

/// The public way to contexts and to the readers and writers of the database
/// and incremental containers.
namespace TrevSAX::SAXFactories
{

/// 0 plain, 1 database, 2 incremental database.
enum ESAXContextFactoryType : std::uint8_t
{
    eContextTypePlain = 0,
    eContextTypeDatabase = 1,
    eContextTypeIncrementalDatabase = 2
};

class ISAXContextsFactory
{
public:
    virtual ~ISAXContextsFactory() = default;
    /// A new context of the selected class; empty for any other value.
    virtual std::shared_ptr<SAXContexts::ISAXContext> CreateSAXContext(
        ESAXContextFactoryType const& type) = 0;
};

class SAXContextsFactory : public ISAXContextsFactory
{
public:
    std::shared_ptr<SAXContexts::ISAXContext> CreateSAXContext(ESAXContextFactoryType const& type) override;
};

/// Kind 1 or 2: a SAXReader; kind 6: an incremental reader; anything else
/// (an empty context included): empty.
std::shared_ptr<MSAXReader> CreateSAXReader(std::shared_ptr<SAXContexts::ISAXContext> const& context);
/// Kind 1 or 2: a SAXWriter; kind 6: an incremental writer with an
/// incremental reader of its own; anything else: empty.
std::shared_ptr<MSAXWriter> CreateSAXWriter(std::shared_ptr<SAXContexts::ISAXContext> const& context);

} // namespace TrevSAX::SAXFactories
