import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The view bar: camera positions, zoom to the selection and the display switches of the scene view model.
// Loading it switches the bad-edge and flipped-triangle markers on.
ToolBar {
    id: bar
    objectName: "viewBar"

    // The published map "m_scene_view_model" (or a stand-in with the same `get`).
    property var sceneViewModel: null
    signal command(string name)

    readonly property var cameraCommands: [
        { name: "View.Isometric", text: "Iso" }, { name: "View.Top", text: "Top" },
        { name: "View.Bottom", text: "Bottom" }, { name: "View.Left", text: "Left" },
        { name: "View.Right", text: "Right" }, { name: "View.Front", text: "Front" },
        { name: "View.Back", text: "Back" }, { name: "View.ZoomSelection", text: "Zoom" }
    ]
    readonly property var displaySwitches: [
        { name: "m_selected_shading", text: "Shaded" }, { name: "m_selected_wireframe", text: "Wire" },
        { name: "m_selected_shading_and_wireframe", text: "Shaded+wire" },
        { name: "m_selected_triangles", text: "Triangles" }, { name: "m_selected_smooth_shading", text: "Smooth" },
        { name: "m_selected_bad_edges", text: "Bad edges" },
        { name: "m_selected_flipped_triangles", text: "Flipped" }
    ]

    function node(name) {
        return sceneViewModel ? sceneViewModel.get(name) : null
    }

    RowLayout {
        anchors.fill: parent
        spacing: 2
        Repeater {
            model: bar.cameraCommands
            delegate: ToolButton {
                objectName: "viewBar_" + modelData.name
                text: modelData.text
                // A bar button leaves the keyboard where it was (the preview's layer keys among it).
                focusPolicy: Qt.NoFocus
                onClicked: bar.command(modelData.name)
            }
        }
        ToolSeparator {}
        Repeater {
            model: bar.displaySwitches
            delegate: ToolButton {
                readonly property var target: bar.node(modelData.name)
                objectName: "viewBar_" + modelData.name
                text: modelData.text
                focusPolicy: Qt.NoFocus
                checkable: true
                checked: target ? target.m_value : false
                onClicked: {
                    if (target)
                        target.m_value = !target.m_value
                    // The model may refuse the change; the button keeps showing the model's value.
                    checked = Qt.binding(function() { return target ? target.m_value : false })
                }
            }
        }
        Item { Layout.fillWidth: true }
    }

    Component.onCompleted: {
        var names = ["m_selected_bad_edges", "m_selected_flipped_triangles"]
        for (var i = 0; i < names.length; ++i) {
            var n = node(names[i])
            if (n)
                n.m_value = true
        }
    }
}
