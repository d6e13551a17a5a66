/*
 * Edits the text and comment rows of the DOM tree in place. createEditor opens an Editor, a
 * plain-text widget, only for character-data rows whose edits the file's text can take;
 * setEditorData starts the edit and grows the row, and destroyEditor ends it. Each keystroke
 * writes through changeNodeText to the node with the tree's mutation handling switched off, and
 * posts "domTextChange". The undo step is registered once per edit, at its end or at a split, and
 * holds the node's text from the start of the edit. Alt+Return inserts a newline inside a script,
 * splits a text, and does nothing in a comment.
 */
#include "DomTextNodeRowCell.h"

#include "DomTreeDelegate.h"

#include "foundation/InspectUndoManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/OutlineView.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

bool isInScript(const DOMNode *node)
{
    const DOMNode *parent = node ? node->parentNode() : nullptr;
    // The match is on the parent's name "script" in any letter case.
    return parent && parent->nodeName().compare(QLatin1String("script"), Qt::CaseInsensitive) == 0;
}

// edited: the user changed the text (an edit ended without a change is no edit).
void postText(const QString &name, const void *object, const DOMNodePtr &node, bool edited = true)
{
    // The node is passed by pointer under "domNode"; "edited" tells whether the text differed.
    NotificationCenter::defaultCenter().postNotificationName(
        name, object, {{QStringLiteral("domNode"), QVariant::fromValue(node.get())}, {QStringLiteral("edited"), edited}});
}

} // namespace

DomTextNodeRowCell::Editor::Editor(DomTextNodeRowCell *cell, DOMNodeEx *row, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_cell(cell)
    , m_row(row ? row->shared_from_this() : nullptr)
{
    setObjectName(QStringLiteral("textRowEditor"));
    setFont(cell->domTreeDelegate()->rowMetrics().font);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // WrapAnywhere breaks long runs without spaces; with the scroll bars off, the row grows
    // instead of scrolling.
    setWordWrapMode(QTextOption::WrapAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    setTabChangesFocus(false);
}

DomTextNodeRowCell::Editor::~Editor() = default;

void DomTextNodeRowCell::Editor::beginEdit()
{
    // A second call, or an editor without a row, does nothing, so textChanged is connected only
    // once.
    if (m_editing || !m_row)
        return;
    setPlainText(editingText(*m_row));
    // The text starts selected, as a field's does.
    selectAll();
    // Two baselines are kept: m_oldText in the editor's form (a comment with its delimiters), and
    // m_oldNodeText in the node's form, which undo puts back.
    m_oldText = toPlainText();
    m_oldNodeText = nodeText(*m_row->node());
    m_editing = true;
    // The connection is made after setPlainText, so loading the text does not write it to the
    // node.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { controlTextDidChange(); });
    // Installed after the view's own filter, this one sees the keys first:
    // Tab types a tab rather than moving to the next row.
    installEventFilter(this);
    setFocus();
}

void DomTextNodeRowCell::Editor::controlTextDidChange()
{
    if (!m_editing)
        return;
    // Every keystroke writes the node at once; the undo step comes only when the edit ends or
    // splits.
    m_cell->changeNodeText(m_row->sharedNode(), toPlainText());
}

bool DomTextNodeRowCell::Editor::registerEdit()
{
    const QString text = toPlainText();
    // With no change since the start or the last registration, no undo step is made and false is
    // returned.
    if (text == m_oldText)
        return false;
    const DOMNodePtr node = m_row->sharedNode();
    if (InspectUndoManager *undo = DomTreeDelegate::undoManager()) {
        undo->setActionName(QStringLiteral("Edit Text Node"));
        const QPointer<DomTextNodeRowCell> cell(m_cell);
        // The node's own text comes back, not the editor's display of it.
        undo->prepareWithInvocationTarget(m_cell->domTreeDelegate()->undoTarget(node), [cell, node, old = m_oldNodeText] {
            if (cell)
                cell->undoChangeNodeText(node, old);
        });
    }
    // The baselines move forward, so a later registration covers only what follows.
    m_oldText = text;
    m_oldNodeText = nodeText(*node);
    return true;
}

void DomTextNodeRowCell::Editor::endEdit()
{
    if (!m_editing)
        return;
    // m_editing is cleared first, so text changes during teardown no longer write to the node.
    m_editing = false;
    const bool edited = registerEdit();
    postText(QStringLiteral("domTextChanged"), m_cell, m_row->sharedNode(), edited);
}

void DomTextNodeRowCell::Editor::notifySplit()
{
    const QString text = toPlainText();
    const int caret = textCursor().position();
    QM_DEBUG(QStringLiteral("option %1").arg(caret));
    // The typing so far and the split are one undo step.
    m_editing = false;
    registerEdit();
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("domTextSplit"), this,
        {{QStringLiteral("text"), text},
         {QStringLiteral("range"),
          QVariantMap{{QStringLiteral("location"), caret}, {QStringLiteral("length"), int(text.size())}}}});
    // finished, set by createEditor, closes the editor.
    if (finished)
        finished();
}

bool DomTextNodeRowCell::Editor::eventFilter(QObject *watched, QEvent *event)
{
    // Events for other objects, events other than key presses, and keys pressed while not editing
    // go to the default handling.
    if (watched != this || event->type() != QEvent::KeyPress || !m_editing)
        return QPlainTextEdit::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Tab) {
        insertPlainText(QStringLiteral("\t"));
        return true;
    }
    // Returning false lets every other key reach the widget as usual.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const DOMNode *node = m_row->node();
    if (!(key->modifiers() & Qt::AltModifier)) {
        // Return ends the edit, as in a field.
        if (finished)
            finished();
    } else if (node && isInScript(node)) {
        insertPlainText(QStringLiteral("\n"));
    } else if (node && !node->isComment()) {
        notifySplit();
    }
    // Every Return or Enter is consumed here, including Alt+Return in a comment, which then does
    // nothing.
    return true;
}

