import QtQuick 2.12
import QtQuick.Controls 2.15
import QtTest 1.2
import "../../../../resources/qml"

// The explore page against stand-ins of the service's property map, the command bridge and the lists:
// what each form sends, how the catalogue is paged, categories, search, download, sign-out and share.
Item {
    id: root
    width: 400
    height: 800

    QtObject { id: loggedIn; property bool m_value: false }
    QtObject { id: lastError; property string m_value: "" }
    QtObject { id: firstName; property string m_value: "" }
    QtObject { id: lastName; property string m_value: "" }
    QtObject { id: profileImage; property string m_value: "" }
    QtObject { id: repairState; property int m_value: 0 }
    QtObject { id: serviceAddress; property string m_value: "" }
    QtObject {
        id: m_model_harbor
        property var nodes: ({ "m_is_logged_in": loggedIn, "m_last_error": lastError, "m_first_name": firstName,
                               "m_last_name": lastName, "m_profile_image": profileImage,
                               "m_repair_state": repairState, "m_service_address": serviceAddress })
        function get(name) { return nodes[name] !== undefined ? nodes[name] : null }
    }
    QtObject {
        id: commands
        property var sent: []
        function invokeCommand(text) { sent = sent.concat([JSON.parse(text)]) }
        function take() { var all = sent; sent = []; return all }
    }
    QtObject { id: context; property var commandManager: commands }

    ListModel { id: catalogue }
    ListModel { id: favorites }
    ListModel { id: uploads }
    ListModel { id: searchResults }
    ListModel {
        id: parts
        ListElement { name: "bracket"; m_id: 7 }
        ListElement { name: "gear"; m_id: 9 }
    }

    ExplorePage {
        id: page
        anchors.fill: parent
        applicationContext: context
        partsModel: parts
        catalogueModel: catalogue
        favoritesModel: favorites
        uploadsModel: uploads
        searchModel: searchResults
    }

    function addModels(list, count) {
        var first = list.count
        for (var i = 0; i < count; ++i)
            list.append({ "m_title": "Model " + (first + i), "m_description": "", "m_favorite": (first + i) % 4 === 0,
                          "m_id": 100 + first + i, "m_preview_url": "", "m_first_name": "Ada",
                          "m_last_name": "Lovelace" })
    }

    TestCase {
        name: "ExplorePage"
        when: windowShown

        property var browser: findChild(page, "exploreBrowser")
        property var grid: findChild(page, "exploreGrid")

        function init() {
            loggedIn.m_value = false
            lastError.m_value = ""
            page.accountForm = 0
            catalogue.clear()
            favorites.clear()
            uploads.clear()
            searchResults.clear()
            browser.category = 0
            browser.clearSearch()
            wait(0)
            commands.take()
        }

        function signIn() {
            firstName.m_value = "Ada"
            lastName.m_value = "Lovelace"
            loggedIn.m_value = true
            tryVerify(function() { return commands.sent.length > 0 })
            return commands.take()
        }

        function enter(objectName, text) {
            var field = findChild(page, objectName)
            verify(field, objectName)
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            return field
        }

        function click(objectName) {
            var item = findChild(page, objectName)
            verify(item, objectName)
            verify(item.visible && item.enabled, objectName + " clickable")
            mouseClick(item)
        }

        function test_signedOutShowsTheSignInForm() {
            verify(findChild(page, "exploreSignIn").visible)
            verify(!browser.visible)
            var img = grabImage(page)
            img.save("explore-page-signed-out.png")
            var button = findChild(page, "signInButton")
            var p = button.mapToItem(page, 4, button.height / 2)
            verify(!Qt.colorEqual(img.pixel(p.x, p.y), img.pixel(2, 2)), "the sign-in button stands out")
        }

        function test_signInSendsTheNameAndPasswordAndForgetsThePassword() {
            var password = findChild(page, "signInPassword")
            enter("signInUser", "ada@example.com")
            verify(!findChild(page, "signInButton").enabled)
            password.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(commands.take().length, 0, "nothing goes out without a password")
            password.text = "s3cret"
            keyClick(Qt.Key_Return)
            compare(commands.take(), [{ "name": "LogIn", "parameters": { "userName": "ada@example.com",
                                                                         "password": "s3cret" } }])
            compare(password.text, "")
        }

        function test_joinSendsAllFourFields() {
            click("joinLink")
            verify(findChild(page, "exploreJoin").visible)
            findChild(page, "joinFirstName").text = "Ada"
            findChild(page, "joinLastName").text = "Lovelace"
            findChild(page, "joinEmail").text = "ada@example.com"
            verify(!findChild(page, "joinButton").enabled)
            findChild(page, "joinPassword").text = "pw"
            click("joinButton")
            compare(commands.take(), [{ "name": "Join", "parameters": { "email": "ada@example.com", "password": "pw",
                                                                        "firstName": "Ada", "lastName": "Lovelace" } }])
            click("joinBack")
            verify(findChild(page, "exploreSignIn").visible)
        }

        function test_forgottenPasswordSendsTheAddress() {
            click("passwordLink")
            verify(findChild(page, "explorePassword").visible)
            verify(!findChild(page, "passwordSent").visible)
            findChild(page, "passwordEmail").text = "  ada@example.com "
            click("passwordButton")
            compare(commands.take(), [{ "name": "ForgotPassword", "parameters": { "email": "ada@example.com" } }])
            verify(findChild(page, "passwordSent").visible)
            click("passwordBack")
            verify(findChild(page, "exploreSignIn").visible)
        }

        function test_serviceErrorShowsOnTheForm() {
            var error = findChild(findChild(page, "exploreSignIn"), "exploreError")
            verify(!error.visible)
            lastError.m_value = "The user name or password is incorrect."
            verify(error.visible)
            compare(error.text, "The user name or password is incorrect.")
        }

        function numbersAsked() {
            return commands.take().map(function(c) { return c.parameters.number })
        }

        function test_catalogueIsPagedByRowsOfTiles() {
            compare(signIn(), [{ "name": "GetModels", "parameters": { "category": "ALL", "number": 15, "sortBy": 0 } }])
            compare(browser.columns, 3)
            var steps = [
                { what: "five rows answered fill the view", act: function() { addModels(catalogue, 15) }, asked: [] },
                { what: "near the end: one more row", act: function() { grid.positionViewAtEnd() }, asked: [3] },
                { what: "no second request before the answer",
                  act: function() { grid.contentY -= 20; grid.positionViewAtEnd() }, asked: [] },
                { what: "answered while still near the end: the next row",
                  act: function() { addModels(catalogue, 3) }, asked: [3] },
                { what: "a short answer ends the catalogue", act: function() { addModels(catalogue, 1) }, asked: [] },
                { what: "nothing after the end", act: function() { grid.contentY -= 20; grid.positionViewAtEnd() },
                  asked: [] }
            ]
            for (var i = 0; i < steps.length; ++i) {
                steps[i].act()
                wait(50)
                compare(numbersAsked(), steps[i].asked, steps[i].what)
            }
            compare(grid.count, 19)

            // Emptied (as on a new sign-in), the page starts again from five rows.
            catalogue.clear()
            tryVerify(function() { return commands.sent.length > 0 })
            compare(commands.take(), [{ "name": "GetModels", "parameters": { "category": "ALL", "number": 15, "sortBy": 0 } }])
        }

        function test_failedRequestMayBeAskedAgain() {
            signIn()
            addModels(catalogue, 15)
            tryCompare(grid, "count", 15)
            grid.positionViewAtEnd()
            wait(50)
            compare(numbersAsked(), [3])
            lastError.m_value = "The service did not answer."
            grid.positionViewAtBeginning()
            grid.positionViewAtEnd()
            wait(50)
            compare(numbersAsked(), [3])
        }

        function test_categoriesAskForTheirListAndShowIt() {
            signIn()
            var cases = [
                { tab: "categoryFavorites", sent: [{ "name": "GetModels", "parameters": { "category": "FAVORITE" } }],
                  model: favorites },
                { tab: "categoryUploads", sent: [{ "name": "GetModels", "parameters": { "category": "UPLOADS" } }],
                  model: uploads },
                { tab: "categoryAll", sent: [], model: catalogue }
            ]
            for (var i = 0; i < cases.length; ++i) {
                click(cases[i].tab)
                compare(commands.take(), cases[i].sent, cases[i].tab)
                compare(grid.model, cases[i].model, cases[i].tab)
            }
        }

        function test_searchWithinTheChosenCategory() {
            signIn()
            var cases = [
                { tab: "categoryAll", text: "gear", category: "ALL" },
                { tab: "categoryFavorites", text: " bracket ", category: "FAVORITE" },
                { tab: "categoryUploads", text: "vase", category: "UPLOADS" }
            ]
            for (var i = 0; i < cases.length; ++i) {
                click(cases[i].tab)
                commands.take()
                enter("searchField", cases[i].text)
                keyClick(Qt.Key_Return)
                compare(commands.take(), [{ "name": "Search", "parameters": { "searchString": cases[i].text.trim(),
                                                                             "category": cases[i].category } }])
                compare(grid.model, searchResults)
                click("searchClear")
                verify(grid.model !== searchResults)
            }
            enter("searchField", "   ")
            keyClick(Qt.Key_Return)
            compare(commands.take().length, 0, "a blank search sends nothing")
        }

        function test_downloadAsksForTheTilesModel() {
            signIn()
            addModels(catalogue, 2)
            tryCompare(grid, "count", 2)
            wait(50)
            commands.take()
            var tile = grid.itemAtIndex(1)
            verify(tile)
            mouseClick(findChild(tile, "tileDownload"))
            compare(commands.take(), [{ "name": "DownloadModel", "parameters": { "modelID": 101 } }])
        }

        function test_signOutWritesTheFlag() {
            signIn()
            compare(findChild(page, "exploreUserName").text, "Ada Lovelace")
            click("signOutButton")
            compare(loggedIn.m_value, false)
            verify(findChild(page, "exploreSignIn").visible)
        }

        function test_avatarComesFromTheServiceAddress_data() {
            return [
                { tag: "path on the service's host", address: "http://127.0.0.1:8080/", image: "/a/u1.png",
                  url: "http://127.0.0.1:8080/a/u1.png" },
                { tag: "no picture", address: "https://models.example/", image: "", url: "" },
                { tag: "no address", address: "", image: "/a/u1.png", url: "" }
            ]
        }

        function test_avatarComesFromTheServiceAddress(data) {
            serviceAddress.m_value = data.address
            profileImage.m_value = data.image
            compare(browser.avatarUrl, data.url)
        }

        function test_shareOpensTheDialogForTheChosenPart() {
            signIn()
            var share = page.shareDialog
            findChild(page, "sharePartChoice").currentIndex = 1
            click("shareButton")
            tryCompare(share, "opened", true)
            compare(share.partId, 9)
            compare(share.partName, "gear")
            mouseClick(findChild(share.contentItem, "shareUpload"))
            var sent = commands.take()
            compare(sent.length, 1)
            compare(sent[0].name, "UploadModel")
            compare(sent[0].parameters.id, 9)
            compare(sent[0].parameters.name, "gear")
            share.close()
            tryCompare(share, "visible", false)
        }

        function test_repairSendsTheRepairCommand() {
            signIn()
            click("shareButton")
            tryCompare(page.shareDialog, "opened", true)
            mouseClick(findChild(page.shareDialog.contentItem, "shareRepair"))
            var sent = commands.take()
            compare(sent.length, 1)
            compare(sent[0].name, "RepairModel")
            page.shareDialog.close()
            tryCompare(page.shareDialog, "visible", false)
        }

        // A tile shows its model: title, author, favourite mark, preview address and what it downloads.
        function test_tilesShowTheirModel() {
            signIn()
            catalogue.append({ "m_title": "Gear", "m_description": "A spur gear", "m_favorite": true, "m_id": 42,
                               "m_preview_url": "https://models.example/p/42.png", "m_first_name": "Ada",
                               "m_last_name": "Lovelace" })
            tryCompare(grid, "count", 1)
            tryVerify(function() { return grid.itemAtIndex(0) !== null })
            var tile = grid.itemAtIndex(0)
            compare(tile.title, "Gear")
            compare(tile.description, "A spur gear")
            compare(tile.authorFirstName, "Ada")
            compare(tile.authorLastName, "Lovelace")
            compare(tile.previewUrl, "https://models.example/p/42.png")
            compare(tile.modelId, 42)
            verify(findChild(tile, "tileFavorite").visible)
            catalogue.setProperty(0, "m_favorite", false)
            verify(!findChild(tile, "tileFavorite").visible)
            verify(shownText(tile, "Gear"), "the title shows")
            verify(shownText(tile, "Ada Lovelace"), "the author shows")
            // A preview is loaded only from a web address.
            compare(tile.previewSource, "https://models.example/p/42.png")
            catalogue.setProperty(0, "m_preview_url", "file:///etc/passwd")
            compare(tile.previewSource, "")
        }

        // A visible text item under `item` that shows exactly `text`.
        function shownText(item, text) {
            if (item.visible && item.text === text)
                return true
            for (var i = 0; i < item.children.length; ++i)
                if (shownText(item.children[i], text))
                    return true
            return false
        }

        // Passwords are never shown; errors show in the warning colour, on the forms and signed in alike.
        function test_passwordsHiddenAndErrorsInTheWarningColour() {
            compare(findChild(page, "signInPassword").echoMode, TextInput.Password)
            compare(findChild(page, "joinPassword").echoMode, TextInput.Password)
            lastError.m_value = "The service did not answer."
            var formError = findChild(findChild(page, "exploreSignIn"), "exploreError")
            verify(Qt.colorEqual(formError.color, "#c62828"))
            signIn()
            var error = findChild(browser, "exploreError")
            lastError.m_value = "The catalogue could not be read."
            verify(error.visible)
            compare(error.text, "The catalogue could not be read.")
        }

        // The join form empties its password once sent, and Enter in it sends; the new-password form
        // sends nothing without an address, Enter sends, and a new address takes back the word that one went.
        function test_joinAndNewPasswordForms() {
            click("joinLink")
            // Every field is needed.
            findChild(page, "joinFirstName").text = ""
            findChild(page, "joinLastName").text = ""
            findChild(page, "joinEmail").text = "ada@example.com"
            findChild(page, "joinPassword").text = "pw"
            verify(!findChild(page, "joinButton").enabled)
            findChild(page, "joinFirstName").text = "Ada"
            verify(!findChild(page, "joinButton").enabled)
            findChild(page, "joinLastName").text = "Lovelace"
            enter("joinPassword", "pw")
            keyClick(Qt.Key_Return)
            compare(commands.take().length, 1)
            compare(findChild(page, "joinPassword").text, "")
            click("joinBack")

            click("passwordLink")
            findChild(page, "passwordEmail").text = ""
            verify(!findChild(page, "passwordButton").enabled)
            enter("passwordEmail", "ada@example.com")
            keyClick(Qt.Key_Return)
            compare(commands.take(), [{ "name": "ForgotPassword", "parameters": { "email": "ada@example.com" } }])
            verify(findChild(page, "passwordSent").visible)
            keyClick("x")
            verify(!findChild(page, "passwordSent").visible)
            click("passwordBack")
        }

        // The sign-in sends the user name without the spaces around it.
        function test_signInTrimsTheUserName() {
            findChild(page, "signInUser").text = "  ada@example.com "
            findChild(page, "signInPassword").text = "pw"
            click("signInButton")
            compare(commands.take(), [{ "name": "LogIn", "parameters": { "userName": "ada@example.com",
                                                                         "password": "pw" } }])
        }

        // Choosing a category, or Clear, ends the search and empties its field; Clear shows only while
        // searching.
        function test_aCategoryOrClearEndsTheSearch() {
            signIn()
            verify(!findChild(page, "searchClear").visible)
            enter("searchField", "gear")
            keyClick(Qt.Key_Return)
            verify(findChild(page, "searchClear").visible)
            click("categoryFavorites")
            verify(!browser.searching)
            compare(findChild(page, "searchField").text, "")
            enter("searchField", "gear")
            keyClick(Qt.Key_Return)
            click("searchClear")
            compare(findChild(page, "searchField").text, "")
        }

        function test_signedInScreenshot() {
            signIn()
            addModels(catalogue, 15)
            tryCompare(grid, "count", 15)
            wait(100)
            var img = grabImage(page)
            img.save("explore-page-signed-in.png")
            var first = grid.itemAtIndex(0)
            var p = first.mapToItem(page, first.width / 2, 40)
            var tileColour = img.pixel(p.x, p.y)
            verify(!Qt.colorEqual(tileColour, img.pixel(2, 2)), "the tile's picture stands out from the page")
            var q = grid.itemAtIndex(4).mapToItem(page, 60, 40)
            verify(!Qt.colorEqual(img.pixel(q.x, q.y), tileColour), "tiles differ in colour")
        }
    }
}
