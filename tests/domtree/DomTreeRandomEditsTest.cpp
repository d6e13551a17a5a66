#include "TestPrinters.h"

#include "LiveDomTreePage.h"

#include "platform/kit/OutlineView.h"
#include "platform/web/dom/DOMNodeList.h"
#include "platform/web/html/HTMLParser.h"
#include "platform/web/html/HTMLSourceMap.h"

#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace DomTreeRandomEditsTest {

namespace {

// A page whose script marks the body and the paragraphs (attribute, class
// and inline style), and gives every list item or span that comes in (the
// tree's included) a node of its own.
const QByteArray s_page =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "  <head>\n"
    "    <title>Mixed</title>\n"
    "  </head>\n"
    "  <body>\n"
    "    <div id='a'>\n"
    "      <p id='a1'>Alpha <b id='a2'>bold</b> tail</p>\n"
    "      <!-- first note -->\n"
    "      <p id='a3'>Second</p>\n"
    "    </div>\n"
    "    <ul id='l'>\n"
    "      <li id='l1'>one</li>\n"
    "      <li id='l2'>two</li>\n"
    "      <li id='l3'>three</li>\n"
    "    </ul>\n"
    "    <section id='s' class='box'>\n"
    "      <h2 id='s1'>Head</h2>\n"
    "      <p id='s2'>Body text</p>\n"
    "      <!-- second note -->\n"
    "    </section>\n"
    "    <script>\n"
    "      document.body.classList.add('js-on');\n"
    "      function mark() {\n"
    "        for (const e of document.querySelectorAll('p:not([data-rt-seen])')) {\n"
    "          e.setAttribute('data-rt-seen', '');\n"
    "          e.classList.add('rt-c');\n"
    "          e.style.setProperty('--rt', '1');\n"
    "        }\n"
    "        for (const e of document.querySelectorAll('li, span')) {\n"
    "          if (e.hasAttribute('data-rt') || e.querySelector(':scope > [data-rt]')) continue;\n"
    "          const i = document.createElement('i');\n"
    "          i.setAttribute('data-rt', '');\n"
    "          i.textContent = 'rt';\n"
    "          e.appendChild(i);\n"
    "        }\n"
    "      }\n"
    "      mark();\n"
    "      new MutationObserver(mark).observe(document.body, {childList: true, subtree: true});\n"
    "    </script>\n"
    "  </body>\n"
    "</html>\n";

const QString s_original = QString::fromUtf8(s_page);

bool isScripts(const DOMNode *node)
{
    for (; node; node = node->parentNode()) {
        if (node->isElement() && static_cast<const DOMElement *>(node)->hasAttribute(QStringLiteral("data-rt")))
            return true;
    }
    return false;
}

// The user's class names ("u...") and inline declarations ("--u...") of an
// element, in order of name.
QString usersParts(const DOMElement &element)
{
    QStringList parts;
    for (const QString &name : element.getAttribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts)) {
        if (name.startsWith(u'u'))
            parts.append(name);
    }
    for (const QString &declaration : element.getAttribute(QStringLiteral("style")).split(u';', Qt::SkipEmptyParts)) {
        if (declaration.trimmed().startsWith(QLatin1String("--u")))
            parts.append(declaration.simplified().remove(u' '));
    }
    parts.sort();
    return parts.join(u' ');
}

// An inline style piece by piece, each without the blanks around it and its
// colon, empty pieces left out; "none" for no attribute.
QString stylePieces(const DOMElement &element)
{
    if (!element.hasAttribute(QStringLiteral("style")))
        return QStringLiteral("none");
    QStringList pieces;
    for (const QString &piece : element.getAttribute(QStringLiteral("style")).split(u';')) {
        QString simple = piece.simplified();
        simple.replace(QStringLiteral(" :"), QStringLiteral(":")).replace(QStringLiteral(": "), QStringLiteral(":"));
        if (!simple.isEmpty())
            pieces.append(simple);
    }
    return pieces.join(u';');
}

