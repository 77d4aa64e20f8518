#pragma once
// The optional support extension of QRX project files: one process-wide handler that can add support
// objects to a written file and recognise them when one is read. No program of the system registers one.

#include "am/common/objects/QRXFileContexts.h"

#include <memory>

class ISaxProjectObject;
class ISaxProjectObjectHandler;
class MStlBase;

namespace TrevAM
{

class IQRXSupportHandler
{
public:
    virtual ~IQRXSupportHandler() = default;
    /// The support object to write beside `mesh`, or none.
    virtual std::shared_ptr<ISaxProjectObject> GetObjectForWriting(MStlBase const* mesh,
                                                                   QRXFileContextWrite const& context) = 0;
    /// The handler that recognises support objects while a file is read, or none.
    virtual std::shared_ptr<ISaxProjectObjectHandler> GetHandlerForReading(QRXFileContextRead const& context) = 0;
};

/// Replaces the registered handler (empty: none). Thread-safe.
void SetSupportHandler(std::shared_ptr<IQRXSupportHandler> handler);
/// The registered handler; empty at start. Thread-safe.
std::shared_ptr<IQRXSupportHandler> GetInstanceSaxProjectObjectSupport();
/// Forwards to the registered handler; empty without one.
std::shared_ptr<ISaxProjectObject> GetSupportObjectForWriting(MStlBase const* mesh, QRXFileContextWrite const& context);
std::shared_ptr<ISaxProjectObjectHandler> GetSupportHandlerForReading(QRXFileContextRead const& context);

} // namespace TrevAM
