#pragma once

#include <QByteArray>

// What the encrypted export needs of OpenSSL, in a module of its own (libtertulix-cipher.so):
// libcrypto's thousands of symbol bindings are paid by the first encrypted export, not by
// every start. The module and the app share only this table and QtCore's types.
namespace ExportCipher {

struct Table
{
    // scrypt of `pass` into `out` (its size is the key length); false when it fails.
    bool (*scrypt)(const QByteArray &pass, const QByteArray &salt, quint64 n, quint32 r,
                   quint32 p, QByteArray &out);
    // AES-256-GCM of `in` with `aad` into `out`; `tag` is written when encrypting and checked
    // when decrypting. False when any step fails or the tag does not match.
    bool (*gcm)(bool encrypting, const QByteArray &key, const QByteArray &nonce,
                const QByteArray &aad, const QByteArray &in, QByteArray &tag, QByteArray &out);
};

// The module's table, loaded on first use; null when the module is missing or broken.
const Table *table();

} // namespace ExportCipher

extern "C" {
// The module's one entry point.
using TertulixExportCipherEntry = const ExportCipher::Table *(*)();
}
