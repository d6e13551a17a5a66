/*
 * Mirrors the documents of a page's frames inside the program and keeps each mirror and its page
 * in step through a script evaluated in each frame's context. Messages from the page reach
 * dispatch() by kind. A document snapshot is held as pending until its style sheets arrive, and
 * for a subframe until its parent is mirrored and its owner node is known; it is then installed
 * into the main frame record or a subframe record. Edits of a mirror reach queueCommand() through
 * handlers set in attachMirror(), and are flushed on a later turn as numbered per-frame batches;
 * each ack clears its batch, applies rule updates and may trigger a resync once nothing is left
 * pending. Sheet texts ("followText") go at most one per sheet at a time, and questions (ask,
 * askAndWait) flush queued edits first so their answers see them.
 */
#include "WebBridge.h"
#include "WebBridge_p.h"

#include "DevToolsConnection.h"
#include "WebEngineCache.h"
#include "WebPage.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMStyleSheetList.h"
#include "platform/web/dom/DOMLog.h"
#include "platform/web/dom/DOMSnapshot.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWebBridge, "quillmark.web.bridge", QtWarningMsg)

namespace {

const QString s_scriptName = QStringLiteral("quillmark-bridge");

// Logs and returns an empty string when the file cannot be opened; an empty file also yields an
// empty string, so callers cannot tell the two apart.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QM_ERROR(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

using WebBridgePrivate::contextKey;
using WebBridgePrivate::idOf;

// The file is read once, on the first call, by the function-local static; later calls return the
// same text, even an empty one, so a missing script is logged only once.
QString WebBridge::scriptSource()
{
    static const QString source = [] {
        const QString bridge = readText(Bundle::pathForResource(QStringLiteral("bridge"), QStringLiteral("js"),
                                                                QStringLiteral("bridge")));
        if (bridge.isEmpty())
            QM_ERROR(QStringLiteral("the bridge script is missing: the preview will not be mirrored"));
        return bridge;
    }();
    return source;
}

WebBridge::WebBridge(WebPage *page, QObject *parent) : QObject(parent), m_page(page) {}

WebBridge::~WebBridge() = default;

WebFrameMirror *WebBridge::mainFrame() const
{
    // The record exists before any document is attached (mainFrameRecord() makes it early), so
    // this returns null until a document is set.
    return m_mainFrame && m_mainFrame->document() ? m_mainFrame.get() : nullptr;
}

// The record is created lazily with frame id 1 and parent 0; finishDocument() then overwrites the
// ids with the real ones. The engine cache holds references to the bridge and to this frame, which
// is why the frame lives behind a unique_ptr whose address does not move.
WebFrameMirror &WebBridge::mainFrameRecord()
{
    if (!m_mainFrame) {
        m_mainFrame = std::make_unique<WebFrameMirror>(1, 0);
        m_mainFrame->m_engine = std::make_unique<WebEngineCache>(*this, *m_mainFrame);
    }
    return *m_mainFrame;
}

// Unlike mainFrame(), this also returns a frame that has no document yet, so callers check
// document() themselves.
WebFrameMirror *WebBridge::frame(qint64 frameId) const
{
    if (m_mainFrame && m_mainFrame->frameId() == frameId)
        return m_mainFrame.get();
    const auto it = m_subframes.find(frameId);
    return it == m_subframes.end() ? nullptr : it->second.get();
}

// The main frame is listed first and only when it has a document; subframes follow in the
// container's iteration order.
QList<WebFrameMirror *> WebBridge::frames() const
{
    QList<WebFrameMirror *> list;
    if (mainFrame())
        list.append(m_mainFrame.get());
    for (const auto &[id, subframe] : m_subframes)
        list.append(subframe.get());
    return list;
}

void WebBridge::resetPage()
{
    // A new top document: edits for the old one have nowhere to go (a page
    // that began loading may still be the one shown, so this waits for the
    // new document rather than the start of a load).
    m_outgoing.clear();
    m_textsInFlight.clear();
    m_heldTexts.clear();
    m_ruleLastBatch.clear();
    m_resyncWanted.clear();
    m_released.clear();
    m_unacked.clear();
    // Each subframe is announced while it is still in the map, so a listener looking it up during
    // the signal still finds it.
    for (const auto &[id, subframe] : m_subframes)
        Q_EMIT frameRemoved(id);
    m_subframes.clear();
}

// Routes one message of the page script by its "kind"; payload is the raw text the page sent
// beside the JSON (snapshot, sheet text, or one part of it).
void WebBridge::dispatch(const QJsonObject &message, const QByteArray &payload)
{
    const QString kind = message.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("document")) {
        readDocument(message, payload);
    } else if (kind == QLatin1String("mutations")) {
        // A frame's token is replaced with each new document, so mutations meant for an older
        // document of the same frame are dropped here.
        if (WebFrameMirror *target = frame(idOf(message.value(QStringLiteral("frame"))));
            target && target->document() && target->m_token == message.value(QStringLiteral("token")).toString()) {
            applyMutations(*target, message);
        }
    } else if (kind == QLatin1String("resync")) {
        const qint64 frameId = idOf(message.value(QStringLiteral("frame")));
        WebFrameMirror *target = frame(frameId);
        if (!target || !target->document() || target->m_token != message.value(QStringLiteral("token")).toString())
            return;
        // Edits sent after the request are not in this state: ask again after them.
        if (hasPendingCommands())
            return;
        // Cleared before resynchronizing, so an ack arriving later may ask again only if it
        // reports a new divergence.
        m_resyncWanted.remove(frameId);
        resynchronize(*target, payload);
    } else if (kind == QLatin1String("part")) {
        // Parts accumulate per frame under the id named by "of"; a part of a new id discards what
        // came before. Example: parts of text 5 then a part of text 6 leave only the text-6 part.
        TextParts &parts = m_textParts[idOf(message.value(QStringLiteral("frame")))];
        const double id = message.value(QStringLiteral("of")).toDouble();
        if (parts.id != id) {
            parts.id = id;
            parts.text.clear();
        }
        parts.text.append(payload);
    } else if (kind == QLatin1String("styleSheets")) {
        // The final styleSheets message carries the last piece; joinParts() puts any parts
        // received earlier in front of it.
        readStyleSheets(message, joinParts(idOf(message.value(QStringLiteral("frame"))),
                                           message.value(QStringLiteral("parts")), payload));
    } else if (kind == QLatin1String("ack")) {
        readAck(message);
    } else if (kind == QLatin1String("log")) {
        const QString text = QStringLiteral("preview bridge: ") + message.value(QStringLiteral("message")).toString();
        if (message.value(QStringLiteral("level")).toString() == QLatin1String("error"))
            QM_ERROR(text);
        else
            QM_INFO(text);
    } else {
        qCWarning(lcWeb) << "the bridge sent an unknown message" << kind;
    }
}

