/*
 * Tests how a frame's engine cache answers style, layout, media and value-validity questions about
 * the mirrored document by asking the live page through the bridge. Each test loads a page through
 * a fixture. It then either prefetches a batch of questions with a completion callback and checks
 * that later synchronous document calls come from the cache, or asks synchronously and counts the
 * bridge's round trips and blocking calls. A logging hook counts the commands sent to the browser,
 * so tests can show that repeated or shared questions go out once. Other tests compare the
 * mirror's selector matching, matched rules, default rules and pseudo-elements with the engine's
 * own answers, and check time-outs against a page stuck in a script loop.
 */
#include "EngineMatchedRules.h"
#include "TestUtil.h"
#include "WebTestFixture.h"
#include "WebTestUtil.h"

#include "platform/foundation/DelayedPerform.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleDeclaration.h"
#include "platform/web/cssom/DOMCSSStyleSheet.h"
#include "platform/web/cssom/DOMStyleSheetList.h"
#include "platform/web/cssom/UserAgentStyleSheet.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMNodeList.h"
#include "platform/web/dom/DOMPseudoElements.h"
#include "platform/web/dom/DOMSelectorEngine.h"
#include "platform/web/engine/ChromiumProcess.h"
#include "platform/web/engine/DevToolsConnection.h"
#include "platform/web/engine/WebBlockingCall.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebEngineCache.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "platform/web/engine/WebPage.h"
#include "platform/web/engine/WebView.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace WebEngineQuestionsTest {

namespace {

// The default page has one p with id x and classes a and b inside a div, with an inline width of
// 100px and height of 40px. Some author rules match it (p, #x, .a.b, .a, div p, and .b inside a
// media query that holds). Others do not: the print rule and .unrelated. One rule applies only to
// the ::before pseudo-element. Tests derive their expected colors, box sizes and cascade order
// from these rules.
const QByteArray s_page = R"(<!DOCTYPE html>
<html><head><style>
p { color: red; }
#x { font-size: 20px; }
.a.b { color: green; }
.a { border: 2px solid black; padding: 3px 4px; }
div p { margin: 5px; }
@media print { p { color: blue; } }
@media (min-width: 100px) { .b { letter-spacing: 1px; } }
p::before { content: "x"; }
.unrelated { color: pink; }
</style></head>
<body style="margin: 0"><div><p id="x" class="a b" style="width: 100px; height: 40px">text</p></div></body></html>)";

// Builds a fixture on the shared view, writes the page as index.html and loads it. It returns null
// when loading fails, so callers can ASSERT_TRUE on the result and stop. The unique_ptr ends the
// fixture's life at the end of each test.
std::unique_ptr<WebTestFixture> loadedFixture(const QByteArray &page = s_page)
{
    auto fixture = std::make_unique<WebTestFixture>(WebTestFixture::sharedView());
    fixture->writeFile(QStringLiteral("index.html"), page);
    if (!fixture->loadPage(QStringLiteral("index.html")))
        return nullptr;
    return fixture;
}

// Scans the computed style's name/value pairs in order and returns the first value for the
// property. An absent property gives an empty string, which compares unequal to any expected
// value.
QString valueOf(const DOMComputedStyle &style, const QString &property)
{
    for (const auto &[name, value] : style) {
        if (name == property)
            return value;
    }
    return {};
}

// Maps each matched rule to its mirrored rule's selector text by rule id, keeping the input order
// so cascade order can be compared as a list. Rules with no mirrored counterpart, such as the
// browser's default rules, show as "(default)".
QStringList selectorsOf(DOMDocument &document, const QList<DOMMatchedRule> &rules)
{
    QStringList selectors;
    for (const DOMMatchedRule &rule : rules) {
        const DOMCSSRulePtr mirrored = document.styleSheets().ruleForId(rule.ruleId);
        selectors.append(mirrored ? mirrored->selectorText() : QStringLiteral("(default)"));
    }
    return selectors;
}

} // namespace

TEST(WebEngineQuestions, SelectedElementIsAnsweredInOneRoundTripAndCachedUntilTheNextMutation)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    WebBridge &bridge = fixture->view().bridge();
    DOMDocument *document = fixture->mainFrame().document();
    WebEngineCache *engine = fixture->mainFrame().engine();
    DOMElement *p = document->getElementById(QStringLiteral("x"));
    // Counters are read before the prefetch, so the expectations below measure only traffic caused
    // by this test's questions and not by page loading.
    const int trips = bridge.roundTrips();
    const int blocking = bridge.blockingCalls();
    bool done = false;
    // One prefetch asks for the element's answers, two media queries and two property/value
    // validity checks. The expectation below shows they all travel in a single round trip.
    engine->prefetchElement(*p, {QStringLiteral("(min-width: 100px)"), QStringLiteral("print")},
                            {{QStringLiteral("width"), QStringLiteral("red")}, {QStringLiteral("width"), QStringLiteral("10px")}},
                            [&] { done = true; });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return done; }));
    EXPECT_EQ(bridge.roundTrips(), trips + 1);

    // Served from the cache. Color is green because .a.b, with two classes, outranks p and .a, and
    // font-size comes from #x.
    const DOMComputedStyle style = document->getComputedStyle(p, QString());
    EXPECT_EQ(valueOf(style, QStringLiteral("color")), QStringLiteral("rgb(0, 128, 0)"));
    EXPECT_EQ(valueOf(style, QStringLiteral("font-size")), QStringLiteral("20px"));
    EXPECT_EQ(engine->matchMedia(QStringLiteral("(min-width: 100px)")), std::optional(true));
    EXPECT_EQ(engine->matchMedia(QStringLiteral("print")), std::optional(false));
    EXPECT_EQ(engine->supports(QStringLiteral("width"), QStringLiteral("red")), std::optional(false));
    EXPECT_EQ(engine->supports(QStringLiteral("width"), QStringLiteral("10px")), std::optional(true));
    const std::optional<DOMElementBox> box = engine->elementBox(*p);
    ASSERT_TRUE(box);
    // The border box: 100 x 40 and the paddings and borders.
    EXPECT_DOUBLE_EQ(box->boundingBox.width(), 100 + 2 * 4 + 2 * 2);
    EXPECT_DOUBLE_EQ(box->boundingBox.height(), 40 + 2 * 3 + 2 * 2);
    EXPECT_DOUBLE_EQ(box->padding.left(), 4);
    EXPECT_DOUBLE_EQ(box->border.top(), 2);
    // dimensionWithElement must report the same padding and border as the cached box, with no
    // further trip to the page.
    const QVariantMap dimension = document->dimensionWithElement(p);
    EXPECT_EQ(dimension.value(QStringLiteral("padding-top")).toDouble(), 3.0);
    EXPECT_EQ(dimension.value(QStringLiteral("border-left-width")).toDouble(), 2.0);
    // Both counters unchanged since the prefetch show that every synchronous question above was
    // answered from the cache.
    EXPECT_EQ(bridge.roundTrips(), trips + 1);
    EXPECT_EQ(bridge.blockingCalls(), blocking);

    // A mutation drops the element answers: the next question waits for the page.
    p->setAttribute(QStringLiteral("class"), QStringLiteral("a"));
    // With only class a left, .a.b no longer matches and p's red wins. The dropped element answers
    // make this question cost exactly one blocking call.
    EXPECT_EQ(valueOf(document->getComputedStyle(p, QString()), QStringLiteral("color")), QStringLiteral("rgb(255, 0, 0)"));
    EXPECT_EQ(bridge.blockingCalls(), blocking + 1);
    // Value validity stays known.
    EXPECT_EQ(engine->knownSupports(QStringLiteral("width"), QStringLiteral("red")), std::optional(false));
}

