import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.12
import "FileDialogFolders.js" as FileDialogFolders

// The print page of the side panel: the profile choosers of "m_buildparameter_viewmodel" (one per
// profile kind, and material and print mode per nozzle of a two-nozzle printer), the profile update
// message, the print preview button ("m_preview_active", command "StartPrintPreview"), the G-code export,
// the job buttons by "m_printer_state", the print's progress and outcome ("m_print_job") and, while a job
// runs, the temperature plot.
// Every binding tolerates a missing context property, so the page also loads on its own.
Item {
    id: page
    objectName: "printPage"
    implicitWidth: 400
    implicitHeight: 800

    readonly property var buildParameters: typeof m_buildparameter_viewmodel !== "undefined" ? m_buildparameter_viewmodel : null
    readonly property int printerState: typeof m_printer_state !== "undefined" && m_printer_state ? m_printer_state.m_value : 1
    readonly property bool previewActive: typeof m_preview_active !== "undefined" && m_preview_active ? m_preview_active.m_value : false
    readonly property bool jobRunning: printerState >= 5 && printerState <= 10
    readonly property bool halted: typeof m_printer_halted !== "undefined" && m_printer_halted
                                   ? m_printer_halted.m_value !== "" : false

    readonly property var parameterList: _listOf("m_parameter_list")
    readonly property var nozzles: _listOf("m_nozzles")
    readonly property int updates: {
        var count = _get("m_updates")
        return count ? count.m_value : 0
    }

    function _get(name) {
        return buildParameters ? buildParameters.get(name) : null
    }

    function _listOf(name) {
        var list = _get(name)
        return list && list.m_list ? list.m_list : []
    }

    // `revision` only ties a binding to the count of entries added to the map since it was shown.
    function _entry(map, name, revision) {
        return map && map.get ? map.get(name) : null
    }

    function _text(map, name, revision) {
        var entry = _entry(map, name)
        return entry ? String(entry.m_value) : ""
    }

    function invoke(action) {
        var entry = _get(action)
        if (entry)
            entry.Invoke()
    }

    function _commandManager() {
        return typeof _applicationContext !== "undefined" && _applicationContext ? _applicationContext.commandManager : null
    }

    function togglePreview() {
        if (previewActive) {
            m_preview_active.m_value = false
            return
        }
        var commands = _commandManager()
        if (commands)
            commands.invokeCommand("StartPrintPreview")
    }

    function editProfiles() {
        var commands = _commandManager()
        if (commands)
            commands.invokeCommand("Printing.EditProfiles")
    }

    // The local path of a file dialog's URL; empty for anything but a local file.
    function _localPath(url) {
        var utilities = typeof _applicationContext !== "undefined" && _applicationContext ? _applicationContext.utilities : null
        return utilities ? utilities.FormatURL(url) : ""
    }

    // Exports the G-code to the file the dialog chose: folder and name go to the view model, then its
    // export action runs. Returns false, exporting nothing, for a URL that names no local file.
    function exportTo(url) {
        return exportToPath(_localPath(url))
    }
    // The same for a local path.
    function exportToPath(path) {
        var slash = path.lastIndexOf("/")
        var name = path.substring(slash + 1)
        var folder = _get("m_output_directory")
        var file = _get("m_file_name")
        if (slash < 0 || name === "" || !folder || !file)
            return false
        folder.m_value = slash > 0 ? path.substring(0, slash) : "/"
        file.m_value = name
        invoke("m_start_job")
        return true
    }

    // The folder the export dialog starts in: the one last exported to (in this session, else as the
    // preferences kept it from an earlier one), else the home folder.
    function exportStartFolder() {
        var folder = _text(buildParameters, "m_output_directory")
        if (folder === "") {
            var folders = typeof m_preferences !== "undefined" && m_preferences ? m_preferences.get("folders") : null
            folder = _text(folders, "gcode_export")
        }
        var utilities = typeof _applicationContext !== "undefined" && _applicationContext ? _applicationContext.utilities : null
        return utilities && utilities.FolderOrHome ? utilities.FolderOrHome(folder) : folder
    }

    function _folderUrl(folder) {
        return "file://" + encodeURI(folder).replace(/#/g, "%23").replace(/\?/g, "%3F")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            Layout.topMargin: 12
            Layout.leftMargin: 12
            text: qsTr("Print")
            font.pixelSize: 20
            font.bold: true
        }

        // The settings scroll; the actions below them stay in view. However short the window, the
        // settings keep room for a chooser or two, and the temperature plot gives up height first.
        ScrollView {
            id: scroll
            objectName: "printSettingsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(settingsColumn.implicitHeight, 150)
            clip: true
            contentWidth: availableWidth
            // Shown whenever the settings hold more than they show, not only while they move.
            ScrollBar.vertical.policy: ScrollBar.vertical.size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

            ColumnLayout {
                id: settingsColumn
                // Room for the scroll bar whether or not it shows: the width must not hang on it.
                width: scroll.availableWidth - scroll.ScrollBar.vertical.implicitWidth
                spacing: 12

                // Settings stay as they were while the preview shows them.
                ColumnLayout {
                    objectName: "printSettings"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    spacing: 10
                    enabled: !page.previewActive

                    // The profiles are edited in the profile editor, opened on the selected printer (or
                    // brought forward when it runs); its saves come back into the choosers below.
                    Button {
                        objectName: "editProfilesButton"
                        Layout.fillWidth: true
                        text: qsTr("Edit profiles")
                        onClicked: page.editProfiles()
                    }

                    Repeater {
                        model: page.parameterList
                        delegate: PrintChooser {
                            id: profileChooser
                            // The view model appends a map before it fills it: read again on every entry added.
                            property int revision: 0
                            Connections {
                                target: modelData
                                ignoreUnknownSignals: true
                                function onPropertyAdded() { profileChooser.revision++ }
                            }
                            objectName: "profileChooser_" + page._text(modelData, "m_name", revision)
                            Layout.fillWidth: true
                            title: page._text(modelData, "m_ui_name", revision)
                            option: page._entry(modelData, "m_options", revision)
                        }
                    }

                    Repeater {
                        model: page.nozzles
                        delegate: ColumnLayout {
                            id: nozzleSettings
                            property int revision: 0
                            Connections {
                                target: modelData
                                ignoreUnknownSignals: true
                                function onPropertyAdded() { nozzleSettings.revision++ }
                            }
                            readonly property string nozzle: page._text(modelData, "m_nozzle_index", revision)
                            objectName: "nozzleSettings_" + nozzle
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                text: qsTr("Nozzle %1").arg(nozzle)
                                font.pixelSize: 16
                            }
                            PrintChooser {
                                objectName: "materialChooser_" + nozzle
                                Layout.fillWidth: true
                                title: qsTr("Material")
                                option: page._entry(modelData, "m_material", nozzleSettings.revision)
                            }
                            PrintChooser {
                                objectName: "printModeChooser_" + nozzle
                                Layout.fillWidth: true
                                title: qsTr("Print mode")
                                option: page._entry(modelData, "m_print_mode", nozzleSettings.revision)
                                selectable: page._entry(modelData, "m_print_mode_selectable", nozzleSettings.revision)
                            }
                        }
                    }
                }

                Label {
                    objectName: "updateMessage"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    visible: page.updates > 0
                    wrapMode: Text.Wrap
                    text: page.updates === 1 ? qsTr("A profile update is available for this printer.")
                                             : qsTr("%1 profile updates are available for this printer.").arg(page.updates)
                    color: "#005a9e"
                }
            }
        }

        ColumnLayout {
            objectName: "printActions"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            spacing: 8

            Button {
                objectName: "printPreviewButton"
                Layout.fillWidth: true
                text: page.previewActive ? qsTr("Exit print preview") : qsTr("Print preview")
                onClicked: page.togglePreview()
            }

            Button {
                objectName: "exportButton"
                Layout.fillWidth: true
                text: qsTr("Export G-code…")
                onClicked: {
                    var folder = page.exportStartFolder()
                    if (folder !== "")
                        exportDialog.folder = page._folderUrl(folder)
                    exportDialog.open()
                }
            }

            Label {
                objectName: "printBlockedNote"
                Layout.fillWidth: true
                visible: page.halted
                text: qsTr("The printer halted after an emergency stop. Reset it (switch it off and on), then disconnect and connect again on the Printer tab.")
                color: "#c92a2a"
                wrapMode: Text.Wrap
            }

            PrintJobButtons {
                objectName: "jobButtons"
                Layout.fillWidth: true
                printerState: page.printerState
                halted: page.halted
                onInvoke: page.invoke(action)
            }

            // Where the user pressed Print: how far the print is, its pause, and how it ended.
            PrintProgress {
                Layout.fillWidth: true
                job: typeof m_print_job !== "undefined" ? m_print_job : null
            }

            Loader {
                id: plotLoader
                objectName: "temperaturePlotLoader"
                Layout.fillWidth: true
                // Shrinks with the settings when the page is short, never grows past its own height.
                Layout.fillHeight: true
                Layout.preferredHeight: 240
                Layout.minimumHeight: 90
                Layout.maximumHeight: 240
                visible: status === Loader.Ready
                active: page.jobRunning
                source: "TemperaturePlot.qml"
                onLoaded: {
                    item.history = Qt.binding(function() { return typeof m_temperature_history !== "undefined" ? m_temperature_history : [] })
                    item.connected = Qt.binding(function() { return page.printerState >= 4 })
                    // The plot takes the height the layout gives, which may be less than it asks for.
                    item.width = Qt.binding(function() { return plotLoader.width })
                    item.height = Qt.binding(function() { return plotLoader.height })
                }
            }
        }
    }

    // An existing file is replaced only when the user says so.
    function exportOrAsk(url) {
        var path = _localPath(url)
        var utilities = typeof _applicationContext !== "undefined" && _applicationContext ? _applicationContext.utilities : null
        if (path !== "" && utilities && utilities.FileExists(path)) {
            exportReplaceQuestion.file = path
            exportReplaceQuestion.open()
            return false
        }
        return exportTo(url)
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: qsTr("Export G-code")
        selectExisting: false
        selectMultiple: false
        nameFilters: [qsTr("G-code files (*.gcode)"), qsTr("All files (*)")]
        // The file a No to the replace question comes back with: the dialog offers its name again.
        property string startPath: ""
        function showStartPath() {
            var field = FileDialogFolders.pathField(contentItem)
            if (startPath !== "" && field && _localPath(folder) === FileDialogFolders.folderOf(startPath))
                field.text = startPath
        }
        onFolderChanged: Qt.callLater(showStartPath)
        onAccepted: {
            startPath = ""
            page.exportOrAsk(fileUrl)
        }
        onRejected: startPath = ""
    }
    ReplaceFileQuestion {
        id: exportReplaceQuestion
        objectName: "exportReplaceQuestion"
        parent: Overlay.overlay
        onReplace: page.exportToPath(file)
        // No keeps the file and goes back to the export dialog, on the name chosen.
        onRejected: {
            exportDialog.startPath = file
            exportDialog.folder = FileDialogFolders.urlOf(FileDialogFolders.folderOf(file))
            exportDialog.open()
            Qt.callLater(exportDialog.showStartPath)
        }
    }
}
