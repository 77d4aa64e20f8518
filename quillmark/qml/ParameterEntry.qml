import QtQuick 2.15
import "Values"

// One parameter object, drawn by its type: groups and lists nest entries,
// leaves are rows with an editor.
Item {
    id: entryItem
    property var entry: null
    property bool readOnly: false
    property real contentWidth: width
    property Item focusTarget: null
    property Item tooltipLayer: null
    property Item scrollTarget: null

    visible: entry !== null && entry.m_visible
    height: visible ? loader.height : 0
    objectName: entry ? "entry_" + entry.m_name : ""

    Loader {
        id: loader
        width: parent.width
        sourceComponent: {
            if (!entryItem.entry) return null
            var type = entryItem.entry.m_type
            if (type === "List" || type === "Composite") return groupComponent
            return rowComponent
        }
    }
    Component {
        id: groupComponent
        ParameterGroup {
            entry: entryItem.entry
            readOnly: entryItem.readOnly
            contentWidth: entryItem.contentWidth
            focusTarget: entryItem.focusTarget
            tooltipLayer: entryItem.tooltipLayer
            scrollTarget: entryItem.scrollTarget
        }
    }
    Component {
        id: rowComponent
        ParameterRow {
            leaf: entryItem.entry
            readOnly: entryItem.readOnly
            contentWidth: entryItem.contentWidth
            focusTarget: entryItem.focusTarget
            tooltipLayer: entryItem.tooltipLayer
            scrollTarget: entryItem.scrollTarget
        }
    }
}
