#pragma once

#include "am/3mf/PackageOptions.h"
#include "fileio/sax/ISAXPersist.h"

class MSAXReader;
class MSAXWriter;

namespace Format_3MF
{

/// Base of the element readers: holds the package read context.
class XMLReadHandler
{
public:
    explicit XMLReadHandler(PackageReadContext* ctx) : _ctx(ctx) {}
    virtual ~XMLReadHandler() = default;

protected:
    PackageReadContext* _ctx;
};

/// Base of the element writers: holds the package write context.
class XMLWriteHandler
{
public:
    explicit XMLWriteHandler(PackageWriteContext* ctx) : _ctx(ctx) {}
    virtual ~XMLWriteHandler() = default;

protected:
    PackageWriteContext* _ctx;
};

/// A reader that takes the attributes of the element that created it.
class ISAXAttributeHandler
{
public:
    virtual ~ISAXAttributeHandler() = default;
    virtual void HandleAttributes(MSAXReader& reader) = 0;
};

/// The bare form of the handler pattern.
struct Base
{
};

class BaseRead : public ISAXPersistHelper, public XMLReadHandler
{
public:
    BaseRead(Base* base, PackageReadContext* ctx) : XMLReadHandler(ctx), _base(base) {}

private:
    Base* _base;
};

class BaseWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    BaseWrite(Base const* base, PackageWriteContext* ctx) : XMLWriteHandler(ctx), _base(base) {}

private:
    Base const* _base;
};

} // namespace Format_3MF