// The author's and the user's part of a body: elements with their ids and
// the user's attributes, class names and declarations, texts and comments,
// in order; what scripts added and the script itself are left out. The
// inline style of an element no script styled (all but paragraphs) is the
// user's whole, pieces that are no declarations included.
QStringList shapeOf(const DOMNode *body)
{
    QStringList shape;
    std::function<void(const DOMNode *, int)> walk = [&](const DOMNode *node, int depth) {
        const QString indent(depth, u' ');
        // Texts side by side read back as one.
        QString run;
        const auto endRun = [&] {
            if (!run.simplified().isEmpty())
                shape.append(indent + QLatin1Char('"') + run.simplified() + QLatin1Char('"'));
            run.clear();
        };
        for (const DOMNode *child = node->firstChild(); child; child = child->nextSibling()) {
            if (child->isText()) {
                run += child->nodeValue();
                continue;
            }
            if (child->isElement() && isScripts(child))
                continue;
            endRun();
            if (child->isElement()) {
                const auto *element = static_cast<const DOMElement *>(child);
                if (isScripts(child) || element->localName() == QLatin1String("script"))
                    continue;
                QString line = indent + element->localName() + QLatin1Char('#') + element->getAttribute(QStringLiteral("id"));
                for (int i = 0; i < element->attributeCount(); ++i) {
                    if (element->attributeAt(i)->name().startsWith(QLatin1String("data-e")))
                        line += QLatin1Char(' ') + element->attributeAt(i)->name() + QLatin1Char('=') + element->attributeAt(i)->value();
                }
                if (const QString own = usersParts(*element); !own.isEmpty())
                    line += QStringLiteral(" [") + own + QLatin1Char(']');
                if (element->localName() != QLatin1String("p"))
                    line += QStringLiteral(" style=") + stylePieces(*element);
                shape.append(line);
                walk(child, depth + 1);
            } else if (child->isComment()) {
                shape.append(indent + QStringLiteral("<!--") + child->nodeValue() + QStringLiteral("-->"));
            }
        }
        endRun();
    };
    const auto *bodyElement = static_cast<const DOMElement *>(body);
    shape.append(QStringLiteral("body [") + usersParts(*bodyElement) + QStringLiteral("] style=") + stylePieces(*bodyElement));
    walk(body, 0);
    return shape;
}

// The original text parsed with where each node stands in it.
struct Original
{
    Original() { document = HTMLParser::parseDocument(s_original, Scripting::Enabled, &map); }

    // The element of the original a page element stands for (by its id, the
    // body by name); null for one the user made.
    const HTMLSourceRange *rangeOf(const DOMNode *live) const
    {
        if (!live || !live->isElement())
            return nullptr;
        const auto *element = static_cast<const DOMElement *>(live);
        if (element->localName() == QLatin1String("body"))
            return map.rangeOf(document->body());
        const QString id = element->getAttribute(QStringLiteral("id"));
        const DOMElement *own = id.isEmpty() ? nullptr : document->getElementById(id);
        return own && own->localName() == element->localName() ? map.rangeOf(own) : nullptr;
    }

    HTMLSourceMap map;
    std::shared_ptr<DOMDocument> document;
};

struct RandomEdits : LiveDomTreePage
{
    // The element between two texts removed, then another removal undone:
    // the page holds two texts where the file has one.
    void splitTextsByARemoval()
    {
        select(byId("a2"));
        tree->removeNode();
        settle();
        select(byId("s2"));
        tree->removeNode();
        settle();
        undoStep();
    }

    explicit RandomEdits(quint32 seed)
        : LiveDomTreePage(s_page)
        , random(seed)
        , seed(seed)
    {
        TestUtil::waitUntil([this] { return byId("l1") && byId("l1")->lastChild() && isScripts(byId("l1")->lastChild()); });
    }

    std::string trace() const
    {
        return QStringLiteral("seed %1, edits: %2").arg(seed).arg(steps.join(QStringLiteral(", "))).toStdString();
    }

