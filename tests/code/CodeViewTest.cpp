/*
 * Exercises CodeView, the text view that edits a File, against a style sheet written into a
 * temporary folder. The fixture routes File undo registration to its own InspectUndoManager,
 * builds a File tree over the folder and shows its first child with the caret at the end. Tests
 * drive the view with synthetic keys, drag events and clipboard data. They then check the File's
 * content, the undo history, the bytes on disk and the notifications posted on the default
 * NotificationCenter, which postedBy collects by name. Alerts are answered by a responder instead
 * of a dialog, and endTurn spins the event loop so an open undo group closes.
 */
#include "TestPrinters.h"
#include "TestUtil.h"

#include "code/CSSSyntax.h"
#include "code/CodeView.h"
#include "foundation/InspectUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "toolkit/DragPayload.h"
#include "workspace/File.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A style sheet of a project on disk, shown in a code view, with an undo
// manager of its own standing in for the application's.
class CodeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The provider captures this fixture, so TearDown clears it before the undo manager it
        // returns is destroyed.
        File::setUndoManagerProvider([this] { return &undo; });
        // The sheet is written before the File tree is built, so the tree finds it as the folder's
        // first child; a failed ASSERT here ends SetUp and the test body is skipped.
        ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/a.css")), "a { top: 0; }"));
        root = std::make_unique<File>(dir.filePath(QStringLiteral("site")), true, nullptr);
        // value(0) yields null when the folder has no children, which the next check catches; file
        // points into root's tree.
        file = root->children().value(0);
        ASSERT_TRUE(file);
        // Opened a while ago: what is typed now is an edit.
        file->setOpenDate(file->openDate().addSecs(-10));
        show(file);
    }

    void TearDown() override
    {
        // Clears any responder a test installed directly, so no later test gets its answers.
        Alert::setResponder({});
        File::setUndoManagerProvider({});
    }

    // The file in the view, the caret at the end, as the file viewer does.
    void show(File *shown)
    {
        view.setFile(shown);
        view.setString(shown->currentContent());
        // With the caret at the end, typed keys append: "ab" after "a { top: 0; }" gives "a { top:
        // 0; }ab".
        view.moveCursor(QTextCursor::End);
        // A real size gives the viewport a layout, so pointOf can map character positions to
        // points for drops.
        view.resize(400, 300);
    }

    // Answers like the project controller: a code view's edit stamps its file.
    void stampCodeViewEdits()
    {
        // Only posts from this view, with the fixture's owner as observer; each one marks the
        // File's last change as the code view's.
        NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("refreshFileContent"), &view,
                                                        [this](const Notification &) {
                                                            file->setLastContentChangeReason(File::CodeViewChange);
                                                        });
    }

    // Lets the event loop end its turn, which closes the open undo group.
    static void endTurn() { TestUtil::spin(5); }

    QStringList postedBy(const std::function<void()> &action, const QStringList &names)
    {
        // Names are kept in the order posted, so tests can compare whole sequences, as the Ctrl+S
        // test does.
        QStringList posted;
        QObject listener;
        for (const QString &name : names) {
            NotificationCenter::defaultCenter().addObserver(&listener, name, nullptr,
                                                            [&posted](const Notification &n) { posted << n.name; });
        }
        action();
        return posted;
    }

    QStringList alertsDuring(const std::function<void()> &action)
    {
        QStringList alerts;
        // Each alert is recorded as its message and informative text joined by '|', and answered
        // with its first button.
        Alert::setResponder([&alerts](const Alert &alert) {
            alerts << alert.messageText() + QLatin1Char('|') + alert.informativeText();
            return int(Alert::FirstButtonReturn);
        });
        action();
        Alert::setResponder({});
        return alerts;
    }

    // The point of a character of the view, as a drag over it would give it.
    QPoint pointOf(int position)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        // cursorRect is in viewport coordinates, the same space the drag events below are sent to.
        return view.cursorRect(cursor).center();
    }

    // A drag that enters the view, moves to the character and drops there.
    void drop(QMimeData *mime, int position)
    {
        const QPoint point = pointOf(position);
        QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
        // The move places the caret under the pointer; this check confirms the view tracked the
        // drag before anything is dropped.
        EXPECT_EQ(view.textCursor().position(), position);
        QDropEvent event(QPointF(point), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // Members are destroyed in reverse order: the view first, then the observer owner, the File
    // tree, the temporary folder and the undo manager last.
    InspectUndoManager undo;
    QTemporaryDir dir;
    std::unique_ptr<File> root;
    File *file = nullptr;
    QObject owner;
    CodeView view;
};

} // namespace