namespace {

// Counts the commands of a method sent to the browser while it lives.
class SentCommands
{
public:
    // State lives in static fields because the handler is a captureless lambda, converted to a
    // plain function pointer, which can reach only static members. A second live instance would
    // reset and share the same count.
    explicit SentCommands(const QString &method)
    {
        s_method = method;
        s_count = 0;
        // Enables debug output of the devtools category so each command is logged. Sent commands
        // are recognized by text that starts with "->" and contains the method name.
        QLoggingCategory::setFilterRules(QStringLiteral("quillmark.web.devtools.debug=true"));
        // Installs the counting handler and keeps the previous one. Messages of the devtools
        // category are counted and swallowed; all others pass on to the previous handler.
        s_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (qstrcmp(context.category, "quillmark.web.devtools") == 0) {
                if (text.startsWith(QLatin1String("->")) && text.contains(s_method))
                    ++s_count;
                return;
            }
            s_previous(type, context, text);
        });
    }
    // Restores the previous handler and clears the filter rules, so counting and the extra debug
    // output end with the object's scope.
    ~SentCommands()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    int count() const { return s_count; }

private:
    // Static inline so the captureless handler can read the method name without a capture.
    static inline QString s_method;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// A question asked again before its answer has come waits for that answer:
// neither the page nor the browser is asked twice (#81).
TEST(WebEngineQuestions, AQuestionAskedAgainBeforeItsAnswerComesGoesOutOnce)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    WebBridge &bridge = fixture->view().bridge();
    WebEngineCache *engine = fixture->mainFrame().engine();
    DOMElement *p = fixture->mainFrame().document()->getElementById(QStringLiteral("x"));
    // One batch holding the computed style, box and matched rules of p, plus one value's validity.
    WebEngineQuestions questions;
    questions.computedStyles.append({p, QString()});
    questions.boxes.append(p);
    questions.matchedRules.append({p, QString()});
    questions.values.append({QStringLiteral("width"), QStringLiteral("11px")});
    const int trips = bridge.roundTrips();
    // Counts matched-style commands from here on. This shows that two identical prefetches and an
    // extended one reach the browser once.
    const SentCommands browserAsked(QStringLiteral("CSS.getMatchedStylesForNode"));
    int answered = 0;
    engine->prefetch(questions, [&] { ++answered; });
    // Sent while the first identical prefetch is still in flight, before any event loop runs.
    engine->prefetch(questions, [&] { ++answered; });
    // The same element with a question of its own: only that one goes out.
    WebEngineQuestions more = questions;
    more.mediaQueries.append(QStringLiteral("(min-width: 123px)"));
    engine->prefetch(more, [&] { ++answered; });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return answered == 3; }));
    EXPECT_TRUE(engine->hasAnswers(more));
    // Two round trips: one for the shared questions and one for the added media query. The browser
    // is asked for matched styles only once, because the media query needs no element answer.
    EXPECT_EQ(bridge.roundTrips(), trips + 2);
    EXPECT_EQ(browserAsked.count(), 1);

    // After a mutation the answer on its way is stale: it is asked anew.
    p->setAttribute(QStringLiteral("title"), QStringLiteral("t"));
    engine->prefetch(questions, [&] { ++answered; });
    // Each mutation makes the answer on its way stale, so both prefetches go out, for trips + 4 in
    // all.
    p->setAttribute(QStringLiteral("title"), QStringLiteral("u"));
    engine->prefetch(questions, [&] { ++answered; });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return answered == 5; }));
    EXPECT_TRUE(engine->hasAnswers(questions));
    EXPECT_EQ(bridge.roundTrips(), trips + 4);
}

