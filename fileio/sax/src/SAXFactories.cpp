#include "fileio/sax/SAXFactories.h"

#include "fileio/sax/SAXIncremental.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

namespace TrevSAX::SAXFactories
{

std::shared_ptr<SAXContexts::ISAXContext> SAXContextsFactory::CreateSAXContext(
    ESAXContextFactoryType const& type)
{
    switch (type)
    {
    case eContextTypePlain:
        return std::make_shared<SAXContexts::SAXContext>();
    case eContextTypeDatabase:
        return std::make_shared<SAXContexts::SAXDatabaseContext>();
    case eContextTypeIncrementalDatabase:
        return std::make_shared<SAXContexts::SAXIncrementalDatabaseContext>();
    default:
        return {};
    }
}

std::shared_ptr<MSAXReader> CreateSAXReader(std::shared_ptr<SAXContexts::ISAXContext> const& context)
{
    if (!context)
        return {};
    switch (context->GetType())
    {
    case 6:
        return std::make_shared<Incremental::SAXIncrementalReader>(context);
    case 1:
    case 2:
        return std::make_shared<SAXReader>(context);
    default:
        return {};
    }
}

std::shared_ptr<MSAXWriter> CreateSAXWriter(std::shared_ptr<SAXContexts::ISAXContext> const& context)
{
    if (!context)
        return {};
    switch (context->GetType())
    {
    case 6: {
        auto reader = std::make_shared<Incremental::SAXIncrementalReader>(context);
        return std::make_shared<Incremental::SAXIncrementalWriter>(context, reader);
    }
    case 1:
    case 2:
        return std::make_shared<SAXWriter>(context);
    default:
        return {};
    }
}

} // namespace TrevSAX::SAXFactories
