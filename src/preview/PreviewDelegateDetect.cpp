// PreviewDelegate: element detection. With detection on, the element under
// the pointer becomes the selected element and the overlay follows it; a
// click locks the element under it (the main window routes the click here),
// selects it in the DOM tree and lists its rules; Escape leaves detection.

#include "PreviewDelegate.h"

#include "BackgroundView.h"
#include "ExWebView.h"

#include "interfaces/CSSOutlineDelegateInterface.h"
#include "interfaces/PreviewDomTreeInterface.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebFrameMirror.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>

// Runs the preview's element detection. doDetectPreview switches the web view between HoverDetect
// and DetectOff, and both detect buttons are kept checked to match the view. Pointer moves go
// through pickableElement, which climbs out of subframes to an element of the inspected document;
// that element becomes the view's selected element and the overlay is drawn over it. On a press
// the view is asked again, asynchronously, for the element at the click point. If the view is by
// then in ElementLocked, the element is locked: the DOM tree selects it, the CSS outline lists its
// rules, and "elementPicked" is posted. Clearing drops the selection, hides the overlay and
// deselects the tree.
void PreviewDelegate::doDetectPreview(bool on)
{
    if (!m_webview)
        return;
    if (on) {
        m_webview->showDetectLayer();
        m_webview->setDetectState(ExWebViewInterface::HoverDetect);
        if (m_cssOutlineDelegate)
            m_cssOutlineDelegate->resetCategorySelector();
    } else {
        m_webview->setDetectState(ExWebViewInterface::DetectOff);
        m_webview->unsetCursor();
    }
    // The buttons follow the view's state rather than on, so both detect buttons agree whichever
    // one was clicked.
    updateDetectButtonState();
    if (m_window) {
        // Raising and activating the window lets the view take the focus that
        // updateDetectButtonState gives it while hovering.
        m_window->raise();
        m_window->activateWindow();
    }
}

void PreviewDelegate::detectPreview(QAbstractButton *button)
{
    // A null button counts as unchecked and turns detection off.
    doDetectPreview(button && button->isChecked());
}

bool PreviewDelegate::isDetectButtonOn() const
{
    return m_webview && m_webview->detectState() == ExWebViewInterface::HoverDetect;
}

void PreviewDelegate::updateDetectButtonState()
{
    const bool hovering = isDetectButtonOn();
    // Either button pointer may be null; each one present mirrors the view's hover state.
    for (QAbstractButton *button : {m_detectButton.data(), m_detectButton2.data()}) {
        if (button)
            button->setChecked(hovering);
    }
    // hovering is only true when m_webview exists, so this branch needs no null check.
    if (hovering)
        m_webview->setFocus(Qt::OtherFocusReason);
    else if (m_webview)
        m_webview->unsetCursor();
}

DOMNode *PreviewDelegate::selectedElement() const
{
    return m_webview ? m_webview->selectedElement() : nullptr;
}

DOMNode *PreviewDelegate::pickableElement(DOMNode *node) const
{
    // The view answers a point over a frame with the element inside it; the
    // inspectors never take an element of a document they do not show (#97).
    const DOMDocumentPtr inspected = m_domTreeDocument.lock();
    // Each pass replaces a node of a subframe's document with its frame's owner element in the
    // parent frame's document, so a node two frames deep takes two passes. The result is null when
    // the frame is unknown, is the main frame, or its parent has no document.
    while (node && m_webview && node->ownerDocument() != inspected.get()) {
        const WebFrameMirror *frame = m_webview->frameWithDocument(node->ownerDocument());
        const WebFrameMirror *parent = frame && !frame->isMainFrame() ? m_webview->bridge().frame(frame->parentFrameId()) : nullptr;
        node = parent && parent->document() ? parent->document()->nodeForId(frame->ownerNodeId()) : nullptr;
    }
    // Without a DOM tree delegate the climbed node itself is returned.
    return m_domTreeDelegate && node ? m_domTreeDelegate->getPaticulerElement(node) : node;
}

void PreviewDelegate::webViewMouseDidMoveOverElement(DOMNode *node, Qt::KeyboardModifiers)
{
    if (!m_webview)
        return;
    DOMNode *element = pickableElement(node);
    // Hovering the already selected element only refreshes the cursor, and setDetectCursor checks
    // the state itself.
    if (element && element == selectedElement()) {
        setDetectCursor();
        return;
    }
    if (m_webview->detectState() != ExWebViewInterface::HoverDetect || !element)
        return;
    m_webview->setSelectedElement(element->shared_from_this());
    m_webview->drawDetectLayer(element);
    setDetectCursor();
}

void PreviewDelegate::setDetectCursor()
{
    if (m_webview && m_webview->detectState() == ExWebViewInterface::HoverDetect)
        m_webview->setCursor(Qt::PointingHandCursor);
}

