import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Dialogs 1.3
import "FileDialogFolders.js" as FileDialogFolders

// The communication log panel: the lines the printer client reads from the build processor's log,
// a filter for the temperature polls, a G-code line to send and the export of the full log.
// Binds "m_communication_log", "m_printer_control", "m_printer_state" and "m_preferences"; each may be
// missing.
Item {
    id: panel
    objectName: "communicationLog"
    implicitWidth: 400
    implicitHeight: 360

    // Fewer lines than this are kept.
    readonly property int lineLimit: 100
    property alias filterM105: filterBox.checked
    // Every kept line, oldest first: { stamp, text, poll } (poll: hidden by the filter).
    property var lines: []
    // Line numbers of the temperature polls seen, newest last.
    property var pollNumbers: []

    readonly property var logMap: typeof m_communication_log !== "undefined" ? m_communication_log : null
    readonly property var latestMessage: logMap ? logMap.get("m_latest_log_message") : null
    readonly property var control: typeof m_printer_control !== "undefined" ? m_printer_control : null
    readonly property bool connected: typeof m_printer_state !== "undefined" && m_printer_state.m_value >= 4

    // Whether an answer "ok <number>" names one of the polls seen (the number not followed by a further
    // digit) whose number the host has not given to another command since.
    function answersPoll(text) {
        for (var i = 0; i < pollNumbers.length; ++i) {
            var needle = "ok " + pollNumbers[i]
            for (var at = text.indexOf(needle); at !== -1; at = text.indexOf(needle, at + 1)) {
                var next = text.charAt(at + needle.length)
                if (next < "0" || next > "9")
                    return true
            }
        }
        return false
    }
    function isPoll(text) {
        return text.indexOf("M105") !== -1 || text.indexOf("T:") !== -1 || answersPoll(text)
    }
    // Drops the poll number `number` from those awaiting their answer.
    function forgetPoll(number) {
        var at = pollNumbers.indexOf(number)
        if (at !== -1)
            pollNumbers.splice(at, 1)
    }
    // The line number of a poll: the digits after its last "N", or "" when none follow it.
    function pollNumberOf(text) {
        var n = text.lastIndexOf("N")
        if (n === -1)
            return ""
        var digits = /^[0-9]+/.exec(text.substr(n + 1))
        return digits ? digits[0] : ""
    }

    // Appends a value of "m_latest_log_message": split at line breaks, empty lines dropped, then the
    // oldest lines removed until fewer than `lineLimit` remain.
    function appendText(value) {
        if (!value)
            return
        var follow = view.keepsTheEnd || view.count === 0
        var parts = String(value).split("\n")
        for (var i = 0; i < parts.length; ++i) {
            var raw = parts[i].replace(/\r$/, "")
            if (raw.length === 0)
                continue
            var poll = isPoll(raw)
            var number = pollNumberOf(raw)
            if (raw.indexOf("M105") !== -1) {
                if (number.length > 0) {
                    forgetPoll(number)
                    pollNumbers.push(number)
                    // Only numbers of recent polls are of use: their answers follow within a few lines.
                    if (pollNumbers.length > lineLimit)
                        pollNumbers.shift()
                }
            } else if (raw.substr(13, 4) === "send" && number.length > 0) {
                // The host numbers its lines again (after a reset, at a print's start): the number now
                // belongs to this command, and its answer is shown.
                forgetPoll(number)
            }
            var line = { stamp: raw.substr(0, 12), text: raw.substr(13), poll: poll }
            lines.push(line)
            if (!(filterM105 && line.poll))
                shownLines.append({ stamp: line.stamp, text: line.text, poll: line.poll })
        }
        while (lines.length >= lineLimit) {
            var dropped = lines.shift()
            if (!(filterM105 && dropped.poll) && shownLines.count > 0)
                shownLines.remove(0)
        }
        if (follow)
            view.positionViewAtEnd()
    }

    function rebuildShown() {
        shownLines.clear()
        for (var i = 0; i < lines.length; ++i)
            if (!(filterM105 && lines[i].poll))
                shownLines.append({ stamp: lines[i].stamp, text: lines[i].text, poll: lines[i].poll })
        view.positionViewAtEnd()
    }

    function sendGCode() {
        var line = gcodeField.text.trim()
        if (line.length === 0 || !control || !connected)
            return
        control.get("m_manual_gcode").m_value = line
        control.get("m_execute_manuel_gcode").Invoke()
        gcodeField.text = ""
    }

    function folderPreference() {
        if (typeof m_preferences === "undefined" || !m_preferences.get("folders"))
            return null
        return m_preferences.get("folders").get("commlog_export")
    }

    // The folder the save dialog starts in: the one a log was last saved to, else the home folder.
    function startFolder() {
        var folder = folderPreference()
        var path = folder ? folder.m_value : ""
        var utilities = typeof _applicationContext !== "undefined" && _applicationContext ? _applicationContext.utilities : null
        return utilities && utilities.FolderOrHome ? utilities.FolderOrHome(path) : path
    }

    function localPath(fileUrl) {
        var url = String(fileUrl)
        return url.indexOf("file://") === 0 ? decodeURIComponent(url.substr(7)) : url
    }

    // An existing file is replaced only when the user says so.
    function exportOrAsk(fileUrl) {
        var path = localPath(fileUrl)
        var utilities = typeof _applicationContext !== "undefined" && _applicationContext ? _applicationContext.utilities : null
        if (utilities && utilities.FileExists && utilities.FileExists(path)) {
            replaceQuestion.file = path
            replaceQuestion.open()
            return
        }
        exportTo(fileUrl)
    }

    function exportTo(fileUrl) {
        if (!logMap)
            return
        var path = localPath(fileUrl)
        var folder = folderPreference()
        if (folder)
            folder.m_value = path.substr(0, path.lastIndexOf("/"))
        logMap.get("m_communication_log_filepath").m_value = path
        logMap.get("m_export_communication_log").Invoke()
    }

    onFilterM105Changed: rebuildShown()

    Connections {
        target: panel.latestMessage
        ignoreUnknownSignals: true
        function onValueChanged() { panel.appendText(panel.latestMessage.m_value) }
    }

    ListModel { id: shownLines }

    FileDialog {
        id: saveDialog
        title: qsTr("Save log file")
        selectExisting: false
        nameFilters: [qsTr("Log files (*.txt *.log)"), qsTr("All files (*)")]
        // The file a No to the replace question comes back with: the dialog offers its name again.
        property string startPath: ""
        function showStartPath() {
            var field = FileDialogFolders.pathField(contentItem)
            if (startPath !== "" && field && panel.localPath(folder) === FileDialogFolders.folderOf(startPath))
                field.text = startPath
        }
        onFolderChanged: Qt.callLater(showStartPath)
        onAccepted: {
            startPath = ""
            panel.exportOrAsk(fileUrl)
        }
        onRejected: startPath = ""
    }
    ReplaceFileQuestion {
        id: replaceQuestion
        objectName: "logReplaceQuestion"
        parent: Overlay.overlay
        onReplace: panel.exportTo(FileDialogFolders.urlOf(file))
        // No keeps the file and goes back to the save dialog, on the name chosen.
        onRejected: {
            saveDialog.startPath = file
            saveDialog.folder = FileDialogFolders.urlOf(FileDialogFolders.folderOf(file))
            saveDialog.open()
            Qt.callLater(saveDialog.showStartPath)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        // The filter goes below the title where both do not fit side by side.
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "logTitle"
                text: qsTr("Communication log")
                font.bold: true
                height: filterBox.height
                verticalAlignment: Text.AlignVCenter
            }
            CheckBox {
                id: filterBox
                objectName: "filterM105"
                text: qsTr("Filter M105 command + response")
            }
        }

        // The lines take the height the panel is given; a line wider than the panel wraps.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 100
            Layout.preferredHeight: 204
            color: "#fbfbfb"
            border.color: "#cccccc"

            ListView {
                id: view
                objectName: "logView"
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                model: shownLines
                // The newest line stays in view until the user scrolls away from the end, also when lines
                // laid out later (the page shown again, a long line wrapped) make the list taller.
                property bool following: true
                // Not while the user drags the lines or holds the scroll bar: the view is where they take it.
                readonly property bool keepsTheEnd: following && !moving && !logScrollBar.pressed
                function keepTheEnd() {
                    if (keepsTheEnd)
                        positionViewAtEnd()
                }
                onMovementEnded: following = atYEnd
                onContentHeightChanged: Qt.callLater(keepTheEnd)
                ScrollBar.vertical: ScrollBar {
                    id: logScrollBar
                    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    onPressedChanged: {
                        if (!pressed)
                            view.following = view.atYEnd
                    }
                }
                delegate: Row {
                    width: view.width - 12
                    height: Math.max(20, lineText.implicitHeight + 4)
                    spacing: 8
                    Text {
                        width: 86
                        text: model.stamp
                        color: "#777777"
                        font.family: "monospace"
                        font.pixelSize: 12
                        y: 2
                    }
                    Text {
                        id: lineText
                        objectName: "logLineText"
                        width: parent.width - 94
                        text: model.text
                        // At a space where there is one, else anywhere: every character of the line is shown.
                        wrapMode: Text.Wrap
                        color: model.poll ? "#8a6d00" : "#222222"
                        font.family: "monospace"
                        font.pixelSize: 12
                        y: 2
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: gcodeField
                objectName: "gcodeField"
                Layout.fillWidth: true
                placeholderText: qsTr("G-code")
                enabled: panel.connected
                onAccepted: panel.sendGCode()
            }
            Button {
                objectName: "sendButton"
                text: qsTr("Send")
                enabled: panel.connected && gcodeField.text.trim().length > 0
                onClicked: panel.sendGCode()
            }
        }

        Button {
            objectName: "saveLogButton"
            text: qsTr("Save log file")
            enabled: panel.logMap !== null
            onClicked: {
                var start = panel.startFolder()
                if (start.length > 0)
                    saveDialog.folder = "file://" + start
                saveDialog.open()
            }
        }
    }
}
