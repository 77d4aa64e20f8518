#pragma once

#include "ipc/CommunicationChannel.h"

namespace Fabrivo::Server
{

class Context;

/// The second base of the printer handlers: the server context they act through (not owned).
class ContextRequestHandler
{
public:
    explicit ContextRequestHandler(Context& context) : _context(&context) {}
    Context& GetContext() const { return *_context; }

private:
    Context* _context;
};

/// A handler of message class M that holds the server context.
template <typename M> class MessageHandlerBaseContext : public TrevSDK::IPC::MessageHandlerBase<M>
{
public:
    explicit MessageHandlerBaseContext(Context& context) : _context(context) {}

protected:
    Context& _context;
};

} // namespace Fabrivo::Server
