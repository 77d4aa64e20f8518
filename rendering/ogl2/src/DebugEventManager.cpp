/*
 * Passes debug messages from GL to a logger and sends the program's own markers and event brackets
 * to GL. One of two implementations does the work, on KHR_debug or on ARB_debug_output; with
 * neither, or at debug level 0, there is none and the marker and event calls do nothing. GL calls
 * GlDebugProc with the implementation as user parameter, which turns the numeric codes into names
 * and logs the text through Report. Creating and disposing the manager make GL calls, so its
 * context has to be current for both.
 */
#include "rendering/ogl2/DebugEventManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// GL refuses a message whose length reaches its maximum, so every piece stays one below it.
int PieceLength(int maxMessageLength)
{
    // The floor of 1 keeps the loop in InsertInPieces advancing when the reported maximum is 0 or
    // 1.
    return std::max(1, maxMessageLength - 1);
}

// Sends a long text as several messages in order. A maximum of 5 makes pieces of 4, so 10
// characters go out as 4, 4 and 2; an empty text sends nothing.
template <typename Insert> void InsertInPieces(std::string const& text, int maxMessageLength, Insert insert)
{
    auto const piece = static_cast<std::size_t>(PieceLength(maxMessageLength));
    for (std::size_t start = 0; start < text.size(); start += piece)
    {
        std::size_t const length = std::min(piece, text.size() - start);
        // A piece points into the text and is not zero-terminated at its end, so the length has to
        // go with it.
        insert(static_cast<GLsizei>(length), text.data() + start);
    }
}

char const* KhrSourceName(unsigned source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API: return "GL_DEBUG_SOURCE_API";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "GL_DEBUG_SOURCE_WINDOW_SYSTEM";
    case GL_DEBUG_SOURCE_SHADER_COMPILER: return "GL_DEBUG_SOURCE_SHADER_COMPILER";
    case GL_DEBUG_SOURCE_THIRD_PARTY: return "GL_DEBUG_SOURCE_THIRD_PARTY";
    case GL_DEBUG_SOURCE_APPLICATION: return "GL_DEBUG_SOURCE_APPLICATION";
    case GL_DEBUG_SOURCE_OTHER: return "GL_DEBUG_SOURCE_OTHER";
    default: return "unknown GL_DEBUG_SOURCE";
    }
}

char const* ArbSourceName(unsigned source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API_ARB: return "GL_DEBUG_SOURCE_API_ARB";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB: return "GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB";
    case GL_DEBUG_SOURCE_SHADER_COMPILER_ARB: return "GL_DEBUG_SOURCE_SHADER_COMPILER_ARB";
    case GL_DEBUG_SOURCE_THIRD_PARTY_ARB: return "GL_DEBUG_SOURCE_THIRD_PARTY_ARB";
    case GL_DEBUG_SOURCE_APPLICATION_ARB: return "GL_DEBUG_SOURCE_APPLICATION_ARB";
    case GL_DEBUG_SOURCE_OTHER_ARB: return "GL_DEBUG_SOURCE_OTHER_ARB";
    default: return "unknown GL_DEBUG_SOURCE_ARB)";
    }
}

char const* KhrTypeName(unsigned type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR: return "GL_DEBUG_TYPE_ERROR";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR";
    case GL_DEBUG_TYPE_PORTABILITY: return "GL_DEBUG_TYPE_PORTABILITY";
    case GL_DEBUG_TYPE_PERFORMANCE: return "GL_DEBUG_TYPE_PERFORMANCE";
    case GL_DEBUG_TYPE_OTHER: return "GL_DEBUG_TYPE_OTHER";
    case GL_DEBUG_TYPE_MARKER: return "GL_DEBUG_TYPE_MARKER";
    case GL_DEBUG_TYPE_PUSH_GROUP: return "GL_DEBUG_TYPE_PUSH_GROUP";
    case GL_DEBUG_TYPE_POP_GROUP: return "GL_DEBUG_TYPE_POP_GROUP";
    default: return "unknown GL_DEBUG_TYPE";
    }
}