    // The author's and the tree's elements in the body.
    QList<DOMElement *> elements() const
    {
        QList<DOMElement *> found;
        const DOMNodeList all = document->body()->getElementsByTagName(QStringLiteral("*"));
        for (int i = 0; i < all.length(); ++i) {
            auto *element = static_cast<DOMElement *>(all.item(i));
            if (!isScripts(element) && element->localName() != QLatin1String("script") && rowOf(element))
                found.append(element);
        }
        return found;
    }
    QList<DOMNode *> texts() const
    {
        QList<DOMNode *> found;
        for (DOMElement *element : elements()) {
            for (DOMNode *child = element->firstChild(); child; child = child->nextSibling()) {
                if (child->isText() && !child->isWhiteSpaceTextNode() && rowOf(child))
                    found.append(child);
            }
        }
        return found;
    }
    template<typename T>
    T pick(const QList<T> &from)
    {
        return from.at(int(random.bounded(quint32(from.size()))));
    }
    // Those whose parent holds blocks, so that a wrapper or a move keeps
    // the text's parse the page's.
    static QList<DOMElement *> blocks(const QList<DOMElement *> &elements)
    {
        QList<DOMElement *> found;
        for (DOMElement *element : elements) {
            const QString parent = element->parentNode() ? element->parentNode()->nodeName().toLower() : QString();
            if (parent == QLatin1String("div") || parent == QLatin1String("section") || parent == QLatin1String("ul")
                || parent == QLatin1String("body"))
                found.append(element);
        }
        return found;
    }

    void step(int index)
    {
        const QList<DOMElement *> all = elements();
        QList<DOMElement *> inner;
        for (DOMElement *element : all) {
            if (element != document->body())
                inner.append(element);
        }
        // Half the time the body or a paragraph, whose class and style the script set.
        QList<DOMElement *> styled{document->body()};
        for (DOMElement *element : all) {
            if (element->localName() == QLatin1String("p"))
                styled.append(element);
        }
        if (random.bounded(2u))
            styled += all;
        const quint32 kind = random.bounded(12u);
        if (kind == 0 && !all.isEmpty()) {
            DOMElement *element = pick(all);
            const QString old = attributesText(*element);
            const QString name = QStringLiteral("data-e%1").arg(index);
            steps.append(QStringLiteral("attr %1 on %2").arg(name, element->localName()));
            editedStartTag(element);
            tree->attributeEditEnd(rowOf(element), (old + QStringLiteral(" %1=\"v%2\"").arg(name).arg(index)).trimmed(),
                                   element->attributeList(), old);
        } else if (kind == 1 && !texts().isEmpty()) {
            DOMNode *text = pick(texts());
            steps.append(QStringLiteral("text in %1").arg(text->parentNode()->nodeName()));
            editedInside(text->parentNode());
            typeText(text, QStringLiteral("typed %1").arg(index));
        } else if (kind == 2 && !all.isEmpty()) {
            DOMElement *element = pick(all);
            steps.append(QStringLiteral("add span in %1").arg(element->localName()));
            editedInside(element);
            target(element);
            tree->addNode(QStringLiteral("span"));
        } else if (kind == 3 && !inner.isEmpty()) {
            DOMElement *element = pick(inner);
            steps.append(QStringLiteral("remove %1#%2").arg(element->localName(), element->getAttribute(QStringLiteral("id"))));
            editedAround(element);
            select(element);
            tree->removeNode();
        } else if (kind == 4 && !blocks(inner).isEmpty()) {
            DOMElement *element = pick(blocks(inner));
            steps.append(QStringLiteral("wrap %1#%2").arg(element->localName(), element->getAttribute(QStringLiteral("id"))));
            editedAround(element);
            select(element);
            target(element);
            tree->containNode(QStringLiteral("div"));
        } else if (kind == 5 && !blocks(inner).isEmpty()) {
            // Only where the HTML text can say it: an item into a list,
            // anything else into a division or section.
            DOMElement *moved = pick(blocks(inner));
            const bool item = moved->localName() == QLatin1String("li");
            QList<DOMElement *> places;
            for (DOMElement *element : all) {
                const QString name = element->localName();
                if (item ? name == QLatin1String("ul") : name == QLatin1String("div") || name == QLatin1String("section"))
                    places.append(element);
            }
            if (places.isEmpty())
                return;
            DOMElement *into = pick(places);
            steps.append(QStringLiteral("move %1#%2 into %3#%4")
                             .arg(moved->localName(), moved->getAttribute(QStringLiteral("id")), into->localName(),
                                  into->getAttribute(QStringLiteral("id"))));
            editedAround(moved);
            editedInside(into);
            QMimeData mime;
            if (tree->writeItems(tree->outline(), {rowOf(moved)}, &mime))
                dropOn(&mime, rowOf(into), -1);
        } else if (kind == 6 && undo.canUndo()) {
            steps.append(QStringLiteral("undo"));
            undoStep();
        } else if (kind == 7 && undo.canRedo()) {
            steps.append(QStringLiteral("redo"));
            redoStep();
        } else if (kind == 8) {
            steps.append(QStringLiteral("save"));
            tree->saveHTML();
        } else if (kind == 9) {
            // A class typed beside those the script gave.
            DOMElement *element = pick(styled);
            const QString old = attributesText(*element);
            const QString name = QStringLiteral("u%1").arg(index);
            steps.append(QStringLiteral("class %1 on %2").arg(name, element->localName()));
            editedStartTag(element);
            QString text = old;
            if (element->hasAttribute(QStringLiteral("class"))) {
                const QString classes = QStringLiteral("class=\"%1\"").arg(element->getAttribute(QStringLiteral("class")));
                text.replace(classes, classes.chopped(1) + u' ' + name + u'"');
            } else {
                text += QStringLiteral(" class=\"%1\"").arg(name);
            }
            tree->attributeEditEnd(rowOf(element), text.trimmed(), element->attributeList(), old);
        } else if (kind == 10) {
            // A declaration from the style panel beside those the script set.
            DOMElement *element = pick(styled);
            QString old = element->getAttribute(QStringLiteral("style"));
            steps.append(QStringLiteral("style --u%1 on %2").arg(index).arg(element->localName()));
            editedStartTag(element);
            // The panel ends each declaration with its semicolon.
            const QString read = old.trimmed().isEmpty() || old.trimmed().endsWith(u';') ? old : old + u';';
            tree->styleAttributeEditEnd(element, (read + QStringLiteral(" --u%1:%1;").arg(index)).trimmed(), old);
        } else if (kind == 11) {
            // A whole style typed into the Attributes pane over what the page shows.
            DOMElement *element = pick(styled);
            const QString typed = typedStyle(index);
            steps.append(QStringLiteral("typed style '%1' on %2").arg(typed, element->localName()));
            editedStartTag(element);
            typeStyle(element, typed);
            settle();
            // Where no script styled it, the file holds it as typed.
            const HTMLSourceRange *range = original.rangeOf(element);
            if (range && element->localName() != QLatin1String("p")) {
                const QString id = element->getAttribute(QStringLiteral("id"));
                const auto written = HTMLParser::parseDocument(text());
                const DOMElement *inFile = element->localName() == QLatin1String("body") ? written->body()
                                                                                          : written->getElementById(id);
                EXPECT_TRUE(inFile && inFile->getAttribute(QStringLiteral("style")) == typed) << trace();
            }
        }
        settle();
    }

