#pragma once
// The main window of TrevBuilder and the view models behind its lists.

#include <memory>
#include <string>

class ApplicationContext;
class ApplicationContextQt;
class OperationsStatusViewModel;
class OperationsViewModel;
class PartsDatabaseViewModel;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class QtListModel;

/// The window made from "qrc:/resources/qml/main.qml" in the context of the property set, with the
/// properties "_applicationContext", "_partsDB" and "_operationsVM", and the operations' summary
/// "m_operations_status" in the property set. Destroyed in order: the operations view model and its list
/// model, the summary, the parts view model and its list model, the window, the component.
class MainWindow
{
public:
    ~MainWindow();
    QQuickWindow* GetWindow() const { return _window; }
    QtListModel& GetPartsModel() const { return *_partsModel; }
    QtListModel& GetOperationsModel() const { return *_operationsModel; }

private:
    friend std::unique_ptr<MainWindow> CreateMainWindow(QQmlEngine&, ApplicationContextQt&, std::string&);
    MainWindow() = default;
    std::unique_ptr<QQmlComponent> _component;
    QQuickWindow* _window = nullptr;
    std::unique_ptr<QtListModel> _partsModel;
    std::unique_ptr<PartsDatabaseViewModel> _partsViewModel;
    std::unique_ptr<QtListModel> _operationsModel;
    std::unique_ptr<OperationsViewModel> _operationsViewModel;
    std::unique_ptr<OperationsStatusViewModel> _operationsStatus;
};

/// Makes the main window (not shown yet); null, with the component's error text in `error`, when the QML
/// could not be created or is no window.
std::unique_ptr<MainWindow> CreateMainWindow(QQmlEngine& engine, ApplicationContextQt& contextQt, std::string& error);

/// Opens the one file named on the command line: a project when the path holds the edition's extension,
/// else an STL file when it holds ".stl"; nothing for any other path or number of arguments.
void OpenCommandLineFile(ApplicationContext& context, int argc, char** argv);
