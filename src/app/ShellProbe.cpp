/*
 * Answers questions about the running interface, one JSON object per line, over a local socket
 * that exists only when the QUILLMARK_PROBE environment variable names it. Each line read is
 * parsed and handed to answer, which picks a method by the "q" field and writes back one compact
 * JSON line. The answers cover widgets, item view rows, form rows, split view dividers, menu
 * items, keyframe thumbs, elements and script values in the preview page, the rendered frame, the
 * page's dialog, the undo names and a broad state snapshot. Positions are given in screen
 * coordinates through rectOf. The probe keeps counters of undos, redos and double clicks, counted
 * from the moment it is built.
 */
#include "ShellProbe.h"

#include "AppDelegate.h"
#include "MainInterface.h"
#include "EXWindow.h"
#include "FileViewController.h"
#include "ProjectDelegate.h"

#include "code/CodeView.h"
#include "code/LargeTextView.h"
#include "cssrules/CSSOutlineDelegate.h"
#include "cssrules/CSSRule.h"
#include "domtree/DOMNodeEx.h"
#include "domtree/DomInfoDelegate.h"
#include "domtree/DomTreeDelegate.h"
#include "foundation/InspectUndoManager.h"
#include "platform/foundation/Log.h"
#include "platform/kit/PathControl.h"
#include "platform/kit/SplitView.h"
#include "platform/kit/TableViewBase.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMNodeList.h"
#include "platform/web/engine/ChromiumProcess.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebPage.h"
#include "preview/BackgroundView.h"
#include "preview/ExWebView.h"
#include "preview/PreviewDelegate.h"
#include "stylemanager/AnimationManager.h"
#include "stylemanager/KeyframeThumb.h"
#include "stylemanager/TimelineCell.h"
#include "workspace/File.h"
#include "workspace/PathComponentCell.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QToolTip>
#include <QTreeView>

#include <functional>

namespace {

// Only the top-left corner is mapped to the screen; width and height are kept as given, since
// mapping does not scale. A widget at screen (100, 200) with local rect (10, 5, 30×20) gives x
// 110, y 205, w 30, h 20.
QJsonObject rectOf(const QWidget *widget, const QRect &local)
{
    const QPoint origin = widget->mapToGlobal(local.topLeft());
    return {{QStringLiteral("x"), origin.x()}, {QStringLiteral("y"), origin.y()},
            {QStringLiteral("w"), local.width()}, {QStringLiteral("h"), local.height()}};
}

// The test looks only at the top-level window's flags, so any widget in a window with the
// frameless hint passes.
bool isInPopover(const QWidget *widget)
{
    return widget->window()->windowFlags() & Qt::FramelessWindowHint;
}

// The shown widget of that name before a hidden one; asked for one in a
// popover, only those.
QWidget *widgetNamed(const QString &name, bool inPopover = false)
{
    // A visible match is returned at once; the first hidden match seen is kept only as a fallback,
    // so a visible widget later in the list wins over an earlier hidden one.
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() != name || (inPopover && !isInPopover(widget)))
            continue;
        if (widget->isVisible())
            return widget;
        found = found ? found : widget;
    }
    return found;
}

// Every row of the view whose parents are expanded, in the order shown.
void forEachShownRow(const QAbstractItemView *view, const std::function<bool(const QModelIndex &)> &visit)
{
    // A view with no model has no rows to visit.
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // Held in a std::function so the lambda can call itself. A false result from visit is handed
    // back up through every level, which stops the whole walk and not just the current branch.
    // Only column 0 of each row is visited.
    std::function<bool(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (!visit(index))
                return false;
            // Views that are not trees have no collapsed state, so their children, if any, are
            // always walked.
            const auto *tree = qobject_cast<const QTreeView *>(view);
            if (model->hasChildren(index) && (!tree || tree->isExpanded(index)) && !walk(index))
                return false;
        }
        return true;
    };
    // Starting at the view's root index keeps the walk inside the subtree that the view shows.
    walk(view->rootIndex());
}

