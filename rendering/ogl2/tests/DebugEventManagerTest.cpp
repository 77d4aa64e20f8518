/*
 * Checks how debug messages and events travel between the application, GL and the logger. The
 * parameterised fixture runs each test once for GL_KHR_debug and once for GL_ARB_debug_output,
 * with a real headless context and a logger that records its lines. Tests either call the
 * registered callback directly or let the driver call it, then compare the recorded text. Two
 * plain tests cover the parts that need no context: the mapping of types and levels, and the
 * lifetime of debug infos.
 */
#include "rendering/ogl2/DebugEventManager.h"
#include "rendering/ogl2/GlHelpers.h"

#include "HeadlessGlContext.h"
#include "RecordingLogger.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using TrevOgl2Test::RecordingLogger;
using TrevSDK::Rendering::DebugConfiguration;
using TrevSDK::Rendering::DebugInfo;
using TrevSDK::Rendering::DebugInfoId;
using TrevSDK::Rendering::LogType;
using TrevSDK::Rendering::Ogl2::DebugEventManager;

// Runs once with each extension; Mesa cannot hide GL_KHR_debug, so the ARB one is chosen by name.
class DebugEventManagerTest : public ::testing::TestWithParam<DebugEventManager::Output>
{
protected:
    void SetUp() override
    {
        // The context comes first because the extension query below depends on GLEW being
        // initialised against a current one.
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        // A skip inside SetUp also keeps the test body from running, so the tests can rely on a
        // working context.
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        _khr = GetParam() == DebugEventManager::Output::KhrDebug;
        _arb = !_khr;
        char const* extension = _khr ? "GL_KHR_debug" : "GL_ARB_debug_output";
        if (glewIsSupported(extension) != GL_TRUE)
            GTEST_SKIP() << "no " << extension;
        // The ARB extension reports only while debug output is on, as it is in a debug context; on
        // Mesa that switch is GL_KHR_debug's, which the ARB path leaves alone.
        if (_arb)
            glEnable(GL_DEBUG_OUTPUT);
    }

    // The manager keeps reporting to the fixture's logger, so it must die before the fixture;
    // tests hold it in a local variable for that reason.
    std::unique_ptr<DebugEventManager> Make(unsigned level)
    {
        DebugConfiguration configuration;
        configuration.level = level;
        configuration.logger = &_logger;
        return std::make_unique<DebugEventManager>(configuration, GetParam());
    }

    // Calls the callback that the manager registered, as the driver would.
    void Deliver(GLenum source, GLenum type, GLuint id, GLenum severity, char const* text)
    {
        // Asking GL for the callback, instead of calling the manager, also proves that it was
        // registered together with its user pointer.
        void* callback = nullptr;
        void* user = nullptr;
        glGetPointerv(_khr ? GL_DEBUG_CALLBACK_FUNCTION : GL_DEBUG_CALLBACK_FUNCTION_ARB, &callback);
        glGetPointerv(_khr ? GL_DEBUG_CALLBACK_USER_PARAM : GL_DEBUG_CALLBACK_USER_PARAM_ARB, &user);
        // A failed assertion leaves this helper only; the calling test goes on and fails on its
        // own checks.
        ASSERT_NE(callback, nullptr);
        // Both extensions use the same callback signature, so one cast serves both. The length of
        // -1 gives no usable size, so the text has to be read up to its terminator.
        reinterpret_cast<GLDEBUGPROC>(callback)(source, type, id, severity, -1, text, user);
    }

    // The limit depends on the driver, so the marker test derives its lengths from it instead of
    // fixing them.
    int MaxLength() const
    {
        GLint length = 0;
        glGetIntegerv(_khr ? GL_MAX_DEBUG_MESSAGE_LENGTH : GL_MAX_DEBUG_MESSAGE_LENGTH_ARB, &length);
        return length;
    }

    // Declared first and so destroyed last, after the logger.
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
    RecordingLogger _logger;
    bool _khr = false;
    bool _arb = false;
};

