// The export's cipher module: OpenSSL's scrypt and AES-256-GCM behind one table. The app
// loads it for the first encrypted export or decryption; it uses nothing of the app's code.
#include "state/export/export_cipher.h"

#include <openssl/evp.h>

namespace {

constexpr int kTagSize = 16;

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

bool scrypt(const QByteArray &pass, const QByteArray &salt, quint64 n, quint32 r, quint32 p,
            QByteArray &out)
{
    // The 64 MiB is a ceiling: N = 32768 with r = 8 needs about 128 × N × r = 32 MiB and fits,
    // while doubling N would pass it and make the call fail.
    return EVP_PBE_scrypt(pass.constData(), size_t(pass.size()), bytes(salt),
                          size_t(salt.size()), n, r, p, 64 * 1024 * 1024,
                          reinterpret_cast<unsigned char *>(out.data()), size_t(out.size())) == 1;
}

bool gcm(bool encrypting, const QByteArray &key, const QByteArray &nonce, const QByteArray &aad,
         const QByteArray &in, QByteArray &tag, QByteArray &out)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    out.resize(in.size() + 16);
    int len = 0, total = 0;
    // The order matters: the nonce length is set before the key and nonce are given, and the
    // associated data goes in, with a null output, before the text. The first failure skips the
    // rest.
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr,
                                encrypting ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, nonce.size(), nullptr) == 1 &&
              EVP_CipherInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce), -1) == 1 &&
              EVP_CipherUpdate(ctx, nullptr, &len, bytes(aad), aad.size()) == 1 &&
              EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                               bytes(in), in.size()) == 1;
    total = len;
    // The expected tag has to be in place before the final call, which is where OpenSSL compares
    // it.
    if (ok && !encrypting)
        ok = tag.size() == kTagSize &&
             EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    ok = ok &&
         EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    total += len;
    if (ok && encrypting) {
        tag.resize(kTagSize);
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    // A failure leaves out empty, so text that did not pass the tag check never reaches the
    // caller.
    out.truncate(ok ? total : 0);
    return ok;
}

const ExportCipher::Table kTable{scrypt, gcm};

} // namespace

// C linkage keeps the symbol name unmangled, so the app can look it up by that string.
extern "C" Q_DECL_EXPORT const ExportCipher::Table *tertulix_export_cipher()
{
    return &kTable;
}