// A snapshot that cannot be read is logged and dropped, and any document already pending for that
// frame stays as it was.
void WebBridge::readDocument(const QJsonObject &message, const QByteArray &payload)
{
    QElapsedTimer timer;
    timer.start();
    Result<DOMDocumentPtr> document = DOMSnapshot::readDocument(payload);
    if (!document) {
        QM_ERROR(QStringLiteral("the page's document could not be mirrored: %1").arg(document.error()));
        return;
    }
    // The page reads its style sheets meanwhile; they come next.
    PendingDocument &pending = m_pendingDocuments[idOf(message.value(QStringLiteral("frame")))];
    // Resetting the whole record means a second snapshot for the same frame starts its wait over:
    // sheets, owner and the owner question are forgotten.
    pending = {};
    pending.message = message;
    pending.document = document.value();
    qCDebug(lcWeb) << "read the snapshot of" << document.value()->nodeCount() << "nodes in" << timer.elapsed() << "ms";
}

// Erasing invalidates the iterator, so the scan restarts after every finished document; it ends
// after a full pass that finishes nothing.
void WebBridge::finishPendingDocuments()
{
    // Finishing one document may let a frame's document, which waited for
    // it as its parent, finish too.
    bool finished = true;
    while (finished) {
        finished = false;
        for (auto it = m_pendingDocuments.begin(); it != m_pendingDocuments.end(); ++it) {
            const qint64 frameId = it->first;
            if (tryFinish(frameId, it->second)) {
                PendingDocument pending = std::move(it->second);
                m_pendingDocuments.erase(it);
                finishDocument(pending.message, pending.document, pending.owner.value_or(0));
                finished = true;
                break;
            }
        }
    }
}

