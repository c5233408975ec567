/*
 * Shows the rules of a call and the device choices in one scrolling body, and holds back the
 * accept button until that body has been seen to its end. The constructor builds the fixed
 * widgets; rescan() then asks the device source for its list and fillDevices() puts the pickers
 * under m_deviceLayout. Pickers write straight into m_devices.chosen, and the accept handler turns
 * that into m_result. Scrolling, range changes, showing and resizing all lead to checkEnd(), which
 * sets m_reachedEnd once and never clears it.
 */
#include "screens/rooms/pre_join_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One row of a card. An empty text gives a row with its title alone, as in the numbered list of
// consequences.
struct Item
{
    QString icon, title, text;
};

// A size of 0 keeps the inherited one. The font is set only when size or weight is asked for, so a
// plain label goes on following its parent's font.
QLabel *wrapped(const QString &text, QWidget *parent, double points = 0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    // QLabel would otherwise guess the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    l->setTextFormat(Qt::PlainText);
    if (points > 0 || bold) {
        QFont f = l->font();
        // QFont refuses sizes of zero or less, so a call that only wants bold must not pass its 0
        // on.
        if (points > 0)
            f.setPointSizeF(points);
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}

// The frame belongs to parent and every label to the frame, so deleting the parent frees the whole
// card. The row layouts are made without a parent and get their owner when they are added to v.
QFrame *card(const QString &icon, const QString &title, const QList<Item> &items, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("preJoinCard"));
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw a border round each text inside too.
    frame->setStyleSheet(QStringLiteral("QFrame#preJoinCard { border: 1px solid palette(mid);"
                                        " border-radius: 12px; }"));
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(8);
    v->addWidget(wrapped(icon + QStringLiteral("  ") + title, frame, 11, true));
    for (const Item &it : items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *mark = new QLabel(it.icon, frame);
        // One fixed column for the signs, so that the titles of all rows start at the same place
        // whatever the width of the emoji or digit.
        mark->setFixedWidth(22);
        mark->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        row->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(wrapped(it.title, frame, 0, true));
        // An empty label would still take a line of height under the title.
        if (!it.text.isEmpty())
            texts->addWidget(wrapped(it.text, frame));
        // The stretch gives the texts all the width the sign leaves, which is where they wrap.
        row->addLayout(texts, 1);
        v->addLayout(row);
    }
    return frame;
}

} // namespace