    // Declarations with blanks of their own, sometimes a piece that is no
    // declaration, and sometimes no semicolon at the end.
    QString typedStyle(int index)
    {
        static const char *const colons[] = {":", ": ", " :  "};
        static const char *const separators[] = {";", "; ", " ;  "};
        QStringList pieces;
        const int count = 1 + int(random.bounded(2u));
        for (int i = 0; i < count; ++i)
            pieces.append(QStringLiteral("--u%1%2%3v%1").arg(index).arg(QChar(u'a' + i)).arg(QLatin1String(colons[random.bounded(3u)])));
        if (random.bounded(2u))
            pieces.insert(int(random.bounded(quint32(pieces.size() + 1))), QStringLiteral("a b  c%1").arg(index));
        QString text = random.bounded(3u) == 0 ? QStringLiteral("  ") : QString();
        for (qsizetype i = 0; i < pieces.size(); ++i)
            text += (i > 0 ? QLatin1String(separators[random.bounded(3u)]) : QLatin1String()) + pieces.at(i);
        if (random.bounded(2u))
            text += u';';
        return text;
    }

    // Types the text over the style row's value in the Attributes pane and
    // ends with Return; an element without a style gets it from the pane's
    // fields.
    void typeStyle(DOMElement *element, const QString &typed)
    {
        select(element);
        const qsizetype row = inspector->attributeNames().indexOf(QStringLiteral("style"));
        if (row < 0) {
            inspector->attrName()->setText(QStringLiteral("style"));
            inspector->attrValue()->setText(typed);
            QTest::keyClick(inspector->attrValue(), Qt::Key_Return);
            return;
        }
        OutlineView *list = inspector->domInfo();
        list->selectRowIndexes({int(row)}, false);
        ASSERT_TRUE(list->editColumn(1, int(row), true)) << trace();
        auto *field = list->findChild<QLineEdit *>();
        ASSERT_TRUE(field) << trace();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // --- The places of the original an edit may change -------------------------------------

    void edited(qsizetype from, qsizetype to) { regions.append({from, to}); }
    // The content of the nearest element of the original around the node.
    void editedInside(const DOMNode *node)
    {
        for (; node; node = node->parentNode()) {
            if (const HTMLSourceRange *range = original.rangeOf(node))
                return edited(range->startTagEnd, range->endTagStart);
        }
    }
    void editedStartTag(const DOMNode *element)
    {
        if (const HTMLSourceRange *range = original.rangeOf(element))
            edited(range->start, range->startTagEnd);
        else
            editedInside(element->parentNode());
    }
    // The element with the white space before it, where it is taken out
    // and where what takes its place goes in.
    void editedAround(const DOMNode *element)
    {
        const HTMLSourceRange *range = original.rangeOf(element);
        if (!range)
            return editedInside(element->parentNode());
        qsizetype from = range->start;
        while (from > 0 && s_original.at(from - 1).isSpace())
            --from;
        edited(from, range->end);
    }
    // An empty text when the text differs from the original only inside
    // the edited places, else the first of the original's pieces between
    // them that it does not hold where it should.
    QString outsideEditedPlaces(const QString &text) const
    {
        QList<std::pair<qsizetype, qsizetype>> sorted = regions;
        std::sort(sorted.begin(), sorted.end());
        QList<std::pair<qsizetype, qsizetype>> merged;
        for (const auto &region : std::as_const(sorted)) {
            if (!merged.isEmpty() && region.first <= merged.last().second)
                merged.last().second = std::max(merged.last().second, region.second);
            else
                merged.append(region);
        }
        QStringList pieces;
        qsizetype at = 0;
        for (const auto &[from, to] : std::as_const(merged)) {
            pieces.append(s_original.mid(at, from - at));
            at = to;
        }
        pieces.append(s_original.mid(at));
        if (pieces.size() == 1)
            return text == pieces.constFirst() ? QString() : QStringLiteral("the whole text");
        if (!text.startsWith(pieces.constFirst()))
            return pieces.constFirst();
        qsizetype cursor = pieces.constFirst().size();
        for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
            const qsizetype found = text.indexOf(pieces.at(i), cursor);
            if (found < 0)
                return pieces.at(i);
            cursor = found + pieces.at(i).size();
        }
        if (!text.endsWith(pieces.constLast()) || text.size() - pieces.constLast().size() < cursor)
            return pieces.constLast();
        return QString();
    }

