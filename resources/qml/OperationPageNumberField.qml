import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12

// A labelled number field of an operation page over one published property (its "m_value": text for
// reals, a number for integers). What the user types is written into the property when the field
// loses the focus (Tab, a click elsewhere) as well as when the page writes it on Enter; Escape puts
// the property's value back into the field. The field shows the property whenever it changes while
// the field is not being edited. A value outside [minimum, maximum] is not acceptable and is never
// written: the field shows it in the warning colour and its tooltip says what it takes, and shows the
// property again once it loses the focus.
RowLayout {
    id: root

    property string label: ""
    property string unit: ""
    property int labelWidth: 120
    // 0: an integer property.
    property int decimals: 2
    property real minimum: 0
    property real maximum: 9999
    // The published property (an object with "m_value"), or null while none is published.
    property var source: null
    // Rescale's rule: every edit is written at once, but only when it differs from the property by at
    // least one unit of the last decimal; the field follows the property under the same rule.
    property bool liveEdit: false
    // Leaving the field writes what was typed (a live field has written it already).
    property bool writeOnFocusLoss: !liveEdit
    property alias fieldEnabled: field.enabled
    readonly property bool acceptable: isAcceptable(field.text)
    readonly property var sourceValue: source ? source.m_value : undefined
    // What the field takes, shown while it holds something else.
    readonly property string hint: field.ToolTip.text
    readonly property bool hintShown: field.ToolTip.visible

    // Enter or Return in an acceptable field.
    signal accepted()

    spacing: 6

    function toNumber(value) {
        if (value === undefined || value === null)
            return NaN
        if (typeof value === "number")
            return value
        return parseFloat(String(value).replace(",", "."))
    }

    // The typed number: digits with an optional sign and one decimal separator, the locale's or a
    // point (no group separators, so that "1.5" never reads as 15); NaN for anything else.
    function parse(text) {
        var t = String(text === undefined || text === null ? "" : text).trim()
        t = t.replace(Qt.locale().decimalPoint, ".")
        if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(t))
            return NaN
        return parseFloat(t)
    }

    // Within the range and with no more decimals than shown.
    function isAcceptable(text) {
        var value = parse(text)
        if (isNaN(value) || value < minimum || value > maximum)
            return false
        var t = String(text).trim().replace(Qt.locale().decimalPoint, ".")
        var point = t.indexOf(".")
        if (decimals <= 0)
            return point < 0
        return point < 0 || t.length - point - 1 <= decimals
    }

    function format(value) {
        if (isNaN(value))
            return ""
        if (decimals <= 0)
            return String(Math.round(value))
        return value.toFixed(decimals).replace(".", Qt.locale().decimalPoint)
    }

    // Shows the property's value.
    function reset() {
        field.text = format(toNumber(sourceValue))
    }

    // True while the field shows something else than the property's value.
    function edited() {
        return field.text !== format(toNumber(sourceValue))
    }

    // Writes the typed value into the property; false when there is no property or the text is not
    // an acceptable number.
    function write() {
        if (!source || !isAcceptable(field.text))
            return false
        var value = parse(field.text)
        if (decimals <= 0)
            source.m_value = Math.round(value)
        else
            source.m_value = value.toFixed(decimals).replace(".", Qt.locale().decimalPoint)
        return true
    }

    function differsFromSource() {
        var shown = toNumber(sourceValue)
        if (isNaN(shown))
            return true
        var unitOfLast = Math.pow(10, -Math.max(decimals, 0))
        // A little slack against the rounding of binary fractions.
        return Math.abs(parse(field.text) - shown) >= unitOfLast * (1 - 1e-6)
    }

    onSourceValueChanged: {
        if (liveEdit) {
            if (isNaN(parse(field.text)) || differsFromSource())
                reset()
        } else if (!field.activeFocus) {
            reset()
        }
    }
    Component.onCompleted: reset()

    Label {
        text: root.label
        visible: root.label !== ""
        Layout.preferredWidth: root.labelWidth
        elide: Text.ElideRight
    }

    TextField {
        id: field
        objectName: root.objectName !== "" ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        selectByMouse: true
        horizontalAlignment: TextInput.AlignRight
        // Only what can become a number can be typed; range and decimals decide whether it is written.
        validator: RegExpValidator {
            regExp: root.decimals > 0 ? /[+-]?[0-9]*[.,]?[0-9]*/ : /[+-]?[0-9]*/
        }
        color: root.acceptable ? palette.text : "#c62828"
        ToolTip.visible: activeFocus && !root.acceptable
        ToolTip.text: root.decimals > 0
                      ? qsTr("A number from %1 to %2 with at most %3 decimals")
                        .arg(root.format(root.minimum)).arg(root.format(root.maximum)).arg(root.decimals)
                      : qsTr("A whole number from %1 to %2").arg(root.format(root.minimum)).arg(root.format(root.maximum))
        onTextEdited: {
            if (root.liveEdit && root.isAcceptable(text) && root.differsFromSource())
                root.write()
        }
        onAccepted: if (root.acceptable) root.accepted()
        Keys.onEscapePressed: {
            root.reset()
            event.accepted = true
        }
        onActiveFocusChanged: {
            // Another window taking over is no focus loss: the focus comes back with the window.
            if (activeFocus || !Window.active)
                return
            if (root.writeOnFocusLoss && root.edited())
                root.write()
            if (!root.liveEdit || !root.acceptable)
                root.reset()
        }
    }

    Label {
        text: root.unit
        visible: root.unit !== ""
        Layout.preferredWidth: 30
    }
}
