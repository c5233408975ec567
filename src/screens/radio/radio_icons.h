#pragma once

#include <QColor>
#include <QIcon>

// The radio's line icons, drawn in one colour at any size.
namespace RadioIcons {

enum class Glyph {
    previous,
    play,
    pause,
    stop,
    next,
    volumeMuted,
    volumeLow,
    volumeMedium,
    volumeFull,
    list,
    live,
    star,
    starOutline,
    refresh,
    close,
    radio,
    brokenImage,
};

QIcon icon(Glyph glyph, const QColor &colour, int size);

} // namespace RadioIcons
