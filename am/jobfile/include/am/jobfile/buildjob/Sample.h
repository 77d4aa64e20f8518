#pragma once

// The pattern of a persisted model object with its pair of SAX classes, for new job-file records.

#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>

namespace TrevAM
{

/// An empty persistent object.
class Sample
{
public:
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistRead() { return _CreateSaxPersistRead(); }
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistWrite() const { return _CreateSaxPersistWrite(); }
    virtual ~Sample() = default;

protected:
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead();
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const;
};

/// Refuses every element.
class SampleSaxRead : public ISAXPersistHelper
{
public:
    explicit SampleSaxRead(Sample*) {}
    bool HandleTag(std::string const&, MSAXReader&) override { return false; }
};

/// Writes nothing and answers true.
class SampleSaxWrite : public ISAXPersistHelper
{
public:
    explicit SampleSaxWrite(Sample const*) {}
    bool Write(MSAXWriter&) const override { return true; }
};

} // namespace TrevAM
