#pragma once

#include "support/local_http_peer.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <gif_lib.h>

// A small animated GIF for tests: one solid colour per frame, each shown `delayCs`
// hundredths of a second, looping for ever.
inline QByteArray makeGif(const QList<QColor> &frames, int delayCs, int width = 16,
                          int height = 16)
{
    QByteArray out;
    int error = 0;
    auto write = [](GifFileType *gif, const GifByteType *data, int length) {
        static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data),
                                                          length);
        return length;
    };
    GifFileType *gif = EGifOpen(&out, write, &error);
    if (!gif)
        return {};
    EGifSetGifVersion(gif, true);
    GifColorType palette[2] = {};
    ColorMapObject *map = GifMakeMapObject(2, palette);
    EGifPutScreenDesc(gif, width, height, 1, 0, nullptr);
    const char app[] = "NETSCAPE2.0";
    const unsigned char loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, app);
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    QByteArray line(width, 0);
    for (const QColor &c : frames) {
        map->Colors[0] = GifColorType{GifByteType(c.red()), GifByteType(c.green()),
                                      GifByteType(c.blue())};
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.DelayTime = delayCs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, width, height, false, map);
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, reinterpret_cast<GifByteType *>(line.data()), width);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

// Makes `web` answer every GIF search with one picture: a small GIF served as its preview and
// an original address it does not serve. Returns that original address, the one a pick sends.
inline QString serveOneGifResult(LocalHttpPeer &web)
{
    const QString base = web.baseUrl().toString();
    web.setResponse(QStringLiteral("/gif/small.gif"),
                    LocalHttpPeer::Response::of(makeGif({Qt::red, Qt::blue}, 10), 200));
    const QString original = base + QStringLiteral("/gif/big.gif");
    const QJsonObject found{
        {"id", "g1"},
        {"images", QJsonObject{{"fixed_height", QJsonObject{{"url", base + "/gif/small.gif"}}},
                               {"original", QJsonObject{{"url", original}}}}}};
    web.setResponse(
        QStringLiteral("/api/giphy_search.php"),
        LocalHttpPeer::Response::of(QJsonDocument(QJsonObject{{"data", QJsonArray{found}}})
                                        .toJson(QJsonDocument::Compact)));
    return original;
}
