#include "screens/people/robots_screen.h"

#include "screens/people/custom_icon_picker.h"
#include "state/people/robot_list_notifier.h"
#include "state/people/role_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "robot.parlanet.es" → "Robot.Parlanet.Es", as the network writes its names.
QString capitalInitials(const QString &host)
{
    QStringList labels = host.trimmed().toLower().split(u'.');
    for (QString &l : labels) {
        if (!l.isEmpty())
            l[0] = l.at(0).toUpper();
    }
    return labels.join(u'.');
}

QLabel *iconCircle(const QString &icon, int size, QWidget *parent)
{
    auto *l = new QLabel(icon, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(size, size);
    l->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                    "stop:0 #FFD700, stop:1 #FFA500); border-radius: %1px; "
                                    "font-size: %2px;")
                         .arg(size / 2)
                         .arg(size / 2));
    return l;
}

QString quotedNick(const QString &nick)
{
    return u'"' + nick + u'"';
}

} // namespace

RobotEditDialog::RobotEditDialog(const std::optional<RobotEntry> &entry,
                                 const QString &robotHostLabel, QWidget *parent)
    : QDialog(parent)
    , m_nick(new QLineEdit(this))
    , m_host(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("Guardar"), this))
    , m_icon(entry ? entry->icon : QStringLiteral("🤖"))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title =
        entry ? QStringLiteral("Editar Robot: ") + entry->nick : QStringLiteral("Añadir Robot");
    setWindowTitle(title);
    setObjectName(entry ? QStringLiteral("editRobotDialog") : QStringLiteral("addRobotDialog"));
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    heading->setFont(hf);
    v->addWidget(heading);

    v->addWidget(new QLabel(QStringLiteral("Nick del robot"), this));
    m_nick->setAccessibleName(QStringLiteral("Nick del robot"));
    v->addWidget(m_nick);
    v->addWidget(new QLabel(QStringLiteral("Host/IP (opcional)"), this));
    m_host->setAccessibleName(QStringLiteral("Host/IP (opcional)"));
    v->addWidget(m_host);
    auto *explain = new QLabel(
        QStringLiteral("Si se especifica, solo se detectará si el host contiene este texto"), this);
    explain->setWordWrap(true);
    QFont ef = explain->font();
    ef.setPointSize(ef.pointSize() - 1);
    explain->setFont(ef);
    v->addWidget(explain);
    if (entry) {
        m_nick->setText(entry->nick);
        m_host->setText(entry->host.value_or(QString()));
    } else {
        m_nick->setPlaceholderText(QStringLiteral("Ej: RadioBot"));
        m_host->setPlaceholderText(QStringLiteral("Ej: ") + robotHostLabel);
    }

    auto *iconLabel = new QLabel(QStringLiteral("Icono:"), this);
    QFont bf = iconLabel->font();
    bf.setBold(true);
    iconLabel->setFont(bf);
    v->addWidget(iconLabel);
    auto *iconRow = new QHBoxLayout;
    iconRow->addWidget(iconCircle(m_icon, 80, this));
    auto *pick = new QPushButton(QStringLiteral("Seleccionar icono"), this);
    m_pick = pick;
    pick->setFlat(true);
    pick->setAccessibleName(QStringLiteral("Seleccionar icono"));
    // Shown once the screen hands the dialog the per-nick icon picker.
    pick->hide();
    iconRow->addWidget(pick);
    iconRow->addStretch(1);
    v->addLayout(iconRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save->setAccessibleName(QStringLiteral("Guardar"));
    m_save->setDefault(true);
    buttons->addWidget(m_save);
    v->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString nick = m_nick->text().trimmed();
        if (nick.isEmpty())
            return;
        RobotEntry e;
        e.nick = nick;
        e.icon = m_icon;
        const QString host = m_host->text().trimmed();
        if (!host.isEmpty())
            e.host = host;
        Q_EMIT saved(e);
        accept();
    });
    m_nick->setFocus();
    resize(400, sizeHint().height());
}

