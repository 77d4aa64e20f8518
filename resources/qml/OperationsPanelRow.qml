import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "PrintFigures.js" as PrintFigures

// One operation: its name, a bar while it runs, its message, its error in the warning colour, the time and
// filament a print job has left, and the folder of the file it wrote. A finished row shows "Done" or its
// error instead of the bar; one the user stopped shows "Stopped" and how it ended, its error in plain colour.
Rectangle {
    id: row
    objectName: "operationRow"

    property string name: ""
    property real progress: 0
    property string message: ""
    property bool complete: false
    property string url: ""
    property string errorMessage: ""
    // How an operation the user stopped ended ("Stopped as you asked."); empty otherwise.
    property string endedAsAsked: ""
    // Seconds and millimetres as the print job reports them; negative when not given.
    property real remainingTime: -1
    property real remainingFilament: -1

    readonly property color warningColor: "#c0392b"
    readonly property real shownProgress: Math.max(0, Math.min(1, progress))
    readonly property bool stopped: endedAsAsked !== ""
    readonly property bool failed: errorMessage !== "" && !stopped

    // The folder holding the file, as a file URL with each path segment escaped.
    function folderUrl(path) {
        var slash = path.lastIndexOf("/")
        var folder = slash > 0 ? path.substring(0, slash) : "/"
        return "file://" + folder.split("/").map(encodeURIComponent).join("/")
    }

    // Opens a folder for the user; false when no program could be started to open it. Replaced in tests.
    property var openUrl: function(address) { return Qt.openUrlExternally(address) }
    // Why the folder could not be opened; empty until a click fails.
    property string openFailure: ""

    function openFolder() {
        var folder = folderUrl(url)
        openFailure = openUrl(folder) === false
                ? qsTr("Could not open the folder %1: no program to show folders was found on this computer.")
                      .arg(decodeURIComponent(folder.substring(7)))
                : ""
    }

    implicitWidth: 300
    implicitHeight: layout.implicitHeight + 12
    color: "white"
    border.color: "#dde3ea"

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 6
        spacing: 3

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "operationName"
                Layout.fillWidth: true
                text: row.name
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                objectName: "operationState"
                visible: row.complete
                text: row.stopped ? "Stopped" : row.failed ? "Failed" : "Done"
                color: row.stopped ? "#455a64" : row.failed ? row.warningColor : "#2e7d32"
            }
        }

        // The bar: a track and a fill whose width is the progress share of the track.
        Rectangle {
            id: track
            objectName: "operationBar"
            visible: !row.complete
            Layout.fillWidth: true
            Layout.preferredHeight: 8
            radius: 2
            color: "#e3e8ee"
            Rectangle {
                objectName: "operationBarFill"
                width: Math.round(track.width * row.shownProgress)
                height: parent.height
                radius: 2
                color: "#1e88e5"
            }
        }

        Label {
            objectName: "operationMessage"
            visible: row.message !== "" && !row.failed
            Layout.fillWidth: true
            text: row.stopped ? row.endedAsAsked : row.message
            elide: Text.ElideMiddle
            font.pixelSize: 11
        }
        Label {
            objectName: "operationError"
            visible: row.errorMessage !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: layout.width
            text: row.errorMessage
            color: row.stopped ? "#455a64" : row.warningColor
            wrapMode: Text.Wrap
            font.pixelSize: 11
        }
        Label {
            objectName: "operationRemaining"
            visible: !row.complete && (row.remainingTime >= 0 || row.remainingFilament >= 0)
            Layout.fillWidth: true
            text: PrintFigures.remaining(row.remainingTime, row.remainingFilament)
            font.pixelSize: 11
            color: "#455a64"
        }
        Button {
            objectName: "openFolderButton"
            // A failed operation wrote no file to look for.
            visible: row.url !== "" && !row.failed
            flat: true
            text: "Open folder"
            onClicked: row.openFolder()
        }
        Label {
            objectName: "openFolderFailure"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.preferredWidth: layout.width
            text: row.openFailure
            color: row.warningColor
            wrapMode: Text.Wrap
            font.pixelSize: 11
        }
    }
}
