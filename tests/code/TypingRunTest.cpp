#include "TestPrinters.h"

#include "CodeViewFixture.h"

#include "code/TypingRun.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>

#include <functional>

namespace {

// A code view whose keys come one turn of the event loop apart, as a user
// types them, on a clock the test moves.
class TypingRunTest : public CodeViewFixture
{
protected:
    void SetUp() override
    {
        CodeViewFixture::SetUp();
        TypingRun::setClock([this] { return m_now; });
    }

    void TearDown() override
    {
        TypingRun::setClock({});
        CodeViewFixture::TearDown();
    }

    // Each key in a turn of its own, a tenth of a second after the one before.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            if (c == u'\b')
                key(Qt::Key_Backspace);
            else
                QTest::keyClicks(&view, QString(c));
            waitForStep();
        }
    }
    void pressKey(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        key(pressed, modifiers);
        waitForStep();
    }
    void waitForStep()
    {
        ASSERT_TRUE(TestUtil::waitUntil([this] { return undo.groupingLevel() == 0; }));
        m_now += 100;
    }

    // Undo until none is offered: the texts it gave, the last one first.
    QStringList undoAll()
    {
        QStringList texts;
        for (int i = 0; i < 50 && undo.canUndo(); ++i) {
            undo.undo();
            texts << view.string();
        }
        return texts;
    }

    qint64 m_now = 1000000;
};

} // namespace

// #97: eleven characters were ten steps.
TEST_F(TypingRunTest, ElevenCharactersTypedAreOneStepUndoneToTheExactTextAndRedone)
{
    File *file = open(QStringLiteral("a.css"), QStringLiteral("a { |top: 0; }"));
    ASSERT_TRUE(file);
    type(QStringLiteral("color: red;"));
    const QString typed = QStringLiteral("a { color: red;top: 0; }");
    EXPECT_EQ(view.string(), typed);
    EXPECT_EQ(file->content(), typed);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("type"));

    undo.undo();
    EXPECT_EQ(view.string(), QStringLiteral("a { top: 0; }"));
    EXPECT_EQ(file->content(), QStringLiteral("a { top: 0; }"));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(file->isModified());
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("type"));
    undo.redo();
    EXPECT_EQ(view.string(), typed);
    EXPECT_EQ(file->content(), typed);
    EXPECT_FALSE(undo.canRedo());
    // Typed after the Redo: a step of its own.
    type(QStringLiteral("x"));
    EXPECT_EQ(undoAll(), QStringList({typed, QStringLiteral("a { top: 0; }")}));
}

// Deleting is a run too, and Return and Tab are typing.
TEST_F(TypingRunTest, BackspacesReturnAndTabAreRunsOfTheirOwn)
{
    File *file = open(QStringLiteral("a.css"), QStringLiteral("a { top: 0; }|"));
    ASSERT_TRUE(file);
    type(QStringLiteral("\b\b\b\b\b\b\b\b\b"));
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Tab);
    type(QStringLiteral("b"));
    EXPECT_EQ(view.string(), QStringLiteral("a { \n\tb"));
    EXPECT_EQ(undoAll(), QStringList({QStringLiteral("a { "), QStringLiteral("a { top: 0; }")}));
}

// Text an input method commits (a dead key's accent, a composed character)
// is typed too: it goes on with the run of the keys around it.
TEST_F(TypingRunTest, TextAnInputMethodCommitsIsPartOfTheRun)
{
    File *file = open(QStringLiteral("a.css"), QStringLiteral("a {}|"));
    ASSERT_TRUE(file);
    type(QStringLiteral("caf"));
    QInputMethodEvent composing(QStringLiteral("\u00b4"), {});
    QCoreApplication::sendEvent(&view, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(&view, &committed);
    waitForStep();
    type(QStringLiteral("s"));
    EXPECT_EQ(view.string(), QStringLiteral("a {}caf\u00e9s"));
    EXPECT_EQ(undoAll(), QStringList({QStringLiteral("a {}")}));
}

// What ends a run: the keys after it are a step of their own.
TEST_F(TypingRunTest, ACaretMoveAPauseBackspaceACommandASaveAndUndoEachEndTheRun)
{
    QString pasted;
    const struct
    {
        const char *name;
        std::function<void()> between;
    } cases[] = {
        {"a caret move there and back", [&] { pressKey(Qt::Key_Left); pressKey(Qt::Key_Right); }},
        {"a selection", [&] { pressKey(Qt::Key_Left, Qt::ShiftModifier); pressKey(Qt::Key_Right, Qt::ShiftModifier); }},
        {"a click away and back", [&] { select(1); select(int(view.string().size())); }},
        {"a pause", [&] { m_now += TypingRun::kPause + 1; }},
        {"a Backspace", [&] { type(QStringLiteral("\b")); }},
        {"a paste", [&] { QApplication::clipboard()->setText(QStringLiteral("P")); pressKey(Qt::Key_V, Qt::ControlModifier); }},
        {"a save", [&] { ASSERT_TRUE(view.save()); }},
        {"an undo and a redo", [&] { undo.undo(); undo.redo(); }},
        {"an edit of another view", [&] {
             File *other = root->children().value(0) == view.file() ? root->children().value(1) : root->children().value(0);
             ASSERT_TRUE(other && other->currentContent());
             other->setContent(QStringLiteral("b {}"));
             undo.loopEnd();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/b.css")), "b { }"));
        File *file = open(QStringLiteral("a.css"), QStringLiteral("a {}|"));
        ASSERT_TRUE(file);
        undo.removeAllActions();
        type(QStringLiteral("ab"));
        c.between();
        const QString before = view.string();
        type(QStringLiteral("cd"));
        // The keys after it alone are undone first; "ab" was a step of its own.
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        EXPECT_EQ(view.string(), before);
        const QStringList texts = undoAll();
        EXPECT_TRUE(texts.contains(QStringLiteral("a {}ab")) || before == QStringLiteral("a {}ab")) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.value(texts.size() - 1, before), QStringLiteral("a {}"));
    }
}