// The conditions are checked in order: sheets read, context known, then (for a subframe) parent
// mirrored and owner node known. The main context needs only the first two.
bool WebBridge::tryFinish(qint64 frameId, PendingDocument &pending)
{
    if (!pending.hasSheets)
        return false;
    const Context *context = contextOfFrame(frameId);
    if (!context)
        return false;
    if (isMainContext(*context))
        return true;
    const qint64 parent = parentFrameOf(*context);
    WebFrameMirror *parentFrame = frame(parent);
    if (!parentFrame || !parentFrame->document())
        return false;
    if (pending.owner)
        return true;
    // The owner is asked for once per pending document; until the answer fills owner the document
    // keeps returning false here.
    if (!pending.askingOwner) {
        pending.askingOwner = true;
        findOwner(frameId);
    }
    return false;
}

void WebBridge::finishDocument(const QJsonObject &message, const DOMDocumentPtr &document, qint64 owner)
{
    const qint64 frameId = idOf(message.value(QStringLiteral("frame")));
    const Context *context = contextOfFrame(frameId);
    if (!context)
        return;
    WebFrameMirror *target = nullptr;
    // A main document replaces the whole page: resetPage() drops subframes and queued edits of the
    // old one, and the same main record is reused with the real frame id.
    if (isMainContext(*context)) {
        resetPage();
        target = &mainFrameRecord();
        target->m_frameId = frameId;
        target->m_parentFrameId = 0;
    } else {
        // A subframe gets a fresh record; one already stored under the same id is replaced by it.
        auto made = std::make_unique<WebFrameMirror>(frameId, parentFrameOf(*context));
        made->m_engine = std::make_unique<WebEngineCache>(*this, *made);
        target = made.get();
        m_subframes[frameId] = std::move(made);
    }
    target->m_ownerNodeId = owner;
    target->m_url = QUrl(message.value(QStringLiteral("url")).toString());
    target->m_title = message.value(QStringLiteral("title")).toString();
    target->m_token = message.value(QStringLiteral("token")).toString();
    target->m_snapshotStartedAt = message.value(QStringLiteral("started")).toDouble();
    // Handlers are attached before setDocument(); they compare the frame's current document with
    // their own, so nothing they produce is sent until the document is set below.
    attachMirror(*target, *document);
    qCDebug(lcWeb) << "mirrored frame" << frameId << "with" << document->nodeCount() << "nodes,"
                   << (QDateTime::currentMSecsSinceEpoch() - target->m_snapshotStartedAt)
                   << "ms after the page's DOMContentLoaded";
    // Tearing the old mirror down takes as long as reading a large page:
    // it waits until whoever waits for the new one has it.
    if (DOMDocumentPtr previous = target->sharedDocument())
        QTimer::singleShot(0, this, [previous = std::move(previous)] {});
    target->setDocument(document);
    Q_EMIT documentLoaded(target);
}

// Each handler captures the frame id and the document, never the frame record, and looks the frame
// up on every call, so a removed or replaced frame, or a newer document, makes its edits fall
// through.
void WebBridge::attachMirror(WebFrameMirror &frame, DOMDocument &document)
{
    const qint64 frameId = frame.frameId();
    DOMDocument *source = &document;
    document.replayLog().setAppendedHandler([this, frameId, source] {
        const QList<DOMReplayCommand> commands = source->replayLog().takeCommands();
        WebFrameMirror *target = this->frame(frameId);
        // Edits of a document the page no longer shows go nowhere.
        if (!target || target->document() != source)
            return;
        for (const DOMReplayCommand &command : commands)
            queueCommand(*target, command.toJson());
    });
    document.styleSheets().setCommandHandler([this, frameId, source](const QJsonObject &command) {
        WebFrameMirror *target = this->frame(frameId);
        if (target && target->document() == source)
            queueCommand(*target, command);
    });
    // Refused rules are reported whichever frame or document they came from.
    document.styleSheets().setRefusalHandler([this](const QString &text, const QString &error) {
        Q_EMIT ruleRefused(text, error);
    });
    document.setNodeReleasedHandler([this, frameId, source](qint64 nodeId) {
        WebFrameMirror *target = this->frame(frameId);
        if (target && target->document() == source)
            queueRelease(frameId, nodeId);
    });
}

