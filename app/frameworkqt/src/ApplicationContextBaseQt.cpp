#include "app/frameworkqt/ApplicationContextBaseQt.h"
#include "app/frameworkqt/View3D.h"

#include "app/core/ICommandManager.h"
#include "app/framework/UIUpdateQueue.h"

#include "common/string/StringConversion.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>

#include <clocale>

ApplicationContextBaseQt::ApplicationContextBaseQt(QObject*) : QObject(nullptr) {}

ApplicationContextBaseQt::ApplicationContextBaseQt(QGuiApplication& application, QQmlEngine& engine) : QObject(nullptr)
{
    // Qt's application took the C library's locale from the environment; in a locale with a decimal comma
    // the C and C++ number conversions (printer reports, preferences, G-code values) would read "60.25" as
    // 60 or write "0,5". Numbers between programs and in files keep the C form; the views format and read
    // numbers for the user through QLocale and their own locales, which this leaves alone.
    std::setlocale(LC_NUMERIC, "C");
    connect(&application, &QGuiApplication::lastWindowClosed, this, &ApplicationContextBaseQt::OnApplicationClosed);
    connect(this, &ApplicationContextBaseQt::_DoUIThreadWork, this, &ApplicationContextBaseQt::OnUIThreadWork,
            Qt::QueuedConnection);

    _utilities = std::make_unique<QtUtilities>();
    qmlRegisterType<QtUtilities>("trevalis.utilities", 1, 0, "Utilities");
    _commands = std::make_unique<CommandManagerQt>();
    qmlRegisterType<CommandManagerQt>("trevalis.core", 1, 0, "CommandManager");
    _properties = CreatePropertySet(*engine.rootContext());

    std::string const folder = StringConversion::ConvertUTF8ToTrevString(QCoreApplication::applicationDirPath().toStdString());
    _context = CreateApplicationContext(folder, *_properties, [this] { emit _DoUIThreadWork(); });

    ICommandManager* manager = nullptr;
    for (IService* service : _context->_GetServices())
        if ((manager = dynamic_cast<ICommandManager*>(service)) != nullptr)
            break;
    _commands->AttachCommandManager(manager);

    qmlRegisterType<ApplicationContextBaseQt>("trevalis.core", 1, 0, "ApplicationContextBase");
    qmlRegisterType<View3D>("trevalis.rendering", 1, 0, "View3D");
}

ApplicationContextBaseQt::~ApplicationContextBaseQt()
{
    _utilities.reset();
    _context.reset();
    _properties.reset();
    _commands.reset();
}

QQmlContext* ApplicationContextBaseQt::GetQmlContext() const
{
    return _properties ? GetPropertySetContext(*_properties) : nullptr;
}

void ApplicationContextBaseQt::OnApplicationClosed()
{
    if (_context)
        _context->OnApplicationClosed();
}

void ApplicationContextBaseQt::OnUIThreadWork()
{
    if (!_context)
        return;
    for (IService* service : _context->_GetServices())
        if (auto* manager = dynamic_cast<IUIUpdateManager*>(service))
        {
            manager->ProcessMessages();
            return;
        }
}
