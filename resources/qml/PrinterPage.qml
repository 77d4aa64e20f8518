import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The printer page: tabs for the printer list with the selected printer's details, the controls, the
// communication log and the calibration pages. Binds "m_printer_selection_view_model",
// "m_printer_creation_view_model", "m_printer_control", "m_printer_state" and "m_communication_log";
// each may be missing.
Item {
    id: page
    objectName: "printerPage"
    implicitWidth: 400
    implicitHeight: 800

    // Adding and removing printers by hand is switched off in this program's configuration.
    property bool manualPrinters: false
    readonly property int maximumPrinters: 5
    // The page's two-line note, empty when none is shown.
    property string note: ""

    readonly property var selection: typeof m_printer_selection_view_model !== "undefined"
                                     ? m_printer_selection_view_model : null
    readonly property var creation: typeof m_printer_creation_view_model !== "undefined"
                                    ? m_printer_creation_view_model : null
    readonly property var control: typeof m_printer_control !== "undefined" ? m_printer_control : null
    readonly property int printerState: typeof m_printer_state !== "undefined" ? m_printer_state.m_value : 1
    readonly property bool connected: printerState >= 4
    readonly property var printerOption: selection ? selection.get("m_printer_option") : null
    readonly property var printerNames: printerOption && printerOption.m_list ? printerOption.m_list : []
    readonly property int shownIndex: printerOption ? printerOption.m_selected_index : -1
    readonly property string shownName: shownIndex >= 0 && shownIndex < printerNames.length ? printerNames[shownIndex] : ""

    // A printer clicked while connected: selected once the printer is disconnected.
    property int pendingIndex: -1
    // After a removal the first printer of the next list is selected.
    property bool selectFirstAfterList: false

    // The details as last loaded from the selected printer; the editor is compared with them.
    property var loadedDetails: null

    function selectionValue(name, fallback) {
        var n = selection ? selection.get(name) : null
        return n ? n.m_value : fallback
    }
    function creationNode(name) {
        return creation ? creation.get(name) : null
    }
    function invokeOn(map, name) {
        var action = map ? map.get(name) : null
        if (action)
            action.Invoke()
    }

    function currentDetails() {
        return {
            x: xSize.value, y: ySize.value, z: zSize.value, nozzles: nozzleCombo.currentIndex + 1,
            switchNozzles: switchBox.checked, direct: directBox.checked, firmware: firmwareCombo.currentIndex,
            baudrate: parseInt(baudField.text, 10) || 0
        }
    }
    function detailsOfSelection() {
        return {
            x: selectionValue("m_x_size", 0), y: selectionValue("m_y_size", 0), z: selectionValue("m_z_size", 0),
            nozzles: selectionValue("m_nozzles", 1), switchNozzles: selectionValue("m_switch_nozzles", false),
            direct: selectionValue("m_direct_communication", false),
            firmware: selectionValue("m_firmware_index", 0), baudrate: selectionValue("m_baudrate", 0)
        }
    }
    // Shows the selected printer's details in the editor.
    function loadDetails() {
        var d = detailsOfSelection()
        xSize.value = d.x
        ySize.value = d.y
        zSize.value = d.z
        nozzleCombo.currentIndex = Math.max(0, Math.min(1, d.nozzles - 1))
        switchBox.checked = d.switchNozzles
        directBox.checked = d.direct
        firmwareCombo.currentIndex = d.firmware
        baudField.text = "" + d.baudrate
        // Compared as the editor shows them (sizes within its range, one or two nozzles).
        loadedDetails = currentDetails()
    }
    function detailsEdited() {
        if (!loadedDetails)
            return false
        var shown = currentDetails()
        for (var key in shown)
            if (shown[key] !== loadedDetails[key])
                return true
        return false
    }
    // Writes `details` under `name` into the printer editor and sends it.
    function sendPrinter(name, d) {
        if (!creation)
            return
        var write = function(key, value) { var n = creationNode(key); if (n) n.m_value = value }
        write("m_name", name)
        var firmware = creationNode("m_firmware")
        if (firmware && d.firmware >= 0)
            firmware.m_selected_index = d.firmware
        var extruders = creationNode("m_number_of_extruders")
        if (extruders)
            extruders.m_selected_index = d.nozzles - 1
        write("m_switch_nozzles", d.switchNozzles)
        write("m_baudrate", d.baudrate)
        write("m_direct_communication", d.direct)
        write("m_x_size", d.x)
        write("m_y_size", d.y)
        write("m_z_size", d.z)
        invokeOn(creation, "m_create_printer")
    }

    function selectPrinter(index) {
        if (!printerOption)
            return
        printerOption.m_selected_index = index
        var selected = selection.get("m_printer_selected")
        if (selected)
            selected.m_value = true
        invokeOn(selection, "m_confirm_selection")
        loadDetails()
    }
    // Sends the edits of the printer shown, if there are any.
    function saveEdits() {
        if (shownName !== "" && detailsEdited()) {
            sendPrinter(shownName, currentDetails())
            loadedDetails = currentDetails()
        }
    }
    // A click on a printer of the list.
    function clickPrinter(index) {
        if (index < 0 || index >= printerNames.length || index === shownIndex)
            return
        if (connected) {
            pendingIndex = index
            invokeOn(control, "m_printer_disconnect")
            return
        }
        // Edits of the printer shown so far are saved, and only edits: an unchanged printer is not sent.
        if (detailsEdited())
            sendPrinter(shownName, currentDetails())
        selectPrinter(index)
    }

    function addPrinter(name) {
        if (printerNames.length >= maximumPrinters) {
            note = qsTr("You cannot add more than five printers.") + "\n"
                    + qsTr("To add a new printer, first delete another one.")
            return
        }
        note = ""
        sendPrinter(name, currentDetails())
    }
    function removePrinter() {
        if (printerNames.length <= 1) {
            note = qsTr("You should at least have one printer.") + "\n"
                    + qsTr("To delete the current printer, first add another one.")
            return
        }
        note = ""
        var nameNode = creationNode("m_name")
        if (nameNode)
            nameNode.m_value = shownName
        selectFirstAfterList = true
        invokeOn(creation, "m_remove_printer")
    }
    // A new list: after a removal its first printer is chosen.
    function onPrinterListArrived() {
        if (selectFirstAfterList && printerNames.length > 0) {
            selectFirstAfterList = false
            selectPrinter(0)
            return
        }
        loadDetails()
    }
    function createDefaultPrinterIfNone() {
        if (!selection || !creation || printerNames.length > 0)
            return
        sendPrinter("Default", { x: 160, y: 160, z: 160, nozzles: 2, switchNozzles: false, direct: false,
                                 firmware: 0, baudrate: 0 })
    }

    // The shown printer's record as the program holds it: whatever part of it changes (a new list after
    // an edit, another printer), the editor shows it again, so that it always shows what the next
    // connect and the placement use.
    readonly property var selectionDetails: detailsOfSelection()
    onSelectionDetailsChanged: loadDetails()
    onPrinterNamesChanged: onPrinterListArrived()
    onShownIndexChanged: loadDetails()
    onPrinterStateChanged: {
        if (pendingIndex >= 0 && printerState === 1) {
            var index = pendingIndex
            pendingIndex = -1
            if (index < printerNames.length)
                selectPrinter(index)
        }
    }

    Timer {
        id: defaultPrinterTimer
        interval: 200
        running: true
        onTriggered: page.createDefaultPrinterIfNone()
    }

    // The tab the log shortcut returns to.
    property int tabBeforeLog: 0
    // The communication log is read only while its panel is shown.
    function setLogShown(shown) {
        var map = typeof m_communication_log !== "undefined" ? m_communication_log : null
        var flag = map ? map.get("m_show_log_dilalog") : null
        if (flag && flag.m_value !== shown)
            flag.m_value = shown
    }
    Shortcut {
        objectName: "logShortcut"
        sequence: "Ctrl+L"
        onActivated: {
            if (tabs.currentIndex === 2) {
                tabs.currentIndex = page.tabBeforeLog
            } else {
                page.tabBeforeLog = tabs.currentIndex
                tabs.currentIndex = 2
            }
        }
    }

    TabBar {
        id: tabs
        objectName: "printerTabs"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        onCurrentIndexChanged: page.setLogShown(currentIndex === 2)
        TabButton { objectName: "printersTabButton"; text: qsTr("Printers") }
        TabButton { objectName: "controlsTabButton"; text: qsTr("Controls") }
        TabButton { objectName: "logTabButton"; text: qsTr("Log") }
        // The calibration pages of printers that support them.
        TabButton { objectName: "platformTabButton"; text: qsTr("Platform"); enabled: page.selectionValue("m_calibrate_platform", false) }
        TabButton { objectName: "nozzlesTabButton"; text: qsTr("Nozzles"); enabled: page.selectionValue("m_calibrate_nozzles", false) }
    }

    // The printer list and the calibration pages scroll here; the controls and the log fill the page
    // below the tabs themselves, the controls keeping the emergency stop in view.
    Flickable {
        id: flick
        objectName: "printerPageScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        visible: tabs.currentIndex !== 1 && tabs.currentIndex !== 2
        readonly property Item shownPage: [printersPane, null, null, platformTab, nozzlesTab][tabs.currentIndex] || null
        contentHeight: shownPage ? shownPage.implicitHeight + 12 : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown whenever the page holds more than it shows, not only while it moves.
        ScrollBar.vertical: ScrollBar {
            objectName: "printerPageScrollBar"
            policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        // Only the chosen tab's page is shown.
        ColumnLayout {
            id: printersPane
            objectName: "printersTab"
            x: 6
            y: 6
            width: flick.width - 12
            spacing: 6
            visible: tabs.currentIndex === 0

            ListView {
                id: printerList
                objectName: "printerList"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(1, count) * 30
                interactive: false
                model: page.printerNames
                delegate: ItemDelegate {
                    objectName: "printer_" + index
                    width: printerList.width
                    height: 30
                    text: modelData
                    highlighted: index === page.shownIndex
                    // The row's light background stays light in an inactive window, whose highlighted
                    // text may be white: the name stays readable.
                    palette.highlightedText: palette.windowText
                    onClicked: page.clickPrinter(index)
                }
            }
            Label {
                objectName: "note"
                visible: page.note.length > 0
                text: page.note
                color: "#c92a2a"
            }
            RowLayout {
                visible: page.manualPrinters
                TextField { id: newName; objectName: "newPrinterName"; text: qsTr("New Printer"); Layout.fillWidth: true }
                Button { objectName: "addPrinter"; text: qsTr("Add"); onClicked: page.addPrinter(newName.text) }
                Button { objectName: "removePrinter"; text: qsTr("Remove"); onClicked: page.removePrinter() }
            }

            GroupBox {
                objectName: "details"
                title: page.shownName.length > 0 ? qsTr("Details of %1").arg(page.shownName) : qsTr("Details")
                Layout.fillWidth: true
                GridLayout {
                    anchors.fill: parent
                    columns: 2
                    Label { text: qsTr("Platform width (mm)") }
                    SpinBox { id: xSize; objectName: "xSize"; from: 0; to: 5000; editable: true; Layout.fillWidth: true; onValueModified: page.saveEdits() }
                    Label { text: qsTr("Platform depth (mm)") }
                    SpinBox { id: ySize; objectName: "ySize"; from: 0; to: 5000; editable: true; Layout.fillWidth: true; onValueModified: page.saveEdits() }
                    Label { text: qsTr("Platform height (mm)") }
                    SpinBox { id: zSize; objectName: "zSize"; from: 0; to: 5000; editable: true; Layout.fillWidth: true; onValueModified: page.saveEdits() }
                    Label { text: qsTr("Nozzles") }
                    ComboBox { id: nozzleCombo; objectName: "nozzleCombo"; model: ["1", "2"]; Layout.fillWidth: true; onActivated: page.saveEdits() }
                    Label { text: qsTr("Switch nozzle position") }
                    CheckBox { id: switchBox; objectName: "switchNozzles"; enabled: nozzleCombo.currentIndex === 1; onToggled: page.saveEdits() }
                    Label { text: qsTr("Direct printer communication") }
                    CheckBox { id: directBox; objectName: "directCommunication"; onToggled: page.saveEdits() }
                    Label { text: qsTr("Firmware") }
                    ComboBox {
                        id: firmwareCombo
                        objectName: "firmwareCombo"
                        model: ["Marlin", "Repetier"]
                        Layout.fillWidth: true
                        // Every edit is sent at once: the next connect and the placement use what the page shows.
                        onActivated: page.saveEdits()
                    }
                    Label { text: qsTr("Baud rate") }
                    TextField {
                        id: baudField
                        objectName: "baudRate"
                        Layout.fillWidth: true
                        validator: IntValidator { bottom: 0; top: 10000000 }
                        inputMethodHints: Qt.ImhDigitsOnly
                        // Sent once typed in (Enter, or the focus moving on).
                        onEditingFinished: page.saveEdits()
                    }
                }
            }
        }
        CalibrationPlatform { id: platformTab; objectName: "platformTab"; width: flick.width; visible: tabs.currentIndex === 3 }
        CalibrationNozzles { id: nozzlesTab; objectName: "nozzlesTab"; width: flick.width; visible: tabs.currentIndex === 4 }
    }
    PrinterControls {
        id: controlsTab
        objectName: "controlsTab"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        visible: tabs.currentIndex === 1
    }
    CommunicationLog {
        id: logTab
        objectName: "logTab"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        visible: tabs.currentIndex === 2
    }
}
