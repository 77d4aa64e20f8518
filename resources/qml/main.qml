import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Controls 2.12 as QQC2
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12
import Qt.labs.settings 1.0
import trevalis.core 1.0
import trevalis.rendering 1.0
import trevalis.viewmodels 1.0
import "ProjectFileName.js" as ProjectFileName
import "FileDialogFolders.js" as FileDialogFolders

// The main window: the part list and the operations on the left, the 3-D view in the middle, the side
// panel's four tabs on the right, the view menu and bar above and the status bar below.
ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: "TrevBuilder"
    width: 1280
    height: 800
    // The part list, the side panel and some of the 3-D view side by side; the print page's settings, its
    // buttons and the temperature plot one above the other.
    minimumWidth: 1024
    minimumHeight: 640

    property ApplicationContext _applicationContext
    property PartsDatabaseVM _partsDB
    property OperationsVM _operationsVM
    property CloudDatabaseVM _allCloudDB
    property CloudDatabaseVM _favCloudDB
    property CloudDatabaseVM _uploadsCloudDB
    property CloudDatabaseVM _searchCloudDB

    // New, open and save wait while an import or an autoplacement runs.
    readonly property bool actionsBlocked: typeof m_block_actions !== "undefined" && m_block_actions.m_value
    readonly property var sceneViewModel: typeof m_scene_view_model !== "undefined" ? m_scene_view_model : null
    readonly property bool previewActive: typeof m_preview_active !== "undefined" && m_preview_active.m_value
    readonly property int nozzleCount: {
        if (typeof m_buildparameter_viewmodel === "undefined" || !m_buildparameter_viewmodel)
            return 1
        var nozzles = m_buildparameter_viewmodel.get("m_number_of_nozzles")
        return nozzles ? nozzles.m_value : 1
    }
    // The program's version as four numbers.
    readonly property string programVersion: {
        var parts = (Qt.application.version || "0").split(".")
        while (parts.length < 4)
            parts.push("0")
        return parts.slice(0, 4).join(".")
    }
    readonly property var versionMap: typeof m_version !== "undefined" ? m_version : null
    // Unsaved changes: a new project, opening another and closing the program ask first.
    readonly property var projectDirtyNode: typeof m_project_model !== "undefined" && m_project_model
                                            ? m_project_model.get("m_is_dirty") : null
    readonly property bool projectDirty: projectDirtyNode ? projectDirtyNode.m_value : false
    // A print job runs (starting, generating, printing, pausing, paused or resuming): quitting stops it.
    readonly property bool printRunning: typeof m_printer_state !== "undefined" && m_printer_state
                                         && m_printer_state.m_value >= 5 && m_printer_state.m_value <= 10
    // The extension of project files (without its dot), from the edition's "oem" preferences.
    readonly property string projectExtension: {
        var oem = typeof m_preferences !== "undefined" && m_preferences ? m_preferences.get("oem") : null
        var extension = oem ? oem.get("file_extension") : null
        return extension ? String(extension.m_value) : ""
    }

    function invoke(command) {
        if (_applicationContext && _applicationContext.commandManager)
            _applicationContext.commandManager.invokeCommand(command)
    }
    function invokeJson(name, parameters) {
        invoke(JSON.stringify({ name: name, parameters: parameters }))
    }
    function localPath(url) {
        return _applicationContext && _applicationContext.utilities
                ? _applicationContext.utilities.FormatURL(url) : url.toString().replace(/^file:\/\//, "")
    }
    function toggle(name) {
        var node = sceneViewModel ? sceneViewModel.get(name) : null
        if (node)
            node.m_value = !node.m_value
    }

    menuBar: MenuBar {
        id: menuBar
        objectName: "menuBar"
        // A menu closed by Escape leaves the bar believing it open: its button would stay highlighted and
        // the next click on it would only close it again. Such a close, which no click on a button made, is
        // passed on to the bar as the click that closes the menu.
        property bool buttonTriggered: false
        delegate: MenuBarItem { onTriggered: menuBar.buttonTriggered = true }
        function menuClosed(menu) {
            if (buttonTriggered) {
                buttonTriggered = false
                return
            }
            for (var i = 0; i < count; ++i) {
                var button = itemAt(i)
                if (button && button.menu === menu && button.highlighted) {
                    button.triggered()
                    button.highlighted = false
                    // The bar takes the keyboard for that click; it goes back to the window's content.
                    button.focus = false
                    focus = false
                }
            }
        }
        Menu {
            id: fileMenu
            objectName: "fileMenu"
            title: "&File"
            onAboutToShow: menuBar.buttonTriggered = false
            onClosed: menuBar.menuClosed(fileMenu)
            Action {
                objectName: "actionNewProject"
                text: "&New project"
                shortcut: StandardKey.New
                enabled: !mainWindow.actionsBlocked
                onTriggered: mainWindow.askBeforeLosingChanges("new")
            }
            Action {
                objectName: "actionOpenProject"
                text: "&Open project…"
                shortcut: StandardKey.Open
                enabled: !mainWindow.actionsBlocked
                onTriggered: mainWindow.askBeforeLosingChanges("open")
            }
            Action {
                objectName: "actionSaveProject"
                text: "&Save project…"
                shortcut: StandardKey.Save
                enabled: !mainWindow.actionsBlocked
                onTriggered: {
                    mainWindow.savingBefore = ""
                    mainWindow.openFileDialog("save")
                }
            }
            MenuSeparator {}
            Action {
                objectName: "actionImportParts"
                text: "&Import parts…"
                onTriggered: mainWindow.openFileDialog("import")
            }
            MenuSeparator {}
            Action {
                text: "&Quit"
                shortcut: StandardKey.Quit
                onTriggered: mainWindow.close()
            }
        }
        Menu {
            id: viewMenu
            objectName: "viewMenu"
            title: "&View"
            onAboutToShow: menuBar.buttonTriggered = false
            onClosed: menuBar.menuClosed(viewMenu)
            Repeater {
                model: viewBar.cameraCommands
                delegate: MenuItem {
                    objectName: "viewMenu_" + modelData.name
                    text: modelData.name.replace("View.", "").replace("ZoomSelection", "Zoom to selection")
                    onTriggered: mainWindow.invoke(modelData.name)
                }
            }
            MenuSeparator {}
            Repeater {
                model: viewBar.displaySwitches
                delegate: MenuItem {
                    readonly property var target: mainWindow.sceneViewModel ? mainWindow.sceneViewModel.get(modelData.name) : null
                    objectName: "viewMenu_" + modelData.name
                    text: modelData.text
                    checkable: true
                    checked: target ? target.m_value : false
                    onTriggered: {
                        mainWindow.toggle(modelData.name)
                        checked = Qt.binding(function() { return target ? target.m_value : false })
                    }
                }
            }
        }
    }

    header: ViewBar {
        id: viewBar
        sceneViewModel: mainWindow.sceneViewModel
        onCommand: mainWindow.invoke(name)
    }

    footer: ToolBar {
        id: statusBar
        objectName: "statusBar"
        height: 28
        // The operations' summary: what runs, or the latest result.
        readonly property var summary: typeof m_operations_status !== "undefined" ? m_operations_status : null
        function summaryValue(name, fallback) {
            var node = summary ? summary.get(name) : null
            return node ? node.m_value : fallback
        }
        readonly property int running: summaryValue("m_running", 0)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            Label {
                objectName: "statusText"
                Layout.fillWidth: true
                // A connect to the printer is told while no operation runs; the latest result after it.
                readonly property bool connecting: typeof m_printer_state !== "undefined" && m_printer_state
                                                   && m_printer_state.m_value === 2
                readonly property bool failure: statusBar.running === 0 && !connecting
                                                && statusBar.summaryValue("m_failed", false)
                text: statusBar.running === 0 && connecting ? qsTr("Connecting to the printer…")
                                                                : statusBar.summaryValue("m_text", "Ready")
                color: failure ? "#c0392b" : palette.windowText
                elide: Text.ElideRight
            }
            ProgressBar {
                objectName: "overallProgress"
                visible: statusBar.running > 0
                Layout.preferredWidth: 240
                from: 0
                to: 1
                value: statusBar.summaryValue("m_progress", 0)
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Left: the parts and the operations.
        ColumnLayout {
            objectName: "leftPanel"
            Layout.preferredWidth: 300
            Layout.maximumWidth: 300
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 4
                spacing: 2
                ToolButton {
                    objectName: "partListAdd"
                    text: "Add…"
                    onClicked: mainWindow.openFileDialog("import")
                }
                ToolButton {
                    objectName: "partListSelectAll"
                    text: "All"
                    onClicked: mainWindow.invoke("PartList.ChangeSelection?Type=SelectAll")
                }
                ToolButton {
                    objectName: "partListInvert"
                    text: "Invert"
                    onClicked: mainWindow.invoke("PartList.ChangeSelection?Type=Invert")
                }
                ToolButton {
                    objectName: "partListShowAll"
                    text: "Show/hide"
                    onClicked: mainWindow.invoke("PartList.ShowAll?Type=ShowHideAll")
                }
                ToolButton {
                    objectName: "partListDelete"
                    text: "Delete"
                    onClicked: mainWindow.invoke("PartList.DeleteSelected")
                }
            }

            ListView {
                id: partList
                objectName: "partList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: mainWindow._partsDB
                ScrollBar.vertical: ScrollBar {}

                // A click below the rows clears the selection. It lies behind the rows, on the list itself
                // rather than on its moving content.
                MouseArea {
                    objectName: "partListBackground"
                    parent: partList
                    z: -1
                    anchors.fill: parent
                    onClicked: mainWindow.invokeJson("PartListItemSelected", { index: -1, shift: false, ctrl: false })
                }

                delegate: PartListItem {
                    id: partRow
                    readonly property int partId: model.m_id !== undefined ? model.m_id : -1
                    width: partList.width
                    index: model.index
                    name: model.name !== undefined ? model.name : ""
                    isSelected: model.is_selected === true
                    isVisible: model.is_visible !== false
                    partColor: model.m_color !== undefined ? model.m_color : "#9e9e9e"
                    triangles: model.m_number_of_triangles !== undefined ? model.m_number_of_triangles : 0
                    buildable: model.m_is_buildable === true
                    buildableKnown: model.m_is_buildable_valid === true
                    oversize: model.m_oversize !== undefined ? model.m_oversize : ""
                    printColor: model.m_print_color !== undefined ? model.m_print_color : 0
                    nozzleCount: mainWindow.nozzleCount
                    thumbnailSource: "PartListThumbnail.qml"
                    thumbnailProperties: ({ partId: partRow.partId, applicationContext: mainWindow._applicationContext })
                    onSelectRequested: mainWindow.invokeJson("PartListItemSelected", { index: index, shift: shift, ctrl: ctrl })
                    onVisibilityToggled: model.is_visible = visible
                    onPrintColorChosen: model.m_print_color = printColor
                }
            }

            OperationsPanel {
                id: operationsPanel
                Layout.fillWidth: true
                Layout.preferredHeight: 240
                model: mainWindow._operationsVM
                status: typeof m_operations_status !== "undefined" ? m_operations_status : null
            }
        }

        // Middle: the 3-D view, with the preview's controls over it while the preview is on.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            View3D {
                id: view3D
                objectName: "view3D"
                anchors.fill: parent
                applicationContext: mainWindow._applicationContext
                m_3drotation: true
            }
            Loader {
                objectName: "previewLoader"
                anchors.fill: view3D
                active: mainWindow.previewActive
                source: "PreviewControls.qml"
            }
        }

        // Right: the side panel.
        ColumnLayout {
            objectName: "sidePanel"
            Layout.preferredWidth: 400
            Layout.maximumWidth: 400
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 0
            TabBar {
                id: tabs
                objectName: "sideTabs"
                Layout.fillWidth: true
                property var visited: [true, false, false, false]
                onCurrentIndexChanged: {
                    if (!visited[currentIndex]) {
                        var next = visited.slice()
                        next[currentIndex] = true
                        visited = next
                    }
                }
                TabButton { objectName: "tabPrepare"; text: "Prepare" }
                TabButton { objectName: "tabPrint"; text: "Print" }
                TabButton { objectName: "tabPrinter"; text: "Printer" }
                TabButton { objectName: "tabExplore"; text: "Explore" }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex
                // A page is made when its tab is first shown, and kept.
                Loader { objectName: "prepareLoader"; source: "PageContainer.qml"; active: tabs.visited[0] }
                Loader { objectName: "printLoader"; source: "PrintPage.qml"; active: tabs.visited[1] }
                Loader { objectName: "printerLoader"; source: "PrinterPage.qml"; active: tabs.visited[2] }
                Loader { objectName: "exploreLoader"; source: "ExplorePage.qml"; active: tabs.visited[3] }
            }
        }
    }

    // What a new project, an open and closing do once the user has answered (or when nothing is unsaved).
    function proceed(action) {
        if (action === "new") {
            projectFile = ""
            invoke("Project.Create")
        }
        else if (action === "open")
            openFileDialog("open")
        else if (action === "close") {
            closeConfirmed = true
            close()
        }
    }
    function askBeforeLosingChanges(action) {
        savingBefore = ""
        if (!projectDirty && !(action === "close" && printRunning)) {
            proceed(action)
            return
        }
        projectQuestion.action = action
        // Set before it opens, as the action is: the question's size follows its text.
        projectQuestion.closeText = (printRunning ? "A print is running: quitting stops it. " : "")
                + (projectDirty ? "When closing the application, all changes will be lost. Save current project first?"
                                : "Quit anyway?")
        projectQuestion.unsavedChanges = projectDirty
        projectQuestion.stopsAPrint = action === "close" && printRunning
        projectQuestion.title = projectQuestion.stopsAPrint ? "Stop the print and quit?" : "Unsaved changes"
        projectQuestion.open()
    }
    property bool closeConfirmed: false
    // The action waiting for the save the user chose first; it goes on once the project is saved.
    property string savingBefore: ""
    onProjectDirtyChanged: {
        if (!projectDirty && savingBefore !== "") {
            var action = savingBefore
            savingBefore = ""
            // Later: the save may have been made from the file dialog that the action makes afresh.
            Qt.callLater(proceed, action)
        }
    }
    onClosing: function(close) {
        if (closeConfirmed || (!projectDirty && !printRunning))
            return
        close.accepted = false
        askBeforeLosingChanges("close")
    }

    // Controls' dialog (the Dialogs import's one of the same name is another type).
    QQC2.Dialog {
        id: projectQuestion
        objectName: "projectQuestion"
        property string action: ""
        // What closing asks: whether a print runs, whether changes are unsaved.
        property string closeText: ""
        property bool unsavedChanges: true
        // Closing stops the print that runs.
        property bool stopsAPrint: false
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        modal: true
        // Only the two answers close it: Escape or a click outside must not count as "No".
        closePolicy: QQC2.Popup.NoAutoClose
        title: "Unsaved changes"
        Label {
            objectName: "projectQuestionText"
            text: projectQuestion.action === "new"
                  ? "When opening a new project, all changes will be lost. Save current project first?"
                  : projectQuestion.action === "open"
                    ? "When opening another project, all changes will be lost. Save current project first?"
                    : projectQuestion.closeText
            wrapMode: Text.WordWrap
            width: 420
        }
        // Closing offers Save (only with unsaved changes), the quit itself (Discard, or what stopping the
        // print says) and Cancel: quitting by mistake must not cost the changes.
        readonly property bool closing: action === "close"
        footer: QQC2.DialogButtonBox {
            Button {
                objectName: "projectQuestionYes"
                text: projectQuestion.closing ? "Save" : "Yes"
                visible: !projectQuestion.closing || projectQuestion.unsavedChanges
                QQC2.DialogButtonBox.buttonRole: QQC2.DialogButtonBox.YesRole
            }
            Button {
                objectName: "projectQuestionNo"
                text: !projectQuestion.closing ? "No"
                      : projectQuestion.stopsAPrint ? "Stop the print and quit" : "Discard"
                QQC2.DialogButtonBox.buttonRole: QQC2.DialogButtonBox.DestructiveRole
                // No goes on without saving.
                onClicked: {
                    projectQuestion.close()
                    mainWindow.proceed(projectQuestion.action)
                }
            }
            Button {
                objectName: "projectQuestionCancel"
                text: "Cancel"
                visible: projectQuestion.closing
                QQC2.DialogButtonBox.buttonRole: QQC2.DialogButtonBox.RejectRole
            }
        }
        // Yes saves first: the action goes on once the save has made the project clean.
        onAccepted: {
            mainWindow.openFileDialog("save")
            mainWindow.savingBefore = action
        }
        // Cancel leaves everything as it was.
        onRejected: mainWindow.savingBefore = ""
    }

    // The folder each kind of file was last chosen in ("parts", "projects"), kept between runs.
    Settings {
        id: dialogFolders
        category: "FileDialogs"
        property string parts: ""
        property string projects: ""
    }
    // The project's file: the one last saved or opened, or the one named on the command line; "" for a
    // new project. A save starts from its name.
    property string projectFile: ""
    // The project file being opened: it becomes the project's file only once it has opened, so that a
    // damaged file leaves the project's name as it was.
    property string openingProjectFile: FileDialogFolders.projectArgument(Qt.application.arguments, projectExtension)
    Connections {
        target: operationsPanel
        function onOperationEnded(name, succeeded) {
            if (name !== "Importing project" || openingProjectFile === "")
                return
            if (succeeded)
                projectFile = openingProjectFile
            openingProjectFile = ""
        }
    }
    function rememberFolder(purpose, path) {
        dialogFolders[FileDialogFolders.kindOf(purpose)] = FileDialogFolders.folderOf(path)
    }
    function startFolder(purpose) {
        var folder = dialogFolders[FileDialogFolders.kindOf(purpose)]
        return _applicationContext && _applicationContext.utilities
                ? _applicationContext.utilities.FolderOrHome(folder) : folder
    }

    // A file dialog is made afresh each time, so that it shows nothing of the one before. It starts in the
    // folder last used for its kind of file, a save from the project's own name.
    function openFileDialog(purpose) {
        openFileDialogAt(purpose, "")
    }
    // The same, starting from `file` instead when it is not empty.
    function openFileDialogAt(purpose, file) {
        fileDialogLoader.active = false
        fileDialogLoader.purpose = purpose
        fileDialogLoader.active = true
        var dialog = fileDialogLoader.item
        var folder = file ? FileDialogFolders.folderOf(file) : startFolder(purpose)
        dialog.folder = FileDialogFolders.urlOf(folder)
        dialog.title = purpose === "import" ? "Import parts" : (purpose === "open" ? "Open project" : "Save project")
        dialog.selectMultiple = purpose === "import"
        dialog.selectExisting = purpose !== "save"
        var projects = "Projects (*." + projectExtension + ")"
        dialog.nameFilters = purpose === "import" ? ["STL files (*.stl *.STL)", "All files (*)"]
                                                  : purpose === "open" ? [projects, "All files (*)"] : [projects]
        // A save starts from the project's own name, in the folder of projects.
        dialog.startFolder = folder
        dialog.startName = file ? FileDialogFolders.fileNameOf(file)
                                : purpose === "save" ? FileDialogFolders.fileNameOf(projectFile) : ""
        dialog.open()
        Qt.callLater(dialog.showStartName)
    }
    // Saves the project under the chosen path, with the project extension appended when the name has
    // none; a name with another extension is refused with a word on what it needs.
    function saveProject(path) {
        var file = ProjectFileName.savePath(path, projectExtension)
        if (file === "") {
            savingBefore = ""
            var name = String(path).substring(String(path).lastIndexOf("/") + 1)
            projectNameMessage.text = "Projects are saved with the extension \"." + projectExtension + "\"; \""
                    + name + "\" was not saved. Choose a name ending in \"." + projectExtension
                    + "\", or one without an extension."
            projectNameMessage.open()
            return false
        }
        // An existing file is replaced only when the user says so.
        if (_applicationContext && _applicationContext.utilities && _applicationContext.utilities.FileExists(file)) {
            replaceQuestion.file = file
            replaceQuestion.open()
            return false
        }
        exportProject(file)
        return true
    }
    function exportProject(file) {
        projectFile = file
        rememberFolder("save", file)
        invokeJson("Project.Export", { file_name: file })
    }
    ReplaceFileQuestion {
        id: replaceQuestion
        parent: Overlay.overlay
        onReplace: mainWindow.exportProject(file)
        // No keeps the file and goes back to the save dialog, to choose another name; the action waiting for
        // the save waits on (giving up the dialog drops it).
        onRejected: mainWindow.openFileDialogAt("save", file)
    }
    Loader {
        id: fileDialogLoader
        property string purpose: ""
        active: false
        sourceComponent: FileDialog {
            objectName: "fileDialog"
            // The folder the dialog started in and the file name it offers there ("" for none).
            property string startFolder: ""
            property string startName: ""
            // The dialog sets its path field to the folder whenever it shows one; in the folder it started
            // in, the field then offers the name (after the dialog's own handlers have run).
            function showStartName() {
                if (startName === "" || mainWindow.localPath(folder) !== startFolder)
                    return
                var field = FileDialogFolders.pathField(contentItem)
                if (field)
                    field.text = startFolder + (startFolder.slice(-1) === "/" ? "" : "/") + startName
            }
            onFolderChanged: Qt.callLater(showStartName)
            // A save given up leaves the waiting action undone.
            onRejected: mainWindow.savingBefore = ""
            onAccepted: {
                if (fileDialogLoader.purpose === "import") {
                    var names = []
                    for (var i = 0; i < fileUrls.length; ++i)
                        names.push(mainWindow.localPath(fileUrls[i]))
                    if (names.length > 0)
                        mainWindow.rememberFolder("import", names[0])
                    mainWindow.invokeJson("PartList.Import", { file_names: names })
                } else if (fileDialogLoader.purpose === "open") {
                    var project = mainWindow.localPath(fileUrl)
                    mainWindow.rememberFolder("open", project)
                    mainWindow.openingProjectFile = project
                    mainWindow.invokeJson("Project.Import", { file_name: project })
                } else {
                    mainWindow.saveProject(mainWindow.localPath(fileUrl))
                }
            }
        }
    }

    // Why a project was not saved under the name chosen.
    QQC2.Dialog {
        id: projectNameMessage
        objectName: "projectNameMessage"
        property alias text: projectNameText.text
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        modal: true
        title: "Project not saved"
        width: 460
        standardButtons: QQC2.Dialog.Ok
        Label {
            id: projectNameText
            objectName: "projectNameText"
            wrapMode: Text.WordWrap
            width: projectNameMessage.availableWidth
        }
    }

    WarningDialog {
        id: warningDialog
        parent: Overlay.overlay
        service: typeof m_notification_service !== "undefined" ? m_notification_service : null
        // A warning (a save that failed among them) drops the action waiting for a save.
        onVisibleChanged: if (visible) mainWindow.savingBefore = ""
    }

    PrinterFailureDialog {
        id: printFailureDialog
        parent: Overlay.overlay
        failure: typeof m_print_failure !== "undefined" ? m_print_failure : null
    }
    PrinterFailureDialog {
        id: connectFailureDialog
        objectName: "connectFailureDialog"
        parent: Overlay.overlay
        heading: "Could not connect to the printer"
        connectHints: true
        failure: typeof m_connect_failure !== "undefined" ? m_connect_failure : null
    }
    // A connection that ended other than asked: an idle printer lost, a disconnect that may have left the
    // heaters on.
    PrinterFailureDialog {
        id: connectionFailureDialog
        objectName: "connectionFailureDialog"
        parent: Overlay.overlay
        heading: "Printer disconnected"
        failure: typeof m_connection_failure !== "undefined" ? m_connection_failure : null
    }

    NewVersionPopup {
        id: newVersionPopup
        parent: Overlay.overlay
        applicationName: "TrevBuilder"
    }

    // A newer version is offered once it is known and no other popup is open.
    Connections {
        target: mainWindow.versionMap ? mainWindow.versionMap.get("new_version") : null
        ignoreUnknownSignals: true
        function onValueChanged() {
            var offered = mainWindow.versionMap.get("new_version").m_value
            if (offered === "" || mainWindow.programVersion.indexOf(offered + ".") === 0)
                return
            if (warningDialog.visible || newVersionPopup.visible)
                return
            var address = mainWindow.versionMap.get("uri")
            newVersionPopup.newVersion = offered
            newVersionPopup.uri = address ? address.m_value : ""
            newVersionPopup.open()
        }
    }

    // The running version goes to the new-version service once, when the window is loaded.
    property bool _versionSent: false
    Component.onCompleted: {
        if (_versionSent || !versionMap)
            return
        var current = versionMap.get("current_version")
        if (current) {
            current.m_value = programVersion
            _versionSent = true
        }
    }
}
