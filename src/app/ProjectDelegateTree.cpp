// ProjectDelegate: the file tree (finderView): its rows, selection and
// double click, renaming allowed or not, the expansion state, and the
// refreshes after folders changed on disk.

#include "ProjectDelegate.h"
#include "Shell_p.h"

#include "AppDelegate.h"
#include "FileArrayController.h"
#include "FileViewController.h"
#include "MainInterface.h"
#include "MainMenu.h"
#include "PanePlaceholder.h"
#include "RollbackDelegate.h"

#include "app/views/FileRowCell.h"
#include "app/views/FinderViewFileHeaderCell.h"
#include "app/views/FinderViewProjectHeaderCell.h"
#include "interfaces/CSSOutlineDelegateInterface.h"
#include "interfaces/DomTreeDelegateInterface.h"
#include "interfaces/ExWebViewInterface.h"
#include "interfaces/PreviewHalfInterface.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/PathControl.h"
#include "platform/kit/SegmentedControl.h"
#include "toolkit/FinderViewTextField.h"
#include "toolkit/OutlineViewEx.h"
#include "workspace/File.h"
#include "workspace/SCEvent.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

constexpr double kProjectRowHeight = 21.0;
constexpr double kFileRowHeight = 17.0;

using ShellPrivate::fileOf;
using ShellPrivate::asFile;

} // namespace

// Builds the file tree, makes this object its data source and delegate, and puts it in the
// file-tree pane. Every other method here returns early while m_finderView is null, so nothing in
// the tree works until this has run.
void ProjectDelegate::setUpFinderView()
{
    auto *tree = new OutlineViewEx;
    tree->setObjectName(QStringLiteral("finderView"));
    tree->setFrameShape(QFrame::NoFrame);
    tree->setAllowsMultipleSelection(true);
    tree->setIndentationPerLevel(14);
    tree->setDataSource(this);
    // Each of the two identifiers gets its own FileRowCell; cellIdentifierForTableColumn below
    // picks one by whether the row is a project root.
    for (const char *identifier : {"RootItemCell", "ItemCell"}) {
        auto *cell = new FileRowCell(tree);
        cell->setProjectDelegate(this);
        tree->registerCell(QString::fromLatin1(identifier), cell);
    }
    // The tree accepts dropped URIs and the program's two inner move types, and as a drag source
    // it only offers a move.
    tree->registerForDraggedTypes({QStringLiteral("text/uri-list"), QStringLiteral("InnerPackDragMove"),
                                   QStringLiteral("InnerFileDragMove")});
    tree->setDraggingSourceOperationMask(Qt::MoveAction);

    // All the tree's callbacks are gathered in this struct and handed to the tree in one move at
    // the end.
    OutlineDelegate delegate;
    delegate.cellIdentifierForTableColumn = [](OutlineView *, int, void *item) {
        return asFile(item)->isRoot() ? QStringLiteral("RootItemCell") : QStringLiteral("ItemCell");
    };
    delegate.rowViewForItem = [](OutlineView *, void *item) -> RowView * {
        if (asFile(item)->isRoot())
            return new FinderViewProjectHeaderCell;
        return new FinderViewFileHeaderCell;
    };
    delegate.heightOfRowByItem = [](OutlineView *, void *item) {
        return asFile(item)->isRoot() ? kProjectRowHeight : kFileRowHeight;
    };
    // m_selectionSuppressed is set around reloadItem in the refresh methods, so the selection
    // churn of a reload does not open files or reset renaming. Those methods handle the selection
    // themselves afterwards.
    delegate.selectionDidChange = [this](OutlineView *) {
        if (!m_selectionSuppressed)
            outlineViewSelectionDidChange();
    };
    // While saved paths are being expanded again, each expansion would rewrite the saved list from
    // a half-restored tree, so expansions are ignored then. Collapses always save.
    delegate.itemDidExpand = [this](OutlineView *, void *) {
        if (!m_restoringExpansion)
            saveExpansionState();
    };
    delegate.itemDidCollapse = [this](OutlineView *, void *) { saveExpansionState(); };
    delegate.keyDown = [this](QKeyEvent *event) { keyDown(event); };
    delegate.delete_ = [this](QObject *) { delete_(); };
    delegate.saveOutlineview = [this](QObject *sender) { saveOutlineview(sender); };
    // A name is edited in place unless renaming is refused for now; a
    // project's folder is renamed outside the program.
    delegate.shouldEditTableColumn = [this](OutlineView *, int, void *item) {
        File *file = asFile(item);
        // m_renameRefused is set by a single click and cleared by a double click, by Return or by
        // a new selection, so a name is edited only after one of those.
        return !m_renameRefused && !file->isRoot() && file->isLocalFile();
    };
    tree->setDelegate(std::move(delegate));
    // The File menu doubles as the tree's context menu.
    if (m_ui && m_ui->fileMenu)
        tree->setMenu(m_ui->fileMenu);

    // A single click refuses renaming and a double click allows it again; see
    // fileNameTextFieldDisable.
    connect(tree, &TableViewBase::rowClicked, this, [this] { singleClick(); });
    connect(tree, &TableViewBase::rowDoubleClicked, this, [this] { doubleClick(); });
    m_finderView = tree;
    if (m_ui && m_ui->fileTreePane)
        m_ui->fileTreePane->setContentView(tree);
}

