// Stand-ins of the published property tree for the view tests: values notify like the real nodes
// (m_value with its change signal), maps answer get(name), lists hold m_list, actions count Invoke().
.pragma library

function value(parent, v) {
    var node = Qt.createQmlObject("import QtQuick 2.12; QtObject { property var m_value }", parent)
    node.m_value = v
    return node
}

function option(parent, texts, selected) {
    var node = Qt.createQmlObject("import QtQuick 2.12; QtObject { property var m_list: []; property int m_selected_index: -1 }",
                                  parent)
    node.m_list = texts
    node.m_selected_index = selected
    return node
}

function action(log, name) {
    return { invoked: 0, Invoke: function() { this.invoked += 1; if (log) log.push(name) } }
}

function map(entries) {
    return { entries: entries, get: function(name) { return entries.hasOwnProperty(name) ? entries[name] : null } }
}

function list(items) {
    return { m_list: items }
}
