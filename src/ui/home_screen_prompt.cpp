/*
 * Builds a one-row banner whose two buttons call the functions handed in by the host. Pressing a
 * button does not hide the banner; that is left to those functions. Colours live in one style
 * sheet that setTheme() rewrites whole, so it can be called again at each theme change.
 */
#include "ui/home_screen_prompt.h"

#include "ui/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

HomeScreenPrompt::HomeScreenPrompt(std::function<void()> onAdd, std::function<void()> onDismiss,
                                   QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(QStringLiteral("📲"), this))
    , m_text(new QLabel(
          QStringLiteral("Añade Parlanet a la pantalla de inicio para usarlo como app"), this))
    , m_add(new QPushButton(QStringLiteral("Añadir"), this))
    , m_dismiss(new QPushButton(QStringLiteral("Ahora no"), this))
{
    // The style sheet in setTheme() selects the banner by this name; change both together.
    setObjectName(QStringLiteral("homeScreenPrompt"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(QStringLiteral("Añadir a la pantalla de inicio"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    m_icon->setAccessibleName(QStringLiteral("Pantalla de inicio"));
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    QFont f = m_text->font();
    f.setPointSizeF(14);
    m_text->setFont(f);
    m_text->setWordWrap(true);
    // The text alone stretches, so it wraps in a narrow banner while the icon and buttons keep
    // their width.
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    for (QPushButton *b : {m_add, m_dismiss}) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setAccessibleName(b->text());
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    // Either function may be empty; the button then does nothing.
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    connect(m_dismiss, &QPushButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    // The card's elevation.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 66));
    setGraphicsEffect(shadow);
    // Gives the banner default colours until the host passes its theme.
    setTheme(ColorTheme());
}

void HomeScreenPrompt::setTheme(const ColorTheme &theme)
{
    const QColor background = UiTheme::color(theme.surface);
    const QColor ink = UiTheme::readableOn(UiTheme::color(theme.textPrimary), background);
    // Text buttons: no frame; a disabled one is dimmed, the focused one underlined.
    QColor dim = ink;
    dim.setAlphaF(0.45);
    // The dimmed colour is written with its alpha, which a plain name() would drop: white ink
    // becomes #73ffffff. The rules reach the child labels and buttons too.
    setStyleSheet(
        QStringLiteral("#homeScreenPrompt { background: %1; border-radius: 12px; }"
                       "QLabel, QPushButton { color: %2; background: transparent; }"
                       "QPushButton { font-weight: bold; padding: 6px 10px; border: none; }"
                       "QPushButton:disabled { color: %3; }"
                       "QPushButton:focus { text-decoration: underline; }")
            .arg(background.name(), ink.name(), dim.name(QColor::HexArgb)));
}

QString HomeScreenPrompt::text() const
{
    return m_text->text();
}
