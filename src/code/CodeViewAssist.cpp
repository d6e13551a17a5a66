// CodeView's code assist: what the caret is in, the popup under it, and
// writing the chosen item with the punctuation around it.

#include "CodeView.h"

#include "CodeAssistContext.h"
#include "CodeAssistScanner.h"
#include "MarkUpElement.h"
#include "ReferenceView.h"

#include "interfaces/FileViewControllerInterface.h"
#include "platform/foundation/DelayedPerform.h"
#include "platform/kit/OutlineView.h"
#include "stylesheet/ColorUtil.h"
#include "stylesheet/WebCoreObjects.h"
#include "toolkit/RBLPopover.h"

#include <QFontMetrics>

namespace {

// Every view reaches the same CodeAssistContext, so the list's state (shown, caret,
// classification) is shared across views and is not per view.
CodeAssistContext &context()
{
    return CodeAssistContext::shared();
}

// Out-of-range indices give a null QChar rather than failing, so callers can test places like
// caret - 1 - word.size(), which can be negative, against ' ' or '"' and simply get false.
QChar charAt(const QString &text, qsizetype index)
{
    return index >= 0 && index < text.size() ? text.at(index) : QChar();
}

bool endsWithAny(const QString &text, std::initializer_list<char16_t> characters)
{
    // An empty text ends with nothing, so it is false for any list of characters.
    if (text.isEmpty())
        return false;
    for (char16_t c : characters) {
        if (text.back() == c)
            return true;
    }
    return false;
}

} // namespace

CodeAssistContext &CodeAssistContext::shared()
{
    // A function-local static is built on the first call and lives until exit; every later call
    // returns the same object.
    static CodeAssistContext s_context;
    return s_context;
}

ReferenceView *CodeView::popup() const
{
    return m_popup;
}

void CodeView::setPopup(ReferenceView *popup)
{
    m_popup = popup;
}

RBLPopover *CodeView::popover() const
{
    return m_popover;
}

void CodeView::setPopover(RBLPopover *popover)
{
    m_popover = popover;
}

bool CodeView::isPopupShownHere() const
{
    // popupShown is shared by all views, so the list counts as shown here only when the popup was
    // last set up for this view.
    return context().popupShown && m_popup && m_popup->tv() == this;
}

int CodeView::caretLocation() const
{
    // The selection's start is a document position; stringIndexOf maps it to an index into
    // string(), the space every scan and replace here works in.
    return stringIndexOf(textCursor().selectionStart());
}

void CodeView::setCaretLocation(int location)
{
    QTextCursor cursor = textCursor();
    // Out-of-range locations are clamped to the text, e.g. -3 lands at 0 and a location past the
    // end lands at the end.
    cursor.setPosition(documentPositionOf(std::clamp(location, 0, int(string().size()))));
    setTextCursor(cursor);
}

void CodeView::replaceStringRange(int start, int end, const QString &text)
{
    QTextCursor cursor(document());
    cursor.setPosition(documentPositionOf(start));
    cursor.setPosition(documentPositionOf(end), QTextCursor::KeepAnchor);
    // The cursor stays after the inserted text and becomes the view's cursor, so caretLocation()
    // afterwards is start + text.size(); writeCode inserts its closing tag there.
    cursor.insertText(text);
    setTextCursor(cursor);
}

bool CodeView::isFrontView() const
{
    // Only the view the list was made for takes its row: after a jump the
    // style sheet is in front, and a class name must not land in it.
    if (!m_popup || m_popup->tv() != this)
        return false;
    // With no file view controller any view qualifies; with one, only the view whose file is the
    // controller's main file.
    return !m_fileviewController || (m_file && m_fileviewController->mainFile() == m_file.data());
}

// --- Scans ---------------------------------------------------------------------------

QString CodeView::getHeadForInsertionPoint() const
{
    return CodeAssistScanner::headForInsertionPoint(string(), caretLocation());
}

QString CodeView::getParent(int caret) const
{
    return CodeAssistScanner::parentTagText(string(), caret);
}