// --- The cell ----------------------------------------------------------------------------------------

DomTextNodeRowCell::DomTextNodeRowCell(DomTreeDelegate *domTreeDelegate, QObject *parent)
    : DOMRowCell(domTreeDelegate, parent)
{
}

DomTextNodeRowCell::~DomTextNodeRowCell() = default;

DomTextNodeRowCell::Editor *DomTextNodeRowCell::editorIn(const QWidget *view)
{
    return dynamic_cast<Editor *>(openEditorIn(view, QStringLiteral("textRowEditor")));
}

QString DomTextNodeRowCell::editingText(const DOMNodeEx &row)
{
    const DOMNode *node = row.node();
    if (!node)
        return {};
    // A comment is edited with its delimiters; getCommentBody strips them again before writing.
    if (node->isComment())
        return QStringLiteral("<!--%1-->").arg(node->nodeValue());
    if (isInScript(node))
        return node->textContent();
    return row.displayName();
}

QString DomTextNodeRowCell::getCommentBody(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1String("<!--"));
    const qsizetype close = text.indexOf(QLatin1String("-->"));
    // Without both delimiters in order, the whole text is the body. For "<!--a-->": open is 0,
    // close is 5, and mid(4, 1) gives "a". For "x-->", open is -1, so the whole text is returned.
    if (open < 0 || close < 0 || close < open + 4)
        return text;
    return text.mid(open + 4, close - open - 4);
}

void DomTextNodeRowCell::changeNodeText(const DOMNodePtr &node, const QString &text)
{
    DomTreeDelegate *tree = domTreeDelegate();
    if (!node)
        return;
    // The previous flag is saved and restored afterwards, so the tree does not take its own write
    // for a page mutation, and callers keep their own setting.
    const bool wasIgnoring = tree->ignoreDomModify();
    tree->setIgnoreDomModify(true);
    if (node->isText())
        node->setTextContent(text);
    else if (node->isComment())
        node->setNodeValue(getCommentBody(text));
    tree->setIgnoreDomModify(wasIgnoring);
    InspectUndoManager *undo = DomTreeDelegate::undoManager();
    // During an undo or redo, no "domTextChange" is posted; undoChangeNodeText posts
    // "domTextChanged" itself.
    if (!undo || !(undo->isUndoing() || undo->isRedoing()))
        postText(QStringLiteral("domTextChange"), this, node);
}

QString DomTextNodeRowCell::nodeText(const DOMNode &node)
{
    return node.isComment() ? QStringLiteral("<!--%1-->").arg(node.nodeValue()) : node.textContent();
}

void DomTextNodeRowCell::undoChangeNodeText(const DOMNodePtr &node, const QString &text)
{
    // If the node is out of the page, the undo step leaves it alone.
    if (domTreeDelegate()->followsTextInsteadOf(node.get(), DomTreeDelegate::StepNode::Edited))
        return;
    const QString current = nodeText(*node);
    changeNodeText(node, text);
    postText(QStringLiteral("domTextChanged"), this, node);
    // The inverse is registered with the text from before, so undo and redo alternate.
    if (InspectUndoManager *undo = DomTreeDelegate::undoManager()) {
        const QPointer<DomTextNodeRowCell> cell(this);
        undo->prepareWithInvocationTarget(domTreeDelegate()->undoTarget(node), [cell, node, current] {
            if (cell)
                cell->undoChangeNodeText(node, current);
        });
    }
}

QWidget *DomTextNodeRowCell::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *row = static_cast<DOMNodeEx *>(OutlineView::itemForIndex(index));
    // Only text and comment rows outside references can be edited; null means no editor opens.
    if (!row || !row->node() || !row->node()->isCharacterData() || row->isInReference())
        return nullptr;
    // A text the file does not hold is the page script's: typing into it
    // could not reach the file.
    if (!domTreeDelegate()->canWriteEditsOf({row->node()}))
        return nullptr;
    // createEditor is const, but the editor calls back into the cell, so the cell is passed
    // without const.
    auto *self = const_cast<DomTextNodeRowCell *>(this);
    auto *editor = new Editor(self, row, parent);
    editor->finished = closerOf(editor);
    return editor;
}

void DomTextNodeRowCell::setEditorData(QWidget *editor, const QModelIndex &) const
{
    auto *text = dynamic_cast<Editor *>(editor);
    if (!text)
        return;
    text->beginEdit();
    // The row, one line until now, shows the text whole while it is edited.
    domTreeDelegate()->setRowEditedInPlace(text->nodeEx());
}

void DomTextNodeRowCell::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (auto *text = dynamic_cast<Editor *>(editor))
        text->endEdit();
    // The row shrinks back only after endEdit has registered the final text.
    domTreeDelegate()->setRowEditedInPlace(nullptr);
    DOMRowCell::destroyEditor(editor, index);
}
