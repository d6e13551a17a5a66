// LoadedResourceDelegate: the outline, choosing and opening a resource, and
// keeping remote Files in step with their edits.

#include "LoadedResourceDelegate.h"

#include "ExWebView.h"
#include "LoadedResouceViewCell.h"
#include "PreviewDelegate.h"
#include "WebContentMap.h"
#include "WebFrameEx.h"

#include "interfaces/CSSOutlineDelegateInterface.h"
#include "interfaces/FileViewControllerInterface.h"
#include "interfaces/PreviewDomTreeInterface.h"
#include "interfaces/ProjectDelegateInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/PathCell.h"
#include "platform/kit/PathControl.h"
#include "toolkit/OutlineViewEx.h"
#include "toolkit/RBLPopover.h"
#include "workspace/File.h"
#include "workspace/PathComponentCell.h"

#include <QFileInfo>
#include <QMenu>
#include <QVBoxLayout>

namespace {

using ResourceNode = LoadedResourceDelegate::ResourceNode;

// Each outline item is a ResourceNode that childOfItem handed out, owned by m_roots or by its
// parent's children, so the cast back from void pointer holds for every item the view passes in.
ResourceNode *asNode(void *item)
{
    return static_cast<ResourceNode *>(item);
}

// A notification without a "file" entry gives a null File, and each caller bails out or finds no
// node on null.
File *fileOfNotification(const Notification &notification)
{
    return notification.userInfo.value(QStringLiteral("file")).value<File *>();
}

// Depth-first over the nodes: the first the test accepts.
template<typename Test>
ResourceNode *findNode(const std::vector<std::unique_ptr<ResourceNode>> &nodes, const Test &test)
{
    // Each node is tested before its children, and a root's whole subtree before the next root, so
    // the first match in row order wins; an empty list gives null.
    for (const std::unique_ptr<ResourceNode> &node : nodes) {
        if (test(*node))
            return node.get();
        if (ResourceNode *found = findNode(node->children, test))
            return found;
    }
    return nullptr;
}

// Groups and frames nest this deep at most in the list.
constexpr int kMaxGroupDepth = 32;

} // namespace

// The outline uses this object as its data source and one cell kind for every column. Selection,
// Return and double-click all end in contentChange, and the notifications below keep the rows in
// step with other panes.
LoadedResourceDelegate::LoadedResourceDelegate(QObject *parent) : QObject(parent), m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("loadedResourceView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_resouceView = new OutlineViewEx(m_view);
    m_resouceView->setObjectName(QStringLiteral("resouceView"));
    m_resouceView->setFrameShape(QFrame::NoFrame);
    m_resouceView->setIndentationPerLevel(14);
    m_resouceView->setAllowsEmptySelection(true);
    m_resouceView->registerCell(QStringLiteral("LoadedResouceViewCell"), new LoadedResouceViewCell(m_resouceView));
    m_resouceView->setDataSource(this);
    layout->addWidget(m_resouceView);

    OutlineDelegate delegate;
    delegate.cellIdentifierForTableColumn = [](OutlineView *, int, void *) {
        return QStringLiteral("LoadedResouceViewCell");
    };
    delegate.selectionDidChange = [this](OutlineView *) { outlineViewSelectionDidChange(); };
    // The list takes the arrows as any outline does; Return opens the row.
    delegate.keyDown = [](QKeyEvent *) {};
    delegate.tableDidRecieveEnterKey = [this](OutlineView *) { doubleClick(); };
    delegate.saveOutlineview = [this](QObject *) { saveOutlineview(); };
    m_resouceView->setDelegate(std::move(delegate));
    connect(m_resouceView, &TableViewBase::rowDoubleClicked, this, &LoadedResourceDelegate::doubleClick);
    makeMenu();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // A DOM tree shown and a page reload both select the first row through shownDomTreeView.
    for (const char *name : {"shownDomTreeView", "pageReloaded"})
        center.addObserver(this, QString::fromLatin1(name), nullptr, [this](const Notification &) { shownDomTreeView(); });
    center.addObserver(this, QStringLiteral("finderViewDidChanged"), nullptr,
                       [this](const Notification &n) { finderViewDidChanged(n); });
    center.addObserver(this, QStringLiteral("refreshFileContent"), nullptr,
                       [this](const Notification &n) { refreshFileContent(n); });
    center.addObserver(this, QStringLiteral("fileSavedByCommandS"), nullptr,
                       [this](const Notification &n) { fileSavedByCommandS(n); });
}

