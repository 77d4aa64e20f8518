#pragma once
// The body of the TrevBuilder program, callable by main and by the in-process view tests.

#include <functional>

class ApplicationContext;
class ApplicationContextQt;
class MainWindow;

/// What a caller of RunTrevBuilder is handed once the main window has been shown and the event loop runs.
struct TrevBuilderSession
{
    ApplicationContextQt& contextQt;
    ApplicationContext& context;
    MainWindow& window;
};

/// Shows the splash, builds the application context and the main window, opens the file named on the
/// command line and runs the event loop until the last window closes; then tears everything down in order.
/// Returns the program's exit code (-1 when the context or the window could not be made).
/// `started`, when given, runs once from the event loop after the window was shown; the event loop ends
/// when it returns (the program itself passes none).
int RunTrevBuilder(int& argc, char** argv, std::function<void(TrevBuilderSession&)> const& started = {});
