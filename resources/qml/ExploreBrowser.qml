import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12

// The signed-in side of the explore page: the user, the three categories (catalogue, favourites, own
// uploads), a search within the chosen category, the models as tiles, and the way to share a part.
//
// The catalogue comes page by page. The first request asks for five rows of tiles as soon as the page
// shows while the catalogue is empty; each time the view comes within a row of its end it asks for one
// row more. The number of tiles per row used for these requests stays fixed until the catalogue is
// emptied again, so that every request starts at a page boundary of the service. A new request waits
// until the previous one was answered; a short answer means the catalogue has no more.
Item {
    id: browser

    property var catalogueModel: null
    property var favoritesModel: null
    property var uploadsModel: null
    property var searchModel: null
    property var partsModel: null
    property string userName: ""
    property string avatarUrl: ""
    property string errorText: ""

    // Parameters of the "GetModels" command.
    signal modelsRequested(var parameters)
    signal searchRequested(string text, string category)
    signal downloadRequested(var modelId)
    signal signOutRequested()
    signal shareRequested(var partId, string partName)

    readonly property var categoryNames: ["ALL", "FAVORITE", "UPLOADS"]
    readonly property int pageRows: 5
    readonly property int tileWidth: 124
    readonly property int tileHeight: 176
    readonly property int columns: Math.max(1, Math.floor(grid.width / tileWidth))

    // 0 catalogue, 1 favourites, 2 uploads.
    property int category: 0
    property bool searching: false

    // Tiles per row of the catalogue requests (0: none sent since the catalogue was last empty).
    property int pageColumns: 0
    // The catalogue's size once the last request is answered.
    property int expectedRows: 0

    readonly property var shownModel: searching ? searchModel
                                                : [catalogueModel, favoritesModel, uploadsModel][category]

    function _rows(model) {
        return model ? model.rowCount() : 0
    }

    // Whether a catalogue request is still unanswered (or the last answer was short).
    function _waiting() {
        return _rows(catalogueModel) < expectedRows
    }

    function requestFirstPage() {
        if (!visible || !catalogueModel || grid.width <= 0 || _rows(catalogueModel) > 0 || _waiting())
            return
        pageColumns = columns
        _requestCatalogue(pageRows * pageColumns)
    }

    function requestNextRow() {
        if (!catalogueModel || pageColumns === 0 || _waiting())
            return
        _requestCatalogue(pageColumns)
    }

    // Forgets the requests sent so far (a new sign-in starts from an empty catalogue).
    function resetPaging() {
        pageColumns = 0
        expectedRows = 0
        Qt.callLater(requestFirstPage)
    }

    function _requestCatalogue(number) {
        expectedRows = _rows(catalogueModel) + number
        modelsRequested({ "category": "ALL", "number": number, "sortBy": 0 })
    }

    function _checkNearEnd() {
        if (!visible || category !== 0 || searching || grid.count === 0)
            return
        if (grid.contentY - grid.originY + grid.height >= grid.contentHeight - tileHeight)
            requestNextRow()
    }

    function _catalogueEmptied() {
        if (_rows(catalogueModel) === 0)
            resetPaging()
    }

    function chooseCategory(index) {
        clearSearch()
        category = index
        if (index === 1 || index === 2)
            modelsRequested({ "category": categoryNames[index] })
    }

    function search(text) {
        var trimmed = text.trim()
        if (trimmed === "") {
            clearSearch()
            return
        }
        searching = true
        searchRequested(trimmed, categoryNames[category])
    }

    function clearSearch() {
        searching = false
        searchField.text = ""
    }

    onVisibleChanged: Qt.callLater(requestFirstPage)
    onCatalogueModelChanged: Qt.callLater(requestFirstPage)
    // A failed request may never be answered: let the next scroll ask again.
    onErrorTextChanged: expectedRows = _rows(catalogueModel)
    Component.onCompleted: Qt.callLater(requestFirstPage)

    Connections {
        target: browser.catalogueModel
        ignoreUnknownSignals: true
        function onRowsRemoved() { browser._catalogueEmptied() }
        function onModelReset() { browser._catalogueEmptied() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: "#5c7cfa"
                    visible: avatar.status !== Image.Ready
                    Label {
                        anchors.centerIn: parent
                        color: "#ffffff"
                        font.bold: true
                        text: browser.userName.split(" ").map(function(word) { return word.charAt(0) })
                                                 .join("").substring(0, 2).toUpperCase()
                    }
                }
                Image {
                    id: avatar
                    anchors.fill: parent
                    source: /^https?:\/\//i.test(browser.avatarUrl) ? browser.avatarUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            Label {
                objectName: "exploreUserName"
                Layout.fillWidth: true
                text: browser.userName
                font.bold: true
                elide: Text.ElideRight
            }
            Button {
                objectName: "signOutButton"
                text: qsTr("Sign out")
                onClicked: browser.signOutRequested()
            }
        }

        TabBar {
            id: categories
            Layout.fillWidth: true
            currentIndex: browser.category
            TabButton { objectName: "categoryAll"; text: qsTr("All"); onClicked: browser.chooseCategory(0) }
            TabButton { objectName: "categoryFavorites"; text: qsTr("Favourites"); onClicked: browser.chooseCategory(1) }
            TabButton { objectName: "categoryUploads"; text: qsTr("My uploads"); onClicked: browser.chooseCategory(2) }
        }

        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: qsTr("Search models")
                onAccepted: browser.search(text)
            }
            Button {
                objectName: "searchClear"
                text: qsTr("Clear")
                visible: browser.searching
                onClicked: browser.clearSearch()
            }
        }

        GridView {
            id: grid
            objectName: "exploreGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: Math.floor(width / browser.columns)
            cellHeight: browser.tileHeight
            model: browser.shownModel
            ScrollBar.vertical: ScrollBar {}
            delegate: ExploreTile {
                width: grid.cellWidth
                height: grid.cellHeight
                title: model.m_title !== undefined ? model.m_title : ""
                description: model.m_description !== undefined ? model.m_description : ""
                previewUrl: model.m_preview_url !== undefined ? model.m_preview_url : ""
                authorFirstName: model.m_first_name !== undefined ? model.m_first_name : ""
                authorLastName: model.m_last_name !== undefined ? model.m_last_name : ""
                favorite: model.m_favorite === true
                modelId: model.m_id !== undefined ? model.m_id : 0
                onDownloadRequested: browser.downloadRequested(modelId)
            }
            onContentYChanged: browser._checkNearEnd()
            onCountChanged: Qt.callLater(browser._checkNearEnd)
            onWidthChanged: Qt.callLater(browser.requestFirstPage)

            Label {
                anchors.centerIn: parent
                visible: grid.count === 0
                color: "#808080"
                text: browser.searching ? qsTr("No models found") : qsTr("No models to show")
            }
        }

        ExploreErrorText {
            Layout.fillWidth: true
            text: browser.errorText
        }

        RowLayout {
            Layout.fillWidth: true
            ComboBox {
                id: partsBox
                objectName: "sharePartChoice"
                Layout.fillWidth: true
                model: browser.partsModel
                textRole: "name"
                valueRole: "m_id"
            }
            Button {
                objectName: "shareButton"
                text: qsTr("Share…")
                enabled: partsBox.count > 0 && partsBox.currentIndex >= 0
                onClicked: browser.shareRequested(partsBox.currentValue, partsBox.currentText)
            }
        }
    }
}