TEST_F(CodeViewTest, TypingStoresTheWholeTextUnderTypeWithOneRefreshPerKeyAndOneStepPerRun)
{
    stampCodeViewEdits();
    const QStringList posted = postedBy([this] { QTest::keyClicks(&view, QStringLiteral("ab")); },
                                        {QStringLiteral("refreshFileContent")});
    // One post per key: "ab" is two keyClicks, so two refreshes.
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }ab"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("type"));
    endTurn();
    // A key in a later turn, after the first undo group closed.
    QTest::keyClicks(&view, QStringLiteral("c"));
    endTurn();
    EXPECT_TRUE(file->isModified());

    // Undo comes back through the File's "reloadContent": file and view alike.
    const QStringList reloads = postedBy([this] { undo.undo(); }, {QStringLiteral("reloadContent")});
    EXPECT_FALSE(reloads.isEmpty());
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("a { top: 0; }"));
    // One undo took back "a", "b" and "c" together: the whole run was a single step.
    EXPECT_FALSE(undo.canUndo());
    // Back at the text read from disk, the File counts as unmodified.
    EXPECT_FALSE(file->isModified());
    undo.redo();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("a { top: 0; }abc"));
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }abc"));
}

TEST_F(CodeViewTest, ReloadsAndColouringNeverReachTheFileOrTheUndoManager)
{
    CSSSyntax colorer;
    view.setTextStorageDelegate(&colorer);
    // Colouring finishes asynchronously; the spy lets the test wait for its signal.
    QSignalSpy colored(&colorer, &SyntaxColoring::colored);
    const QStringList posted = postedBy(
        [&] {
            // Setting the view's text directly is display, not an edit: the File keeps its own
            // text and no undo step is made.
            view.setString(QStringLiteral("b { left: 1px; }"));
            colorer.doColor(&view);
            ASSERT_TRUE(TestUtil::waitUntil([&] { return colored.size() == 1; }));
            view.reloadContent();
            endTurn();
        },
        {QStringLiteral("refreshFileContent"), QStringLiteral("fileContentChanged")});
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }"));
    // The colours are the lines' display formats.
    EXPECT_FALSE(view.document()->firstBlock().layout()->formats().isEmpty());
}

TEST_F(CodeViewTest, AnEditChangesTheFileOnlyWhereItWasMade)
{
    // Windows line ends, an old Mac one and non-breaking spaces: the view
    // shows them as plain line breaks and spaces, the file keeps them.
    const QString text = QStringLiteral("a {\r\n  top:\u00a00;\r\n}\rb {}\n");
    file->setContent(text);
    undo.removeAllActions();
    // Shown anew so the view takes the new text and puts the caret at its end.
    show(file);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(11); // after "top:" and its non-breaking space
    view.setTextCursor(cursor);
    // In the view "\r\n" is one character, so view position 11 is file index 12: the "1" goes in
    // before "0", and the non-breaking space stays.
    QTest::keyClicks(&view, QStringLiteral("1"));
    EXPECT_EQ(file->content(), QStringLiteral("a {\r\n  top:\u00a010;\r\n}\rb {}\n"));
    // A new line takes the file's first line end.
    QTest::keyClick(&view, Qt::Key_Return);
    // Return lands between "1" and "0" and inserts "\r\n", the file's first line end, not the "\r"
    // or "\n" found later.
    EXPECT_EQ(file->content(), QStringLiteral("a {\r\n  top:\u00a01\r\n0;\r\n}\rb {}\n"));
    // Deleting a line end deletes both of its characters.
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_End);
    // After Backspace took out the typed "\r\n", End goes to the end of the "top" line and Delete
    // removes its "\r\n", so "}" follows directly; the old Mac "\r" stays.
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(file->content(), QStringLiteral("a {\r\n  top:\u00a010;}\rb {}\n"));
    EXPECT_EQ(view.string(), file->content());
}