LoadedResourceDelegate::~LoadedResourceDelegate()
{
    // The observer lambdas capture this, so they are removed first, before anything else of the
    // object goes.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The window may keep the outline a little longer: it calls back no more.
    if (m_resouceView) {
        m_resouceView->setDelegate({});
        m_resouceView->setDataSource(nullptr);
    }
    // The panel goes with the controller unless the window took it.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

ExWebView *LoadedResourceDelegate::webview() const
{
    return m_webview.data();
}

void LoadedResourceDelegate::setWebview(ExWebView *webview)
{
    m_webview = webview;
}

// One set on this object wins; otherwise the preview's is used, and the result is null when there
// is neither.
PreviewDomTreeInterface *LoadedResourceDelegate::domTreeDelegate() const
{
    if (m_domTreeDelegate)
        return m_domTreeDelegate;
    return m_preview ? m_preview->domTreeDelegate() : nullptr;
}

CSSOutlineDelegateInterface *LoadedResourceDelegate::cssOutlineDelegate() const
{
    if (m_cssOutlineDelegate)
        return m_cssOutlineDelegate;
    return m_preview ? m_preview->cssOutlineDelegate() : nullptr;
}

void LoadedResourceDelegate::setBreadcramb(PathControl *control)
{
    m_breadcramb = control;
}

// --- The outline -------------------------------------------------------------------------------

void LoadedResourceDelegate::setResources(const QList<File *> &roots)
{
    // Every modifiedChanged watch of the previous build is cut, so Files of the old page no longer
    // redraw rows that are gone.
    m_resources.clear();
    for (const QMetaObject::Connection &watch : std::as_const(m_modifiedWatches))
        disconnect(watch);
    m_modifiedWatches.clear();
    // The new tree is built apart from m_roots, so the rows the view still shows point at live
    // nodes while buildNodes runs.
    std::vector<std::unique_ptr<ResourceNode>> nodes;
    for (File *root : roots) {
        m_resources.append(root);
        auto node = std::make_unique<ResourceNode>();
        node->file = root;
        buildNodes(*node, 0);
        nodes.push_back(std::move(node));
    }
    // The view forgets the old rows before they go.
    std::swap(m_roots, nodes);
    m_resouceView->reloadData();
}

// Recurses from a root at depth 0. Each node gets a watch on its File and, for a local resource,
// on the project's File of it; projectFileOf gives null when that is the same File, so no File is
// watched twice by one node.
void LoadedResourceDelegate::buildNodes(ResourceNode &node, int depth)
{
    // A save or an edit shows in the row's modified mark at once, the
    // project's File of a local resource included.
    if (File *file = node.file.data()) {
        for (File *watched : {file, projectFileOf(file)}) {
            if (watched)
                m_modifiedWatches.append(connect(watched, &File::modifiedChanged, this, [this, file] { redrawFile(file); }));
        }
    }
    // Only groups get children. A group reached at depth 32 stays a row but lists none of its
    // tempChildren, so the tree has at most 33 levels.
    if (!node.file || !node.file->isResourceGroup() || depth >= kMaxGroupDepth)
        return;
    for (File *child : node.file->tempChildren()) {
        auto item = std::make_unique<ResourceNode>();
        item->file = child;
        item->parent = &node;
        buildNodes(*item, depth + 1);
        node.children.push_back(std::move(item));
    }
}

QList<File *> LoadedResourceDelegate::resources() const
{
    QList<File *> files;
    // Files deleted since setResources drop out here instead of giving dangling pointers.
    for (const QPointer<File> &file : m_resources) {
        if (file)
            files.append(file.data());
    }
    return files;
}

int LoadedResourceDelegate::numberOfChildrenOfItem(OutlineView *, void *item)
{
    // A null item is the outline's hidden root, whose children are m_roots.
    return item ? int(asNode(item)->children.size()) : int(m_roots.size());
}

void *LoadedResourceDelegate::childOfItem(OutlineView *, int index, void *item)
{
    const auto &children = item ? asNode(item)->children : m_roots;
    // An index out of range gives null instead of reading past the vector.
    return index >= 0 && index < int(children.size()) ? children[size_t(index)].get() : nullptr;
}

bool LoadedResourceDelegate::isItemExpandable(OutlineView *, void *item)
{
    // The hidden root is always expandable; a group with no listed children shows no disclosure.
    return !item || !asNode(item)->children.empty();
}

// The column is ignored: every role comes from the node's File, and a node without one gives an
// empty value.
QVariant LoadedResourceDelegate::objectValueForTableColumn(OutlineView *, int, void *item, int role)
{
    File *file = item ? asNode(item)->file.data() : nullptr;
    if (!file)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return file->displayName();
    case Qt::DecorationRole:
        return file->icon();
    case Qt::ToolTipRole:
        return file->isLocalFile() ? file->path() : file->absolutePath();
    case NameDetailCell::DetailRole:
        return folderOf(file);
    // A group is never marked. A resource is marked when its own File or the project's File of it
    // is modified, the same pair buildNodes watches.
    case LoadedResouceViewCell::ModifiedRole: {
        if (file->isResourceGroup())
            return false;
        File *project = projectFileOf(file);
        return file->isModified() || (project && project->isModified());
    }
    default:
        return {};
    }
}