// Errors, deprecated and undefined behaviour count as errors, portability and performance as
// warnings, the rest tried here as info. The levels are not ordered by severity: 2 lets the most
// through, while 3 and an out-of-range value such as 77 admit errors alone.
TEST(DebugEventClassTest, TypesAndLevelsMapToLogTypes)
{
    using TrevSDK::Rendering::Ogl2::DebugMessageClass;
    using TrevSDK::Rendering::Ogl2::MaxLogTypeOfLevel;
    struct Case
    {
        unsigned type;
        LogType kind;
    };
    for (Case c :
         {Case{GL_DEBUG_TYPE_ERROR, LogType::Error}, Case{GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, LogType::Error},
          Case{GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, LogType::Error},
          Case{GL_DEBUG_TYPE_PORTABILITY, LogType::Warning},
          Case{GL_DEBUG_TYPE_PERFORMANCE, LogType::Warning}, Case{GL_DEBUG_TYPE_OTHER, LogType::Info},
          Case{GL_DEBUG_TYPE_MARKER, LogType::Info}})
        EXPECT_EQ(DebugMessageClass(c.type), c.kind) << std::hex << c.type;
    EXPECT_EQ(MaxLogTypeOfLevel(1), LogType::Warning);
    EXPECT_EQ(MaxLogTypeOfLevel(2), LogType::Trace);
    EXPECT_EQ(MaxLogTypeOfLevel(3), LogType::Error);
    EXPECT_EQ(MaxLogTypeOfLevel(77), LogType::Error);
}

TEST(DebugEventInfoTest, InfosLiveUntilDestroyedOrCleared)
{
    // Debugging off: no GL call is made, so no context is needed.
    RecordingLogger logger;
    DebugConfiguration configuration;
    configuration.logger = &logger;
    // The level is left at its default, which keeps the manager inactive. It still stores infos.
    auto manager = std::make_unique<DebugEventManager>(configuration);
    EXPECT_FALSE(manager->IsActive());
    DebugInfo frame;
    frame.label = "Frame";
    frame.identifier = 12;
    frame.color = TrevSDK::Common::Color(1, 0, 0);
    DebugInfoId const id = manager->CreateDebugInfo(frame);
    DebugInfo const back = manager->GetDebugInfo(id);
    EXPECT_EQ(back.label, "Frame");
    EXPECT_EQ(back.identifier, 12u);
    // The colour was set to red above, yet it comes back undefined: label and identifier are kept,
    // the colour is not.
    EXPECT_FALSE(back.color.IsDefined());
    manager->Clear();
    // A dead id yields an empty info, not a failure.
    EXPECT_EQ(manager->GetDebugInfo(id).label, "");
    EXPECT_EQ(manager->GetDebugInfo(id).identifier, 0u);
    DebugInfoId const second = manager->CreateDebugInfo(frame);
    manager->DestroyDebugInfo(second);
    EXPECT_EQ(manager->GetDebugInfo(second).label, "");
    manager->DestroyDebugInfo(DebugInfoId::Invalid());
    EXPECT_EQ(manager->GetDebugInfo(DebugInfoId::Invalid()).label, "");
    // Without an implementation markers of any id are ignored.
    manager->InsertDebugMarker(id);
    manager->EndDebugEvent();
    EXPECT_TRUE(logger.lines.empty());
}