// A rule's declarations edited keep an element's matched rules, which do
// not depend on them, and give their new text; a rule's selector edited
// drops them (#81).
TEST(WebEngineQuestions, DeclarationsEditedKeepTheMatchedRulesWithTheirNewText)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    WebEngineCache *engine = fixture->mainFrame().engine();
    DOMElement *p = document->getElementById(QStringLiteral("x"));
    WebEngineQuestions questions;
    // Only matched rules are asked, so hasAnswers below tracks just that answer.
    questions.matchedRules.append({p, QString()});
    bool done = false;
    engine->prefetch(questions, [&] { done = true; });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return done; }));
    // The first rule of the first sheet is "p { color: red; }" in the default page. The assertion
    // below guards that assumption before the rule is edited.
    const DOMCSSRulePtr rule = document->styleSheets().item(0)->cssRules().item(0);
    ASSERT_EQ(rule->selectorText(), QStringLiteral("p"));
    rule->style()->setProperty(QStringLiteral("letter-spacing"), QStringLiteral("3px"));
    EXPECT_TRUE(engine->hasAnswers(questions));
    // Read before the call below, which must return the edited text from the cache without
    // waiting.
    const int blocking = fixture->view().bridge().blockingCalls();
    // The third argument true keeps only the page's own rules, as the cascade-order test below
    // shows.
    const QList<DOMMatchedRule> matched = document->getMatchedCSSRules(p, QString(), true);
    // Looks the edited rule up by id, because the returned list is in cascade order, not sheet
    // order.
    const auto edited = std::find_if(matched.cbegin(), matched.cend(),
                                     [&](const DOMMatchedRule &each) { return each.ruleId == rule->ruleId(); });
    ASSERT_NE(edited, matched.cend());
    EXPECT_TRUE(edited->cssText.contains(QLatin1String("letter-spacing: 3px"))) << edited->cssText.toStdString();
    EXPECT_EQ(fixture->view().bridge().blockingCalls(), blocking);
    rule->setSelectorText(QStringLiteral("div p"));
    EXPECT_FALSE(engine->hasAnswers(questions));
}

TEST(WebEngineQuestions, MatchedRulesComeInCascadeOrderAfterTheDefaultRules)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    DOMElement *p = document->getElementById(QStringLiteral("x"));
    // false includes the browser's default rules ahead of the page's own; true gives only the
    // page's own.
    const QList<DOMMatchedRule> all = document->getMatchedCSSRules(p, QString(), false);
    // Cascade order by specificity, then source order: p (0,0,1), div p (0,0,2), .a and .b (0,1,0,
    // .a first in the sheet), .a.b (0,2,0), #x (1,0,0).
    const QList<DOMMatchedRule> author = document->getMatchedCSSRules(p, QString(), true);
    // Least specific first; the print rule and the pseudo-element rule do not apply.
    EXPECT_EQ(selectorsOf(*document, author),
              QStringList({QStringLiteral("p"), QStringLiteral("div p"), QStringLiteral(".a"), QStringLiteral(".b"),
                           QStringLiteral(".a.b"), QStringLiteral("#x")}));
    ASSERT_GT(all.size(), author.size());
    // The full list ends with exactly the author list, so every default rule sorts before every
    // author rule.
    EXPECT_EQ(all.mid(all.size() - author.size()), author);
    const QList<DOMMatchedRule> defaults = document->getNonAuthorMatchedCSSRules(p, QString());
    ASSERT_FALSE(defaults.isEmpty());
    // The browser's first default rule for p includes display: block.
    EXPECT_TRUE(defaults.first().cssText.contains(QLatin1String("display: block")));
    EXPECT_EQ(all.mid(0, defaults.size()), defaults);

    // The pseudo-element is named without colons. Only p::before applies to it, none of the
    // element's own rules.
    const QList<DOMMatchedRule> before = document->getMatchedCSSRules(p, QStringLiteral("before"), true);
    ASSERT_EQ(before.size(), 1);
    EXPECT_TRUE(before.first().cssText.startsWith(QLatin1String("p::before")));
}

TEST(WebEngineQuestions, ElementAtPointIsTheElementUnderThePoint)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    DOMElement *p = document->getElementById(QStringLiteral("x"));
    const std::optional<DOMElementBox> box = fixture->mainFrame().engine()->elementBox(*p);
    ASSERT_TRUE(box);
    // The centre of p's view rectangle hits p. A point near the bottom right, below the body's
    // content, resolves to the root element.
    EXPECT_EQ(fixture->mainFrame().engine()->elementAtPoint(box->viewRect.center()), p);
    EXPECT_EQ(fixture->mainFrame().engine()->elementAtPoint(QPointF(790, 590)), document->documentElement());
}

TEST(WebEngineQuestions, ScratchDeclarationTellsValidValuesAndStaysEmpty)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const std::shared_ptr<DOMCSSStyleDeclaration> scratch = fixture->mainFrame().document()->createCSSStyleDeclaration();
    // Setting a value on the scratch declaration is not kept, as the length and value checks at
    // the end show, so each isValid call sees an empty declaration.
    scratch->setProperty(QStringLiteral("width"), QStringLiteral("5px"));
    EXPECT_FALSE(scratch->isValid(QStringLiteral("width"), QStringLiteral("red")));
    EXPECT_TRUE(scratch->isValid(QStringLiteral("width"), QStringLiteral("10px")));
    // A trailing !important is accepted as part of a valid value, while an empty value is refused.
    EXPECT_TRUE(scratch->isValid(QStringLiteral("width"), QStringLiteral("10px !important")));
    EXPECT_FALSE(scratch->isValid(QStringLiteral("width"), QString()));
    EXPECT_EQ(scratch->getPropertyValue(QStringLiteral("width")), QString());
    EXPECT_EQ(scratch->length(), 0);
}

TEST(WebEngineQuestions, SetPropertyOfAValueTheEngineRefusesChangesNothing)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    const DOMCSSRulePtr rule = document->styleSheets().item(0)->cssRules().item(0);
    // The engine says 10px is not a color.
    EXPECT_EQ(fixture->mainFrame().engine()->supports(QStringLiteral("color"), QStringLiteral("10px")), std::optional(false));
    // The refused value leaves the rule's color at red and puts no command in the queue for the
    // page.
    rule->style()->setProperty(QStringLiteral("color"), QStringLiteral("10px"));
    EXPECT_EQ(rule->style()->getPropertyValue(QStringLiteral("color")), QStringLiteral("red"));
    EXPECT_FALSE(fixture->view().bridge().hasPendingCommands());
}

