import QtQuick 2.12
import QtQuick.Controls 2.12
import QtTest 1.12
import "../../../../resources/qml"
import "StandIns.js" as StandIns

Item {
    id: root
    width: 400
    height: 800

    property var actions: []
    property var printers: ({})
    property var selectionTree: null
    property var creationTree: null
    property var controlTree: null
    property var logTree: null

    // What the printer list holds, by name: as the selection view model shows a printer.
    function record(x, y, z, nozzles, switched, firmware, baud, direct) {
        return { "m_x_size": x, "m_y_size": y, "m_z_size": z, "m_nozzles": nozzles, "m_switch_nozzles": switched,
                 "m_firmware_index": firmware, "m_baudrate": baud, "m_direct_communication": direct,
                 "m_calibrate_nozzles": true, "m_calibrate_platform": true }
    }
    readonly property var allPrinters: ({
        "Alpha": record(200, 200, 150, 1, false, 0, 115200, true),
        "Beta": record(300, 300, 400, 2, true, 1, 250000, false),
        "Gamma": record(160, 160, 160, 2, false, 0, 0, false),
        "Delta": record(220, 220, 250, 1, false, 0, 115200, true),
        "Epsilon": record(180, 180, 180, 1, false, 1, 57600, true)
    })

    // The selection view model's handler of its option: the details follow the chosen printer.
    function showDetails() {
        var option = selectionTree.get("m_printer_option")
        var name = option.m_list[option.m_selected_index]
        var r = allPrinters[name]
        if (!r)
            return
        for (var key in r)
            selectionTree.get(key).m_value = r[key]
    }
    function makeTrees(names, selected) {
        actions.length = 0
        var entries = { "m_printer_selected": StandIns.value(root, true),
                        "m_confirm_selection": StandIns.action(actions, "confirm"),
                        "m_firmware": StandIns.value(root, "") }
        var blank = record(0, 0, 0, 0, false, 0, 0, false)
        for (var key in blank)
            entries[key] = StandIns.value(root, blank[key])
        var option = Qt.createQmlObject("import QtQuick 2.12; QtObject { property var m_list: []; property int m_selected_index: -1; signal picked() ; onM_selected_indexChanged: picked() }", root)
        entries["m_printer_option"] = option
        selectionTree = StandIns.map(entries)
        option.picked.connect(showDetails)
        option.m_list = names
        option.m_selected_index = selected
        creationTree = StandIns.map({
            "m_name": StandIns.value(root, "New Printer"),
            "m_firmware": StandIns.option(root, ["Marlin", "Repetier"], 0),
            "m_number_of_extruders": StandIns.option(root, ["1", "2"], 0),
            "m_switch_nozzles": StandIns.value(root, false),
            "m_baudrate": StandIns.value(root, 0),
            "m_direct_communication": StandIns.value(root, false),
            "m_x_size": StandIns.value(root, 0),
            "m_y_size": StandIns.value(root, 0),
            "m_z_size": StandIns.value(root, 0),
            "m_create_printer": StandIns.action(actions, "create"),
            "m_remove_printer": StandIns.action(actions, "remove"),
            "m_refresh_printer_list": StandIns.action(actions, "refresh")
        })
        controlTree = StandIns.map({ "m_printer_disconnect": StandIns.action(actions, "disconnect"),
                                     "m_printer_connect": StandIns.action(actions, "connect") })
        logTree = StandIns.map({ "m_show_log_dilalog": StandIns.value(root, false),
                                 "m_latest_log_message": StandIns.value(root, "") })
    }
    function created() {
        var c = creationTree
        return { name: c.get("m_name").m_value, firmware: c.get("m_firmware").m_selected_index,
                 extruders: c.get("m_number_of_extruders").m_selected_index,
                 switched: c.get("m_switch_nozzles").m_value, baud: c.get("m_baudrate").m_value,
                 direct: c.get("m_direct_communication").m_value, x: c.get("m_x_size").m_value,
                 y: c.get("m_y_size").m_value, z: c.get("m_z_size").m_value }
    }

    QtObject {
        id: m_printer_selection_view_model
        function get(name) { return root.selectionTree ? root.selectionTree.get(name) : null }
    }
    QtObject {
        id: m_printer_creation_view_model
        function get(name) { return root.creationTree ? root.creationTree.get(name) : null }
    }
    QtObject { id: m_printer_control; function get(name) { return root.controlTree ? root.controlTree.get(name) : null } }
    QtObject { id: m_communication_log; function get(name) { return root.logTree ? root.logTree.get(name) : null } }
    QtObject { id: m_printer_state; property int m_value: 1 }

    Component { id: pageComponent; PrinterPage { width: 400; height: 800 } }

    TestCase {
        name: "PrinterPage"
        when: windowShown

        function make(names, selected) {
            m_printer_state.m_value = 1
            makeTrees(names, selected)
            var page = createTemporaryObject(pageComponent, root)
            waitForRendering(page)
            return page
        }
        function click(page, index) {
            mouseClick(findChild(page, "printer_" + index))
        }
        // Key by key: compare() takes a record with x, y and z for a vector and reads nothing else of it.
        function compareRecord(actual, expected, what) {
            compare(Object.keys(actual).sort().join(), Object.keys(expected).sort().join(), what)
            for (var key in expected)
                compare(actual[key], expected[key], (what ? what + ": " : "") + key)
        }

        function test_a_firmware_chosen_is_saved_at_once() {
            var page = make(["Alpha", "Beta"], 0)
            tryCompare(page, "shownName", "Alpha")
            var combo = findChild(page, "firmwareCombo")
            compare(combo.currentIndex, 0)
            combo.currentIndex = 1
            combo.activated(1)
            compare(root.actions, ["create"], "sent before any other printer is clicked")
            var sent = created()
            compare(sent.name, "Alpha")
            compare(sent.firmware, 1)
            compare(sent.baud, 115200)
            // Chosen again unchanged: nothing more is sent.
            combo.activated(1)
            compare(root.actions, ["create"])
        }

        function test_a_default_printer_when_there_is_none() {
            var page = make([], -1)
            compare(root.actions, [], "not before 200 ms")
            tryCompare(root, "actions", ["create"], 1000)
            compareRecord(created(), { name: "Default", firmware: 0, extruders: 1, switched: false, baud: 0, direct: false,
                                       x: 160, y: 160, z: 160 })
        }

        function test_no_default_printer_when_there_are_printers() {
            make(["Alpha"], 0)
            wait(400)
            compare(root.actions, [])
        }

        function test_details_show_the_selected_printer() {
            var page = make(["Alpha", "Beta"], 1)
            compare(findChild(page, "xSize").value, 300)
            compare(findChild(page, "zSize").value, 400)
            compare(findChild(page, "nozzleCombo").currentIndex, 1)
            verify(findChild(page, "switchNozzles").checked)
            compare(findChild(page, "firmwareCombo").currentIndex, 1)
            compare(findChild(page, "baudRate").text, "250000")
            verify(!findChild(page, "directCommunication").checked)
            compare(findChild(page, "details").title, "Details of Beta")
            verify(findChild(page, "switchNozzles").enabled, "a printer of two nozzles can switch them")
            click(page, 0)
            verify(!findChild(page, "switchNozzles").enabled, "a printer of one nozzle cannot")
        }

        function test_a_click_on_the_shown_printer_sends_nothing() {
            var page = make(["Alpha", "Beta"], 0)
            click(page, 0)
            compare(root.actions, [])
        }

        // The calibration tabs of a printer that has no such calibration take no click.
        function test_calibration_tabs_by_printer_data() {
            return [
                { tag: "both", nozzles: true, platform: true },
                { tag: "nozzles only", nozzles: true, platform: false },
                { tag: "platform only", nozzles: false, platform: true },
                { tag: "none", nozzles: false, platform: false }
            ]
        }
        function test_calibration_tabs_by_printer(data) {
            var page = make(["Alpha"], 0)
            selectionTree.get("m_calibrate_nozzles").m_value = data.nozzles
            selectionTree.get("m_calibrate_platform").m_value = data.platform
            compare(findChild(page, "nozzlesTabButton").enabled, data.nozzles)
            compare(findChild(page, "platformTabButton").enabled, data.platform)
        }

        // A page too short for the printer list and the details shows its scroll bar, not only while it moves.
        function test_a_short_page_shows_its_scroll_bar() {
            var page = make(["Alpha", "Beta"], 0)
            page.height = 250
            waitForRendering(page)
            var bar = findChild(page, "printerPageScrollBar")
            verify(bar.size < 1.0)
            compare(bar.policy, ScrollBar.AlwaysOn)
        }

        // Edits in the editor, as the user makes them, and what they change in the sent printer.
        function test_a_click_sends_the_shown_printer_only_when_changed_data() {
            return [
                { tag: "nothing changed", edit: function(page) {}, sent: null },
                { tag: "width", edit: function(page) { findChild(page, "xSize").increase() },
                  sent: { name: "Alpha", firmware: 0, extruders: 0, switched: false, baud: 115200, direct: true,
                          x: 201, y: 200, z: 150 } },
                { tag: "firmware", edit: function(page) { findChild(page, "firmwareCombo").currentIndex = 1 },
                  sent: { name: "Alpha", firmware: 1, extruders: 0, switched: false, baud: 115200, direct: true,
                          x: 200, y: 200, z: 150 } },
                { tag: "baud rate", edit: function(page) { findChild(page, "baudRate").text = "250000" },
                  sent: { name: "Alpha", firmware: 0, extruders: 0, switched: false, baud: 250000, direct: true,
                          x: 200, y: 200, z: 150 } },
                { tag: "direct communication", edit: function(page) { findChild(page, "directCommunication").toggle() },
                  sent: { name: "Alpha", firmware: 0, extruders: 0, switched: false, baud: 115200, direct: false,
                          x: 200, y: 200, z: 150 } },
                { tag: "changed and changed back",
                  edit: function(page) { findChild(page, "zSize").increase(); findChild(page, "zSize").decrease() },
                  sent: null }
            ]
        }
        function test_a_click_sends_the_shown_printer_only_when_changed(data) {
            var page = make(["Alpha", "Beta"], 0)
            selectionTree.get("m_printer_selected").m_value = false
            data.edit(page)
            click(page, 1)
            compare(root.actions, data.sent ? ["create", "confirm"] : ["confirm"])
            if (data.sent)
                compareRecord(created(), data.sent)
            compare(selectionTree.get("m_printer_option").m_selected_index, 1)
            verify(selectionTree.get("m_printer_selected").m_value)
            compare(findChild(page, "xSize").value, 300, "the clicked printer's details are shown")
            // Nothing edited on the new printer: the next click sends nothing.
            root.actions.length = 0
            click(page, 0)
            compare(root.actions, ["confirm"])
        }

        // Each edit goes out as it is made, with the rest of what the page shows.
        function test_an_edit_is_sent_when_made_data() {
            return [
                { tag: "width", edit: function(page) { var b = findChild(page, "xSize"); b.increase(); b.valueModified() },
                  sent: { x: 201, baud: 115200, firmware: 0 } },
                { tag: "height", edit: function(page) { var b = findChild(page, "zSize"); b.decrease(); b.valueModified() },
                  sent: { x: 200, baud: 115200, firmware: 0 } },
                { tag: "baud rate", edit: function(page) { var f = findChild(page, "baudRate"); f.text = "250000"; f.editingFinished() },
                  sent: { x: 200, baud: 250000, firmware: 0 } },
                { tag: "firmware", edit: function(page) { var c = findChild(page, "firmwareCombo"); c.currentIndex = 1; c.activated(1) },
                  sent: { x: 200, baud: 115200, firmware: 1 } },
                { tag: "baud rate typed as it was", edit: function(page) { var f = findChild(page, "baudRate"); f.text = "115200"; f.editingFinished() },
                  sent: null },
                // An emptied field goes out as 0, the printer's default baud rate.
                { tag: "baud rate emptied", edit: function(page) { var f = findChild(page, "baudRate"); f.text = ""; f.editingFinished() },
                  sent: { x: 200, baud: 0, firmware: 0 } },
                { tag: "nozzles", edit: function(page) { var c = findChild(page, "nozzleCombo"); c.currentIndex = 1; c.activated(1) },
                  sent: { x: 200, baud: 115200, firmware: 0, extruders: 1, switched: false, direct: true } },
                { tag: "switch nozzle position", selected: 1, edit: function(page) { mouseClick(findChild(page, "switchNozzles")) },
                  sent: { name: "Beta", x: 300, baud: 250000, firmware: 1, extruders: 1, switched: false, direct: false } },
                { tag: "switch nozzle position on", names: ["Alpha", "Gamma"], selected: 1,
                  edit: function(page) { mouseClick(findChild(page, "switchNozzles")) },
                  sent: { name: "Gamma", x: 160, baud: 0, firmware: 0, extruders: 1, switched: true, direct: false } },
                { tag: "switch nozzle position of a one-nozzle printer", edit: function(page) { mouseClick(findChild(page, "switchNozzles")) },
                  sent: null },
                { tag: "direct communication", edit: function(page) { mouseClick(findChild(page, "directCommunication")) },
                  sent: { x: 200, baud: 115200, firmware: 0, extruders: 0, switched: false, direct: false } }
            ]
        }
        function test_an_edit_is_sent_when_made(data) {
            var page = make(data.names !== undefined ? data.names : ["Alpha", "Beta"], data.selected !== undefined ? data.selected : 0)
            data.edit(page)
            compare(root.actions, data.sent ? ["create"] : [])
            if (data.sent) {
                var c = created()
                for (var key in data.sent)
                    compare(c[key], data.sent[key], key)
                if (data.sent.name === undefined)
                    compare(c.name, "Alpha")
            }
        }

        // The program's next list after an edit: the names come first, then the record's values. The editor
        // ends showing the record, not what it held when the names arrived.
        function test_the_editor_follows_the_record() {
            var page = make(["Alpha", "Beta"], 0)
            var option = selectionTree.get("m_printer_option")
            option.m_list = ["Alpha", "Beta"]
            selectionTree.get("m_firmware_index").m_value = 1
            selectionTree.get("m_x_size").m_value = 236
            selectionTree.get("m_baudrate").m_value = 250000
            compare(findChild(page, "firmwareCombo").currentIndex, 1)
            compare(findChild(page, "xSize").value, 236)
            compare(findChild(page, "baudRate").text, "250000")
            // Choosing what is shown sends nothing and keeps the rest.
            findChild(page, "firmwareCombo").activated(1)
            compare(root.actions, [])
            compare(findChild(page, "xSize").value, 236)
        }

        function test_a_click_while_connected_disconnects_first() {
            var page = make(["Alpha", "Beta"], 0)
            m_printer_state.m_value = 4
            findChild(page, "xSize").increase()
            click(page, 1)
            compare(root.actions, ["disconnect"])
            compare(selectionTree.get("m_printer_option").m_selected_index, 0)
            m_printer_state.m_value = 3
            compare(selectionTree.get("m_printer_option").m_selected_index, 0)
            m_printer_state.m_value = 1
            compare(selectionTree.get("m_printer_option").m_selected_index, 1, "selected once disconnected")
            compare(root.actions, ["disconnect", "confirm"])
        }

        function test_printer_count_notes_data() {
            return [
                { tag: "sixth printer", names: ["Alpha", "Beta", "Gamma", "Delta", "Epsilon"], add: true,
                  note: "You cannot add more than five printers.\nTo add a new printer, first delete another one.",
                  actions: [] },
                { tag: "fifth printer", names: ["Alpha", "Beta", "Gamma", "Delta"], add: true, note: "",
                  actions: ["create"] },
                { tag: "last printer", names: ["Alpha"], add: false,
                  note: "You should at least have one printer.\nTo delete the current printer, first add another one.",
                  actions: [] },
                { tag: "one of two", names: ["Alpha", "Beta"], add: false, note: "", actions: ["remove"] }
            ]
        }
        function test_printer_count_notes(data) {
            var page = make(data.names, data.names.length - 1)
            verify(!findChild(page, "addPrinter").visible, "adding by hand is off in this program")
            page.manualPrinters = true
            waitForRendering(page)
            mouseClick(findChild(page, data.add ? "addPrinter" : "removePrinter"))
            compare(page.note, data.note)
            compare(findChild(page, "note").visible, data.note.length > 0)
            compare(root.actions, data.actions)
            if (!data.add && data.actions.length > 0) {
                compare(creationTree.get("m_name").m_value, data.names[data.names.length - 1])
                // The server's next list: the first printer is chosen.
                selectionTree.get("m_printer_option").m_list = ["Alpha"]
                compare(selectionTree.get("m_printer_option").m_selected_index, 0)
                compare(root.actions, ["remove", "confirm"])
            }
        }

        function test_the_log_is_read_only_while_shown() {
            var page = make(["Alpha"], 0)
            var tabs = findChild(page, "printerTabs")
            var shown = logTree.get("m_show_log_dilalog")
            tabs.currentIndex = 2
            verify(shown.m_value)
            verify(!findChild(page, "printerPageScroll").visible, "the log fills the page alone")
            tabs.currentIndex = 1
            verify(!shown.m_value)
            // The shortcut itself: other tests' windows on the same X server may hold the keyboard.
            var shortcut = findChild(page, "logShortcut")
            compare(shortcut.sequence, "Ctrl+L")
            shortcut.activated()
            verify(shown.m_value, "the shortcut shows the log")
            shortcut.activated()
            verify(!shown.m_value, "and hides it")
            compare(tabs.currentIndex, 1, "back on the tab shown before")
        }

        function test_screenshot() {
            var page = make(["Alpha", "Beta", "Gamma"], 0)
            m_printer_state.m_value = 4
            wait(100)
            var img = grabImage(page)
            img.save("printer-page.png")
            findChild(page, "printerTabs").currentIndex = 1
            wait(100)
            grabImage(page).save("printer-page-controls.png")
            var first = findChild(page, "printer_0")
            var p = first.mapToItem(page, 4, first.height / 2)
            var other = findChild(page, "printer_1")
            var q = other.mapToItem(page, 4, other.height / 2)
            verify(!Qt.colorEqual(img.pixel(p.x, p.y), img.pixel(q.x, q.y)), "the selected printer is highlighted")
        }
    }
}