// Sends messages at levels 2, 1 and 3 in turn. Each block ends its manager's life before the next
// one registers its own callback.
TEST_P(DebugEventManagerTest, LevelsFilterDriverMessages)
{
    GLenum const api = _khr ? GL_DEBUG_SOURCE_API : GL_DEBUG_SOURCE_API_ARB;
    std::string const suffix = _khr ? "" : "_ARB";
    {
        auto manager = Make(2);
        ASSERT_TRUE(manager->IsActive());
        Deliver(api, GL_DEBUG_TYPE_OTHER, 7, GL_DEBUG_SEVERITY_NOTIFICATION, "X");
        ASSERT_EQ(_logger.lines.size(), 1u);
        EXPECT_EQ(_logger.lines[0].first, LogType::Info);
        // The ARB extension has no notification severity, so the same value is reported there as
        // unknown.
        std::string const severity =
            _khr ? "GL_DEBUG_SEVERITY_NOTIFICATION" : "unknown GL_DEBUG_SEVERITY_ARB";
        EXPECT_EQ(_logger.lines[0].second, "GL_DEBUG_SOURCE_API" + suffix + " GL_DEBUG_TYPE_OTHER" + suffix +
                                               " id : 7 " + severity + " : X");
    }
    _logger.lines.clear();
    {
        auto manager = Make(1);
        Deliver(api, GL_DEBUG_TYPE_OTHER, 7, GL_DEBUG_SEVERITY_NOTIFICATION, "X");
        Deliver(api, GL_DEBUG_TYPE_PERFORMANCE, 8, GL_DEBUG_SEVERITY_LOW, "slow");
        // The info message was dropped and the performance warning kept.
        ASSERT_EQ(_logger.lines.size(), 1u);
        EXPECT_EQ(_logger.lines[0].first, LogType::Warning);
    }
    _logger.lines.clear();
    {
        auto manager = Make(3);
        for (GLenum type :
             {GL_DEBUG_TYPE_ERROR, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR,
              GL_DEBUG_TYPE_PORTABILITY, GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_TYPE_OTHER})
            Deliver(api, type, 1, GL_DEBUG_SEVERITY_HIGH, "m");
        // Of the six types sent, error, deprecated behaviour and undefined behaviour are classed
        // as errors; the other three are filtered out.
        ASSERT_EQ(_logger.lines.size(), 3u);
        for (auto const& line : _logger.lines)
            EXPECT_EQ(line.first, LogType::Error);
        // A real error of the driver reaches the logger too, inside the call that caused it.
        _logger.lines.clear();
        // This is not a valid capability, so GL raises an invalid enum error and the driver
        // reports it through the callback.
        glEnable(0x1234);
        // Takes the error flag off the context again, so that it cannot surface in a later check.
        TrevSDK::Rendering::Ogl2::ClearGlErrors();
        EXPECT_EQ(_logger.lines.size(), 1u);
    }
}