// The selector table of the mirror's own tests, put to the engine's
// matches() on the same page: both engines answer alike, except where this
// engine's version falls short of the standard the mirror follows: it takes
// :has() and :nth-child(An+B of S) but matches nothing with them, and it
// matches type selectors of SVG elements without regard to case.
TEST(WebEngineQuestions, SelectorCasesAgreeWithTheEnginesMatches)
{
    // Skips the known disagreements listed above: any selector with ":has(", any using the " of "
    // form, and the exact SVG type selector lineargradient. It is applied only after the validity
    // check, so refusals are still compared.
    const auto knownDifference = [](const QString &selector) {
        return selector.contains(QLatin1String(":has(")) || selector.contains(QLatin1String(" of "))
            || selector == QLatin1String("lineargradient");
    };
    // The fixture is local here, since nothing needs its ownership to escape the test.
    WebTestFixture fixture(WebTestFixture::sharedView());
    fixture.writeFile(QStringLiteral("selectors.html"), TestUtil::readFile(QStringLiteral(QUILLMARK_TEST_DATA "/selectors.html")));
    ASSERT_TRUE(fixture.loadPage(QStringLiteral("selectors.html")));
    DOMDocument *document = fixture.mainFrame().document();
    const DOMNodeList elements = document->querySelectorAll(QStringLiteral("*"));
    QStringList selectors;
    const QString table = QString::fromUtf8(TestUtil::readFile(QStringLiteral(QUILLMARK_TEST_DATA "/selectors.txt")));
    // Table lines are tab-separated with the selector in the first field. Empty lines and lines
    // starting with '#' are skipped, and selectors containing :scope are left out.
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const QString selector = line.section(QLatin1Char('\t'), 0, 0);
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !selector.contains(QLatin1String(":scope")))
            selectors.append(selector);
    }
    // Guards against a missing or truncated table, which would make the loops below check nothing.
    ASSERT_GE(selectors.size(), 90);
    QJsonArray pairs;
    // Pairs are built selector by selector with elements inside. The answer index at walks them in
    // the same order below.
    for (const QString &selector : selectors) {
        for (const DOMNodePtr &element : elements)
            pairs.append(QJsonArray{double(element->nodeId()), selector});
    }
    QJsonObject reply;
    bool answered = false;
    // ask is asynchronous: the callback stores the reply and waitUntil spins the event loop until
    // it has come.
    fixture.view().bridge().ask(fixture.mainFrame(), {{QStringLiteral("matches"), pairs}}, [&](const QJsonObject &answer) {
        reply = answer;
        answered = true;
    });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return answered; }));
    const QJsonArray answers = reply.value(QStringLiteral("matches")).toArray();
    // One answer per pair keeps the index walk below aligned with the pairs.
    ASSERT_EQ(answers.size(), pairs.size());
    int at = 0;
    for (const QString &selector : selectors) {
        // The mirror's parser decides validity. For a selector it refuses, the engine's answer
        // must be null, meaning the engine refused it too.
        const bool valid = bool(DOMSelectorEngine::parse(selector));
        for (const DOMNodePtr &node : elements) {
            // at advances for every pair before any continue, so skipped pairs do not shift later
            // answers.
            const QJsonValue engine = answers.at(at++);
            const auto &element = static_cast<const DOMElement &>(*node);
            if (!valid) {
                EXPECT_TRUE(engine.isNull()) << qPrintable(selector) << " is refused by the mirror only";
                continue;
            }
            if (knownDifference(selector))
                continue;
            EXPECT_EQ(element.matches(selector), engine.toBool())
                << qPrintable(selector) << " on <" << qPrintable(element.localName()) << " id=" << qPrintable(element.idName()) << ">";
        }
    }
}

TEST(WebEngineQuestions, BlockingQuestionHoldsDelayedPerformsAndPageMessages)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    // The page changes its document all the time meanwhile.
    fixture->evaluate(QStringLiteral("window.ticks = 0; setInterval(function () {"
                                     " document.body.setAttribute('data-tick', ++window.ticks); }, 1);"),
                      WebTestFixture::World::Page);
    bool ranInsideWait = false;
    int changes = 0;
    // The listener records whether it ever runs inside a blocking wait. The key &changes
    // identifies it for removal at the end.
    document->addEventListener(QStringLiteral("DOMAttrModified"), &changes, [&](const DOMMutationEvent &) {
        ++changes;
        ranInsideWait = ranInsideWait || WebBlockingCall::isWaiting();
    });
    QObject target;
    bool performed = false;
    // A zero-delay delayed perform whose callback must also wait until the blocking call is over.
    DelayedPerform::perform(&target, "held", {}, 0.0, [&] {
        performed = true;
        ranInsideWait = ranInsideWait || WebBlockingCall::isWaiting();
    });
    // Waits until mutations flow, so the blocking call below happens while page messages are
    // arriving.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return changes > 0; }));
    DOMElement *p = document->getElementById(QStringLiteral("x"));
    // An earlier question's answer comes during the wait and waits too.
    bool earlierAnswered = false;
    WebEngineQuestions earlier;
    earlier.mediaQueries.append(QStringLiteral("(min-width: 1px)"));
    // The answer to this earlier prefetch may arrive during the blocking call's wait, but its
    // callback must be held until afterwards.
    fixture->mainFrame().engine()->prefetch(earlier, [&] {
        earlierAnswered = true;
        ranInsideWait = ranInsideWait || WebBlockingCall::isWaiting();
    });
    // Not asked ahead: a blocking round trip.
    EXPECT_FALSE(document->getComputedStyle(p, QString()).isEmpty());
    // After the blocking call returns, none of the three callbacks ran during the wait, and the
    // earlier prefetch is still unreported.
    EXPECT_FALSE(ranInsideWait);
    EXPECT_FALSE(earlierAnswered);
    // Afterwards all three resume: the earlier answer, the delayed perform, and new mutation
    // events.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return earlierAnswered; }));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return performed; }));
    const int seen = changes;
    ASSERT_TRUE(TestUtil::waitUntil([&] { return changes > seen; }));
    EXPECT_FALSE(ranInsideWait);
    document->removeEventListener(QStringLiteral("DOMAttrModified"), &changes);
    // Clears interval ids 1 to 9999, which covers the one setInterval returned, so the page stops
    // ticking before the fixture goes away.
    fixture->evaluate(QStringLiteral("for (let i = 1; i < 10000; ++i) clearInterval(i);"), WebTestFixture::World::Page);
}