// --- Data source ------------------------------------------------------------------------------

int ProjectDelegate::numberOfChildrenOfItem(OutlineView *, void *item)
{
    // A null item is the tree's hidden top, whose children are the projects.
    if (!item)
        return int(m_projects.size());
    return asFile(item)->numberOfChildren();
}

void *ProjectDelegate::childOfItem(OutlineView *, int index, void *item)
{
    // An index outside the list gives null instead of reading past the end.
    if (!item)
        return index >= 0 && index < int(m_projects.size()) ? m_projects[size_t(index)].get() : nullptr;
    const QList<File *> children = asFile(item)->children();
    return index >= 0 && index < children.size() ? children[index] : nullptr;
}

bool ProjectDelegate::isItemExpandable(OutlineView *, void *item)
{
    if (!item)
        return true;
    // A folder with no children shows no disclosure arrow.
    return !asFile(item)->children().isEmpty();
}

QVariant ProjectDelegate::objectValueForTableColumn(OutlineView *, int, void *item, int role)
{
    if (!item)
        return {};
    File *file = asFile(item);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return file->displayName();
    case Qt::DecorationRole:
        return file->icon();
    case Qt::ToolTipRole:
        // The tooltip explains the first problem found, in this order: a project whose folder is
        // unavailable, a folder that cannot be read, then a file missing on disk. A file with none
        // of these shows its path.
        if (const QString reason = unavailableReason(file); !reason.isEmpty())
            return reason + QStringLiteral("\nThe project comes back by itself once its folder can be read; Remove "
                                           "Project takes it off the list.");
        if (!file->folderProblem().isEmpty())
            return QStringLiteral("%1 (the folder cannot be read: %2)").arg(file->path(), file->folderProblem());
        if (file->isMissingOnDisk()) {
            // whyUnreadable gives a reason when the path can still be explained; when it gives
            // none, the file is taken as deleted by another program.
            if (const std::optional<QString> why = File::whyUnreadable(file->path()))
                return QStringLiteral("%1 (%2)").arg(file->path(), *why);
            return QStringLiteral("%1 (deleted by another program; save it to write it again)").arg(file->path());
        }
        return file->path();
    case Qt::ForegroundRole:
        // A project without its folder, and a folder that cannot be read,
        // are greyed (#85).
        if (m_finderView && (!file->folderProblem().isEmpty() || !unavailableReason(file).isEmpty()))
            return m_finderView->palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::FontRole:
        // Project rows are bold, and missing files are struck out. A missing project root gets
        // both, and any other row keeps the tree's default font.
        if (file->isRoot() || file->isMissingOnDisk()) {
            QFont font = m_finderView ? m_finderView->font() : QFont();
            font.setBold(file->isRoot());
            // Kept for its unsaved edits, gone from disk.
            font.setStrikeOut(file->isMissingOnDisk());
            return font;
        }
        return {};
    default:
        return {};
    }
}

