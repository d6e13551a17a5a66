/*
 * Tests Alert, a dialog built on QMessageBox that answers FirstButtonReturn plus a button's place
 * in the order buttons were added. clickLater and pressLater queue a zero-delay timer before
 * runModal, so the click or key reaches the box from inside runModal's event loop while the box is
 * the active modal widget. makeMessageBox builds the box without showing it, so default and Escape
 * buttons can be checked. Other tests cover the window-attached form with a callback, the
 * suppression check box, the three-title panel form, and a global responder that answers in place
 * of the user.
 */
#include "platform/kit/Alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Clicks a button of the next modal alert once it is shown.
void clickLater(int buttonIndex, bool tickSuppression = false)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (tickSuppression && box->checkBox())
            box->checkBox()->setChecked(true);
        // Buttons are found by the object name carrying their index, not by their text.
        auto *button = box->findChild<QAbstractButton *>(QStringLiteral("alertButton%1").arg(buttonIndex));
        ASSERT_NE(button, nullptr);
        button->click();
    });
}

TEST(Alert, AnswersByTheOrderTheButtonsWereAddedIn)
{
    Alert alert;
    alert.setMessageText(QStringLiteral("Are you sure you want to quit Quillmark?"));
    alert.addButtonWithTitle(QStringLiteral("Quit"));
    alert.addButtonWithTitle(QStringLiteral("Save And Quit"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    // Index 1 is "Save And Quit", the second button added, so the answer is SecondButtonReturn.
    clickLater(1);
    EXPECT_EQ(alert.runModal(), Alert::SecondButtonReturn);
    // The same Alert can be run again, and it answers by the same order.
    clickLater(2);
    EXPECT_EQ(alert.runModal(), Alert::ThirdButtonReturn);
}

TEST(Alert, TheFirstButtonIsTheDefaultAndCancelAnswersEscape)
{
    Alert alert;
    alert.addButtonWithTitle(QStringLiteral("Replace"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    const auto box = alert.makeMessageBox(nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Replace"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
}

TEST(Alert, ADefaultButtonNamedByItsPlaceKeepsTheOrderOfTheButtons)
{
    Alert alert;
    alert.addButtonWithTitle(QStringLiteral("Quit"));
    alert.addButtonWithTitle(QStringLiteral("Save And Quit"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    // Index 1 makes "Save And Quit" the default while the buttons keep their order, so Return
    // answers SecondButtonReturn.
    alert.setDefaultButtonIndex(1);
    const auto box = alert.makeMessageBox(nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Save And Quit"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The key goes where the keyboard is, as a user's does.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    EXPECT_EQ(alert.runModal(), Alert::SecondButtonReturn);
}

// Every alert closes with Escape, as its Cancel or its least harmful button,
// and Return answers its default; modal or shown over a window (#100).
TEST(Alert, EscapeAnswersTheLeastHarmfulButtonAndReturnTheDefault)
{
    const struct
    {
        const char *name;
        QStringList buttons;
        int defaultIndex;
        int escapeAnswer;
    } rows[] = {
        {"a question without Cancel", {"Open Setting", "Ignore"}, 0, Alert::SecondButtonReturn},
        {"a question whose default keeps the work", {"Keep My Changes", "Save Again", "Discard"}, 0,
         Alert::FirstButtonReturn},
        {"a named Cancel", {"Quit", "Save And Quit", "Cancel"}, 1, Alert::ThirdButtonReturn},
        {"one button", {"OK"}, 0, Alert::FirstButtonReturn},
    };
    // A key the alert ignores leaves it open: it is then closed by hand,
    // so that the test goes on, and answers 0.
    const auto press = [](QWidget *box, Qt::Key key) {
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
        if (box->isVisible()) {
            ADD_FAILURE() << "the alert is still open after the key " << int(key);
            // done(0) ends the modal loop so runModal returns and the remaining rows still run.
            static_cast<QMessageBox *>(box)->done(0);
        }
    };
    const auto pressLater = [press](Qt::Key key) {
        QTimer::singleShot(0, [press, key] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            press(box, key);
        });
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Alert alert;
        for (const QString &title : row.buttons)
            alert.addButtonWithTitle(title);
        alert.setDefaultButtonIndex(row.defaultIndex);
        pressLater(Qt::Key_Escape);
        EXPECT_EQ(alert.runModal(), row.escapeAnswer);
        pressLater(Qt::Key_Return);
        // For example, the "a named Cancel" row has defaultIndex 1, so Return must answer
        // FirstButtonReturn + 1, which is SecondButtonReturn.
        EXPECT_EQ(alert.runModal(), Alert::FirstButtonReturn + row.defaultIndex);

        QWidget window;
        window.show();
        int sheetAnswer = 0;
        alert.beginSheetModalForWindow(&window, [&](int response) { sheetAnswer = response; });
        // The box is already the active modal widget when beginSheetModalForWindow returns, and
        // sheetAnswer is checked straight after the key, so the callback must run during press.
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        press(box, Qt::Key_Escape);
        EXPECT_EQ(sheetAnswer, row.escapeAnswer);
    }
}

TEST(Alert, WithoutButtonsShowsOKAndSkipsEmptyTitles)
{
    Alert alert;
    alert.addButtonWithTitle(QString());
    // An empty title is dropped, so the box falls back to a single OK button.
    EXPECT_TRUE(alert.buttonTitles().isEmpty());
    const auto box = alert.makeMessageBox(nullptr);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
    clickLater(0);
    EXPECT_EQ(alert.runModal(), Alert::FirstButtonReturn);
}

TEST(Alert, RemembersTheSuppressionCheckBox)
{
    Alert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setShowsSuppressionButton(true);
    // The box is ticked just before the click, and the state is read after runModal returns, so
    // Alert keeps it once the box has closed.
    clickLater(0, true);
    alert.runModal();
    EXPECT_TRUE(alert.suppressionButtonChecked());
}

TEST(Alert, ThePanelFormAnswersDefaultAlternateAndOther)
{
    clickLater(1);
    EXPECT_EQ(Alert::runAlertPanel(QStringLiteral("Missing file"), QStringLiteral("Gone."),
                                   QStringLiteral("OK"), QStringLiteral("Keep"), QStringLiteral("Other")),
              Alert::AlternateReturn);
    // An empty alternate title leaves the third button second.
    clickLater(1);
    // With the alternate title empty, the Other button moves to index 1 and answers OtherReturn.
    EXPECT_EQ(Alert::runAlertPanel(QStringLiteral("t"), QString(), QStringLiteral("OK"), QString(),
                                   QStringLiteral("Other")),
              Alert::OtherReturn);
}

TEST(Alert, AResponderAnswersInPlaceOfTheUser)
{
    QString asked;
    // The responder gets the Alert itself, and its return value becomes the answer of both
    // runModal and the window form, even with a null window.
    Alert::setResponder([&](const Alert &alert) {
        asked = alert.messageText();
        return int(Alert::SecondButtonReturn);
    });
    Alert alert;
    alert.setMessageText(QStringLiteral("Reload HTML File"));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    const int answer = alert.runModal();
    int sheetAnswer = 0;
    alert.beginSheetModalForWindow(nullptr, [&](int response) { sheetAnswer = response; });
    // An empty responder lets later tests in this process show real boxes again.
    Alert::setResponder({});
    EXPECT_EQ(answer, Alert::SecondButtonReturn);
    EXPECT_EQ(sheetAnswer, Alert::SecondButtonReturn);
    EXPECT_EQ(asked, QStringLiteral("Reload HTML File"));
}

} // namespace