void PreviewDelegate::detectLockDownHandler(QMouseEvent *event)
{
    updateDetectButtonState();
    if (!event || !m_webview) {
        lockElement(selectedElement());
        return;
    }
    // The element under the click is asked anew: the answer to the last move
    // may not have come yet, or may be of another point.
    QPointer<PreviewDelegate> guard(this);
    // The hovered element is held as a shared pointer so it stays alive as the fallback when the
    // click point yields nothing pickable.
    const DOMNodePtr hovered = m_webview->sharedSelectedElement();
    m_webview->elementAtPoint(m_webview->mapFromGlobal(event->globalPosition()), [guard, hovered](const DOMNodePtr &node) {
        // The guard drops the answer if the delegate is gone. The state check drops it if
        // detection was left or went back to hovering before the answer came.
        if (!guard || !guard->m_webview || guard->m_webview->detectState() != ExWebViewInterface::ElementLocked)
            return;
        DOMNode *element = guard->pickableElement(node.get());
        if (!element) {
            guard->lockElement(hovered.get());
            return;
        }
        // The selection and overlay are redrawn only when they do not already show this element.
        if (element != guard->selectedElement() || guard->m_webview->detectView()->element() != element) {
            guard->m_webview->setSelectedElement(element->shared_from_this());
            guard->m_webview->drawDetectLayer(element);
        }
        guard->lockElement(element);
    });
}

void PreviewDelegate::lockElement(DOMNode *element)
{
    if (m_domTreeDelegate)
        m_domTreeDelegate->selectNode(element);
    if (m_domTreeDelegate)
        m_domTreeDelegate->reloadSelectedRow();
    if (m_cssOutlineDelegate)
        m_cssOutlineDelegate->updateRulesByElement(element);
    // The click's element is known: what waited for the pick may change the
    // page's layout now (the full-size preview leaves, #79).
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("elementPicked"), this);
}

void PreviewDelegate::detectLockCommitHandler(QMouseEvent *)
{
}

bool PreviewDelegate::elementIsEditable() const
{
    const DOMNode *element = selectedElement();
    if (!element)
        return false;
    // A text node is editable itself. An element is editable only when its single child is text:
    // <p>Hi</p> qualifies, <p>Hi<b>!</b></p> does not.
    if (element->nodeName() == QLatin1String("#text"))
        return true;
    return element->childCount() == 1 && element->firstChild()->isText();
}

void PreviewDelegate::clearDetectLayer()
{
    if (m_webview) {
        m_webview->setSelectedElement(nullptr);
        m_webview->hideDetectLayer();
    }
    if (m_domTreeDelegate)
        m_domTreeDelegate->selectNode(nullptr);
}

void PreviewDelegate::clearDetectLayerWithNode(DOMNode *node)
{
    // A text node stands for its parent.
    const auto element = [](DOMNode *candidate) {
        return candidate && candidate->isText() ? candidate->parentNode() : candidate;
    };
    // When both resolve to the same element, such as a selected <p> and its text child, only the
    // selection is replaced and the overlay and rules stay.
    if (element(node) == element(selectedElement())) {
        if (m_webview)
            m_webview->setSelectedElement(node ? node->shared_from_this() : nullptr);
        return;
    }
    clearDetectLayer();
    if (m_cssOutlineDelegate)
        m_cssOutlineDelegate->updateRulesByElement(nullptr);
}

void PreviewDelegate::updateDetectLayer()
{
    if (m_webview)
        m_webview->redrawWithLastDimnsiton();
}

void PreviewDelegate::webViewDidScroll()
{
    updateDetectLayer();
}

void PreviewDelegate::invalidateElementInformation()
{
    setElementInformation(selectedElement());
}

bool PreviewDelegate::includeInRect(const QRectF &rect, const QPointF &point)
{
    // The inequalities are strict, so edge points fall outside: for rect (0,0,10,10), point (0,5)
    // is false.
    return point.x() > rect.x() && point.x() < rect.x() + rect.width() && point.y() > rect.y()
        && point.y() < rect.y() + rect.height();
}

void PreviewDelegate::setElementInformation(DOMNode *element)
{
    // Rules follow the element only while hovering, so a locked element keeps its listed rules.
    if (m_webview && m_webview->detectState() == ExWebViewInterface::HoverDetect && m_cssOutlineDelegate)
        m_cssOutlineDelegate->updateRulesByElement(element);
}

void PreviewDelegate::createAllRuleList(DOMElement *element, const QString &presudeElement,
                                        QList<DOMMatchedRule> &allRules)
{
    DOMDocument *document = m_webview ? m_webview->mainFrameDocument() : nullptr;
    if (!document || !element)
        return;
    // Matches are appended to allRules, keeping earlier entries. Only the main frame's document is
    // asked.
    allRules += document->getMatchedCSSRules(element, presudeElement, false);
}
