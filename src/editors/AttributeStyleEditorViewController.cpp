/*
 * Shows the style text of one object, either an element's "style" attribute or a CSS rule, in a
 * fixed list of property editors. Changes are turned into notifications, and the object itself is
 * never written. showObject resets the editors and feeds them the text through setStyleValue;
 * declarations that no editor takes become NoEditor pass-throughs. valueFromEditors rebuilds the
 * text, and valueChanged announces either a Change while a gesture is held or an End. endGesture
 * folds a whole gesture into one Change back to its start plus one End. Observers for undo/redo,
 * attribute mutations and refused edits bring the panel back in line with the object; initEditor
 * must run before any of this, and setStyledObject calls it.
 */
#include "AttributeStyleEditorViewController.h"

#include "AttributeEditor.h"
#include "ComboEnumEditor.h"
#include "FourLengthsEditor.h"
#include "MouseGesture.h"
#include "NoEditor.h"
#include "NumberStyleEditor.h"
#include "StyleValueMap.h"

#include "cssrules/CSSOutlineDelegate.h"
#include "cssrules/CSSRule.h"
#include "foundation/InspectUndoManager.h"
#include "platform/kit/ColorPanel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleDeclaration.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMMutationEvent.h"
#include "stylesheet/StringCSSValue.h"
#include "workspace/File.h"

#include <QColorDialog>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

namespace {

// Used both to read the element's inline style and to filter attribute-mutation events.
const QString kStyle = QStringLiteral("style");

} // namespace

AttributeStyleEditorViewController::AttributeStyleEditorViewController(QObject *parent)
    : ViewController(parent)
{
}

AttributeStyleEditorViewController::~AttributeStyleEditorViewController()
{
    // Removes the element listener whose lambda captures this, before the object goes away.
    stopObserving();
    NotificationCenter::defaultCenter().removeObserver(this);
    // The pass-through editors are owned here, allocated with new in setStyleValue.
    qDeleteAll(m_originals);
}

void AttributeStyleEditorViewController::initEditor()
{
    // Every setStyledObject calls this, so the guard keeps observers and connections from being
    // added twice.
    if (m_initialized)
        return;
    m_initialized = true;
    // Loads the view so the editor list is in place before the set below is built from it.
    view();
    // Null slots are skipped; the set lets the handler match a sender by address alone, without
    // any cast.
    for (AttributeEditor *editor : std::as_const(m_editors)) {
        if (editor)
            m_editorSet.insert(editor);
    }
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("AttributeEditorValueChanged"), nullptr,
                                                    [this](const Notification &notification) {
                                                        // Notifications whose object is not one of this
                                                        // panel's editors are ignored.
                                                        if (m_editorSet.contains(notification.object))
                                                            valueChanged();
                                                    });
    // An edit the DOM tree refused (the file does not hold the element) or
    // the rules panel refused (no sheet's text holds the rule) left the
    // object as it was: so does the panel.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("StyleAttributeEditRefused"), nullptr,
                                                    [this](const Notification &notification) {
                                                        // A refusal counts only when it names the object
                                                        // shown now; showObject then reloads the unchanged
                                                        // text, discarding the editors' values.
                                                        if ((m_element && notification.object == m_element.get())
                                                            || (m_rule && notification.object == m_rule.get()))
                                                            showObject();
                                                    });
    // The end is queued for the next event-loop turn rather than run inside the release signal.
    connect(&MouseGesture::shared(), &MouseGesture::released, this, [this] {
        // After the release has reached its widget: a stepper's last step
        // comes with it.
        if (m_gestureStart)
            QTimer::singleShot(0, this, &AttributeStyleEditorViewController::endGesture);
    });
    // The colours a choice in the colour panel passes through are one step (#78).
    connect(&ColorPanel::sharedColorPanel(), &ColorPanel::choiceEnded, this,
            &AttributeStyleEditorViewController::endGesture);
    // Without an undo manager, undo and redo are not followed; elements are still followed through
    // their attribute listener.
    if (InspectUndoManager *undo = File::sharedUndoManager()) {
        connect(undo, &InspectUndoManager::didUndoChange, this, &AttributeStyleEditorViewController::reReadIfChanged);
        connect(undo, &InspectUndoManager::didRedoChange, this, &AttributeStyleEditorViewController::reReadIfChanged);
    }
    // Starts with nothing shown, which leaves the view disabled.
    clearStyledObject();
}

