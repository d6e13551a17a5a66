#pragma once

#include <QJsonValue>
#include <QString>

// Internals shared by WebBridge's topic files.
namespace WebBridgePrivate {

// The bridge sends ids as JSON numbers.
inline qint64 idOf(const QJsonValue &value)
{
    return qint64(value.toDouble());
}

// The key of a bridge's execution context: "session/id".
inline QString contextKey(const QString &session, int contextId)
{
    return session + QLatin1Char('/') + QString::number(contextId);
}

} // namespace WebBridgePrivate
