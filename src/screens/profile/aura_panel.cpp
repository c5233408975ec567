/*
 * Lets the user pick the aura of the own nick from a grid of tiles, or drop it. A click writes
 * through NickFormat to the shared settings, with the publish function passed along, and then
 * calls refresh(). The highlight is never decided by the click: refresh() reads the held aura name
 * from the settings and restyles the tiles to match. The settings' changed signal leads to the
 * same place, so a change made elsewhere shows here too. The settings are held by reference and
 * must outlive the panel.
 */
#include "aura_panel.h"

#include "state/profile/nick_aura_look.h"
#include "state/settings/notification_settings_notifier.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tiles per row. The grid position comes from the index: with 5 columns, index 7 lands in row 1,
// column 2.
constexpr int kColumns = 5;

// Style sheet form of a colour with its own alpha; the alpha already in the colour is ignored.
// Pure red at 0.2 gives "rgba(255,0,0,0.20)". QString::arg() writes the decimal point whatever the
// locale, unless %L is used.
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha, 0, 'f', 2);
}

} // namespace

AuraPanel::AuraPanel(NotificationSettingsNotifier &settings, NickFormat::Publish publish,
                     const QColor &text, const QColor &surface, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_publish(std::move(publish))
    , m_text(text)
    , m_surface(surface)
    , m_back(new QToolButton(this))
    , m_close(new QToolButton(this))
    , m_remove(new QPushButton(QStringLiteral("✕ Quitar aura"), this))
    , m_defaultColour(new QPushButton(QStringLiteral("↺ Color por defecto"), this))
{
    setObjectName(QStringLiteral("auraPanel"));
    setAccessibleName(QStringLiteral("Aura de nick"));
    auto *outer = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    m_back->setText(QStringLiteral("←"));
    m_back->setToolTip(QStringLiteral("Volver a emoticonos"));
    m_back->setAccessibleName(QStringLiteral("Volver a emoticonos"));
    m_back->setMinimumSize(32, 32);
    connect(m_back, &QToolButton::clicked, this, &AuraPanel::backRequested);
    header->addWidget(m_back);
    auto *title = new QLabel(QStringLiteral("✨ Aura de nick"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_close->setMinimumSize(32, 32);
    connect(m_close, &QToolButton::clicked, this, &AuraPanel::closeRequested);
    header->addWidget(m_close);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    auto *hint = new QLabel(QStringLiteral("Selecciona un efecto para tu nick"), body);
    QFont hintFont = hint->font();
    hintFont.setPointSize(11);
    hint->setFont(hintFont);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(m_text.name()));
    column->addWidget(hint);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<NickAura> auras = allNickAuras();
    for (int i = 0; i < auras.size(); ++i) {
        const NickAura aura = auras.at(i);
        const NickAuraLook look = nickAuraLook(aura);
        auto *t = new QToolButton(body);
        // A click on a checkable button flips its checked state by itself, before the handler
        // runs; refresh() then sets the state that matches the settings.
        t->setCheckable(true);
        // 72 px wide where there is room; narrower, down to 60, beside the composer.
        t->setMinimumWidth(60);
        t->setMaximumWidth(72);
        t->setSizePolicy(QSizePolicy::Expanding, t->sizePolicy().verticalPolicy());
        t->setMinimumHeight(72);
        // The emoji at 24 pt over the label at 10 pt: two labels inside the tile.
        auto *inside = new QVBoxLayout(t);
        inside->setContentsMargins(2, 6, 2, 6);
        inside->setSpacing(4);
        auto *symbol = new QLabel(nickAuraSymbol(aura), t);
        symbol->setObjectName(QStringLiteral("auraSymbol"));
        QFont big = symbol->font();
        big.setPointSize(24);
        symbol->setFont(big);
        auto *name = new QLabel(look.label, t);
        // refresh() looks the label up by this name to recolour it. Under another name the text
        // would keep its first look when the selection moves.
        name->setObjectName(QStringLiteral("auraLabel"));
        QFont small = name->font();
        small.setPointSize(10);
        name->setFont(small);
        // The labels cover the tile, so they let mouse events through; otherwise they, and not the
        // button, would be under the pointer for clicks and hover.
        for (QLabel *l : {symbol, name}) {
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignCenter);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(l);
        }
        t->setAccessibleName(QStringLiteral("Aura %1").arg(look.label));
        t->setToolTip(look.label);
        // The settings hold an aura by its member name, not its number, and refresh() compares
        // with this same string.
        const QString member = QString(memberName(aura));
        connect(t, &QToolButton::clicked, this, [this, member] {
            NickFormat::setAura(m_settings, member, m_publish);
            // Needed even though the changed signal is connected. Clicking the held tile unchecks
            // it, and if the stored value stays the same a signal may not follow; this call checks
            // it again.
            refresh();
        });
        grid->addWidget(t, i / kColumns, i % kColumns);
        // The map gives refresh() and tile() their way from an aura to its button. The buttons
        // themselves belong to the body widget.
        m_tiles.insert(aura, t);
    }
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_remove->setAccessibleName(QStringLiteral("Quitar aura"));
    m_defaultColour->setAccessibleName(QStringLiteral("Color por defecto"));
    m_defaultColour->setToolTip(QStringLiteral("Quita el aura y vuelve al color automático"));
    for (QPushButton *b : {m_remove, m_defaultColour}) {
        QFont f = b->font();
        f.setPointSize(12);
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; "
                                        "padding: 6px; color: %2; }")
                             .arg(rgba(m_text, 0.3), m_text.name()));
        buttons->addWidget(b, 1);
    }
    // Both save and publish like a tile; the second also makes the colour automatic, with a
    // single publish for the two changes.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // Removing is storing the aura named "none", so afterwards the tile with that member name,
        // if there is one, is the highlighted one.
        NickFormat::setAura(m_settings, QStringLiteral("none"), m_publish);
        refresh();
    });
    connect(m_defaultColour, &QPushButton::clicked, this, [this] {
        // The empty function makes this first step store without publishing. The real one goes
        // with the last step, so what is published already has both changes.
        NickFormat::setAura(m_settings, QStringLiteral("none"), [] {});
        // No value stands for the automatic colour.
        NickFormat::setNickColor(m_settings, std::nullopt, m_publish);
        refresh();
    });
    column->addLayout(buttons);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Covers changes that do not come from this panel. After a click refresh() may run twice,
    // which does no harm: it only reads the settings and sets the looks again.
    connect(&m_settings, &NotificationSettingsNotifier::changed, this, &AuraPanel::refresh);
    refresh();
}