// m_deviceBox and m_deviceLayout start null and are filled in with the content, so nothing that
// lists devices may run before that point.
PreJoinDialog::PreJoinDialog(bool audioOnly, QWidget *parent, DeviceSource devices)
    : QDialog(parent)
    , m_audioOnly(audioOnly)
    , m_source(std::move(devices))
    , m_body(new QScrollArea(this))
    , m_deviceBox(nullptr)
    , m_deviceLayout(nullptr)
    , m_hint(new QWidget(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_accept(new QPushButton(QStringLiteral("➜] Aceptar y entrar"), this))
{
    setObjectName(QStringLiteral("preJoinDialog"));
    setWindowTitle(QStringLiteral("Antes de entrar"));
    setAccessibleName(windowTitle());
    // The height starts at its maximum, so the dialog can only be made lower, while the width can
    // still grow from 600 to 640.
    setMaximumSize(640, 680);
    resize(600, 680);
    auto *v = new QVBoxLayout(this);
    // No margin here, so the scroll area and the dividing line reach the edges; header, content
    // and footer each bring their own.
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new QWidget(this);
    auto *hv = new QVBoxLayout(header);
    hv->setContentsMargins(20, 16, 20, 10);
    hv->addWidget(wrapped(QStringLiteral("📹  Antes de entrar"), header, 14, true));
    hv->addWidget(wrapped(QStringLiteral("Lee las normas y prepara tus dispositivos"), header));
    v->addWidget(header);

    auto *content = new QWidget(m_body);
    auto *cv = new QVBoxLayout(content);
    cv->setContentsMargins(20, 8, 20, 16);
    cv->setSpacing(12);
    auto *note = wrapped(QStringLiteral("ℹ️  Las videollamadas son espacios públicos. Entrar "
                                        "implica aceptar estas normas. Tómate un momento para "
                                        "leerlas."),
                         content);
    note->setObjectName(QStringLiteral("preJoinNote"));
    note->setStyleSheet(QStringLiteral("QLabel#preJoinNote { border: 1px solid palette(highlight);"
                                       " border-radius: 14px; padding: 14px; }"));
    cv->addWidget(note);
    cv->addWidget(card(QStringLiteral("✅"), QStringLiteral("Reglas esenciales"),
                       {{QStringLiteral("🤝"), QStringLiteral("Respeto ante todo"),
                         QStringLiteral("Trata a los demás como quieres que te traten.")},
                        {QStringLiteral("👀"), QStringLiteral("Vas a estar en pantalla"),
                         QStringLiteral("Es un espacio público: compórtate como si estuvieras "
                                        "en la calle.")},
                        {QStringLiteral("🔇"), QStringLiteral("Modera tu sonido"),
                         QStringLiteral("Silencia tu micrófono cuando no hables.")},
                        {QStringLiteral("🎛"), QStringLiteral("Revisa tus dispositivos"),
                         QStringLiteral("Elige tu micrófono y cámara aquí abajo antes de "
                                        "entrar.")}},
                       content));
    cv->addWidget(card(QStringLiteral("🚫"), QStringLiteral("No está permitido"),
                       {{QStringLiteral("🔞"), QStringLiteral("Contenido sexual o desnudos"),
                         QStringLiteral("Nada de contenido inapropiado.")},
                        {QStringLiteral("🛑"), QStringLiteral("Acoso o abuso"),
                         QStringLiteral("No toleramos intimidación ni amenazas.")},
                        {QStringLiteral("⚔"), QStringLiteral("Violencia o armas"),
                         QStringLiteral("Nada de actos violentos.")},
                        {QStringLiteral("📣"), QStringLiteral("Spam o publicidad"),
                         QStringLiteral("Sin promociones no autorizadas.")},
                        {QStringLiteral("🎭"), QStringLiteral("Suplantación"),
                         QStringLiteral("No te hagas pasar por otras personas.")}},
                       content));
    cv->addWidget(card(QStringLiteral("⚠️"), QStringLiteral("Si incumples las normas"),
                       {{QStringLiteral("1"), QStringLiteral("Expulsión inmediata de la "
                                                             "videollamada"), {}},
                        {QStringLiteral("2"), QStringLiteral("Suspensión temporal o permanente "
                                                             "del servicio"), {}},
                        {QStringLiteral("3"), QStringLiteral("Bloqueo permanente de tu cuenta"),
                         {}},
                        {QStringLiteral("4"), QStringLiteral("Reporte a las autoridades en casos "
                                                             "graves"), {}}},
                       content));
    cv->addWidget(card(QStringLiteral("🛡"), QStringLiteral("Moderación"),
                       {{QStringLiteral("👁"), QStringLiteral("Monitoreo"),
                         QStringLiteral("Los moderadores pueden supervisar las llamadas.")},
                        {QStringLiteral("🚩"), QStringLiteral("Reportes"),
                         QStringLiteral("Cualquier usuario puede reportar conductas "
                                        "inapropiadas.")},
                        {QStringLiteral("3️⃣"), QStringLiteral("3 reportes"),
                         QStringLiteral("Tres reportes suponen expulsión inmediata.")},
                        {QStringLiteral("🔐"), QStringLiteral("Privacidad"),
                         QStringLiteral("Las llamadas están cifradas de extremo a extremo.")}},
                       content));

    // Same name and style as the frames from card(), so it looks like one more card. It is built
    // by hand because its lower part changes with each scan.
    m_deviceBox = new QFrame(content);
    m_deviceBox->setObjectName(QStringLiteral("preJoinCard"));
    m_deviceBox->setStyleSheet(QStringLiteral("QFrame#preJoinCard { border: 1px solid "
                                              "palette(mid); border-radius: 12px; }"));
    auto *dv = new QVBoxLayout(m_deviceBox);
    dv->setContentsMargins(14, 12, 14, 12);
    dv->addWidget(wrapped(audioOnly ? QStringLiteral("🎙  Tu micrófono y altavoz")
                                    : QStringLiteral("📷  Tu cámara y tu micrófono"),
                          m_deviceBox, 11, true));
    dv->addWidget(wrapped(QStringLiteral("Configura tus dispositivos. Solo te lo preguntamos una "
                                         "vez: la próxima vez entrarás directamente."),
                          m_deviceBox));
    // A layout of its own inside dv: fillDevices() works on this one only, and the heading and
    // explanation above it stay as they are.
    m_deviceLayout = new QVBoxLayout;
    dv->addLayout(m_deviceLayout);
    cv->addWidget(m_deviceBox);
    cv->addWidget(wrapped(QStringLiteral("Al pulsar «Aceptar y entrar» confirmas que has leído y "
                                         "entiendes estas normas, y que aceptas ser monitoreado "
                                         "y moderado por la comunidad."),
                          content, 0, false));
    // The scroll area takes ownership of content here. The layout is already complete, as
    // setWidget() expects.
    m_body->setWidget(content);
    // Makes the content follow the width of the view, so the texts wrap instead of scrolling
    // sideways. checkEnd() counts on this when it asks for the height at the view's width.
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setAccessibleName(QStringLiteral("Normas de las videollamadas"));
    // Only the body stretches; header and footer keep their height and stay in sight while the
    // rules scroll.
    v->addWidget(m_body, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,51);"));
    v->addWidget(line);
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(20, 12, 20, 16);
    footer->setSpacing(10);
    auto *hl = new QHBoxLayout(m_hint);
    hl->setContentsMargins(12, 6, 12, 6);
    auto *hintText = new QLabel(QStringLiteral("⬇  Desplázate hasta el final para continuar"),
                                m_hint);
    QFont hf = hintText->font();
    hf.setPointSizeF(12);
    hintText->setFont(hf);
    hintText->setStyleSheet(QStringLiteral("color: #E65100; background: transparent;"));
    hl->addWidget(hintText);
    m_hint->setObjectName(QStringLiteral("preJoinHint"));
    m_hint->setAttribute(Qt::WA_StyledBackground);
    m_hint->setStyleSheet(QStringLiteral("QWidget#preJoinHint { background: rgba(255,152,0,31);"
                                         " border-radius: 20px; }"));
    m_hint->setAccessibleName(hintText->text());
    footer->addWidget(m_hint, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    m_cancel->setFlat(true);
    // Buttons in a dialog are auto-default, so without this Enter could trigger Cancelar.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_accept->setAccessibleName(QStringLiteral("Aceptar y entrar"));
    m_accept->setToolTip(QStringLiteral("Desplázate hasta el final de las normas para continuar"));
    // Matches m_reachedEnd, which starts false. checkEnd() is the one place that enables the
    // button.
    m_accept->setEnabled(false);
    m_accept->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; padding: 8px 16px;"
                                           " background: palette(highlight);"
                                           " color: palette(highlighted-text); }"
                                           "QPushButton:disabled { background: palette(mid); }"));
    buttons->addWidget(m_accept);
    footer->addLayout(buttons);
    v->addLayout(footer);

    // Escape reaches reject() without passing here. In a dialog not yet accepted m_result is still
    // default-built then, so both ways out give the same result.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_result = PreJoinResult{};
        reject();
    });
    connect(m_accept, &QPushButton::clicked, this, [this] {
        // Repeats the rule that the disabled button already shows, so accepting depends on
        // m_reachedEnd itself and not on the state of a widget.
        if (!m_reachedEnd)
            return;
        // Filled before accept(), because accept() emits its signals at once and a slot may read
        // result() right then.
        m_result = PreJoin::accepted(m_devices.chosen, m_audioOnly);
        accept();
    });
    // valueChanged covers scrolling. rangeChanged covers a body or view that changes size, where
    // the end can come into sight without the value moving.
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreJoinDialog::checkEnd);
    connect(m_body->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PreJoinDialog::checkEnd);
    // Comes last because it needs m_deviceLayout and m_deviceBox.
    rescan();
}

