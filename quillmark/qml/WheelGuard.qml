import QtQuick 2.15

// Over an input box without the keyboard focus: the wheel scrolls the
// parameter column (by the wheel's angle divided by 6) instead of the value.
MouseArea {
    property Item scrollTarget: null
    acceptedButtons: Qt.NoButton
    onWheel: {
        if (!scrollTarget)
            return
        var top = 0
        var bottom = Math.max(0, scrollTarget.contentHeight - scrollTarget.height)
        scrollTarget.contentY = Math.max(top, Math.min(bottom, scrollTarget.contentY - wheel.angleDelta.y / 6))
    }
}
