// WebBridge: the browser's execution contexts and frames, and which copy of
// the bridge script serves which frame.

#include "WebBridge.h"
#include "WebBridge_p.h"

#include "DevToolsConnection.h"
#include "WebEngineCache.h"
#include "WebPage.h"

#include "platform/web/dom/DOMLog.h"

#include <QJsonDocument>
#include <QTimer>

using WebBridgePrivate::contextKey;

// Copies the fields of the frame's current context; nullopt once that context is destroyed, or for
// a frame id that never had one.
std::optional<WebBridge::Target> WebBridge::targetOf(qint64 frameId) const
{
    const Context *context = contextOfFrame(frameId);
    if (!context)
        return std::nullopt;
    return Target{context->session, context->id, context->browserFrame};
}

// Two lookups: frame id to "session/id" key, then key to Context. The pointer points into
// m_contexts, so it must not be kept across an insert or erase there.
const WebBridge::Context *WebBridge::contextOfFrame(qint64 frameId) const
{
    const auto key = m_contextOfFrame.constFind(frameId);
    if (key == m_contextOfFrame.cend())
        return nullptr;
    const auto context = m_contexts.constFind(key.value());
    return context == m_contexts.cend() ? nullptr : &context.value();
}

// 0 both when there is no main frame record and when its document's context is gone.
int WebBridge::mainContextId() const
{
    const Context *context = m_mainFrame ? contextOfFrame(m_mainFrame->frameId()) : nullptr;
    return context ? context->id : 0;
}

// Only contexts reported through contextCreated and not yet destroyed count.
bool WebBridge::isBridgeContext(const QString &session, int contextId) const
{
    return m_contexts.contains(contextKey(session, contextId));
}

// Main means the page's own session and a browser frame that frameAttached never gave a parent; a
// subframe in the same session has a parent entry.
bool WebBridge::isMainContext(const Context &context) const
{
    return context.session == m_page->sessionId() && !m_parentOfBrowserFrame.contains(context.browserFrame);
}

// 0 when the browser frame has no recorded parent or the parent shows no bridge context now; frame
// ids start at 1, so 0 never names a frame.
qint64 WebBridge::parentFrameOf(const Context &context) const
{
    const QString parent = m_parentOfBrowserFrame.value(context.browserFrame);
    const auto key = m_contextOfBrowserFrame.constFind(parent);
    if (parent.isEmpty() || key == m_contextOfBrowserFrame.cend())
        return 0;
    return m_contexts.value(key.value()).frameId;
}

// Only the parent is recorded; a second report for the same frame replaces the first.
void WebBridge::frameAttached(const QString &browserFrame, const QString &parentBrowserFrame)
{
    m_parentOfBrowserFrame.insert(browserFrame, parentBrowserFrame);
}

// A browser frame that loads a new document gets a new frame id: with contexts 5 and then 7 for
// the same frame, the frame's entry ends on context 7's key and each keeps its own id.
void WebBridge::contextCreated(const QString &session, int contextId, const QString &browserFrame)
{
    // Each document gets a context of its own: a frame id of its own too.
    Context context{session, contextId, browserFrame, m_nextFrameId++};
    const QString key = contextKey(session, contextId);
    m_contexts.insert(key, context);
    m_contextOfBrowserFrame.insert(browserFrame, key);
    m_contextOfFrame.insert(context.frameId, key);
}

