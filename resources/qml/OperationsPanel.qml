import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The operations of the session, newest last, over the operations list ("m_name", "m_progress_value", ...).
// It also sums up the running ones for the status bar: how many are incomplete and their mean progress.
Item {
    id: panel
    objectName: "operationsPanel"

    property var model: null
    readonly property int incompleteCount: _summary.count
    readonly property real overallProgress: _summary.progress

    property var _summary: ({ count: 0, progress: 0 })

    function _refresh() {
        var count = 0
        var sum = 0
        for (var i = 0; i < rows.count; ++i) {
            var item = rows.itemAt(i)
            if (item && !item.complete) {
                ++count
                sum += item.shownProgress
            }
        }
        _summary = { count: count, progress: count > 0 ? sum / count : 0 }
    }

    implicitWidth: 300
    implicitHeight: 200

    Label {
        id: title
        text: "Operations"
        font.bold: true
        padding: 4
    }

    // What the status bar sums up, one plain item for each operation: the list below makes rows only for the
    // operations in view, since the session keeps every operation it ran.
    Repeater {
        id: rows
        model: panel.model
        delegate: Item {
            visible: false
            readonly property bool complete: model.m_complete !== undefined ? model.m_complete : false
            readonly property real shownProgress:
                Math.max(0, Math.min(1, model.m_progress_value !== undefined ? model.m_progress_value : 0))
            onShownProgressChanged: panel._refresh()
            onCompleteChanged: panel._refresh()
        }
        onItemAdded: Qt.callLater(panel._refresh)
        onItemRemoved: Qt.callLater(panel._refresh)
    }

    ListView {
        id: list
        objectName: "operationsList"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 2
        model: panel.model
        ScrollBar.vertical: ScrollBar {}
        delegate: OperationsPanelRow {
            width: list.width
            name: model.m_name !== undefined ? model.m_name : ""
            progress: model.m_progress_value !== undefined ? model.m_progress_value : 0
            message: model.m_message !== undefined ? model.m_message : ""
            complete: model.m_complete !== undefined ? model.m_complete : false
            url: model.m_url !== undefined ? model.m_url : ""
            errorMessage: model.m_error_message !== undefined ? model.m_error_message : ""
            remainingTime: model.m_remaining_execution_time !== undefined ? model.m_remaining_execution_time : -1
            remainingFilament: model.m_remaining_filament !== undefined ? model.m_remaining_filament : -1
        }
    }
}