// Returns the joined text of a multi-part message. The stored parts are removed in every case.
// Example: parts "abc" and "def" under id 7, then a final message naming parts 7 with rest "ghi",
// give "abcdefghi"; a final message naming 8 gives "ghi" alone.
QByteArray WebBridge::joinParts(qint64 frameId, const QJsonValue &parts, const QByteArray &rest)
{
    const auto it = m_textParts.find(frameId);
    if (it == m_textParts.end())
        return rest;
    TextParts ahead = std::move(it.value());
    m_textParts.erase(it);
    // Parts of another text (one the page never finished) are dropped.
    if (ahead.id != parts.toDouble()) {
        qCWarning(lcWeb) << "the bridge sent parts of a text that never came whole";
        return rest;
    }
    ahead.text.append(rest);
    return ahead.text;
}

void WebBridge::readStyleSheets(const QJsonObject &message, const QByteArray &text)
{
    const qint64 frameId = idOf(message.value(QStringLiteral("frame")));
    if (const auto pending = m_pendingDocuments.find(frameId); pending != m_pendingDocuments.end()) {
        // A sheet message of another document of this frame (other token) does not count as this
        // document's sheets.
        if (pending->second.message.value(QStringLiteral("token")) != message.value(QStringLiteral("token")))
            return;
        // A document waits for its sheets: unreadable ones (logged) count as none.
        pending->second.document->styleSheets().readFromEngine(text);
        // Set whether or not the text could be read, so a bad sheet never holds a document back.
        pending->second.hasSheets = true;
        finishPendingDocuments();
        return;
    }
    WebFrameMirror *target = frame(frameId);
    // A mirrored frame is invalidated and announced only when its sheets were actually read; a
    // failed read leaves the old sheets in place.
    if (!target || !target->document() || target->m_token != message.value(QStringLiteral("token")).toString()
        || !target->document()->styleSheets().readFromEngine(text))
        return;
    target->engine()->invalidate();
    Q_EMIT styleSheetsChanged(target);
    Q_EMIT mirrorChanged(target);
}

void WebBridge::removeFrame(qint64 frameId)
{
    // Everything kept for the frame is dropped; frameRemoved is emitted only for a subframe
    // record, never for the main frame.
    m_pendingDocuments.erase(frameId);
    m_textParts.remove(frameId);
    forgetFrameCommands(frameId);
    if (m_subframes.erase(frameId) > 0)
        Q_EMIT frameRemoved(frameId);
}

// Removes all queued, sent, held and wanted work of one frame. Once its unacknowledged batches are
// removed they no longer hold back resyncs, and a late ack for them finds nothing to clear.
void WebBridge::forgetFrameCommands(qint64 frameId)
{
    m_outgoing.removeIf([frameId](const QJsonObject &command) { return idOf(command.value(QStringLiteral("frame"))) == frameId; });
    m_unacked.removeIf([frameId](const auto &entry) { return entry.value().frame == frameId; });
    m_resyncWanted.remove(frameId);
    m_released.remove(frameId);
    m_textsInFlight.removeIf([frameId](const auto &entry) { return entry.key().first == frameId; });
    m_heldTexts.removeIf([frameId](const auto &entry) { return entry.key().first == frameId; });
}

