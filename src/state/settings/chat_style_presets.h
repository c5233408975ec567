#pragma once

#include <QList>
#include <QString>

// A chat look the user picks from the appearance page's strip; its id is what is stored.
struct ChatStylePreset
{
    QString id;
    QString label;
    QString emoji;
    quint32 colour = 0;      // the first colour
    quint32 labelColour = 0; // the tile's label
    quint32 third = 0;
    quint32 fourth = 0; // 0: none
    QString fontFamily; // empty: none
};

namespace ChatStylePresets {
// The 16 presets in their order; ids compare exactly.
const QList<ChatStylePreset> &all();
} // namespace ChatStylePresets