QString CodeView::getSuggetion() const
{
    return CodeAssistScanner::word(string(), caretLocation());
}

QString CodeView::getSuggetionForCodeType4() const
{
    return CodeAssistScanner::cssWord(string(), caretLocation());
}

QString CodeView::getSuggetion2() const
{
    return CodeAssistScanner::valueWord(string(), caretLocation());
}

void CodeView::detectCode()
{
    CodeAssistContext &c = context();
    c.caretLocation = caretLocation();
    // The style sheet case is chosen by name only: a display name with ".css" anywhere in it.
    const bool styleSheet = m_file && m_file->displayName().contains(QLatin1String(".css"));
    // The classification is stored in the shared context; popupReferenceWindow, writeCode and
    // moveListSelection read codeType and the tag fields from there rather than rescanning.
    const CodeAssistScanner::Classification found = CodeAssistScanner::classify(string(), c.caretLocation, styleSheet);
    c.codeType = found.codeType;
    c.currentTag = found.currentTag;
    c.attributeName = found.attributeName;
    c.tagText = found.tagText;
    c.parentTag = found.parentTag;
}

// --- The popup -----------------------------------------------------------------------

void CodeView::popupReferenceWindow()
{
    CodeAssistContext &c = context();
    // A negative codeType means the scan found nothing to offer here.
    if (c.codeType < 0 || !m_popup)
        return;
    c.caretLocation = caretLocation();
    const QString word = getSuggetion();

    switch (c.codeType) {
    case CodeAssistContext::TagNames:
        m_popup->setHtmlNodeList(word);
        break;
    case CodeAssistContext::AttributeNames:
        // Inside a style attribute the word is scanned as a CSS word, so a declaration list can be
        // offered within the tag.
        if (c.attributeName.trimmed() == QLatin1String("style"))
            m_popup->setHtmlNodeAttrubuteList(c.currentTag, c.attributeName, getSuggetionForCodeType4(), c.tagText);
        else
            m_popup->setHtmlNodeAttrubuteList(c.currentTag, c.attributeName, word, c.tagText);
        break;
    case CodeAssistContext::PropertyNames:
        m_popup->setCSSDeclarationList(getSuggetionForCodeType4());
        break;
    case CodeAssistContext::ScriptItems:
        // Script items never show the popover, and no state is changed.
        return;
    default:
        break;
    }

    QSizeF size(100, 20);
    // For the colour well the typed word is read as hex digits after a "#", so "ff0000" becomes
    // the well's colour.
    if (m_popup->assistType() == 2) {
        size = QSizeF(100, 40);
        m_popup->setColorWellColor(ColorUtil::colorFromHexadecimalValue(QStringLiteral("#") + word).toQColor());
        m_popup->activateColorWell(true);
    } else if (m_popup->assistType() == 1) {
        const QFontMetrics metrics(menloFont(11.0));
        int width = 0;
        // The width only ever grows: an entry wider than the width so far sets it to that entry's
        // advance plus 150.
        for (const QString &entry : m_popup->original()) {
            const int advance = metrics.horizontalAdvance(entry);
            if (advance > width)
                width = advance + 150;
        }
        // Rows are 18 high and the list is capped at 180: 5 entries give 90, 12 give 180.
        size = QSizeF(width, std::min<qsizetype>(18 * m_popup->original().size(), 180));
    }

    c.popupShown = true;
    // Set before the popover is shown, so isPopupShownHere() is already true for this view when
    // the popover appears.
    m_popup->setTv(this);
    if (m_popover) {
        // A shown popover only moves; a list of another size needs it anew.
        if (m_popover->isShown() && m_popover->contentSize() != size)
            m_popover->close();
        m_popover->setContentSize(size);
        // Under the line typed in, its left edge at the caret: the popover
        // centres itself on the rectangle, so the rectangle starts at the
        // caret and is as wide as the list.
        QTextCursor caret(document());
        caret.setPosition(documentPositionOf(c.caretLocation));
        const QRect glyph = cursorRect(caret);
        m_popover->showRelativeToRect(QRectF(glyph.left(), glyph.top(), std::max(1.0, size.width()),
                                             std::max(12, glyph.height())),
                                      viewport(), RectEdge::Below);
    }
}

