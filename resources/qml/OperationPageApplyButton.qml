import QtQuick 2.12
import QtQuick.Controls 2.12
import "OperationPageAction.js" as OperationPageAction

// The "Apply" button that ends every operation page. A click, Enter or Return runs the page's
// "m_action_apply"; a page that has to write its fields first sets `handler` instead.
Button {
    id: button
    objectName: "applyButton"
    text: qsTr("Apply")
    // A click leaves the focus in the field being edited, so that the page can still write it.
    focusPolicy: Qt.TabFocus

    // Run instead of the action when set (a function without arguments).
    property var handler: null
    readonly property var applyAction: typeof m_action_apply !== "undefined" ? m_action_apply : null

    function activate() {
        if (!enabled)
            return
        if (handler)
            handler()
        else
            OperationPageAction.invoke(applyAction)
    }

    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
}
