import QtQuick 2.12
import QtQuick.Controls 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 400
    height: 380

    QtObject {
        id: latest
        property string m_value: ""
        signal valueChanged()
        function deliver(text) {
            m_value = text
            valueChanged()
        }
    }
    QtObject { id: logPath; property string m_value: "" }
    // Actions are plain objects: QML methods cannot be named Invoke.
    property var exportAction: ({ invoked: 0, Invoke: function() { this.invoked += 1 } })
    QtObject {
        id: m_communication_log
        function get(name) {
            return { "m_latest_log_message": latest, "m_communication_log_filepath": logPath,
                     "m_export_communication_log": root.exportAction }[name] || null
        }
    }
    QtObject { id: manualGCode; property string m_value: "" }
    property var executeGCode: ({ invoked: 0, Invoke: function() { this.invoked += 1 } })
    QtObject {
        id: m_printer_control
        function get(name) {
            return { "m_manual_gcode": manualGCode, "m_execute_manuel_gcode": root.executeGCode }[name] || null
        }
    }
    QtObject { id: m_printer_state; property int m_value: 4 }
    QtObject { id: exportFolder; property string m_value: "" }
    QtObject { id: folders; function get(name) { return name === "commlog_export" ? exportFolder : null } }
    QtObject { id: m_preferences; function get(name) { return name === "folders" ? folders : null } }
    // As the C++ helper, on a machine whose only folder is "/tmp/logs here": a folder that is not there
    // gives the home folder.
    QtObject {
        id: _applicationContext
        property var utilities: ({ FolderOrHome: function(path) { return path === "/tmp/logs here" ? path : "/home/user" },
                                   FileExists: function(path) { return path === "/tmp/logs here/old.log" } })
    }

    CommunicationLog {
        id: log
        anchors.fill: parent
    }

    TestCase {
        name: "CommunicationLog"
        when: windowShown

        function stamp(i) {
            var s = "" + (100 + i % 60)
            return "09:00:" + s.substr(1) + "." + ("00" + i % 1000).slice(-3)
        }
        function shownTexts() {
            var view = findChild(log, "logView")
            var texts = []
            for (var i = 0; i < view.model.count; ++i)
                texts.push(view.model.get(i).text)
            return texts
        }
        function init() {
            log.filterM105 = false
            log.lines = []
            log.pollNumbers = []
            log.rebuildShown()
        }

        function test_keeps_fewer_than_a_hundred_lines() {
            for (var chunk = 0; chunk < 3; ++chunk) {
                var text = ""
                for (var i = 0; i < 50; ++i)
                    text += stamp(i) + " send : G1 X" + (chunk * 50 + i) + "\n"
                latest.deliver(text)
            }
            compare(log.lines.length, 99)
            compare(log.lines[0].text, "send : G1 X51", "the oldest lines go first")
            compare(log.lines[98].text, "send : G1 X149")
            compare(shownTexts().length, 99)
        }

        // The newest line stays whole in view when a narrower panel wraps the lines above it, until the
        // user scrolls away from the end.
        function test_the_newest_line_stays_in_view() {
            var view = findChild(log, "logView")
            var text = ""
            for (var i = 0; i < 40; ++i)
                text += stamp(i) + " send : N" + i + " G1 X128.661 Y126.174 E16.327738 F2334.18 *118\n"
            latest.deliver(text + stamp(40) + " recv : Error:Printer halted. kill() called!\n")
            tryVerify(function() { return view.atYEnd }, 2000, "at the end once the lines are added")
            // Lines that come while the page is hidden are laid out once it shows again.
            log.visible = false
            text = ""
            for (i = 42; i < 60; ++i)
                text += stamp(i) + " send : N" + i + " G1 X128.661 Y126.174 E16.327738 F2334.18 *118\n"
            latest.deliver(text + stamp(60) + " info : The printer is halted: reset the printer.\n")
            log.visible = true
            tryVerify(function() { return view.atYEnd }, 2000, "at the end once the page shows again")
            log.anchors.fill = undefined
            log.width = 300
            log.height = root.height
            tryVerify(function() { return view.atYEnd }, 2000, "at the end once the lines wrap")
            log.anchors.fill = root
            tryVerify(function() { return view.atYEnd }, 2000, "at the end once they unwrap")

            // The user drags the lines down, back to older ones.
            mousePress(view, view.width / 2, 20)
            for (var step = 1; step <= 8; ++step)
                mouseMove(view, view.width / 2, 20 + step * 20, 10)
            mouseRelease(view, view.width / 2, 180)
            tryVerify(function() { return !view.moving && !view.atYEnd }, 2000, "scrolled away from the end")
            var contentY = view.contentY
            latest.deliver(stamp(41) + " recv : ok\n")
            wait(50)
            compare(view.contentY, contentY, "a new line leaves the view where the user scrolled it")
            view.positionViewAtEnd()
            view.following = true
        }

        // A scroll bar dragged to the end follows the newest line again; dragged away, it stops following.
        function test_the_scroll_bar_dragged_to_the_end_follows_the_newest_line() {
            var view = findChild(log, "logView")
            var text = ""
            for (var i = 0; i < 60; ++i)
                text += stamp(i) + " send : N" + i + " G1 X128.661 Y126.174 E16.327738 F2334.18 *118\n"
            latest.deliver(text)
            tryVerify(function() { return view.atYEnd && view.ScrollBar.vertical.size < 0.5 }, 2000, "at the end")
            var bar = view.ScrollBar.vertical
            // Away from the end: the lines drag down, back to older ones.
            mousePress(view, view.width / 2, 20)
            for (var step = 1; step <= 8; ++step)
                mouseMove(view, view.width / 2, 20 + step * 20, 10)
            mouseRelease(view, view.width / 2, 180)
            tryVerify(function() { return !view.moving && !view.atYEnd }, 2000, "scrolled away from the end")
            // The handle is dragged down to the bar's end.
            mousePress(bar, bar.width / 2, bar.height * (bar.position + bar.size / 2))
            for (step = 1; step <= 10; ++step)
                mouseMove(bar, bar.width / 2, bar.height * (bar.position + bar.size / 2) + step * 40)
            mouseRelease(bar, bar.width / 2, bar.height - 1)
            tryVerify(function() { return view.atYEnd }, 2000, "the bar dragged to the end")
            latest.deliver(stamp(61) + " recv : ok T:210.0 /210.0 B:60.0 /60.0\n")
            tryVerify(function() {
                return view.count === 61 && view.atYEnd && view.indexAt(10, view.contentY + view.height - 3) === 60
            }, 2000, "the newest line in view after the bar was dragged to the end")
            // The handle is dragged up, away from the end, while a line comes: the view stays at the held
            // handle, and no longer follows once it is let go.
            var from = bar.height * (bar.position + bar.size / 2)
            mousePress(bar, bar.width / 2, from)
            mouseMove(bar, bar.width / 2, from - 20)
            mouseMove(bar, bar.width / 2, bar.height * 0.3)
            tryVerify(function() { return !view.atYEnd }, 2000, "the held handle moved the view")
            // The view's own handling of the taller list is queued before the one marked here.
            var handled = false
            var mark = function() { Qt.callLater(function() { handled = true }) }
            view.contentHeightChanged.connect(mark)
            latest.deliver(stamp(62) + " recv : ok\n")
            tryVerify(function() { return view.count === 62 && handled }, 2000, "the new line laid out")
            view.contentHeightChanged.disconnect(mark)
            verify(!view.atYEnd, "the held handle keeps the view away from the end")
            mouseRelease(bar, bar.width / 2, bar.height * 0.3)
            verify(!view.atYEnd, "away from the end")
            verify(!view.following, "the view no longer follows the newest line")
            view.positionViewAtEnd()
            view.following = true
        }

        // Lines that come while the user drags the lines leave the view where the drag takes it.
        function test_a_line_during_a_drag_leaves_the_view_to_the_drag() {
            var view = findChild(log, "logView")
            var text = ""
            for (var i = 0; i < 60; ++i)
                text += stamp(i) + " send : N" + i + " G1 X128.661 Y126.174 E16.327738 F2334.18 *118\n"
            latest.deliver(text)
            tryVerify(function() { return view.atYEnd && view.ScrollBar.vertical.size < 0.5 }, 2000, "at the end")
            mousePress(view, view.width / 2, 20)
            for (var step = 1; step <= 8; ++step)
                mouseMove(view, view.width / 2, 20 + step * 20, 10)
            tryVerify(function() { return view.moving && !view.atYEnd }, 2000, "dragged away from the end")
            var handled = false
            var mark = function() { Qt.callLater(function() { handled = true }) }
            view.contentHeightChanged.connect(mark)
            latest.deliver(stamp(60) + " recv : ok\n")
            tryVerify(function() { return view.count === 61 && handled }, 2000, "the new line laid out")
            view.contentHeightChanged.disconnect(mark)
            verify(!view.atYEnd, "the drag keeps the view away from the end")
            mouseRelease(view, view.width / 2, 180)
            tryVerify(function() { return !view.moving }, 2000)
            view.positionViewAtEnd()
            view.following = true
        }

        // Title and filter are both readable in a narrow panel.
        function test_the_title_and_filter_do_not_overlap() {
            var title = findChild(log, "logTitle")
            var filter = findChild(log, "filterM105")
            log.anchors.fill = undefined
            log.width = 380
            log.height = root.height
            wait(20)
            var t = title.mapToItem(log, 0, 0)
            var f = filter.mapToItem(log, 0, 0)
            verify(t.x + title.implicitWidth <= f.x || t.y + title.height <= f.y, "the filter beside or below the title")
            verify(f.x + filter.width <= log.width + 0.5, "the filter inside the panel")
            log.anchors.fill = root
        }

        // With the filter on, the oldest lines go as before: a hidden poll takes no shown line with it.
        function test_the_filtered_view_keeps_every_kept_line_it_shows() {
            log.filterM105 = true
            var text = ""
            for (var i = 0; i < 80; ++i)
                text += stamp(i) + (i % 2 ? " send : N" + (1000 + i) + " G1 X" + i + "*1" : " send : N" + (1000 + i) + " M105*2") + "\n"
            latest.deliver(text)
            latest.deliver(text)
            compare(log.lines.length, 99)
            var kept = []
            for (i = 0; i < log.lines.length; ++i)
                if (!log.lines[i].poll)
                    kept.push(log.lines[i].text)
            compare(shownTexts(), kept)
        }

        // Several polls may wait for their answers at once.
        function test_answers_of_polls_sent_together_are_hidden() {
            log.filterM105 = true
            latest.deliver("09:00:00.000 send : N7 M105*1\n09:00:00.001 send : N8 M105*2\n09:00:00.002 send : N9 M105*3\n"
                           + "09:00:00.003 recv : ok 7\n09:00:00.004 recv : ok 8\n09:00:00.005 recv : ok 9\n")
            compare(shownTexts(), [])
        }

        // A long line wraps in the panel; polls are told apart by their colour.
        function test_long_lines_wrap_and_polls_have_their_colour() {
            latest.deliver("09:00:00.000 send : N20 M105*26\n09:00:00.001 send : N21 G1 X128.661 Y126.174 E16.327738 F2334.18 ; a comment long enough to wrap in the panel*118\n")
            var view = findChild(log, "logView")
            tryVerify(function() { return view.itemAtIndex(1) !== null })
            var poll = findChild(view.itemAtIndex(0), "logLineText")
            var move = findChild(view.itemAtIndex(1), "logLineText")
            verify(Qt.colorEqual(poll.color, "#8a6d00"))
            verify(!Qt.colorEqual(move.color, "#8a6d00"))
            verify(move.lineCount > 1, "wrapped: " + move.lineCount)
            verify(view.itemAtIndex(1).height >= move.implicitHeight, "the row holds the wrapped line")
        }

        function test_the_filter_says_what_it_hides() {
            compare(findChild(log, "filterM105").text, "Filter M105 command + response")
        }

        function test_many_lines_show_the_scroll_bar() {
            var text = ""
            for (var i = 0; i < 60; ++i)
                text += stamp(i) + " send : G1 X" + i + "\n"
            latest.deliver(text)
            var view = findChild(log, "logView")
            tryVerify(function() { return view.ScrollBar.vertical.size < 1.0 })
            compare(view.ScrollBar.vertical.policy, ScrollBar.AlwaysOn)
        }

        function test_splits_rows_and_drops_empty_lines() {
            latest.deliver("09:00:00.000 send : N5 G28*18\n\n\r\n09:00:00.100 recv : ok 5\n")
            compare(log.lines.length, 2)
            compare(log.lines[0].stamp, "09:00:00.000")
            compare(log.lines[0].text, "send : N5 G28*18")
            compare(log.lines[1].text, "recv : ok 5")
        }

        function test_filter_data() {
            return [
                { tag: "poll", line: "send : N1234 M105*33", hidden: true },
                { tag: "its answer", line: "recv : ok 1234", hidden: true },
                { tag: "a temperature", line: "recv : ok T:25.0 /0.0 B:24.0 /0.0", hidden: true },
                { tag: "a move", line: "send : N1235 G1 X10*40", hidden: false },
                { tag: "the move's answer", line: "recv : ok 1235", hidden: false },
                { tag: "information", line: "info : Printer connected", hidden: false },
                { tag: "a longer number", line: "recv : ok 12345", hidden: false }
            ]
        }
        function test_poll_numbers_of_any_length_data() {
            return [
                { tag: "two digits", poll: "send : N22 M105*24", answer: "recv : ok 22", other: "recv : ok 221" },
                { tag: "four digits", poll: "send : N1234 M105*33", answer: "recv : ok 1234", other: "recv : ok 12345" },
                { tag: "six digits", poll: "send : N123456 M105*1", answer: "recv : ok 123456", other: "recv : ok 1234" }
            ]
        }
        function test_poll_numbers_of_any_length(data) {
            log.filterM105 = true
            latest.deliver("09:00:00.000 " + data.poll + "\n09:00:00.001 " + data.answer + "\n09:00:00.002 "
                           + data.other + "\n")
            compare(shownTexts(), [data.other])
        }

        function test_filter(data) {
            // The poll comes first, so that its number is remembered for the answers.
            latest.deliver("09:00:00.000 send : N1234 M105*33\n09:00:00.001 " + data.line + "\n")
            compare(shownTexts().indexOf(data.line) !== -1, true, "shown with the filter off")
            log.filterM105 = true
            compare(shownTexts().indexOf(data.line) === -1, data.hidden)
            compare(shownTexts().indexOf("send : N1234 M105*33"), -1)
            latest.deliver("09:00:00.002 " + data.line + "\n")
            compare(shownTexts().indexOf(data.line) === -1, data.hidden, "a line added while filtered")
            log.filterM105 = false
            compare(shownTexts().length, 3, "every line again with the filter off")
        }

        // The host numbers its lines again at a print's start: a number a poll had is then another
        // command's, and that command and its answer stay in view, as do the lines before.
        function test_a_renumbered_line_is_not_taken_for_a_poll() {
            log.filterM105 = true
            latest.deliver("09:00:00.000 send : N3 G28*18\n09:00:00.001 recv : ok 3\n"
                           + "09:00:00.002 send : N5 M105*33\n09:00:00.003 recv : ok 5\n"
                           + "09:00:00.004 send : N0 M110*35\n09:00:00.005 recv : ok 0\n"
                           + "09:00:00.006 send : N5 G1 X10*40\n09:00:00.007 recv : ok 5\n")
            compare(shownTexts(), ["send : N3 G28*18", "recv : ok 3", "send : N0 M110*35", "recv : ok 0",
                                   "send : N5 G1 X10*40", "recv : ok 5"])
            log.filterM105 = false
            compare(shownTexts().length, 8)
        }

        function test_filter_screenshots() {
            var text = ""
            var rows = ["send : N20 M105*26", "recv : ok T:185.2 /210.0 B:58.1 /60.0", "send : N21 G1 X12.5 Y30 F3000*81",
                        "recv : ok 21", "send : N22 M105*24", "recv : ok 22", "recv : ok T:187.9 /210.0 B:58.4 /60.0",
                        "send : N23 G1 X14.0 Y31 E0.42*7", "recv : ok 23", "info : Heating nozzle 1"]
            for (var i = 0; i < rows.length; ++i)
                text += stamp(i) + " " + rows[i] + "\n"
            latest.deliver(text)
            var img = grabImage(log)
            img.save("log-filter-off.png")
            compare(shownTexts().length, 10)
            log.filterM105 = true
            compare(shownTexts(), ["send : N21 G1 X12.5 Y30 F3000*81", "recv : ok 21",
                                   "send : N23 G1 X14.0 Y31 E0.42*7", "recv : ok 23", "info : Heating nozzle 1"])
            wait(50)
            var filtered = grabImage(log)
            filtered.save("log-filter-on.png")
            verify(!filtered.equals(img), "the filter changes the picture")
        }

        function test_sends_a_typed_line_while_connected() {
            var field = findChild(log, "gcodeField")
            var send = findChild(log, "sendButton")
            root.executeGCode.invoked = 0
            field.text = "   "
            verify(!send.enabled, "a blank line is not sent")
            field.text = "M114"
            verify(send.enabled)
            mouseClick(send)
            compare(manualGCode.m_value, "M114")
            compare(root.executeGCode.invoked, 1)
            compare(field.text, "")
            // Return sends too, without the blanks around the line; a blank line is not sent.
            field.text = "  G28 X  "
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(manualGCode.m_value, "G28 X")
            compare(root.executeGCode.invoked, 2)
            field.text = "   "
            log.sendGCode()
            compare(root.executeGCode.invoked, 2)
            root.executeGCode.invoked = 1
            m_printer_state.m_value = 1
            field.text = "M114"
            verify(!send.enabled && !field.enabled, "nothing is sent while disconnected")
            log.sendGCode()
            compare(root.executeGCode.invoked, 1)
            m_printer_state.m_value = 4
        }

        function test_export_writes_the_path_and_remembers_the_folder() {
            root.exportAction.invoked = 0
            log.exportTo("file:///tmp/logs%20here/printer.log")
            compare(logPath.m_value, "/tmp/logs here/printer.log")
            compare(exportFolder.m_value, "/tmp/logs here")
            compare(root.exportAction.invoked, 1)
        }

        // An existing file is replaced only when the user says so.
        function test_an_existing_file_is_replaced_only_when_asked() {
            root.exportAction.invoked = 0
            logPath.m_value = ""
            log.exportOrAsk("file:///tmp/logs%20here/new.log")
            compare(root.exportAction.invoked, 1, "a new file is written at once")
            compare(logPath.m_value, "/tmp/logs here/new.log")
            log.exportOrAsk("file:///tmp/logs%20here/old.log")
            compare(root.exportAction.invoked, 1, "not before the question is answered")
            var question = findChild(log, "logReplaceQuestion")
            tryCompare(question, "opened", true)
            compare(question.file, "/tmp/logs here/old.log")
            question.replace(question.file)
            compare(root.exportAction.invoked, 2)
            compare(logPath.m_value, "/tmp/logs here/old.log")
            question.close()
        }

        // "Save log file" opens the save dialog in the folder a log was last saved to.
        function test_save_log_file_opens_the_dialog_in_the_last_folder() {
            exportFolder.m_value = "/tmp/logs here"
            var dialog = null
            for (var i = 0; i < log.data.length; ++i)
                if (log.data[i].title === "Save log file" && log.data[i].selectExisting === false)
                    dialog = log.data[i]
            verify(dialog !== null, "the save dialog")
            mouseClick(findChild(log, "saveLogButton"))
            tryCompare(dialog, "visible", true)
            compare(String(dialog.folder), "file:///tmp/logs here")
            dialog.close()
            tryCompare(dialog, "visible", false)
            exportFolder.m_value = ""
        }

        function test_the_save_dialog_starts_in_the_last_folder_or_home() {
            exportFolder.m_value = ""
            compare(log.startFolder(), "/home/user", "nothing saved yet")
            log.exportTo("file:///tmp/logs%20here/printer.log")
            compare(log.startFolder(), "/tmp/logs here")
            exportFolder.m_value = "/tmp/gone"
            compare(log.startFolder(), "/home/user", "a folder no longer there")
        }
    }
}
