#pragma once

#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

// Pieces the panels over the composer (emoji, GIFs) share.
namespace PickerParts {

// A glyph (an emoji) drawn as a px × px icon.
QIcon glyphIcon(const QString &glyph, int px);
// A flat header button showing `text`, with `tip` as its tooltip and accessible name.
QToolButton *headerButton(const QString &text, const QString &tip, QWidget *parent);

} // namespace PickerParts
