import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// A titled chooser over a published option ("m_list" texts, "m_selected_index"). Without options it says
// so instead. Entries whose flag in `selectable` (a published list of booleans) is false are shown
// disabled and cannot be chosen.
ColumnLayout {
    id: chooser
    spacing: 2

    property string title
    property var option: null
    property var selectable: null

    readonly property var texts: option && option.m_list ? option.m_list : []
    readonly property bool hasOptions: texts.length > 0
    readonly property int selectedIndex: option ? option.m_selected_index : -1
    readonly property string noOptionsText: qsTr("No profiles available for %1").arg(title.toLowerCase())

    function isSelectable(index) {
        if (!selectable || !selectable.m_list)
            return true
        var flag = selectable.m_list[index]
        return !flag || flag.m_value !== false
    }

    // Writes the choice; the box then shows what the option holds, also when the choice was refused.
    function choose(index) {
        if (option && index >= 0 && index < texts.length && isSelectable(index))
            option.m_selected_index = index
        box.currentIndex = Qt.binding(function() { return chooser.selectedIndex })
    }

    Label {
        objectName: "chooserTitle"
        text: chooser.title
        font.bold: true
    }

    ComboBox {
        id: box
        objectName: "chooserBox"
        Layout.fillWidth: true
        visible: chooser.hasOptions
        model: chooser.texts
        currentIndex: chooser.selectedIndex
        delegate: ItemDelegate {
            width: box.width
            text: modelData
            enabled: chooser.isSelectable(index)
            highlighted: box.highlightedIndex === index
        }
        onActivated: chooser.choose(index)
    }

    Label {
        objectName: "noProfilesText"
        Layout.fillWidth: true
        visible: !chooser.hasOptions
        text: chooser.noOptionsText
        wrapMode: Text.Wrap
        color: "#a04000"
    }
}