// The earlier choices go into sortDevices() with the new list. m_devices is assigned in place, so
// the pointers that pickers hold into m_devices.chosen stay valid. The test on m_source is needed
// since calling an empty std::function throws.
void PreJoinDialog::rescan()
{
    // The listing is immediate here, so "Buscando tus dispositivos…" never has to show.
    m_devices = PreJoin::sortDevices(m_source ? m_source() : QList<MediaDevice>{},
                                     m_devices.chosen);
    fillDevices();
}

// Adds a title and either a combo box or a note that nothing was found; the note case returns
// null. The box keeps the pointer chosen for its later changes, so it must point to something that
// outlives the box, here a field of m_devices.
QComboBox *PreJoinDialog::picker(const QString &title, const QList<MediaDevice> &list,
                                 std::optional<QString> *chosen)
{
    m_deviceLayout->addWidget(wrapped(title, m_deviceBox, 0, true));
    if (list.isEmpty()) {
        auto *none = wrapped(QStringLiteral("No se encontraron dispositivos"), m_deviceBox);
        none->setStyleSheet(QStringLiteral("border: 1px dashed palette(mid); border-radius: 8px;"
                                           " padding: 8px;"));
        m_deviceLayout->addWidget(none);
        return nullptr;
    }
    auto *box = new QComboBox(m_deviceBox);
    box->setAccessibleName(title);
    // The label is for reading, the id is the item's data. Lookups and choices use the id, so two
    // devices with the same label stay apart.
    for (const MediaDevice &d : list)
        box->addItem(d.label, d.id);
    // findData() gives -1 for an id that is not in the list, and the box then shows no selection.
    if (*chosen)
        box->setCurrentIndex(box->findData(**chosen));
    // Connected after filling and presetting, so neither of these steps counts as a choice; only
    // later changes write through chosen. The box is captured bare because it is the sender and so
    // exists whenever this runs.
    connect(box, &QComboBox::currentIndexChanged, this,
            [box, chosen](int) { *chosen = box->currentData().toString(); });
    m_deviceLayout->addWidget(box);
    return box;
}