    QRandomGenerator random;
    quint32 seed;
    QStringList steps;
    Original original;
    QList<std::pair<qsizetype, qsizetype>> regions;
};

} // namespace

TEST(DomTreeRandomEdits, MixedEditsChangeTheFileOnlyWhereMadeAndUndoingAllGivesTheOriginalBytes)
{
    const int steps = qEnvironmentVariableIsSet("QUILLMARK_STEPS") ? qEnvironmentVariableIntValue("QUILLMARK_STEPS") : 30;
    // Seeds that failed: 9402 and 9448 moved and wrapped elements out of
    // their blanks, 9423 typed a style after an Undo, 61005 removed an
    // element from between words, 120458 moved an element into a copy and
    // 120142 wrapped texts a removal left side by side (#97).
    QList<quint32> seeds{20261208, 9402, 9423, 9448, 61005, 120458, 120142};
    if (qEnvironmentVariableIsSet("QUILLMARK_SEED")) {
        const quint32 seed = qEnvironmentVariable("QUILLMARK_SEED").toUInt();
        seeds = {seed, seed + 1};
    }
    for (const quint32 run : std::as_const(seeds)) {
        RandomEdits page(run);
        ASSERT_TRUE(page.loaded);
        for (int i = 0; i < steps; ++i) {
            page.step(i);
            // The file holds the page's author and user parts, and nothing a script did.
            const QString text = page.text();
            ASSERT_EQ(shapeOf(HTMLParser::parseDocument(text)->body()), shapeOf(page.document->body()))
                << text.toStdString() << page.trace();
            for (const char *runtime : {"\"js-on", " js-on", "<i data-rt", "data-rt-seen=", ">rt<", "\"rt-c", " rt-c", "--rt:"})
                ASSERT_FALSE(text.contains(QLatin1String(runtime))) << runtime << " " << page.trace();
            // Byte for byte the original outside the places edited.
            const QString lost = page.outsideEditedPlaces(text);
            ASSERT_TRUE(lost.isEmpty()) << "the file changed outside the edits, near \"" << lost.toStdString()
                                        << "\"\n" << text.toStdString() << page.trace();
        }
        page.steps.append(QStringLiteral("undo all"));
        while (page.undo.canUndo()) {
            ASSERT_FALSE(page.undo.undoActionName().isEmpty()) << page.trace();
            page.undoStep();
        }
        EXPECT_EQ(page.text(), s_original) << page.trace();
        // Saved now, the file is its bytes still.
        page.tree->saveHTML();
        page.settle();
        EXPECT_EQ(page.text(), s_original) << page.trace();
        EXPECT_EQ(shapeOf(page.document->body()), shapeOf(HTMLParser::parseDocument(s_original)->body())) << page.trace();
    }
}

