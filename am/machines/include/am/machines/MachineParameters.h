#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <memory>

namespace TrevAM
{

/// The machine description that a build platform carries. The build database and the project files
/// treat its content as opaque and only copy it and hand it to the structured-file reader and writer.
class IMachineParameters
{
public:
    virtual ~IMachineParameters() = default;
    /// A new, independent copy; the caller owns it.
    virtual IMachineParameters* Clone() const = 0;
    /// A new reader that fills this object from the children of the current element; the caller owns it
    /// (usually by handing it to MSAXReader::PushTagHandlerHelper).
    virtual ISAXPersistHelper* CreateSaxHandler() = 0;
    /// A new writer whose Write writes this object's content into the current element; the caller owns it.
    virtual ISAXPersistHelper* CreateSaxHandler() const = 0;
};

/// The neutral machine description: it holds nothing, reads nothing and writes nothing.
class BaseMachineParameters : public IMachineParameters
{
public:
    IMachineParameters* Clone() const override;
    ISAXPersistHelper* CreateSaxHandler() override;
    ISAXPersistHelper* CreateSaxHandler() const override;
};

/// The handler of the neutral description, for reading and writing: it refuses every child element (the
/// reader skips it with its content) and writes nothing.
class BaseMachineParametersSax : public ISAXPersistHelper
{
public:
    /// The object is not kept.
    explicit BaseMachineParametersSax(BaseMachineParameters const* parameters);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

namespace Machines
{

/// What a host installs to decide which machine description a platform gets.
class IFactoryMachineParameters
{
public:
    virtual ~IFactoryMachineParameters() = default;
    /// A new machine description.
    virtual std::shared_ptr<IMachineParameters> CreateMachineParameters() = 0;
};

/// Installs `factory` in place of the current one (the previous one is released); an empty pointer
/// uninstalls. The slot is process-wide and locked, so it may be replaced while other threads create
/// descriptions.
void SetFactory(std::shared_ptr<IFactoryMachineParameters> factory);

/// A new machine description: the installed factory's result, or a new BaseMachineParameters when no
/// factory is installed or the factory returned nothing. Never empty.
std::shared_ptr<IMachineParameters> CreateInstance();

} // namespace Machines

} // namespace TrevAM
