import QtQuick 2.15
import QtTest 1.15
import ".."
import "../TrevComponents"

// The window's pieces over stand-in objects.
Item {
    id: root
    width: 800
    height: 600

    QtObject {
        id: realLeaf
        property string m_type: "LeafReal"
        property string m_name: "Density"
        property string m_tooltip: ""
        property string m_prefix: ""
        property string m_postfix: "g/cm3"
        property bool m_visible: true
        property bool m_valid: true
        property bool m_is_list_item: false
        property double m_min: 0.01
        property double m_max: 100
        property int m_precision: 2
        property double m_value: 1.25
        property int resets: 0
        function resetToDefault() { resets = resets + 1 }
        function duplicateItem() {}
        function removeItem() {}
    }

    QtObject {
        id: optionLeaf
        property string m_type: "LeafOption"
        property string m_name: "Strategy"
        property string m_tooltip: ""
        property string m_prefix: ""
        property string m_postfix: ""
        property bool m_visible: true
        property bool m_valid: true
        property bool m_is_list_item: false
        property var m_options: ["None", "Brim", "Raft"]
        property int m_selected_index: 0
        function resetToDefault() {}
    }

    Component { id: rowComponent; ParameterRow { width: 600 } }
    Component { id: dialogComponent; CustomMessageDialog { } }

    TestCase {
        name: "ParameterRow"
        when: windowShown

        function findChild(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_invalidRowGrowsAndWarns() {
            var row = createTemporaryObject(rowComponent, root, { leaf: realLeaf })
            verify(row)
            var valid = row.height
            realLeaf.m_valid = false
            verify(row.height > valid)
            realLeaf.m_valid = true
            compare(row.height, valid)
        }

        function test_readOnlyDisablesTheEditorAndHidesUndo() {
            var row = createTemporaryObject(rowComponent, root, { leaf: realLeaf, readOnly: true })
            var editor = findChild(row, "editor")
            verify(editor)
            verify(!editor.enabled)
            verify(!findChild(row, "undo").visible)
        }

        function test_undoResets() {
            var row = createTemporaryObject(rowComponent, root, { leaf: realLeaf })
            var undo = findChild(row, "undo")
            var before = realLeaf.resets
            mouseClick(undo)
            compare(realLeaf.resets, before + 1)
        }

        function test_comboFollowsAndWritesTheIndex() {
            var row = createTemporaryObject(rowComponent, root, { leaf: optionLeaf })
            var combo = findChild(row, "editor")
            compare(combo.currentIndex, 0)
            optionLeaf.m_selected_index = 2
            compare(combo.currentIndex, 2)
            combo.currentIndex = 1
            compare(optionLeaf.m_selected_index, 1)
        }
    }

    TestCase {
        name: "CustomMessageDialog"
        when: windowShown

        SignalSpy { id: yesSpy; signalName: "yes" }

        function test_buttonsEmitAndClose() {
            var dialog = createTemporaryObject(dialogComponent, root, { text: "Sure?", buttons: ["Yes", "No"] })
            yesSpy.target = dialog
            dialog.open()
            tryVerify(function() { return dialog.visible })
            var buttons = dialog.contentItem.children[1].children
            var yes = null
            for (var i = 0; i < buttons.length; ++i)
                if (buttons[i].objectName === "dialogButton_Yes")
                    yes = buttons[i]
            verify(yes)
            yes.clicked()
            compare(yesSpy.count, 1)
            verify(!dialog.visible)
        }
    }
}