// --- Selection --------------------------------------------------------------------------------

void ProjectDelegate::selectNode(File *node)
{
    if (!node || !m_finderView)
        return;
    // A node with no row, such as one inside a collapsed folder, leaves the selection as it is.
    const int row = m_finderView->rowForItem(node);
    if (row >= 0)
        m_finderView->selectRowIndexes({row}, false);
}

// Runs after a user selection, or after a refresh put the selection back. It shows the node, hands
// it to the rollback delegate and revalidates the menus.
void ProjectDelegate::outlineViewSelectionDidChange()
{
    // Showing the node may drop it (a file gone from disk): hold it guarded.
    QPointer<File> item = selectedItem();
    // A selection a folder refresh put back does not open its file again.
    if (!m_isChangedByDirecotryUpdated || (item && item->isRoot()))
        contentChange(item);
    // A newly selected row can be renamed again.
    fileNameTextFieldDisable(false);
    if (m_rollbackDelegate)
        m_rollbackDelegate->intputFile(item);
    // The flag covers a single selection change, so the user's next selection opens its file
    // again.
    m_isChangedByDirecotryUpdated = false;
    // The keys of the File menu's commands follow the new selection.
    if (m_ui && m_ui->mainMenu)
        m_ui->mainMenu->validateAll();
}

// The file view's breadcrumbs follow the node, and the DOM tree's breadcrumbs are emptied because
// they belonged to the page shown before.
void ProjectDelegate::setBreadcrumbs(File *node)
{
    if (m_fileViewController)
        m_fileViewController->setBreadcrumbsOf(node);
    AppDelegate *app = AppDelegate::instance();
    if (DomTreeDelegateInterface *domTree = app ? app->domTreeController() : nullptr) {
        if (PathControl *crumbs = domTree->dombreadcramb())
            crumbs->setPathComponentCells({});
    }
}

// m_selectedFile is set before the file is viewed, because viewing may clear it. The check after
// viewFile relies on this order.
void ProjectDelegate::contentChange(File *node)
{
    if (!node) {
        m_selectedFile = nullptr;
        return;
    }
    m_selectedFile = node;
    setDirectoryArray(node);
    setBreadcrumbs(node);
    if (ExWebViewInterface *preview = webview())
        preview->hideDetectLayer();
    // A project without its folder has nothing to show (and is never
    // offered for removal as a file gone).
    if (m_fileViewController && !m_unavailableProjects.contains(node)) {
        // With m_ignoreOpenFile set, the file is viewed without being opened.
        if (m_ignoreOpenFile)
            m_fileViewController->viewFileWithNoOpen(node);
        else
            m_fileViewController->viewFile(node);
    }
    // Showing the file may have dropped it (a file gone from disk).
    if (!m_selectedFile)
        return;
    // The node's project path is stored under lastSelectedProjectPath, and contentChangeForNil
    // removes it again.
    if (File *root = node->rootFile())
        UserDefaults::standardUserDefaults().setObject(root->path(), QStringLiteral("lastSelectedProjectPath"));
    AppDelegate *app = AppDelegate::instance();
    CSSOutlineDelegateInterface *rules = app ? app->cssOutlineDelegate() : nullptr;
    // The rules panel gets the project's images only when the page last previewed belongs to the
    // same project as the node.
    if (rules && m_lastPreviewedFile && m_lastPreviewedFile->rootFile() == node->rootFile())
        rules->setProjectImages(getImages());
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("finderViewDidChanged"), this, {{QStringLiteral("file"), QVariant::fromValue(node)}});
}

// Clears every trace of a selection: the selected file, the centre pane, the breadcrumbs, the
// stored project path and the preview URL.
void ProjectDelegate::contentChangeForNil()
{
    m_selectedFile = nullptr;
    m_selectedDirectoryArray->removeAllObjects();
    setBreadcrumbs(nullptr);
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("lastSelectedProjectPath"));
    if (m_previewHalf)
        m_previewHalf->setURL(nullptr);
    if (ExWebViewInterface *preview = webview())
        preview->hideDetectLayer();
}