void AttributeStyleEditorViewController::setStyledObject(DOMNode *element)
{
    // Runs before m_element and m_rule change, because announce reads them to name the object the
    // gesture edited.
    initEditor();
    // A gesture still open is the old object's edit: recorded, as the page
    // shows it already.
    endGesture();
    stopObserving();
    m_rule.reset();
    // Non-element nodes and null leave nothing shown; shared_from_this keeps the node alive while
    // it is shown.
    m_element = element && element->isElement() ? element->shared_from_this() : nullptr;
    if (m_element) {
        // The "style" attribute changed by anyone else (undo, the attribute
        // inspector, a page script) is read again.
        m_element->addEventListener(DOMEventType::attrModified, this, [this](const DOMMutationEvent &event) {
            // Only mutations of this element's own "style" attribute count; events naming another
            // target are ignored.
            if (event.target == m_element.get() && event.attrName == kStyle)
                reReadIfChanged();
        });
    }
    showObject();
}

void AttributeStyleEditorViewController::setRulesPanel(CSSOutlineDelegate *rules)
{
    // The QPointer guard makes the provider answer nullopt once the rules panel is gone, so
    // currentObjectText falls back to the live rule.
    setRuleTextProvider([guard = QPointer<CSSOutlineDelegate>(rules)](const DOMCSSRulePtr &rule) -> std::optional<QString> {
        const CSSRulePtr row = guard ? guard->cssRuleByDOMCSSStyleRule(rule) : nullptr;
        const StyleDeclarationPtr declaration = row ? row->styleDeclaration() : nullptr;
        if (!declaration)
            return std::nullopt;
        return declaration->generateBody();
    });
}

void AttributeStyleEditorViewController::setStyledObject(const DOMCSSRulePtr &rule)
{
    initEditor();
    endGesture();
    stopObserving();
    m_element.reset();
    // A rule gets no listener, so changes to it are noticed only through the undo/redo signals and
    // refusals.
    m_rule = rule;
    showObject();
}

void AttributeStyleEditorViewController::clearStyledObject()
{
    endGesture();
    stopObserving();
    m_element.reset();
    m_rule.reset();
    showObject();
}

void AttributeStyleEditorViewController::stopObserving()
{
    // Listeners are removed by owner, so every listener this object added to the element goes.
    if (m_element)
        m_element->removeEventListeners(this);
    // Drops an open gesture without announcing it; callers that must record it run endGesture
    // first.
    m_gestureStart.reset();
}

QString AttributeStyleEditorViewController::currentObjectText() const
{
    // The cast holds because setStyledObject keeps only nodes for which isElement() is true.
    if (m_element)
        return static_cast<DOMElement *>(m_element.get())->getAttribute(kStyle);
    if (m_rule) {
        // The provider's text wins; when it answers nullopt, the rule's live style is used, and
        // with neither the text is empty.
        if (m_ruleTextProvider) {
            if (const std::optional<QString> text = m_ruleTextProvider(m_rule))
                return *text;
        }
        if (const DOMCSSStyleDeclarationPtr style = m_rule->style())
            return style->cssText();
    }
    return {};
}

void AttributeStyleEditorViewController::showObject()
{
    // Resetting first keeps the previous object's values out of editors that the new text gives no
    // declaration; with an empty text setStyleValue returns early and the reset values stay.
    resetEditors();
    const QString text = currentObjectText();
    QM_DEBUG(text.left(200));
    // After a read, all baselines describe the same state: m_originalCSSText for valueCommit,
    // m_preCSSText for change detection, and m_editorsText for the panel's own rewriting of the
    // text.
    m_originalCSSText = text;
    m_preCSSText = text;
    setStyleValue(text);
    // The rewriting can differ from the text read, since pass-throughs come first and then the
    // editors in list order.
    m_editorsText = valueFromEditors();
    if (QWidget *panel = ViewController::view())
        panel->setEnabled(hasStyledObject());
}