// The part of a widget in sight: within each of its ancestors, in its
// window's coordinates.
QRect partInSight(const QWidget *widget)
{
    // A hidden widget has nothing in sight and gives an empty rect.
    if (!widget->isVisible())
        return {};
    // The widget's rect in window coordinates is cut down by the rect of every ancestor, the
    // window included. An editor at window y 400 and 30 high, inside a viewport spanning y 100 to
    // 420, ends up as y 400 and 20 high.
    QRect seen(widget->mapTo(widget->window(), QPoint()), widget->size());
    for (const QWidget *parent = widget; !parent->isWindow(); parent = parent->parentWidget())
        seen &= QRect(parent->parentWidget()->mapTo(parent->window(), QPoint()), parent->parentWidget()->size());
    return seen;
}

} // namespace

// With the variable unset or empty there is no server and no probe, so normal runs pay nothing for
// it.
void ShellProbe::startIfAsked(AppDelegate &delegate)
{
    const QString name = qEnvironmentVariable("QUILLMARK_PROBE");
    if (name.isEmpty())
        return;
    auto *server = new QLocalServer;
    // Any existing server file of that name is removed first, so that listen is not refused
    // because the name is taken. On failure the error is logged and the server freed.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        QM_ERROR(QStringLiteral("the probe cannot listen on %1: %2").arg(name, server->errorString()));
        delete server;
        return;
    }
    // Nothing here keeps the pointer: the constructor makes the probe a child of the delegate, so
    // it lives as long as the delegate.
    new ShellProbe(delegate, server);
}

// The server is reparented to the probe and dies with it. The undo counters are connected only
// when an undo manager exists at this moment; one made later is not counted.
ShellProbe::ShellProbe(AppDelegate &delegate, QLocalServer *server) : QObject(&delegate), m_delegate(delegate)
{
    server->setParent(this);
    if (InspectUndoManager *undo = delegate.sharedUndoManager()) {
        connect(undo, &InspectUndoManager::didUndoChange, this, [this] { ++m_undone; });
        connect(undo, &InspectUndoManager::didRedoChange, this, [this] { ++m_redone; });
    }
    // The filter is installed on the whole application so that every double click passes through
    // eventFilter.
    qApp->installEventFilter(this);
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        // All pending connections are drained in one go, and each socket deletes itself once it
        // disconnects.
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only whole lines are read, so a question that arrives in pieces waits in the
                // buffer for its newline. A line that is not a JSON object parses to an empty
                // object and gets the "unknown question" error. Replies come back in the order the
                // questions came in.
                while (socket->canReadLine()) {
                    const QJsonObject question = QJsonDocument::fromJson(socket->readLine()).object();
                    socket->write(QJsonDocument(answer(question)).toJson(QJsonDocument::Compact) + '\n');
                }
            });
        }
    });
}

bool ShellProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Counted once, at the window, before it reaches a widget.
    if (event->type() == QEvent::MouseButtonDblClick && watched->isWindowType())
        ++m_doubleClicks;
    // Returning false lets every event go on unchanged; the filter only counts.
    return false;
}

QJsonObject ShellProbe::answer(const QJsonObject &question) const
{
    // A missing parameter comes through as an empty string or false, and most methods then report
    // a lookup error.
    const QString kind = question.value(QStringLiteral("q")).toString();
    if (kind == QLatin1String("widget"))
        return widget(question.value(QStringLiteral("name")).toString(), question.value(QStringLiteral("inPopover")).toBool());
    if (kind == QLatin1String("row"))
        return row(question.value(QStringLiteral("view")).toString(), question.value(QStringLiteral("text")).toString());
    if (kind == QLatin1String("element"))
        return element(question.value(QStringLiteral("selector")).toString());
    if (kind == QLatin1String("state"))
        return state();
    if (kind == QLatin1String("page"))
        return page(question.value(QStringLiteral("expression")).toString());
    if (kind == QLatin1String("undo"))
        return undoNames();
    if (kind == QLatin1String("frame"))
        return frame();
    if (kind == QLatin1String("pageDialog"))
        return pageDialog();
    if (kind == QLatin1String("formRows"))
        return formRows(question.value(QStringLiteral("name")).toString());
    if (kind == QLatin1String("menu"))
        return menu(question.value(QStringLiteral("title")).toString());
    if (kind == QLatin1String("thumbs"))
        return thumbs();
    if (kind == QLatin1String("dividers"))
        return dividers();
    return {{QStringLiteral("error"), QStringLiteral("unknown question")}};
}

