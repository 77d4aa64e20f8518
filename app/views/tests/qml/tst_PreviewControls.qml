import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

// The layer preview's controls over a stand-in of the 3-D view, with a stand-in of the slice sliders'
// map that behaves as the C++ side does: a new layer shows all of its paths, z follows the layer.
Item {
    id: window
    width: 1000
    height: 700

    readonly property real layerHeight: 0.2
    readonly property int pathsPerLayer: 40

    QtObject { id: m_preview_colours; property string m_value: "" }
    QtObject {
        id: m_slice_vectors
        property QtObject m_slice_total: QtObject { property int m_value: 50 }
        property QtObject m_slice_current: QtObject {
            property int m_value: 1
            onM_valueChanged: {
                m_slice_vectors.m_vector_total.m_value = window.pathsPerLayer
                m_slice_vectors.m_vector_current.m_value = window.pathsPerLayer
                m_slice_vectors.m_slice_z.m_value = String(m_value * window.layerHeight)
                view.requestPaint()
            }
        }
        property QtObject m_vector_total: QtObject { property int m_value: window.pathsPerLayer }
        property QtObject m_vector_current: QtObject {
            property int m_value: window.pathsPerLayer
            onM_valueChanged: view.requestPaint()
        }
        property QtObject m_slice_z: QtObject { property string m_value: "0.2" }
        function get(name) { return m_slice_vectors[name] !== undefined ? m_slice_vectors[name] : null }
    }

    // Stands in for the 3-D view: one stripe per shown layer, red contours around green infill, the
    // current layer cut after the shown paths.
    Canvas {
        id: view
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.fillStyle = "#303438"
            ctx.fillRect(0, 0, width, height)
            var layers = m_slice_vectors.m_slice_current.m_value
            var stripe = (height - 100) / m_slice_vectors.m_slice_total.m_value
            for (var i = 0; i < layers; ++i) {
                var y = height - 50 - (i + 1) * stripe
                var shown = i + 1 < layers ? 1 : m_slice_vectors.m_vector_current.m_value / window.pathsPerLayer
                ctx.fillStyle = "#ff0000"
                ctx.fillRect(200, y, 400 * shown, stripe)
                ctx.fillStyle = "#00ff00"
                ctx.fillRect(210, y, Math.max(0, 400 * shown - 20), stripe)
            }
        }
    }

    PreviewControls {
        id: controls
        anchors.fill: parent
    }

    TestCase {
        name: "PreviewControls"
        when: windowShown

        function find(name) {
            var item = findChild(controls, name)
            verify(item !== null, "no item " + name)
            return item
        }

        function showLayer(layer) {
            m_slice_vectors.m_slice_current.m_value = layer
        }

        function init() {
            m_slice_vectors.m_slice_total.m_value = 50
            showLayer(20)
            controls.forceActiveFocus()
            verify(controls.activeFocus, "the controls take the keys")
        }

        function test_keys_data() {
            return [
                { tag: "up one layer", start: 20, key: Qt.Key_Up, expected: 21 },
                { tag: "down one layer", start: 20, key: Qt.Key_Down, expected: 19 },
                { tag: "page up ten layers", start: 20, key: Qt.Key_PageUp, expected: 30 },
                { tag: "page down ten layers", start: 20, key: Qt.Key_PageDown, expected: 10 },
                { tag: "home to the first layer", start: 20, key: Qt.Key_Home, expected: 1 },
                { tag: "end to the last layer", start: 20, key: Qt.Key_End, expected: 50 },
                { tag: "up stops at the last layer", start: 50, key: Qt.Key_Up, expected: 50 },
                { tag: "down stops at the first layer", start: 1, key: Qt.Key_Down, expected: 1 },
                { tag: "page up stops at the last layer", start: 45, key: Qt.Key_PageUp, expected: 50 },
                { tag: "page down stops at the first layer", start: 5, key: Qt.Key_PageDown, expected: 1 }
            ]
        }

        function test_keys(data) {
            showLayer(data.start)
            keyClick(data.key)
            compare(m_slice_vectors.m_slice_current.m_value, data.expected)
            compare(find("layerSlider").value, data.expected, "the slider follows the layer")
        }

        function test_labels_data() {
            return [
                { tag: "first", layer: 1, layerText: "Layer 1 / 50", zText: "z = 0.20 mm" },
                { tag: "middle", layer: 25, layerText: "Layer 25 / 50", zText: "z = 5.00 mm" },
                { tag: "last", layer: 50, layerText: "Layer 50 / 50", zText: "z = 10.00 mm" }
            ]
        }

        function test_labels(data) {
            showLayer(data.layer)
            compare(find("layerLabel").text, data.layerText)
            compare(find("zLabel").text, data.zText)
            compare(find("pathLabel").text, "Paths 40 / 40")
        }

        function test_sliders_span_the_published_ranges() {
            var layers = find("layerSlider")
            compare(layers.orientation, Qt.Vertical)
            compare(layers.from, 1)
            compare(layers.to, 50)
            var paths = find("pathSlider")
            compare(paths.from, 0)
            compare(paths.to, window.pathsPerLayer)
            verify(paths.y > layers.y + layers.height - 1, "the path slider sits under the layer slider")
            verify(layers.mapToItem(window, 0, 0).x > window.width / 2, "the layer slider is at the right")
        }

        function test_slider_drags_write_the_published_values() {
            var layers = find("layerSlider")
            mouseClick(layers, layers.width / 2, layers.topPadding + 2)
            compare(m_slice_vectors.m_slice_current.m_value, 50, "a click at the top shows the last layer")
            mouseClick(layers, layers.width / 2, layers.height - layers.bottomPadding - 2)
            compare(m_slice_vectors.m_slice_current.m_value, 1, "a click at the bottom shows the first layer")

            var paths = find("pathSlider")
            mouseClick(paths, paths.leftPadding + 1, paths.height / 2)
            compare(m_slice_vectors.m_vector_current.m_value, 0, "the left end shows no path of the layer")
            mouseClick(paths, paths.width / 2, paths.height / 2)
            fuzzyCompare(m_slice_vectors.m_vector_current.m_value, window.pathsPerLayer / 2, 2)
            compare(m_slice_vectors.m_slice_current.m_value, 1, "the path slider leaves the layer alone")
        }

        function test_no_layers() {
            m_slice_vectors.m_slice_total.m_value = 0
            compare(find("layerLabel").text, "Layer 0 / 0")
            verify(!find("layerSlider").enabled)
            keyClick(Qt.Key_End)
            compare(m_slice_vectors.m_slice_current.m_value, 20, "keys write nothing without layers")
        }

        // The path label counts the shown paths of the layer's paths; a layer without paths offers no
        // path slider.
        function test_path_label_and_a_layer_without_paths() {
            var current = m_slice_vectors.m_vector_current.m_value
            var total = m_slice_vectors.m_vector_total.m_value
            m_slice_vectors.m_vector_current.m_value = 12
            compare(find("pathLabel").text, "Paths 12 / " + total)
            verify(find("pathSlider").enabled)
            m_slice_vectors.m_vector_current.m_value = 0
            m_slice_vectors.m_vector_total.m_value = 0
            verify(!find("pathSlider").enabled)
            m_slice_vectors.m_vector_total.m_value = total
            m_slice_vectors.m_vector_current.m_value = current
        }

        function test_legend_data() {
            return [
                { tag: "wallsAndSkins", text: "Outer walls, skirt, top and bottom skins", color: Qt.rgba(1, 0, 0, 1) },
                { tag: "innerWalls", text: "Inner walls", color: Qt.rgba(1, 0.758, 0.168, 1) },
                { tag: "hatchedInfill", text: "Infill (hatches)", color: Qt.rgba(0, 1, 0, 1) },
                { tag: "contourInfill", text: "Infill (along contours)", color: Qt.rgba(0, 0.387, 0.387, 1) },
                { tag: "support", text: "Support", color: Qt.rgba(0, 0, 1, 1) }
            ]
        }

        function test_legend(data) {
            var swatch = find("legendSwatch_" + data.tag)
            compare(find("legendText_" + data.tag).text, data.text)
            // Compared as drawn: 8-bit channels.
            var image = grabImage(window)
            var centre = swatch.mapToItem(window, swatch.width / 2, swatch.height / 2)
            fuzzyCompare(image.red(centre.x, centre.y), Math.round(data.color.r * 255), 2)
            fuzzyCompare(image.green(centre.x, centre.y), Math.round(data.color.g * 255), 2)
            fuzzyCompare(image.blue(centre.x, centre.y), Math.round(data.color.b * 255), 2)
        }

        function test_the_legend_lists_the_colours_the_preview_draws_in() {
            // Walls, inner walls and infill along contours, as the shipped profiles slice a box.
            m_preview_colours.m_value = "#ff0000 #ffc12b #006363"
            var shown = { wallsAndSkins: true, innerWalls: true, hatchedInfill: false, contourInfill: true, support: false }
            for (var name in shown)
                compare(find("legendRow_" + name).visible, shown[name], name)
            m_preview_colours.m_value = ""
            for (name in shown)
                verify(find("legendRow_" + name).visible, name + ": every row while nothing is known")
        }

        function test_screenshots_data() {
            return [
                { tag: "first", layer: 1, file: "preview-controls-first-layer.png" },
                { tag: "middle", layer: 25, file: "preview-controls-middle-layer.png" },
                { tag: "last", layer: 50, file: "preview-controls-last-layer.png" }
            ]
        }

        function test_screenshots(data) {
            showLayer(data.layer)
            wait(50)
            var image = grabImage(window)
            image.save(data.file)
            var label = find("layerLabel")
            var origin = label.mapToItem(window, 0, 0)
            var background = image.pixel(2, 2)
            var differs = false
            for (var x = origin.x; x < origin.x + label.width && !differs; ++x)
                for (var y = origin.y; y < origin.y + label.height && !differs; ++y)
                    differs = image.pixel(x, y) !== background
            verify(differs, "the layer label is drawn")
            // The stand-in view shows the current layer's stripe in green at the preview's centre column.
            var top = window.height - 50 - data.layer * (window.height - 100) / 50 + 1
            compare(image.green(400, top), 255, "the cut is at the current layer")
            compare(image.green(400, top - 3), image.green(2, 2), "nothing above the cut")
        }
    }
}