void AttributeStyleEditorViewController::reReadIfChanged()
{
    // The receivers of an announcement change the object: that is no change
    // made elsewhere.
    if (!hasStyledObject() || m_gestureStart || m_announcing)
        return;
    // Compares against the last text announced, so an object that holds exactly what the panel
    // announced is not re-read and the editors keep their state.
    if (currentObjectText() != m_preCSSText)
        showObject();
}

void AttributeStyleEditorViewController::resetEditors()
{
    // Slot i of m_editors edits properties[i]; the list holds 29 names.
    static const QList<QString> properties = {
        QStringLiteral("display"),        QStringLiteral("float"),          QStringLiteral("position"),
        QStringLiteral("text-decoration"), QStringLiteral("font-style"),    QStringLiteral("font-family"),
        QStringLiteral("font-weight"),    QStringLiteral("text-align"),     QStringLiteral("margin"),
        QStringLiteral("padding"),        QStringLiteral("border-radius"),  QStringLiteral("border"),
        QStringLiteral("width"),          QStringLiteral("height"),         QStringLiteral("left"),
        QStringLiteral("top"),            QStringLiteral("right"),          QStringLiteral("bottom"),
        QStringLiteral("z-index"),        QStringLiteral("opacity"),        QStringLiteral("color"),
        QStringLiteral("font-size"),      QStringLiteral("line-height"),    QStringLiteral("letter-spacing"),
        QStringLiteral("text-shadow"),    QStringLiteral("box-shadow"),     QStringLiteral("background"),
        QStringLiteral("-webkit-filter"), QStringLiteral("-webkit-transform"),
    };
    for (int i = 0; i < m_editors.size(); ++i) {
        AttributeEditor *editor = m_editors[i];
        if (!editor)
            continue;
        editor->setProperty(properties[i]);
        // A four-sided editor also gets the longhands that StyleValueMap derives from its
        // shorthand name.
        if (auto *sides = qobject_cast<FourLengthsEditor *>(editor))
            sides->setProperties(StyleValueMap::splitLonghands(properties[i]));
        editor->reset();
    }
    // Re-applied on every reset: the keywords plus the nine hundreds.
    m_fontWeightEditor->setValidValues({QStringLiteral("normal"), QStringLiteral("bold"), QStringLiteral("bolder"),
                                        QStringLiteral("lighter"), QStringLiteral("100"), QStringLiteral("200"),
                                        QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500"),
                                        QStringLiteral("600"), QStringLiteral("700"), QStringLiteral("800"),
                                        QStringLiteral("900")});
    m_zIndexEditor->setIsInteger(true);
    // The previous object's pass-throughs and as-read records are dropped so valueFromEditors
    // cannot mix them in.
    qDeleteAll(m_originals);
    m_originals.clear();
    m_asRead.clear();
}

void AttributeStyleEditorViewController::setStyleValue(const QString &cssText)
{
    // An empty map leaves the editors reset, with no pass-throughs and no as-read records.
    StyleValueMap map = StyleValueMap::fromStyleText(cssText);
    if (map.isEmpty())
        return;
    // Editors read in list order and mark what they take, so an earlier editor wins a declaration
    // that two could hold.
    for (AttributeEditor *editor : std::as_const(m_editors)) {
        if (!editor)
            continue;
        // Snapshot of the taken flags, so the difference after readStyle isolates this editor's
        // declarations.
        QList<bool> takenBefore;
        for (const StyleValueMap::Declaration &entry : map.declarations())
            takenBefore.append(entry.taken);
        editor->readStyle(map);
        QStringList written;
        for (qsizetype i = 0; i < map.declarations().size(); ++i) {
            const StyleValueMap::Declaration &entry = map.declarations().at(i);
            // Only declarations this editor newly took, raw ones excepted, are kept as written:
            // name "color" with written value "red" gives "color:red;".
            if (entry.taken && !takenBefore.at(i) && !entry.raw)
                written.append(entry.name + u':' + entry.writtenValue + u';');
        }
        // written and lastWritten both start as the text read.
        m_asRead.insert(editor, {editor->styleRepresentation(), written.join(u' '), written.join(u' ')});
    }
    const QList<StyleValueMap::Declaration> left = map.remaining();
    if (!left.isEmpty()) {
        QStringList names;
        // The debug line lists at most 20 names, followed by the total count.
        for (qsizetype i = 0; i < left.size() && i < 20; ++i)
            names.append(left[i].name);
        QM_DEBUG(QStringLiteral("NoEditors: %1 (%2)").arg(names.join(QStringLiteral(", "))).arg(left.size()));
    }
    m_originals.reserve(left.size());
    // What no editor took is kept as a pass-through, in the order it was written.
    for (const StyleValueMap::Declaration &entry : left) {
        auto *passThrough = new NoEditor;
        passThrough->setProperty(entry.name);
        passThrough->setValue(entry.writtenValue);
        m_originals.append(passThrough);
    }
}

