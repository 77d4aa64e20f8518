import QtQuick 2.15

Item {
    objectName: "probePage"
    property int extra: m_number_extra_parts.m_value
    property real spacing: m_spacing.m_value
}