QString LoadedResourceDelegate::folderOf(File *file) const
{
    if (file->isResourceGroup() || file->path().isEmpty())
        return {};
    // A project's file by its folders in the project, another by its whole
    // folder; a web address by its host and folders.
    if (!file->isLocalFile()) {
        const QUrl address(file->absolutePath());
        const QString folder = QFileInfo(address.path()).path();
        return address.host() + (folder == QLatin1String("/") || folder == QLatin1String(".") ? QString() : folder);
    }
    const File *project = m_projectDelegate ? m_projectDelegate->searchFileInProjects(file->path()) : nullptr;
    QString folder = QFileInfo(project ? project->relativePathFromRoot() : file->path()).path();
    if (project && folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    return folder == QLatin1String(".") ? QString() : folder;
}

File *LoadedResourceDelegate::projectFileOf(File *file) const
{
    // Remote Files, groups and a missing project delegate have no project File.
    if (!file || !file->isLocalFile() || file->isResourceGroup() || !m_projectDelegate)
        return nullptr;
    File *project = m_projectDelegate->searchFileInProjects(file->path());
    // The project's File is returned only when it is another object than the listed one.
    return project != file ? project : nullptr;
}

File *LoadedResourceDelegate::fileAtRow(int row) const
{
    // A row with no item gives no File.
    auto *node = asNode(m_resouceView->itemAtRow(row));
    return node ? node->file.data() : nullptr;
}

int LoadedResourceDelegate::rowOfFile(File *file) const
{
    ResourceNode *node = searchNode(file);
    return node ? m_resouceView->rowForItem(node) : -1;
}

File *LoadedResourceDelegate::selectedTreeToFile() const
{
    return fileAtRow(m_resouceView->selectedRow());
}

File *LoadedResourceDelegate::firstTreeToFile() const
{
    return fileAtRow(0);
}

File *LoadedResourceDelegate::getSelectedFile() const
{
    const int clicked = m_resouceView->clickedRow();
    // The row the view reports as clicked (0 or more) wins over the selected one.
    return fileAtRow(clicked >= 0 ? clicked : m_resouceView->selectedRow());
}

LoadedResourceDelegate::ResourceNode *LoadedResourceDelegate::searchNode(File *file) const
{
    if (!file)
        return nullptr;
    const QString path = file->path();
    // A node matches by the same File or by the same path, so a Files list rebuilt with new
    // objects still finds the row for an old one.
    return findNode(m_roots, [file, &path](const ResourceNode &node) {
        return node.file && (node.file == file || node.file->path() == path);
    });
}

// Local Files match by path alone. Remote ones first by a non-empty original display name anywhere
// in the tree, and only then by display name, so an original-name match beats an earlier
// display-name match.
LoadedResourceDelegate::ResourceNode *LoadedResourceDelegate::searchNodeByName(File *file) const
{
    if (!file)
        return nullptr;
    Remembered wanted{file->path(), file->originalDisplayName(), file->displayName(), file->isLocalFile()};
    const auto matches = [](const Remembered &wanted, const ResourceNode &node, bool byOriginal) {
        if (!node.file)
            return false;
        if (wanted.isLocal)
            return node.file->isLocalFile() && node.file->path() == wanted.path;
        return byOriginal ? !wanted.originalDisplayName.isEmpty()
                                && node.file->originalDisplayName() == wanted.originalDisplayName
                          : node.file->displayName() == wanted.displayName;
    };
    if (ResourceNode *found = findNode(m_roots, [&](const ResourceNode &node) { return matches(wanted, node, true); }))
        return found;
    return findNode(m_roots, [&](const ResourceNode &node) { return matches(wanted, node, false); });
}

void LoadedResourceDelegate::expandItem()
{
    if (m_roots.empty())
        return;
    // The first root is the base for the breadcrumb's project lookup in setBreadCrambWithFile.
    m_breadcrumbBaseFile = m_roots.front()->file;
    m_resouceView->layoutRowsLater();
    for (const std::unique_ptr<ResourceNode> &root : m_roots)
        m_resouceView->expandItem(root.get(), true);
    // While this is set, outlineViewSelectionDidChange only updates the breadcrumb and opens
    // nothing, so selecting row 0 and the restored row below do not open them in the code pane.
    m_restoringSelection = true;
    m_resouceView->selectRowIndexes({0}, false);
    // The resource opened last, by its name: the page loaded again has new Files.
    ResourceNode *found = nullptr;
    // The last chosen File, while it still exists, is looked up by name; otherwise the copy in
    // m_remembered matches a remote File by path or display name.
    if (m_selection) {
        found = searchNodeByName(m_selection);
    } else if (m_remembered) {
        const Remembered wanted = *m_remembered;
        found = findNode(m_roots, [&wanted](const ResourceNode &node) {
            if (!node.file)
                return false;
            if (wanted.isLocal)
                return node.file->isLocalFile() && node.file->path() == wanted.path;
            return node.file->path() == wanted.path || node.file->displayName() == wanted.displayName;
        });
    }
    if (found) {
        const int row = m_resouceView->rowForItem(found);
        if (row >= 0) {
            m_resouceView->selectRowIndexes({row}, false);
            m_resouceView->scrollRowToVisible(row);
        }
    }
    m_restoringSelection = false;
    // The page was loaded again: the resource is open in its new File, as
    // the old one goes with the page before.
    if (found && found->file && found->file != m_selection)
        contentChange(found->file, false);
}

// --- Choosing and opening ----------------------------------------------------------------------------

void LoadedResourceDelegate::outlineViewSelectionDidChange()
{
    File *file = selectedTreeToFile();
    if (!file)
        return;
    // The address is tested for a scheme anywhere in it, not only at its start.
    const QString address = m_webview ? m_webview->mainFrameURL() : QString();
    const bool remotePage = address.contains(QLatin1String("http://")) || address.contains(QLatin1String("https://"))
        || address.contains(QLatin1String("ftp://"));
    if (PreviewDomTreeInterface *tree = domTreeDelegate()) {
        // On a remote page the tree's resource is cleared first, so choosing a non-HTML resource
        // leaves it with none; on a local page the previous one stays.
        if (remotePage)
            tree->setSelectedResourceFile(nullptr);
        // The suffix is taken from the URL's path, so a query does not hide it: page.html?x=1
        // gives "html".
        const QString extension = QFileInfo(QUrl(file->absolutePath()).path()).suffix();
        if (extension == u"html" || extension == u"htm" || file->fileType() == File::HTML)
            tree->setSelectedResourceFile(file);
    }
    if (CSSOutlineDelegateInterface *rules = cssOutlineDelegate())
        rules->setSelectedResourceFile(file);
    // A selection restored by expandItem leaves the code pane as it is and names its main file.
    if (m_restoringSelection) {
        setBreadCrambWithFile(m_fileViewController ? m_fileViewController->mainFile() : nullptr);
        return;
    }
    contentChange(file, true);
}

void LoadedResourceDelegate::doubleClick()
{
    contentChange(selectedTreeToFile(), true);
}

// The File may be deleted by the calls out (opening a view, posting), so the guard is checked
// after each before the File is used again. open false shows the File without opening it.
void LoadedResourceDelegate::contentChange(File *file, bool open)
{
    if (!file)
        return;
    QPointer<File> guard(file);
    if (file->isWebframeFile()) {
        // A local page is edited in its project's file; one whose file is
        // not there (a load that failed) has only its own empty text.
        if ((!file->isLocalFile() || !file->exists()) && m_fileViewController) {
            if (open)
                m_fileViewController->viewFile(file);
            else
                m_fileViewController->viewFileWithNoOpen(file);
        }
        if (!guard)
            return;
        // The inspectors show the frame's document when the user chose it; a
        // choice found again after a load leaves them on the page's own.
        const auto frame = std::dynamic_pointer_cast<WebFrameEx>(file->webframe());
        if (open && frame && m_preview)
            m_preview->showFrameDocument(frame.get());
    } else if (!file->isLocalFile() && m_fileViewController) {
        m_fileViewController->viewFile(file);
    }
    if (!guard)
        return;
    m_selection = file;
    // Path and names are kept by value, so expandItem can find the resource in a rebuilt list
    // after this File is gone.
    m_remembered = Remembered{file->path(), file->originalDisplayName(), file->displayName(), file->isLocalFile()};
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("resouceViewDidChanged"), this,
                                                             {{QStringLiteral("file"), QVariant::fromValue(file)}});
    // After the code pane showed it: a resource is named by its project's file.
    if (guard)
        setBreadCrambWithFile(file);
}