RobotsScreen::RobotsScreen(RobotListNotifier &robots, const QString &robotHost, QWidget *parent)
    : QDialog(parent)
    , m_robots(robots)
    , m_hostLabel(capitalInitials(robotHost))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new QWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_notice(new QLabel(this))
    , m_noticeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("robotsScreen"));
    setWindowTitle(QStringLiteral("Gestión de Robots"));
    setAccessibleName(QStringLiteral("Gestión de Robots"));
    resize(560, 680);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("robotsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#robotsBar { background: palette(highlight); } "
                                      "#robotsBar QLabel { color: white; }"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(16, 12, 8, 12);
    auto *title = new QLabel(QStringLiteral("Gestión de Robots"), bar);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    title->setFont(tf);
    bl->addWidget(title);
    bl->addStretch(1);
    auto *add = new QPushButton(QStringLiteral("+"), bar);
    add->setObjectName(QStringLiteral("addRobotButton"));
    add->setToolTip(QStringLiteral("Añadir robot"));
    add->setAccessibleName(QStringLiteral("Añadir robot"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: white; color: palette(highlight); "
                                      "border-radius: 16px; min-width: 32px; min-height: 32px; "
                                      "font-size: 18px; font-weight: bold; }"));
    connect(add, &QPushButton::clicked, this, [this] { showAddDialog(); });
    bl->addWidget(add);
    root->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 8);
    body->setSpacing(12);
    auto *info = new QWidget(this);
    info->setObjectName(QStringLiteral("robotsInfo"));
    info->setAttribute(Qt::WA_StyledBackground);
    QColor tint = palette().color(QPalette::Highlight);
    info->setStyleSheet(QStringLiteral("#robotsInfo { background: rgba(%1,%2,%3,0.10); "
                                       "border-radius: 8px; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue()));
    auto *il = new QVBoxLayout(info);
    il->setContentsMargins(16, 16, 16, 16);
    auto *headRow = new QHBoxLayout;
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
    headRow->addWidget(infoIcon);
    auto *infoHead = new QLabel(QStringLiteral("Robots por defecto"), info);
    QFont ihf = infoHead->font();
    ihf.setBold(true);
    ihf.setPixelSize(16);
    infoHead->setFont(ihf);
    headRow->addWidget(infoHead, 1);
    il->addLayout(headRow);
    auto *infoText = new QLabel(
        QStringLiteral("Los usuarios con \"%1\" en su IP/host se detectan automáticamente como "
                       "robots. Puedes añadirlos aquí para asignarles un icono personalizado.")
            .arg(m_hostLabel),
        info);
    infoText->setWordWrap(true);
    il->addWidget(infoText);
    body->addWidget(info);

    auto *el = new QVBoxLayout(m_empty);
    el->addStretch(1);
    for (const auto &[text, px] : {std::pair{QStringLiteral("🤖"), 64},
                                   std::pair{QStringLiteral("No hay robots configurados"), 18},
                                   std::pair{QStringLiteral("Añade robots para asignarles iconos "
                                                            "personalizados"),
                                             14}}) {
        auto *l = new QLabel(text, m_empty);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPixelSize(px);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: palette(mid);"));
        el->addWidget(l);
    }
    el->addStretch(1);
    body->addWidget(m_empty, 1);

    auto *scroll = static_cast<QScrollArea *>(m_scroll);
    scroll->setObjectName(QStringLiteral("robotList"));
    scroll->setAccessibleName(QStringLiteral("Robots"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    body->addWidget(m_scroll, 1);

    m_notice->setObjectName(QStringLiteral("robotsNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->hide();
    body->addWidget(m_notice);
    root->addLayout(body, 1);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);

    connect(&m_robots, &StateNotifier::changed, this, &RobotsScreen::rebuild);
    rebuild();
}

QString RobotsScreen::noticeText() const
{
    return m_noticeTimer->isActive() ? m_notice->text() : QString();
}

void RobotsScreen::showNotice(const QString &text, const QColor &colour)
{
    m_notice->setText(text);
    m_notice->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; "
                                           "padding: 8px;")
                                .arg(colour.name()));
    m_notice->show();
    m_noticeTimer->start(4000);
}

void RobotsScreen::rebuild()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_shown.clear();
    QPointer<RobotsScreen> self(this);
    for (const RobotEntry &e : m_robots.value()) {
        m_shown.append(e.nick);
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("robotRow"));
        row->setMinimumHeight(62);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 4, 6);
        h->setSpacing(12);
        h->addWidget(iconCircle(e.icon, 40, row));
        auto *text = new QVBoxLayout;
        auto *nick = new QLabel(row);
        nick->setTextFormat(Qt::PlainText);
        nick->setText(e.nick);
        QFont nf = nick->font();
        nf.setBold(true);
        nick->setFont(nf);
        text->addWidget(nick);
        // Recognised by its host, or (without one) by its nick.
        auto *host = new QLabel(row);
        host->setObjectName(QStringLiteral("robotDetection"));
        host->setTextFormat(Qt::PlainText);
        host->setText(e.host ? QStringLiteral("Host: ") + *e.host
                             : QStringLiteral("Detección por nick"));
        text->addWidget(host);
        h->addLayout(text, 1);
        auto *edit = new QToolButton(row);
        edit->setText(QStringLiteral("✏️"));
        edit->setAutoRaise(true);
        edit->setToolTip(QStringLiteral("Editar"));
        edit->setAccessibleName(QStringLiteral("Editar ") + e.nick);
        connect(edit, &QToolButton::clicked, this, [self, e] {
            if (self)
                self->showEditDialog(e);
        });
        h->addWidget(edit);
        auto *del = new QToolButton(row);
        del->setText(QStringLiteral("🗑"));
        del->setAutoRaise(true);
        del->setToolTip(QStringLiteral("Eliminar"));
        del->setAccessibleName(QStringLiteral("Eliminar ") + e.nick);
        connect(del, &QToolButton::clicked, this, [self, e] {
            if (self)
                self->confirmDelete(e);
        });
        h->addWidget(del);
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
    const bool empty = m_robots.value().isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}