void ProjectDelegate::doubleClick()
{
    // Held as a QPointer so that the check after contentChange notices a file dropped while it was
    // being shown.
    QPointer<File> item = selectedItem();
    if (!item)
        return;
    // The suffix is taken from the display name, as in "index.html" giving "html". That makes the
    // row a page.
    const QString extension = QFileInfo(item->displayName()).suffix();
    const bool page = extension == QLatin1String("html") || extension == QLatin1String("htm");
    // Only a page is the one the next launch shows, not a sheet or script opened beside it.
    if (page && item->exists() && QFileInfo(item->path()).isFile())
        saveURLToUserDefaults(item->absolutePath(), QStringLiteral("lastURL"));
    contentChange(item);
    // Showing the file may have dropped it (a file gone from disk).
    if (!item)
        return;
    // A page refreshes the preview, and its detect layer is cleared unless the preview only
    // reloads. A zip is unpacked, and the method returns without allowing renaming again.
    if (page) {
        if (m_previewHalf) {
            m_previewHalf->refreshWebview();
            if (!m_previewHalf->isReloadOnly())
                clearDetectLayer();
        }
    } else if (extension == QLatin1String("zip")) {
        unzipFile();
        return;
    }
    fileNameTextFieldDisable(false);
}

// A single click refuses renaming so that clicking a selected row does not start an edit. A double
// click or Return allows it again.
void ProjectDelegate::singleClick()
{
    fileNameTextFieldDisable(true);
}

void ProjectDelegate::keyDown(QKeyEvent *event)
{
    // Return allows renaming. Forward Delete deletes only when no modifier other than the keypad
    // one is held, so Shift+Delete does nothing here.
    const int key = KeyCodes::keyCode(event);
    if (key == KeyCodes::Return)
        fileNameTextFieldDisable(false);
    // Backspace reaches delete_() through the tree; the Delete key of a
    // desktop keyboard does the same.
    else if (key == KeyCodes::ForwardDelete && !(event->modifiers() & ~Qt::KeypadModifier))
        delete_();
}

// Without a selected row the flag keeps its previous value.
void ProjectDelegate::fileNameTextFieldDisable(bool disable)
{
    if (m_finderView && m_finderView->selectedRow() >= 0)
        m_renameRefused = disable;
}

// True only while a row is selected and the focused widget is a FinderViewTextField inside this
// tree. Folder refreshes then wait so they do not cut into an edit.
bool ProjectDelegate::isTextFieldInFocus() const
{
    if (!m_finderView || m_finderView->selectedRow() < 0)
        return false;
    // The name field of a row has the keyboard: a name is being edited.
    QWidget *focus = QApplication::focusWidget();
    return qobject_cast<FinderViewTextField *>(focus) && m_finderView->isAncestorOf(focus);
}

// --- Thumbnails of the centre pane -------------------------------------------------------------

void ProjectDelegate::setDirectoryArray(File *folder)
{
    // A new content leaves the browser's selection behind.
    if (!folder || folder->isLeaf())
        m_selectedDirectoryArray->removeAllObjects();
    else
        m_selectedDirectoryArray->setContent(folder->children());
}

// Returns the objects in the order the centre pane's array controller arranges them.
QList<File *> ProjectDelegate::selectedDirectoryArray() const
{
    return m_selectedDirectoryArray->arrangedObjects();
}

// --- Expansion ------------------------------------------------------------------------------------

void ProjectDelegate::writeExpandedFilePath(const QList<File *> &nodes)
{
    // Appends depth first, each parent before its children, and descends only into expanded nodes.
    // An expanded folder inside a collapsed one is therefore not recorded. The caller has to clear
    // the list first.
    if (m_restoringExpansion || !m_finderView)
        return;
    for (File *node : nodes) {
        if (!m_finderView->isItemExpanded(node))
            continue;
        m_expandedFilePaths.append(node->path());
        writeExpandedFilePath(node->children());
    }
}

