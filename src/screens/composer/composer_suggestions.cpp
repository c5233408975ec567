#include "screens/composer/composer_suggestions.h"

#include "ui/theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

namespace {

QFont px(const QFont &base, int size, bool bold = false, bool italic = false)
{
    QFont f = base;
    f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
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
    m_selected = -1;
    m_scroll = 0;
    updateGeometry();
    setFixedHeight(sizeHint().height());
    update();
}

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
    return n == 0 ? 0 : n * rowHeight() + (n - 1);
}

void ComposerSuggestionList::scrollTo(int offset)
{
    m_scroll = std::clamp(offset, 0, std::max(0, contentHeight() - height()));
    update();
}

void ComposerSuggestionList::wheelEvent(QWheelEvent *event)
{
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
    return 8 + QFontMetrics(px(font(), 14, true)).height() + 8;
}

QRect ComposerSuggestionList::rowRect(int index) const
{
    return QRect(0, index * (rowHeight() + 1) - m_scroll, width(), rowHeight());
}

int ComposerSuggestionList::fittingWidth() const
{
    const QFontMetrics cm(px(font(), 14, true));
    const QFontMetrics dm(px(font(), 12));
    const QFontMetrics um(px(font(), 11, false, true));
    int widest = kMinWidth;
    for (const CommandEntry &e : m_entries) {
        int w = 12 + cm.horizontalAdvance(m_rowPrefix + e.command) + 8 +
                dm.horizontalAdvance(e.description) + 12;
        if (!e.usage.isEmpty())
            w += 8 + um.horizontalAdvance(e.usage);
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
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(frame, UiTheme::color(m_theme.surface));
    p.setPen(QPen(UiTheme::color(m_theme.primary, 0.25), 1));
    p.drawPath(frame);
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
        if (i > 0)
            p.fillRect(QRect(0, r.top() - 1, width(), 1), UiTheme::color(m_theme.primary, 0.10));
        const CommandEntry &e = m_entries[i];
        int x = 12;
        const int right = r.right() - 12;
        const QString command = m_rowPrefix + e.command;
        p.setFont(commandFont);
        const QColor rowBack = UiTheme::color(m_theme.surface);
        p.setPen(UiTheme::readableOn(UiTheme::color(m_theme.primary), rowBack, 3.0));
        const int cw = QFontMetrics(commandFont).horizontalAdvance(command);
        p.drawText(QRect(x, r.top(), cw, r.height()), Qt::AlignVCenter | Qt::AlignLeft, command);
        x += cw + 8;
        // Both whole when they fit; otherwise the usage keeps at least half of the room.
        const QFontMetrics um(usageFont);
        const int room = std::max(0, right - x);
        const int usageFull = um.horizontalAdvance(e.usage);
        const int descFull = QFontMetrics(descriptionFont).horizontalAdvance(e.description);
        const int usageW =
            usageFull == 0 ? 0 : std::min(usageFull, std::max(room / 2, room - descFull - 8));
        const int descW = std::max(0, right - x - (usageW > 0 ? usageW + 8 : 0));
        p.setFont(descriptionFont);
        p.setPen(UiTheme::readableOn(UiTheme::color(m_theme.textSecondary), rowBack));
        p.drawText(QRect(x, r.top(), descW, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(descriptionFont).elidedText(e.description, Qt::ElideRight, descW));
        if (usageW > 0) {
            p.setFont(usageFont);
            p.setPen(UiTheme::readableOn(UiTheme::color(m_theme.textSecondary, 0.6), rowBack));
            p.drawText(QRect(right - usageW, r.top(), usageW, r.height()),
                       Qt::AlignVCenter | Qt::AlignRight,
                       um.elidedText(e.usage, Qt::ElideRight, usageW));
        }
    }
}

void ComposerSuggestionList::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (rowRect(i).contains(event->position().toPoint())) {
            Q_EMIT entryClicked(i);
            return;
        }
    }
}
