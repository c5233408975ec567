#pragma once

#include "models/chat_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A conversation saved as plain text, an HTML page or an encrypted file.
//
// Encrypted layout (all integers big-endian):
//   "TXENC" | version 0x01 | scrypt log2(N)=15 | r=8 | p=1 | salt (16) | nonce (12)
//   | AES-256-GCM cipher text | tag (16)
// The key is scrypt(key text as UTF-8, salt, N, r, p) → 32 bytes; the whole header is the
// associated data, so a changed byte anywhere, a wrong key or another version is refused.
namespace ConversationExport {

enum class Format { text, html, encrypted };

// The messages of the conversation (name compared ignoring case), in order.
QList<ChatMessage> messagesOf(const QList<ChatMessage> &all, const QString &conversation);

// "irc_<name without #>_<yyyy-MM-dd_HH-mm-ss>.<ext>"; characters a file name cannot hold
// become "_", so the file stays in the export folder.
QString fileName(const QString &conversation, const QDateTime &moment, Format format);

QByteArray textContent(const QList<ChatMessage> &messages, const QString &conversation,
                       const QDateTime &moment);
// Text, nick and conversation name are all escaped.
QByteArray htmlContent(const QList<ChatMessage> &messages, const QString &conversation,
                       const QDateTime &moment);

QByteArray encrypt(const QByteArray &plain, const QString &key);
// None for a wrong key, a changed byte, a short file or an unknown version.
std::optional<QByteArray> decrypt(const QByteArray &file, const QString &key);

struct Result
{
    QString fileName; // empty after a failure
};
// Builds the content and writes it atomically into the folder, readable by the owner only.
// Failures are logged without the key or the path.
Result exportConversation(const QList<ChatMessage> &messages, const QString &conversation,
                          Format format, const QString &folder, const QString &key = {},
                          const QDateTime &moment = QDateTime::currentDateTime());

} // namespace ConversationExport