// The whole list is rebuilt from the projects on every expand or collapse and written to the
// stored defaults at once.
void ProjectDelegate::saveExpansionState()
{
    m_expandedFilePaths.clear();
    writeExpandedFilePath(projects());
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(m_expandedFilePaths, QStringLiteral("expandedFilePaths"));
    defaults.synchronize();
}

// Every node from the root down to the node itself is expanded top-down, because a child has a row
// only once its parent is open. For "site/css/a.css" that is site, css, then a.css.
void ProjectDelegate::openAllParent(File *node)
{
    if (!m_finderView || !node)
        return;
    QList<File *> chain;
    for (File *up = node; up; up = up->parentFile())
        chain.prepend(up);
    for (File *each : std::as_const(chain))
        m_finderView->expandItem(each);
}

// --- Refreshes ------------------------------------------------------------------------------------

void ProjectDelegate::redrawTree()
{
    // Only repaints the visible rows and reads no data again; use the refresh methods when the
    // children changed.
    if (m_finderView)
        m_finderView->viewport()->update();
}

void ProjectDelegate::refreshFinderView(File *node, bool keepSelection)
{
    // Takes the selection just before the reload. Callers that re-read children first must take it
    // earlier and use the other overload.
    refreshFinderView(node, keepSelection, rememberSelection());
}

void ProjectDelegate::refreshFinderView(File *node, bool keepSelection, const TreeSelection &kept)
{
    if (!m_finderView)
        return;
    m_selectionSuppressed = true;
    m_finderView->reloadItem(node, true);
    m_selectionSuppressed = false;
    if (keepSelection) {
        // The kept node's new row wins, and the old row index is used only when the node is gone.
        // If a file inserted above moves the selected node from row 5 to row 7, row 7 is selected.
        const int again = kept.node ? m_finderView->rowForItem(kept.node) : -1;
        const int target = again >= 0 ? again : kept.row;
        // Reselecting only when the selection differs avoids an extra selection change. A
        // reselection here does open the file again, unlike in updateDirectoryOfFile.
        if (target >= 0 && m_finderView->selectedRowIndexes() != QList<int>{target})
            m_finderView->selectRowIndexes({target}, false);
    }
    // The scroll position is restored after the reload, because reloadItem can move it.
    m_finderView->verticalScrollBar()->setValue(kept.scroll);
    AppDelegate *app = AppDelegate::instance();
    if (CSSOutlineDelegateInterface *rules = app ? app->cssOutlineDelegate() : nullptr)
        rules->setProjectImages(getImages());
}

ProjectDelegate::TreeSelection ProjectDelegate::rememberSelection() const
{
    // Without a tree the row stays at its default and the node stays empty.
    TreeSelection kept;
    if (!m_finderView)
        return kept;
    kept.row = m_finderView->selectedRow();
    kept.node = asFile(m_finderView->itemAtRow(kept.row));
    kept.scroll = m_finderView->verticalScrollBar()->value();
    return kept;
}

void ProjectDelegate::updateDirectoryOfFile(File *node)
{
    updateDirectoryOfFile(node, rememberSelection());
}

// Used for changes made on disk. Unlike refreshFinderView, a reselected file is not opened again,
// the old row index is checked against the new row count, and an unchanged selection still runs
// its handler so the rollback delegate and the menus follow.
void ProjectDelegate::updateDirectoryOfFile(File *node, const TreeSelection &kept)
{
    if (!m_finderView || !node)
        return;
    // The rows change under the selection: its handling waits for the end.
    m_selectionSuppressed = true;
    m_finderView->reloadItem(node, true);
    m_selectionSuppressed = false;
    m_finderView->verticalScrollBar()->setValue(kept.scroll);

    // The same node stays selected, wherever its row went; its row index
    // only when the node is gone.
    m_isChangedByDirecotryUpdated = true;
    const int again = kept.node ? m_finderView->rowForItem(kept.node) : -1;
    const int target = again >= 0 ? again : kept.row;
    // When rows were removed, the old row index may now be past the end; it is then left
    // unselected.
    if (target >= 0 && target < m_finderView->numberOfRows()) {
        if (m_finderView->selectedRowIndexes() != QList<int>{target})
            m_finderView->selectRowIndexes({target}, false);
        else
            outlineViewSelectionDidChange();
    }
    // Also cleared here in case no selection change ran to clear it.
    m_isChangedByDirecotryUpdated = false;
}

