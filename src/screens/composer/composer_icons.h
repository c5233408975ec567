#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The client's small line icons (composer, menus), drawn in one colour at any size, so no
// label depends on a symbol the fonts at hand may lack.
namespace ComposerIcons {

enum class Glyph {
    bold,
    palette,
    emojiFace,
    gif,
    gamepad,
    videoCall,
    videoCamera,
    microphone,
    send,
    bell,
    speechBubble,
    musicQueue,
    clearFormat,
    chevron,
    server,
    person,
    shield,
    terminal,
    headset,
    info,
    hashTag,
    power,
    sliders,
    gear,
    bin,
    quickReply,
    addCircle,
    removeCircle,
    // A page with a magnifier over its lines: more of what a message can be.
    pageSearch,
    // A framed landscape: a picture or a video to send.
    picture,
    // A clock face: a message sent later.
    clock,
    // Lines beside small clocks: the messages waiting to be sent.
    clockList,
    // A magnifier: searching.
    magnifier,
};

QPixmap pixmap(Glyph glyph, const QColor &colour, int size, qreal devicePixelRatio = 1.0);
QIcon icon(Glyph glyph, const QColor &colour, int size);

} // namespace ComposerIcons
