/*
 * Builds a QMessageBox from an alert's text, style and button titles, shows it application-modal,
 * window-modal or non-modal, and maps the clicked button back to a response counted from
 * FirstButtonReturn. Each button is found again by the object name "alertButton<index>" it gets
 * when added, so a response depends only on the button's place. A process-wide responder, when
 * set, answers every alert instead, and no box is built. runAlertPanel and runSaveFailure are
 * ready-made forms on top of runModal.
 */
#include "Alert.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {
std::function<int(Alert &)> &responder()
{
    // Empty until setResponder is called, so by default alerts are shown to the user.
    static std::function<int(Alert &)> s_responder;
    return s_responder;
}
} // namespace

Alert::Alert() = default;
Alert::~Alert() = default;

void Alert::addButtonWithTitle(const QString &title)
{
    if (!title.isEmpty())
        m_buttons.append(title);
}

std::unique_ptr<QMessageBox> Alert::makeMessageBox(QWidget *parent) const
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(m_messageText);
    box->setInformativeText(m_informativeText);
    switch (m_style) {
    case Style::Warning: box->setIcon(QMessageBox::Warning); break;
    case Style::Informational: box->setIcon(QMessageBox::Information); break;
    case Style::Critical: box->setIcon(QMessageBox::Critical); break;
    }
    const QStringList titles = m_buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : m_buttons;
    // An out-of-range default falls back to the first button: index 5 among two buttons gives 0.
    const int defaultIndex = m_defaultButton >= 0 && m_defaultButton < titles.size() ? m_defaultButton : 0;
    // Escape answers Cancel, else the button that declines ("Ignore"), else
    // the default, which the program makes the one that keeps the user's
    // work: every alert closes with Escape (#100).
    int escapeIndex = int(titles.indexOf(QStringLiteral("Cancel")));
    if (escapeIndex < 0)
        escapeIndex = int(titles.indexOf(QStringLiteral("Ignore")));
    if (escapeIndex < 0)
        escapeIndex = defaultIndex;
    for (int i = 0; i < titles.size(); ++i) {
        // The escape button gets RejectRole only when it is not also the default. With "Save",
        // "Cancel" and default 0, Cancel is rejecting. A lone "OK" is both default and escape and
        // keeps AcceptRole.
        QPushButton *button = box->addButton(titles[i], i == escapeIndex && i != defaultIndex ? QMessageBox::RejectRole
                                                                                               : QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        if (i == defaultIndex)
            box->setDefaultButton(button);
        if (i == escapeIndex)
            box->setEscapeButton(button);
    }
    if (m_showsSuppressionButton)
        box->setCheckBox(new QCheckBox(QStringLiteral("Do not show this message again")));
    return box;
}

int Alert::responseForButton(const QMessageBox &box, const QAbstractButton *clicked) const
{
    // Matches makeMessageBox, where an alert with no titles gets one "OK" button.
    const int count = m_buttons.isEmpty() ? 1 : int(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        if (box.findChild<QAbstractButton *>(QStringLiteral("alertButton%1").arg(i)) == clicked)
            return FirstButtonReturn + i;
    }
    // Closed some other way: as Escape would, else the last button.
    if (const QAbstractButton *escape = box.escapeButton())
        return responseForButton(box, escape);
    // With three buttons this is FirstButtonReturn + 2, that is 1002.
    return FirstButtonReturn + count - 1;
}

int Alert::runModal(QWidget *parent)
{
    if (responder())
        return responder()(*this);
    std::unique_ptr<QMessageBox> box = makeMessageBox(parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    // Read after exec while the box still exists; the unique_ptr deletes it when this function
    // returns.
    m_suppressionChecked = box->checkBox() && box->checkBox()->isChecked();
    return responseForButton(*box, box->clickedButton());
}

void Alert::beginSheetModalForWindow(QWidget *window, std::function<void(int)> completionHandler)
{
    // Window modality needs a window, so a sheet without one becomes application-modal.
    open(window, window ? Qt::WindowModal : Qt::ApplicationModal, std::move(completionHandler));
}

void Alert::showBesideWindow(QWidget *window, std::function<void(int)> completionHandler)
{
    open(window, Qt::NonModal, std::move(completionHandler));
}

void Alert::open(QWidget *window, Qt::WindowModality modality, std::function<void(int)> completionHandler)
{
    if (responder()) {
        const int response = responder()(*this);
        if (completionHandler)
            completionHandler(response);
        return;
    }
    // The box belongs to the window while it is shown: the alert itself may
    // be gone before the user answers.
    QMessageBox *box = makeMessageBox(window).release();
    // After release() no one else frees the box; it is deleted when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // An alert left open never keeps the program running once its last
    // window closed (#100).
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(modality);
    // The titles are copied by value because this alert may be destroyed before the box finishes.
    // The handler rebuilds a throwaway Alert with the same titles only to reuse responseForButton,
    // whose button count depends on them.
    const QStringList titles = m_buttons;
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, titles, handler = std::move(completionHandler)] {
                         Alert copy;
                         for (const QString &title : titles)
                             copy.addButtonWithTitle(title);
                         const int response = copy.responseForButton(*box, box->clickedButton());
                         if (handler)
                             handler(response);
                     });
    // QDialog::open() would make it window-modal.
    if (modality == Qt::NonModal)
        box->show();
    else
        box->open();
}

int Alert::runAlertPanel(const QString &title, const QString &message, const QString &defaultButton,
                         const QString &alternateButton, const QString &otherButton)
{
    Alert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    QList<int> answers;
    for (const auto &[buttonTitle, answer] :
         {std::pair{defaultButton, int(DefaultReturn)}, std::pair{alternateButton, int(AlternateReturn)},
          std::pair{otherButton, int(OtherReturn)}}) {
        if (buttonTitle.isEmpty())
            continue;
        alert.addButtonWithTitle(buttonTitle);
        answers.append(answer);
    }
    if (answers.isEmpty())
        answers.append(DefaultReturn);
    // runModal counts from FirstButtonReturn over the buttons actually added, and `answers` maps
    // that place back. With "Save", an empty alternate and "Don't Save", clicking the second
    // button gives index 1, which maps to OtherReturn (-1).
    const int index = alert.runModal() - FirstButtonReturn;
    return answers.value(index, DefaultReturn);
}

void Alert::runSaveFailure(const QString &fileName, const QString &reason, const QString &consequence,
                           QWidget *parent)
{
    Alert alert;
    alert.setAlertStyle(Style::Critical);
    alert.setMessageText(QStringLiteral("\"%1\" could not be saved.").arg(fileName));
    QString details = reason.trimmed();
    // A full stop is added only when missing: "disk full" becomes "disk full.", and "disk full."
    // stays as it is.
    if (!details.isEmpty() && !details.endsWith(QLatin1Char('.')))
        details += QLatin1Char('.');
    if (!consequence.isEmpty())
        details += (details.isEmpty() ? QString() : QStringLiteral("\n\n")) + consequence;
    alert.setInformativeText(details);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    // With no parent given, the box takes the currently active window as parent.
    alert.runModal(parent ? parent : QApplication::activeWindow());
}

void Alert::beep()
{
    QApplication::beep();
}

void Alert::setResponder(std::function<int(Alert &)> answer)
{
    // Passing an empty function turns the responder off, so alerts are shown again.
    responder() = std::move(answer);
}