QJsonObject ShellProbe::widget(const QString &name, bool inPopover) const
{
    // The reply always has the widget's screen rect, visible and enabled, and then the fields that
    // fit its kind.
    const QWidget *found = widgetNamed(name, inPopover);
    if (!found)
        return {{QStringLiteral("error"), QStringLiteral("no widget named ") + name}};
    QJsonObject answer = rectOf(found, found->rect());
    answer.insert(QStringLiteral("visible"), found->isVisible());
    answer.insert(QStringLiteral("enabled"), found->isEnabled());
    // The first class that matches decides the text fields; an item view also gets the block
    // below, whatever matched here.
    if (const auto *button = qobject_cast<const QAbstractButton *>(found)) {
        answer.insert(QStringLiteral("text"), button->text());
        answer.insert(QStringLiteral("checked"), button->isChecked());
    } else if (const auto *field = qobject_cast<const QLineEdit *>(found)) {
        answer.insert(QStringLiteral("text"), field->text());
        answer.insert(QStringLiteral("cursor"), field->cursorPosition());
    } else if (const auto *label = qobject_cast<const QLabel *>(found)) {
        answer.insert(QStringLiteral("text"), label->text());
    } else if (const auto *combo = qobject_cast<const QComboBox *>(found)) {
        answer.insert(QStringLiteral("text"), combo->currentText());
    } else if (const auto *editor = qobject_cast<const QPlainTextEdit *>(found)) {
        answer.insert(QStringLiteral("text"), editor->toPlainText());
        answer.insert(QStringLiteral("readOnly"), editor->isReadOnly());
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(found)) {
        QJsonArray rows;
        // Each row's columns, the first one's text again included.
        QJsonArray cells;
        // rows holds column 0's display text for each shown row, in the order the rows are shown.
        forEachShownRow(view, [&rows, &cells](const QModelIndex &index) {
            rows.append(index.data(Qt::DisplayRole).toString());
            QJsonArray columns;
            for (int column = 0; column < index.model()->columnCount(index.parent()); ++column)
                columns.append(index.siblingAtColumn(column).data(Qt::DisplayRole).toString());
            cells.append(columns);
            return true;
        });
        answer.insert(QStringLiteral("rows"), rows);
        answer.insert(QStringLiteral("cells"), cells);
        // What each row's cell draws at its width, which may be less.
        if (const auto *table = qobject_cast<const TableViewBase *>(view)) {
            QJsonArray shown;
            forEachShownRow(view, [&shown, table](const QModelIndex &index) {
                shown.append(table->shownText(index));
                return true;
            });
            answer.insert(QStringLiteral("shown"), shown);
        }
        // Each row's tool tip, and the rows drawn in the greyed text colour.
        QJsonArray tips;
        QJsonArray greyed;
        // A row counts as greyed only when its model gives a foreground brush whose colour equals
        // the palette's disabled text colour; greying done in painting alone is not seen.
        const QColor grey = view->palette().color(QPalette::Disabled, QPalette::Text);
        forEachShownRow(view, [&tips, &greyed, &grey](const QModelIndex &index) {
            tips.append(index.data(Qt::ToolTipRole).toString());
            const QVariant foreground = index.data(Qt::ForegroundRole);
            if (foreground.isValid() && foreground.value<QBrush>().color() == grey)
                greyed.append(index.data(Qt::DisplayRole).toString());
            return true;
        });
        answer.insert(QStringLiteral("tips"), tips);
        answer.insert(QStringLiteral("greyed"), greyed);
        QJsonArray selected;
        if (const QItemSelectionModel *selection = view->selectionModel()) {
            forEachShownRow(view, [&selected, selection](const QModelIndex &index) {
                // isRowSelected is true only when every column of the row is selected, so a row
                // with just one cell selected is not listed.
                if (selection->isRowSelected(index.row(), index.parent()))
                    selected.append(index.data(Qt::DisplayRole).toString());
                return true;
            });
        }
        answer.insert(QStringLiteral("selectedRows"), selected);
        // How many rows the view has room for, how far it is scrolled
        // sideways, and whether a cell is being edited.
        const auto *table = qobject_cast<const TableViewBase *>(view);
        // Tables use their own row height; other views use the size hint of row 0. A viewport 200
        // high with rows 18 high gives rowRoom 11. A height of zero or less, as an empty view can
        // give, leaves rowRoom out.
        const int rowHeight = table ? table->rowHeight() : view->sizeHintForRow(0);
        if (rowHeight > 0)
            answer.insert(QStringLiteral("rowRoom"), view->viewport()->height() / rowHeight);
        answer.insert(QStringLiteral("scrolledX"), view->horizontalScrollBar()->value());
        const QWidget *focus = QApplication::focusWidget();
        // An item editor is placed inside the viewport, so focus there means a cell is being
        // edited.
        answer.insert(QStringLiteral("editing"), focus && view->viewport()->isAncestorOf(focus));
    }
    return answer;
}

