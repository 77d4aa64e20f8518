/*
 * Checks the Qt application context against a recording test context, and the helper object that
 * QML uses for URLs and paths. The context tests reset one shared record, build the object on a
 * QML engine, act through its Qt surface and then read what the record counted. Work queued from
 * another thread runs only when the test drains the event loop itself. The URL test takes its
 * expected results from Python instead of fixed strings.
 */
#include "app/frameworkqt/ApplicationContextBaseQt.h"

#include "app/framework/UIUpdateQueue.h"

#include "QtTestApp.h"
#include "TestApplicationContext.h"

#include <QDir>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace
{
IUIUpdateQueue& QueueOf(ApplicationContextBaseQt& base)
{
    // The context hands out its services as one list, so the queue is found by its interface type,
    // and the first match wins.
    for (IService* service : base.GetApplicationContext()->_GetServices())
        if (auto* queue = dynamic_cast<IUIUpdateQueue*>(service))
            return *queue;
    throw std::logic_error("no queue");
}

std::string RunPython(std::string const& script)
{
    // The script sits between single quotes for the shell, so it may hold double quotes and line
    // breaks but no single quote.
    std::string const command = std::string(TREV_PYTHON3) + " -c '" + script + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // Reads until the pipe ends, because output may be longer than the buffer. If popen fails the
    // result stays empty, and the caller notices the lines it lacks.
    for (std::size_t read; pipe != nullptr && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, read);
    if (pipe != nullptr)
        pclose(pipe);
    return output;
}
}

TEST(ApplicationContextBaseQtTest, BuildsTheContextAndPublishesItsProperties)
{
    QGuiApplication& app = QtTestApp();
    // The record is shared by the tests of this program, so it is cleared before the context is
    // built and starts counting.
    TheTestContextRecord() = {};
    // Declared outside the inner block, so the engine is still alive while the context object is
    // destroyed.
    QQmlEngine engine;
    {
        ApplicationContextBaseQt base(app, engine);
        EXPECT_EQ(TheTestContextRecord().folder, QCoreApplication::applicationDirPath().toStdString());
        QQmlExpression published(base.GetQmlContext(), nullptr, QStringLiteral("m_test_property.m_value"));
        EXPECT_EQ(published.evaluate().toString(), QStringLiteral("published"));

        // The command bridge reaches the context's command manager, empty texts included.
        base._GetCommandManager()->invokeCommand(QStringLiteral("View.Front"));
        // Called by name, the way QML reaches an invokable method; a null QString has to arrive as
        // an empty command, not be swallowed.
        QMetaObject::invokeMethod(base._GetCommandManager(), "invokeCommand", Q_ARG(QString, QString()));
        EXPECT_EQ(TheTestContextRecord().commands, (std::vector<std::string>{"View.Front", ""}));

        QMetaObject const& meta = *base.metaObject();
        for (char const* name : {"commandManager", "utilities"})
        {
            // A misspelled or removed property gives index -1 and an invalid QMetaProperty, whose
            // isConstant() is false, so the test fails instead of passing by accident.
            QMetaProperty const property = meta.property(meta.indexOfProperty(name));
            EXPECT_TRUE(property.isConstant()) << name;
            EXPECT_FALSE(property.hasNotifySignal()) << name;
            EXPECT_FALSE(property.isWritable()) << name;
        }
        base.OnApplicationClosed();
        EXPECT_EQ(TheTestContextRecord().closed, 1);
    }
    // Counted only after the block has ended, since the context must live as long as its owner and
    // be destroyed exactly once.
    EXPECT_EQ(TheTestContextRecord().destroyed, 1);
}

TEST(ApplicationContextBaseQtTest, RegistersItsFourTypesWithQml)
{
    QGuiApplication& app = QtTestApp();
    TheTestContextRecord() = {};
    QQmlEngine engine;
    ApplicationContextBaseQt base(app, engine);
    struct Row
    {
        char const* import;
        char const* type;
        char const* className;
    };
    for (Row const row : {Row{"trevalis.utilities 1.0", "Utilities", "QtUtilities"},
                          Row{"trevalis.core 1.0", "CommandManager", "CommandManagerQt"},
                          Row{"trevalis.core 1.0", "ApplicationContextBase", "ApplicationContextBaseQt"},
                          Row{"trevalis.rendering 1.0", "View3D", "View3D"}})
    {
        QQmlComponent component(&engine);
        // Builds a two-line QML document for each row, for example "import trevalis.core 1.0"
        // followed by "CommandManager {}".
        component.setData(QStringLiteral("import %1\n%2 {}\n").arg(row.import, row.type).toUtf8(), QUrl());
        // The caller owns what create() returns. It is null when the import or the type is
        // unknown, and errorString() then gives the reason.
        std::unique_ptr<QObject> const made(component.create());
        ASSERT_NE(made, nullptr) << row.type << ": " << component.errorString().toStdString();
        // The QML name alone proves little; the meta-object shows which C++ class stands behind
        // it.
        EXPECT_STREQ(made->metaObject()->className(), row.className);
    }
}