// Moves the frame's held sheet texts into the queue, marked in flight with 0 (queued but not yet
// in a batch; flushCommands() gives them their batch number). Called before any other command of
// the frame is queued, so a held text keeps its place ahead of later edits.
void WebBridge::releaseHeldTexts(qint64 frameId)
{
    for (auto it = m_heldTexts.begin(); it != m_heldTexts.end();) {
        if (it.key().first != frameId) {
            ++it;
            continue;
        }
        m_textsInFlight.insert(it.key(), 0);
        m_outgoing.append(it.value());
        it = m_heldTexts.erase(it);
    }
}

void WebBridge::queueCommand(WebFrameMirror &frame, QJsonObject command)
{
    command.insert(QStringLiteral("frame"), double(frame.frameId()));
    command.insert(QStringLiteral("token"), frame.m_token);
    // An op whose name does not start with "create" is taken as writing an existing rule, so only
    // such commands mark their rules as awaiting an answer.
    const bool writesRules = command.contains(QStringLiteral("op"))
                             && !command.value(QStringLiteral("op")).toString().startsWith(QLatin1String("create"));
    if (command.value(QStringLiteral("op")).toString() == QLatin1String("followText")) {
        const SheetOfFrame sheet{frame.frameId(), idOf(command.value(QStringLiteral("sheet")))};
        // Only one text per sheet travels at a time; a newer one replaces any text already held,
        // so the page receives only the latest when the previous one is answered.
        if (m_textsInFlight.contains(sheet)) {
            m_heldTexts.insert(sheet, command);
            frame.engine()->invalidate(WebEngineCache::Change::Structure);
            Q_EMIT mirrorChanged(&frame);
            return;
        }
        m_textsInFlight.insert(sheet, 0);
    } else {
        releaseHeldTexts(frame.frameId());
    }
    for (const char *key : {"rule", "parent"}) {
        const qint64 ruleId = idOf(command.value(QLatin1String(key)));
        if (ruleId == 0 || !writesRules)
            continue;
        // m_nextBatch is a number no batch already sent has reached, so the answer of any earlier
        // batch sees a larger value and leaves this rule alone. Example: batches up to 4 sent, a
        // write recorded as 5; an ack of 4 skips the rule, the ack of 5 or later applies it.
        m_ruleLastBatch.insert({frame.frameId(), ruleId}, m_nextBatch);
        // The blocks around it change with it: an answer to an earlier write
        // of one of them would put back what this changes inside (#77).
        const DOMCSSRulePtr rule = frame.document() ? frame.document()->styleSheets().ruleForId(ruleId) : nullptr;
        for (DOMCSSRulePtr block = rule ? rule->parentRule() : nullptr; block; block = block->parentRule())
            m_ruleLastBatch.insert({frame.frameId(), block->ruleId()}, m_nextBatch);
    }
    m_outgoing.append(command);
    // What matches an element changes with rules and elements, not with
    // the declarations of a rule (#81).
    static const QSet<QString> declarationOps{QStringLiteral("setProperty"), QStringLiteral("removeProperty"),
                                              QStringLiteral("setStyleText"), QStringLiteral("updateStyle")};
    // Declaration-only edits let the cache keep its matching; every other op invalidates
    // structure.
    frame.engine()->invalidate(declarationOps.contains(command.value(QStringLiteral("op")).toString())
                                   ? WebEngineCache::Change::Declarations
                                   : WebEngineCache::Change::Structure);
    Q_EMIT mirrorChanged(&frame);
    scheduleFlush();
}

// Coalesces: however many commands are queued in one turn, a single flush runs on the next turn.
void WebBridge::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this] { flushCommands(); });
}

void WebBridge::queueRelease(qint64 frameId, qint64 nodeId)
{
    // Release ids are gathered per frame and sent after that turn's batches.
    m_released[frameId].append(nodeId);
    scheduleFlush();
}