QJsonObject ShellProbe::formRows(const QString &name) const
{
    // Lists the labels of form rows whose field is wholly in sight. Every QFormLayout anywhere
    // below the widget is searched.
    const QWidget *found = widgetNamed(name);
    if (!found)
        return {{QStringLiteral("error"), QStringLiteral("no widget named ") + name}};
    QJsonArray shown;
    for (const QFormLayout *form : found->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            const QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
            const QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            const auto *title = label ? qobject_cast<const QLabel *>(label->widget()) : nullptr;
            const QWidget *editor = field ? field->widget() : nullptr;
            // Rows need a QLabel as their label and a visible widget as their field; spanning rows
            // and rows with a layout in the field are skipped.
            if (!title || !editor || !editor->isVisible())
                continue;
            const QRect whole(editor->mapTo(editor->window(), QPoint()), editor->size());
            // Any clipping by a scroll area or an ancestor makes the rect in sight smaller than
            // the whole, and the row is left out.
            if (partInSight(editor) == whole)
                shown.append(title->text());
        }
    }
    return {{QStringLiteral("shown"), shown}};
}

QJsonObject ShellProbe::dividers() const
{
    QJsonArray shown;
    // Only split views that are visible are reported.
    for (const SplitView *split : m_delegate.ui().splitViews()) {
        if (!split->isVisible())
            continue;
        // QSplitter's handle 0 is never shown, so the walk starts at 1. Handle i lies between
        // widgets i-1 and i and is reported as divider i-1: three panes give handles 1 and 2,
        // reported as dividers 0 and 1.
        for (int index = 1; index < split->count(); ++index) {
            const QSplitterHandle *handle = split->handle(index);
            if (!handle || !handle->isVisible())
                continue;
            // The line drawn; the handle may reach beyond it for the pointer.
            QJsonObject divider = rectOf(handle, handle->contentsRect());
            divider.insert(QStringLiteral("splitView"), split->objectName());
            divider.insert(QStringLiteral("index"), index - 1);
            divider.insert(QStringLiteral("sideBySide"), split->orientation() == Qt::Horizontal);
            divider.insert(QStringLiteral("position"), split->positionOfDividerAtIndex(index - 1));
            // A divider counts as collapsed when either of the panes beside it is.
            divider.insert(QStringLiteral("collapsed"), split->isSubviewCollapsed(split->widget(index - 1))
                                                            || split->isSubviewCollapsed(split->widget(index)));
            shown.append(divider);
        }
    }
    return {{QStringLiteral("dividers"), shown}};
}