void PreJoinDialog::fillDevices()
{
    while (QLayoutItem *item = m_deviceLayout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    picker(QStringLiteral("🎙  Micrófono"), m_devices.microphones, &m_devices.chosen.microphone);
    // An audio-only call gets no camera picker, so chosen.camera stays as sortDevices() left it.
    // The accept handler passes m_audioOnly on along with the choices.
    if (!m_audioOnly)
        picker(QStringLiteral("📷  Cámara"), m_devices.cameras, &m_devices.chosen.camera);
    picker(QStringLiteral("🔈  Altavoz"), m_devices.speakers, &m_devices.chosen.speaker);
    auto *row = new QHBoxLayout;
    row->addWidget(wrapped(QStringLiteral("Solo se pregunta una vez"), m_deviceBox), 1);
    auto *again = new QPushButton(QStringLiteral("Volver a escanear"), m_deviceBox);
    again->setAutoDefault(false);
    again->setAccessibleName(again->text());
    // Queued, so that rescan() runs from the event loop once the button has finished handling its
    // click, not in the middle of it.
    connect(again, &QPushButton::clicked, this, &PreJoinDialog::rescan, Qt::QueuedConnection);
    row->addWidget(again);
    m_deviceLayout->addLayout(row);
    // Comes on top of the note each picker shows for its own empty list. A single device of one
    // kind is enough to leave it out.
    if (m_devices.microphones.isEmpty() && m_devices.cameras.isEmpty() &&
        m_devices.speakers.isEmpty())
        m_deviceLayout->addWidget(wrapped(QStringLiteral("No se encontraron dispositivos. Puedes "
                                                         "seguir y usar los predeterminados del "
                                                         "navegador."),
                                          m_deviceBox));
}

// A one-way switch: once the end has been seen, a later scan or resize that makes the body longer
// does not lock the button again.
void PreJoinDialog::checkEnd()
{
    // Before the dialog is on screen its sizes say nothing about what the user has seen, and a
    // short provisional height could pass for the end.
    if (m_reachedEnd || !isVisible())
        return;
    const QWidget *content = m_body->widget();
    const QWidget *view = m_body->viewport();
    // Until the rules are laid out at the view's width their height says nothing.
    const int need = content->hasHeightForWidth() ? content->heightForWidth(view->width())
                                                  : content->minimumSizeHint().height();
    // If the texts need 1500 px at this width and the content is still 480 px high, the check
    // gives up; the range change that follows the real layout calls it again.
    if (view->height() <= 0 || content->height() < need)
        return;
    // Content of 1500 px in a view of 500 px hides 1000, so the scroll value is compared with
    // 1000. A view taller than the content would give a negative number, which the clamp turns
    // into 0.
    const int hidden = content->height() - view->height(); // what scrolling can reveal
    if (!PreJoin::atEnd(m_body->verticalScrollBar()->value(), std::max(0, hidden)))
        return;
    m_reachedEnd = true;
    m_hint->hide();
    m_accept->setEnabled(true);
    // The tooltip asked the user to scroll, which no longer applies.
    m_accept->setToolTip(QString());
}

// Checks made before showing returned at isVisible(), and a body that needs no scrolling may send
// no further signal, so the end is looked for once more here. The queued call is dropped if the
// dialog is destroyed first.
void PreJoinDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the layouts have settled.
    QMetaObject::invokeMethod(this, &PreJoinDialog::checkEnd, Qt::QueuedConnection);
}

// A larger window can bring the end into view without any scrolling.
void PreJoinDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    checkEnd();
}
