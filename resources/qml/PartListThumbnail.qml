import QtQuick 2.12
import trevalis.scene 1.0

// The picture of one part, as the scene renders it; kept in a file of its own so that the window still loads
// where the scene's types are not registered.
PartThumbnail {
    property int partId: -1
    property var applicationContext: null
    m_application_context: applicationContext
    m_part_id: partId
}
