/*
 * Builds the "Mi perfil" menu: a header with avatar and nick above a scrolling list of rows
 * grouped in sections. The constructor decides from the options which rows exist, and nothing is
 * added later. The sheet carries out no action itself: clicking a row closes it and emits chosen
 * with the row's key, and whoever listens does the work. row and rowTitles read the keys and
 * titles back from the buttons.
 */
#include "own_profile_sheet.h"

#include "ui/avatar_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The key is both the button's object name, which row() searches, and the value sent with chosen,
// so keys must be unique and a renamed key must change at its listeners too. A null disabledWhy
// leaves the row enabled; a text disables it and becomes its tooltip.
struct Row
{
    const char *key;
    const char *icon;
    const char *title;
    const char *subtitle;
    const char *disabledWhy = nullptr; // built elsewhere or not yet
};

} // namespace

OwnProfileSheet::OwnProfileSheet(const Options &o, const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ownProfileSheet"));
    setWindowTitle(QStringLiteral("Mi perfil"));
    setAccessibleName(QStringLiteral("Mi perfil"));
    resize(420, 640);
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setToolTip(QStringLiteral("Cerrar"));
    // Leaves through reject, so no chosen signal is sent.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(close);
    root->addLayout(top);

    // Header: avatar ringed in the nick colour, with a camera badge; nick, "En línea".
    auto *avatar = new AvatarTileWidget(this);
    avatar->setObjectName(QStringLiteral("ownAvatar"));
    avatar->setAccessibleName(QStringLiteral("Avatar de ") + o.nick);
    AvatarTileInputs look;
    look.nick = o.nick;
    look.size = 80;
    look.from = o.nickColour;
    look.to = ChatColours::withAlpha(o.nickColour, 0.7);
    look.border = o.nickColour;
    look.borderWidth = 3;
    avatar->setInputs(look);
    // The size must be fixed before the camera badge is placed, because move() below works from
    // the avatar's current width and height, and no layout has run yet.
    avatar->setFixedSize(avatar->sizeHint());
    auto *camera = new QLabel(QStringLiteral("📷"), avatar);
    camera->setAccessibleName(QStringLiteral("Foto de perfil"));
    camera->setAlignment(Qt::AlignCenter);
    camera->setFixedSize(26, 26);
    camera->setStyleSheet(QStringLiteral("background: white; border-radius: 13px; font-size: 13px;"));
    // Puts the badge in the lower right corner, 2 pixels in from both edges: its left side is at
    // the avatar's width minus 28.
    camera->move(avatar->width() - camera->width() - 2, avatar->height() - camera->height() - 2);
    root->addWidget(avatar, 0, Qt::AlignHCenter);
    auto *nick = new QLabel(o.nick, this);
    // Shows the nick literally, even if it holds characters that look like markup.
    nick->setTextFormat(Qt::PlainText);
    QFont nf = nick->font();
    nf.setBold(true);
    nf.setPointSize(nf.pointSize() + 6);
    nick->setFont(nf);
    root->addWidget(nick, 0, Qt::AlignHCenter);
    auto *online = new QLabel(QStringLiteral("● En línea"), this);
    online->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: 600;"));
    root->addWidget(online, 0, Qt::AlignHCenter);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(QStringLiteral("Opciones de mi perfil"));
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    // The body gets its layout before it is handed over, as QScrollArea requires, and the scroll
    // area owns it from here on, which is why it was created without a parent.
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    auto section = [&](const QString &title) {
        auto *h = new QLabel(title.toUpper(), body);
        QFont f = h->font();
        f.setBold(true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        h->setFont(f);
        // The ARGB form of the name keeps the half transparency; the default form has no alpha and
        // would give the full text colour.
        h->setStyleSheet(QStringLiteral("color: %1;")
                             .arg(ChatColours::withAlpha(colours.text, 0.5).name(QColor::HexArgb)));
        list->addSpacing(8);
        list->addWidget(h);
        // Keeps the title as written; the capitals are for display only.
        m_sections.append(title);
    };
    auto add = [&](const Row &r) {
        const QString title = QString::fromUtf8(r.title);
        const QString subtitle = QString::fromUtf8(r.subtitle);
        auto *b = new QPushButton(QStringLiteral("%1   %2\n       %3   ›")
                                      .arg(QString::fromUtf8(r.icon), title, subtitle),
                                  body);
        b->setObjectName(QString::fromLatin1(r.key));
        // The title alone, without icon, subtitle or arrow. rowTitles returns this name, so
        // changing it changes that result.
        b->setAccessibleName(title);
        b->setAccessibleDescription(subtitle);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        if (r.disabledWhy) {
            b->setEnabled(false);
            b->setToolTip(QString::fromUtf8(r.disabledWhy));
        }
        // The key is copied into the handler because the Row is a temporary that ends with the add
        // call.
        connect(b, &QPushButton::clicked, this, [this, key = QString::fromLatin1(r.key)] {
            // The sheet closes first, so a dialog opened by a listener does not appear on top of
            // it. Deletion on close waits for the event loop, so this still exists when the signal
            // goes out.
            accept();
            Q_EMIT chosen(key);
        });
        m_rows.append(b);
        list->addWidget(b);
    };

    section(QStringLiteral("Perfil"));
    add({"profile", "👤", "Mi ficha pública", "Ver y editar tu perfil y tu ficha"});
    add({"photo", "📷", "Cambiar Foto de Perfil", "Subir una foto para tu perfil"});
    add({"nick", "✏️", "Cambiar Nick", "Cambiar mi nombre de usuario"});
    add({"avatarEditor", "✨", "Configurar Avatar", "Generar avatar SVG animado"});
    add({"removeAvatar", "⊖", "Quitar Avatar", "Volver al avatar por defecto"});
    section(QStringLiteral("Apariencia"));
    add({"theme", "🎨", "Configuración de Tema", "Cambiar tema de la aplicación"});
    add({"roleIcons", "😀", "Configurar Emoticonos", "Personalizar emoticonos de roles"});
    section(QStringLiteral("Herramientas"));
    add({"whois", "ℹ️", "Whois", "Ver información de mi cuenta"});
    add({"clearPrivates", "🧹", "Borrar historial privados",
         "Eliminar mensajes privados guardados"});
    add({"clearFavourites", "⭐", "Limpiar favoritos", "Eliminar todos los canales favoritos"});
    if (o.isStaff) {
        list->addSpacing(8);
        section(QStringLiteral("Staff"));
        add({"adminPanel", "🛡", "Panel de Administración", "KILL, bans, WHOIS"});
        // Being an operator already changes just the subtitle; the row stays clickable.
        add({"operLogin", "🔑", "Autenticarse como IRCop",
             o.isOperator ? "Ya autenticado" : "Autenticar como operador"});
        add({"operMenu", "⚙", "Menú IRCop", "Comandos de operador"});
    }
    // Case is ignored, so "#WereWolf" matches as well. The row has no heading of its own and falls
    // under the last section added.
    if (o.currentChannel.compare(QLatin1String("#werewolf"), Qt::CaseInsensitive) == 0)
        add({"werewolf", "🐾", "Comandos Werewolf", "Menú de juego para #werewolf"});
    // Must come after the last row: it takes up the spare height and keeps the rows together at
    // the top.
    list->addStretch();
}

// Returns null for a key whose row was not built, such as "adminPanel" when isStaff is false, so
// callers must check.
QPushButton *OwnProfileSheet::row(const QString &key) const
{
    for (QPushButton *b : m_rows) {
        if (b->objectName() == key)
            return b;
    }
    return nullptr;
}

QStringList OwnProfileSheet::rowTitles() const
{
    QStringList out;
    for (const QPushButton *b : m_rows)
        out.append(b->accessibleName());
    return out;
}