TEST(ApplicationContextBaseQtTest, EachWakeUpDrainsOnTheUIThread)
{
    QGuiApplication& app = QtTestApp();
    TheTestContextRecord() = {};
    QQmlEngine engine;
    ApplicationContextBaseQt base(app, engine);
    IUIUpdateQueue& queue = QueueOf(base);
    std::vector<std::thread::id> ran_on;
    std::thread([&] {
        // The thread is joined before any event is handled, so all three calls are waiting at once
        // and could be merged into one wake-up; the test demands three drains.
        for (int i = 0; i < 3; ++i)
            queue.RunOnUIThread([&] { ran_on.push_back(std::this_thread::get_id()); });
    }).join();
    EXPECT_TRUE(ran_on.empty()) << "nothing runs before the event loop";
    DrainEvents();
    EXPECT_EQ(TheTestContextRecord().drains, 3) << "one drain per wake-up";
    ASSERT_EQ(ran_on.size(), 3u);
    // The callbacks must run on the thread that drains the events, which is the test's own, and
    // not on the one that queued them.
    for (auto const id : ran_on)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ApplicationContextBaseQtTest, TheQmlMadeFormHoldsNothing)
{
    QtTestApp();
    ApplicationContextBaseQt made_by_qml;
    EXPECT_EQ(made_by_qml.GetApplicationContext(), nullptr);
    EXPECT_EQ(made_by_qml._GetCommandManager(), nullptr);
    // With no context behind the object, closing and draining must simply return; the test passes
    // by not crashing.
    made_by_qml.OnApplicationClosed();
    made_by_qml.OnUIThreadWork();
    CommandManagerQt bridge;
    bridge.invokeCommand(QStringLiteral("dropped"));
}

TEST(QtUtilitiesTest, FormatURLAgreesWithPythonsUrllib)
{
    QtTestApp();
    std::vector<std::string> const urls = {
        "file:///home/user/part.stl",      "file:///home/user/my%20part.stl", "file:///tmp/a%2Bb%25c.3mf",
        "file:///home/user/Gr%C3%BCn.stl", "qrc:/resources/data/x.stl",       "https://example.org/part.stl",
        "file://localhost/etc/hosts",      "relative/part.stl",
    };
    std::ostringstream script;
    script << "import urllib.parse as p\nfor u in [";
    for (auto const& url : urls)
        script << "\"" << url << "\",";
    script << "]:\n r = p.urlparse(u)\n print(p.unquote(r.path) if r.scheme == \"file\" else \"\")";
    std::istringstream expected(RunPython(script.str()));
    QtUtilities utilities;
    for (auto const& url : urls)
    {
        std::string line;
        // Stops at the first missing line, as when Python did not start, rather than comparing
        // with an empty string.
        ASSERT_TRUE(std::getline(expected, line)) << "python gave no line for " << url;
        EXPECT_EQ(utilities.FormatURL(QUrl(QString::fromStdString(url))).toStdString(), line) << url;
    }
}

TEST(QtUtilitiesTest, FilesAndFoldersAreToldApart)
{
    QtTestApp();
    QtUtilities utilities;
    // The process id keeps runs that happen side by side out of each other's folder.
    std::filesystem::path const folder = std::filesystem::temp_directory_path() / ("trev-qtutilities-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "file.builder") << "x";
    QString const file = QString::fromStdString((folder / "file.builder").string());
    QString const dir = QString::fromStdString(folder.string());
    EXPECT_TRUE(utilities.FileExists(file));
    EXPECT_FALSE(utilities.FileExists(dir));
    EXPECT_FALSE(utilities.FileExists(dir + "/missing.builder"));
    EXPECT_FALSE(utilities.FileExists(QString()));
    EXPECT_EQ(utilities.FolderOrHome(dir), dir);
    // A path that exists but is a file counts as no folder, so the home folder is the answer, as
    // it is for an empty path.
    EXPECT_EQ(utilities.FolderOrHome(file), QDir::homePath());
    EXPECT_EQ(utilities.FolderOrHome(QString()), QDir::homePath());
    std::filesystem::remove_all(folder);
}