// Each side edits its own text in place: a key on a long text copies
// neither, and a File changed behind the view's back still takes the view's
// whole text, as before (#98).
TEST_F(CodeViewTest, KeysEditTheTextOfViewAndFileInPlace)
{
    stampCodeViewEdits();
    // Gives the address of the File text's buffer; Qt strings share buffers, so the same address
    // after a key means the key edited that buffer in place.
    const auto fileData = [this] { return file->content().value_or(QString()).constData(); };
    QTest::keyClicks(&view, QStringLiteral("ab"));
    const QChar *viewText = view.string().constData();
    const QChar *fileText = fileData();
    // View and File keep separate buffers.
    EXPECT_NE(viewText, fileText);
    QTest::keyClicks(&view, QStringLiteral("cd"));
    // Two more keys leave both addresses as they were: each side changed its own buffer in place.
    EXPECT_EQ(view.string().constData(), viewText);
    EXPECT_EQ(fileData(), fileText);
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }abc"));
    EXPECT_EQ(view.string().constData(), viewText);
    endTurn();
    EXPECT_TRUE(file->isModified());
    undo.undo();
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("a { top: 0; }"));
    QTest::keyClicks(&view, QStringLiteral("x"));
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }x"));

    // Changed elsewhere with the view's stamp, the File tells the view
    // nothing: the view's next key makes its whole text the File's.
    file->setContent(QStringLiteral("b {}"));
    QTest::keyClicks(&view, QStringLiteral("y"));
    // The File's "b {}" is gone: the view's next key wrote its whole text, "x" plus the new "y",
    // over it.
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }xy"));
    EXPECT_EQ(view.string(), file->content());
}

TEST_F(CodeViewTest, AReloadMovesTheCaretByTheChangeInLength)
{
    file->setContent(QStringLiteral("0123456789"));
    show(file);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(6);
    view.setTextCursor(cursor);
    // Two characters go in before the caret: 6 + (12 - 10) = 8, still before "6"; the view follows
    // the File without show() being called again.
    file->setContent(QStringLiteral("xx0123456789"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("xx0123456789"));
    EXPECT_EQ(view.textCursor().position(), 8);
    // Shortened by more than the caret's offset: the start.
    file->setContent(QStringLiteral("9"));
    // 8 + (1 - 12) = -3 is below zero, so the caret goes to the start.
    EXPECT_EQ(view.textCursor().position(), 0);
    // At or past the end of the new text: the end.
    view.moveCursor(QTextCursor::End);
    file->setContent(QStringLiteral("98"));
    // The caret was at 1, the end of "9"; 1 + (2 - 1) = 2 is also the new end.
    EXPECT_EQ(view.textCursor().position(), 2);
    EXPECT_FALSE(view.textCursor().hasSelection());
    // A change after the caret leaves it where it is.
    file->setContent(QStringLiteral("0123456789"));
    cursor = view.textCursor();
    cursor.setPosition(3);
    view.setTextCursor(cursor);
    file->setContent(QStringLiteral("0123456xx789"));
    // The change lies after the caret, so it stays at 3 rather than moving by the length change of
    // 2.
    EXPECT_EQ(view.textCursor().position(), 3);
}

TEST_F(CodeViewTest, CtrlSWritesTheBytesAndWithShiftAlsoRefreshesThePreview)
{
    QTest::keyClicks(&view, QStringLiteral(" b{}"));
    QStringList posted = postedBy([this] { QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier); },
                                  {QStringLiteral("fileSavedByCommandS"), QStringLiteral("saveAndRefresh")});
    // Plain Ctrl+S posts only the save notice, not a preview refresh.
    EXPECT_EQ(posted, QStringList{QStringLiteral("fileSavedByCommandS")});
    EXPECT_EQ(TestUtil::readFile(file->path()), QByteArray("a { top: 0; } b{}"));
    EXPECT_FALSE(file->isModified());

    QTest::keyClicks(&view, QStringLiteral("!"));
    posted = postedBy([this] { QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
                      {QStringLiteral("fileSavedByCommandS"), QStringLiteral("saveAndRefresh")});
    // With Shift both are posted, the save notice first.
    EXPECT_EQ(posted, (QStringList{QStringLiteral("fileSavedByCommandS"), QStringLiteral("saveAndRefresh")}));
    EXPECT_EQ(TestUtil::readFile(file->path()), QByteArray("a { top: 0; } b{}!"));
}

TEST_F(CodeViewTest, ASaveIntoAFolderReplacedByAPlainFileAlertsWithTheReasonAndStaysModified)
{
    QTest::keyClicks(&view, QStringLiteral(" x"));
    const QString site = dir.filePath(QStringLiteral("site"));
    // The project folder becomes a plain file of the same name, so writing site/a.css cannot
    // succeed.
    ASSERT_TRUE(QDir(site).removeRecursively());
    ASSERT_TRUE(TestUtil::writeFile(site, "not a folder"));
    QStringList posted;
    const QStringList alerts = alertsDuring([&] {
        posted = postedBy([this] { EXPECT_FALSE(view.save()); },
                          {QStringLiteral("fileSavedByCommandS"), QStringLiteral("saveAndRefresh")});
    });
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    // The one alert names the file and carries the same error text the File keeps as its last save
    // error.
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("a.css")));
    EXPECT_FALSE(file->lastSaveError().isEmpty());
    EXPECT_TRUE(alerts.first().contains(file->lastSaveError()));
    EXPECT_TRUE(file->isModified());
    EXPECT_EQ(view.toPlainText(), QStringLiteral("a { top: 0; } x"));
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; } x"));
    EXPECT_EQ(TestUtil::readFile(site), QByteArray("not a folder"));
}