// ARB_debug_output has no marker or group types, which is why this list is shorter than the KHR
// one.
char const* ArbTypeName(unsigned type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR_ARB: return "GL_DEBUG_TYPE_ERROR_ARB";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB: return "GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB: return "GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB";
    case GL_DEBUG_TYPE_PORTABILITY_ARB: return "GL_DEBUG_TYPE_PORTABILITY_ARB";
    case GL_DEBUG_TYPE_PERFORMANCE_ARB: return "GL_DEBUG_TYPE_PERFORMANCE_ARB";
    case GL_DEBUG_TYPE_OTHER_ARB: return "GL_DEBUG_TYPE_OTHER_ARB";
    default: return "unknown GL_DEBUG_TYPE_ARB";
    }
}

char const* KhrSeverityName(unsigned severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH: return "GL_DEBUG_SEVERITY_HIGH";
    case GL_DEBUG_SEVERITY_MEDIUM: return "GL_DEBUG_SEVERITY_MEDIUM";
    case GL_DEBUG_SEVERITY_LOW: return "GL_DEBUG_SEVERITY_LOW";
    case GL_DEBUG_SEVERITY_NOTIFICATION: return "GL_DEBUG_SEVERITY_NOTIFICATION";
    default: return "unknown GL_DEBUG_SEVERITY";
    }
}

char const* ArbSeverityName(unsigned severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH_ARB: return "GL_DEBUG_SEVERITY_HIGH_ARB";
    case GL_DEBUG_SEVERITY_MEDIUM_ARB: return "GL_DEBUG_SEVERITY_MEDIUM_ARB";
    case GL_DEBUG_SEVERITY_LOW_ARB: return "GL_DEBUG_SEVERITY_LOW_ARB";
    default: return "unknown GL_DEBUG_SEVERITY_ARB";
    }
}

using Namer = char const* (*)(unsigned);

// Shared by both implementations, which pass the three functions that name their own codes. The
// severity appears in the text but plays no part in the filtering, which goes by type alone.
void Report(DebugEventManager::DebugEventManagerImpl const& impl, Namer source, Namer type, Namer severity,
            unsigned sourceValue, unsigned typeValue, unsigned id, unsigned severityValue, int length,
            char const* message)
{
    if (impl.logger == nullptr)
        return;
    LogType const kind = DebugMessageClass(typeValue);
    // The enum values are compared as numbers, so LogType has to stay ordered from the most severe
    // to the most verbose.
    if (static_cast<int>(kind) > static_cast<int>(impl.maxLogType))
        return;
    // Builds one line, such as "GL_DEBUG_SOURCE_API GL_DEBUG_TYPE_ERROR id : 7
    // GL_DEBUG_SEVERITY_HIGH : " followed by the message.
    std::string text = source(sourceValue);
    text += ' ';
    text += type(typeValue);
    text += " id : ";
    text += std::to_string(id);
    text += ' ';
    text += severity(severityValue);
    text += " : ";
    // Drivers may hand over the inserting caller's own buffer, in which the message does not end at its
    // length; a negative length means a zero-terminated message.
    if (message != nullptr)
        text += length >= 0 ? std::string(message, static_cast<std::size_t>(length)) : std::string(message);
    impl.logger->Log(kind, text.c_str());
}

// GL needs a plain function with its own calling convention, so this one finds the object in the
// user parameter and leaves the choice of names to the virtual call.
void GLAPIENTRY GlDebugProc(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                            GLchar const* message, void const* userParameter)
{
    // The constructor registered a non-const object; GL hands the pointer back as const, and the
    // cast undoes that.
    auto* impl = static_cast<DebugEventManager::DebugEventManagerImpl*>(const_cast<void*>(userParameter));
    if (impl != nullptr)
        impl->OnDebugCallback(source, type, id, severity, length, message);
}

// Uses real debug groups, so tools that read the GL debug stream see events nested.
class KhrDebug final : public DebugEventManager::DebugEventManagerImpl
{
public:
    using DebugEventManagerImpl::DebugEventManagerImpl;