// Checks the exact text for each known value and for one unknown value per column.
TEST_P(DebugEventManagerTest, DriverMessagesNameTheirSourceTypeAndSeverity)
{
    // Level 2 lets info messages through as well, so no type in the table is filtered out.
    auto manager = Make(2);
    // One enum value with the text expected under each extension. A single value serves both
    // because the ARB constants are numerically equal to the KHR ones they share.
    struct Name
    {
        GLenum value;
        std::string khr, arb;
    };
    Name const sources[] = {
        {GL_DEBUG_SOURCE_API, "GL_DEBUG_SOURCE_API", "GL_DEBUG_SOURCE_API_ARB"},
        {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "GL_DEBUG_SOURCE_WINDOW_SYSTEM", "GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, "GL_DEBUG_SOURCE_SHADER_COMPILER",
         "GL_DEBUG_SOURCE_SHADER_COMPILER_ARB"},
        {GL_DEBUG_SOURCE_THIRD_PARTY, "GL_DEBUG_SOURCE_THIRD_PARTY", "GL_DEBUG_SOURCE_THIRD_PARTY_ARB"},
        {GL_DEBUG_SOURCE_APPLICATION, "GL_DEBUG_SOURCE_APPLICATION", "GL_DEBUG_SOURCE_APPLICATION_ARB"},
        {GL_DEBUG_SOURCE_OTHER, "GL_DEBUG_SOURCE_OTHER", "GL_DEBUG_SOURCE_OTHER_ARB"},
        {0x1234, "unknown GL_DEBUG_SOURCE", "unknown GL_DEBUG_SOURCE_ARB)"},
    };
    // Markers and groups exist in GL_KHR_debug alone, so the ARB path has no name for these three
    // types.
    Name const types[] = {
        {GL_DEBUG_TYPE_ERROR, "GL_DEBUG_TYPE_ERROR", "GL_DEBUG_TYPE_ERROR_ARB"},
        {GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR",
         "GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB"},
        {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR",
         "GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB"},
        {GL_DEBUG_TYPE_PORTABILITY, "GL_DEBUG_TYPE_PORTABILITY", "GL_DEBUG_TYPE_PORTABILITY_ARB"},
        {GL_DEBUG_TYPE_PERFORMANCE, "GL_DEBUG_TYPE_PERFORMANCE", "GL_DEBUG_TYPE_PERFORMANCE_ARB"},
        {GL_DEBUG_TYPE_OTHER, "GL_DEBUG_TYPE_OTHER", "GL_DEBUG_TYPE_OTHER_ARB"},
        {GL_DEBUG_TYPE_MARKER, "GL_DEBUG_TYPE_MARKER", "unknown GL_DEBUG_TYPE_ARB"},
        {GL_DEBUG_TYPE_PUSH_GROUP, "GL_DEBUG_TYPE_PUSH_GROUP", "unknown GL_DEBUG_TYPE_ARB"},
        {GL_DEBUG_TYPE_POP_GROUP, "GL_DEBUG_TYPE_POP_GROUP", "unknown GL_DEBUG_TYPE_ARB"},
        {0x1234, "unknown GL_DEBUG_TYPE", "unknown GL_DEBUG_TYPE_ARB"},
    };
    Name const severities[] = {
        {GL_DEBUG_SEVERITY_HIGH, "GL_DEBUG_SEVERITY_HIGH", "GL_DEBUG_SEVERITY_HIGH_ARB"},
        {GL_DEBUG_SEVERITY_MEDIUM, "GL_DEBUG_SEVERITY_MEDIUM", "GL_DEBUG_SEVERITY_MEDIUM_ARB"},
        {GL_DEBUG_SEVERITY_LOW, "GL_DEBUG_SEVERITY_LOW", "GL_DEBUG_SEVERITY_LOW_ARB"},
        {GL_DEBUG_SEVERITY_NOTIFICATION, "GL_DEBUG_SEVERITY_NOTIFICATION", "unknown GL_DEBUG_SEVERITY_ARB"},
        {0x1234, "unknown GL_DEBUG_SEVERITY", "unknown GL_DEBUG_SEVERITY_ARB"},
    };
    auto const name = [&](Name const& n) { return _khr ? n.khr : n.arb; };
    auto const expect = [&](Name const& source, Name const& type, Name const& severity) {
        // Clearing first ties the count below to this one message.
        _logger.lines.clear();
        Deliver(source.value, type.value, 42, severity.value, "text");
        ASSERT_EQ(_logger.lines.size(), 1u);
        EXPECT_EQ(_logger.lines[0].second,
                  name(source) + " " + name(type) + " id : 42 " + name(severity) + " : text");
    };
    // One column varies while the other two stay at their first entry. That gives 7 + 10 + 5 = 22
    // messages instead of the 350 of every combination, and suffices as each part of the text is
    // named on its own.
    for (Name const& source : sources)
        expect(source, types[0], severities[0]);
    for (Name const& type : types)
        expect(sources[0], type, severities[0]);
    for (Name const& severity : severities)
        expect(sources[0], types[0], severity);
}