void LoadedResourceDelegate::setBreadCrambWithFile(File *file)
{
    if (!m_breadcramb || !file)
        return;
    // The project's own file where there is one: it is the one the code pane shows.
    File *named = file;
    // The base root's tree is searched by path; with no match, or no base, the File shown in the
    // list is named.
    if (m_breadcrumbBaseFile && m_breadcrumbBaseFile->rootFile()) {
        if (File *project = m_breadcrumbBaseFile->rootFile()->pathForFile(file->path()))
            named = project;
    }
    const QList<std::shared_ptr<PathComponentCell>> components = named->pathComponentArray();
    std::vector<std::shared_ptr<PathCell>> cells;
    // The components are handed to the control in reverse of the order pathComponentArray gives.
    for (auto it = components.crbegin(); it != components.crend(); ++it)
        cells.push_back(*it);
    m_breadcramb->setPathComponentCells(std::move(cells));
}

void LoadedResourceDelegate::saveOutlineview()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Both notifications are posted on each save from the outline, CSS first.
    center.postNotificationName(QStringLiteral("cssHasSavedByCommand"), this);
    center.postNotificationName(QStringLiteral("htmlHasSavedByCommand"), this);
}

// --- Keeping remote Files in step -----------------------------------------------------------------------

void LoadedResourceDelegate::redrawFile(File *file)
{
    // The lookup also matches by path, so a watch made for the project's File redraws the row of
    // the resource with that path.
    if (ResourceNode *node = searchNode(file))
        m_resouceView->reloadItem(node);
}

