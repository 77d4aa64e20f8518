import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"
import "StandIns.js" as StandIns

Item {
    id: root
    width: 400
    height: 700

    property var actions: []
    property var platformTree: null
    property var headTree: null
    property var controlTree: null

    QtObject {
        id: m_platform_calibration_view_model
        function get(name) { return root.platformTree ? root.platformTree.get(name) : null }
    }
    QtObject {
        id: m_head_calibration_view_model
        function get(name) { return root.headTree ? root.headTree.get(name) : null }
    }
    QtObject { id: m_printer_control; function get(name) { return root.controlTree ? root.controlTree.get(name) : null } }
    QtObject {
        id: m_printer_selection_view_model
        property var sizes: StandIns.map({ "m_x_size": StandIns.value(root, 200), "m_y_size": StandIns.value(root, 150) })
        function get(name) { return sizes.get(name) }
    }
    QtObject { id: m_printer_state; property int m_value: 4 }

    // Points as the real list publishes them: reals as text in the user's locale.
    function point(i, x, y) {
        return StandIns.map({ "m_x": StandIns.value(root, Number(x).toLocaleString(Qt.locale(), "f", 1)),
                              "m_y": StandIns.value(root, Number(y).toLocaleString(Qt.locale(), "f", 1)),
                              "m_select": StandIns.action(actions, "select " + i) })
    }
    function makeTrees(coordinates, autoBed, autoNozzle) {
        actions.length = 0
        var points = []
        for (var i = 0; i < coordinates.length; ++i)
            points.push(point(i, coordinates[i][0], coordinates[i][1]))
        platformTree = StandIns.map({
            "m_offset": StandIns.value(root, "0.00"),
            "m_settings_list": StandIns.list(points),
            "m_show_auto_bed_leveling": StandIns.value(root, autoBed),
            "m_move_platform_up": StandIns.action(actions, "up"),
            "m_move_platform_down": StandIns.action(actions, "down"),
            "m_auto_bed_leveling": StandIns.action(actions, "auto bed")
        })
        headTree = StandIns.map({
            "m_x_index": StandIns.value(root, 0),
            "m_y_index": StandIns.value(root, 0),
            "m_show_auto_nozzle_height": StandIns.value(root, autoNozzle),
            "m_print_calibration_parts": StandIns.action(actions, "print"),
            "m_auto_nozzle_height": StandIns.action(actions, "auto nozzle"),
            "m_finish_calibration": StandIns.action(actions, "finish"),
            "m_blocks_state": StandIns.value(root, 0),
            "m_calibration_message": StandIns.value(root, "")
        })
        var z = StandIns.map({ "m_distance": StandIns.value(root, 6),
                               "m_action_decrease": StandIns.action(actions, "z decrease"),
                               "m_action_increase": StandIns.action(actions, "z increase"),
                               "m_action_home": StandIns.action(actions, "z home") })
        controlTree = StandIns.map({ "m_printer_head": StandIns.list([null, null, z]) })
    }

    Component { id: platformComponent; CalibrationPlatform { width: 400 } }
    Component { id: nozzlesComponent; CalibrationNozzles { width: 400 } }

    TestCase {
        name: "Calibration"
        when: windowShown

        function init() {
            m_printer_state.m_value = 4
        }

        // The first item below `item` whose text `accept` takes.
        function textItem(item, accept) {
            if (item.text !== undefined && typeof item.text === "string" && accept(item.text))
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = textItem(item.children[i], accept)
                if (found)
                    return found
            }
            return null
        }
        function pointText(page) {
            return textItem(page, function(text) { return text.indexOf("Point ") === 0 || text === "No point chosen" }).text
        }

        function test_platform_steps_are_numbered_and_start_again_with_new_points() {
            makeTrees([[20, 20], [180, 20], [180, 130], [20, 130]], false, true)
            // A list that tells of a new list, as the published one does.
            var listNode = Qt.createQmlObject("import QtQuick 2.12; QtObject { property var m_list: [] }", root)
            listNode.m_list = platformTree.get("m_settings_list").m_list
            platformTree.entries["m_settings_list"] = listNode
            var page = createTemporaryObject(platformComponent, root)
            compare(findChild(page, "offsetField").text, "0.00", "the published offset")
            compare(findChild(page, "point_0").text, "1")
            compare(findChild(page, "point_3").text, "4")
            compare(pointText(page), "No point chosen")
            verify(!findChild(page, "previousPoint").enabled)
            mouseClick(findChild(page, "point_0"))
            compare(pointText(page), "Point 1 of 4")
            verify(findChild(page, "point_0").highlighted)
            verify(!findChild(page, "point_1").highlighted)
            verify(!findChild(page, "previousPoint").enabled, "no point before the first")
            mouseClick(findChild(page, "nextPoint"))
            compare(pointText(page), "Point 2 of 4")
            verify(findChild(page, "previousPoint").enabled)
            // Another printer's points: the steps start again at the first point.
            listNode.m_list = [point(0, 10, 10), point(1, 190, 10), point(2, 100, 140)]
            compare(pointText(page), "No point chosen")
            verify(!findChild(page, "point_1").enabled, "only the first point again")
            verify(!findChild(page, "point_0").highlighted)
        }

        // A platform deeper than it is wide fits the scheme's height, a wide one its width.
        function test_the_scheme_fits_its_room() {
            makeTrees([[20, 20]], false, true)
            var page = createTemporaryObject(platformComponent, root)
            var scheme = findChild(page, "platformScheme")
            fuzzyCompare(scheme.height, 220, 0.5, "200 x 150 is bound by the height")
            fuzzyCompare(scheme.width, 200 * 220 / 150, 0.5)
        }

        function test_platform_points_one_after_another() {
            makeTrees([[20, 20], [180, 20], [180, 130], [20, 130]], false, true)
            var page = createTemporaryObject(platformComponent, root)
            verify(findChild(page, "point_0").enabled)
            verify(!findChild(page, "point_1").enabled, "only the first point until it was chosen")
            page.choose(2)
            compare(root.actions, [], "a later point cannot be chosen first")
            mouseClick(findChild(page, "point_0"))
            verify(findChild(page, "point_3").enabled)
            mouseClick(findChild(page, "nextPoint"))
            mouseClick(findChild(page, "nextPoint"))
            mouseClick(findChild(page, "previousPoint"))
            mouseClick(findChild(page, "point_3"))
            compare(root.actions, ["select 0", "select 1", "select 2", "select 1", "select 3"])
            verify(!findChild(page, "nextPoint").enabled, "no point after the last")
        }

        function test_points_sit_where_the_printer_has_them() {
            makeTrees([[0, 0], [200, 150], [100, 75]], false, true)
            var page = createTemporaryObject(platformComponent, root)
            var scheme = findChild(page, "platformScheme")
            var centre = function(name) {
                var b = findChild(page, name)
                return { x: b.x + b.width / 2, y: b.y + b.height / 2 }
            }
            fuzzyCompare(centre("point_0").x, 0, 0.5)
            fuzzyCompare(centre("point_0").y, scheme.height, 0.5, "the origin is at the front left")
            fuzzyCompare(centre("point_1").x, scheme.width, 0.5)
            fuzzyCompare(centre("point_1").y, 0, 0.5)
            fuzzyCompare(centre("point_2").x, scheme.width / 2, 0.5)
            fuzzyCompare(scheme.width / scheme.height, 200 / 150, 0.01, "the scheme has the platform's shape")
        }

        // A point's reals are read in the user's locale, and in the other decimal form too (a point text
        // written under another locale).
        function test_points_with_fractions_in_either_decimal_form_data() {
            return [ { tag: "the locale's form", other: false }, { tag: "the other form", other: true } ]
        }
        function test_points_with_fractions_in_either_decimal_form(data) {
            makeTrees([[0, 0], [200, 150], [150.9, 75.9]], false, true)
            if (data.other) {
                var decimal = Qt.locale().decimalPoint
                var swap = function(node) { node.m_value = node.m_value.replace(decimal, decimal === "," ? "." : ",") }
                swap(platformTree.get("m_settings_list").m_list[2].get("m_x"))
                swap(platformTree.get("m_settings_list").m_list[2].get("m_y"))
            }
            var page = createTemporaryObject(platformComponent, root)
            var scheme = findChild(page, "platformScheme")
            var point = findChild(page, "point_2")
            var text = platformTree.get("m_settings_list").m_list[2].get("m_x").m_value
            fuzzyCompare(point.x + point.width / 2, scheme.width * 150.9 / 200, 0.5, "x read from " + text)
            fuzzyCompare(point.y + point.height / 2, scheme.height * (1 - 75.9 / 150), 0.5, "y read")
        }

        function test_platform_moves_and_automatic_levelling_data() {
            return [
                { tag: "with levelling", auto: true },
                { tag: "without", auto: false }
            ]
        }
        function test_platform_moves_and_automatic_levelling(data) {
            makeTrees([[20, 20]], data.auto, true)
            var page = createTemporaryObject(platformComponent, root)
            var offset = findChild(page, "offsetField")
            offset.selectAll()
            offset.forceActiveFocus()
            keyClick(Qt.Key_1)
            compare(platformTree.get("m_offset").m_value, "1", "the offset is written as typed")
            mouseClick(findChild(page, "platformUp"))
            mouseClick(findChild(page, "platformDown"))
            mouseClick(findChild(page, "calibrationZ-10"))
            compare(controlTree.get("m_printer_head").m_list[2].get("m_distance").m_value, 10)
            mouseClick(findChild(page, "calibrationHomeZ"))
            compare(findChild(page, "autoBedLeveling").visible, data.auto)
            var expected = ["up", "down", "z decrease", "z home"]
            if (data.auto) {
                mouseClick(findChild(page, "autoBedLeveling"))
                expected.push("auto bed")
            }
            compare(root.actions, expected)
        }

        // Waits until neither `item` nor any item between it and `top` has a layout still to be redone.
        function waitUntilPlaced(item, top) {
            tryVerify(function() {
                for (var i = item; i && i !== top.parent; i = i.parent) {
                    if (isPolishScheduled(i))
                        return false
                }
                return item.width > 0 && item.height > 0
            }, 5000, "the layouts place " + item.objectName)
        }

        function test_nozzle_blocks_after_the_print() {
            makeTrees([], false, true)
            var page = createTemporaryObject(nozzlesComponent, root)
            verify(!findChild(page, "blocks_x").visible)
            verify(!findChild(page, "calibrationMessage").visible, "no message before there is one")
            var intro = page.children[0]
            verify(intro.text.indexOf("Print the calibration blocks.") === 0, intro.text)
            mouseClick(findChild(page, "printCalibrationParts"))
            compare(root.actions, ["print"])
            // The program follows the print's job.
            headTree.get("m_blocks_state").m_value = 1
            verify(!findChild(page, "printCalibrationParts").enabled)
            compare(findChild(page, "printCalibrationParts").text, "Printing calibration blocks…")
            verify(intro.text.indexOf("Print the calibration blocks.") === 0, "still the first step while they print")
            m_printer_state.m_value = 5
            m_printer_state.m_value = 7
            verify(!findChild(page, "blocks_x").visible, "no blocks while printing")
            m_printer_state.m_value = 4
            verify(!findChild(page, "blocks_x").visible, "the printer idle is not the blocks printed")
            headTree.get("m_blocks_state").m_value = 2
            verify(findChild(page, "blocks_x").visible && findChild(page, "blocks_y").visible)
            compare(intro.text, "Choose for X and for Y the block in which the lines of both nozzles meet, then finish.")
            // Seven blocks on each axis, numbered from 1.
            compare(findChild(page, "block_x_0").text, "1")
            compare(findChild(page, "block_y_6").text, "7")
            verify(findChild(page, "block_x_7") === null)
            // The finish's message is no failure.
            headTree.get("m_calibration_message").m_value = "Calibration finished."
            verify(!Qt.colorEqual(findChild(page, "calibrationMessage").color, "#c92a2a"))
            // The blocks are placed by their layouts, which change once the intro's text does; a click is
            // aimed where a block stands, so it waits until no layout above either block is to be redone.
            waitUntilPlaced(findChild(page, "block_x_3"), page)
            waitUntilPlaced(findChild(page, "block_y_3"), page)
            // The fourth block on both axes.
            mouseClick(findChild(page, "block_x_3"))
            mouseClick(findChild(page, "block_y_3"))
            compare(headTree.get("m_x_index").m_value, 3)
            compare(headTree.get("m_y_index").m_value, 3)
            verify(findChild(page, "block_x_3").highlighted)
            verify(!findChild(page, "block_x_0").highlighted)
            mouseClick(findChild(page, "finishCalibration"))
            compare(root.actions, ["print", "finish"])
        }

        // A failed print keeps the first step, says why and offers the print again, not the finish.
        function test_a_failed_block_print_stays_at_the_first_step() {
            makeTrees([], false, true)
            var page = createTemporaryObject(nozzlesComponent, root)
            mouseClick(findChild(page, "printCalibrationParts"))
            headTree.get("m_blocks_state").m_value = 1
            headTree.get("m_blocks_state").m_value = 3
            headTree.get("m_calibration_message").m_value = "The calibration blocks were not printed: Could not open the G-code file /c/X.gcode"
            verify(!findChild(page, "blocks_x").visible && !findChild(page, "blocks_y").visible)
            verify(!findChild(page, "finishCalibration").visible)
            verify(findChild(page, "printCalibrationParts").enabled)
            compare(findChild(page, "printCalibrationParts").text, "Print calibration blocks")
            var said = findChild(page, "calibrationMessage")
            verify(said.visible)
            compare(said.text, "The calibration blocks were not printed: Could not open the G-code file /c/X.gcode")
            verify(Qt.colorEqual(said.color, "#c92a2a"), "said in red")
            waitForRendering(page)
            grabImage(page).save("calibration-nozzles-failed.png")
        }

        function test_automatic_nozzle_height_data() {
            return [{ tag: "offered", auto: true }, { tag: "not offered", auto: false }]
        }
        function test_automatic_nozzle_height(data) {
            makeTrees([], false, data.auto)
            var page = createTemporaryObject(nozzlesComponent, root)
            compare(findChild(page, "autoNozzleHeight").visible, data.auto)
            if (data.auto) {
                mouseClick(findChild(page, "autoNozzleHeight"))
                compare(root.actions, ["auto nozzle"])
            }
        }

        // While a job runs the printer takes no calibration: neither the blocks nor the nozzle height.
        function test_nothing_starts_while_a_job_runs_data() {
            return [
                { tag: "idle", state: 4, enabled: true },
                { tag: "starting", state: 5, enabled: false },
                { tag: "printing", state: 7, enabled: false },
                { tag: "paused", state: 9, enabled: false }
            ]
        }
        function test_nothing_starts_while_a_job_runs(data) {
            makeTrees([], false, true)
            m_printer_state.m_value = data.state
            var page = createTemporaryObject(nozzlesComponent, root)
            compare(findChild(page, "printCalibrationParts").enabled, data.enabled)
            compare(findChild(page, "autoNozzleHeight").enabled, data.enabled)
        }

        // A reason without a failed print (the calibration file missing) keeps the first step, in red.
        function test_a_reason_at_the_first_step_is_said_in_red() {
            makeTrees([], false, true)
            var page = createTemporaryObject(nozzlesComponent, root)
            headTree.get("m_calibration_message").m_value = "The calibration file is missing."
            var said = findChild(page, "calibrationMessage")
            verify(said.visible)
            verify(Qt.colorEqual(said.color, "#c92a2a"))
        }

        function test_screenshots() {
            makeTrees([[20, 20], [180, 20], [180, 130], [20, 130], [100, 75]], true, true)
            var platform = createTemporaryObject(platformComponent, root)
            mouseClick(findChild(platform, "point_0"))
            wait(50)
            var img = grabImage(platform)
            img.save("calibration-platform.png")
            var scheme = findChild(platform, "platformScheme")
            var p = scheme.mapToItem(platform, 4, 4)
            var c = img.pixel(p.x, p.y)
            verify(Math.abs(c.r - 0xe9 / 255) < 0.05 && Math.abs(c.b - 0xef / 255) < 0.05, "the platform scheme is drawn")
            platform.destroy()

            var nozzles = createTemporaryObject(nozzlesComponent, root)
            nozzles.printParts()
            headTree.get("m_blocks_state").m_value = 2
            headTree.get("m_x_index").m_value = 2
            headTree.get("m_y_index").m_value = 4
            waitForRendering(nozzles)
            wait(50)
            var shot = grabImage(nozzles)
            verify(shot.height > 250, "the blocks of both axes and the finish button: " + shot.height)
            shot.save("calibration-nozzles.png")
            verify(findChild(nozzles, "block_y_4").highlighted)
            verify(!shot.equals(img))
        }
    }
}