void ProjectDelegate::refreshDirectory(const Notification &notification)
{
    File *node = fileOf(notification);
    if (!node)
        return;
    // The selection is taken before setUpChildren, because re-reading the children may replace the
    // selected node.
    const TreeSelection kept = rememberSelection();
    node->setUpChildren();
    refreshFinderView(node, true, kept);
    openAllParent(node);
    setDirectoryArray(node);
}

void ProjectDelegate::didLoadedFromWeb(const Notification &notification)
{
    if (File *node = fileOf(notification))
        refreshFinderView(node, true);
}

void ProjectDelegate::directoryUpdated(const Notification &notification)
{
    // Events carrying all three bits together (inode metadata, directory, scan subfolders) are
    // treated as metadata only and skipped, whatever other bits they have.
    const SCEvent event = notification.userInfo.value(QStringLiteral("event")).value<SCEvent>();
    const qint32 flags = event.eventFlags();
    const qint32 metadataOnly = SCEvent::ItemInodeMetaMod | SCEvent::ItemIsDir | SCEvent::MustScanSubDirs;
    if ((flags & metadataOnly) == metadataOnly)
        return;
    refreshFolderOf(event);
    // A file of the page shown that another program deleted, brought back
    // or made is shown as it is now, as one it changed is.
    if (m_previewHalf && m_previewHalf->pageFileCameOrWent(event.eventPath()))
        reloadChangedPageLater();
}

void ProjectDelegate::refreshFolderOf(const SCEvent &event)
{
    const qint32 flags = event.eventFlags();
    // Only a folder the tree holds a node of can show the change; one whose
    // parent was never opened has nothing to refresh.
    File *node = nullptr;
    for (File *root : projects()) {
        // A node counts only when its path equals the event path exactly, so a nearer ancestor
        // that pathForFile returns is not refreshed in its place.
        File *found = root->path() == event.eventPath() ? root : root->pathForFile(event.eventPath());
        if (found && found->path() == event.eventPath()) {
            node = found;
            break;
        }
    }
    if (!node)
        return;
    // Hidden folders (".git") are no rows: their changes show nowhere.
    for (File *up = node; up && !up->isRoot(); up = up->parentFile()) {
        if (up->displayName().startsWith(u'.'))
            return;
    }
    // A rename in progress is not disturbed.
    if (isTextFieldInFocus())
        return;
    // The selection is taken first: reading the folder again may destroy
    // the selected node.
    const TreeSelection kept = rememberSelection();
    node->setUpChildren();
    updateDirectoryOfFile(node, kept);
    // Only the first matching flag is logged, in the order created, removed, renamed, modified.
    if (flags & SCEvent::ItemCreated)
        QM_DEBUG(QStringLiteral("item created"));
    else if (flags & SCEvent::ItemRemoved)
        QM_DEBUG(QStringLiteral("item removed"));
    else if (flags & SCEvent::ItemRenamed)
        QM_DEBUG(QStringLiteral("item renamed"));
    else if (flags & SCEvent::ItemModified)
        QM_DEBUG(QStringLiteral("item modified"));
    // The node's bypasses are removed and then set up again once its children have been re-read.
    removeBypass(node);
    autoBypass(node);
}

// Switches both the bottom pane and the project settings to their first segment. This needs the
// interface and the app delegate.
void ProjectDelegate::openProjectConfig()
{
    AppDelegate *app = AppDelegate::instance();
    if (!m_ui || !app)
        return;
    m_ui->nodeSegmentControl->setSelectedSegment(0);
    app->changeBottomContent(m_ui->nodeSegmentControl);
    m_ui->projectMainSettingSegmentControl->setSelectedSegment(0);
    app->changeProjectSettingContent(m_ui->projectMainSettingSegmentControl);
}

void ProjectDelegate::reloadProjectConfigView()
{
    if (m_fileViewController)
        m_fileViewController->reloadProjectConfigView();
}
