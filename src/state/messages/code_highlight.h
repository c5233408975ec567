#pragma once

#include <QList>
#include <QString>

// Code blocks of message bodies highlighted by GNU source-highlight in the Dracula colours
// (0xAARRGGBB). A language it does not know, or "plaintext", is one run of plain colour.
namespace CodeHighlight {

inline constexpr quint32 kBackground = 0xFF282A36;
inline constexpr quint32 kPlain = 0xFFF8F8F2;
inline constexpr quint32 kBox = 0xFF212121;

struct Run
{
    QString text;
    quint32 colour = kPlain;
    bool bold = false;
    bool operator==(const Run &) const = default;
};

// The runs of the source, line feeds included; results are kept for the texts seen last.
QList<Run> highlight(const QString &language, const QString &source);

} // namespace CodeHighlight
