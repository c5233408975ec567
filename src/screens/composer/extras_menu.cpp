/*
 * A button whose popup menu offers the message extras and reports the chosen one by a text id.
 * entries() pairs each id with its label, and rebuild() turns the pairs into menu actions that
 * emit selected() with the id. The menu is filled again each time it is about to show, so the
 * scheduled count is asked for at that moment.
 */
#include "screens/composer/extras_menu.h"

#include "screens/composer/composer_icons.h"
#include "ui/theme.h"

#include <QMenu>

ExtrasMenu::ExtrasMenu(std::function<int()> count, QWidget *parent)
    : QToolButton(parent)
    , m_count(std::move(count))
{
    setToolTip(QStringLiteral("Adjuntar imagen"));
    setAccessibleName(QStringLiteral("Adjuntar imagen"));
    setAutoRaise(true);
    setIconSize(QSize(22, 22));
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    menu->setAccessibleName(QStringLiteral("Más opciones del mensaje"));
    // Entries as tall as a finger's tap, the icons kept off the border as the texts are.
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 18px 0 8px; }"
                                       "QMenu::icon { padding-left: 14px; }"));
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &ExtrasMenu::rebuild);
    // Needs setMenu() first, because rebuild() reaches the menu through menu().
    rebuild();
}

void ExtrasMenu::setTheme(const ColorTheme &theme)
{
    // Drawn like the microphone beside it: a style's file icon would load every image plugin.
    setIcon(ComposerIcons::icon(ComposerIcons::Glyph::pageSearch,
                                UiTheme::color(theme.textSecondary), 22));
}

QList<std::pair<QString, QString>> ExtrasMenu::entries() const
{
    // Without a count function the number is taken as 0.
    const int n = m_count ? m_count() : 0;
    return {{QStringLiteral("pick"), QStringLiteral("Seleccionar imagen o video")},
            {QStringLiteral("chat_style"), QStringLiteral("Estilo de chat")},
            {QStringLiteral("schedule"), QStringLiteral("Programar mensaje")},
            {QStringLiteral("view_scheduled"),
             QStringLiteral("Ver mensajes programados") +
                 (n > 0 ? QStringLiteral("  (%1)").arg(n) : QString())}};
}

void ExtrasMenu::rebuild()
{
    QMenu *m = menu();
    m->clear();
    using ComposerIcons::Glyph;
    // The entries' icons take the menu's own text colour, not the theme given to setTheme().
    const QColor ink = m->palette().color(QPalette::Text);
    auto glyphOf = [](const QString &value) {
        if (value == u"pick")
            return Glyph::picture;
        if (value == u"chat_style")
            return Glyph::palette;
        if (value == u"schedule")
            return Glyph::clock;
        // What is left is "view_scheduled"; a new id without its own case would get this icon too.
        return Glyph::clockList;
    };
    for (const auto &[value, label] : entries()) {
        QAction *a = m->addAction(ComposerIcons::icon(glyphOf(value), ink, 20), label);
        // A plain copy for the lambda to own, since the pair it comes from is gone once the loop
        // ends.
        const QString v = value;
        connect(a, &QAction::triggered, this, [this, v] { Q_EMIT selected(v); });
    }
}