// Goes over all tiles, not just the old and new one, so it needs no memory of the last selection
// and gives the same result however often it runs.
void AuraPanel::refresh()
{
    // An unknown name selects nothing (it reads as none, which is not the held name).
    const QString held = m_settings.value().nickAura;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        const bool selected = QString(memberName(it.key())) == held;
        // The aura's own colour is used only for the selected tile: at 0.2 alpha as background and
        // in full for border and text. The others use the panel's surface and text colours.
        const QColor colour = QColor::fromRgba(nickAuraLook(it.key()).colour);
        QToolButton *t = it.value();
        t->setChecked(selected);
        t->setStyleSheet(
            selected ? QStringLiteral("QToolButton { background: %1; border: 2px solid %2; "
                                      "border-radius: 10px; color: %2; font-weight: 700; }")
                           .arg(rgba(colour, 0.2), colour.name())
                     : QStringLiteral("QToolButton { background: %1; border: 1px solid %2; "
                                      "border-radius: 10px; color: %3; font-weight: 400; }")
                           .arg(m_surface.name(), rgba(m_text, 0.2), m_text.name()));
        // The tile's rule is limited to QToolButton and does not reach the label inside, so colour
        // and weight are set again here. The symbol label is left alone.
        if (auto *label = t->findChild<QLabel *>(QStringLiteral("auraLabel"))) {
            label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; background: "
                                                "transparent;")
                                     .arg(selected ? colour.name() : m_text.name(),
                                          selected ? QStringLiteral("700")
                                                   : QStringLiteral("400")));
        }
    }
}