void WebBridge::flushCommands()
{
    // Cleared first so that commands queued while flushing schedule another flush.
    m_flushScheduled = false;
    // One batch for each frame, each in the order its edits were made.
    QList<qint64> order;
    QHash<qint64, QJsonArray> batches;
    for (const QJsonObject &command : std::as_const(m_outgoing)) {
        const qint64 frameId = idOf(command.value(QStringLiteral("frame")));
        if (!batches.contains(frameId))
            order.append(frameId);
        // Grouping keeps each frame's commands in queue order and orders frames by their first
        // command. Example: A1, B1, A2 give batch A [A1, A2] and then batch B [B1], numbered in
        // that order.
        batches[frameId].append(command);
    }
    m_outgoing.clear();
    for (const qint64 frameId : std::as_const(order)) {
        const quint64 seq = m_nextBatch++;
        UnackedBatch &unacked = m_unacked[seq];
        unacked.frame = frameId;
        for (const QJsonValue &command : batches.value(frameId)) {
            // The nodes a batch changes are remembered until its ack, so isChangedUnderWay() can
            // report them.
            if (const qint64 node = nodeChangedBy(command.toObject()))
                unacked.nodes.insert(node);
            if (command.toObject().value(QStringLiteral("op")).toString() == QLatin1String("followText"))
                m_textsInFlight.insert({frameId, idOf(command.toObject().value(QStringLiteral("sheet")))}, seq);
        }
        const QJsonObject batch{{QStringLiteral("kind"), QStringLiteral("batch")},
                                {QStringLiteral("seq"), double(seq)},
                                {QStringLiteral("commands"), batches.value(frameId)}};
        sendToFrame(frameId, batch, [this, seq](const QJsonObject &, const QString &error) {
            // A document that is gone confirms nothing.
            if (!error.isEmpty()) {
                m_unacked.remove(seq);
                textsAnswered(seq);
            }
        });
    }
    for (auto it = m_released.constBegin(); it != m_released.constEnd(); ++it) {
        QJsonArray ids;
        for (const qint64 id : it.value())
            ids.append(double(id));
        // Releases are sent without a callback; their outcome is not tracked.
        sendToFrame(it.key(), {{QStringLiteral("kind"), QStringLiteral("release")}, {QStringLiteral("nodes"), ids}});
    }
    m_released.clear();
}

bool WebBridge::hasPendingCommands() const
{
    // Texts in flight alone do not count; their batch is already in the unacknowledged set until
    // it is answered.
    return !m_outgoing.isEmpty() || !m_unacked.isEmpty() || !m_heldTexts.isEmpty();
}

// Returns the node a tree or node edit touches (the parent for insertBefore/removeChild, the node
// for attribute and data edits), or 0 for commands that change no node, such as rule and sheet
// edits.
qint64 WebBridge::nodeChangedBy(const QJsonObject &command)
{
    const QString op = command.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("insertBefore") || op == QLatin1String("removeChild"))
        return idOf(command.value(QStringLiteral("parent")));
    if (op == QLatin1String("setAttribute") || op == QLatin1String("removeAttribute") || op == QLatin1String("setData"))
        return idOf(command.value(QStringLiteral("node")));
    return 0;
}

// Looks at both sent batches not yet acknowledged and commands still queued, so a node counts as
// changing from the moment its edit is queued until its ack.
bool WebBridge::isChangedUnderWay(qint64 frameId, qint64 nodeId) const
{
    for (const UnackedBatch &batch : m_unacked) {
        if (batch.frame == frameId && batch.nodes.contains(nodeId))
            return true;
    }
    return std::any_of(m_outgoing.cbegin(), m_outgoing.cend(), [frameId, nodeId](const QJsonObject &command) {
        return idOf(command.value(QStringLiteral("frame"))) == frameId && nodeChangedBy(command) == nodeId;
    });
}

QJsonObject WebBridge::evaluateParams(const Context &context, const QJsonObject &message) const
{
    // JSON is a JavaScript expression: the message goes as an object literal.
    const QString expression = QStringLiteral("quillmark.receive(")
        + QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)) + QLatin1Char(')');
    // contextId pins the evaluation to the frame's own context, and returnByValue makes the reply
    // carry the script's returned value rather than a handle to it.
    return {{QStringLiteral("expression"), expression},
            {QStringLiteral("contextId"), context.id},
            {QStringLiteral("returnByValue"), true}};
}