// An unknown key returns at once, so a second report for the same context does nothing.
void WebBridge::contextDestroyed(const QString &session, int contextId)
{
    const QString key = contextKey(session, contextId);
    const auto it = m_contexts.find(key);
    if (it == m_contexts.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const Context context = it.value();
    m_contexts.erase(it);
    // What was asked of the document that died gets no answer (#98).
    if (const QList<Answer> answers = m_answersWaiting.take(key); !answers.isEmpty()) {
        // Run in a later turn so no caller sees its answer inside this call; std::exchange empties
        // the shared function, so an answer that already ran, or that the browser's reply reaches
        // later, runs once at most.
        QTimer::singleShot(0, this, [answers] {
            for (const Answer &answer : answers) {
                if (const auto run = std::exchange(*answer, {}))
                    run({});
            }
        });
    }
    // The frame id no longer resolves to a context, so targetOf and contextOfFrame return nothing
    // for it.
    m_contextOfFrame.remove(context.frameId);
    // A text whose last part never comes is dropped with its context.
    m_textParts.remove(context.frameId);
    // A newer context of the same browser frame may already own the entry; only a mapping still
    // naming this context is removed.
    if (m_contextOfBrowserFrame.value(context.browserFrame) == key)
        m_contextOfBrowserFrame.remove(context.browserFrame);
    // The main frame keeps showing its document until the next one is ready.
    if (!(m_mainFrame && m_mainFrame->frameId() == context.frameId))
        removeFrame(context.frameId);
    else
        forgetFrameCommands(context.frameId);
}

// Keys are copied first because contextDestroyed erases from m_contexts during the loop.
void WebBridge::contextsCleared(const QString &session)
{
    const QList<QString> keys = m_contexts.keys();
    for (const QString &key : keys) {
        const Context &context = m_contexts.value(key);
        if (context.session == session)
            contextDestroyed(session, context.id);
    }
}

// Every context of a detached session is ended the same way as when they are cleared.
void WebBridge::sessionDetached(const QString &session)
{
    contextsCleared(session);
}

// Sessions are gathered as a set first, since clearing one removes entries from the hash being
// read; then the pending documents, text parts and parent map, which all refer to the old browser,
// are dropped.
void WebBridge::browserRestarted()
{
    // Nothing of the old browser answers any more; the main frame keeps its
    // document until the page is loaded again.
    const QList<QString> sessions = [this] {
        QSet<QString> set;
        for (const Context &context : std::as_const(m_contexts))
            set.insert(context.session);
        return QList<QString>(set.begin(), set.end());
    }();
    for (const QString &session : sessions)
        contextsCleared(session);
    m_parentOfBrowserFrame.clear();
    m_pendingDocuments.clear();
    m_textParts.clear();
    resetPage();
}

// The browser's node ids for that session no longer hold, so only engines of frames shown in it
// drop theirs.
void WebBridge::domDocumentUpdated(const QString &session)
{
    for (WebFrameMirror *mirror : frames()) {
        const Context *context = contextOfFrame(mirror->frameId());
        if (context && context->session == session)
            mirror->engine()->forgetProtocolNodes();
    }
}

// Messages from contexts not recorded are dropped. The text is a JSON line, then an optional
// newline and payload: "{...}\nabc" gives payload "abc"; without a newline the payload is empty.
void WebBridge::receive(const QString &session, int contextId, const QByteArray &text)
{
    const auto context = m_contexts.constFind(contextKey(session, contextId));
    if (context == m_contexts.cend())
        return;
    const qsizetype split = text.indexOf('\n');
    const QByteArray message = split < 0 ? text : text.left(split);
    const QByteArray payload = split < 0 ? QByteArray() : text.sliced(split + 1);
    // Invalid JSON, a non-object and "{}" all come out empty and are dropped.
    QJsonObject json = QJsonDocument::fromJson(message).object();
    if (json.isEmpty()) {
        qCWarning(lcWeb) << "the bridge sent a message that is not a JSON object";
        return;
    }
    // The script knows only its own document: the frame is the context's.
    json.insert(QStringLiteral("frame"), double(context->frameId));
    dispatch(json, payload);
}

// Three browser calls in a chain: the frame element, that node in the parent's bridge context,
// then its bridge id. Any failure settles with 0, and settle ignores a frame no longer pending.
void WebBridge::findOwner(qint64 frameId)
{
    // The frame element in the parent's document, as the parent's bridge
    // named it: found by the browser, then asked of the parent's bridge.
    const Context *context = contextOfFrame(frameId);
    const Context *parent = context ? contextOfFrame(parentFrameOf(*context)) : nullptr;
    DevToolsConnection *browser = m_page->connection();
    const auto settle = [this, frameId](qint64 owner) {
        const auto pending = m_pendingDocuments.find(frameId);
        if (pending == m_pendingDocuments.end())
            return;
        pending->second.owner = owner;
        finishPendingDocuments();
    };
    // A main frame has no parent, so it settles with owner 0 at once.
    if (!context || !parent || !browser) {
        settle(0);
        return;
    }
    const QString session = parent->session;
    const int parentContext = parent->id;
    browser->send(QStringLiteral("DOM.getFrameOwner"), {{QStringLiteral("frameId"), context->browserFrame}}, session,
                  [this, browser, session, parentContext, settle](const DevToolsReply &reply) {
        if (!reply.isOk()) {
            settle(0);
            return;
        }
        // Resolved in the parent's bridge context, so the script's idOf sees the object in its own
        // world.
        browser->send(QStringLiteral("DOM.resolveNode"),
                      {{QStringLiteral("backendNodeId"), reply.result.value(QStringLiteral("backendNodeId"))},
                       {QStringLiteral("executionContextId"), parentContext}},
                      session, [this, browser, session, settle](const DevToolsReply &resolved) {
            const QString object = resolved.result.value(QStringLiteral("object")).toObject().value(QStringLiteral("objectId")).toString();
            if (object.isEmpty()) {
                settle(0);
                return;
            }
            browser->send(QStringLiteral("Runtime.callFunctionOn"),
                          {{QStringLiteral("objectId"), object},
                           {QStringLiteral("functionDeclaration"), QStringLiteral("function () { return quillmark.idOf(this) || 0; }")},
                           {QStringLiteral("returnByValue"), true}},
                          session, [browser, session, object, settle](const DevToolsReply &called) {
                // The remote object is released whatever the call returned; a missing value reads
                // as 0.
                browser->send(QStringLiteral("Runtime.releaseObject"), {{QStringLiteral("objectId"), object}}, session);
                settle(qint64(called.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toDouble()));
            }, this);
        }, this);
    }, this);
}
