#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The composer's small line icons, drawn in one colour at any size.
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
};

QPixmap pixmap(Glyph glyph, const QColor &colour, int size, qreal devicePixelRatio = 1.0);
QIcon icon(Glyph glyph, const QColor &colour, int size);

} // namespace ComposerIcons
