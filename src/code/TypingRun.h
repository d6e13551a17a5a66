#pragma once

#include <QPointer>
#include <QtGlobal>

#include <functional>

class File;
class InspectUndoManager;
class QKeyEvent;

// The run of typing a code view makes one undo step of, as editors do.
// A run is the keys that insert at the caret (and the text an input method
// commits), or the keys that delete there, on one file in one view; the step the run's first key opened takes the
// later ones (InspectUndoManager::continueStep()). It ends
// - at a move of the caret or a change of the selection by the user (end()),
// - at a pause of more than kPause between two keys,
// - at a switch between inserting and deleting,
// - at any edit that is no typing: paste, drop, cut, code assist, indentation
//   (an edit of kind None),
// - at anything else in the shared history: Undo, Redo, an edit from another
//   view or panel (its step must still be the newest, nothing recorded since),
// - at a save of the file, and at another file.
// Each key still reaches the File, and the page, at once; only the undo
// grouping is the run's.
class TypingRun
{
public:
    enum class Kind { None, Inserting, Deleting };
    // The longest pause, in milliseconds, between two keys of a run.
    static constexpr qint64 kPause = 1000;

    // What a key types: Backspace and Delete delete, Return, Tab and
    // printable text insert; a key with Ctrl (or Meta) and any other key is
    // no typing.
    static Kind kindOfKey(const QKeyEvent *event);

    // Whether an edit of that kind on the file goes on with the run; if so,
    // the run's step is the undo manager's open step again.
    bool continues(InspectUndoManager &undo, File *file, Kind kind);
    // An edit of that kind on the file was stored in the undo manager's open
    // step: typing starts or extends the run, anything else ends it.
    void noteEdit(const InspectUndoManager &undo, File *file, Kind kind);
    void end();
    // Whether the run's step holds the mark of the typing (markTyping()).
    bool isMarked() const { return m_marked; }
    void setMarked() { m_marked = true; }

    // The clock pauses are measured by, in milliseconds; tests set their own
    // (an empty function puts the steady clock back).
    static void setClock(std::function<qint64()> clock);

private:
    static qint64 now();

    quint64 m_step = 0;
    Kind m_kind = Kind::None;
    QPointer<File> m_file;
    quint64 m_saveCount = 0;
    qint64 m_lastKey = 0;
    bool m_marked = false;
};