    ~KhrDebug() override
    {
        // The callback is unhooked before anything else, as GL holds a raw pointer to this object
        // and must not call it once it is gone.
        glDebugMessageCallback(nullptr, nullptr);
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
        glDisable(GL_DEBUG_OUTPUT);
    }

    void InsertDebugMarker(DebugEventManager::DebugInfoData const& data) override
    {
        InsertInPieces(data.name, maxMessageLength, [&](GLsizei length, char const* piece) {
            glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, data.messageId,
                                 GL_DEBUG_SEVERITY_NOTIFICATION, length, piece);
        });
    }

    void BeginDebugEvent(DebugEventManager::DebugInfoData const& data) override
    {
        // A group carries a single message, so a name that is too long is cut here and not split:
        // further pieces would open further groups, each needing its own pop. With a maximum of 5,
        // "Shadow" becomes "Shad".
        auto const length = std::min<std::size_t>(data.name.size(), PieceLength(maxMessageLength));
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, data.messageId, static_cast<GLsizei>(length),
                         data.name.c_str());
    }

    // Pops must match earlier pushes; GL raises an error when only its default group is left.
    void EndDebugEvent() override { glPopDebugGroup(); }

    void OnDebugCallback(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                         char const* message) override
    {
        Report(*this, KhrSourceName, KhrTypeName, KhrSeverityName, source, type, id, severity, length, message);
    }
};

// The extension knows no groups, so begin and end go out as ordinary messages and nesting shows
// only in their order.
class ArbDebugOutput final : public DebugEventManager::DebugEventManagerImpl
{
public:
    using DebugEventManagerImpl::DebugEventManagerImpl;

    ~ArbDebugOutput() override
    {
        glDebugMessageCallbackARB(nullptr, nullptr);
        glDebugMessageControlARB(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    }

    void InsertDebugMarker(DebugEventManager::DebugInfoData const& data) override
    {
        InsertText(data.name, data.messageId);
    }

    void BeginDebugEvent(DebugEventManager::DebugInfoData const& data) override
    {
        // The prefix is part of the text that is split, so it counts towards the length of the
        // first piece.
        InsertText("Begin debug event - " + data.name, data.messageId);
    }

    void EndDebugEvent() override
    {
        // A length of -1 tells GL that the text is zero-terminated. The end is not told which
        // event it closes, so it carries message id 0.
        glDebugMessageInsertARB(GL_DEBUG_SOURCE_APPLICATION_ARB, GL_DEBUG_TYPE_OTHER_ARB, 0,
                                GL_DEBUG_SEVERITY_LOW_ARB, -1, "End debug event");
    }

    void OnDebugCallback(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                         char const* message) override
    {
        Report(*this, ArbSourceName, ArbTypeName, ArbSeverityName, source, type, id, severity, length, message);
    }

private:
    void InsertText(std::string const& text, std::uint32_t messageId)
    {
        InsertInPieces(text, maxMessageLength, [&](GLsizei length, char const* piece) {
            glDebugMessageInsertARB(GL_DEBUG_SOURCE_APPLICATION_ARB, GL_DEBUG_TYPE_OTHER_ARB, messageId,
                                    GL_DEBUG_SEVERITY_LOW_ARB, length, piece);
        });
    }
};

// Yields 0 when GL rejects the query and leaves the variable untouched.
int GetInt(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

} // namespace

// Serves both extensions, because the ARB type codes have the same values as the KHR ones.
// Markers, groups and unknown types fall through to Info.
LogType DebugMessageClass(unsigned type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR:
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return LogType::Error;
    case GL_DEBUG_TYPE_PORTABILITY:
    case GL_DEBUG_TYPE_PERFORMANCE: return LogType::Warning;
    default: return LogType::Info;
    }
}

// Level 1 lets errors and warnings through, level 2 everything up to Trace, and any other value
// errors only. Level 0 does not get here from the constructor, which returns before asking.
LogType MaxLogTypeOfLevel(std::uint32_t debugLevel)
{
    if (debugLevel == 1)
        return LogType::Warning;
    if (debugLevel == 2)
        return LogType::Trace;
    return LogType::Error;
}

