/*
 * Decides whether a key's edit joins the current undo step or starts a new one. kindOfKey() sorts
 * the key; continues() is asked before the edit and resets the run when it fails; noteEdit() is
 * called after it and records the open step, file, save count and time for the next key to be
 * compared against. Pauses are timed on a steady clock that tests can replace.
 */
#include "TypingRun.h"

#include "foundation/InspectUndoManager.h"
#include "workspace/File.h"

#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

std::function<qint64()> s_clock;

} // namespace

qint64 TypingRun::now()
{
    // A clock set through setClock() wins; otherwise time counts from the first call.
    if (s_clock)
        return s_clock();
    static QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

void TypingRun::setClock(std::function<qint64()> clock)
{
    s_clock = std::move(clock);
}

TypingRun::Kind TypingRun::kindOfKey(const QKeyEvent *event)
{
    // Tested before the key, so Ctrl+Backspace or Meta+Tab is no typing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return Kind::None;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return Kind::Deleting;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return Kind::Inserting;
    default:
        break;
    }
    const QString text = event->text();
    // Only the first character is tested.
    return !text.isEmpty() && text.at(0).isPrint() ? Kind::Inserting : Kind::None;
}

bool TypingRun::continues(InspectUndoManager &undo, File *file, Kind kind)
{
    // With kPause 1000, keys at 0 and 1000 ms continue the run; at 0 and 1001 ms they don't. A
    // save in between changes saveCount and ends it.
    const bool goesOn = m_step != 0 && kind != Kind::None && kind == m_kind && file && m_file == file
                        && file->saveCount() == m_saveCount && now() - m_lastKey <= kPause;
    // continueStep() is only asked once every other test passed, since || stops at the first true.
    if (!goesOn || !undo.continueStep(m_step)) {
        end();
        return false;
    }
    return true;
}

void TypingRun::noteEdit(const InspectUndoManager &undo, File *file, Kind kind)
{
    const quint64 step = undo.openStepNumber();
    // Step 0 means the undo manager has no open step.
    if (kind == Kind::None || !file || step == 0) {
        end();
        return;
    }
    m_step = step;
    m_kind = kind;
    m_file = file;
    m_saveCount = file->saveCount();
    m_lastKey = now();
}

void TypingRun::end()
{
    m_step = 0;
    m_kind = Kind::None;
    m_file = nullptr;
    m_marked = false;
}
