import QtQuick 2.12
import QtQuick.Controls 2.15

// A message of the online model service in the warning colour; takes no room while empty.
Label {
    objectName: "exploreError"
    color: "#c62828"
    wrapMode: Text.Wrap
    visible: text !== ""
}
