#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/Logger.h"

#include <memory>
#include <string>

namespace TrevSDK::Rendering::Ogl2
{

/// Named debug infos used as markers and as groups around GL work, and the routing of the driver's debug
/// messages to the rendering logger, through GL_KHR_debug or else GL_ARB_debug_output. Without either,
/// or with debugging off, the infos are kept but nothing reaches GL. Device thread only.
class DebugEventManager
{
public:
    /// What is kept of a debug info (its colour is not).
    struct DebugInfoData
    {
        std::string name;
        std::uint32_t messageId = 0;
    };

    /// One of the two debug extensions.
    class DebugEventManagerImpl
    {
    public:
        DebugEventManagerImpl(ILogger* logger, LogType maxLogType, int maxMessageLength);
        virtual ~DebugEventManagerImpl() = default;
        virtual void InsertDebugMarker(DebugInfoData const& data) = 0;
        virtual void BeginDebugEvent(DebugInfoData const& data) = 0;
        virtual void EndDebugEvent() = 0;
        virtual void OnDebugCallback(unsigned source, unsigned type, unsigned id, unsigned severity,
                                     int length, char const* message) = 0;

        ILogger* logger;       ///< not owned, may be null
        LogType maxLogType;    ///< the most verbose class passed on
        int maxMessageLength;  ///< GL's limit, terminating zero included
    };

    /// Which extension to use: the best one GL offers, or a named one (for drivers that cannot hide the
    /// other; the caller makes sure that one is there).
    enum class Output
    {
        Detect,
        KhrDebug,
        ArbDebugOutput,
    };

    explicit DebugEventManager(DebugConfiguration const& configuration, Output output = Output::Detect);
    ~DebugEventManager();
    DebugEventManager(DebugEventManager const&) = delete;
    DebugEventManager& operator=(DebugEventManager const&) = delete;

    /// The invalid id when the table is full.
    DebugInfoId CreateDebugInfo(DebugInfo const& info);
    /// Name and message id with the default colour; empty for ids that name no live info.
    DebugInfo GetDebugInfo(DebugInfoId id) const;
    void DestroyDebugInfo(DebugInfoId id);
    void InsertDebugMarker(DebugInfoId id);
    void BeginDebugEvent(DebugInfoId id);
    void EndDebugEvent();
    /// Forgets every info; every id handed out before becomes stale.
    void Clear();
    /// `Clear`, then unregisters from GL.
    void Dispose();

    /// True when an extension is in use.
    bool IsActive() const { return _impl != nullptr; }
    /// True when GL_KHR_debug is in use.
    bool UsesKhrDebug() const;

private:
    IdLookupTable<DebugInfoData, DebugInfoId, 0> _infos;
    std::unique_ptr<DebugEventManagerImpl> _impl;
};

/// The class of a driver message by its type and the most verbose class a debug level passes on;
/// exposed for tests.
LogType DebugMessageClass(unsigned type);
LogType MaxLogTypeOfLevel(std::uint32_t debugLevel);

} // namespace TrevSDK::Rendering::Ogl2