// Once the page has followed typing, an undo pairs it with its text anew.
// The tree's removal of an element from between two texts leaves the page
// two texts where the file has one: both are the file's, and a wrapper made
// around their paragraph later holds both, as the file does; Undo of
// everything gives the original bytes.
TEST(DomTreeRandomEdits, TextsSplitByARemovalStayTheFilesAfterTheUndoOfAnotherStep)
{
    RandomEdits page(1);
    ASSERT_TRUE(page.loaded);
    const QString typed = QString(s_original).replace(QStringLiteral(">Second<"), QStringLiteral(">Second typed<"));
    ASSERT_TRUE(page.file->setContent(typed));
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("refreshFileContent"), &page,
                                                             {{QStringLiteral("file"), QVariant::fromValue(page.file)}});
    page.settle();
    ASSERT_EQ(page.byId("a3")->textContent(), QStringLiteral("Second typed"));
    page.splitTextsByARemoval();
    ASSERT_TRUE(page.byId("s2"));

    page.select(page.byId("a1"));
    page.target(page.byId("a1"));
    page.tree->containNode(QStringLiteral("div"));
    page.settle();
    const QString text = page.text();
    EXPECT_TRUE(text.contains(QLatin1String("tail"))) << text.toStdString();
    EXPECT_EQ(shapeOf(HTMLParser::parseDocument(text)->body()), shapeOf(page.document->body())) << text.toStdString();

    while (page.undo.canUndo())
        page.undoStep();
    EXPECT_EQ(page.text(), s_original);
}

// The texts a removal left side by side in the page are one in the file,
// paired anew after an Undo: either takes a text typed over it and keeps
// the other's words in the file, moved too, as the page does; the other
// typed over in the moved copy joins it there; and Undo of everything
// gives the original bytes (#97).
TEST(DomTreeRandomEdits, ATextTypedBesideAnotherTheRemovalLeftKeepsTheOthersWordsInTheFile)
{
    for (const char *words : {"Alpha", "tail"}) {
        RandomEdits page(1);
        ASSERT_TRUE(page.loaded);
        page.splitTextsByARemoval();
        const DOMElement *paragraph = page.byId("a1");
        ASSERT_TRUE(paragraph && paragraph->childCount() == 2);
        const DOMNode *text = paragraph->firstChild()->nodeValue().contains(QLatin1String(words)) ? paragraph->firstChild()
                                                                                                   : paragraph->lastChild();
        const bool typedFirst = text == paragraph->firstChild();
        ASSERT_TRUE(page.typeText(text, QStringLiteral("typed %1").arg(words))) << words;
        const QString written = page.text();
        EXPECT_EQ(shapeOf(HTMLParser::parseDocument(written)->body()), shapeOf(page.document->body())) << written.toStdString();
        // Moved, the paragraph is written from its copy with both texts.
        QMimeData mime;
        ASSERT_TRUE(page.tree->writeItems(page.tree->outline(), {page.rowById("a1")}, &mime));
        ASSERT_TRUE(page.dropOn(&mime, page.rowById("s"), -1));
        const QString moved = page.text();
        EXPECT_EQ(shapeOf(HTMLParser::parseDocument(moved)->body()), shapeOf(page.document->body())) << moved.toStdString();
        const DOMElement *copy = page.byId("a1");
        ASSERT_TRUE(copy && copy->childCount() == 2) << words;
        const DOMNode *other = typedFirst ? copy->lastChild() : copy->firstChild();
        ASSERT_TRUE(page.typeText(other, QStringLiteral("again"))) << words;
        const QString retyped = page.text();
        EXPECT_EQ(shapeOf(HTMLParser::parseDocument(retyped)->body()), shapeOf(page.document->body())) << retyped.toStdString();
        while (page.undo.canUndo())
            page.undoStep();
        EXPECT_EQ(page.text(), s_original);
        EXPECT_EQ(shapeOf(page.document->body()), shapeOf(HTMLParser::parseDocument(s_original)->body()));
    }
}

