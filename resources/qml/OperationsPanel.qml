import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The operations of the session, newest last, over the operations list ("m_name", "m_progress_value", ...).
// It also sums up the running ones for the status bar: how many are incomplete and their mean progress.
// An operation that fails is brought into view, and its failure is what the status bar says until a later
// operation of its kind (its name) succeeds or another one fails.
Item {
    id: panel
    objectName: "operationsPanel"

    property var model: null
    readonly property int incompleteCount: _summary.count
    readonly property real overallProgress: _summary.progress

    property var _summary: ({ count: 0, progress: 0 })
    // "<operation> failed: <error>" of the latest failure, empty when none is to be told.
    readonly property string failureText: _failure.text
    property var _failure: ({ index: -1, name: "", text: "" })
    // An operation (its name) has ended, with or without a failure.
    signal operationEnded(string name, bool succeeded)

    function _failed(index, name, error) {
        if (index < _failure.index)
            return
        // "Generating GCode file." reads "Generating GCode file failed: ...".
        _failure = { index: index, name: name, text: name.replace(/\.$/, "") + " failed: " + error }
        Qt.callLater(function() { list.positionViewAtIndex(index, ListView.Contain) })
    }
    function _succeeded(index, name) {
        if (_failure.text !== "" && index > _failure.index && name === _failure.name)
            _failure = { index: -1, name: "", text: "" }
    }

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
            readonly property string failure: model.m_error_message !== undefined ? model.m_error_message : ""
            readonly property string operationName: model.m_name !== undefined ? model.m_name : ""
            onShownProgressChanged: panel._refresh()
            onCompleteChanged: {
                panel._refresh()
                if (complete && failure === "")
                    panel._succeeded(index, operationName)
                // The error as the operation holds it now, whichever of the row's properties follows first.
                if (complete)
                    panel.operationEnded(operationName, !model.m_error_message)
            }
            onFailureChanged: if (failure !== "") panel._failed(index, operationName, failure)
        }
        onItemAdded: function(index, item) {
            if (item.failure !== "")
                panel._failed(index, item.operationName, item.failure)
            Qt.callLater(panel._refresh)
        }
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