// Questions about an element of a page that does not answer (a script in an
// endless loop) end at their time-out with a log line; until the page
// answers again, an unforeseen question gets no answer at once instead of
// waiting, and the late answer is taken when it comes.
TEST(WebEngineQuestions, QuestionsToAPageThatDoesNotAnswerEndAtTheirTimeOut)
{
    // A view of its own, 400 by 300, so the page hung below is not the shared view the other tests
    // load into.
    WebView view;
    view.resize(400, 300);
    WebTestFixture fixture(view);
    fixture.writeFile(QStringLiteral("index.html"), s_page);
    ASSERT_TRUE(fixture.loadPage(QStringLiteral("index.html")));
    DOMDocument *document = fixture.mainFrame().document();
    WebEngineCache *engine = fixture.mainFrame().engine();
    DOMElement *p = document->getElementById(QStringLiteral("x"));
    // The loop runs before anything asked after it: the renderer takes
    // the page's commands in order.
    view.webPage()->runJavaScript(QStringLiteral("for (;;) {}"));
    // Captures standard error for the time-out log line checked below.
    StandardErrorCapture log;
    WebEngineQuestions questions;
    questions.computedStyles.append({p, QString()});
    questions.boxes.append(p);
    questions.matchedRules.append({p, QString()});
    bool done = false;
    // The third argument sets a time-out of 300, well under the 5000 the test waits for the
    // callback.
    engine->prefetch(questions, [&] { done = true; }, 300);
    ASSERT_TRUE(TestUtil::waitUntil([&] { return done; }, 5000));
    EXPECT_TRUE(log.text().contains(QLatin1String("did not answer the program's questions")));
    // The time-out marks the engine silent.
    EXPECT_TRUE(engine->isSilent());
    // A silent page is not asked again.
    DevToolsConnection *browser = ChromiumProcess::instance().connection();
    // An unforeseen question to a silent page returns an empty style at once, and the browser
    // command count does not move.
    const int sent = browser->commandsSent();
    EXPECT_TRUE(document->getComputedStyle(p, QString()).isEmpty());
    EXPECT_EQ(browser->commandsSent(), sent);

    // Ending the loop lets the page answer again. The late answer to the prefetch above then
    // clears the silence and fills the cache, as the two checks below show.
    view.webPage()->send(QStringLiteral("Runtime.terminateExecution"));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !engine->isSilent(); }));
    // The immediately invoked lambda builds a question set with only the computed style.
    EXPECT_TRUE(engine->hasAnswers([&] {
        WebEngineQuestions asked;
        asked.computedStyles.append({p, QString()});
        return asked;
    }()));
}