TEST_F(CodeViewTest, ADocumentOfThePreviewsFramesIsNeitherSavedNorRefreshed)
{
    file->setIsWebframeFile(true);
    QTest::keyClicks(&view, QStringLiteral(" y"));
    const QStringList posted = postedBy(
        [this] {
            // Both save paths return false for a frame document and post nothing.
            EXPECT_FALSE(view.doSaveAndRefresh());
            EXPECT_FALSE(view.saveCurrentFile());
        },
        {QStringLiteral("saveAndRefresh"), QStringLiteral("fileSavedByCommandS")});
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(TestUtil::readFile(file->path()), QByteArray("a { top: 0; }"));
}

TEST_F(CodeViewTest, DroppedElementNamesAndSnippetsLandAtThePointer)
{
    file->setContent(QStringLiteral("<body>\n\n</body>"));
    show(file);
    undo.removeAllActions();
    const auto dropElement = [this](const QVariant &value, int position) {
        QMimeData mime;
        DragPayload::setDomNodeDragCopy(&mime, value);
        drop(&mime, position);
    };
    // Position 7 is the empty line after "<body>\n"; "br" comes in as "<br />".
    dropElement(QStringLiteral("br"), 7);
    EXPECT_EQ(file->content(), QStringLiteral("<body>\n<br />\n</body>"));
    // 13 is 7 plus the six characters of "<br />", so "div" lands right after it as an open and
    // close pair.
    dropElement(QStringLiteral("div"), 13);
    EXPECT_EQ(file->content(), QStringLiteral("<body>\n<br /><div></div>\n</body>"));
    // A name with an attribute closes with the name alone: "a href" gives "<a href></a>".
    dropElement(QStringLiteral("a href"), 7);
    EXPECT_EQ(file->content(), QStringLiteral("<body>\n<a href></a><br /><div></div>\n</body>"));
    // A map's "content" string goes in as it stands, here at the very start.
    dropElement(QVariantMap{{QStringLiteral("content"), QStringLiteral("<nav></nav>")}}, 0);
    EXPECT_EQ(file->content(), QStringLiteral("<nav></nav><body>\n<a href></a><br /><div></div>\n</body>"));
    endTurn();
    // Text, and the caret after what was dropped.
    QMimeData text;
    text.setText(QStringLiteral("hi"));
    drop(&text, 11);
    EXPECT_TRUE(file->content()->startsWith(QStringLiteral("<nav></nav>hi<body>")));
    // "<nav></nav>" is 11 characters, so "hi" goes in at 11 and the caret ends at 11 + 2 = 13.
    EXPECT_EQ(view.textCursor().position(), 13);
    // Unusable data inserts nothing.
    QMimeData broken;
    broken.setData(QStringLiteral("DomNodeDragCopy"), QByteArray("\x01\x02"));
    const QString before = file->content().value();
    drop(&broken, 0);
    EXPECT_EQ(file->content(), before);
    // A drop is an edit, undone as one.
    endTurn();
    // The "hi" drop and the empty one share a turn, so one undo returns to the text the element
    // drops left.
    undo.undo();
    EXPECT_EQ(file->content(), QStringLiteral("<nav></nav><body>\n<a href></a><br /><div></div>\n</body>"));
}