// Sends one message to a frame's bridge script. With no context or no connection, done still runs,
// but on the next turn and with an error, never inside this call. Passing this as receiver keeps
// the callback from running once the bridge is gone.
void WebBridge::sendToFrame(qint64 frameId, const QJsonObject &message,
                            std::function<void(const QJsonObject &, const QString &)> done)
{
    const Context *context = contextOfFrame(frameId);
    DevToolsConnection *browser = m_page->connection();
    if (!context || !browser) {
        if (done)
            QTimer::singleShot(0, this, [done] { done({}, QStringLiteral("the frame is gone")); });
        return;
    }
    qCDebug(lcWebBridge).noquote() << "to the page" << QJsonDocument(message).toJson(QJsonDocument::Compact);
    DevToolsConnection::Callback callback;
    if (done)
        callback = [done](const DevToolsReply &reply) { done(reply.result, reply.error); };
    browser->send(QStringLiteral("Runtime.evaluate"), evaluateParams(*context, message), context->session,
                  std::move(callback), this);
}

// The page answers with JSON text inside a string value. A transport error, a thrown exception,
// text that parses to no object or an empty one, or an object with "error" all give nullopt;
// "stale document" errors are expected and not logged.
std::optional<QJsonObject> WebBridge::answerOf(const QJsonObject &result, const QString &error)
{
    if (!error.isEmpty() || result.contains(QStringLiteral("exceptionDetails")))
        return std::nullopt;
    const QString text = result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
    const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
    if (answer.isEmpty() || answer.contains(QStringLiteral("error"))) {
        if (answer.value(QStringLiteral("error")).toString() != QLatin1String("stale document"))
            qCWarning(lcWeb) << "the page could not answer:" << answer.value(QStringLiteral("error")).toString();
        return std::nullopt;
    }
    return answer;
}

void WebBridge::readAck(const QJsonObject &message)
{
    qCDebug(lcWebBridge).noquote() << "ack" << QJsonDocument(message).toJson(QJsonDocument::Compact);
    const quint64 batch = quint64(message.value(QStringLiteral("seq")).toDouble());
    const qint64 frameId = idOf(message.value(QStringLiteral("frame")));
    // An ack answers its batch whatever errors it lists.
    m_unacked.remove(batch);
    textsAnswered(batch);
    for (const QJsonValue &value : message.value(QStringLiteral("errors")).toArray()) {
        const QJsonObject error = value.toObject();
        const QString op = error.value(QStringLiteral("op")).toString();
        const QString text = error.value(QStringLiteral("error")).toString();
        const qint64 ruleId = idOf(error.value(QStringLiteral("rule")));
        WebFrameMirror *target = frame(frameId);
        // Refused rule inserts go back to the sheets so the mirror can react; other refusals are
        // logged, since the mirror may now differ from the page.
        if ((op == QLatin1String("insertRule") || op == QLatin1String("appendRule")) && ruleId && target
            && target->document()) {
            target->document()->styleSheets().ruleRefused(ruleId, text);
        } else if (text != QLatin1String("stale document")) {
            QM_ERROR(QStringLiteral("the page refused the edit %1: %2; the mirror may differ from the page").arg(op, text));
        }
    }
    // Any divergence marks the frame; the resync is only asked once no edits remain pending.
    if (!message.value(QStringLiteral("diverged")).toArray().isEmpty())
        m_resyncWanted.insert(frameId);
    for (const QJsonValue &value : message.value(QStringLiteral("rules")).toArray()) {
        const QJsonObject rule = value.toObject();
        const qint64 ruleId = idOf(rule.value(QStringLiteral("id")));
        // A later write of the same rule is on its way: its answer will come.
        if (m_ruleLastBatch.value({frameId, ruleId}) > batch)
            continue;
        m_ruleLastBatch.remove({frameId, ruleId});
        WebFrameMirror *target = frame(frameId);
        if (target && target->document() && target->document()->styleSheets().ruleForId(ruleId))
            target->document()->styleSheets().updateRuleFromEngine(rule);
    }
    // Writes up to this batch are answered, reported or not.
    m_ruleLastBatch.removeIf([frameId, batch](const auto &entry) { return entry.key().first == frameId && entry.value() <= batch; });
    requestResyncs();
}

