import QtQuick 2.15

Item {
    objectName: "duplicatePage"
    property bool seen: typeof m_number_extra_parts !== "undefined" && typeof m_spacing !== "undefined"
                        && typeof m_along_options !== "undefined" && typeof m_action_apply !== "undefined"
}