void CodeView::closePopup()
{
    CodeAssistContext &c = context();
    if (c.keepAssisting) {
        DelayedPerform::cancel(this, "research", {});
        // While the list follows typing, closing becomes a new search 0.01 s later; cancelling
        // first keeps only one pending.
        DelayedPerform::perform(this, "research", {}, 0.01, [this] { research(); });
        return;
    }
    if (c.popupShown)
        hidePopupNow();
}

void CodeView::hidePopupNow()
{
    CodeAssistContext &c = context();
    // All three flags are cleared, so the next key starts with no list, no navigation and no
    // following.
    c.popupShown = false;
    c.listNavigation = false;
    c.keepAssisting = false;
    // A search started while the list followed the typing goes with it.
    DelayedPerform::cancel(this, "research", {});
    if (m_popover)
        m_popover->close();
    if (m_popup)
        m_popup->activateColorWell(false);
}

void CodeView::research()
{
    // The caret is read again here because keys typed since the search was scheduled may have
    // moved it.
    const int caret = caretLocation();
    context().caretLocation = caret;
    // The keys typed since the search was asked for may have ended the
    // name: a list opens only where one is still being typed (#99).
    if (caret == 0 || caret >= string().size() || charAt(string(), caret - 1) == u':'
        || CodeAssistScanner::endsName(string(), caret)) {
        // A caret at 0, at or past the end, just after ':' or where the scanner says a name ended
        // closes the list.
        hidePopupNow();
        return;
    }
    detectCode();
    if (context().codeType < 0) {
        hidePopupNow();
        return;
    }
    popupReferenceWindow();
}

void CodeView::forceClose()
{
    // Hidden first, so the write happens with the list already closed, and only in the front view.
    hidePopupNow();
    if (isFrontView())
        writeCode();
}

void CodeView::outlineClicked()
{
    if (isFrontView())
        setFocus(Qt::OtherFocusReason);
}

void CodeView::changeColor(const QColor &color)
{
    // Colours are written only while a colour-well list is shown.
    if (!context().popupShown || !m_popup || m_popup->assistType() != 2)
        return;
    m_popup->setColorWellColor(color);
    writeCode();
}

void CodeView::doSaveAndRefreshAfterDelay()
{
    // Each call cancels the pending one, so a run of calls within 0.25 s ends in a single detect
    // and write.
    DelayedPerform::cancel(this, "doSaveAndRefreshAfterDelay", {});
    DelayedPerform::perform(this, "doSaveAndRefreshAfterDelay", {}, 0.25, [this] {
        detectCode();
        writeCode();
    });
}

void CodeView::moveListSelection(bool down, bool command)
{
    CodeAssistContext &c = context();
    // This needs m_popup; keyDown calls it only when the popup has list type 1.
    OutlineView *list = m_popup->referenceOutlineView();
    c.listNavigation = true;
    const int row = list->selectedRow();
    const int count = list->numberOfRows();
    int next = row;
    // Moves stop at the ends: with 5 rows, row 4 going down stays 4, and row 0 going up stays 0.
    if (down && row + 1 < count)
        next = row + 1;
    else if (!down && row >= 1)
        next = row - 1;
    if (next != row && next >= 0) {
        list->selectRowIndexes({next}, false);
        list->scrollRowToVisible(next);
    }
    // With Command, codeType 2 or higher also writes the newly selected row after the debounce.
    if (command && c.codeType >= 2)
        doSaveAndRefreshAfterDelay();
    DelayedPerform::cancel(this, "initVericalMove", {});
    // listNavigation stays true until 0.1 s after the last arrow.
    DelayedPerform::perform(this, "initVericalMove", {}, 0.1, [] { context().listNavigation = false; });
}