// GL requires an inserted message to be shorter than the driver's limit, so a long label goes out
// in pieces of at most max - 1 characters. The driver echoes each piece to the callback, where it
// can be counted.
TEST_P(DebugEventManagerTest, MarkersAreCutBelowTheDriversLimit)
{
    auto manager = Make(2);
    int const max = MaxLength();
    // The expected counts need a limit that is not tiny: with max at 3, a label of 7 would take 4
    // pieces, not 3.
    ASSERT_GT(max, 10);
    // The ARB path has no marker type, so its markers arrive under the type for other messages.
    std::string const marker = _khr ? "GL_DEBUG_TYPE_MARKER" : "GL_DEBUG_TYPE_OTHER_ARB";
    struct Case
    {
        std::size_t length;
        std::size_t pieces;
    };
    // With a limit of 4096, a label of 10240 splits into 4095, 4095 and 2050, one of 4096 into
    // 4095 and 1, and one of 4095 stays whole. An empty label sends nothing.
    for (Case c : {Case{static_cast<std::size_t>(max) * 5 / 2, 3}, Case{static_cast<std::size_t>(max), 2},
                   Case{static_cast<std::size_t>(max - 1), 1}, Case{0, 0}})
    {
        _logger.lines.clear();
        DebugInfo info;
        info.label = std::string(c.length, 'n');
        DebugInfoId const id = manager->CreateDebugInfo(info);
        manager->InsertDebugMarker(id);
        auto const pieces = _logger.With(marker);
        EXPECT_EQ(pieces.size(), c.pieces) << c.length;
        std::size_t total = 0;
        for (auto const& piece : pieces)
            total += piece.second.size() - piece.second.find(" : n") - 3;
        EXPECT_EQ(total, c.length);
    }
}

// GL_KHR_debug has real groups, checked through the driver's stack depth. The ARB extension has
// none, so begin and end appear there as ordinary messages.
TEST_P(DebugEventManagerTest, EventsBracketGroups)
{
    auto manager = Make(2);
    DebugInfo info;
    info.label = "Frame";
    info.identifier = 5;
    DebugInfoId const id = manager->CreateDebugInfo(info);
    manager->BeginDebugEvent(id);
    EXPECT_EQ(manager->UsesKhrDebug(), _khr);
    if (_khr)
    {
        GLint depth = 0;
        glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
        // The default group already counts as one, so a single open event gives a depth of 2.
        EXPECT_EQ(depth, 2);
        manager->EndDebugEvent();
        glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        EXPECT_EQ(_logger.With("GL_DEBUG_TYPE_PUSH_GROUP").size(), 1u);
    }
    else
    {
        auto const begun = _logger.With(" : Begin debug event - Frame");
        ASSERT_EQ(begun.size(), 1u);
        // The info's identifier travels as the message id.
        EXPECT_NE(begun[0].second.find("id : 5 "), std::string::npos);
        manager->EndDebugEvent();
        EXPECT_EQ(_logger.With(" : End debug event").size(), 1u);
    }
    // A stale id reaches GL no more.
    _logger.lines.clear();
    manager->Clear();
    manager->InsertDebugMarker(id);
    EXPECT_TRUE(_logger.lines.empty());
}

// A callback left registered would give the driver a user pointer that may outlive what it points
// to, so Dispose has to remove it while the context is still current.
TEST_P(DebugEventManagerTest, DisposeUnregistersTheCallback)
{
    auto manager = Make(2);
    manager->Dispose();
    void* callback = nullptr;
    glGetPointerv(_khr ? GL_DEBUG_CALLBACK_FUNCTION : GL_DEBUG_CALLBACK_FUNCTION_ARB, &callback);
    EXPECT_EQ(callback, nullptr);
    if (_khr)
    {
        // Checked for GL_KHR_debug alone: on the ARB path the fixture turned this switch on
        // itself, and the manager does not touch it.
        EXPECT_FALSE(glIsEnabled(GL_DEBUG_OUTPUT));
    }
}

INSTANTIATE_TEST_SUITE_P(Extensions, DebugEventManagerTest,
                         ::testing::Values(DebugEventManager::Output::KhrDebug,
                                           DebugEventManager::Output::ArbDebugOutput),
                         [](auto const& info) {
                             // The returned text becomes the suffix of the test name, so it has to
                             // be unique per parameter and made of characters that GoogleTest
                             // accepts.
                             return info.param == DebugEventManager::Output::KhrDebug ? "Khr" : "Arb";
                         });

} // namespace
