#pragma once

#include "models/app_enums.h"

#include <QString>
#include <QtGlobal>

// How an aura shows in the pickers: a Spanish label, its emoji (empty for none) and the colour
// of its selected tile.
struct NickAuraLook
{
    QString label;
    QString emoji;
    quint32 colour; // opaque ARGB
};

NickAuraLook nickAuraLook(NickAura aura);
// The tile's symbol: the emoji, or "❌" for an aura without one.
QString nickAuraSymbol(NickAura aura);
