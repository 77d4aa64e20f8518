import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The layer preview's controls over the 3-D view: on the right the layer slider with the layer number and
// height above it and the path slider under it, at the bottom left the legend of the path colours. In a
// narrow view (the smallest window) they keep to its edges, clear of the parts at its middle and of each
// other: the layer slider alone on the right, the layer number, the height and the path slider along the
// bottom, the legend at the top left. The
// sliders write "m_slice_current" (1 to "m_slice_total") and "m_vector_current" (0 to "m_vector_total") of
// "m_slice_vectors"; the C++ side moves the cut and publishes the values back.
// Keys while shown: Up/Down one layer, Page Up/Page Down ten layers, Home/End the first and the last layer.
Item {
    id: controls
    objectName: "previewControls"
    focus: true

    readonly property var sliceVectors: typeof m_slice_vectors !== "undefined" ? m_slice_vectors : null
    readonly property int sliceTotal: _number("m_slice_total")
    readonly property int sliceCurrent: _number("m_slice_current")
    readonly property int vectorTotal: _number("m_vector_total")
    readonly property int vectorCurrent: _number("m_vector_current")
    // The height arrives as the text of a real property, written in the C locale.
    readonly property real sliceZ: {
        var z = _property("m_slice_z")
        var value = z ? parseFloat(z.m_value) : 0
        return isNaN(value) ? 0 : value
    }

    readonly property string layerText: qsTr("Layer %1 / %2").arg(sliceTotal > 0 ? sliceCurrent : 0).arg(sliceTotal)
    readonly property string zText: qsTr("z = %1 mm").arg(Number(sliceZ).toLocaleString(Qt.locale(), "f", 2))

    function _property(name) {
        return sliceVectors ? sliceVectors.get(name) : null
    }

    function _number(name) {
        var p = _property(name)
        return p ? Number(p.m_value) : 0
    }

    // Shows layer `layer` (counted from 1), kept within the layers there are.
    function showLayer(layer) {
        var current = _property("m_slice_current")
        if (current === null || sliceTotal < 1)
            return
        current.m_value = Math.max(1, Math.min(sliceTotal, Math.round(layer)))
    }

    function showPaths(count) {
        var current = _property("m_vector_current")
        if (current === null)
            return
        current.m_value = Math.max(0, Math.min(vectorTotal, Math.round(count)))
    }

    // Too narrow for the panel beside the parts: the controls keep to the view's edges.
    readonly property bool compact: width < 500

    Component.onCompleted: forceActiveFocus()
    onVisibleChanged: if (visible) forceActiveFocus()

    Keys.onPressed: {
        switch (event.key) {
        case Qt.Key_Up: showLayer(sliceCurrent + 1); break
        case Qt.Key_Down: showLayer(sliceCurrent - 1); break
        case Qt.Key_PageUp: showLayer(sliceCurrent + 10); break
        case Qt.Key_PageDown: showLayer(sliceCurrent - 10); break
        case Qt.Key_Home: showLayer(1); break
        case Qt.Key_End: showLayer(sliceTotal); break
        default: return
        }
        event.accepted = true
    }

    Pane {
        id: layerPanel
        objectName: "previewLayerPanel"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: controls.compact ? 52 : 180
        background: Rectangle { color: "#e6ffffff"; radius: 4 }

        ColumnLayout {
            anchors.fill: parent
            spacing: 6

            Label {
                id: layerLabel
                objectName: "layerLabel"
                Layout.alignment: Qt.AlignHCenter
                text: controls.layerText
                font.bold: true
            }
            Label {
                id: zLabel
                objectName: "zLabel"
                Layout.alignment: Qt.AlignHCenter
                text: controls.zText
            }
            Slider {
                id: layerSlider
                objectName: "layerSlider"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillHeight: true
                orientation: Qt.Vertical
                // The keys belong to the controls as a whole.
                focusPolicy: Qt.NoFocus
                enabled: controls.sliceTotal > 0
                from: 1
                to: Math.max(1, controls.sliceTotal)
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: Math.max(1, controls.sliceCurrent)
                onMoved: controls.showLayer(value)
            }
            Label {
                id: pathLabel
                objectName: "pathLabel"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Paths %1 / %2").arg(controls.vectorCurrent).arg(controls.vectorTotal)
            }
            Slider {
                id: pathSlider
                objectName: "pathSlider"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                enabled: controls.vectorTotal > 0
                from: 0
                to: Math.max(1, controls.vectorTotal)
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: controls.vectorCurrent
                onMoved: controls.showPaths(value)
            }
        }
    }

    // The layer number, the height and the path slider of a narrow view, along its bottom.
    Pane {
        id: pathPanel
        objectName: "previewPathPanel"
        visible: controls.compact
        anchors.left: parent.left
        anchors.right: layerPanel.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        anchors.rightMargin: 4
        padding: 6
        background: Rectangle { color: "#e6ffffff"; radius: 4 }
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 2
            RowLayout { id: compactLayer; Layout.fillWidth: true; spacing: 12 }
            RowLayout { id: compactPaths; Layout.fillWidth: true; spacing: 6 }
        }
    }

    PrintPreviewLegend {
        id: legend
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        // In a narrow view its texts wrap beside the layer slider, in a smaller type.
        maximumWidth: controls.compact ? controls.width - layerPanel.width - 28 : -1
        textSize: controls.compact ? 11 : 0
    }

    states: State {
        name: "compact"
        when: controls.compact
        ParentChange { target: layerLabel; parent: compactLayer }
        ParentChange { target: zLabel; parent: compactLayer }
        ParentChange { target: pathLabel; parent: compactPaths }
        ParentChange { target: pathSlider; parent: compactPaths }
        AnchorChanges { target: legend; anchors.bottom: undefined; anchors.top: controls.top }
    }
}
