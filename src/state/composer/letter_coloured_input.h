#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One user-perceived character of the input's text in its palette colour.
struct LetterColourRun
{
    int start = 0; // UTF-16 units
    int length = 0;
    QColor colour;
    // Inside the input method's composing region.
    bool underlined = false;

    bool operator==(const LetterColourRun &) const = default;
};

// The part of the text the input method is still composing, [start, end) in UTF-16 units.
struct ComposingRegion
{
    int start = -1;
    int end = -1;

    bool isValid() const { return start >= 0 && end >= start; }
};

// What the user types, drawn the way their own letter-coloured messages are shown: character j
// in colour j modulo the palette's length. It only colours; the text stays as typed.
class LetterColouredInputController
{
public:
    LetterColouredInputController() = default;
    explicit LetterColouredInputController(std::optional<QList<QColor>> palette)
        : m_palette(std::move(palette))
    {}

    const std::optional<QList<QColor>> &palette() const { return m_palette; }
    void setPalette(std::optional<QList<QColor>> palette) { m_palette = std::move(palette); }
    // False when the text is drawn as any input draws it.
    bool isActive() const { return m_palette && !m_palette->isEmpty(); }

    // One run per grapheme cluster, in order; none without a palette or without text.
    QList<LetterColourRun> runs(const QString &text, const ComposingRegion &composing = {}) const;

    // The colours of the own messages: the own nick's when letter colouring is on and the nick
    // is known; none otherwise.
    static std::optional<QList<QColor>> paletteFor(bool letterColours, const QString &ownNick);

private:
    std::optional<QList<QColor>> m_palette;
};
