import QtQuick 2.12

// A page of the operations pane, as small as one can be.
Item {
    objectName: "fixturePage"
    width: 100
    height: 50
}