void LoadedResourceDelegate::refreshFileContent(const Notification &notification)
{
    File *file = fileOfNotification(notification);
    // Only remote Files are kept in step here.
    if (!file || file->isLocalFile())
        return;
    // The list's File of that resource takes the text (an open code view
    // follows it through the File's own "reloadContent").
    ResourceNode *node = searchNode(file);
    if (!node)
        return;
    // The text is copied only when the row holds another File with different content; the row is
    // redrawn in any case.
    if (node->file && node->file != file && node->file->content() != file->content())
        node->file->setContent(file->content());
    m_resouceView->reloadItem(node);
}

void LoadedResourceDelegate::fileSavedByCommandS(const Notification &notification)
{
    // The code view that saved is the one of the file shown.
    File *file = m_fileViewController ? m_fileViewController->mainFile() : nullptr;
    // A notification without an object is taken as the shown file's save; one from any other text
    // view is ignored.
    if (!file || file->isLocalFile() || (notification.object && notification.object != file->textView()))
        return;
    ResourceNode *node = searchNode(file);
    if (!node || !node->file)
        return;
    // Open and modification dates get the same UTC time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    node->file->setOpenDate(now);
    node->file->setModDate(now);
    m_resouceView->reloadItem(node);
}

void LoadedResourceDelegate::finderViewDidChanged(const Notification &notification)
{
    ResourceNode *node = searchNode(fileOfNotification(notification));
    const int row = node ? m_resouceView->rowForItem(node) : -1;
    // The row is selected only when it is not already, so the same File posted again changes
    // nothing.
    if (row >= 0 && !m_resouceView->isRowSelected(row))
        m_resouceView->selectRowIndexes({row}, false);
}

void LoadedResourceDelegate::shownDomTreeView()
{
    // The first row is selected only when there is one and it is not selected yet.
    if (m_resouceView->numberOfRows() > 0 && !m_resouceView->isRowSelected(0))
        m_resouceView->selectRowIndexes({0}, true);
}