// A paragraph whose style the user typed (the page's script styles it too)
// moved last into its division stands after the blanks before the
// division's end tag: paired again after an Undo, it is the file's, and an
// attribute edit of it is made, not refused; Undo of everything gives the
// original bytes and page (#97).
TEST(DomTreeRandomEdits, AnElementMovedLastIsTheFilesAfterThePageIsPairedAgain)
{
    RandomEdits page(1);
    ASSERT_TRUE(page.loaded);
    page.typeStyle(page.byId("a1"), QStringLiteral("--u1: 1"));
    page.settle();
    QMimeData mime;
    ASSERT_TRUE(page.tree->writeItems(page.tree->outline(), {page.rowById("a1")}, &mime));
    ASSERT_TRUE(page.dropOn(&mime, page.rowById("a"), -1));
    ASSERT_EQ(page.childIds("a"), QStringLiteral("a3,a1"));
    page.select(page.byId("l1"));
    page.tree->removeNode();
    page.settle();
    page.undoStep();

    DOMElement *moved = page.byId("a1");
    const QString old = RandomEdits::attributesText(*moved);
    page.tree->attributeEditEnd(page.rowOf(moved), old + QStringLiteral(" data-e1=\"v1\""), moved->attributeList(), old);
    page.settle();
    EXPECT_TRUE(page.alerts.isEmpty()) << page.alerts.join(QLatin1Char('\n')).toStdString();
    const QString text = page.text();
    EXPECT_TRUE(text.contains(QLatin1String("data-e1='v1'"))) << text.toStdString();
    EXPECT_EQ(shapeOf(HTMLParser::parseDocument(text)->body()), shapeOf(page.document->body())) << text.toStdString();

    while (page.undo.canUndo())
        page.undoStep();
    EXPECT_EQ(page.text(), s_original);
    EXPECT_EQ(shapeOf(page.document->body()), shapeOf(HTMLParser::parseDocument(s_original)->body()));
}