// --- Writing the chosen item ---------------------------------------------------------------

void CodeView::writeCode()
{
    if (!m_popup)
        return;
    MarkUpElement colour;
    const MarkUpElement *item = nullptr;
    // The colour well has no selected row, so a temporary element carries the well colour's hex
    // value as its code.
    if (m_popup->assistType() == 2) {
        colour.setCode(ColorUtil::hexadecimalValue(RGBAColor::fromQColor(m_popup->colorWellColor())));
        item = &colour;
    } else {
        item = m_popup->selectedElement();
    }
    // A null code writes nothing; an empty one still goes on.
    if (!item || item->code().isNull())
        return;
    const QString code = item->code();
    const bool tagItem = item->codeType() == CodeAssistContext::TagNames;

    // At the start of the text, where this view's caret stood before.
    int caret = caretLocation();
    // At the text's start, the caret saved earlier is used, clamped to the text; if that is still
    // below 1, nothing is written.
    if (caret < 1)
        caret = std::min(m_previousCaretLocation, int(string().size()));
    if (caret < 1)
        return;
    setCaretLocation(caret);

    const QString &text = string();
    QString word = getSuggetion();
    const int length = int(text.size());
    // b is the character just before the typed word; a is its first character, or the one at the
    // caret when the word is empty, and is null when caret + 1 - word.size() reaches the length.
    const QChar b = charAt(text, caret - 1 - word.size());
    const QChar a = caret + 1 - word.size() < length ? charAt(text, caret - word.size()) : QChar();
    const bool bBlank = b == u' ';
    const bool aBlank = a == u' ';
    const bool aEnds = a == u'"' || a == u'>' || a == u'/';

    QString insert;
    QString closing;
    int stepBack = 0;
    if (bBlank && aBlank) {
        // Between two blanks the code is inserted at the caret and the word is left in place.
        replaceStringRange(caret, caret, code);
        updateSyntaxColor();
        return;
    }
    if (!bBlank && aBlank) {
        insert = u' ' + code;
    } else if (bBlank && !aBlank) {
        if (aEnds) {
            insert = code;
        } else if (tagItem) {
            insert = u'<' + code;
            closing = getCloseTag(charAt(text, caret), code);
        } else {
            insert = code;
        }
    } else if (aEnds) {
        insert = word.isEmpty() ? code : u' ' + code;
    } else if (!tagItem) {
        insert = code;
    } else {
        // A "<" is added only when one does not already precede the word.
        insert = b == u'<' ? code : u'<' + code;
        if (!WebCoreObjects::shouldClose(code)) {
            closing = QStringLiteral(">");
        } else if (length <= caret + 1) {
            closing = QStringLiteral("></") + code + u'>';
        } else {
            closing = getCloseTag(charAt(text, caret), code);
            // The caret is later moved back to just after the opening tag: "div" gives "></div>",
            // 7 long, so stepBack 6 puts the caret after the first '>'.
            stepBack = int(closing.size()) - 1;
        }
    }

    // Property values drop the insert built above: the value word is replaced by the code, with
    // ';' added unless the next character is ';' or a blank.
    if (item->codeType() == CodeAssistContext::PropertyValues) {
        word = getSuggetion2();
        const QChar next = charAt(text, caret);
        if (next != u';' && next != u' ')
            insert = code + u';';
    }

    const int start = caret - int(word.size());
    replaceStringRange(start, caret, insert);
    if (!closing.isEmpty())
        replaceStringRange(caretLocation(), caretLocation(), closing);
    if (endsWithAny(insert, {u'"', u';'}))
        setCaretLocation(start + int(insert.size()) - 1);
    if (endsWithAny(insert, {u':'})) {
        // A name ending in ':' reopens the list at once for its values.
        detectCode();
        popupReferenceWindow();
    }
    if (stepBack > 0)
        setCaretLocation(caretLocation() - stepBack);
    updateSyntaxColor();
}
