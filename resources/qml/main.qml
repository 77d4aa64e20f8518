import QtQuick 2.12
import QtQuick.Window 2.12
import trevalis.core 1.0
import trevalis.rendering 1.0
import trevalis.viewmodels 1.0

// The main window: the part list beside the 3-D view.
Window {
    id: mainWindow
    objectName: "mainWindow"
    title: "TrevBuilder"
    width: 1280
    height: 800

    property ApplicationContext _applicationContext
    property PartsDatabaseVM _partsDB
    property OperationsVM _operationsVM
    property CloudDatabaseVM _allCloudDB
    property CloudDatabaseVM _favCloudDB
    property CloudDatabaseVM _uploadsCloudDB
    property CloudDatabaseVM _searchCloudDB

    Row {
        anchors.fill: parent

        ListView {
            id: partList
            objectName: "partList"
            width: 320
            height: parent.height
            model: mainWindow._partsDB
            delegate: Text {
                text: model.name !== undefined ? model.name : ""
                padding: 6
            }
        }

        // The 3-D view takes the rest of the window.
        View3D {
            objectName: "view3D"
            width: parent.width - partList.width
            height: parent.height
            applicationContext: mainWindow._applicationContext
        }
    }
}
