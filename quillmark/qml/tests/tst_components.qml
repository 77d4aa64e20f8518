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

    // A full-window layer with one item to point at, placed by each case.
    Item {
        id: overlayLayer
        anchors.fill: parent
        Rectangle { id: pointee; x: 200; width: 80; height: 20; color: "#cccccc" }
    }
    Component { id: tooltipComponent; CustomTooltip { target: pointee; overlay: overlayLayer } }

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
        name: "CustomTooltip"
        when: windowShown

        // The item pointed at, at its first place and size (each case sets its height).
        function init() {
            pointee.x = 200
            pointee.width = 80
            pointee.height = 20
        }

        // The box of a shown tooltip: the item its loader made.
        function box(tooltip) {
            tryVerify(function() { return tooltip.shown }, 5000)
            var loader = tooltip.children[0]
            tryVerify(function() { return loader.item !== null })
            return loader.item
        }

        function test_showsAfterTheHoverAndHidesWhenTheHoverEnds() {
            pointee.y = 50
            var tooltip = createTemporaryObject(tooltipComponent, root, { text: "The density of the filament." })
            verify(!tooltip.shown)
            tooltip.hovered = true
            var shown = box(tooltip)
            tryCompare(shown, "opacity", 1)
            tooltip.hovered = false
            verify(!tooltip.shown)
            compare(tooltip.children[0].item, null)
        }

        function test_opensBelowUnlessNearTheBottom() {
            // The item's lower edge 100 px above the window's bottom still opens below; 99 px opens above.
            var cases = [{ at: 50, below: true }, { at: root.height - 120, below: true },
                         { at: root.height - 119, below: false }, { at: root.height - 40, below: false }]
            for (var i = 0; i < cases.length; ++i) {
                pointee.y = cases[i].at
                var tooltip = createTemporaryObject(tooltipComponent, root, { text: "Some help." })
                tooltip.hovered = true
                var shown = box(tooltip)
                if (cases[i].below)
                    compare(shown.y, pointee.y + pointee.height + 6, "below, at " + cases[i].at)
                else
                    compare(shown.y, pointee.y - shown.height - 6, "above, at " + cases[i].at)
                compare(shown.x, pointee.x + pointee.width / 2 - shown.width / 2, "centred, at " + cases[i].at)
                tooltip.destroy()
            }
        }

        // The pointer of a shown box: the square turned on the box's edge.
        function pointerOf(item) {
            if (item.objectName === "pointer")
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = pointerOf(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        // Each side and alignment for an item of 80 x 20 at (400, 200) in the 800 x 600 window, and a few
        // items near its edges; w and h are the box's width and height. The pointer's middle lies on the
        // box's edge facing the item (6 px from it), at the item's middle unless that is within 6 px of a
        // corner of the box.
        function test_opensOnItsSideLinedUpAsAligned() {
            var cases = [
                { side: "bottom", align: "center", box: function(w, h) { return [440 - w / 2, 226] },
                  pointer: function(w, h) { return [440, 226] } },
                { side: "bottom", align: "left", box: function(w, h) { return [400, 226] },
                  pointer: function(w, h) { return [440, 226] } },
                { side: "bottom", align: "right", box: function(w, h) { return [480 - w, 226] },
                  pointer: function(w, h) { return [440, 226] } },
                { side: "top", align: "center", box: function(w, h) { return [440 - w / 2, 194 - h] },
                  pointer: function(w, h) { return [440, 194] } },
                { side: "top", align: "left", box: function(w, h) { return [400, 194 - h] },
                  pointer: function(w, h) { return [440, 194] } },
                { side: "top", align: "right", box: function(w, h) { return [480 - w, 194 - h] },
                  pointer: function(w, h) { return [440, 194] } },
                { side: "left", align: "center", box: function(w, h) { return [394 - w, 210 - h / 2] },
                  pointer: function(w, h) { return [394, 210] } },
                { side: "left", align: "up", box: function(w, h) { return [394 - w, 200] },
                  pointer: function(w, h) { return [394, 210] } },
                { side: "left", align: "down", box: function(w, h) { return [394 - w, 220 - h] },
                  pointer: function(w, h) { return [394, 210] } },
                { side: "right", align: "center", box: function(w, h) { return [486, 210 - h / 2] },
                  pointer: function(w, h) { return [486, 210] } },
                { side: "right", align: "up", box: function(w, h) { return [486, 200] },
                  pointer: function(w, h) { return [486, 210] } },
                { side: "right", align: "down", box: function(w, h) { return [486, 220 - h] },
                  pointer: function(w, h) { return [486, 210] } },
                // An alignment of the other direction centres the box.
                { side: "bottom", align: "up", box: function(w, h) { return [440 - w / 2, 226] },
                  pointer: function(w, h) { return [440, 226] } },
                { side: "left", align: "right", box: function(w, h) { return [394 - w, 210 - h / 2] },
                  pointer: function(w, h) { return [394, 210] } },
                // Near the bottom a box meant for below opens above, still aligned; no other side turns.
                { side: "bottom", align: "left", item: [400, 481], box: function(w, h) { return [400, 475 - h] },
                  pointer: function(w, h) { return [440, 475] } },
                { side: "top", align: "center", item: [400, 560], box: function(w, h) { return [440 - w / 2, 554 - h] },
                  pointer: function(w, h) { return [440, 554] } },
                { side: "right", align: "center", item: [400, 560], box: function(w, h) { return [486, 570 - h / 2] },
                  pointer: function(w, h) { return [486, 570] } },
                // The box stays within the window along its side; the pointer still points at the item.
                { side: "bottom", align: "left", item: [760, 200], box: function(w, h) { return [800 - w, 226] },
                  pointer: function(w, h) { return [794, 226] } },
                { side: "top", align: "right", item: [-70, 200], box: function(w, h) { return [0, 194 - h] },
                  pointer: function(w, h) { return [6, 194] } },
                { side: "left", align: "up", item: [400, 590], box: function(w, h) { return [394 - w, 600 - h] },
                  pointer: function(w, h) { return [394, 594] } },
                { side: "right", align: "down", item: [400, -15], box: function(w, h) { return [486, 0] },
                  pointer: function(w, h) { return [486, 6] } }
            ]
            for (var i = 0; i < cases.length; ++i) {
                var c = cases[i]
                var at = c.item ? c.item : [400, 200]
                pointee.x = at[0]
                pointee.y = at[1]
                var what = c.side + " " + c.align + " at " + at + ": "
                var tooltip = createTemporaryObject(tooltipComponent, root,
                                                    { text: "Some help.", orientation: c.side, alignment: c.align })
                tooltip.hovered = true
                var shown = box(tooltip)
                var expected = c.box(shown.width, shown.height)
                fuzzyCompare(shown.x, expected[0], 0.001, what + "box x")
                fuzzyCompare(shown.y, expected[1], 0.001, what + "box y")
                var pointer = pointerOf(shown)
                var middle = pointer.mapToItem(overlayLayer, pointer.width / 2, pointer.height / 2)
                expected = c.pointer(shown.width, shown.height)
                fuzzyCompare(middle.x, expected[0], 0.001, what + "pointer x")
                fuzzyCompare(middle.y, expected[1], 0.001, what + "pointer y")
                tooltip.destroy()
            }
        }

        // The pointer is a square of 8.4 px turned by 45 degrees in the box's colour: 3 px out from the box
        // towards the item it covers the white behind, 9 px aside it does not.
        function test_thePointerIsASquareTurnedOnTheBoxEdgeFacingTheItem() {
            var cases = [{ side: "bottom", inwards: [0, -3], aside: [9, 0] }, { side: "top", inwards: [0, 3], aside: [9, 0] },
                         { side: "left", inwards: [3, 0], aside: [0, 9] }, { side: "right", inwards: [-3, 0], aside: [0, 9] }]
            pointee.x = 400
            pointee.y = 200
            for (var i = 0; i < cases.length; ++i) {
                var c = cases[i]
                var tooltip = createTemporaryObject(tooltipComponent, root, { text: "Some help.", orientation: c.side })
                tooltip.hovered = true
                var shown = box(tooltip)
                tryCompare(shown, "opacity", 1)
                var pointer = pointerOf(shown)
                fuzzyCompare(pointer.width, 8.4, 0.001, c.side)
                fuzzyCompare(pointer.height, 8.4, 0.001, c.side)
                compare(pointer.rotation, 45, c.side)
                compare(pointer.color, "#dae0e7", c.side)
                var middle = pointer.mapToItem(overlayLayer, pointer.width / 2, pointer.height / 2)
                var x = Math.round(middle.x) + c.inwards[0], y = Math.round(middle.y) + c.inwards[1]
                var image = grabImage(overlayLayer)
                var covered = [image.red(x, y), image.green(x, y), image.blue(x, y)]
                verify(Math.abs(covered[0] - 0xda) <= 2 && Math.abs(covered[1] - 0xe0) <= 2
                       && Math.abs(covered[2] - 0xe7) <= 2, c.side + ": the pointer at " + x + "," + y + ": " + covered)
                var ax = x + c.aside[0], ay = y + c.aside[1]
                verify(image.red(ax, ay) > 240, c.side + ": beside the pointer at " + ax + "," + ay + ": " + image.red(ax, ay))
                tooltip.destroy()
            }
        }

        function test_aLongTextIsNarrowedAndATitleHasItsLine() {
            pointee.y = 50
            var words = []
            for (var i = 0; i < 80; ++i)
                words.push("word")
            var tooltip = createTemporaryObject(tooltipComponent, root, { title: "Invalid", text: words.join(" ") })
            tooltip.hovered = true
            var shown = box(tooltip)
            compare(shown.width, 300 + 16)
            var column = shown.children[0]
            compare(column.children[0].text, "Invalid")
            verify(column.children[0].visible)
            verify(column.children[1].visible)
            compare(column.children[1].height, 1)
            compare(column.children[1].color, "#aeb3b9")
            verify(column.children[2].height > 2 * column.children[0].height, "the text wraps")
            tooltip.hovered = false
            tooltip.title = ""
            tooltip.hovered = true
            shown = box(tooltip)
            verify(!shown.children[0].children[1].visible, "no title, no line")
        }

        // The tooltip's own timer: its one non-visual child with an interval.
        function delayOf(tooltip) {
            for (var i = 0; i < tooltip.resources.length; ++i)
                if (tooltip.resources[i].interval !== undefined)
                    return tooltip.resources[i]
            return null
        }

        function test_showsOnlyOnceItsHalfSecondDelayHasRunOut() {
            pointee.y = 50
            var tooltip = createTemporaryObject(tooltipComponent, root, { text: "Some help." })
            var delay = delayOf(tooltip)
            verify(delay)
            compare(delay.interval, 500)
            verify(!delay.repeat)
            verify(!delay.running)
            tooltip.hovered = true
            verify(delay.running, "the delay starts with the hover")
            verify(!tooltip.shown, "nothing is shown before the delay has run out")
            tryVerify(function() { return tooltip.shown }, 5000)
            verify(!delay.running)
            // A hover that ends before the delay has run out shows nothing.
            tooltip.hovered = false
            tooltip.hovered = true
            verify(delay.running)
            tooltip.hovered = false
            verify(!delay.running)
            verify(!tooltip.shown)
        }

        // The box's soft shadow, a fifth of black at most, lies one pixel to the right and below: on those
        // sides it darkens more of the white behind the box than on the left and above.
        function test_theBoxCastsAShadowOnePixelToTheRightAndBelow() {
            pointee.y = 50
            var tooltip = createTemporaryObject(tooltipComponent, root, { text: "Some help." })
            tooltip.hovered = true
            var shown = box(tooltip)
            tryCompare(shown, "opacity", 1)
            var image = grabImage(overlayLayer)
            var left = Math.round(shown.x), top = Math.round(shown.y)
            var right = Math.round(shown.x + shown.width), bottom = Math.round(shown.y + shown.height)
            // Above and below a quarter of the way along, away from the pointer in the middle of the upper edge.
            var middleX = Math.round(shown.x + shown.width / 4), middleY = Math.round(shown.y + shown.height / 2)
            // Darkness of the five pixels outside one edge, going outwards (the item pointed at lies 6 px
            // above).
            function darkness(x, y, dx, dy) {
                var d = []
                for (var k = 0; k < 5; ++k)
                    d.push(255 - image.red(x + k * dx, y + k * dy))
                return d
            }
            function sum(d) { return d.reduce(function(a, b) { return a + b }, 0) }
            var sides = { right: darkness(right, middleY, 1, 0), left: darkness(left - 1, middleY, -1, 0),
                          below: darkness(middleX, bottom, 0, 1), above: darkness(middleX, top - 1, 0, -1) }
            verify(sum(sides.right) > sum(sides.left) + 15, "right " + sides.right + ", left " + sides.left)
            verify(sum(sides.below) > sum(sides.above) + 15, "below " + sides.below + ", above " + sides.above)
            for (var side in sides) {
                verify(Math.max.apply(null, sides[side]) <= 51, side + ": at most a fifth of black, " + sides[side])
                verify(sides[side][4] <= 3, side + ": gone within five pixels, " + sides[side])
            }
            // The text lies over the box's face and its shadow: its black strokes show.
            var darkest = 255
            for (var tx = left + 8; tx < right - 8; ++tx)
                for (var ty = top + 6; ty < bottom - 6; ++ty)
                    darkest = Math.min(darkest, image.red(tx, ty))
            verify(darkest < 100, "the text shows, its darkest red " + darkest)
        }

        function test_anEmptyTextIsNeverShown() {
            pointee.y = 50
            var empty = createTemporaryObject(tooltipComponent, root, { text: "" })
            empty.hovered = true
            verify(!delayOf(empty).running, "no delay starts for an empty text")
            verify(!empty.shown)
            // Another tooltip hovered after it comes up; the empty one still does not.
            var other = createTemporaryObject(tooltipComponent, root, { text: "Some help." })
            other.hovered = true
            tryVerify(function() { return other.shown }, 5000)
            verify(!empty.shown)
            compare(empty.children[0].item, null)
        }
    }

    // Two groups without profiles, the first described.
    QtObject {
        id: describedGroup
        property string m_name: "Material"
        property string m_tooltip: "The filaments the printer can use."
        property bool m_valid: true
        property bool m_single: false
        property var m_children: []
    }
    QtObject {
        id: plainGroup
        property string m_name: "Slicing"
        property string m_tooltip: ""
        property bool m_valid: true
        property bool m_single: false
        property var m_children: []
    }
    QtObject {
        id: listDatabase
        property var m_children: [describedGroup, plainGroup]
        signal listChanged()
    }
    Component { id: listComponent; ProfileList { x: 400; y: 300; width: 260; height: 200; database: listDatabase; tooltipLayer: overlayLayer } }

    TestCase {
        name: "ProfileList"
        when: windowShown

        // The tooltip in the layer that points at `target`.
        function tooltipOf(target) {
            for (var i = 0; i < overlayLayer.children.length; ++i)
                if (overlayLayer.children[i].target === target)
                    return overlayLayer.children[i]
            return null
        }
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
        // The group's bold name on its row.
        function nameOf(row, text) {
            for (var i = 0; i < row.children.length; ++i)
                if (row.children[i].text === text)
                    return row.children[i]
            return null
        }

        function test_aGroupsDescriptionIsItsNamesTooltip() {
            var list = createTemporaryObject(listComponent, root)
            var described = findChild(list, "group_0"), plain = findChild(list, "group_1")
            verify(described && plain)
            var describedName = nameOf(described, "Material"), plainName = nameOf(plain, "Slicing")
            verify(describedName && plainName)
            var tooltip = tooltipOf(describedName), none = tooltipOf(plainName)
            verify(tooltip && none)
            compare(tooltip.text, "The filaments the printer can use.")
            mouseMove(described, described.width / 2, described.height / 2)
            tryVerify(function() { return tooltip.shown }, 5000)
            compare(tooltip.children[0].item.children[0].children[2].text, "The filaments the printer can use.")
            mouseMove(plain, plain.width / 2, plain.height / 2)
            verify(!tooltip.shown, "gone with the pointer")
            compare(none.text, "", "the other group's name has none")
            mouseMove(root, 5, 5)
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