DebugEventManager::DebugEventManagerImpl::DebugEventManagerImpl(ILogger* logger_, LogType maxLogType_,
                                                                int maxMessageLength_)
    : logger(logger_), maxLogType(maxLogType_), maxMessageLength(maxMessageLength_)
{
}

DebugEventManager::DebugEventManager(DebugConfiguration const& configuration, Output output)
{
    if (configuration.level == 0)
        return;
    LogType const maxLogType = MaxLogTypeOfLevel(configuration.level);
    // KHR_debug is preferred when both are present. If the value is still Detect afterwards,
    // neither was found and no implementation is made. An output named by the caller is taken
    // without this test.
    if (output == Output::Detect)
        output = glewIsSupported("GL_KHR_debug") == GL_TRUE          ? Output::KhrDebug
                 : glewIsSupported("GL_ARB_debug_output") == GL_TRUE ? Output::ArbDebugOutput
                                                                     : Output::Detect;
    if (output == Output::KhrDebug)
    {
        // The object has to exist before the callback is registered, since GL receives its
        // address. It lives on the heap, so that address holds until Dispose.
        _impl = std::make_unique<KhrDebug>(configuration.logger, maxLogType,
                                           GetInt(GL_MAX_DEBUG_MESSAGE_LENGTH));
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous output makes GL call back on the calling thread, inside the call that caused
        // the message. Without it the logger could be entered from a driver thread.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        // Some messages are off by default, low severity ones among them. All are switched on
        // here, and Report does the filtering.
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        glDebugMessageCallback(GlDebugProc, _impl.get());
    }
    else if (output == Output::ArbDebugOutput)
    {
        _impl = std::make_unique<ArbDebugOutput>(configuration.logger, maxLogType,
                                                 GetInt(GL_MAX_DEBUG_MESSAGE_LENGTH_ARB));
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_ARB);
        glDebugMessageControlARB(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        glDebugMessageCallbackARB(GlDebugProc, _impl.get());
    }
}

bool DebugEventManager::UsesKhrDebug() const
{
    return dynamic_cast<KhrDebug const*>(_impl.get()) != nullptr;
}

DebugEventManager::~DebugEventManager()
{
    Dispose();
}

// Keeps the label and the identifier; any other field, such as the colour, has its default value
// when the info is read back.
DebugInfoId DebugEventManager::CreateDebugInfo(DebugInfo const& info)
{
    return _infos.Insert(DebugInfoData{info.label, info.identifier});
}

DebugInfo DebugEventManager::GetDebugInfo(DebugInfoId id) const
{
    DebugInfo info;
    if (auto const* data = _infos.Find(id))
    {
        info.label = data->name;
        info.identifier = data->messageId;
    }
    return info;
}

void DebugEventManager::DestroyDebugInfo(DebugInfoId id)
{
    _infos.Remove(id);
}

// The table is searched only when there is an implementation to receive the marker; an id that
// names no info sends nothing.
void DebugEventManager::InsertDebugMarker(DebugInfoId id)
{
    if (auto const* data = _impl ? _infos.Find(id) : nullptr)
        _impl->InsertDebugMarker(*data);
}

// An id that names no info opens no event, while EndDebugEvent takes no id and closes one
// regardless. Pair an end only with a begin that had a live id.
void DebugEventManager::BeginDebugEvent(DebugInfoId id)
{
    if (auto const* data = _impl ? _infos.Find(id) : nullptr)
        _impl->BeginDebugEvent(*data);
}

void DebugEventManager::EndDebugEvent()
{
    if (_impl)
        _impl->EndDebugEvent();
}

void DebugEventManager::Clear()
{
    _infos.Clear();
}

// May run twice, as the destructor calls it again; the second run finds an empty table and no
// implementation.
void DebugEventManager::Dispose()
{
    Clear();
    _impl.reset();
}

} // namespace TrevSDK::Rendering::Ogl2