QJsonObject ShellProbe::undoNames() const
{
    InspectUndoManager *undo = m_delegate.sharedUndoManager();
    if (!undo)
        return {{QStringLiteral("error"), QStringLiteral("no undo manager")}};
    // A name is given only while the action is possible and is empty otherwise. The counters are
    // totals of undo and redo signals since the probe was built.
    return {{QStringLiteral("undoName"), undo->canUndo() ? undo->undoActionName() : QString()},
            {QStringLiteral("redoName"), undo->canRedo() ? undo->redoActionName() : QString()},
            {QStringLiteral("undone"), m_undone},
            {QStringLiteral("redone"), m_redone}};
}

QJsonObject ShellProbe::row(const QString &viewName, const QString &text) const
{
    // The view must be visible or be the only one of that name; see widgetNamed.
    auto *view = qobject_cast<QAbstractItemView *>(widgetNamed(viewName));
    if (!view)
        return {{QStringLiteral("error"), QStringLiteral("no item view named ") + viewName}};
    QModelIndex match;
    // Only the row's text is trimmed before the exact comparison, not the given text. The walk
    // stops at the first match, because visit returns false as soon as match is valid.
    forEachShownRow(view, [&](const QModelIndex &index) {
        if (index.data(Qt::DisplayRole).toString().trimmed() == text)
            match = index;
        return !match.isValid();
    });
    if (!match.isValid())
        return {{QStringLiteral("error"), QStringLiteral("no row ") + text}};
    // The row is scrolled into view first, so the rect returned is one a pointer can reach.
    // visualRect is in viewport coordinates, hence the viewport is mapped.
    view->scrollTo(match);
    return rectOf(view->viewport(), view->visualRect(match));
}

QJsonObject ShellProbe::element(const QString &selector) const
{
    // The selector is run against the document held by the DOM tree, and only the first node it
    // finds is measured.
    auto *tree = dynamic_cast<DomTreeDelegate *>(m_delegate.domTreeController());
    ExWebView *view = preview();
    if (!tree || !tree->document() || !view)
        return {{QStringLiteral("error"), QStringLiteral("no page")}};
    const std::optional<DOMNodeList> nodes = tree->document()->nodeArrayFromSelector(selector);
    if (!nodes || nodes->length() == 0)
        return {{QStringLiteral("error"), QStringLiteral("no element ") + selector}};
    // The rect is taken in the view's coordinates and is rounded outward by toAlignedRect so it
    // covers the whole fractional box. A null rect is reported as no box.
    const QRectF rect = view->rectWithElement(nodes->item(0));
    if (rect.isNull())
        return {{QStringLiteral("error"), QStringLiteral("no box for ") + selector}};
    return rectOf(view, rect.toAlignedRect());
}

ExWebView *ShellProbe::preview() const
{
    // Each link in the chain may be missing, and a missing link gives null.
    ProjectDelegate *projects = m_delegate.ui().projectController;
    auto *half = projects ? dynamic_cast<PreviewDelegate *>(projects->previewHalf()) : nullptr;
    return half ? half->webview() : nullptr;
}

QJsonObject ShellProbe::page(const QString &expression) const
{
    WebPage *shown = preview() ? preview()->webPage() : nullptr;
    // A context id of 0 is taken to mean the page has no main context yet.
    const int context = shown ? shown->bridge().mainContextId() : 0;
    if (!context)
        return {{QStringLiteral("error"), QStringLiteral("no page")}};
    // Runtime.evaluate runs the expression in the page's main context, and returnByValue asks for
    // the result as a JSON value rather than a remote object. The call waits up to 5000 ms, and
    // the socket's reply waits with it.
    const std::optional<QJsonObject> reply =
        shown->sendAndWait(shown->sessionId(), QStringLiteral("Runtime.evaluate"),
                           {{QStringLiteral("expression"), expression},
                            {QStringLiteral("contextId"), context},
                            {QStringLiteral("returnByValue"), true}},
                           5000);
    // Both a missing reply and a thrown exception give the same error, so the two cannot be told
    // apart here.
    if (!reply || reply->contains(QStringLiteral("exceptionDetails")))
        return {{QStringLiteral("error"), QStringLiteral("the page gave no value")}};
    return {{QStringLiteral("value"), reply->value(QStringLiteral("result")).toObject().value(QStringLiteral("value"))}};
}