// Rules nested inside others (CSS nesting) match as the engine matches them:
// "&" is the parent's selector, a selector without it a descendant of it.
TEST(WebEngineQuestions, NestedRulesAreAmongTheMatchedRules)
{
    // Four nested rules match the h2: "& .title", ".title" (a descendant of .card), "&.wide >
    // .title" (the div has class wide and the h2 is its child), and ".title" inside a media query
    // that holds. ".other &" needs an ancestor with class other, which none has, so pink must be
    // absent.
    const auto fixture = loadedFixture(R"(<!DOCTYPE html>
<html><head><style>
.card { color: red;
  & .title { color: blue; }
  .title { letter-spacing: 2px; }
  &.wide > .title { font-weight: bold; }
  @media (min-width: 1px) { .title { word-spacing: 3px; } }
  .other & { color: pink; }
}
</style></head>
<body><div class="card wide"><h2 class="title" id="t">title</h2></div></body></html>)");
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    DOMElement *title = document->getElementById(QStringLiteral("t"));
    const QList<DOMMatchedRule> rules = document->getMatchedCSSRules(title, QString(), true);
    QStringList texts;
    for (const DOMMatchedRule &rule : rules)
        texts.append(rule.cssText);
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_EQ(rules.size(), 4) << qPrintable(all);
    EXPECT_TRUE(all.contains(QLatin1String("color: blue"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QLatin1String("letter-spacing: 2px"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QLatin1String("font-weight: bold"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QLatin1String("word-spacing: 3px"))) << qPrintable(all);
    EXPECT_FALSE(all.contains(QLatin1String("pink"))) << qPrintable(all);
    // The page's own style agrees.
    const DOMComputedStyle style = document->getComputedStyle(title, QString());
    // Bold from "&.wide > .title" computes to the number 700.
    EXPECT_TRUE(std::find(style.begin(), style.end(), std::pair(QStringLiteral("font-weight"), QStringLiteral("700"))) != style.end());
}

// The page's matched rules, as the bridge finds them in its style sheets,
// agree with the engine's own matches() for every selector of the table,
// one rule each, on every element.
TEST(WebEngineQuestions, MatchedRulesAgreeWithTheEnginesMatchesForEverySelector)
{
    QStringList selectors;
    const QString table = QString::fromUtf8(TestUtil::readFile(QStringLiteral(QUILLMARK_TEST_DATA "/selectors.txt")));
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const QString selector = line.section(QLatin1Char('\t'), 0, 0);
        // Unlike the previous test, selectors marked invalid in the table's second column are left
        // out.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !selector.contains(QLatin1String(":scope"))
            && line.section(QLatin1Char('\t'), 1) != QLatin1String("invalid"))
            selectors.append(selector);
    }
    // A sheet for each rule: a selector the engine refuses takes no other with it.
    QString styles;
    // Each sheet holds one rule setting --rule to its index, so sheet i pairs with selectors[i].
    // The assertion below relies on a refused rule still leaving its sheet in place.
    for (int i = 0; i < selectors.size(); ++i)
        styles += QStringLiteral("<style>%1 { --rule: %2; }</style>\n").arg(selectors.at(i)).arg(i);
    QByteArray page = TestUtil::readFile(QStringLiteral(QUILLMARK_TEST_DATA "/selectors.html"));
    page.replace("</head>", styles.toUtf8() + "</head>");
    const auto fixture = loadedFixture(page);
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    ASSERT_EQ(document->styleSheets().length(), selectors.size());
    const DOMNodeList elements = document->querySelectorAll(QStringLiteral("*"));
    QJsonArray pairs;
    // Pairs are built element by element this time, matching the order of the checking loop below.
    for (const DOMNodePtr &element : elements) {
        for (const QString &selector : selectors)
            pairs.append(QJsonArray{double(element->nodeId()), selector});
    }
    // Blocks for up to 10000 and gives an empty optional if no reply comes.
    const std::optional<QJsonObject> reply = fixture->view().bridge().askAndWait(
        fixture->mainFrame(), {{QStringLiteral("matches"), pairs}}, 10000);
    ASSERT_TRUE(reply);
    const QJsonArray answers = reply->value(QStringLiteral("matches")).toArray();
    int at = 0;
    int checked = 0;
    for (const DOMNodePtr &node : elements) {
        auto *element = static_cast<DOMElement *>(node.get());
        QStringList expected;
        for (const QString &selector : selectors) {
            // at advances for every pair, so each element reads exactly its own block of answers.
            if (answers.at(at++).toBool())
                expected.append(selector);
        }
        QStringList found;
        // Rules with no mirrored counterpart are not expected to occur here, since only author
        // rules are asked, but they are skipped rather than counted.
        for (const DOMMatchedRule &rule : document->getMatchedCSSRules(element, QString(), true)) {
            const DOMCSSRulePtr mirrored = document->styleSheets().ruleForId(rule.ruleId);
            if (mirrored)
                found.append(mirrored->selectorText());
        }
        // The engine writes some selectors its own way: compare them as it does.
        QStringList engineExpected;
        // Rewrites each expected selector into the engine's own serialization by reading the
        // selector text of the rule in its sheet.
        for (const QString &selector : expected) {
            for (int i = 0; i < selectors.size(); ++i) {
                if (selectors.at(i) == selector) {
                    // Sheet i holds selectors[i]'s rule. A sheet whose rule the engine refused has
                    // no item 0 and adds nothing.
                    const DOMCSSRulePtr rule = document->styleSheets().item(i)->cssRules().item(0);
                    if (rule)
                        engineExpected.append(rule->selectorText());
                }
            }
        }
        // Both lists are sorted because matched rules come in cascade order while expected ones
        // come in table order.
        std::sort(found.begin(), found.end());
        std::sort(engineExpected.begin(), engineExpected.end());
        EXPECT_EQ(found, engineExpected) << "<" << qPrintable(element->localName()) << " id=" << qPrintable(element->idName()) << ">";
        checked += int(found.size());
    }
    // Most selectors match somewhere.
    EXPECT_GT(checked, 60);
}

namespace {

// name: value pairs of rules' text, with the physical margins and paddings
// of the table under the logical names the browser uses.
QMap<QString, QString> declarationsOf(const QList<DOMMatchedRule> &rules)
{
    // Only these five physical names are translated. Others, such as padding-top, keep their names
    // on both sides.
    static const QHash<QString, QString> logical = {
        {QStringLiteral("margin-top"), QStringLiteral("margin-block-start")},
        {QStringLiteral("margin-bottom"), QStringLiteral("margin-block-end")},
        {QStringLiteral("margin-left"), QStringLiteral("margin-inline-start")},
        {QStringLiteral("margin-right"), QStringLiteral("margin-inline-end")},
        {QStringLiteral("padding-left"), QStringLiteral("padding-inline-start")},
    };
    QMap<QString, QString> declarations;
    for (const DOMMatchedRule &rule : rules) {
        // Takes the text between the first '{' and the next '}', splits it on ';' and each part at
        // its first ':'. For example, "p { display: block; margin-top: 1em; }" gives display ->
        // block and margin-block-start -> 1em. A later rule's value replaces an earlier one's of
        // the same name.
        const QString body = rule.cssText.section(QLatin1Char('{'), 1).section(QLatin1Char('}'), 0, 0);
        for (const QString &declaration : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = declaration.section(QLatin1Char(':'), 0, 0).trimmed();
            // The whitespace after the last ';' gives an empty name and is skipped.
            if (!name.isEmpty())
                declarations.insert(logical.value(name, name), declaration.section(QLatin1Char(':'), 1).trimmed());
        }
    }
    return declarations;
}

} // namespace

// The browser's default rules come from the browser; the program's own table
// says the same of the common elements wherever it says anything.
TEST(WebEngineQuestions, DefaultRulesOfTheBrowserAgreeWithTheTable)
{
    const auto fixture = loadedFixture(R"(<!DOCTYPE html><html><body><div id="div"><h1 id="h1">h</h1><h2 id="h2">h</h2>
<p id="p">p <a id="a" href="#x">a</a> <b id="b">b</b> <em id="em">e</em> <code id="code">c</code> <small id="small">s</small></p>
<ul id="ul"><li id="li">l</li></ul><ol id="ol"><li>l</li></ol><blockquote id="blockquote">q</blockquote><pre id="pre">p</pre>
<table id="table"><tbody id="tbody"><tr id="tr"><th id="th">h</th><td id="td">d</td></tr></tbody></table>
<dl><dt id="dt">t</dt><dd id="dd">d</dd></dl><hr id="hr"><address id="address">a</address></div></body></html>)");
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    WebEngineCache *engine = fixture->mainFrame().engine();
    const QStringList ids = {QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("p"),
                             QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("em"), QStringLiteral("code"),
                             QStringLiteral("small"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),
                             QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("table"),
                             QStringLiteral("tbody"), QStringLiteral("tr"), QStringLiteral("th"), QStringLiteral("td"),
                             QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("hr"), QStringLiteral("address")};
    WebEngineQuestions questions;
    for (const QString &id : ids) {
        // Ids missing from the page are not asked, though the loop below still expects every one
        // of them to exist.
        if (DOMElement *element = document->getElementById(id))
            questions.matchedRules.append({element, QString()});
    }
    bool done = false;
    engine->prefetch(questions, [&] { done = true; });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return done; }));
    // Read after the prefetch, so the expectation at the end shows that every default-rule read
    // below came from the cache.
    const int blocking = fixture->view().bridge().blockingCalls();
    int compared = 0;
    for (const QString &id : ids) {
        DOMElement *element = document->getElementById(id);
        const QList<DOMMatchedRule> browser = document->getNonAuthorMatchedCSSRules(element, QString());
        ASSERT_FALSE(browser.isEmpty()) << qPrintable(id);
        const QMap<QString, QString> fromBrowser = declarationsOf(browser);
        const QMap<QString, QString> fromTable = declarationsOf(UserAgentStyleSheet::instance().matchedRules(*element, QString()));
        // Compares only properties both sides name, so entries of the table that the browser does
        // not name are skipped.
        for (auto it = fromTable.constBegin(); it != fromTable.constEnd(); ++it) {
            if (!fromBrowser.contains(it.key()))
                continue;
            // The browser writes some values with keywords of its own ("-internal-center").
            QString value = fromBrowser.value(it.key());
            // For example, "-internal-center" becomes "center" before comparing with the table.
            value.remove(QLatin1String("-internal-"));
            EXPECT_EQ(value, it.value()) << qPrintable(id) << " " << qPrintable(it.key());
            ++compared;
        }
    }
    // The count guards against a comparison that passes only because the two sides share no
    // property names.
    EXPECT_GT(compared, 30);
    // The browser's rules, not the table's: the table has no logical margins.
    EXPECT_TRUE(document->getNonAuthorMatchedCSSRules(document->getElementById(QStringLiteral("p")), QString())
                    .first().cssText.contains(QLatin1String("margin-block-start: 1em")));
    // Asked ahead: nothing waited.
    EXPECT_EQ(fixture->view().bridge().blockingCalls(), blocking);

    // An attribute the browser's rules look at brings their answer anew.
    DOMElement *link = document->getElementById(QStringLiteral("a"));
    // True if any rule text mentions any-link, which the browser's default rule for links with an
    // href uses.
    const auto anyLink = [](const QList<DOMMatchedRule> &rules) {
        return std::any_of(rules.begin(), rules.end(),
                           [](const DOMMatchedRule &rule) { return rule.cssText.contains(QLatin1String("any-link")); });
    };
    EXPECT_TRUE(anyLink(document->getNonAuthorMatchedCSSRules(link, QString())));
    // Removing href changes which default rules apply. The next call asks again, and the any-link
    // rule is gone.
    link->removeAttribute(QStringLiteral("href"));
    EXPECT_FALSE(anyLink(document->getNonAuthorMatchedCSSRules(link, QString())));
}