// A step of the tree whose nodes a page script then replaced with copies
// (the pairing with the text no longer holds them): Undo puts the file's
// bytes back and the page follows the step's text, as does Redo, each of
// them again, with nothing refused (#97).
TEST(DomTreeRandomEdits, AStepOnNodesAPageScriptReplacedIsUndoneAndRedoneThroughTheText)
{
    struct Case
    {
        const char *name;
        std::function<void(RandomEdits &)> edit;
        const char *script;
    };
    const QList<Case> cases{
        {"text typed, then its text node made anew",
         [](RandomEdits &page) { ASSERT_TRUE(page.typeText(page.byId("l2")->firstChild(), QStringLiteral("typed"))); },
         "const li = document.getElementById('l2'); li.firstChild.replaceWith(document.createTextNode(li.firstChild.data));"},
        {"item removed, then its list copied over",
         [](RandomEdits &page) {
             page.select(page.byId("l2"));
             page.tree->removeNode();
         },
         "const u = document.getElementById('l'); u.replaceWith(u.cloneNode(true));"},
        {"attribute added, then its element copied over",
         [](RandomEdits &page) {
             DOMElement *element = page.byId("s1");
             const QString old = RandomEdits::attributesText(*element);
             page.tree->attributeEditEnd(page.rowOf(element), old + QStringLiteral(" data-e1=\"v1\""),
                                         element->attributeList(), old);
         },
         "const h = document.getElementById('s1'); h.replaceWith(h.cloneNode(true));"},
        {"element added, then copied over",
         [](RandomEdits &page) {
             page.target(page.byId("s"));
             page.tree->addNode(QStringLiteral("span"));
         },
         "const s = document.querySelector('#s > span'); s.replaceWith(s.cloneNode(true));"},
    };
    for (const Case &each : cases) {
        RandomEdits page(1);
        ASSERT_TRUE(page.loaded) << each.name;
        each.edit(page);
        page.settle();
        const QString edited = page.text();
        ASSERT_NE(edited, s_original) << each.name;
        page.inPage(QString::fromLatin1(each.script));
        page.settle();
        const auto expectShown = [&](const QString &text, const char *after) {
            EXPECT_EQ(page.text(), text) << each.name << ", " << after;
            EXPECT_EQ(shapeOf(page.document->body()), shapeOf(HTMLParser::parseDocument(text)->body())) << each.name << ", " << after;
        };
        ASSERT_TRUE(page.undo.canUndo()) << each.name;
        page.undoStep();
        expectShown(s_original, "undone");
        ASSERT_TRUE(page.undo.canRedo()) << each.name;
        page.redoStep();
        expectShown(edited, "redone");
        page.undoStep();
        expectShown(s_original, "undone again");
        EXPECT_TRUE(page.alerts.isEmpty()) << each.name << ": " << page.alerts.join(QLatin1Char('\n')).toStdString();
    }
}

// A paragraph moved into a section the user had moved, both copied since by
// a wrapper around their division, is in the file where the page has it,
// and so it is once a wrapper made around the section copies it again (#97).
TEST(DomTreeRandomEdits, AnElementMovedIntoACopyOfAMovedElementIsWrittenThere)
{
    RandomEdits page(1);
    ASSERT_TRUE(page.loaded);
    const auto move = [&page](const char *id, const char *into) {
        QMimeData mime;
        return page.tree->writeItems(page.tree->outline(), {page.rowById(id)}, &mime)
               && page.dropOn(&mime, page.rowById(into), -1);
    };
    ASSERT_TRUE(move("s", "a"));
    page.select(page.byId("a"));
    page.target(page.byId("a"));
    page.tree->containNode(QStringLiteral("div"));
    page.settle();
    ASSERT_TRUE(move("a1", "s"));
    ASSERT_EQ(page.childIds("s"), QStringLiteral("s1,s2,a1"));
    QString text = page.text();
    EXPECT_EQ(shapeOf(HTMLParser::parseDocument(text)->body()), shapeOf(page.document->body())) << text.toStdString();

    page.select(page.byId("s"));
    page.target(page.byId("s"));
    page.tree->containNode(QStringLiteral("div"));
    page.settle();
    text = page.text();
    EXPECT_EQ(shapeOf(HTMLParser::parseDocument(text)->body()), shapeOf(page.document->body())) << text.toStdString();

    while (page.undo.canUndo())
        page.undoStep();
    EXPECT_EQ(page.text(), s_original);
}

// A copy of a paragraph holding the texts a removal left side by side, and
// something the user put in beside them, is written text by text: each of
// them its own words, not the file's whole text (#97).
TEST(DomTreeRandomEdits, TextsSplitByARemovalAreWrittenOnceInAWrappedParagraphEditedInside)
{
    RandomEdits page(1);
    ASSERT_TRUE(page.loaded);
    page.splitTextsByARemoval();
    page.target(page.byId("a1"));
    page.tree->addNode(QStringLiteral("span"));
    page.settle();
    page.select(page.byId("a1"));
    page.target(page.byId("a1"));
    page.tree->containNode(QStringLiteral("div"));
    page.settle();
    const QString text = page.text();
    EXPECT_EQ(shapeOf(HTMLParser::parseDocument(text)->body()), shapeOf(page.document->body())) << text.toStdString();

    while (page.undo.canUndo())
        page.undoStep();
    EXPECT_EQ(page.text(), s_original);
}

} // namespace DomTreeRandomEditsTest
