#include "WorkspaceTestSupport.h"

#include "WebTestFixture.h"
#include "BrowserRenderers.h"

#include "app/FileViewController.h"
#include "code/CodeView.h"
#include "domtree/DomInfoDelegate.h"
#include "domtree/DomTreeDelegate.h"
#include "foundation/InspectUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"
#include "platform/kit/PathControl.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/ChromiumProcess.h"
#include "platform/web/engine/WebPage.h"
#include "preview/ExWebView.h"
#include "preview/PreviewDelegate.h"
#include "workspace/PathComponentCell.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>

// A seeded sequence of what a user and the machine do to a session: pages
// opened, addresses that fail, a sheet deleted and written back by another
// program, the page's renderer and the browser killed (one right after an
// edit, before its turn ends), attribute edits, typing into a sheet's code
// view, Undo and Redo. After each step the code pane names the file whose
// text it shows, the page, the mirror and the file's text agree on the edited
// attribute, and once the preview says the page's edits can no longer be
// undone, Undo offers none of them (#78). QUILLMARK_SEEDS="1 2 ..." runs
// other seeds by hand.
namespace SeededSessionInWindowTest {

namespace {

const QByteArray kHome = "<!DOCTYPE html>\n<html>\n<head>\n<link rel=\"stylesheet\" href=\"css/site.css\">\n</head>\n"
                         "<body>\n<p id=\"note\">High water at noon.</p>\n</body>\n</html>\n";
const QByteArray kOther = "<!DOCTYPE html>\n<html>\n<head>\n<link rel=\"stylesheet\" href=\"css/site.css\">\n</head>\n"
                          "<body>\n<p id=\"other\">Low water.</p>\n</body>\n</html>\n";
const QByteArray kSheet = "p { margin: 0; }\n";

class SeededSession : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        TestUtil::writeFile(path("site/index.html"), kHome);
        TestUtil::writeFile(path("site/other.html"), kOther);
        TestUtil::writeFile(path("site/css/site.css"), kSheet);
        remember({path("site")});
        UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("clearUndoAlert"));
        // A question about a file another program deleted is answered
        // "Discard"; any other with its first button.
        Alert::setResponder([](Alert &alert) {
            const int discard = int(alert.buttonTitles().indexOf(QStringLiteral("Discard")));
            return int(Alert::FirstButtonReturn) + std::max(discard, 0);
        });
        launch();
        preview = dynamic_cast<PreviewDelegate *>(controller()->previewHalf());
        domTree = dynamic_cast<DomTreeDelegate *>(delegate->domTreeController());
        ASSERT_TRUE(preview && domTree);
        QObject::connect(preview, &PreviewDelegate::loadCompleted, preview, [this] { ++completions; });
        QObject::connect(preview, &PreviewDelegate::loadFailed, preview, [this] { ++failures; });
        delegate->ui().window->show();
    }

    void TearDown() override
    {
        Alert::setResponder({});
        WorkspaceTest::TearDown();
    }

    InspectUndoManager *undo() const { return delegate->sharedUndoManager(); }
    QString notice() const { return preview->webview() ? preview->webview()->notice() : QString(); }
    DOMElement *note() const
    {
        return domTree->document() ? domTree->document()->getElementById(QStringLiteral("note")) : nullptr;
    }
    bool homeShown() const { return domTree->indexFile() == node("site/index.html") && note() && !preview->isLoading(); }

    // --- Steps -------------------------------------------------------------------------------

    // A load asked for; a reload the folder watcher started just before
    // may come first and take its place, and then it is asked again.
    void load(const std::function<void()> &ask, const std::function<bool()> &done)
    {
        for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
            const int completed = completions;
            const int failed = failures;
            ask();
            TestUtil::waitUntil([&] { return done() || ((completions > completed || failures > failed) && !preview->isLoading()); },
                                20000);
        }
        ASSERT_TRUE(TestUtil::waitUntil(done, 20000));
    }

    void open(const char *page, const char *id)
    {
        File *file = node(page);
        ASSERT_TRUE(file);
        ASSERT_NO_FATAL_FAILURE(select(file));
        ASSERT_NO_FATAL_FAILURE(load([&] { controller()->doubleClick(); }, [&] {
            return domTree->indexFile() == file && domTree->document()
                && domTree->document()->getElementById(QString::fromLatin1(id)) && !preview->isLoading();
        })) << page;
    }

    void failLoad()
    {
        const int before = failures;
        ASSERT_NO_FATAL_FAILURE(load([&] { preview->urlEnter(QStringLiteral("file://") + path("site/missing.html")); },
                                     [&] { return failures > before && !domTree->document(); }));
    }

    // The page's sheet deleted by another program and written back; each
    // once the file tree has seen it, and the page reloaded if it does.
    void deleteAndRestoreSheet()
    {
        ASSERT_TRUE(QFile::remove(path("site/css/site.css")));
        ASSERT_TRUE(TestUtil::waitUntil([&] { return !node("site/css/site.css") && !preview->isLoading(); }, 20000));
        TestUtil::writeFile(path("site/css/site.css"), kSheet);
        ASSERT_TRUE(TestUtil::waitUntil([&] { return node("site/css/site.css") && !preview->isLoading(); }, 20000));
    }

    // The page's renderer, or the whole browser, killed; with an edit just
    // made in the same turn, when asked.
    void kill(bool browser, bool afterEdit)
    {
        const DOMDocument *before = domTree->document();
        if (!before || !homeShown())
            return;
        if (afterEdit) {
            ASSERT_NO_FATAL_FAILURE(editTitle(false));
        }
        const pid_t process = pid_t(ChromiumProcess::instance().processId());
        if (browser) {
            ASSERT_EQ(::kill(process, SIGKILL), 0);
        } else {
            const QList<pid_t> renderers = renderersOf(process);
            ASSERT_FALSE(renderers.isEmpty());
            for (const pid_t renderer : renderers)
                ::kill(renderer, SIGKILL);
        }
        // A browser that died right after each of its last starts is not
        // started again by itself: the user opens the page, which starts it.
        const auto stopped = [&] { return notice().contains(QLatin1String("not started again by itself")); };
        ASSERT_TRUE(TestUtil::waitUntil([&] { return (domTree->document() != before && homeShown()) || stopped(); }, 30000))
            << "the page is not back: " << notice().toStdString();
        if (stopped()) {
            EXPECT_FALSE(undo()->canUndo() && undo()->undoActionName() != QLatin1String("type"));
            ASSERT_NO_FATAL_FAILURE(open("site/index.html", "note"));
            return;
        }
        // What the preview says is what Undo does: with none of the page's
        // edits undoable, only typing is offered (#97).
        if (notice().contains(QLatin1String("The edits made in the page before can no longer be undone"))) {
            EXPECT_TRUE(!undo()->canUndo() || undo()->undoActionName() == QLatin1String("type"))
                << undo()->undoActionName().toStdString();
            EXPECT_TRUE(!undo()->canRedo() || undo()->redoActionName() == QLatin1String("type"))
                << undo()->redoActionName().toStdString();
        }
    }

    void editTitle(bool settle = true)
    {
        if (!homeShown())
            return;
        domTree->selectNode(note());
        DomInfoDelegate *inspector = domTree->domInfoDelegate();
        ASSERT_TRUE(TestUtil::waitUntil([&] { return inspector->inspectedNode() && inspector->inspectedNode()->node() == note(); }));
        const QString value = QStringLiteral("t%1").arg(++edits);
        inspector->attrName()->setText(QStringLiteral("title"));
        inspector->attrValue()->setText(value);
        inspector->addAttr();
        if (settle) {
            // As on a fresh start: page, mirror and file take the edit.
            ASSERT_TRUE(TestUtil::waitUntil([&] { return agreedTitle() == value; }, 10000))
                << "the edit " << value.toStdString() << " did not reach page, mirror and file";
        }
    }

    // Typing into the code view of the pages' sheet; then the pane shows
    // the page again, or not.
    void typeIntoSheet(bool showPageAfter)
    {
        File *sheet = node("site/css/site.css");
        ASSERT_TRUE(sheet);
        // Chosen in the file tree, as a user does.
        ASSERT_NO_FATAL_FAILURE(select(sheet));
        CodeView *view = viewer()->mainCodeView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(TestUtil::waitUntil([&] { return view->string() == sheet->currentContent(); }));
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, QStringLiteral("/**/"));
        TestUtil::spin(5);
        if (showPageAfter) {
            ASSERT_NO_FATAL_FAILURE(select(node("site/index.html")));
        }
    }

    void undoOrRedo(bool redo)
    {
        if (redo ? !undo()->canRedo() : !undo()->canUndo())
            return;
        redo ? undo()->redo() : undo()->undo();
        TestUtil::spin(5);
    }

    // --- What must hold after every step --------------------------------------------------------

    // The title of the paragraph as page, mirror and file hold it, when they
    // agree; "?" when they do not.
    QString agreedTitle()
    {
        DOMElement *element = note();
        if (!element)
            return QStringLiteral("?");
        const QString mirrored = element->hasAttribute(QStringLiteral("title")) ? element->getAttribute(QStringLiteral("title"))
                                                                                 : QStringLiteral("-");
        const QString text = node("site/index.html")->currentContent().value_or(QString());
        const QRegularExpressionMatch written = QRegularExpression(QStringLiteral("<p id=\"note\"(?: title=\"([^\"]*)\")?>")).match(text);
        const QString inFile = !written.hasMatch() ? QStringLiteral("?") : written.captured(1).isNull() ? QStringLiteral("-") : written.captured(1);
        std::optional<QString> shown;
        preview->webview()->webPage()->runJavaScript(
            QStringLiteral("(function(){var e=document.getElementById('note');return e?(e.hasAttribute('title')?e.title:'-'):'?';})()"),
            WebPage::World::Bridge, [&shown](const QVariant &value) { shown = value.toString(); });
        TestUtil::waitUntil([&] { return shown.has_value(); }, 5000);
        m_titles = QStringLiteral("mirror %1, file %2, page %3").arg(mirrored, inFile, shown.value_or(QStringLiteral("?")));
        return mirrored == inFile && shown == inFile ? inFile : QStringLiteral("?");
    }
    QString m_titles;

    void checkInvariants(const std::string &step)
    {
        // The code pane shows the text of the file its header names, or none.
        const std::vector<std::shared_ptr<PathCell>> &cells = viewer()->breadcramb()->pathComponentCells();
        const auto *named = cells.empty() ? nullptr : dynamic_cast<const PathComponentCell *>(cells.back().get());
        QWidget *shown = viewer()->shownView();
        const CodeView *code = shown ? shown->findChild<CodeView *>() : nullptr;
        if (code && code->file()) {
            EXPECT_TRUE(named && named->file() == code->file())
                << step << ": the pane shows " << code->file()->path().toStdString() << " under "
                << (named && named->file() ? named->file()->path().toStdString() : std::string("nothing"));
        }
        if (homeShown()) {
            EXPECT_TRUE(TestUtil::waitUntil([&] { return agreedTitle() != QLatin1String("?"); }, 10000))
                << step << ": page, mirror and file differ on the edited attribute: " << m_titles.toStdString();
        }
    }

    void run(unsigned seed)
    {
        std::mt19937 random(seed);
        int kills = 0;
        ASSERT_NO_FATAL_FAILURE(open("site/index.html", "note"));
        for (int step = 0; step < 14; ++step) {
            const int what = int(random() % 11);
            std::string name;
            switch (what) {
            case 0: name = "open the home page"; ASSERT_NO_FATAL_FAILURE(open("site/index.html", "note")); break;
            case 1: name = "open the other page"; ASSERT_NO_FATAL_FAILURE(open("site/other.html", "other")); break;
            case 2: name = "a failed address"; ASSERT_NO_FATAL_FAILURE(failLoad()); break;
            case 3: name = "the sheet deleted and restored"; ASSERT_NO_FATAL_FAILURE(deleteAndRestoreSheet()); break;
            case 4:
            case 5:
                // Killed at most twice a seed: a browser dying again and
                // again is no longer started by itself.
                name = what == 4 ? "the renderer killed" : "the browser killed right after an edit";
                if (kills++ < 2) {
                    ASSERT_NO_FATAL_FAILURE(kill(what == 5, what == 5));
                }
                break;
            case 6:
            case 7: name = "an attribute edit"; ASSERT_NO_FATAL_FAILURE(editTitle()); break;
            case 8: name = "typing into the sheet"; ASSERT_NO_FATAL_FAILURE(typeIntoSheet(random() % 2)); break;
            case 9: name = "undo"; ASSERT_NO_FATAL_FAILURE(undoOrRedo(false)); break;
            default: name = "redo"; ASSERT_NO_FATAL_FAILURE(undoOrRedo(true)); break;
            }
            ASSERT_NO_FATAL_FAILURE(checkInvariants("seed " + std::to_string(seed) + ", step " + std::to_string(step) + " (" + name + ")"));
            if (HasFailure())
                return;
        }
        // Nothing was saved: no file on disk changed.
        EXPECT_EQ(TestUtil::readFile(path("site/index.html")), kHome);
        EXPECT_EQ(TestUtil::readFile(path("site/other.html")), kOther);
        EXPECT_EQ(TestUtil::readFile(path("site/css/site.css")), kSheet);
    }

    PreviewDelegate *preview = nullptr;
    DomTreeDelegate *domTree = nullptr;
    int completions = 0;
    int failures = 0;
    int edits = 0;
};

} // namespace