QJsonObject ShellProbe::frame() const
{
    const ExWebView *view = preview();
    if (!view || view->currentFrame().isNull())
        return {{QStringLiteral("error"), QStringLiteral("no frame")}};
    // The frame's size is given in device-independent units beside the view's size, so the two can
    // be compared. A 1600×1200 frame at a device pixel ratio of 2 gives w 800 and h 600.
    const QSizeF drawn = view->currentFrame().deviceIndependentSize();
    return {{QStringLiteral("w"), drawn.width()}, {QStringLiteral("h"), drawn.height()},
            {QStringLiteral("viewW"), view->width()}, {QStringLiteral("viewH"), view->height()}};
}

QJsonObject ShellProbe::state() const
{
    // Each key is present only when its subject exists, so a missing key means "none" rather than
    // false.
    QJsonObject answer;
    answer.insert(QStringLiteral("browserPid"), ChromiumProcess::instance().processId());
    answer.insert(QStringLiteral("doubleClicks"), m_doubleClicks);
    // The modal's title is always given; its text and informative text are added only when it is a
    // message box.
    if (const QWidget *modal = QApplication::activeModalWidget()) {
        answer.insert(QStringLiteral("modal"), modal->windowTitle());
        answer.insert(QStringLiteral("modalActive"), modal->isActiveWindow());
        if (const auto *box = qobject_cast<const QMessageBox *>(modal)) {
            answer.insert(QStringLiteral("modalText"), box->text());
            answer.insert(QStringLiteral("modalInfo"), box->informativeText());
        }
    }
    // An alert that leaves the windows their input: a question the program
    // asks by itself.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const auto *box = qobject_cast<const QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowModality() == Qt::NonModal) {
            answer.insert(QStringLiteral("alertText"), box->text());
            answer.insert(QStringLiteral("alertActive"), box->isActiveWindow());
        }
    }
    if (QToolTip::isVisible())
        answer.insert(QStringLiteral("toolTip"), QToolTip::text());
    if (const QWidget *popup = QApplication::activePopupWidget())
        answer.insert(QStringLiteral("popup"), QString::fromLatin1(popup->metaObject()->className()));
    if (const QWidget *active = QApplication::activeWindow())
        answer.insert(QStringLiteral("activeWindow"), active->windowTitle());
    if (const QWidget *focus = QApplication::focusWidget()) {
        // A focused widget with no object name is reported by its class name.
        answer.insert(QStringLiteral("focus"), focus->objectName().isEmpty()
                                                   ? QString::fromLatin1(focus->metaObject()->className())
                                                   : focus->objectName());
        if (const auto *field = qobject_cast<const QLineEdit *>(focus))
            answer.insert(QStringLiteral("focusText"), field->text());
    }
    if (m_delegate.ui().loadStatusTextField)
        answer.insert(QStringLiteral("status"), m_delegate.ui().loadStatusTextField->text());
    answer.insert(QStringLiteral("panesPlaced"), m_delegate.arePanesPlaced());
    if (InspectUndoManager *undo = m_delegate.sharedUndoManager()) {
        answer.insert(QStringLiteral("canUndo"), undo->canUndo());
        answer.insert(QStringLiteral("canRedo"), undo->canRedo());
    }
    if (auto *tree = dynamic_cast<DomTreeDelegate *>(m_delegate.domTreeController())) {
        // treeRows is the size of the tree's node list, which need not be the count of rows on
        // screen.
        answer.insert(QStringLiteral("treeRows"), int(tree->domNodeList().size()));
        if (tree->indexFile())
            answer.insert(QStringLiteral("treeFile"), tree->indexFile()->path());
        if (DOMDocument *document = tree->document()) {
            // The document's title is the text of the first title element found.
            const std::optional<DOMNodeList> titles = document->nodeArrayFromSelector(QStringLiteral("title"));
            if (titles && titles->length() > 0)
                answer.insert(QStringLiteral("documentTitle"), titles->item(0)->textContent());
        }
        if (const DOMNodeEx *selected = tree->selectedDomNodeEx())
            answer.insert(QStringLiteral("selected"), selected->displayName());
        if (DomInfoDelegate *inspector = tree->domInfoDelegate(); inspector && inspector->inspectedNode())
            answer.insert(QStringLiteral("inspected"), inspector->inspectedNode()->displayName());
    }
    ProjectDelegate *projects = m_delegate.ui().projectController;
    if (projects) {
        // The files holding edits not yet on disk.
        QJsonArray unsaved;
        for (File *root : projects->projects()) {
            for (File *file : root->editedFiles()) {
                if (file->isModified())
                    unsaved.append(file->relativePathFromRoot());
            }
        }
        answer.insert(QStringLiteral("unsaved"), unsaved);
    }
    if (auto *preview = projects ? dynamic_cast<PreviewDelegate *>(projects->previewHalf()) : nullptr;
        preview && preview->webview()) {
        answer.insert(QStringLiteral("loading"), preview->isLoading());
        const ExWebView *view = preview->webview();
        // What the preview says over the page, when it says anything.
        if (const QString notice = view->notice(); !notice.isEmpty())
            answer.insert(QStringLiteral("notice"), notice);
        // The overlay counts as shown only when the detect view is flagged as shown, exists, is
        // visible and has an element.
        answer.insert(QStringLiteral("overlay"), view->isDetectViewShown() && view->detectView()
                                                     && view->detectView()->isVisible() && view->detectView()->element());
    }
    if (FileViewController *files = m_delegate.ui().fileViewController) {
        // What the centre pane names in its header, and the file whose text
        // it shows (none when it shows nothing, or no text).
        if (const PathControl *header = files->breadcramb()) {
            QStringList titles;
            QStringList shownTitles;
            // shownTitles is asked by the same index as the cell, so both lists stay in step with
            // the cells and are joined the same way.
            for (const std::shared_ptr<PathCell> &cell : header->pathComponentCells()) {
                titles.append(cell->title());
                shownTitles.append(header->shownTitle(int(shownTitles.size())));
            }
            answer.insert(QStringLiteral("codeHeader"), titles.join(QStringLiteral(" > ")));
            answer.insert(QStringLiteral("codeHeaderShown"), shownTitles.join(QStringLiteral(" > ")));
            // The header's file comes from the last cell, and only when that cell is a
            // PathComponentCell holding a file.
            const auto *last = header->pathComponentCells().empty()
                                   ? nullptr
                                   : dynamic_cast<const PathComponentCell *>(header->pathComponentCells().back().get());
            if (last && last->file())
                answer.insert(QStringLiteral("codeHeaderFile"), last->file()->path());
        }
        QWidget *shown = files->shownView();
        const auto *code = shown ? shown->findChild<const CodeView *>() : nullptr;
        const auto *large = shown ? shown->findChild<const LargeTextView *>() : nullptr;
        // When the shown view holds both kinds, the code view is preferred; the text comes from
        // the same view as the file.
        if (File *file = code ? code->file() : large ? large->file() : nullptr) {
            answer.insert(QStringLiteral("codeFile"), file->path());
            answer.insert(QStringLiteral("codeText"), code ? code->string() : large->string());
        }
    }
    if (auto *rules = dynamic_cast<CSSOutlineDelegate *>(m_delegate.cssOutlineDelegate())) {
        QJsonArray shown;
        // Each rule is given with its selector and the name of the file it comes from, in the
        // order the outline holds them.
        for (const CSSRulePtr &rule : rules->rules())
            shown.append(QJsonObject{{QStringLiteral("selector"), rule->selectorName()},
                                     {QStringLiteral("file"), rule->fileName()}});
        answer.insert(QStringLiteral("rules"), shown);
    }
    return answer;
}