QString AttributeStyleEditorViewController::valueFromEditors() const
{
    QStringList parts;
    // Pass-throughs come first, so in the rebuilt text they move ahead of the declarations the
    // editors hold.
    for (const NoEditor *original : m_originals) {
        if (const std::optional<QString> text = original->styleRepresentation())
            parts.append(*text);
    }
    for (const AttributeEditor *editor : m_editors) {
        if (!editor)
            continue;
        const std::optional<QString> text = editor->styleRepresentation();
        // An editor whose value is what it read writes the declarations as they were.
        const auto asRead = m_asRead.constFind(editor);
        // Two nullopts also compare equal, so an editor that read nothing and still writes nothing
        // adds nothing; lastWritten returns to the text as read.
        if (asRead != m_asRead.cend() && asRead->representation == text) {
            asRead->lastWritten = asRead->written;
            if (!asRead->written.isEmpty())
                parts.append(asRead->written);
            continue;
        }
        // One changed: what it left alone keeps the text it was written with (#99).
        if (text && asRead != m_asRead.cend()) {
            // lastWritten carries each result forward, so the next edit builds on it rather than
            // on the text as read.
            asRead->lastWritten = StringCSSValue::keptEdit(asRead->lastWritten, *text);
            parts.append(asRead->lastWritten);
        } else if (text) {
            parts.append(*text);
        }
    }
    return parts.join(u' ');
}

void AttributeStyleEditorViewController::valueChanged()
{
    if (!hasStyledObject())
        return;
    const QString text = valueFromEditors();
    // Matching either the last announced text or the editors' last text counts as no change, so
    // repeated notifications with the same result post nothing.
    if (text == m_preCSSText || text == m_editorsText)
        return;
    const QString old = m_preCSSText;
    const QString editedFrom = m_editorsText;
    m_preCSSText = text;
    m_editorsText = text;
    // On the first change of a gesture the start texts are saved; every step is posted as a
    // Change, and endGesture folds them together later.
    if (m_gestureStart || isGestureHeld()) {
        if (!m_gestureStart) {
            m_gestureStart = old;
            m_gestureEditorsStart = editedFrom;
        }
        announce(Stage::Change, text, old, editedFrom);
        return;
    }
    // Outside a gesture, each change is its own End.
    announce(Stage::End, text, old, editedFrom);
}

bool AttributeStyleEditorViewController::isGestureHeld() const
{
    // A colour chosen in the shared colour panel, until the choice is made;
    // a button held on the panel's controls or in a popover opened from the
    // panel (a palette); a press elsewhere (a drag in another pane) is no
    // gesture of the panel.
    if (ColorPanel::sharedColorPanel().isReporting())
        return true;
    const MouseGesture &gesture = MouseGesture::shared();
    if (!m_editorView || !gesture.isButtonHeld())
        return false;
    // A press inside the editor view counts.
    if (gesture.isButtonHeldIn(m_editorView))
        return true;
    const QWidget *pressed = gesture.pressedWidget();
    const QWidget *window = pressed ? pressed->window() : nullptr;
    if (!window)
        return false;
    // A press in the colour dialog's window counts.
    if (window == static_cast<const QWidget *>(ColorPanel::sharedColorPanel().dialog()))
        return true;
    // A popover counts when its window's parent chain reaches the panel's window.
    for (const QWidget *w = window->parentWidget(); w; w = w->parentWidget()) {
        if (w == m_editorView->window())
            return true;
    }
    return false;
}

