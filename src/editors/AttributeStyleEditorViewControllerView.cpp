// AttributeStyleEditorViewController: the view, its four pages and their
// editors, the page chooser and putting the keyboard on a property.

#include "AttributeStyleEditorViewController.h"

#include "AlignEditor.h"
#include "BackgroundEditor.h"
#include "BorderEditor.h"
#include "ComboEnumEditor.h"
#include "EnumEditor.h"
#include "FilterEditor.h"
#include "FontFamilyEnumEditor.h"
#include "FourLengthsEditor.h"
#include "LengthEditor.h"
#include "NumberStyleEditor.h"
#include "ShadowEditor.h"
#include "TransformEditor.h"

#include "platform/kit/SegmentedControl.h"
#include "platform/kit/WheelFocusGuard.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The page of each property an editor holds; the rest is on page 0.
const QHash<QString, int> &pageOfProperty()
{
    // Looked up by exact name only, so a longhand such as "border-top" is not found here and falls
    // to page 0; focusWithProperty corrects that from where the property's editor actually sits.
    static const QHash<QString, int> pages = {
        {QStringLiteral("border"), 1},      {QStringLiteral("border-radius"), 1},
        {QStringLiteral("background"), 2},  {QStringLiteral("background-color"), 2},
        {QStringLiteral("text-shadow"), 2}, {QStringLiteral("box-shadow"), 2},
        {QStringLiteral("opacity"), 3},     {QStringLiteral("filter"), 3},
        {QStringLiteral("-webkit-filter"), 3}, {QStringLiteral("transform"), 3},
        {QStringLiteral("-webkit-transform"), 3},
    };
    return pages;
}

