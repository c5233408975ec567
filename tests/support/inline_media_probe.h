#pragma once

#include <QString>

class AnimatedGifPlayer;

namespace InlineMedia {

// The GIF's player in a message row, when one was made, so a test watches it advance. Defined
// beside the players' registry.
AnimatedGifPlayer *gifPlayerFor(const QString &url);

} // namespace InlineMedia
