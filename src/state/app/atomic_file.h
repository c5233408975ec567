#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for the stores. Thread-safe (no shared state), so the
// background writer may call them.
namespace AtomicFile {

// Replaces the file with data through QSaveFile: the bytes go to a temporary file next to it,
// which is flushed to disk and renamed over the target only when complete. A crash or kill
// mid-write leaves the previous file untouched (at worst a stray temporary file, which no
// reader looks at). Missing folders are created. Returns the error text, empty on success.
// On Linux the new bytes go through a hidden companion file beside it instead
// (".<name>.spare", zeros between two writes), swapped with the file in one step: the same
// guarantee without a new inode, or new blocks, per write.
QString write(const QString &path, const QByteArray &data);

// Removes the file and its companion; true when the file is gone (or was never there).
bool remove(const QString &path);

struct ReadResult
{
    bool exists = false;
    QByteArray data;
    QString error; // set when the file exists but could not be read
};
ReadResult read(const QString &path);

// Moves a damaged file out of the way so that nothing is lost when the store writes afresh:
// to <folder>/<name>.damaged, or .damaged-2, -3, ... when that is taken. Returns the new path,
// empty when the move failed.
QString moveAside(const QString &path, const QString &folder);

} // namespace AtomicFile
