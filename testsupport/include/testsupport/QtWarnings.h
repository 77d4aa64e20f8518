#pragma once

// Collects the warnings and critical messages Qt logs while it lives. Includes Qt's global header, so only
// a test binary that links Qt5::Core includes it.
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace TrevTest
{
/// Qt's message handler is one function for the whole process, so the messages are kept in one place: one
/// collector at a time; the handler it replaced comes back when it goes.
class QtWarnings
{
public:
    QtWarnings()
    {
        std::lock_guard const guard(_Lock());
        _Kept().clear();
        _previous = qInstallMessageHandler(&QtWarnings::_Keep);
    }
    ~QtWarnings() { qInstallMessageHandler(_previous); }
    QtWarnings(QtWarnings const&) = delete;
    QtWarnings& operator=(QtWarnings const&) = delete;

    /// The texts in the order Qt logged them, empty ones included.
    std::vector<std::string> Texts() const
    {
        std::lock_guard const guard(_Lock());
        return _Kept();
    }
    /// The texts that hold more than blanks.
    std::vector<std::string> NonBlankTexts() const
    {
        std::vector<std::string> texts;
        for (std::string const& text : Texts())
            if (text.find_first_not_of(" \t\n\v\f\r") != std::string::npos)
                texts.push_back(text);
        return texts;
    }
    void Clear()
    {
        std::lock_guard const guard(_Lock());
        _Kept().clear();
    }

private:
    static std::mutex& _Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& _Kept()
    {
        static std::vector<std::string> kept;
        return kept;
    }
    static void _Keep(QtMsgType type, QMessageLogContext const&, QString const& message)
    {
        if (type != QtWarningMsg && type != QtCriticalMsg)
            return;
        std::lock_guard const guard(_Lock());
        _Kept().push_back(message.toStdString());
    }

    QtMessageHandler _previous = nullptr;
};
} // namespace TrevTest
