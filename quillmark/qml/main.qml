import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import Qt.labs.settings 1.0 as LabsSettings
import trevalis.quillmark 1.0
import trevalis.utilities 1.0
import "Values"
import "TrevComponents"

Window {
    id: root
    objectName: "mainWindow"
    title: "Profile editor"
    width: Dimensions.windowWidth
    height: Dimensions.windowHeight
    minimumWidth: Dimensions.windowWidth
    minimumHeight: Dimensions.windowHeight
    visible: true
    color: Colors.windowBackground

    property Database _database: null
    readonly property bool valid: _database === null ? true : _database.m_valid
    property alias tooltipLayer: tooltipLayer

    onClosing: _database = null

    function executeAction(name) {
        console.log("Action: " + name)
        if (name === "save") {
            save()
        } else if (name === "import") {
            openInLastFolder(importFileDialog)
        } else if (name === "export") {
            startExport()
        } else if (name === "update") {
            if (_database && _database.m_updates > 0)
                _database.updateOEMProfileFile()
            else
                upToDateDialog.open()
        } else if (name === "quit") {
            _database = null
            root.close()
        }
    }

    // True once the database is written; a failure is shown and the window stays.
    function save() {
        if (!_database)
            return false
        if (_database.saveDatabase())
            return true
        saveFailedDialog.open()
        return false
    }

    function openImportSelection(url) {
        importSelection.url = url
        importSelection.open()
    }

    function startExport() {
        if (!_database)
            return
        _database.onExportProfile(true)
        exportDialog.open()
    }

    function saveExport(url) {
        console.log("You're saving to: " + url)
        if (!_database)
            return
        var path = utilities.FormatURL(url)
        rememberFolder(path)
        // The user learns where the profiles went, or that they did not.
        if (_database.exportProfile(url))
            exportResultDialog.text = "The profiles were exported to " + path + "."
        else
            exportResultDialog.text = "The profiles could not be exported to " + path
                    + ". Choose a folder that exists and can be written to."
        exportResultDialog.open()
    }
    // An existing file is replaced only when the user says so.
    function saveExportOrAsk(url) {
        var path = utilities.FormatURL(url)
        if (path !== "" && utilities.FileExists(path)) {
            replaceExportDialog.url = url
            var slash = path.lastIndexOf("/")
            replaceExportDialog.text = "\"" + path.substring(slash + 1) + "\" already exists in "
                    + (slash > 0 ? path.substring(0, slash) : "/") + ". Replace it?"
            replaceExportDialog.open()
            return
        }
        saveExport(url)
    }

    // The folder a profiles file was last imported from or exported to, kept between runs; the dialogs
    // start there (in the home folder before any, or when it has gone).
    Utilities { id: utilities }
    LabsSettings.Settings {
        id: dialogFolders
        objectName: "dialogFolders"
        category: "FileDialogs"
        property string profiles: ""
    }
    function rememberFolder(path) {
        var slash = String(path).lastIndexOf("/")
        if (slash >= 0)
            dialogFolders.profiles = slash > 0 ? String(path).substring(0, slash) : "/"
    }
    function folderUrl(folder) {
        return "file://" + String(folder).split("/").map(encodeURIComponent).join("/")
    }
    function lastFolderUrl() {
        return folderUrl(utilities.FolderOrHome(dialogFolders.profiles))
    }
    function openInLastFolder(fileDialog) {
        fileDialog.folder = lastFolderUrl()
        fileDialog.open()
    }

    Shortcut { sequence: Shortcuts.save; onActivated: root.executeAction("save") }
    Shortcut { sequence: Shortcuts.importProfiles; onActivated: root.executeAction("import") }
    Shortcut { sequence: Shortcuts.exportProfiles; onActivated: root.executeAction("export") }
    Shortcut { sequence: Shortcuts.quit; onActivated: root.executeAction("quit") }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        database: root._database
        onActionRequested: root.executeAction(name)
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: warningBar.top; margins: 10 }

        ProfileList {
            id: profileList
            objectName: "profileList"
            width: 250
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            database: root._database
            tooltipLayer: tooltipLayer
        }
        ProfileContent {
            id: profileContent
            objectName: "profileContent"
            anchors { left: profileList.right; leftMargin: 10; right: parent.right; top: parent.top; bottom: parent.bottom }
            visible: profileList.selectedGroup >= 0
            group: profileList.selectedGroupModel
            profile: profileList.selectedProfileModel
            profileSelected: profileList.selectedProfile >= 0
            tooltipLayer: tooltipLayer
        }
    }

    Rectangle {
        id: warningBar
        objectName: "warningBar"
        anchors { left: parent.left; right: parent.right; bottom: statusBar.top }
        height: root.valid ? 0 : Dimensions.warningBarHeight
        clip: true
        color: Colors.warningBar
        Behavior on height { NumberAnimation { duration: Time.warningBar } }
        Rectangle {
            anchors.fill: parent
            opacity: 0.1
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#ffffff" }
                GradientStop { position: 1.0; color: "#000000" }
            }
        }
        Row {
            anchors { left: parent.left; leftMargin: Dimensions.warningMargins; right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: Dimensions.warningMargins
            ColoredVectorImage {
                anchors.verticalCenter: parent.verticalCenter
                width: Dimensions.warningIcon
                height: Dimensions.warningIcon
                source: Images.warning
                color: Colors.warningText
            }
            Text {
                width: parent.width - 2 * Dimensions.warningMargins - Dimensions.warningIcon
                text: "This profiles file contains errors. Fix them before saving."
                color: Colors.warningText
                font.pixelSize: Dimensions.warningFont
                elide: Text.ElideRight
            }
        }
    }

    Item {
        id: statusBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Dimensions.statusBarHeight
        Row {
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 10
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: root.executeAction("quit")
            }
            Button {
                objectName: "okButton"
                text: "OK"
                enabled: root.valid
                onClicked: {
                    if (root.save())
                        root.executeAction("quit")
                }
            }
        }
    }

    FileDialog {
        id: importFileDialog
        objectName: "importFileDialog"
        title: "Import Profiles file"
        selectExisting: true
        selectMultiple: false
        nameFilters: ["Profile files" + " (*.bpprof)"]
        onAccepted: {
            console.log("You chose: " + fileUrl)
            root.rememberFolder(utilities.FormatURL(fileUrl))
            root.openImportSelection(fileUrl)
        }
    }
    FileDialog {
        id: exportFileDialog
        objectName: "exportFileDialog"
        title: "Save Profiles file"
        selectExisting: false
        nameFilters: ["Profile files" + " (*.bpprof)"]
        onAccepted: root.saveExportOrAsk(fileUrl)
        onRejected: if (root._database) root._database.onExportProfile(false)
    }
    CustomMessageDialog {
        id: replaceExportDialog
        objectName: "replaceExport"
        property url url
        title: "Replace file?"
        width: 460
        height: 150
        wrapMode: Text.Wrap
        buttons: ["Yes", "No"]
        onYes: root.saveExport(url)
        // No keeps the file and goes back to the file dialog, the selection still waiting.
        onNo: {
            var path = utilities.FormatURL(url)
            exportFileDialog.folder = root.folderUrl(path.substring(0, Math.max(1, path.lastIndexOf("/"))))
            exportFileDialog.open()
        }
    }
    CustomMessageDialog {
        id: exportResultDialog
        objectName: "exportResult"
        title: "Profile editor"
        width: 460
        height: 150
        wrapMode: Text.Wrap
    }

    ImportSelectionDialog {
        id: importSelection
        objectName: "importSelection"
        onImportRequested: {
            if (printing && root._database)
                root._database.onImportProfile(url)
            else
                root.importNow(url, conflictDialog.option)
        }
    }
    NamingConflictDialog {
        id: conflictDialog
        objectName: "namingConflict"
        onImportRequested: root.importNow(importSelection.url, option)
    }
    Connections {
        target: root._database
        function onHasConflicts(has) {
            if (has)
                conflictDialog.open()
            else
                root.importNow(importSelection.url, conflictDialog.option)
        }
    }
    function importNow(url, option) {
        if (_database)
            _database.importProfile(url, option, importSelection.machine, importSelection.printing)
    }

    ExportDialog {
        id: exportDialog
        objectName: "exportSelection"
        database: root._database
        maximumWidth: root.width
        maximumHeight: root.height
        onCancelled: if (root._database) root._database.onExportProfile(false)
        onExportRequested: root.openInLastFolder(exportFileDialog)
    }

    CustomMessageDialog {
        id: upToDateDialog
        objectName: "upToDate"
        title: "Already up-to-date"
        text: "No new profiles available"
    }
    CustomMessageDialog {
        id: saveFailedDialog
        objectName: "saveFailed"
        title: "Profile editor"
        text: "The profiles could not be saved."
    }

    Item {
        id: tooltipLayer
        // Asks every shown tooltip to close.
        signal closeTooltips()
        anchors.fill: parent
        z: 100
    }
}
