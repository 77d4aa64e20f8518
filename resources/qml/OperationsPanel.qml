import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The operations of the session, newest last, over the operations list ("m_name", "m_progress_value", ...).
// The row of the operation added or completed last is brought into view, as the summary `status` (the
// map "m_operations_status") says, and kept in view as the rows change their height, until the user moves
// the list.
Item {
    id: panel
    objectName: "operationsPanel"

    property var model: null
    property var status: null
    // An operation (its name) has ended, with or without a failure.
    signal operationEnded(string name, bool succeeded)

    readonly property var _shownRow: status ? status.get("m_shown_row") : null
    readonly property var _shownCount: status ? status.get("m_shown_count") : null
    // The shown row is followed: a row that grows (its message, a print's time left) stays in view.
    property bool _following: false
    // Later: the list makes the row's delegate once it has heard of the row.
    function _bringShownRowIntoView() {
        if (!_shownRow || _shownRow.m_value < 0 || _shownRow.m_value >= list.count)
            return
        list.positionViewAtIndex(_shownRow.m_value, ListView.Contain)
        _following = true
    }
    Connections {
        target: panel._shownCount
        ignoreUnknownSignals: true
        function onValueChanged() { Qt.callLater(panel._bringShownRowIntoView) }
    }

    implicitWidth: 300
    implicitHeight: 200

    Label {
        id: title
        text: "Operations"
        font.bold: true
        padding: 4
    }

    // One plain item for each operation, telling its end: the list below makes rows only for the
    // operations in view, since the session keeps every operation it ran.
    Repeater {
        id: rows
        model: panel.model
        delegate: Item {
            visible: false
            readonly property bool complete: model.m_complete !== undefined ? model.m_complete : false
            readonly property string operationName: model.m_name !== undefined ? model.m_name : ""
            // The error as the operation holds it now, whichever of the row's properties follows first.
            onCompleteChanged: if (complete) panel.operationEnded(operationName, !model.m_error_message)
        }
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
        ScrollBar.vertical: ScrollBar {
            onPressedChanged: if (pressed) panel._following = false
        }
        onMovementStarted: panel._following = false
        onContentHeightChanged: if (panel._following) Qt.callLater(panel._bringShownRowIntoView)
        delegate: OperationsPanelRow {
            width: list.width
            // A row that the list's top edge cuts is not drawn: under the title only whole rows show.
            opacity: y < list.contentY - 0.5 ? 0 : 1
            name: model.m_name !== undefined ? model.m_name : ""
            progress: model.m_progress_value !== undefined ? model.m_progress_value : 0
            message: model.m_message !== undefined ? model.m_message : ""
            complete: model.m_complete !== undefined ? model.m_complete : false
            url: model.m_url !== undefined ? model.m_url : ""
            errorMessage: model.m_error_message !== undefined ? model.m_error_message : ""
            endedAsAsked: model.m_ended_as_asked !== undefined ? model.m_ended_as_asked : ""
            remainingTime: model.m_remaining_execution_time !== undefined ? model.m_remaining_execution_time : -1
            remainingFilament: model.m_remaining_filament !== undefined ? model.m_remaining_filament : -1
        }
    }
}