QJsonObject ShellProbe::pageDialog() const
{
    ProjectDelegate *projects = m_delegate.ui().projectController;
    auto *preview = projects ? dynamic_cast<PreviewDelegate *>(projects->previewHalf()) : nullptr;
    // Only a visible dialog counts as open.
    const QDialog *dialog = preview && preview->webview() ? preview->webview()->pageDialog() : nullptr;
    if (!dialog || !dialog->isVisible())
        return {{QStringLiteral("open"), false}};
    QJsonObject answer = rectOf(dialog, dialog->rect());
    answer.insert(QStringLiteral("open"), true);
    if (const auto *box = qobject_cast<const QMessageBox *>(dialog))
        answer.insert(QStringLiteral("text"), box->text());
    // offersToStop depends only on a child named stopPageDialogs being there, not on whether it is
    // visible.
    answer.insert(QStringLiteral("offersToStop"), dialog->findChild<QWidget *>(QStringLiteral("stopPageDialogs")) != nullptr);
    return answer;
}

QJsonObject ShellProbe::menu(const QString &title) const
{
    // Every ampersand is taken out of the action's text before the exact comparison, so "&File"
    // matches "File". The first matching action gives its rect and enabled state, and no match
    // gives an empty object.
    const auto found = [&title](const QWidget *owner, const QList<QAction *> &actions,
                                const std::function<QRect(QAction *)> &geometry) -> QJsonObject {
        for (QAction *action : actions) {
            if (QString(action->text()).remove(u'&') != title)
                continue;
            QJsonObject answer = rectOf(owner, geometry(action));
            answer.insert(QStringLiteral("enabled"), action->isEnabled());
            return answer;
        }
        return {};
    };
    // An open popup menu is searched first, and only its own actions, not those of its submenus.
    if (auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        const QJsonObject item = found(shown, shown->actions(), [shown](QAction *action) { return shown->actionGeometry(action); });
        if (!item.isEmpty())
            return item;
    }
    // With no match in a popup, the main window's menu bar is searched next.
    QMainWindow *window = m_delegate.ui().window;
    if (QMenuBar *bar = window ? window->menuBar() : nullptr) {
        const QJsonObject entry = found(bar, bar->actions(), [bar](QAction *action) { return bar->actionGeometry(action); });
        if (!entry.isEmpty())
            return entry;
    }
    return {{QStringLiteral("error"), QStringLiteral("no menu item ") + title}};
}