// The pseudo-elements the program gives each element are those the engine
// gives it: each with a rule in the page, and the engine's answer for the
// element, its pseudo-elements and the parts it builds inside it (#77).
TEST(WebEngineQuestions, PseudoElementsOfEachElementAgreeWithTheEngine)
{
    const QStringList names = QStringLiteral(
        "before after marker backdrop first-line first-letter selection target-text spelling-error grammar-error "
        "search-text checkmark picker-icon column scroll-marker scroll-marker-group -webkit-scrollbar "
        "-webkit-scrollbar-thumb -webkit-resizer placeholder -webkit-input-placeholder file-selector-button "
        "-webkit-file-upload-button -webkit-slider-container -webkit-slider-runnable-track -webkit-slider-thumb "
        "-webkit-inner-spin-button -webkit-search-cancel-button -webkit-textfield-decoration-container "
        "-webkit-calendar-picker-indicator -webkit-datetime-edit -webkit-datetime-edit-fields-wrapper "
        "-webkit-datetime-edit-text -webkit-datetime-edit-year-field -webkit-datetime-edit-month-field "
        "-webkit-datetime-edit-day-field -webkit-datetime-edit-week-field -webkit-datetime-edit-hour-field "
        "-webkit-datetime-edit-minute-field -webkit-datetime-edit-ampm-field -webkit-color-swatch-wrapper "
        "-webkit-color-swatch -webkit-progress-inner-element -webkit-progress-bar -webkit-progress-value "
        "-webkit-meter-inner-element -webkit-meter-bar -webkit-meter-optimum-value -webkit-meter-suboptimum-value "
        "-webkit-meter-even-less-good-value details-content cue -webkit-details-marker -webkit-search-decoration "
        "-webkit-outer-spin-button")
                                  .split(u' ');
    // One rule per pseudo-element name with the universal selector, so any element the engine
    // gives that pseudo-element has a matched rule for it.
    QByteArray css;
    for (const QString &name : names)
        css += "*::" + name.toUtf8() + " { outline-offset: 1px; }\n";
    const QStringList elements = {
        QStringLiteral("<input>"), QStringLiteral("<input placeholder=x>"), QStringLiteral("<input placeholder>"),
        QStringLiteral("<input type=search placeholder=x>"), QStringLiteral("<input type=EMAIL placeholder=x>"),
        QStringLiteral("<input type=number>"), QStringLiteral("<input type=date placeholder=x>"),
        QStringLiteral("<input type=time>"), QStringLiteral("<input type=datetime-local>"),
        QStringLiteral("<input type=month>"), QStringLiteral("<input type=week>"), QStringLiteral("<input type=color>"),
        QStringLiteral("<input type=range>"), QStringLiteral("<input type=file>"), QStringLiteral("<input type=checkbox>"),
        QStringLiteral("<input type=submit>"), QStringLiteral("<input list=choices>"),
        QStringLiteral("<input type=bogus placeholder=x>"), QStringLiteral("<textarea></textarea>"),
        QStringLiteral("<textarea placeholder=x></textarea>"), QStringLiteral("<select><option>a</select>"),
        QStringLiteral("<progress value=1 max=3></progress>"), QStringLiteral("<meter value=1 max=3></meter>"),
        QStringLiteral("<meter value=2 low=1 high=3 max=4 optimum=0></meter>"),
        QStringLiteral("<meter value=4 low=1 high=3 max=4 optimum=0></meter>"),
        QStringLiteral("<details><summary>s</summary>x</details>"), QStringLiteral("<div>d</div>"),
        QStringLiteral("<ol><li>x</ol>")};
    // The datalist gives <input list=choices> a list to refer to.
    QByteArray page = "<!DOCTYPE html><style>" + css + "</style><datalist id=choices><option>a</datalist>\n";
    for (int i = 0; i < elements.size(); ++i) {
        QString element = elements.at(i);
        // Inserts the id before the first '>'. For example, entry 5, "<input type=number>",
        // becomes "<input type=number id=e5>". For textarea, the first '>' closes the start tag.
        element.insert(element.indexOf(u'>'), QStringLiteral(" id=e%1").arg(i));
        page += element.toUtf8() + '\n';
    }
    const auto fixture = loadedFixture(page);
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    for (int i = 0; i < elements.size(); ++i) {
        const QString id = QStringLiteral("e%1").arg(i);
        QStringList byEngine;
        // Keeps the text after "::", so "*::placeholder" becomes "placeholder".
        for (const QString &selector : engineMatchedRules(*fixture, id))
            byEngine.append(selector.mid(selector.indexOf(QLatin1String("::")) + 2));
        byEngine.sort();
        // Sorted and deduplicated because the engine may report the same pseudo-element name more
        // than once for one element.
        byEngine.removeDuplicates();
        QStringList byProgram;
        for (const QString &name : names) {
            // The program's answer, asked name by name for the same element.
            if (DOMPseudoElements::isPseudoElementOf(*document->getElementById(id), name))
                byProgram.append(name);
        }
        byProgram.sort();
        EXPECT_EQ(byProgram, byEngine) << qPrintable(elements.at(i));
    }
}

