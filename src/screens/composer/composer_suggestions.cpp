/*
 * Shows command entries as rows the widget paints and hit-tests itself, with no child widgets.
 * setEntries() replaces the rows and fits the height, and setSelected() and the wheel move one
 * shared pixel offset through scrollTo(). rowRect() turns that offset into widget coordinates for
 * both painting and clicks, so the two agree on where a row is. rowTexts() decides how the width
 * is shared out, and paintEvent() and shownTexts() both read its result. A click is only reported
 * by signal; the selection changes when setSelected() is called.
 */
#include "screens/composer/composer_suggestions.h"

#include "ui/theme.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

QFont px(const QFont &base, int size, bool bold = false, bool italic = false)
{
    QFont f = base;
    f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The whole width the text takes: an advance rounded down would have the text cut by one
// pixel and drawn with "…".
int advance(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace

ComposerSuggestionList::ComposerSuggestionList(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Sugerencias de comandos"));
}

void ComposerSuggestionList::setEntries(const QList<CommandEntry> &entries)
{
    m_entries = entries;
    // The old selection and offset referred to the previous rows, so both start afresh.
    m_selected = -1;
    m_scroll = 0;
    updateGeometry();
    // The height follows the number of rows up to kMaxHeight; an empty list gets height 0.
    setFixedHeight(sizeHint().height());
    update();
}

// Any index is accepted: one outside the list, such as -1, highlights no row, clears the
// description and leaves the scroll offset alone.
void ComposerSuggestionList::setSelected(int index)
{
    m_selected = index;
    // What a screen reader says for the row the arrows reached.
    setAccessibleDescription(index >= 0 && index < m_entries.size()
                                 ? m_rowPrefix + m_entries[index].command +
                                       (m_entries[index].description.isEmpty()
                                            ? QString()
                                            : QStringLiteral(": ") + m_entries[index].description)
                                 : QString());
    // Keep the selected row in view.
    if (index >= 0 && index < m_entries.size()) {
        // Scrolls by the least that shows the whole row. With rows 35 high, a height of 200 and
        // offset 0, row 5 has top 180 and ends at 215, so the offset becomes 15.
        const int top = index * (rowHeight() + 1);
        if (top < m_scroll)
            scrollTo(top);
        else if (top + rowHeight() > m_scroll + height())
            scrollTo(top + rowHeight() - height());
    }
    update();
}

int ComposerSuggestionList::contentHeight() const
{
    const int n = int(m_entries.size());
    // There is a one-pixel line between rows but none after the last: 6 rows of 35 take 215.
    return n == 0 ? 0 : n * rowHeight() + (n - 1);
}

void ComposerSuggestionList::scrollTo(int offset)
{
    // The inner max keeps the upper bound from going below 0 when the rows need less than the
    // height, as std::clamp needs ordered bounds.
    m_scroll = std::clamp(offset, 0, std::max(0, contentHeight() - height()));
    update();
}

void ComposerSuggestionList::wheelEvent(QWheelEvent *event)
{
    // One notch (120) moves by one row height, and turning the wheel up lowers the offset.
    scrollTo(m_scroll - event->angleDelta().y() / 120 * rowHeight());
    event->accept();
}

void ComposerSuggestionList::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    update();
}

int ComposerSuggestionList::rowHeight() const
{
    // Measured with the command font, the largest of the three used in a row.
    return 8 + QFontMetrics(px(font(), 14, true)).height() + 8;
}

QRect ComposerSuggestionList::rowRect(int index) const
{
    return QRect(0, index * (rowHeight() + 1) - m_scroll, width(), rowHeight());
}

int ComposerSuggestionList::fittingWidth() const
{
    const QFont cf = px(font(), 14, true);
    const QFont df = px(font(), 12);
    const QFont uf = px(font(), 11, false, true);
    int widest = kMinWidth;
    for (const CommandEntry &e : m_entries) {
        // These gaps and fonts must match those in rowTexts(), or a list of this width would still
        // cut its texts.
        int w = 12 + advance(cf, m_rowPrefix + e.command) + 8 + advance(df, e.description) + 12;
        if (!e.usage.isEmpty())
            w += 8 + advance(uf, e.usage);
        // The extra pixel makes up for the right edge being width() - 1 in rowTexts(); without it
        // the texts would be one pixel short of room.
        widest = std::max(widest, w + 1);
    }
    return widest;
}

QSize ComposerSuggestionList::sizeHint() const
{
    return QSize(kMinWidth, std::min(contentHeight(), kMaxHeight));
}

void ComposerSuggestionList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset centres the one-pixel border on whole pixels, inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(frame, UiTheme::color(m_theme.surface));
    p.setPen(QPen(UiTheme::color(m_theme.primary, 0.25), 1));
    p.drawPath(frame);
    // The clip keeps the selected row's fill and the row texts inside the rounded corners.
    p.setClipPath(frame);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFont commandFont = px(font(), 14, true);
    const QFont descriptionFont = px(font(), 12);
    const QFont usageFont = px(font(), 11, false, true);
    for (int i = 0; i < m_entries.size(); ++i) {
        const QRect r = rowRect(i);
        if (!r.intersects(rect()))
            continue;
        if (i == m_selected)
            p.fillRect(r, UiTheme::color(m_theme.primary, 0.20));
        // The line lies in the pixel that rowRect() leaves free above each row but the first.
        if (i > 0)
            p.fillRect(QRect(0, r.top() - 1, width(), 1), UiTheme::color(m_theme.primary, 0.10));
        const RowTexts t = rowTexts(i);
        int x = 12;
        const int right = r.right() - 12;
        p.setFont(commandFont);
        const QColor rowBack = UiTheme::color(m_theme.surface);
        p.setPen(UiTheme::readableOn(UiTheme::color(m_theme.primary), rowBack, 3.0));
        p.drawText(QRect(x, r.top(), t.commandWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_rowPrefix + m_entries[i].command);
        x += t.commandWidth + 8;
        p.setFont(descriptionFont);
        p.setPen(UiTheme::readableOn(UiTheme::color(m_theme.textSecondary), rowBack));
        p.drawText(QRect(x, r.top(), t.descriptionWidth, r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, t.description);
        if (t.usageWidth > 0) {
            p.setFont(usageFont);
            p.setPen(UiTheme::readableOn(UiTheme::color(m_theme.textSecondary, 0.6), rowBack));
            p.drawText(QRect(right - t.usageWidth, r.top(), t.usageWidth, r.height()),
                       Qt::AlignVCenter | Qt::AlignRight, t.usage);
        }
    }
}

ComposerSuggestionList::RowTexts ComposerSuggestionList::rowTexts(int index) const
{
    RowTexts t;
    if (index < 0 || index >= m_entries.size())
        return t;
    const CommandEntry &e = m_entries[index];
    const QFont descriptionFont = px(font(), 12);
    const QFont usageFont = px(font(), 11, false, true);
    t.commandWidth = advance(px(font(), 14, true), m_rowPrefix + e.command);
    const int x = 12 + t.commandWidth + 8;
    const int right = width() - 1 - 12;
    // Both whole when they fit; otherwise the usage keeps at least half of the room.
    const int room = std::max(0, right - x);
    const int usageFull = advance(usageFont, e.usage);
    const int descFull = advance(descriptionFont, e.description);
    // With 207 pixels of room, a usage of 150 and a description of 180, the usage gets max(103,
    // 19) = 103 and the description 207 - 111 = 96, both cut. A description of 40 leaves up to
    // 159, so the usage keeps its 150 and both stay whole.
    t.usageWidth =
        usageFull == 0 ? 0 : std::min(usageFull, std::max(room / 2, room - descFull - 8));
    t.descriptionWidth = std::max(0, right - x - (t.usageWidth > 0 ? t.usageWidth + 8 : 0));
    t.description = t.descriptionWidth >= descFull
                        ? e.description
                        : QFontMetrics(descriptionFont)
                              .elidedText(e.description, Qt::ElideRight, t.descriptionWidth);
    if (t.usageWidth > 0)
        t.usage = t.usageWidth >= usageFull
                      ? e.usage
                      : QFontMetrics(usageFont).elidedText(e.usage, Qt::ElideRight, t.usageWidth);
    return t;
}

std::pair<QString, QString> ComposerSuggestionList::shownTexts(int index) const
{
    const RowTexts t = rowTexts(index);
    return {t.description, t.usage};
}

void ComposerSuggestionList::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // rowRect() already includes the scroll offset, so the mouse position is compared as it
        // comes. A press on the line between two rows matches neither and emits nothing.
        if (rowRect(i).contains(event->position().toPoint())) {
            Q_EMIT entryClicked(i);
            return;
        }
    }
}