TEST_F(CodeViewTest, PastingTakesThePlainTextOnly)
{
    QMimeData mime;
    mime.setHtml(QStringLiteral("<b>bold</b>"));
    mime.setText(QStringLiteral(" plain"));
    // The clipboard takes ownership of the mime data set on it, so clip is made on the heap and
    // not deleted here.
    QMimeData *clip = new QMimeData;
    clip->setHtml(mime.html());
    clip->setText(mime.text());
    QApplication::clipboard()->setMimeData(clip);
    // Of the HTML and the plain text, only " plain" goes in, appended at the caret.
    view.paste();
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; } plain"));
    EXPECT_FALSE(view.document()->toHtml().contains(QStringLiteral("font-weight:700")));
}

TEST_F(CodeViewTest, AFileSavedElsewhereUpdatesOnlyAViewWithoutTheFocus)
{
    QWidget window;
    // A second view of the same File, in a window, so focus can move between it and the line edit.
    CodeView other(&window);
    other.setFile(file);
    other.setString(file->currentContent());
    auto *third = new QLineEdit(&window);
    window.show();
    const auto saved = [this](const QString &text) {
        NotificationCenter::defaultCenter().postNotificationName(
            QStringLiteral("fileSaved"), this,
            {{QStringLiteral("file"), QVariant::fromValue(file)}, {QStringLiteral("content"), text}});
    };
    other.setFocus();
    saved(QStringLiteral("a {}"));
    // The focused view keeps its text.
    EXPECT_EQ(other.toPlainText(), QStringLiteral("a { top: 0; }"));
    third->setFocus();
    saved(QStringLiteral("a {}"));
    // Once the line edit has the focus, the same notice replaces the view's text.
    EXPECT_EQ(other.toPlainText(), QStringLiteral("a {}"));
    // Showing what was saved is no edit.
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }"));
}

TEST_F(CodeViewTest, UndoAndRedoKeysAreLeftToTheMenu)
{
    // ShortcutOverride comes before the key press; left unaccepted, Ctrl+Z stays free for an
    // application shortcut such as a menu item.
    QKeyEvent undoKey(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &undoKey);
    EXPECT_FALSE(undoKey.isAccepted());
    // Without a menu the keys still undo the shared history.
    QTest::keyClicks(&view, QStringLiteral("q"));
    endTurn();
    // No shortcut claims the key here, so the view's own handling undoes the step for "q".
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }"));
}

TEST_F(CodeViewTest, TheFocusMakesItTheSaveTarget)
{
    QVariantMap info;
    NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("codeViewBecameFirstResponder"), &view,
                                                    [&info](const Notification &n) { info = n.userInfo; });
    view.show();
    view.activateWindow();
    view.setFocus(Qt::OtherFocusReason);
    // Focus comes through window activation, which may take several event loop turns, hence the
    // wait.
    ASSERT_TRUE(TestUtil::waitUntil([&info] { return !info.isEmpty(); }, 2000));
    // The notice names both the File to save and the view itself.
    EXPECT_EQ(info.value(QStringLiteral("file")).value<File *>(), file);
    EXPECT_EQ(info.value(QStringLiteral("textView")).value<QObject *>(), &view);
}
