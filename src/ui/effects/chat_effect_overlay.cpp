/*
 * Shows one chat effect over the whole of a screen widget, with a second widget for a short
 * particle burst. show() removes the overlay already up, makes a new one and starts its
 * EffectRunner; each animation tick asks for a repaint, and paintEvent works the picture out
 * afresh from the runner's current values, so no drawing state is kept between frames. The overlay
 * deletes itself when the runner finishes or on a click. The burst runs on its own clock and is
 * tied to the screen, not to the overlay.
 */
#include "ui/effects/chat_effect_overlay.h"

#include "ui/motion.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <numbers>

namespace {

const char *kOverlayName = "chatEffectOverlay";

EffectRunner::Kind kindOf(const ChatEffect &e)
{
    if (e.key == u"poke")
        return EffectRunner::Kind::buzz;
    if (e.key == u"kiss")
        return EffectRunner::Kind::kiss;
    return EffectRunner::Kind::custom;
}

} // namespace

ChatEffectOverlay *ChatEffectOverlay::current(QWidget *screen)
{
    return screen ? screen->findChild<ChatEffectOverlay *>(QLatin1String(kOverlayName),
                                                           Qt::FindDirectChildrenOnly)
                  : nullptr;
}

ChatEffectOverlay *ChatEffectOverlay::show(QWidget *screen, const ChatEffect &effect,
                                           const QString &sender)
{
    if (!screen)
        return nullptr;
    // At most one at a time.
    if (ChatEffectOverlay *old = current(screen)) {
        // deleteLater() acts when control is back in the event loop, so the old overlay is still a
        // child of the screen here. Hiding it takes it off the screen now, and clearing its name
        // keeps current() from finding it in place of the new one.
        old->hide();
        old->deleteLater();
        old->setObjectName(QString());
    }
    auto *overlay = new ChatEffectOverlay(screen, effect, sender);
    // The static show() hides the inherited one, hence the qualified call.
    overlay->QWidget::show();
    overlay->raise();
    overlay->m_runner->start();
    // The burst is raised after the overlay and so lies above it. It lasts 4 s while a custom
    // sequence takes about 1.9 s (500 + 800 + 600), so it plays on after the overlay has gone. The
    // check for an empty list must come before first().
    if (overlay->m_runner->kind() == EffectRunner::Kind::custom && !UiMotion::animationsOff() &&
        !effect.particles.isEmpty())
        ParticleBurst::start(screen, effect.particles.first());
    return overlay;
}

ChatEffectOverlay::ChatEffectOverlay(QWidget *screen, const ChatEffect &effect,
                                     const QString &sender)
    : QWidget(screen)
    , m_effect(effect)
    , m_line(ChatEffects::line(sender, effect))
    , m_runner(new EffectRunner(kindOf(effect), effect.shake, this))
{
    setObjectName(QLatin1String(kOverlayName));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(m_line);
    setToolTip(QStringLiteral("Haz clic para cerrar"));
    setGeometry(screen->rect());
    // Watches the parent for resizes, as a child widget does not follow its parent's size without
    // a layout.
    screen->installEventFilter(this);
    auto *random = QRandomGenerator::global();
    // Fractions of the widget's size, chosen once: the particles keep their places from frame to
    // frame and spread out again after a resize.
    for (int i = 0; i < 10; ++i)
        m_scatter.append(QPointF(random->generateDouble(), random->generateDouble()));
    for (const QString &name : m_runner->animationNames())
        connect(m_runner->animation(name), &QVariantAnimation::valueChanged, this,
                qOverload<>(&QWidget::update));
    connect(m_runner, &EffectRunner::finished, this, &QObject::deleteLater);
}

double ChatEffectOverlay::value(const QString &animation) const
{
    const QVariantAnimation *a = m_runner->animation(animation);
    if (!a)
        return 0;
    // With motion off the emoji stands at full size without sway, glow or rise. "exit" stays 0
    // too, so the overlay is fully visible until the runner finishes and it is deleted.
    if (UiMotion::animationsOff())
        return animation == u"entry" ? 1.0 : 0.0;
    return a->currentValue().toDouble();
}

void ChatEffectOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double entry = value(QStringLiteral("entry"));
    const double fadeOut = 1.0 - value(QStringLiteral("exit"));
    const double opacity = std::clamp(entry, 0.0, 1.0) * fadeOut;
    p.setOpacity(opacity);
    QColor dim(0, 0, 0, 110);
    p.fillRect(rect(), dim);

    // The buzz and the shaking effects sway side to side, calming down.
    double dx = 0;
    const double shake = value(QStringLiteral("shake"));
    // Five full swings with a shrinking reach: at shake 0.05 the sine is 1 and the offset 18 *
    // 0.95 = 17.1 px, while near the end it is close to 0.
    if (shake > 0 && shake < 1)
        dx = std::sin(shake * std::numbers::pi * 10) * 18 * (1 - shake);
    const QPointF centre(width() / 2.0 + dx, height() / 2.0 - 30);
    // Grows from 0.6 to 1 with the entry, which takes the emoji from 72 to 120 px.
    const double scale = 0.6 + 0.4 * std::clamp(entry, 0.0, 1.0);

    const double glow = value(QStringLiteral("glow"));
    if (glow > 0) {
        QColor halo = QColor::fromRgba(m_effect.colour);
        // The halo swells and dies within one run of "glow": alpha 0 at the start, 0.35 at the
        // middle, 0 at the end. It replaces any alpha in the effect's colour.
        halo.setAlphaF(0.35 * std::sin(glow * std::numbers::pi));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(centre, 110 * scale, 110 * scale);
    }

    QFont big = font();
    big.setPixelSize(int(120 * scale));
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - 150, centre.y() - 90, 300, 180), Qt::AlignCenter,
               m_effect.emoji);

    QFont small = font();
    small.setPixelSize(26);
    const double rise = value(QStringLiteral("float"));
    if (m_runner->kind() == EffectRunner::Kind::kiss) {
        // Hearts rising from below the lips.
        p.setFont(small);
        for (int i = 0; i < 6; ++i) {
            // value() gives an empty string for an index past the end, so a shorter particle list
            // draws fewer hearts and does not fail.
            const QString heart = m_effect.particles.value(i % 2); // "❤️" and "💕"
            // Six columns 46 px apart, centred: from -115 to +115 px. The 13 taken off x below is
            // half of the 26 px font.
            const double x = centre.x() + (i - 2.5) * 46;
            // All start 90 px below the centre and climb 160, 190 or 220 px by column, ending 70,
            // 100 or 130 px above it.
            const double y = centre.y() + 90 - rise * (160 + 30 * (i % 3));
            p.setOpacity(opacity * (1 - rise * 0.7));
            p.drawText(QPointF(x - 13, y), heart);
        }
        // The loop left the painter at the hearts' fainter opacity; the caption and line below
        // need the overlay's own.
        p.setOpacity(opacity);
    } else if (m_runner->kind() == EffectRunner::Kind::custom) {
        p.setFont(small);
        // The particles are dealt out in turn, so with three of them points 0, 3, 6 and 9 show the
        // first. The test for an empty list also guards the modulo against a zero divisor.
        for (int i = 0; i < m_scatter.size() && !m_effect.particles.isEmpty(); ++i) {
            const QPointF at(m_scatter[i].x() * width(), m_scatter[i].y() * height() - rise * 40);
            p.drawText(at, m_effect.particles.at(i % m_effect.particles.size()));
        }
    }

    // The sender's line starts 100 px below the centre, or 140 px when a caption takes the first
    // row.
    qreal lineY = centre.y() + 100;
    if (!m_effect.caption.isEmpty()) {
        QFont caption = font();
        caption.setPixelSize(24);
        p.setFont(caption);
        p.setPen(QColor::fromRgba(m_effect.colour));
        p.drawText(QRectF(0, lineY, width(), 36), Qt::AlignCenter | Qt::TextSingleLine,
                   m_effect.caption);
        lineY += 40;
    }
    QFont text = font();
    text.setPixelSize(22);
    text.setBold(true);
    p.setFont(text);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, lineY, width(), 40), Qt::AlignCenter | Qt::TextSingleLine, m_line);
}

void ChatEffectOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // stop() ends the sequence without emitting finished, so the deletion connected to that signal
    // does not happen and has to be asked for here.
    m_runner->stop();
    hide();
    deleteLater();
}

bool ChatEffectOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base class returns false, so the screen still gets its own resize event.
    return QWidget::eventFilter(watched, event);
}

// ---- ParticleBurst ----

ParticleBurst *ParticleBurst::start(QWidget *screen, const QString &text)
{
    if (!screen)
        return nullptr;
    auto *burst = new ParticleBurst(screen, text);
    burst->show();
    burst->raise();
    return burst;
}

double ParticleBurst::fade(double t)
{
    // At t = 0.925 this gives 0.075 / 0.15 = 0.5. The max keeps a t above 1 from going negative.
    return t <= 0.85 ? 1.0 : std::max(0.0, (1.0 - t) / 0.15);
}

ParticleBurst::ParticleBurst(QWidget *screen, const QString &text)
    : QWidget(screen)
    , m_text(text)
{
    setObjectName(QStringLiteral("particleBurst"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(screen->rect());
    screen->installEventFilter(this);
    auto *random = QRandomGenerator::global();
    // Places are fractions of the widget, speeds 0.3 to 1 cycles per burst and sizes 18 to 36 px.
    // The random phase starts the particles at different points of their cycle.
    for (int i = 0; i < kCount; ++i)
        m_particles.append({random->generateDouble(), random->generateDouble(),
                            random->generateDouble() * 0.7 + 0.3,
                            random->generateDouble() * 18 + 18, random->generateDouble()});
    auto *run = new QVariantAnimation(this);
    run->setStartValue(0.0);
    run->setEndValue(1.0);
    run->setDuration(kDurationMs);
    connect(run, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toDouble()); });
    connect(run, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    run->start();
}

void ParticleBurst::setProgress(double t)
{
    m_t = t;
    update();
}

void ParticleBurst::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double f = fade(m_t);
    p.setPen(Qt::white);
    for (const Particle &pt : std::as_const(m_particles)) {
        // Position in the particle's cycle, wrapping from 1 back to 0. With speed 0.5 and phase
        // 0.8 it starts at 0.8 and wraps at t = 0.4.
        const double m = std::fmod(pt.speed * m_t + pt.phase, 1.0);
        // Brightness over the cycle: half at m = 0, full at 0.25, half at 0.5 and none from 0.75
        // on. The particle is therefore invisible when it wraps and jumps back down its 80 px
        // climb.
        const double l = std::clamp(std::abs(2 * m - 0.5), 0.0, 1.0);
        const double opacity = (1 - l) * f;
        if (opacity <= 0)
            continue;
        QFont font = p.font();
        font.setPixelSize(std::max(1, int(pt.size * (0.5 * m + 0.5))));
        p.setFont(font);
        p.setOpacity(opacity * 0.8);
        p.drawText(QPointF(pt.x * width(), pt.y * height() - 80 * m), m_text);
    }
}

bool ParticleBurst::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
