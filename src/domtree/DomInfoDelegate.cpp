/*
 * Backs the attribute pane: a flat two-column list of one element's attribute names and values,
 * with a name and value entry bar and add and remove buttons above it. initDomInfo chooses the
 * node to show and listens to its attrModified events. reloadAttributes copies the element's
 * attributes into m_names and m_values, which the outline's data-source callbacks read by row
 * index. Adding, removing and typing a value go through doSetAttr, doRemoveAttr and
 * doChangeAttrValue; each registers an undo action that puts the earlier attributes or value back,
 * notes the edit with the tree delegate, and lists the pane again. When a tree delegate is set, it
 * decides whether the element may be edited and supplies the undo targets.
 */
#include "DomInfoDelegate.h"

#include "DOMEditRecord.h"
#include "DOMInfoCell.h"
#include "DOMNodeEx.h"
#include "DomTreeDelegate.h"

#include "foundation/InspectUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/NamedImage.h"
#include "platform/kit/OutlineView.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMMutationEvent.h"
#include "platform/web/dom/DOMNamespaces.h"
#include "stylesheet/WebCoreObjects.h"
#include "toolkit/OutlineViewEx.h"
#include "workspace/File.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row item is an opaque pointer holding the row index plus one, so row 0 is never the null
// pointer that stands for the outline's root; index 0 gives pointer 1, index 4 gives pointer 5.
void *itemAt(int index)
{
    return reinterpret_cast<void *>(quintptr(index) + 1);
}

// The inverse of itemAt: pointer 5 gives index 4, and the null root gives -1, which every caller
// treats as out of range.
int indexOf(void *item)
{
    return int(reinterpret_cast<quintptr>(item)) - 1;
}

// Every undo registration here goes to the file's shared manager; when it is null, callers skip
// registering.
InspectUndoManager *undoManager()
{
    return File::sharedUndoManager();
}

} // namespace

DomInfoDelegate::DomInfoDelegate(QObject *parent)
    : QObject(parent)
{
}

DomInfoDelegate::~DomInfoDelegate()
{
    // Removes the listener first, because its callback captures this and must not run once the
    // delegate is gone.
    watchShownNode(nullptr);
    if (m_domInfo)
        m_domInfo->setDataSource(nullptr);
    // m_view is a QPointer, so if a parent already destroyed the widget, this deletes nothing.
    delete m_view.data();
}