TEST_F(SeededSession, EveryStepActsOnTheFileItNamesAndUndoDoesWhatThePreviewSaid)
{
    // 130011: the code header named the preview's own file of the page, not the one the pane shows.
    QList<unsigned> seeds{1, 2, 3, 130011};
    if (const QString chosen = qEnvironmentVariable("QUILLMARK_SEEDS"); !chosen.isEmpty()) {
        seeds.clear();
        for (const QString &seed : chosen.split(u' ', Qt::SkipEmptyParts))
            seeds.append(seed.toUInt());
    }
    for (const unsigned seed : seeds) {
        ASSERT_NO_FATAL_FAILURE(run(seed));
        if (HasFailure())
            return;
        // The next seed starts from the files as written.
        ASSERT_NO_FATAL_FAILURE(open("site/other.html", "other"));
        for (File *root : controller()->projects()) {
            for (File *file : root->editedFiles()) {
                if (file->isModified())
                    file->discardUnsavedEdits();
            }
        }
        undo()->removeAllActions();
    }
}

// A file found gone as it is opened: the user's "OK" makes the preview
// start over, without a page; the page before leaves the inspectors and
// Undo with its view.
TEST_F(SeededSession, APreviewStartedOverKeepsNoPageInTheInspectorsOrInUndo)
{
    ASSERT_NO_FATAL_FAILURE(open("site/index.html", "note"));
    ASSERT_NO_FATAL_FAILURE(editTitle());
    ASSERT_TRUE(undo()->canUndo());
    const QPointer<ExWebView> before = preview->webview();
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("deleteMissingFile"), viewer(), {{QStringLiteral("file"), QVariant::fromValue(node("site/other.html"))}});
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !before && !controller()->isLoading(); }));
    EXPECT_EQ(domTree->document(), nullptr);
    EXPECT_FALSE(undo()->canUndo()) << undo()->undoActionName().toStdString();
    // The file keeps the edit.
    EXPECT_TRUE(node("site/index.html")->currentContent().value_or(QString()).contains(QLatin1String("title=\"t1\"")));
}

} // namespace SeededSessionInWindowTest