QJsonObject ShellProbe::thumbs() const
{
    QJsonArray shown;
    for (QWidget *widget : QApplication::allWidgets()) {
        // A thumb counts only when its parent's parent is a TimelineCell with a value, when it has
        // a keyframe, and when part of it is in sight.
        const auto *thumb = qobject_cast<const KeyframeThumb *>(widget);
        const QWidget *track = thumb ? thumb->parentWidget() : nullptr;
        const auto *cell = track ? qobject_cast<const TimelineCell *>(track->parentWidget()) : nullptr;
        if (!cell || !cell->objectValue() || !thumb->keyframe() || partInSight(thumb).isEmpty())
            continue;
        QJsonObject entry = rectOf(thumb, thumb->rect());
        entry.insert(QStringLiteral("animation"), AnimationManager::nameOfRule(*cell->objectValue()));
        // key is the offset worked out from the keyframe's selector and the thumb's offset index.
        entry.insert(QStringLiteral("key"), KeyframeThumb::offsetOf(thumb->keyframe()->selector(), thumb->offsetIndex()));
        // The line the thumbs' middles run along, 0% to 100%.
        const int half = thumb->width() / 2;
        // A thumb 10 wide on a track 210 wide that starts at screen x 500 gives half 5, trackX 505
        // and trackW 200.
        entry.insert(QStringLiteral("trackX"), track->mapToGlobal(QPoint(half, 0)).x());
        entry.insert(QStringLiteral("trackW"), track->width() - 2 * half);
        shown.append(entry);
    }
    return {{QStringLiteral("thumbs"), shown}};
}
