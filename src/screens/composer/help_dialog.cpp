/*
 * Shows the commands available to the user as a scrolling list to read. The constructor does all
 * the work: it takes the entries once, has rowWidget build a widget for each, measures that widget
 * at a fixed width and gives the height to its list item. The rows keep the colours they were
 * built with, so another theme needs a new dialog.
 */
#include "screens/composer/help_dialog.h"

#include "screens/composer/composer_icons.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *rowWidget(const CommandEntry &e, const ColorTheme &theme, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 12, 6);
    h->setSpacing(10);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(ComposerIcons::pixmap(ComposerIcons::Glyph::chevron,
                                             UiTheme::color(theme.primary), 18,
                                             row->devicePixelRatioF()));
    chevron->setFixedSize(18, 18);
    h->addWidget(chevron, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *title = new QLabel(e.command, row);
    QFont tf = title->font();
    tf.setWeight(QFont::Bold);
    title->setFont(tf);
    auto *description = new QLabel(e.description, row);
    QFont df = description->font();
    df.setPixelSize(12);
    description->setFont(df);
    description->setWordWrap(true);
    // The usage label reuses this palette below, so both secondary texts have the same colour.
    QPalette pal = description->palette();
    pal.setColor(QPalette::WindowText, UiTheme::color(theme.textSecondary));
    description->setPalette(pal);
    texts->addWidget(title);
    texts->addWidget(description);
    h->addLayout(texts, 1);
    // Without a usage there is no third column, and the title and description take the full width.
    if (!e.usage.isEmpty()) {
        auto *usage = new QLabel(e.usage, row);
        QFont uf = usage->font();
        uf.setPixelSize(11);
        usage->setFont(uf);
        usage->setPalette(pal);
        usage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Short usages on one line; the long ones wrap in a column of their own.
        constexpr int kUsageWidth = 160;
        // A usage measuring 118 gets a column of 120 on one line; one measuring 240 is held to 160
        // and wraps.
        const int natural = QFontMetrics(uf).horizontalAdvance(e.usage) + 2;
        usage->setWordWrap(natural > kUsageWidth);
        usage->setFixedWidth(std::min(natural, kUsageWidth));
        h->addWidget(usage, 0, Qt::AlignVCenter);
    }
    return row;
}

constexpr int kListHeight = 420;
constexpr int kLeastListHeight = 160;

} // namespace

HelpDialog::HelpDialog(bool isStaff, const ColorTheme &theme, QWidget *parent)
    : QDialog(parent)
    , m_rows(CommandTable::visibleCommands(isStaff))
{
    setWindowTitle(QStringLiteral("Comandos disponibles"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Comandos disponibles"), this);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    layout->addWidget(title);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Lista de comandos"));
    m_list->setFixedWidth(420);
    // 420 high when the window has room; a short window keeps less and the list scrolls.
    m_list->setMinimumHeight(kLeastListHeight);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const CommandEntry &e : std::as_const(m_rows)) {
        // Passing the list as parent appends the item and gives the list ownership of it, so the
        // entries keep the order of m_rows.
        auto *item = new QListWidgetItem(m_list);
        // The item has no display text, since the row widget draws everything; these roles are
        // what a screen reader gets instead.
        item->setData(Qt::AccessibleTextRole, e.command);
        // What a sighted user reads beside the word: what it does and how it is typed.
        item->setData(Qt::AccessibleDescriptionRole,
                      e.usage.isEmpty() ? e.description : e.description + QStringLiteral(". ") +
                                                              e.usage);
        item->setFlags(Qt::ItemIsEnabled);
        QWidget *w = rowWidget(e, theme, m_list);
        constexpr int kRowWidth = 404; // the list less its scroll bar
        w->setFixedWidth(kRowWidth);
        // Wrapped labels grow taller as they get narrower, so the height is asked for at the real
        // row width. The list sizes a row by the item's hint and not by its widget, so too small a
        // value would cut the text off.
        QLayout *l = w->layout();
        const int height =
            l->hasHeightForWidth() ? l->totalHeightForWidth(kRowWidth) : w->sizeHint().height();
        item->setSizeHint(QSize(kRowWidth, height));
        m_list->setItemWidget(item, w);
    }
    layout->addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The layout's minimum counts the list at its least height, so that part is swapped for the
    // preferred one: a minimum of 260 opens at 260 - 160 + 420 = 520. As this is only the initial
    // size, the dialog can still be made shorter.
    resize(layout->minimumSize().width(),
           layout->minimumSize().height() - kLeastListHeight + kListHeight);
}