// For each sheet whose text went in this batch: with nothing held it stops being in flight;
// otherwise its held text is queued, the sheet stays in flight marked 0 (queued), and a flush is
// scheduled.
void WebBridge::textsAnswered(quint64 batch)
{
    // The newest text held for a sheet the page has read goes now.
    bool queued = false;
    for (auto it = m_textsInFlight.begin(); it != m_textsInFlight.end();) {
        if (it.value() != batch) {
            ++it;
            continue;
        }
        const auto held = m_heldTexts.constFind(it.key());
        if (held == m_heldTexts.cend()) {
            it = m_textsInFlight.erase(it);
            continue;
        }
        m_outgoing.append(held.value());
        m_heldTexts.erase(held);
        it.value() = 0;
        ++it;
        queued = true;
    }
    if (queued)
        scheduleFlush();
}

// Waits while any edit is queued, held or unacknowledged, so the state resynced from includes them
// all. The set is not cleared here: the resync message or forgetFrameCommands() clears a frame.
void WebBridge::requestResyncs()
{
    if (hasPendingCommands())
        return;
    for (const qint64 frameId : std::as_const(m_resyncWanted)) {
        // A frame that no longer exists is skipped but stays wanted.
        if (frame(frameId))
            sendToFrame(frameId, {{QStringLiteral("kind"), QStringLiteral("resync")}});
    }
}

void WebBridge::ask(WebFrameMirror &frame, QJsonObject questions, std::function<void(const QJsonObject &)> answer)
{
    // Edits go first, so that the answers see them.
    flushCommands();
    questions.insert(QStringLiteral("kind"), QStringLiteral("ask"));
    // Every question gets its own id and the frame's current token.
    questions.insert(QStringLiteral("id"), double(m_nextQuestion++));
    questions.insert(QStringLiteral("token"), frame.m_token);
    ++m_roundTrips;
    // The answer is shared between the list under the frame's context and the send callback;
    // std::exchange empties it on its first run, so it runs at most once.
    const auto waiting = std::make_shared<std::function<void(const QJsonObject &)>>(std::move(answer));
    if (const Context *context = contextOfFrame(frame.frameId())) {
        QList<Answer> &answers = m_answersWaiting[contextKey(context->session, context->id)];
        // Entries already run are pruned whenever a new question is added, so the list does not
        // grow with finished questions.
        answers.removeIf([](const Answer &answered) { return !*answered; });
        answers.append(waiting);
    }
    // A failed send or a refused question runs the answer with an empty object; without a context
    // nothing is listed, and sendToFrame() reports the error on the next turn.
    sendToFrame(frame.frameId(), questions, [waiting](const QJsonObject &result, const QString &error) {
        if (const auto run = std::exchange(*waiting, {}))
            run(answerOf(result, error).value_or(QJsonObject()));
    });
}

// Like ask(), but blocks on the page's sendAndWait(); both counters grow even when the frame has
// no context and nothing is sent.
std::optional<QJsonObject> WebBridge::askAndWait(WebFrameMirror &frame, QJsonObject questions, int timeoutMs)
{
    flushCommands();
    ++m_blockingCalls;
    ++m_roundTrips;
    const Context *context = contextOfFrame(frame.frameId());
    if (!context)
        return std::nullopt;
    questions.insert(QStringLiteral("kind"), QStringLiteral("ask"));
    questions.insert(QStringLiteral("id"), double(m_nextQuestion++));
    questions.insert(QStringLiteral("token"), frame.m_token);
    const std::optional<QJsonObject> result = m_page->sendAndWait(context->session, QStringLiteral("Runtime.evaluate"),
                                                                  evaluateParams(*context, questions), timeoutMs);
    // A time-out and an error both leave result empty, and both are logged as a missing answer.
    if (!result) {
        QM_ERROR(QStringLiteral("the page did not answer within %1 ms").arg(timeoutMs));
        return std::nullopt;
    }
    return answerOf(*result, {});
}