// A form of editors on the widget, their labels at the right.
QFormLayout *editorForm(QWidget *content)
{
    // The form becomes the layout of `content`, so `content->layout()` later returns it;
    // EditorPageStack relies on that cast to find a page's form.
    auto *form = new QFormLayout(content);
    form->setContentsMargins(2, 2, 2, 2);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields take all spare width, and labels stay beside their fields however narrow the pane
    // gets.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

// The widget in the middle of a row of its own.
QHBoxLayout *centredRow(QWidget *widget)
{
    // Equal stretches on both sides centre the widget; the row has no parent until the caller adds
    // it with addLayout.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

// The height of a form's rows down to its `editors`-th labelled editor,
// the titles above them included.
int formHeightShowingEditors(const QFormLayout *form, int editors)
{
    // Worked example with margins 2+2 and spacing 4: a title row 16 high gives 4+16=20 with no
    // spacing before it; a labelled editor row 22 high gives 20+4+22=46 and uses up one of
    // `editors`.
    const QMargins margins = form->contentsMargins();
    int height = margins.top() + margins.bottom();
    bool first = true;
    for (int row = 0; row < form->rowCount() && editors > 0; ++row) {
        const QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
        const QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        const QLayoutItem *spanning = form->itemAt(row, QFormLayout::SpanningRole);
        int rowHeight = 0;
        for (const QLayoutItem *item : {label, field, spanning}) {
            // A row whose items are all hidden or empty adds no height and takes no spacing.
            if (item && !item->isEmpty())
                rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        if (rowHeight == 0)
            continue;
        // A negative spacing counts as none.
        height += rowHeight + (first ? 0 : std::max(0, form->verticalSpacing()));
        first = false;
        // Only a row filled by addRow(label, editor) counts; title rows and wide editors span the
        // row, so they add height but use up nothing.
        if (label && field)
            --editors;
    }
    return height;
}

// The panel's pages. A pane that shows the panel asks for the height of the
// shown page's first five editors; the rest scroll.
class EditorPageStack : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override
    {
        // With no form on the shown page this keeps the stack's own hint, the height of its
        // tallest page.
        QSize hint = QStackedWidget::sizeHint();
        if (const int height = heightShowingEditors(5); height > 0)
            hint.setHeight(height);
        return hint;
    }

    // The width every page needs for its editors beside its scroll bar:
    // pages scroll down only, and cut what is wider than they are. The
    // margin right of the editors may go.
    int widthShowingEditors() const
    {
        // Each page's need is its content's minimum width less the right margin, plus both frame
        // edges (zero while the pages have NoFrame) and the vertical scroll bar's width; the
        // widest page wins, and pages with no content widget are skipped.
        int width = 0;
        for (int index = 0; index < count(); ++index) {
            const auto *page = qobject_cast<const QScrollArea *>(widget(index));
            const QWidget *content = page ? page->widget() : nullptr;
            if (!content)
                continue;
            const int margin = content->layout() ? content->layout()->contentsMargins().right() : 0;
            width = std::max(width, content->minimumSizeHint().width() - margin + 2 * page->frameWidth()
                                        + page->verticalScrollBar()->sizeHint().width());
        }
        return width;
    }

    // None when the page shown is no form.
    int heightShowingEditors(int editors) const
    {
        const auto *page = qobject_cast<const QScrollArea *>(currentWidget());
        // The border and background pages are laid out by a column, not a form, so the cast fails
        // there and 0 comes back.
        const auto *form = page && page->widget() ? qobject_cast<const QFormLayout *>(page->widget()->layout()) : nullptr;
        return form ? 2 * page->frameWidth() + formHeightShowingEditors(form, editors) : 0;
    }
};

// A bold title at 90% of the label font, drawn in the placeholder colour so it reads dimmer than
// the editors' labels.
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

QWidget *AttributeStyleEditorViewController::pageArea() const
{
    // The stack of the four pages, or null before the view is built.
    return m_tabView;
}

int AttributeStyleEditorViewController::pageHeightShowingEditors(int editors) const
{
    // The cast holds because buildPages only ever stores an EditorPageStack in m_tabView; before
    // that the pointer is null and the answer is 0.
    const auto *pages = static_cast<const EditorPageStack *>(m_tabView);
    return pages ? pages->heightShowingEditors(editors) : 0;
}

int AttributeStyleEditorViewController::widthShowingEditors() const
{
    const auto *pages = static_cast<const EditorPageStack *>(m_tabView);
    // Without the view or its layout there is nothing to measure, so 0.
    if (!pages || !m_editorView || !m_editorView->layout())
        return 0;
    const QMargins margins = m_editorView->layout()->contentsMargins();
    // The larger of the view's own minimum width and the pages' need plus the view's side margins;
    // pages needing 220 give 4+220+4=228.
    return std::max(m_editorView->minimumSizeHint().width(), margins.left() + pages->widthShowingEditors() + margins.right());
}

void AttributeStyleEditorViewController::loadView()
{
    // The view is built in full before it is stored and set, so m_editorView never points at a
    // view without its pages.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("EditorView"));
    view->resize(240, 385);
    buildPages(view);
    // Scrolling the pages never changes a value under the pointer.
    WheelFocusGuard::guard(view);
    m_editorView = view;
    setView(view);
}

void AttributeStyleEditorViewController::buildPages(QWidget *view)
{
    // Little room above and below the tabs and pages: a short pane shows
    // its editors rather than margins.
    auto *layout = new QVBoxLayout(view);
    // Vertical margins of 2 rather than 4 give a short pane more room for editors.
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    // The rule list starts hidden and is at most 80 high; choosing a row refreshes the selection.
    m_ruleListView = new QListWidget(view);
    m_ruleListView->setObjectName(QStringLiteral("ruleListView"));
    m_ruleListView->setMaximumHeight(80);
    m_ruleListView->hide();
    connect(m_ruleListView, &QListWidget::currentRowChanged, this, [this] { updateSelection(); });
    layout->addWidget(m_ruleListView);

    const QStringList pageNames{QStringLiteral("Box"), QStringLiteral("Border"), QStringLiteral("Background"),
                                QStringLiteral("Effects")};
    m_tabController = new SegmentedControl(view);
    m_tabController->setObjectName(QStringLiteral("tabController"));
    m_tabController->setSegmentCount(int(pageNames.size()));
    // Four names across the popover's width: each as wide as its name.
    for (int segment = 0; segment < pageNames.size(); ++segment) {
        m_tabController->setLabel(pageNames[segment], segment);
        // Each segment is its name's text width plus 10 pixels.
        m_tabController->setWidth(m_tabController->fontMetrics().horizontalAdvance(pageNames[segment]) + 10, segment);
    }
    m_tabController->setToolTip(QStringLiteral("Box and text"), 0);
    m_tabController->setToolTip(QStringLiteral("Border and corners"), 1);
    m_tabController->setToolTip(QStringLiteral("Background and shadows"), 2);
    m_tabController->setToolTip(QStringLiteral("Opacity, filter and transform"), 3);
    m_tabController->setFocusPolicy(Qt::StrongFocus);
    // Segment 0 matches the stack, whose first added page is current; choosing a segment switches
    // the stack through changeTab.
    m_tabController->setSelectedSegment(0);
    connect(m_tabController, &SegmentedControl::activated, this,
            [this] { changeTab(m_tabController->selectedSegment()); });
    layout->addLayout(centredRow(m_tabController));

    m_tabView = new EditorPageStack(view);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    // Stretch 1 gives the pages all height left over by the list and the tabs.
    layout->addWidget(m_tabView, 1);

    // The forms the editors go on: the box page, the border page's two, the
    // background page's two, and the effects page.
    enum Form { BoxForm, SidesForm, RadiusForm, ColorForm, ShadowForm, EffectsForm };
    QList<QFormLayout *> forms;
    for (int page = 0; page < pageNames.size(); ++page) {
        // Each page scrolls vertically only; widgetResizable makes the content follow the page's
        // width.
        auto *scroll = new QScrollArea(m_tabView);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget(scroll);
        scroll->setWidget(content);
        m_tabView->addWidget(scroll);
        m_pages.append(scroll);
        if (page == 1 || page == 2) {
            // The border and background pages choose among pages of their own.
            auto *column = new QVBoxLayout(content);
            // No side margins here, because each inner form keeps its own 2-pixel margins.
            column->setContentsMargins(0, 2, 0, 0);
            column->setSpacing(4);
            auto *chooser = new SegmentedControl(content);
            auto *stack = new QStackedWidget(content);
            const QStringList names = page == 1 ? QStringList{QStringLiteral("Sides"), QStringLiteral("Radius")}
                                                : QStringList{QStringLiteral("Color"), QStringLiteral("Shadow")};
            chooser->setObjectName(page == 1 ? QStringLiteral("borderController") : QStringLiteral("backgroundController"));
            chooser->setSegmentCount(int(names.size()));
            for (int segment = 0; segment < names.size(); ++segment) {
                chooser->setLabel(names[segment], segment);
                chooser->setWidth(64, segment);
                // Each inner page gets its own form, appended in segment order to match the enum
                // above.
                auto *subPage = new QWidget(stack);
                forms.append(editorForm(subPage));
                stack->addWidget(subPage);
            }
            chooser->setFocusPolicy(Qt::StrongFocus);
            // The lambda keeps the chooser pointer so each chooser switches only its own stack.
            connect(chooser, &SegmentedControl::activated, this, [this, chooser] {
                changeSubPage(chooser, chooser->selectedSegment());
            });
            column->addLayout(centredRow(chooser));
            column->addWidget(stack);
            column->addStretch(1);
            (page == 1 ? m_borderController : m_backgroundController) = chooser;
            // The chooser must be registered before the call below; changeSubPage finds its stack
            // through m_subPages and does nothing otherwise.
            m_subPages.insert(chooser, stack);
            // Sets the first inner page's segment and size policies, so the page starts as tall as
            // that inner page.
            changeSubPage(chooser, 0);
        } else {
            forms.append(editorForm(content));
        }
    }

    // The `page` argument is a Form value, not a tab index. The editor is moved onto the form's
    // widget before addRow, which puts the label text beside it.
    const auto add = [&forms](int page, const QString &label, QWidget *editor) {
        QFormLayout *form = forms[page];
        auto *content = form->parentWidget();
        editor->setParent(content);
        form->addRow(label, editor);
    };
    // A title is a spanning row, so formHeightShowingEditors does not count it as an editor.
    const auto section = [&forms](int page, const QString &title) {
        QFormLayout *form = forms[page];
        form->addRow(sectionTitle(title, form->parentWidget()));
    };
    // The compound editors take the whole width, under their title.
    const auto addWide = [&forms](int page, const QString &title, QWidget *editor) {
        QFormLayout *form = forms[page];
        // The title takes a row of its own above the editor, with the editor as its buddy.
        auto *label = new QLabel(title, form->parentWidget());
        label->setBuddy(editor);
        form->addRow(label);
        editor->setParent(form->parentWidget());
        // A fixed vertical policy keeps the compound editor at its hinted height instead of
        // stretching.
        editor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        form->addRow(editor);
    };

    // The editors are created without a parent; add and addWide give each its form's widget, and
    // each of the 29 goes on exactly one form.
    m_displayEditor = new EnumEditor;
    m_floatEditor = new EnumEditor;
    m_positionEditor = new EnumEditor;
    m_textDecorationEditor = new EnumEditor;
    m_fontStyleEditor = new EnumEditor;
    m_fontFamilyEnumEditor = new FontFamilyEnumEditor;
    m_fontWeightEditor = new ComboEnumEditor;
    m_textAlignEditor = new AlignEditor;
    m_marginEditor = new FourLengthsEditor;
    m_paddingEditor = new FourLengthsEditor;
    m_borderRadiusEditor = new FourLengthsEditor;
    m_widthEditor = new LengthEditor;
    m_heightEditor = new LengthEditor;
    m_leftEditor = new LengthEditor;
    m_topEditor = new LengthEditor;
    m_rightEditor = new LengthEditor;
    m_bottomEditor = new LengthEditor;
    m_zIndexEditor = new NumberStyleEditor;
    m_opacityEditor = new NumberStyleEditor;
    m_colorEditor = new ColorEditor;
    m_fontSizeEditor = new LengthEditor;
    m_lineHeightEditor = new LengthEditor;
    m_letterSpacingEditor = new LengthEditor;
    m_backgroundEditor = new BackgroundEditor;
    m_borderEditor = new BorderEditor;
    m_filterEditor = new FilterEditor;
    m_textShadowEditor = new ShadowEditor;
    m_boxShadowEditor = new ShadowEditor;
    m_transformEditor = new TransformEditor;

    // Page 0: box and text, in the order a designer reads a box.
    section(BoxForm, QStringLiteral("Layout"));
    add(BoxForm, QStringLiteral("Display"), m_displayEditor);
    add(BoxForm, QStringLiteral("Position"), m_positionEditor);
    add(BoxForm, QStringLiteral("Float"), m_floatEditor);
    add(BoxForm, QStringLiteral("Width"), m_widthEditor);
    add(BoxForm, QStringLiteral("Height"), m_heightEditor);
    add(BoxForm, QStringLiteral("Top"), m_topEditor);
    add(BoxForm, QStringLiteral("Right"), m_rightEditor);
    add(BoxForm, QStringLiteral("Bottom"), m_bottomEditor);
    add(BoxForm, QStringLiteral("Left"), m_leftEditor);
    add(BoxForm, QStringLiteral("Z-Index"), m_zIndexEditor);
    add(BoxForm, QStringLiteral("Margin"), m_marginEditor);
    add(BoxForm, QStringLiteral("Padding"), m_paddingEditor);
    section(BoxForm, QStringLiteral("Text"));
    add(BoxForm, QStringLiteral("Font"), m_fontFamilyEnumEditor);
    add(BoxForm, QStringLiteral("Size"), m_fontSizeEditor);
    add(BoxForm, QStringLiteral("Weight"), m_fontWeightEditor);
    add(BoxForm, QStringLiteral("Style"), m_fontStyleEditor);
    add(BoxForm, QStringLiteral("Line Height"), m_lineHeightEditor);
    add(BoxForm, QStringLiteral("Spacing"), m_letterSpacingEditor);
    add(BoxForm, QStringLiteral("Decoration"), m_textDecorationEditor);
    add(BoxForm, QStringLiteral("Align"), m_textAlignEditor);
    add(BoxForm, QStringLiteral("Color"), m_colorEditor);
    // Page 1: the border's sides, and its corners.
    addWide(SidesForm, QStringLiteral("Border"), m_borderEditor);
    add(RadiusForm, QStringLiteral("Radius"), m_borderRadiusEditor);
    // Page 2: the background's colour, and the shadows.
    add(ColorForm, QStringLiteral("Color"), m_backgroundEditor);
    addWide(ShadowForm, QStringLiteral("Text Shadow"), m_textShadowEditor);
    addWide(ShadowForm, QStringLiteral("Box Shadow"), m_boxShadowEditor);
    // Page 3: effects.
    add(EffectsForm, QStringLiteral("Opacity"), m_opacityEditor);
    addWide(EffectsForm, QStringLiteral("Filter"), m_filterEditor);
    addWide(EffectsForm, QStringLiteral("Transform"), m_transformEditor);

    // The panel's order.
    m_editors = {m_displayEditor,  m_floatEditor,         m_positionEditor,  m_textDecorationEditor,
                 m_fontStyleEditor, m_fontFamilyEnumEditor, m_fontWeightEditor, m_textAlignEditor,
                 m_marginEditor,   m_paddingEditor,       m_borderRadiusEditor, m_borderEditor,
                 m_widthEditor,    m_heightEditor,        m_leftEditor,      m_topEditor,
                 m_rightEditor,    m_bottomEditor,        m_zIndexEditor,    m_opacityEditor,
                 m_colorEditor,    m_fontSizeEditor,      m_lineHeightEditor, m_letterSpacingEditor,
                 m_textShadowEditor, m_boxShadowEditor,   m_backgroundEditor, m_filterEditor,
                 m_transformEditor};
    // This runs only once m_editors is filled.
    resetEditors();
}

int AttributeStyleEditorViewController::pageNumOfProperty(const QString &property) const
{
    // Any property not in the table belongs to page 0.
    return pageOfProperty().value(property, 0);
}

int AttributeStyleEditorViewController::currentPage() const
{
    // Page 0 until the view is built.
    return m_tabView ? m_tabView->currentIndex() : 0;
}

void AttributeStyleEditorViewController::changeTab(int page)
{
    // Asks for the view first, because m_tabView and m_tabController exist only once the view is
    // built and are used below without a null check.
    view();
    // An index outside the pages, such as -1 or 4, changes nothing.
    if (page < 0 || page >= m_tabView->count())
        return;
    // Every segment is set explicitly, so the tabs stay in step when the page is changed from code
    // rather than by a click.
    for (int segment = 0; segment < m_tabController->segmentCount(); ++segment)
        m_tabController->setSelected(segment == page, segment);
    m_tabView->setCurrentIndex(page);
}

void AttributeStyleEditorViewController::changeSubPage(SegmentedControl *chooser, int subPage)
{
    // A chooser not registered in m_subPages has no stack and is ignored, as is an out-of-range
    // index.
    QStackedWidget *stack = m_subPages.value(chooser);
    if (!stack || subPage < 0 || subPage >= stack->count())
        return;
    for (int segment = 0; segment < chooser->segmentCount(); ++segment)
        chooser->setSelected(segment == subPage, segment);
    // The page is as tall as the inner page shown, not as the tallest.
    for (int page = 0; page < stack->count(); ++page)
        stack->widget(page)->setSizePolicy(QSizePolicy::Preferred, page == subPage ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    stack->setCurrentIndex(subPage);
    // Makes the layout take the new size policies and the shown page's height.
    stack->updateGeometry();
}

int AttributeStyleEditorViewController::subPage(SegmentedControl *chooser) const
{
    const QStackedWidget *stack = m_subPages.value(chooser);
    // -1 for a chooser without a stack.
    return stack ? stack->currentIndex() : -1;
}

void AttributeStyleEditorViewController::showSubPageOf(const QWidget *editor)
{
    // Every chooser is checked; the inner page that holds the editor is shown, and an editor on no
    // inner page changes nothing.
    for (auto it = m_subPages.cbegin(); it != m_subPages.cend(); ++it) {
        for (int page = 0; page < it.value()->count(); ++page) {
            if (it.value()->widget(page)->isAncestorOf(editor))
                changeSubPage(it.key(), page);
        }
    }
}

AttributeEditor *AttributeStyleEditorViewController::editorForProperty(const QString &property) const
{
    // First pass: an editor whose own property matches exactly.
    for (AttributeEditor *editor : m_editors) {
        if (editor && editor->property() == property)
            return editor;
    }
    // A longhand of a shorthand editor, the background colour.
    for (AttributeEditor *editor : m_editors) {
        // Second pass: a longhand that a four-sides editor lists, such as one side of a margin.
        if (auto *sides = qobject_cast<FourLengthsEditor *>(editor); sides && sides->properties().contains(property))
            return editor;
    }
    // Any other border longhand, such as "border-top-color", goes to the border editor; radius
    // longhands are excluded here.
    if (property.startsWith(QLatin1String("border-")) && !property.contains(QLatin1String("radius")))
        return m_borderEditor;
    if (property == u"filter")
        return m_filterEditor;
    if (property == u"transform")
        return m_transformEditor;
    // A property that no editor holds gives null.
    return property == u"background-color" ? m_backgroundEditor : nullptr;
}

void AttributeStyleEditorViewController::focusWithProperty(const QString &property)
{
    initEditor();
    // The table's page is only a first guess. For "border-top" it gives 0, but the border editor
    // sits under m_pages[1], so the loop below moves it to 1.
    int page = pageNumOfProperty(property);
    AttributeEditor *editor = editorForProperty(property);
    // A longhand shows the page of the editor that holds it ("border-top").
    for (int i = 0; editor && i < m_pages.size(); ++i) {
        if (m_pages[i]->isAncestorOf(editor))
            page = i;
    }
    // The page is shown even when no editor holds the property.
    changeTab(page);
    if (!editor)
        return;
    // Order matters: the inner page must be shown before scrolling, or the editor would be hidden
    // inside an unshown inner page.
    showSubPageOf(editor);
    editor->showControlsOf(property);
    // Scrolls within the page found above, the one that holds the editor.
    m_pages[page]->ensureWidgetVisible(editor);
    if (QWidget *control = editor->firstControl())
        control->setFocus(Qt::OtherFocusReason);
}
