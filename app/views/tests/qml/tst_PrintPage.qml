import QtQuick 2.12
import QtQuick.Controls 2.12
import QtTest 1.12
import "../../../../resources/qml"

// The print page over stand-ins of the build parameter map, the printer state, the preview flag and the
// application context (command bridge and URL helper). Each action records its name in `actions`.
Item {
    id: window
    width: 400
    height: 800

    property string actions: ""
    property string commands: ""

    Component { id: valueStandIn; QtObject { property var m_value } }
    Component {
        id: optionStandIn
        QtObject {
            property var m_list: []
            property int m_selected_index: -1
        }
    }
    Component { id: listStandIn; QtObject { property var m_list: [] } }
    Component {
        id: mapStandIn
        QtObject {
            property var entries: ({})
            signal propertyAdded(string name, QtObject object)
            function get(name) { return entries[name] !== undefined ? entries[name] : null }
            // As the C++ map: an entry added later is announced.
            function add(name, object) {
                entries[name] = object
                propertyAdded(name, object)
            }
        }
    }

    function value(v) { return valueStandIn.createObject(window, { m_value: v }) }
    function option(texts, selected) {
        return optionStandIn.createObject(window, { m_list: texts, m_selected_index: texts.length > 0 ? selected : -1 })
    }
    // QML methods cannot have the C++ side's upper-case names; plain objects can.
    function action(name) { return { Invoke: function() { window.actions += name + ";" } } }
    function map(entries) { return mapStandIn.createObject(window, { entries: entries }) }
    function list(items) { return listStandIn.createObject(window, { m_list: items }) }
    function profileKind(uiName, kind, texts) {
        return map({ m_ui_name: value(uiName), m_name: value(kind), m_options: option(texts, 0) })
    }
    function nozzle(index, selectable) {
        var flags = []
        for (var i = 0; i < selectable.length; ++i)
            flags.push(value(selectable[i]))
        return map({ m_nozzle_index: value(index), m_material: option(["PLA", "PETG"], 0),
                     m_print_mode: option(["Part", "Support", "Infill", "Contour"], 0),
                     m_print_mode_selectable: list(flags) })
    }

    QtObject {
        id: m_buildparameter_viewmodel
        property var entries: ({})
        function get(name) { return entries[name] !== undefined ? entries[name] : null }
    }
    QtObject { id: m_printer_state; property int m_value: 4 }
    QtObject { id: m_preview_active; property bool m_value: false }
    QtObject { id: m_printer_halted; property string m_value: "" }
    QtObject { id: m_temperature_history; property var m_list: [] }
    // The folders kept from an earlier session.
    QtObject {
        id: m_preferences
        property string gcodeExport: ""
        function get(name) {
            return name === "folders" ? { get: function(key) { return key === "gcode_export" ? { m_value: m_preferences.gcodeExport } : null } } : null
        }
    }
    QtObject {
        id: _applicationContext
        property QtObject commandManager: QtObject {
            function invokeCommand(command) { window.commands += command + ";" }
        }
        // As the C++ helper: the path of a local file URL, empty otherwise.
        property var utilities: ({
            FormatURL: function(url) {
                var text = String(url)
                return text.indexOf("file://") === 0 ? decodeURIComponent(text.substring(7)) : ""
            },
            // On a machine whose only folder is "/tmp/out put".
            FolderOrHome: function(path) { return path === "/tmp/out put" ? path : "/home/user" }
        })
    }

    // A one-nozzle printer: material among the profile kinds, no build strategies.
    function singleNozzlePrinter() {
        var entries = {
            m_number_of_nozzles: value(1),
            m_nozzles: list([]),
            m_parameter_list: list([
                profileKind("Material", "Fabrivo.ProfileMaterial", ["PLA", "PETG"]),
                profileKind("Slicing Strategy", "Fabrivo.ProfileSlice", ["Fine", "Normal", "Draft"]),
                profileKind("Build Strategy", "Fabrivo.ProfileStrategy", []),
                profileKind("Support Strategy", "Fabrivo.ProfileSupport", ["Tree"])
            ]),
            m_file_name: value(""),
            m_output_directory: value(""),
            m_updates: value(0)
        }
        var names = ["m_start_job", "m_start_printing", "m_pause_printing", "m_resume_printing",
                     "m_stop_printing", "m_update_parameters", "m_check_updates"]
        for (var i = 0; i < names.length; ++i)
            entries[names[i]] = action(names[i])
        return entries
    }

    PrintPage {
        id: page
        anchors.fill: parent
    }

    TestCase {
        name: "PrintPage"
        when: windowShown

        function find(name, parent) {
            var item = findChild(parent === undefined ? page : parent, name)
            verify(item !== null, "no item " + name)
            return item
        }

        function textOf(item, text) {
            if (item.text === text)
                return true
            for (var i = 0; i < item.children.length; ++i)
                if (textOf(item.children[i], text))
                    return true
            return false
        }

        function init() {
            m_buildparameter_viewmodel.entries = singleNozzlePrinter()
            m_printer_state.m_value = 4
            m_preview_active.m_value = false
            m_printer_halted.m_value = ""
            m_preferences.gcodeExport = ""
            m_temperature_history.m_list = []
            window.actions = ""
            window.commands = ""
        }

        function test_job_buttons_by_state_data() {
            // shown: the buttons visible; enabled: those of them that can be clicked.
            return [
                { tag: "1 disconnected", state: 1, shown: ["print"], enabled: ["print"] },
                { tag: "2 connecting", state: 2, shown: ["print"], enabled: ["print"] },
                { tag: "3 disconnecting", state: 3, shown: ["print"], enabled: ["print"] },
                { tag: "4 idle", state: 4, shown: ["print"], enabled: ["print"] },
                { tag: "5 starting", state: 5, shown: ["stop"], enabled: ["stop"] },
                { tag: "6 generating", state: 6, shown: ["pause", "stop"], enabled: ["pause", "stop"] },
                { tag: "7 printing", state: 7, shown: ["pause", "stop"], enabled: ["pause", "stop"], texts: { pause: "Pause" } },
                { tag: "8 pausing", state: 8, shown: ["pause", "stop"], enabled: ["stop"], texts: { pause: "Pausing…" } },
                { tag: "9 paused", state: 9, shown: ["resume", "stop"], enabled: ["resume", "stop"], texts: { resume: "Resume" } },
                { tag: "10 resuming", state: 10, shown: ["resume", "stop"], enabled: ["stop"], texts: { resume: "Resuming…" } },
                // After an emergency stop the printer takes no job until it is reset and connected again.
                { tag: "4 idle, halted", state: 4, halted: true, shown: ["print"], enabled: [] }
            ]
        }

        function test_job_buttons_by_state(data) {
            var actionOf = { print: "m_start_printing", pause: "m_pause_printing",
                             resume: "m_resume_printing", stop: "m_stop_printing" }
            m_printer_state.m_value = data.state
            m_printer_halted.m_value = data.halted ? "halted: reset the printer" : ""
            waitForRendering(window)
            compare(find("printBlockedNote").visible, data.halted === true, "the halt's note")
            // Clicks of the table's rows must not pair up as double clicks.
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            var expected = ""
            for (var name in actionOf) {
                var button = find(name + "Button")
                var shown = data.shown.indexOf(name) >= 0
                var enabled = data.enabled.indexOf(name) >= 0
                compare(button.visible, shown, name + " shown")
                if (!shown)
                    continue
                compare(button.enabled, enabled, name + " enabled")
                if (data.texts && data.texts[name] !== undefined)
                    compare(button.text, data.texts[name])
                mouseClick(button)
                if (enabled)
                    expected += actionOf[name] + ";"
            }
            compare(window.actions, expected, "the clicks ran these actions")
            compare(find("temperaturePlotLoader").active, data.state >= 5, "the plot shows while a job runs")
        }

        function test_profile_choosers_data() {
            return [
                { tag: "material", kind: "Fabrivo.ProfileMaterial", title: "Material", texts: ["PLA", "PETG"] },
                { tag: "slicing", kind: "Fabrivo.ProfileSlice", title: "Slicing Strategy", texts: ["Fine", "Normal", "Draft"] },
                { tag: "no build strategies", kind: "Fabrivo.ProfileStrategy", title: "Build Strategy", texts: [],
                  none: "No profiles available for build strategy" },
                { tag: "support", kind: "Fabrivo.ProfileSupport", title: "Support Strategy", texts: ["Tree"] }
            ]
        }

        function test_profile_choosers(data) {
            var chooser = find("profileChooser_" + data.kind)
            compare(find("chooserTitle", chooser).text, data.title)
            var box = find("chooserBox", chooser)
            var none = find("noProfilesText", chooser)
            compare(box.visible, data.texts.length > 0)
            compare(none.visible, data.texts.length === 0)
            if (data.texts.length === 0) {
                compare(none.text, data.none)
                return
            }
            compare(box.count, data.texts.length)
            compare(box.currentText, data.texts[0])
        }

        function test_a_choice_writes_the_selection() {
            var option = m_buildparameter_viewmodel.entries.m_parameter_list.m_list[1].get("m_options")
            var box = find("chooserBox", find("profileChooser_Fabrivo.ProfileSlice"))
            box.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(option.m_selected_index, 1)
            compare(box.currentText, "Normal")
            option.m_selected_index = 2
            compare(box.currentText, "Draft", "the box follows the published selection")
        }

        function test_maps_filled_after_they_were_listed() {
            // The view model appends each map to its list first and then adds its entries.
            var entries = m_buildparameter_viewmodel.entries
            var kind = map({})
            entries.m_parameter_list.m_list = entries.m_parameter_list.m_list.concat([kind])
            kind.add("m_ui_name", value("Extra"))
            kind.add("m_name", value("Fabrivo.Extra"))
            kind.add("m_options", option(["One", "Two"], 1))
            var chooser = find("profileChooser_Fabrivo.Extra")
            compare(find("chooserTitle", chooser).text, "Extra")
            compare(find("chooserBox", chooser).currentText, "Two")

            var second = map({})
            entries.m_nozzles.m_list = [second]
            second.add("m_nozzle_index", value(2))
            second.add("m_material", option(["PLA"], 0))
            compare(find("chooserBox", find("materialChooser_2")).currentText, "PLA")
        }

        function test_two_nozzles() {
            var entries = singleNozzlePrinter()
            entries.m_number_of_nozzles = value(2)
            entries.m_parameter_list.m_list = entries.m_parameter_list.m_list.slice(1)
            entries.m_nozzles = list([nozzle(1, [true, true, true, true]), nozzle(2, [true, true, false, true])])
            m_buildparameter_viewmodel.entries = entries
            verify(findChild(page, "profileChooser_Fabrivo.ProfileMaterial") === null)
            for (var n = 1; n <= 2; ++n) {
                var settings = find("nozzleSettings_" + n)
                verify(textOf(settings, "Nozzle " + n), "the nozzle's heading")
                compare(find("chooserTitle", find("materialChooser_" + n, settings)).text, "Material")
                compare(find("chooserTitle", find("printModeChooser_" + n, settings)).text, "Print mode")
                compare(find("chooserBox", find("materialChooser_" + n, settings)).currentText, "PLA")
                compare(find("chooserBox", find("printModeChooser_" + n, settings)).currentText, "Part")
            }

            // Nozzle 2 cannot take "Infill": a step onto it from "Support" is refused.
            var mode = entries.m_nozzles.m_list[1].get("m_print_mode")
            var box = find("chooserBox", find("printModeChooser_2"))
            box.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(mode.m_selected_index, 1)
            keyClick(Qt.Key_Down)
            compare(mode.m_selected_index, 1, "a disabled mode is not chosen")
            compare(box.currentText, "Support", "the box shows the mode kept")
            // In the open list the mode that cannot be taken is shown disabled.
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            var entriesShown = box.popup.contentItem
            verify(entriesShown.itemAtIndex(1).enabled)
            verify(!entriesShown.itemAtIndex(2).enabled, "Infill disabled")
            box.popup.close()
        }

        function test_update_message_data() {
            return [
                { tag: "none", updates: 0, shown: false },
                { tag: "one", updates: 1, shown: true, text: "A profile update is available for this printer." },
                { tag: "three", updates: 3, shown: true, text: "3 profile updates are available for this printer." }
            ]
        }

        function test_update_message(data) {
            m_buildparameter_viewmodel.entries.m_updates.m_value = data.updates
            var message = find("updateMessage")
            compare(message.visible, data.shown)
            if (data.shown)
                compare(message.text, data.text)
        }

        function test_preview_button() {
            var button = find("printPreviewButton")
            compare(button.text, "Print preview")
            verify(find("printSettings").enabled)
            mouseClick(button)
            compare(window.commands, "StartPrintPreview;")

            m_preview_active.m_value = true
            compare(button.text, "Exit print preview")
            verify(!find("printSettings").enabled, "the settings are fixed while the preview shows")
            mouseClick(button)
            compare(m_preview_active.m_value, false)
            compare(window.commands, "StartPrintPreview;", "leaving the preview starts nothing")
        }

        function test_edit_profiles_button() {
            var button = find("editProfilesButton")
            compare(button.text, "Edit profiles")
            mouseClick(button)
            mouseClick(button)
            compare(window.commands, "Printing.EditProfiles;Printing.EditProfiles;",
                    "each click asks for the editor: the first starts it, a second brings it forward")
        }

        function test_export_data() {
            return [
                { tag: "local file", url: "file:///tmp/out%20put/part.gcode", folder: "/tmp/out put", file: "part.gcode" },
                { tag: "file in the root folder", url: "file:///part.gcode", folder: "/", file: "part.gcode" },
                { tag: "no file name", url: "file:///tmp/out/" },
                { tag: "not a local file", url: "http://example.invalid/part.gcode" }
            ]
        }

        function test_export(data) {
            var exported = data.file !== undefined
            compare(page.exportTo(data.url), exported)
            var entries = m_buildparameter_viewmodel.entries
            compare(entries.m_output_directory.m_value, exported ? data.folder : "")
            compare(entries.m_file_name.m_value, exported ? data.file : "")
            compare(window.actions, exported ? "m_start_job;" : "")
        }

        function test_the_export_dialog_starts_in_the_last_output_folder_or_home_data() {
            return [
                { tag: "nothing exported yet", folder: "", start: "/home/user" },
                { tag: "the last output folder", folder: "/tmp/out put", start: "/tmp/out put" },
                { tag: "a folder no longer there", folder: "/tmp/gone", start: "/home/user" },
                { tag: "kept from an earlier session", folder: "", kept: "/tmp/out put", start: "/tmp/out put" },
                { tag: "this session's over an earlier one's", folder: "/tmp/gone", kept: "/tmp/out put", start: "/home/user" }
            ]
        }
        function test_the_export_dialog_starts_in_the_last_output_folder_or_home(data) {
            m_buildparameter_viewmodel.entries.m_output_directory.m_value = data.folder
            m_preferences.gcodeExport = data.kept !== undefined ? data.kept : ""
            compare(page.exportStartFolder(), data.start)
        }

        // A folder's name may hold what a URL reads otherwise.
        function test_the_start_folder_as_a_url() {
            compare(page._folderUrl("/tmp/a b#c?d"), "file:///tmp/a%20b%23c%3Fd")
        }

        // A window too short for the settings shows their scroll bar, not only while they move.
        function test_a_short_window_shows_the_settings_scroll_bar() {
            window.height = 300
            waitForRendering(window)
            var scroll = find("printSettingsScroll")
            verify(scroll.ScrollBar.vertical.size < 1.0)
            compare(scroll.ScrollBar.vertical.policy, ScrollBar.AlwaysOn)
            window.height = 800
        }

        // While a job runs the page plots the published temperatures.
        function test_the_plot_shows_the_history() {
            var values = { m_time: 1000, m_bed: 58, m_bed_target: 60, m_nozzle_1: 187, m_nozzle_1_target: 200,
                           m_nozzle_2: 0, m_nozzle_2_target: 0 }
            var entries = {}
            for (var key in values)
                entries[key] = value(values[key])
            m_temperature_history.m_list = [map(entries)]
            m_printer_state.m_value = 7
            var loader = find("temperaturePlotLoader")
            tryCompare(loader, "status", Loader.Ready)
            compare(find("latest_m_bed", loader.item).text, "Bed 58 / 60 °C")
        }

        function test_screenshot() {
            m_buildparameter_viewmodel.entries.m_updates.m_value = 2
            wait(50)
            var image = grabImage(window)
            image.save("print-page.png")
            var button = find("printButton")
            var centre = button.mapToItem(window, 4, button.height / 2)
            verify(image.pixel(centre.x, centre.y) !== image.pixel(2, window.height - 2), "the print button is drawn")
            var none = find("noProfilesText")
            var differs = false
            var origin = none.mapToItem(window, 0, 0)
            for (var x = origin.x; x < origin.x + none.width && !differs; ++x)
                differs = image.pixel(x, origin.y + none.height / 2) !== image.pixel(2, window.height - 2)
            verify(differs, "the missing profiles are named")
        }
    }
}
