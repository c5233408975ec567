#include "screens/moderation/operator_menu_sheet.h"

#include "screens/moderation/operator_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

OperatorMenuSheet::OperatorMenuSheet(bool isOperator, const QString &webPanelHost,
                                     const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_sections(operatorMenuSections(webPanelHost))
{
    setObjectName(QStringLiteral("operatorMenuSheet"));
    setWindowTitle(QStringLiteral("Menú IRCop"));
    setAccessibleName(windowTitle());
    setModal(true);
    // A sheet from the bottom: most of the window's height.
    if (QWidget *w = parent ? parent->window() : nullptr)
        resize(std::min(w->width(), 640), std::max(420, int(w->height() * 0.9)));
    else
        resize(560, 640);

    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(QStringLiteral("🛡️"), this);
    QFont big = icon->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    icon->setFont(big);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Menú IRCop"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    titles->addWidget(title);
    m_subtitle =
        new QLabel(isOperator ? QStringLiteral("Comandos de operador IRC (UnrealIRCd)")
                              : QStringLiteral("Comandos de operador IRC (requiere autenticación)"),
                   this);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    if (!isOperator) {
        m_warning = new QLabel(
            QStringLiteral("⚠️  <b>No estás identificado como IRCop</b><br>Usa /oper nick "
                           "contraseña o el menú de perfil para autenticarte"),
            this);
        m_warning->setObjectName(QStringLiteral("operatorWarning"));
        m_warning->setWordWrap(true);
        m_warning->setStyleSheet(QStringLiteral(
            "QLabel { background: #FFF3E0; color: #E65100; border: 1px solid #FB8C00;"
            " border-radius: 8px; padding: 8px; }"));
        column->addWidget(m_warning);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("operatorMenuList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *list = new QVBoxLayout(body);
    list->setSpacing(4);
    for (const OperatorMenuSection &section : std::as_const(m_sections)) {
        auto *heading = new QLabel(section.icon + QStringLiteral("  ") + section.title, body);
        QFont hf = heading->font();
        hf.setBold(true);
        heading->setFont(hf);
        heading->setContentsMargins(0, 10, 0, 2);
        list->addWidget(heading);
        for (const OperatorMenuEntry &e : section.entries) {
            const QColor c = OperatorColours::of(e.colour, colours);
            auto *b = new QPushButton(body);
            b->setObjectName(QStringLiteral("operatorEntry"));
            b->setAccessibleName(e.title);
            b->setAccessibleDescription(e.subtitle);
            b->setToolTip(e.subtitle);
            b->setCursor(Qt::PointingHandCursor);
            auto *row = new QHBoxLayout(b);
            row->setContentsMargins(8, 4, 8, 4);
            auto *swatch = new QLabel(e.title.left(1), b);
            swatch->setFixedSize(30, 30);
            swatch->setAlignment(Qt::AlignCenter);
            swatch->setStyleSheet(
                QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px;"
                               " font-weight: bold; }")
                    .arg(ChatColours::withAlpha(c, 0.2).name(QColor::HexArgb), c.name()));
            row->addWidget(swatch);
            auto *texts = new QLabel(QStringLiteral("<b>%1</b><br><small>%2</small>")
                                         .arg(e.title.toHtmlEscaped(), e.subtitle.toHtmlEscaped()),
                                     b);
            texts->setAttribute(Qt::WA_TransparentForMouseEvents);
            swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(texts, 1);
            b->setMinimumHeight(46);
            b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none;"
                                            " border-radius: 6px; }"
                                            "QPushButton:hover, QPushButton:focus {"
                                            " background: rgba(127,127,127,0.15); }"));
            connect(b, &QPushButton::clicked, this, [this, e] {
                if (e.closesMenu)
                    accept();
                Q_EMIT chosen(e);
            });
            m_entries.append(b);
            list->addWidget(b);
        }
    }
    list->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

QStringList OperatorMenuSheet::sectionTitles() const
{
    QStringList out;
    for (const OperatorMenuSection &s : m_sections)
        out.append(s.title);
    return out;
}

QStringList OperatorMenuSheet::entryTitles() const
{
    QStringList out;
    for (const QPushButton *b : m_entries)
        out.append(b->accessibleName());
    return out;
}

QPushButton *OperatorMenuSheet::entry(const QString &title) const
{
    for (QPushButton *b : m_entries) {
        if (b->accessibleName() == title)
            return b;
    }
    return nullptr;
}

QString OperatorMenuSheet::subtitle() const
{
    return m_subtitle->text();
}
