import QtQuick 2.12
import QtQuick.Controls 2.12
import QtTest 1.12
import "../../../../resources/qml"
import "StandIns.js" as StandIns

Item {
    id: root
    width: 400
    height: 900

    property var actions: []
    property var tree: null
    property var selectionTree: null

    QtObject { id: m_printer_control; function get(name) { return root.tree ? root.tree.get(name) : null } }
    QtObject {
        id: m_printer_selection_view_model
        function get(name) { return root.selectionTree ? root.selectionTree.get(name) : null }
    }
    QtObject { id: m_printer_state; property int m_value: 4 }
    QtObject { id: m_printer_halted; property string m_value: "" }
    QtObject { id: m_temperature_history; property var m_list: [] }

    function nozzle(index, available) {
        return StandIns.map({
            "m_nozzle_index": StandIns.value(root, index + 1),
            "m_name": StandIns.value(root, "Nozzle " + (index + 1)),
            "m_current_temperature": StandIns.value(root, 0),
            "m_target_temperature": StandIns.value(root, 200),
            "m_heating_enabled": StandIns.value(root, false),
            "m_is_available": StandIns.value(root, available),
            "m_action_in": StandIns.action(actions, "in" + index),
            "m_action_out": StandIns.action(actions, "out" + index)
        })
    }
    function axis(name) {
        return StandIns.map({
            "m_name": StandIns.value(root, name),
            "m_distance": StandIns.value(root, 6),
            "m_action_decrease": StandIns.action(actions, name + " decrease"),
            "m_action_increase": StandIns.action(actions, name + " increase"),
            "m_action_home": StandIns.action(actions, name + " home")
        })
    }
    function makeTrees(nozzles, options) {
        actions.length = 0
        var names = ["m_refresh_ports_list", "m_printer_connect", "m_printer_disconnect", "m_execute_manuel_gcode",
                     "m_action_emergency_stop", "m_action_send_all_home"]
        var entries = {
            "m_nozzles": StandIns.list([nozzle(0, nozzles > 0), nozzle(1, nozzles > 1)]),
            "m_number_of_nozzles": StandIns.value(root, nozzles),
            "m_platform_bed": StandIns.map({
                "m_current_temperature": StandIns.value(root, 0),
                "m_heating_enabled": StandIns.value(root, false),
                "m_target_temperature": StandIns.value(root, 60)
            }),
            "m_fan_current_speed": StandIns.value(root, 0),
            "m_fan_target_speed": StandIns.value(root, 0),
            "m_manual_gcode": StandIns.value(root, ""),
            "m_ports": StandIns.option(root, ["/dev/ttyUSB0", "/dev/ttyACM0"], 1),
            "m_printer_head": StandIns.list([axis("X"), axis("Y"), axis("Z")])
        }
        for (var i = 0; i < names.length; ++i)
            entries[names[i]] = StandIns.action(actions, names[i])
        tree = StandIns.map(entries)
        selectionTree = StandIns.map({
            "m_nozzles": StandIns.value(root, nozzles),
            "m_switch_nozzles": StandIns.value(root, options.switchNozzles === true),
            "m_invert_home_position": StandIns.value(root, options.invert === true),
            "m_direct_communication": StandIns.value(root, options.direct !== false)
        })
    }
    function at(path) {
        var n = tree
        for (var i = 0; i < path.length; ++i)
            n = typeof path[i] === "number" ? n.m_list[path[i]] : n.get(path[i])
        return n
    }

    Component {
        id: controlsComponent
        PrinterControls { width: 400 }
    }

    TestCase {
        name: "PrinterControls"
        when: windowShown

        function make(nozzles, options) {
            makeTrees(nozzles, options || {})
            m_printer_state.m_value = 4
            return createTemporaryObject(controlsComponent, root)
        }
        // The temperature row (slider, spin box, switch, shown value) of nozzle `index`, or of the bed.
        function rowOf(view, index) {
            var holder = index < 0 ? findChild(view, "bedRow") : findChild(view, "nozzle" + index)
            return {
                slider: findChild(holder, "targetSlider"),
                spin: findChild(holder, "targetSpinBox"),
                heater: findChild(holder, "heaterSwitch"),
                current: findChild(holder, "currentTemperature")
            }
        }

        function test_targets_write_and_follow_data() {
            return [
                { tag: "nozzle 1", index: 0, path: ["m_nozzles", 0], maximum: 275 },
                { tag: "nozzle 2", index: 1, path: ["m_nozzles", 1], maximum: 275 },
                { tag: "bed", index: -1, path: ["m_platform_bed"], maximum: 150 }
            ]
        }
        function test_targets_write_and_follow(data) {
            var view = make(2)
            var row = rowOf(view, data.index)
            var target = at(data.path.concat(["m_target_temperature"]))
            compare(row.slider.to, data.maximum)
            compare(row.spin.to, data.maximum)
            // As the user does it: the controls' own steps, which keep their bindings.
            row.spin.increase()
            row.spin.valueModified()
            compare(target.m_value, data.index < 0 ? 61 : 201, "a change of the control is written")
            target.m_value = 95
            compare(row.slider.value, 95, "a change of the property is copied back")
            compare(row.spin.value, 95)
            row.slider.decrease()
            row.slider.moved()
            compare(target.m_value, 94)
            compare(row.spin.value, 94)
            verify(row.heater.enabled)
            row.heater.toggle()
            row.heater.toggled()
            compare(at(data.path.concat(["m_heating_enabled"])).m_value, true)
        }

        function test_rows_follow_the_printer_data() {
            return [
                { tag: "one nozzle", nozzles: 1, state: 4, shown: [true, false], available: [true, false] },
                { tag: "two nozzles", nozzles: 2, state: 4, shown: [true, true], available: [true, true] },
                { tag: "disconnected", nozzles: 2, state: 1, shown: [true, true], available: [true, true] }
            ]
        }
        function test_rows_follow_the_printer(data) {
            // Reported before the page is made: the plot reads the history when it is made, then once a second.
            m_temperature_history.m_list = [sample(187, 58)]
            var view = make(data.nozzles)
            m_printer_state.m_value = data.state
            at(["m_nozzles", 0, "m_heating_enabled"]).m_value = true
            at(["m_nozzles", 0, "m_current_temperature"]).m_value = 187
            at(["m_platform_bed", "m_current_temperature"]).m_value = 58
            for (var i = 0; i < 2; ++i) {
                compare(findChild(view, "nozzle" + i).visible, data.shown[i], "nozzle " + i)
                compare(rowOf(view, i).slider.visible, data.available[i] && data.shown[i])
            }
            var connected = data.state >= 4
            compare(rowOf(view, 0).current.text, (connected ? 187 : 0) + " °C")
            compare(rowOf(view, -1).current.text, (connected ? 58 : 0) + " °C")
            compare(rowOf(view, -1).heater.enabled, connected)
            compare(rowOf(view, 0).heater.checked, connected, "a printer not connected heats nothing the program knows of")
            compare(findChild(findChild(view, "controlsPlot"), "latest_m_bed").text, connected ? "Bed 58 / 60 °C" : "Bed –")
            m_temperature_history.m_list = []
        }
        // One sample of the temperature history: the nozzle and the bed with their targets.
        function sample(nozzle, bed) {
            var values = { "m_time": 1000, "m_bed": bed, "m_bed_target": 60, "m_nozzle_1": nozzle,
                           "m_nozzle_1_target": 200, "m_nozzle_2": 0, "m_nozzle_2_target": 0 }
            var entries = {}
            for (var key in values)
                entries[key] = StandIns.value(root, values[key])
            return StandIns.map(entries)
        }
        // The first text below `item` that reads `text`.
        function textItem(item, text) {
            if (item.text === text)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = textItem(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }

        function test_a_nozzle_the_printer_lacks_shows_no_temperature_control() {
            var view = make(2)
            at(["m_nozzles", 1, "m_is_available"]).m_value = false
            verify(!rowOf(view, 1).slider.visible)
            verify(!rowOf(view, 1).heater.visible)
        }

        function test_filament_feed_data() {
            return [
                { tag: "idle and hot", state: 4, temperature: 200, enabled: true },
                { tag: "paused and hot", state: 9, temperature: 151, enabled: true },
                { tag: "printing", state: 7, temperature: 200, enabled: false },
                { tag: "at 150", state: 4, temperature: 150, enabled: false, note: "Filament (above 150 °C)" },
                { tag: "disconnected", state: 1, temperature: 200, enabled: false },
                { tag: "idle and cold", state: 4, temperature: 25, enabled: false, note: "Filament (above 150 °C)" },
                { tag: "printing and cold", state: 7, temperature: 25, enabled: false }
            ]
        }
        function test_filament_feed(data) {
            var view = make(1)
            m_printer_state.m_value = data.state
            at(["m_nozzles", 0, "m_current_temperature"]).m_value = data.temperature
            var out = findChild(view, "filamentOut0")
            compare(out.enabled, data.enabled)
            compare(findChild(view, "filamentIn0").enabled, data.enabled)
            compare(out.autoRepeatInterval, 600)
            compare(out.autoRepeatDelay, 600)
            compare(findChild(view, "filamentIn0").autoRepeatInterval, 600)
            compare(findChild(view, "filamentIn0").autoRepeatDelay, 600)
            compare(findChild(view, "filamentNote0").text, data.note !== undefined ? data.note : "Filament")
            if (data.enabled) {
                mouseClick(out)
                mouseClick(findChild(view, "filamentIn0"))
                compare(root.actions, ["out0", "in0"])
            }
        }

        function test_head_moves_data() {
            return [
                { tag: "x back far", button: "moveX-10", axis: 0, distance: 10, action: "X decrease" },
                { tag: "y up a little", button: "moveY1", axis: 1, distance: 1, action: "Y increase" },
                { tag: "y up far", button: "moveY10", axis: 1, distance: 10, action: "Y increase" },
                { tag: "y down a little", button: "moveY-1", axis: 1, distance: 1, action: "Y decrease" },
                { tag: "home x", button: "homeX", axis: 0, distance: 6, action: "X home" },
                { tag: "home y", button: "homeY", axis: 1, distance: 6, action: "Y home" },
                { tag: "z down far", button: "moveZ-10", axis: 2, distance: 10, action: "Z decrease" },
                { tag: "z up a little", button: "moveZ1", axis: 2, distance: 1, action: "Z increase" },
                { tag: "home z", button: "homeZ", axis: 2, distance: 6, action: "Z home" },
                { tag: "home all", button: "homeAll", axis: 0, distance: 6, action: "m_action_send_all_home" }
            ]
        }
        function test_head_moves(data) {
            var view = make(1)
            var button = findChild(view, data.button)
            verify(button, data.button)
            mouseClick(button)
            compare(root.actions, [data.action])
            compare(at(["m_printer_head", data.axis, "m_distance"]).m_value, data.distance)
            m_printer_state.m_value = 7
            verify(!findChild(view, "headControl").enabled, "no head moves while printing")
        }

        // The pad's empty places hold no button.
        function test_the_pad_has_nine_buttons() {
            var view = make(1)
            var pad = findChild(view, "homeAll").parent.parent
            var shown = 0
            for (var i = 0; i < pad.children.length; ++i) {
                var cell = pad.children[i]
                if (cell.children.length > 0 && cell.children[0].visible)
                    ++shown
            }
            compare(shown, 9)
        }

        function test_head_control_turns_for_an_inverted_home() {
            compare(findChild(make(1, { invert: true }), "headControl").rotation, 180)
            compare(findChild(make(1), "headControl").rotation, 0)
        }

        function test_fan_follows_reports_and_writes_on_release() {
            var view = make(1)
            var fanSwitch = findChild(view, "fanSwitch")
            var slider = findChild(view, "fanSlider")
            var current = at(["m_fan_current_speed"])
            var target = at(["m_fan_target_speed"])
            current.m_value = 40
            verify(fanSwitch.checked)
            compare(slider.value, 40)
            compare(findChild(view, "fanSpeedText").text, "40 %")
            current.m_value = 0
            verify(!fanSwitch.checked)
            compare(findChild(view, "fanSpeedText").text, "off", "no speed shown for a fan that is off")
            fanSwitch.toggle()
            fanSwitch.toggled()
            compare(target.m_value, 40, "switching on writes the slider value")
            mousePress(slider, slider.width * 0.75, slider.height / 2)
            mouseRelease(slider, slider.width * 0.75, slider.height / 2)
            compare(target.m_value, Math.round(slider.value), "the value where the slider was released")
            verify(target.m_value > 60 && target.m_value < 90, "released at three quarters: " + target.m_value)
            fanSwitch.toggle()
            fanSwitch.toggled()
            compare(target.m_value, 0, "switching off writes 0")
            // While the fan is off, the slider sets the speed switching it on starts; it sends nothing.
            mousePress(slider, slider.width * 0.25, slider.height / 2)
            mouseRelease(slider, slider.width * 0.25, slider.height / 2)
            compare(target.m_value, 0, "nothing sent for a fan that is off")
            // A report while the slider is held does not take it from the user's hand.
            current.m_value = 40
            mousePress(slider, slider.width * 0.5, slider.height / 2)
            current.m_value = 90
            verify(slider.value < 80, "the held slider stays: " + slider.value)
            mouseRelease(slider, slider.width * 0.5, slider.height / 2)
        }

        // The page made after a report shows that report at once.
        function test_the_fan_reported_before_the_page_is_shown() {
            makeTrees(1, {})
            m_printer_state.m_value = 4
            at(["m_fan_current_speed"]).m_value = 35
            var view = createTemporaryObject(controlsComponent, root)
            verify(findChild(view, "fanSwitch").checked)
            compare(findChild(view, "fanSpeedText").text, "35 %")
        }

        function test_the_halt_is_shown_after_an_emergency_stop() {
            m_printer_halted.m_value = ""
            var view = make(1)
            var note = findChild(view, "haltedNote")
            compare(note.visible, false)
            m_printer_halted.m_value = "halted: reset the printer"
            compare(note.visible, true)
            compare(note.text, "halted: reset the printer")
            m_printer_halted.m_value = ""
            compare(note.visible, false)
        }

        function test_heater_switch_follows_the_published_state_after_a_click() {
            var view = make(1)
            var heater = rowOf(view, 0).heater
            var heating = at(["m_nozzles", 0, "m_heating_enabled"])
            mouseClick(heater)
            compare(heating.m_value, true, "a click switches the heater")
            mouseClick(heater)
            compare(heating.m_value, false)
            heating.m_value = true
            compare(heater.checked, true, "a heater the printer reports on shows on after the user's clicks")
            heating.m_value = false
            compare(heater.checked, false)
        }

        function test_a_halted_printer_disables_what_cannot_act_and_says_why() {
            var view = make(1)
            at(["m_nozzles", 0, "m_current_temperature"]).m_value = 200
            at(["m_nozzles", 0, "m_heating_enabled"]).m_value = true
            at(["m_platform_bed", "m_heating_enabled"]).m_value = true
            at(["m_fan_current_speed"]).m_value = 52
            var controls = ["homeAll", "homeX", "homeZ", "moveX1", "moveZ-10", "filamentIn0", "filamentOut0",
                            "fanSwitch", "fanSlider"]
            for (var i = 0; i < controls.length; ++i)
                verify(findChild(view, controls[i]).enabled, controls[i] + " before the halt")
            verify(!findChild(view, "blockedNote").visible, "no reason while everything acts")
            m_printer_halted.m_value = "halted: reset the printer"
            for (i = 0; i < controls.length; ++i)
                verify(!findChild(view, controls[i]).enabled, controls[i] + " after the halt")
            for (var row = -1; row < 1; ++row) {
                verify(!rowOf(view, row).heater.enabled, "heater " + row)
                verify(!rowOf(view, row).heater.checked, "a halted printer's heater " + row + " is off")
            }
            verify(findChild(view, "emergencyStop").enabled)
            verify(findChild(view, "connectButton").enabled, "disconnecting leads to the reset")
            var note = findChild(view, "blockedNote")
            verify(note.visible)
            verify(note.text.indexOf("emergency stop") >= 0, note.text)
            verify(Qt.colorEqual(note.color, "#c92a2a"), "said in red")
            // Faded: the style draws them as if they still acted.
            compare(findChild(view, "fanSwitch").opacity, 0.4)
            compare(rowOf(view, 0).slider.opacity, 0.4)
            m_printer_halted.m_value = ""
            verify(findChild(view, "homeAll").enabled)
            verify(rowOf(view, 0).heater.checked)
        }

        // After an emergency stop the targets take nothing (their + and - change no number) and the halted
        // printer's last report is not shown as its temperature beside the switch that shows its heater off.
        function test_a_halted_printer_takes_no_target_and_shows_no_stale_temperature() {
            var view = make(1)
            at(["m_nozzles", 0, "m_current_temperature"]).m_value = 190
            at(["m_nozzles", 0, "m_heating_enabled"]).m_value = true
            at(["m_nozzles", 0, "m_target_temperature"]).m_value = 190
            m_printer_halted.m_value = "halted: reset the printer"
            for (var index = -1; index < 1; ++index) {
                var row = rowOf(view, index)
                var target = at((index < 0 ? ["m_platform_bed"] : ["m_nozzles", 0]).concat(["m_target_temperature"]))
                var before = target.m_value
                mouseClick(row.spin.up.indicator)
                mouseClick(row.spin.down.indicator)
                mouseClick(row.spin.down.indicator)
                mouseClick(row.slider, row.slider.width * 0.1, row.slider.height / 2)
                compare(row.spin.value, before, "the spin box of " + index + " keeps its number")
                compare(target.m_value, before, "nothing is written for " + index)
                compare(row.current.text, "– °C", "no temperature of the halted printer " + index)
                verify(!row.heater.checked)
            }
            m_printer_halted.m_value = ""
            var nozzle = rowOf(view, 0)
            compare(nozzle.current.text, "190 °C")
            mouseClick(nozzle.spin.up.indicator)
            compare(at(["m_nozzles", 0, "m_target_temperature"]).m_value, 191, "the target takes clicks again")
        }

        // The texts and controls that straddle the top edge of the scrolled controls: none should, once a
        // scroll has ended.
        function cutAtTheTop(scroll, item, cut) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (!child.visible)
                    continue
                if (child.font !== undefined && child.height > 0) {
                    var rect = child.mapToItem(scroll, 0, 0, child.width, child.height)
                    if (rect.y < -0.5 && rect.y + rect.height > 0.5)
                        cut.push((child.objectName || child.text || "" + child) + " at " + rect.y)
                } else {
                    cutAtTheTop(scroll, child, cut)
                }
            }
            return cut
        }
        function test_a_scroll_stops_where_a_row_begins() {
            makeTrees(2, {})
            m_printer_state.m_value = 4
            var view = createTemporaryObject(controlsComponent, root, { height: 420 })
            var scroll = findChild(view, "controlsScroll")
            tryVerify(function() { return scroll.contentHeight > scroll.height + 200 }, 5000, "the controls scroll")
            var stops = []
            for (var step = 0; step < 40 && !scroll.atYEnd; ++step) {
                mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, -120)
                tryVerify(function() { return !scroll.moving }, 5000)
                compare(cutAtTheTop(scroll, scroll.contentItem, []), [], "after " + (step + 1) + " steps down at "
                        + scroll.contentY)
                stops.push(scroll.contentY)
            }
            verify(scroll.atYEnd, "the end is reached: " + stops)
            // The last stop lies inside the scroll's bounds: the bar's handle ends at the bar's end.
            verify(scroll.contentY <= scroll.contentHeight - scroll.height + 0.5,
                   "the end stop " + scroll.contentY + " within " + (scroll.contentHeight - scroll.height))
            grabImage(view).save("printer-controls-scrolled-to-the-end.png")
            // Dragging the scroll bar stops at a row too.
            var bar = findChild(view, "controlsScrollBar")
            compare(bar.policy, ScrollBar.AlwaysOn, "shown whenever the controls hold more than they show")
            mousePress(bar, bar.width / 2, bar.height * (bar.position + bar.size / 2))
            mouseMove(bar, bar.width / 2, bar.height * 0.37)
            mouseRelease(bar, bar.width / 2, bar.height * 0.37)
            tryVerify(function() { return !scroll.moving }, 5000)
            compare(cutAtTheTop(scroll, scroll.contentItem, []), [], "after the scroll bar at " + scroll.contentY)
            verify(scroll.contentY > 0 && !scroll.atYEnd, "somewhere in the middle: " + scroll.contentY)
        }

        // A small scroll goes to the next row, never to a text within a row whose control starts higher.
        function test_small_scrolls_stop_at_every_row() {
            makeTrees(2, {})
            m_printer_state.m_value = 4
            var view = createTemporaryObject(controlsComponent, root, { height: 420 })
            var scroll = findChild(view, "controlsScroll")
            tryVerify(function() { return scroll.contentHeight > scroll.height + 200 }, 5000, "the controls scroll")
            for (var step = 0; step < 200 && !scroll.atYEnd; ++step) {
                var from = scroll.contentY
                mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, -15)
                tryVerify(function() { return !scroll.moving }, 5000)
                compare(cutAtTheTop(scroll, scroll.contentItem, []), [], "after " + (step + 1) + " small steps down at "
                        + scroll.contentY)
                verify(scroll.contentY >= from, "down from " + from + " to " + scroll.contentY)
            }
            verify(scroll.atYEnd, "the end is reached at " + scroll.contentY)
        }

        // The controls keep clear of the scroll bar on the right.
        function test_the_controls_leave_room_for_the_scroll_bar() {
            makeTrees(2, {})
            m_printer_state.m_value = 4
            var view = createTemporaryObject(controlsComponent, root, { height: 420 })
            var scroll = findChild(view, "controlsScroll")
            var bar = findChild(view, "controlsScrollBar")
            tryVerify(function() { return bar.size < 1 && bar.width > 0 }, 5000, "the scroll bar shows")
            var barLeft = bar.mapToItem(scroll, 0, 0).x
            var under = []
            var walk = function(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (!child.visible || child.width <= 0)
                        continue
                    if (child.font !== undefined) {
                        var right = child.mapToItem(scroll, child.width, 0).x
                        if (right > barLeft + 0.5)
                            under.push((child.objectName || child.text || "" + child) + " to " + right)
                    } else {
                        walk(child)
                    }
                }
            }
            walk(scroll.contentItem)
            compare(under, [], "nothing reaches under the scroll bar at " + barLeft)
            // The room is kept whether or not the bar shows: the controls are as wide in a view that holds
            // them all.
            var width = findChild(view, "controlsPlot").width
            var tall = createTemporaryObject(controlsComponent, root, { height: 1600 })
            var tallBar = findChild(tall, "controlsScrollBar")
            tryVerify(function() {
                return findChild(tall, "controlsScroll").contentHeight > 0 && tallBar.size >= 1
            }, 5000, "no scroll bar in a tall view")
            compare(findChild(tall, "controlsPlot").width, width, "the controls' width in a tall view")
        }

        function test_the_reason_of_disabled_controls_data() {
            return [
                { tag: "disconnected", state: 1, reason: "Connect to the printer to use these controls.",
                  connect: "Connect", connectEnabled: true },
                { tag: "connecting", state: 2, reason: "Connecting to the printer…", connect: "Connecting…",
                  connectEnabled: false },
                { tag: "printing", state: 7, reason: "A print is running: the head and the filament can be moved once it is paused.",
                  connect: "Disconnect", connectEnabled: true },
                { tag: "idle", state: 4, reason: "", connect: "Disconnect", connectEnabled: true },
                { tag: "disconnecting", state: 3, reason: "Connect to the printer to use these controls.",
                  connect: "Disconnecting…", connectEnabled: false }
            ]
        }
        function test_the_reason_of_disabled_controls(data) {
            var view = make(1)
            m_printer_state.m_value = data.state
            var note = findChild(view, "blockedNote")
            compare(note.text, data.reason)
            compare(note.visible, data.reason !== "")
            compare(findChild(view, "connectButton").text, data.connect)
            compare(findChild(view, "connectButton").enabled, data.connectEnabled)
        }

        function test_connection_row() {
            var view = make(1)
            var row = findChild(view, "connectionRow")
            verify(row.visible)
            compare(findChild(view, "portsCombo").currentText, "/dev/ttyACM0")
            var button = findChild(view, "connectButton")
            compare(button.text, "Disconnect")
            mouseClick(button)
            m_printer_state.m_value = 1
            compare(button.text, "Connect")
            mouseClick(button)
            mouseClick(findChild(view, "refreshPortsButton"))
            mouseClick(findChild(view, "emergencyStop"))
            compare(root.actions, ["m_printer_disconnect", "m_printer_connect", "m_refresh_ports_list",
                                   "m_action_emergency_stop"])
            var ports = findChild(view, "portsCombo")
            ports.currentIndex = 0
            ports.activated(0)
            compare(at(["m_ports"]).m_selected_index, 0, "the port chosen is written")
            m_printer_state.m_value = 5
            verify(!ports.enabled, "the port stays once a job starts")
            m_printer_state.m_value = 7
            verify(!findChild(view, "portsCombo").enabled, "the port stays while a job runs")
            verify(!findChild(make(1, { direct: false }), "connectionRow").visible)
        }

        function test_nozzle_labels_data() {
            return [
                { tag: "one nozzle", nozzles: 1, switched: false, labels: ["Nozzle 1"] },
                { tag: "one named nozzle", nozzles: 1, switched: false, name: "Extruder", labels: ["Extruder"] },
                { tag: "two", nozzles: 2, switched: false, labels: ["Left Nozzle (1)", "Right Nozzle (2)"] },
                { tag: "two switched", nozzles: 2, switched: true, labels: ["Right Nozzle (1)", "Left Nozzle (2)"] }
            ]
        }
        function test_nozzle_labels(data) {
            var view = make(data.nozzles, { switchNozzles: data.switched })
            if (data.name !== undefined)
                at(["m_nozzles", 0, "m_name"]).m_value = data.name
            for (var i = 0; i < data.labels.length; ++i) {
                compare(view.nozzleLabel(i), data.labels[i])
                verify(textItem(findChild(view, "nozzle" + i), data.labels[i]) !== null, "the row shows " + data.labels[i])
            }
            verify(textItem(findChild(view, "bedRow"), "Platform bed") !== null)
        }

        function test_screenshot() {
            var view = make(2)
            at(["m_nozzles", 0, "m_current_temperature"]).m_value = 187
            at(["m_nozzles", 0, "m_heating_enabled"]).m_value = true
            at(["m_nozzles", 0, "m_target_temperature"]).m_value = 210
            at(["m_platform_bed", "m_current_temperature"]).m_value = 58
            at(["m_platform_bed", "m_heating_enabled"]).m_value = true
            at(["m_fan_current_speed"]).m_value = 60
            var samples = []
            for (var i = 0; i < 240; ++i) {
                var nozzle = Math.round(25 + 162 * Math.min(1, i / 239))
                var bed = Math.round(25 + 33 * Math.min(1, i / 180))
                var row = { "m_time": i * 1000, "m_bed": bed, "m_bed_target": 60, "m_nozzle_1": nozzle,
                            "m_nozzle_1_target": 210, "m_nozzle_2": 0, "m_nozzle_2_target": 0 }
                samples.push(StandIns.map((function(r) {
                    var e = {}
                    for (var k in r)
                        e[k] = { m_value: r[k] }
                    return e
                })(row)))
            }
            m_temperature_history.m_list = samples
            view.height = view.implicitHeight
            wait(1200)
            var img = grabImage(view)
            img.save("printer-controls.png")
            verify(img.width === 400 && img.height > 600)
            var stop = findChild(view, "emergencyStop").mapToItem(view, 20, 12)
            var red = img.pixel(stop.x, stop.y)
            verify(red.r > 0.6 && red.g < 0.4, "the emergency stop is red")
        }
    }
}