void DomInfoDelegate::awakeFromNib()
{
    // The widgets are built once; a later call leaves the existing view in place.
    if (m_view)
        return;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("domInfoContent"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *list = new OutlineViewEx(m_view);
    list->setObjectName(QStringLiteral("domInfo"));
    // The values take the width the names leave: columns wider than the
    // list would let an edit scroll it sideways, cutting off the names'
    // first letters for good.
    list->setTableColumns({TableColumn{QStringLiteral("name"), QStringLiteral("Name"), 90},
                           TableColumn{QStringLiteral("value"), QStringLiteral("Value"), 60}});
    // The fields above the list name its columns: the list has no header
    // of its own, and a short pane shows a row more.
    list->setHeaderVisible(false);
    list->setRowHeight(20);
    list->setPreferredRowCount(5);
    list->setRootIsDecorated(false);
    list->setIndentationPerLevel(0);
    // Every row and column uses this one registered cell, which writes value edits through
    // changeAttrValue as they are typed.
    list->registerCell(QStringLiteral("DomInfoCell"), new DOMInfoCell(this, list));
    list->setDataSource(this);
    OutlineDelegate delegate;
    delegate.cellIdentifierForTableColumn = [](OutlineView *, int, void *) { return QStringLiteral("DomInfoCell"); };
    delegate.heightOfRowByItem = [](OutlineView *, void *) { return 20.0; };
    // Only the value column (1) can be edited; a name changes only by removing the attribute and
    // adding it again.
    delegate.shouldEditTableColumn = [](OutlineView *, int column, void *) { return column == 1; };
    delegate.keyDown = [this](QKeyEvent *event) { keyDown(event); };
    // The list's delete action removes the selected attribute, as the minus button does.
    delegate.delete_ = [this](QObject *) { removeAttr(); };
    list->setDelegate(delegate);
    m_domInfo = list;

    auto *bar = new QWidget(m_view);
    bar->setObjectName(QStringLiteral("domInfoEntry"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 3, 4, 3);
    barLayout->setSpacing(4);
    m_attrName = new QLineEdit(bar);
    m_attrName->setObjectName(QStringLiteral("attrName"));
    m_attrName->setPlaceholderText(QStringLiteral("Name"));
    m_attrValue = new QLineEdit(bar);
    m_attrValue->setObjectName(QStringLiteral("attrValue"));
    m_attrValue->setPlaceholderText(QStringLiteral("Value"));
    auto *addButton = new QToolButton(bar);
    addButton->setObjectName(QStringLiteral("addAttr"));
    addButton->setText(QStringLiteral("+"));
    addButton->setToolTip(QStringLiteral("Add the attribute"));
    auto *removeButton = new QToolButton(bar);
    removeButton->setObjectName(QStringLiteral("removeAttr"));
    removeButton->setText(QStringLiteral("\u2212"));
    removeButton->setToolTip(QStringLiteral("Remove the selected attribute"));
    // The stretch factors 2 and 3 give the value field more of the bar's width than the name
    // field.
    barLayout->addWidget(m_attrName, 2);
    barLayout->addWidget(m_attrValue, 3);
    barLayout->addWidget(addButton);
    barLayout->addWidget(removeButton);
    // The fields above the list: a short pane still shows them.
    layout->addWidget(bar);
    layout->addWidget(list, 1);

    // A double click on a name or a value edits the value, as Return does.
    connect(list, &TableViewBase::rowDoubleClicked, this, [this] {
        // clickedRow() is below 0 for a double click under the last row, which then edits nothing.
        if (m_domInfo && m_domInfo->clickedRow() >= 0)
            m_domInfo->editColumn(1, m_domInfo->clickedRow(), true);
    });
    // Return in either field adds the attribute, as the plus button does.
    connect(m_attrName, &QLineEdit::returnPressed, this, [this] { addAttr(); });
    connect(m_attrValue, &QLineEdit::returnPressed, this, [this] { addAttr(); });
    connect(addButton, &QToolButton::clicked, this, [this] { addAttr(); });
    connect(removeButton, &QToolButton::clicked, this, [this] { removeAttr(); });
}

QWidget *DomInfoDelegate::view() const
{
    return m_view;
}

DOMElementPtr DomInfoDelegate::inspectedElement() const
{
    DOMNode *node = m_inspectedNode ? m_inspectedNode->node() : nullptr;
    // Any node that is not an element gives null, and every edit then does nothing.
    return node && node->isElement() ? node->sharedAs<DOMElement>() : nullptr;
}

DOMElementPtr DomInfoDelegate::editableElement() const
{
    DOMElementPtr element = inspectedElement();
    // Without a tree delegate, any inspected element is editable; with one, a canEdit refusal
    // gives null.
    if (element && m_domTreeDelegate && !m_domTreeDelegate->canEdit(element.get()))
        return nullptr;
    return element;
}

void DomInfoDelegate::clear(const QString &reason)
{
    // initDomInfo(nullptr) leaves the empty message as it is, so the reason set afterwards is what
    // the empty list shows.
    initDomInfo(nullptr);
    if (m_domInfo)
        m_domInfo->setEmptyMessage(reason);
}

void DomInfoDelegate::initDomInfo(DOMNodeEx *row)
{
    // Only a real row clears an earlier reason, so a cleared pane keeps showing why it is empty.
    if (m_domInfo && row)
        m_domInfo->setEmptyMessage({});
    m_inspectedNode.reset();
    // The shown node is the row's own node, even a text or comment; watchShownNode listens only to
    // elements, so such a row lists no attributes, while its edits go to the parent chosen below.
    watchShownNode(row && row->node() ? row->sharedNode() : nullptr);
    if (row) {
        // For a text or comment row, the parent's row is inspected instead; with no parent row,
        // m_inspectedNode stays null and edits are refused.
        DOMNodeEx *target = row->node() && row->node()->isCharacterData() ? row->parentNodeEx() : row;
        m_inspectedNode = target ? target->shared_from_this() : nullptr;
    }
    reloadAttributes();
}

void DomInfoDelegate::watchShownNode(const DOMNodePtr &node)
{
    // The previous node's listeners are removed first, so a node shown earlier can no longer
    // trigger followAttributes.
    if (m_shownNode)
        m_shownNode->removeEventListeners(this);
    m_shownNode = node;
    if (!node || !node->isElement())
        return;
    // Every change of its attributes comes through the mirror, from any
    // editor, Undo and Redo, or a page script (#78).
    node->addEventListener(DOMEventType::attrModified, this, [this](const DOMMutationEvent &event) {
        // The listener may receive events whose target is another node; only changes to the shown
        // element itself are followed.
        if (event.target == m_shownNode.get())
            followAttributes();
    });
}

void DomInfoDelegate::reloadAttributes()
{
    m_names.clear();
    m_values.clear();
    // A text or comment row's own list is empty; its edits go to its parent.
    const DOMNode *shown = m_shownNode.get();
    if (shown && shown->isElement()) {
        const auto *element = static_cast<const DOMElement *>(shown);
        // Attributes are listed in the element's own order, and index i of m_names pairs with
        // index i of m_values.
        for (int i = 0; i < element->attributeCount(); ++i) {
            m_names.append(element->attributeAt(i)->name());
            m_values.append(element->attributeAt(i)->value());
        }
    }
    if (m_domInfo)
        m_domInfo->reloadData();
}

void DomInfoDelegate::followAttributes()
{
    // This runs only from the listener installed in watchShownNode, which is installed only on an
    // element, so the cast matches the node's type.
    const auto *element = static_cast<const DOMElement *>(m_shownNode.get());
    QStringList names;
    for (int i = 0; i < element->attributeCount(); ++i)
        names.append(element->attributeAt(i)->name());
    // Names are compared in order, so an added, removed, renamed or reordered attribute lists
    // everything again; a change of values alone takes the cheaper path below.
    if (names != m_names) {
        // Rows came or went: listed again, the chosen attribute still chosen.
        const int selected = m_domInfo ? m_domInfo->selectedRow() : -1;
        // The selection is kept by name, not by index: if "href" is selected at row 2 and an
        // attribute is inserted before it, row 3 is selected afterwards. If the chosen attribute
        // is gone, nothing is selected.
        const QString chosen = selected >= 0 ? m_names.value(selected) : QString();
        reloadAttributes();
        if (m_domInfo && m_names.contains(chosen))
            m_domInfo->selectRowIndexes({int(m_names.indexOf(chosen))}, false);
        return;
    }
    // A value typed in its row is in its editor already: the editor keeps
    // its text and caret.
    const int edited = m_domInfo && m_domInfo->isEditing() ? m_domInfo->currentIndex().row() : -1;
    for (int i = 0; i < m_names.size(); ++i) {
        const QString value = element->attributeAt(i)->value();
        // The names are equal here, so index i of the element matches index i of m_values.
        if (value == m_values.at(i))
            continue;
        m_values[i] = value;
        // The stored value is still updated for the row being edited, so listedValue reports it;
        // only that row's redraw is skipped.
        if (m_domInfo && i != edited)
            m_domInfo->reloadItem(itemAt(i));
    }
}

QStringList DomInfoDelegate::attributeNames() const
{
    return m_names;
}

QString DomInfoDelegate::listedValue(const QString &name) const
{
    const qsizetype index = m_names.indexOf(name);
    // An unknown name gives an empty string; when a name appears twice, the first match is used.
    return index < 0 ? QString() : m_values.at(index);
}

int DomInfoDelegate::numberOfChildrenOfItem(OutlineView *, void *item)
{
    // The list is flat: only the root (null) has children, one for each attribute.
    return item ? 0 : int(m_names.size());
}

void *DomInfoDelegate::childOfItem(OutlineView *, int index, void *)
{
    return itemAt(index);
}

bool DomInfoDelegate::isItemExpandable(OutlineView *, void *)
{
    return false;
}

QVariant DomInfoDelegate::objectValueForTableColumn(OutlineView *, int column, void *item, int role)
{
    const int index = indexOf(item);
    // Other roles, and stale items left over after a reload with fewer attributes, give an empty
    // value.
    if (index < 0 || index >= m_names.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return column == 0 ? m_names.at(index) : m_values.at(index);
}

bool DomInfoDelegate::setObjectValue(OutlineView *, const QVariant &, int, void *)
{
    // The cell writes each change through changeAttrValue() as it is typed.
    return true;
}

void DomInfoDelegate::keyDown(QKeyEvent *event)
{
    // Only Return acts here, and only when the list exists; Return edits the selected row's value.
    if (KeyCodes::keyCode(event) != KeyCodes::Return || !m_domInfo)
        return;
    const int row = m_domInfo->selectedRow();
    if (row >= 0)
        m_domInfo->editColumn(1, row, true);
}

void DomInfoDelegate::activeateAttributeEditor()
{
    // The attribute list is the only tab, so index 1 is passed and then ignored.
    changeTab(1);
}

void DomInfoDelegate::changeTab(int)
{
    // One tab here: the attributes. Their list takes the keyboard, its
    // first row selected, so that Return edits it at once.
    if (!m_domInfo)
        return;
    m_domInfo->setFocus();
    // The first row is selected only when nothing is selected yet, so an existing selection is
    // kept.
    if (m_domInfo->selectedRow() < 0 && m_domInfo->numberOfRows() > 0)
        m_domInfo->selectRowIndexes({0}, false);
}

// --- Edits ------------------------------------------------------------------------------

QList<DomInfoDelegate::Attribute> DomInfoDelegate::attributesOf(const DOMElement &element) const
{
    // The snapshot keeps each namespace, so restoreAttributes can recreate namespaced attributes
    // through setAttributeNS.
    QList<Attribute> attributes;
    for (int i = 0; i < element.attributeCount(); ++i) {
        const DOMAttr *attribute = element.attributeAt(i);
        attributes.append({attribute->namespaceURI(), attribute->name(), attribute->value()});
    }
    return attributes;
}

void DomInfoDelegate::attributesChanged(const DOMElementPtr &element, const QList<Attribute> &before)
{
    if (m_domTreeDelegate) {
        // The edit record gets the name and value pairs as they were before the change.
        DOMEditRecord::Attributes names;
        for (const Attribute &attribute : before)
            names.append({attribute.name, attribute.value});
        // What the pane sets is typed whole.
        m_domTreeDelegate->noteEdit(element.get(), [&](DOMEditRecord &edits) {
            edits.noteAttributes(element.get(), names, AttributeEdit::Given::Whole);
        });
    }
    // An SVG element's attributes may change what a "use" shows.
    if (m_domTreeDelegate && element->namespaceId() == DOMNamespace::SVG)
        m_domTreeDelegate->reloadSVGUseNodeWithElement(element.get());
    // The inspected row rebuilds its start tag, so the tree shows the new attributes.
    if (m_inspectedNode && m_inspectedNode->node() == element.get())
        m_inspectedNode->createStartNode();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotificationName(QStringLiteral("reSelectDomNod"), this);
    center.postNotificationName(QStringLiteral("attrChanged"), this);
    // Lists the pane again from the element, so it matches whatever the change left.
    reloadAttributes();
}

TargetRef DomInfoDelegate::undoTarget(const DOMElementPtr &element) const
{
    // Without a tree delegate, the target is a weak reference to the element itself.
    return m_domTreeDelegate ? m_domTreeDelegate->undoTarget(element) : TargetRef(std::weak_ptr<DOMElement>(element));
}

void DomInfoDelegate::registerRestore(const DOMElementPtr &element, const QList<Attribute> &attributes)
{
    if (InspectUndoManager *undo = undoManager()) {
        undo->setActionName(QStringLiteral("Edit Attributes"));
        // The closure holds the element and the snapshot; the QPointer guard skips the restore if
        // this delegate was destroyed before the undo runs.
        undo->prepareWithInvocationTarget(undoTarget(element), [guard = QPointer<DomInfoDelegate>(this), element, attributes] {
            if (guard)
                guard->restoreAttributes(element, attributes);
        });
    }
}

void DomInfoDelegate::restoreAttributes(const DOMElementPtr &element, const QList<Attribute> &attributes)
{
    // If the step's element is out of the page, the restore leaves it alone.
    if (m_domTreeDelegate && m_domTreeDelegate->followsTextInsteadOf(element.get(), DomTreeDelegate::StepNode::Edited))
        return;
    const QList<Attribute> current = attributesOf(*element);
    // The undo of this restore is registered with the current snapshot, so undo and redo alternate
    // between the two snapshots.
    registerRestore(element, current);
    // Removing from the end keeps the remaining indexes valid; all attributes are cleared and then
    // added back in the snapshot's order.
    while (element->attributeCount() > 0)
        element->removeAttributeNode(element->attributeAt(element->attributeCount() - 1));
    for (const Attribute &attribute : attributes)
        element->setAttributeNS(attribute.namespaceURI, attribute.name, attribute.value);
    // The state passed as "before" is the one this restore replaced.
    attributesChanged(element, current);
}

void DomInfoDelegate::doSetAttr(const DOMAttrPtr &attribute, const DOMElementPtr &element)
{
    if (!attribute || !element)
        return;
    const QList<Attribute> before = attributesOf(*element);
    // The undo action is registered before the change, holding the attributes as they were before
    // it.
    registerRestore(element, before);
    // Under standard DOM rules, setAttributeNode replaces an attribute of the same name, so adding
    // a name already present changes its value.
    element->setAttributeNode(attribute);
    attributesChanged(element, before);
}

void DomInfoDelegate::doRemoveAttr(const QString &name, const DOMElementPtr &element)
{
    // A missing element or an unknown name registers nothing and changes nothing.
    if (!element || !element->hasAttribute(name))
        return;
    const QList<Attribute> before = attributesOf(*element);
    registerRestore(element, before);
    element->removeAttribute(name);
    attributesChanged(element, before);
}

void DomInfoDelegate::doChangeAttrValue(const DOMElementPtr &element, const QString &name, const QString &value)
{
    if (m_domTreeDelegate && m_domTreeDelegate->followsTextInsteadOf(element.get(), DomTreeDelegate::StepNode::Edited))
        return;
    // An undo whose attribute has since been removed finds no node here and does nothing.
    DOMAttr *attribute = element ? element->getAttributeNode(name) : nullptr;
    if (!attribute)
        return;
    InspectUndoManager *undo = undoManager();
    if (undo) {
        const QString old = attribute->value();
        undo->setActionName(QStringLiteral("Edit Attributes"));
        // The undo action calls this same method with the old value, so it registers its own
        // inverse and undo and redo alternate.
        undo->prepareWithInvocationTarget(undoTarget(element), [guard = QPointer<DomInfoDelegate>(this), element, name, old] {
                                              if (guard)
                                                  guard->doChangeAttrValue(element, name, old);
                                          });
        // Each keystroke is a step of its own.
        undo->reserveCloseGroupingAtEndOfRunLoop();
    }
    const QString before = attribute->value();
    attribute->setValue(value);
    if (m_domTreeDelegate) {
        m_domTreeDelegate->noteEdit(element.get(), [&](DOMEditRecord &edits) {
            // The record gets the value from before this keystroke.
            edits.noteAttribute(element.get(), name, before, AttributeEdit::Given::Whole);
        });
        // Its file text in the same step, so that undoing it undoes both (#63).
        m_domTreeDelegate->writeFileNow();
    }
    // Typing does not list the pane again, so the open editor survives; an undo or redo does list
    // it again and keeps the selected row indexes.
    if (undo && (undo->isUndoing() || undo->isRedoing())) {
        const QList<int> selected = m_domInfo ? m_domInfo->selectedRowIndexes() : QList<int>();
        reloadAttributes();
        if (m_domInfo)
            m_domInfo->selectRowIndexes(selected, false);
    }
    // Posted with the element as the object, so the tree redraws that element's row.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("redrawDomNode"), element.get());
}

void DomInfoDelegate::changeAttrValue(const QString &name, const QString &value)
{
    // A refused element is null, so the keystroke changes nothing.
    doChangeAttrValue(editableElement(), name, value);
}

void DomInfoDelegate::valueChanged()
{
    // A changed style-sheet link takes effect once the page is saved and
    // loaded again; the tree's alert says so (with the tree's link edits).
}

void DomInfoDelegate::addAttr()
{
    if (!m_attrName || !m_attrValue)
        return;
    const QString name = m_attrName->text().trimmed();
    const QString value = m_attrValue->text();
    // An empty name or value adds nothing; the name is trimmed, but the value is kept exactly as
    // typed.
    if (name.isEmpty() || value.isEmpty())
        return;
    const DOMElementPtr element = editableElement();
    if (!element)
        return;
    DOMDocument *document = element->ownerDocument();
    if (!document)
        return;
    // HTML attribute names are case-insensitive and written in lower case;
    // SVG and MathML keep theirs ("viewBox").
    DOMAttrPtr attribute;
    if (element->isHTMLElement()) {
        attribute = document->createAttribute(name);
    } else {
        // Outside HTML, only a name starting with "xlink:" gets the xlink namespace, as
        // "xlink:href" does on an SVG "use"; any other name gets none.
        const QString ns = name.startsWith(QLatin1String("xlink:")) ? DOMNamespaces::xlink : QString();
        attribute = document->createAttributeNS(ns, name);
    }
    // A null attribute means the document refused the name; the fields keep their text so it can
    // be corrected.
    if (!attribute) {
        Alert alert;
        alert.setMessageText(QStringLiteral("Invalid Attribute Name"));
        alert.setInformativeText(QStringLiteral("[%1] is invalid Attribute Name.").arg(name));
        alert.addButtonWithTitle(QStringLiteral("OK"));
        alert.runModal(m_view);
        return;
    }
    attribute->setValue(value);
    doSetAttr(attribute, element);
    // The fields are cleared only after a successful add, and the list then takes the keyboard.
    m_attrName->clear();
    m_attrValue->clear();
    if (m_domInfo)
        m_domInfo->setFocus();
}

void DomInfoDelegate::removeAttr()
{
    if (!m_domInfo)
        return;
    const int row = m_domInfo->selectedRow();
    // The row is also checked against m_names, because the list's selection may point past a list
    // that was just shortened.
    if (row < 0 || row >= m_names.size())
        return;
    doRemoveAttr(m_names.at(row), editableElement());
}