// The browser's default rules of an element serve every element of its
// kind that differs only in names, classes, styles and addresses; an
// attribute they look at brings its own answer (#81).
TEST(WebEngineQuestions, ElementsOfAKindShareTheBrowsersDefaultRules)
{
    const auto fixture = loadedFixture(R"(<!DOCTYPE html><html><body><p>
<a id="one" class="nav" href="#one" data-n="1">1</a><a id="two" class="nav active" href="/two" data-n="2">2</a>
<a id="plain">3</a><input id="text" type="text" class="x"><input id="box" type="checkbox" class="y"></p></body></html>)");
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    WebEngineCache *engine = fixture->mainFrame().engine();
    // Prefetches the matched rules of one element and waits for the callback; it returns false on
    // time-out.
    const auto ask = [&](const QString &id) {
        WebEngineQuestions questions;
        questions.matchedRules.append({document->getElementById(id), QString()});
        bool done = false;
        engine->prefetch(questions, [&] { done = true; });
        return TestUtil::waitUntil([&] { return done; });
    };
    // The cssText of the element's default rules, in order, for whole-list comparison.
    const auto defaults = [&](const QString &id) {
        QStringList texts;
        for (const DOMMatchedRule &rule : document->getNonAuthorMatchedCSSRules(document->getElementById(id), QString()))
            texts.append(rule.cssText);
        return texts;
    };
    const SentCommands browserAsked(QStringLiteral("CSS.getMatchedStylesForNode"));
    ASSERT_TRUE(ask(QStringLiteral("one")));
    ASSERT_TRUE(ask(QStringLiteral("two")));
    // Two links differing in id, class, href value and data attribute share one browser command.
    EXPECT_EQ(browserAsked.count(), 1);
    EXPECT_EQ(defaults(QStringLiteral("two")), defaults(QStringLiteral("one")));
    // A link without an address, and another type of input, are asked about.
    ASSERT_TRUE(ask(QStringLiteral("plain")));
    ASSERT_TRUE(ask(QStringLiteral("text")));
    ASSERT_TRUE(ask(QStringLiteral("box")));
    // The link without href and each input type need their own command: three more, four in all.
    EXPECT_EQ(browserAsked.count(), 4);
    // The defaults differ as well, so sharing them would have given wrong answers.
    EXPECT_NE(defaults(QStringLiteral("plain")), defaults(QStringLiteral("one")));
    EXPECT_NE(defaults(QStringLiteral("box")), defaults(QStringLiteral("text")));
}

// The browser sends the program an item of a list only with all the others:
// the default rules of a long list's first item are asked ahead, after the
// questions on their way, and a question inside the list later finds them;
// a short list is left to its first question (#88).
TEST(WebEngineQuestions, TheDefaultRulesOfALongListAreAskedAheadAfterTheQuestionsOnTheirWay)
{
    // The short ordered list has two items. The unordered list has kLongList items with ids i0, i1
    // and so on.
    QByteArray html = "<!DOCTYPE html><html><body><p id=\"para\">p</p><ol id=\"short\"><li>a</li><li>b</li></ol><ul>";
    for (int i = 0; i < WebEngineCache::kLongList; ++i)
        html += "<li class=\"item\" id=\"i" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</li>";
    const auto fixture = loadedFixture(html + "</ul></body></html>");
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    WebEngineCache *engine = fixture->mainFrame().engine();
    const SentCommands browserAsked(QStringLiteral("CSS.getMatchedStylesForNode"));
    const auto matchedRulesOf = [&](const char *id) {
        WebEngineQuestions questions;
        questions.matchedRules.append({document->getElementById(QString::fromLatin1(id)), QString()});
        return questions;
    };
    // Stays -1 until the para's callback records how many commands had gone out when it ran.
    int askedWhenAnswered = -1;
    engine->prefetch(matchedRulesOf("para"), [&] { askedWhenAnswered = browserAsked.count(); });
    // Called right after the para prefetch, so the long list's ask must queue behind it.
    engine->askAheadForLongLists();
    // Two commands: one for the para and one for the long list's first item.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return browserAsked.count() == 2; }));
    // Only one command had been sent when the para was answered, so the ask ahead went out after
    // it.
    EXPECT_EQ(askedWhenAnswered, 1);
    bool answered = false;
    // An item deep in the long list finds the defaults fetched ahead; the count staying at 2 shows
    // no new command was sent for it.
    engine->prefetch(matchedRulesOf("i300"), [&] { answered = true; });
    ASSERT_TRUE(TestUtil::waitUntil([&] { return answered; }));
    EXPECT_FALSE(document->getNonAuthorMatchedCSSRules(document->getElementById(QStringLiteral("i300")), QString()).isEmpty());
    EXPECT_EQ(browserAsked.count(), 2);
}

} // namespace WebEngineQuestionsTest
