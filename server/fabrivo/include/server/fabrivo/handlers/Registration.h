#pragma once

namespace Fabrivo::Server
{

class Context;

/// Registers the handlers of the 24 messages after the monitoring request (which the context's
/// constructor registers), in the server's fixed order: twelve on the context's channel directly,
/// then the twelve printer and calibration handlers through Context::AddMessageHandler. Call before
/// the channel starts.
void RegisterMessageHandlers(Context& context);

} // namespace Fabrivo::Server