void AttributeStyleEditorViewController::endGesture()
{
    if (!m_gestureStart)
        return;
    const QString start = *m_gestureStart;
    // Reset before announcing, so a valueChanged reached from a receiver does not see the gesture
    // as still open.
    m_gestureStart.reset();
    // A gesture that ended on its starting text posts nothing more.
    if (!hasStyledObject() || m_preCSSText == start)
        return;
    // The receivers record one step from the text before the gesture.
    announce(Stage::Change, start, m_preCSSText, m_editorsText);
    // Steps 10px, 12px, 14px: first a Change to "width:10px" with oldValue 14px, then an End to
    // 14px from 10px, which is one step.
    announce(Stage::End, m_preCSSText, start, m_gestureEditorsStart);
}

void AttributeStyleEditorViewController::valueCommit()
{
    if (!hasStyledObject())
        return;
    const QString text = valueFromEditors();
    // Measured against the text as shown, so it spans every change since then; editedFrom is that
    // text too.
    if (text != m_originalCSSText)
        announce(Stage::End, text, m_originalCSSText, m_originalCSSText);
}

void AttributeStyleEditorViewController::announce(Stage stage, const QString &styleValue, const QString &oldValue,
                                                  const QString &editedFrom)
{
    QVariantMap info{{QStringLiteral("styleValue"), styleValue}, {QStringLiteral("oldValue"), oldValue}};
    QString name;
    // Only element notifications carry editedFrom.
    if (m_element) {
        info.insert(QStringLiteral("element"), QVariant::fromValue(m_element.get()));
        info.insert(QStringLiteral("editedFrom"), editedFrom);
        name = stage == Stage::Change ? QStringLiteral("StyleAttributeEditChange") : QStringLiteral("StyleAttributeEditEnd");
    } else {
        info.insert(QStringLiteral("rule"), QVariant::fromValue(m_rule));
        name = stage == Stage::Change ? QStringLiteral("StyleEditChange") : QStringLiteral("StyleEditEnd");
    }
    // A receiver may show another object in this panel; the element stays alive meanwhile.
    const DOMNodePtr keep = m_element;
    // Saving and restoring the flag keeps it set through nested announcements until the outermost
    // one returns.
    const bool wasAnnouncing = m_announcing;
    m_announcing = true;
    NotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
    m_announcing = wasAnnouncing;
}

void AttributeStyleEditorViewController::setRules(const QList<DOMCSSRulePtr> &rules, DOMNode *element)
{
    view();
    // The same element again keeps the list and its selection, even if the rules passed differ.
    if (element && m_rulesElement.get() == element)
        return;
    m_rulesElement = element && element->isElement() ? element->shared_from_this() : nullptr;
    m_cssRules = rules;
    m_ruleListView->clear();
    // Row 0 exists only when an element is given; updateSelection shifts the rows to match.
    if (m_rulesElement)
        m_ruleListView->addItem(QStringLiteral("Style Attribute"));
    for (const DOMCSSRulePtr &rule : rules)
        m_ruleListView->addItem(rule && rule->type() == 1 ? rule->selectorText() : QStringLiteral("other"));
    m_ruleListView->setVisible(m_ruleListView->count() > 0);
    updateSelection();
}

void AttributeStyleEditorViewController::updateSelection()
{
    int row = m_ruleListView->currentRow();
    // After setRules clears the list no row is current, so a new list shows nothing until a row is
    // chosen.
    if (row < 0) {
        clearStyledObject();
        return;
    }
    if (m_rulesElement) {
        if (row == 0) {
            setStyledObject(m_rulesElement.get());
            return;
        }
        // With the style-attribute row, row 2 selects m_cssRules[1].
        --row;
    }
    if (row < m_cssRules.size())
        setStyledObject(m_cssRules[row]);
}