void RobotEditDialog::enableIconPicker()
{
    m_pick->show();
    m_pick->setToolTip(QStringLiteral("Elegir el icono personalizado de este nick"));
    connect(m_pick, &QPushButton::clicked, this, [this] {
        if (m_nick->text().trimmed().isEmpty())
            return;
        Q_EMIT iconPickerRequested(m_nick->text().trimmed());
    });
}

void RobotsScreen::offerIconPicker(RobotEditDialog *dialog)
{
    if (!m_customIcons)
        return;
    dialog->enableIconPicker();
    connect(dialog, &RobotEditDialog::iconPickerRequested, this, [this, dialog](const QString &nick) {
        ChatColours colours;
        colours.primary = QColor(0xFF7C4DFF);
        colours.secondary = QColor(0xFF448AFF);
        colours.surface = palette().color(QPalette::Base);
        colours.text = palette().color(QPalette::Text);
        auto *picker = new CustomIconPicker(nick, *m_customIcons, colours, dialog);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        connect(picker, &CustomIconPicker::notice, this,
                [this](const QString &text) { showNotice(text, QColor(0xFF7C4DFF)); });
        picker->open();
    });
}

RobotEditDialog *RobotsScreen::showAddDialog()
{
    auto *d = new RobotEditDialog(std::nullopt, m_hostLabel, this);
    offerIconPicker(d);
    connect(d, &RobotEditDialog::saved, this, [this](const RobotEntry &e) {
        m_robots.addOrReplace(e);
        showNotice(QStringLiteral("Robot ") + quotedNick(e.nick) + QStringLiteral(" añadido"),
                   QColor(0xFF4CAF50));
    });
    d->open();
    return d;
}

RobotEditDialog *RobotsScreen::showEditDialog(const RobotEntry &entry)
{
    auto *d = new RobotEditDialog(entry, m_hostLabel, this);
    offerIconPicker(d);
    const QString previous = entry.nick;
    connect(d, &RobotEditDialog::saved, this, [this, previous](const RobotEntry &e) {
        m_robots.updateRobot(previous, e);
        showNotice(QStringLiteral("Robot ") + quotedNick(e.nick) + QStringLiteral(" actualizado"),
                   QColor(0xFF4CAF50));
    });
    d->open();
    return d;
}

void RobotsScreen::confirmDelete(const RobotEntry &entry)
{
    auto *box =
        new QMessageBox(QMessageBox::Question, QStringLiteral("Eliminar Robot"),
                        QStringLiteral("¿Eliminar el robot ") + quotedNick(entry.nick) + u'?',
                        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteRobotDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    QPushButton *yes = box->addButton(QStringLiteral("Eliminar"), QMessageBox::DestructiveRole);
    yes->setStyleSheet(QStringLiteral("color: #F44336;"));
    QPointer<RobotsScreen> self(this);
    const QString nick = entry.nick;
    connect(box, &QMessageBox::buttonClicked, this, [self, yes, nick](QAbstractButton *b) {
        if (b == yes && self && self->isVisible())
            self->removeConfirmed(nick);
    });
    box->open();
}

void RobotsScreen::removeConfirmed(const QString &nick)
{
    m_robots.removeRobot(nick);
    showNotice(QStringLiteral("Robot ") + quotedNick(nick) + QStringLiteral(" eliminado"),
               QColor(0xFFFF9800));
}
