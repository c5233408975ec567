#pragma once

#include "state/people/contact.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ContactBookState;
class ContactBookNotifier;

// The contact book as one file: {"version": 1, "exportedAt", "groups", "contacts"}, two-space
// indentation, UTF-8.
namespace ContactBookExport {

constexpr qint64 kMaxImportBytes = 5 * 1024 * 1024;

QByteArray encode(const ContactBookState &book, const QDateTime &exportedAt);
// "parlanet_libreta_<ms since the epoch>.json"
QString fileName(const QDateTime &exportedAt);

struct WriteResult
{
    QString path;  // set on success
    QString error; // set on failure; never holds a path
};
// Writes the book atomically into the folder, readable by the owner only.
WriteResult exportBook(const ContactBookState &book, const QString &folder,
                       const QDateTime &now = QDateTime::currentDateTime());

struct Parsed
{
    QStringList groups;
    QList<Contact> contacts;
    QString error; // empty when the whole file is valid
};
// Checks the whole file before anything is applied: size, strict UTF-8, JSON, types, dates
// and nicks as single tokens.
Parsed parse(const QByteArray &bytes);

// A nick that can go into a command as one parameter.
bool isSingleTokenNick(const QString &nick);

struct ImportResult
{
    bool applied = false; // false: nothing changed
    QString message;      // what the screen shows; empty for a silent stop (no bytes)
};
// Reads the file at `path` and, when all of it is valid, merges it into the book in one change.
ImportResult importBook(ContactBookNotifier &book, const QString &path);

} // namespace ContactBookExport
