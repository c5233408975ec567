/*
 * Covers a screen with the notice of a kick, ban or expulsion: a falling stamp, a card with
 * channel and reason, and a countdown. An EffectRunner supplies the timing; its animation ticks
 * and count changes trigger repaints, and its finished signal hides and deletes the banner.
 * paintEvent reads the animation values, gets the rectangles from layout() and draws from the back
 * forwards. layout() and paintEvent build their fonts with the same helper, so measured and drawn
 * text agree.
 */
#include "ui/effects/kick_banner.h"

#include "ui/effects/effect_runner.h"
#include "ui/motion.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char *kBannerName = "kickBanner";

QFont sized(const QFont &base, int points, int weight = QFont::Normal, bool italic = false)
{
    QFont f = base;
    f.setPixelSize(points); // logical pixels
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

QColor withAlpha(QColor c, double alpha)
{
    // The clamp is relied on: the backdrop asks for 0.7 - f, which drops below 0 once the exit is
    // past 0.7.
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return c;
}

} // namespace

KickBanner::Style KickBanner::styleFor(const QString &kind)
{
    if (kind == QLatin1String("ban"))
        return {QStringLiteral("BANEADO"), QStringLiteral("🚫"), QColor(0xE5, 0x39, 0x35)};
    if (kind == QLatin1String("expulsion"))
        return {QStringLiteral("EXPULSADO"), QStringLiteral("⛔"), QColor(0xE6, 0x51, 0x00)};
    // Any other kind, an empty one included, is shown as a kick.
    return {QStringLiteral("KICKEADO"), QStringLiteral("👢"), QColor(0xFF, 0xB3, 0x00)};
}

KickBanner *KickBanner::current(QWidget *screen)
{
    return screen ? screen->findChild<KickBanner *>(QLatin1String(kBannerName),
                                                    Qt::FindDirectChildrenOnly)
                  : nullptr;
}

KickBanner *KickBanner::show(QWidget *screen, const QString &channel, const QString &reason,
                             const QString &kind)
{
    if (!screen)
        return nullptr;
    // A new kick replaces the banner on screen at once, without its fade.
    if (KickBanner *old = current(screen)) {
        // Stopped so that the old sequence takes no further step while the banner waits to be
        // deleted.
        old->m_runner->stop();
        old->hide();
        // Deletion comes later, from the event loop; without its name the old banner is no longer
        // found by current().
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto *banner = new KickBanner(screen, channel, reason, kind);
    banner->QWidget::show();
    banner->raise();
    banner->m_runner->start();
    return banner;
}

KickBanner::KickBanner(QWidget *screen, const QString &channel, const QString &reason,
                       const QString &kind)
    : QWidget(screen)
    , m_channel(channel)
    , m_reason(reason.trimmed())
    , m_style(styleFor(kind))
    , m_runner(new EffectRunner(EffectRunner::Kind::kickBan, false, this))
{
    setObjectName(QLatin1String(kBannerName));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(m_style.word + QStringLiteral(": Has sido expulsado de ") + channel +
                      (m_reason.isEmpty() ? QString() : QStringLiteral(" (") + m_reason + u')'));
    setToolTip(QStringLiteral("Toca para cerrar antes"));
    setCursor(Qt::PointingHandCursor);
    setGeometry(screen->rect());
    screen->installEventFilter(this);
    m_runner->setCountdownFrom(10);
    // Whichever animation moves, the whole banner is repainted, since one frame mixes several of
    // their values.
    for (const QString &name : m_runner->animationNames())
        connect(m_runner->animation(name), &QVariantAnimation::valueChanged, this,
                qOverload<>(&QWidget::update));
    connect(m_runner, &EffectRunner::countdownChanged, this, [this](int remaining) {
        m_countdown = remaining;
        update();
    });
    connect(m_runner, &EffectRunner::finished, this, [this] {
        hide();
        deleteLater();
    });
}

double KickBanner::value(const QString &animation) const
{
    const QVariantAnimation *a = m_runner->animation(animation);
    if (!a)
        return 0;
    // With motion off the stamp is in place from the first frame, without shake or flash. "exit"
    // turns to 1 as soon as the runner is closing, by a click or by the count reaching 0, and the
    // next repaint then draws the banner fully transparent.
    if (UiMotion::animationsOff())
        return animation == u"entry" ? 1.0
                                     : (animation == u"exit" && m_runner->isClosing() ? 1.0 : 0.0);
    return a->currentValue().toDouble();
}

namespace {

struct BannerFonts
{
    QFont emoji, word, lead, chan, why, caption, number, hint;
};

BannerFonts bannerFonts(const QFont &base)
{
    // Filled by position, so the order must match the fields of BannerFonts.
    BannerFonts f{sized(base, 140),
                  sized(base, 36, 900),
                  sized(base, 16),
                  sized(base, 22, QFont::Bold),
                  sized(base, 14, QFont::Normal, true),
                  sized(base, 14),
                  sized(base, 36, 900),
                  sized(base, 12)};
    f.word.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    return f;
}

int reasonHeight(const BannerFonts &f, const QString &reason, int width)
{
    if (reason.isEmpty())
        return 0;
    // Repeats the widths used in painting: 48 for the card's side margins, 40 for the box's, 20
    // for the text's. In a 400 px window the text wraps at 292 px both here and in paintEvent; a
    // change to one needs the same in the other, or the height no longer fits the wrapping.
    const int inner = width - 48 - 40;
    return QFontMetrics(f.why)
               .boundingRect(QRect(0, 0, inner - 20, 1000), Qt::AlignCenter | Qt::TextWordWrap,
                             reason)
               .height() +
           24;
}

} // namespace

// Works from the bottom up: hint, circle and caption first, then the card above them, then the
// stamp in what is left. `rise` runs from 0 to 1 and moves the card alone.
KickBanner::Layout KickBanner::layout(double rise) const
{
    const BannerFonts f = bannerFonts(font());
    Layout out;
    // The countdown, 40 px above the bottom.
    const QFontMetrics hint(f.hint), caption(f.caption);
    const double hintY = height() - 40 - hint.height();
    // A circle 76 px across, 8 px above the hint and centred. The caption sits 8 px above it, and
    // out.countdown spans all three.
    out.circle = QRectF(width() / 2.0 - 38, hintY - 8 - 76, 76, 76);
    out.countdown = QRectF(0, out.circle.top() - 8 - caption.height(), width(),
                           hintY + hint.height() - (out.circle.top() - 8 - caption.height()));
    // The card just above the countdown, rising while it fades.
    out.reasonHeight = reasonHeight(f, m_reason, width());
    // The 44 is 16 above the lead, 4 between the two lines and 24 below the text. The reason's
    // height already includes the 8 px gap above its box.
    const int cardH =
        QFontMetrics(f.lead).height() + QFontMetrics(f.chan).height() + out.reasonHeight + 44;
    const double cardBottom = out.countdown.top() - 16 - 40 * rise;
    out.card = QRectF(24, cardBottom - cardH, width() - 48, cardH);
    // The stamp rests 60 px below the top (it falls to 40 px above its base of 100); where the
    // window is too short for it above the card it moves up and shrinks, so that it never
    // covers the card or the count.
    const QFontMetrics em(f.emoji), wm(f.word);
    const double boxW =
        std::max(em.horizontalAdvance(m_style.emoji), wm.horizontalAdvance(m_style.word)) + 60;
    const double boxH = em.height() + wm.height() + 30;
    // Measured against the card at rest, so the stamp keeps its place while the card rises.
    const double limit = out.countdown.top() - 16 - cardH - 12;
    // Say boxH is 250. With limit 400 the top is 60 at full scale; with 280 it moves up to 30,
    // still at full scale; with 200 it stops at 12 and the scale becomes 188 / 250 = 0.75.
    const double top = std::min(60.0, std::max(12.0, limit - boxH));
    out.stampScale = std::clamp((limit - top) / boxH, 0.3, 1.0);
    out.stamp = QRectF(width() / 2.0 - boxW * out.stampScale / 2, top, boxW * out.stampScale,
                       boxH * out.stampScale);
    return out;
}

void KickBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = value(QStringLiteral("entry"));
    const double s = value(QStringLiteral("emphasis"));
    const double f = value(QStringLiteral("exit"));
    const double l = value(QStringLiteral("flash"));
    const QColor kc = m_style.colour;
    const BannerFonts fonts = bannerFonts(font());

    // The backdrop is gone when the exit reaches 0.7, ahead of the card and stamp. It is filled
    // before the shake's translate, so the shake does not uncover the window's edges.
    p.fillRect(rect(), withAlpha(Qt::black, 0.7 - f));
    // The lower bound matters: at l = 0, before the flash has started, the formula would give its
    // strongest tint, 0.3.
    if (l > 0 && l < 1)
        p.fillRect(rect(), withAlpha(kc, (1 - l) * 0.3));

    // Here too 0 must be left out, as the cosine is 1 there and would hold everything 10 px low
    // until the shake began. Sideways it makes four swings, up and down three, both dying away.
    if (s > 0 && s < 1) {
        const double pi = std::numbers::pi;
        p.translate(25 * std::sin(8 * pi * s) * (1 - s), 10 * std::cos(6 * pi * s) * (1 - s));
    }
    const double shown = 1 - f;
    // The card rises 40 px while it fades.
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    // The same eased value moves the card, while the fade uses the plain `f`.
    const double c = easeOut.valueForProgress(std::clamp(f, 0.0, 1.0));
    const Layout at = layout(c);

    // The stamp falls from above the window, overshoots a little and settles upright.
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    elastic.setAmplitude(1.0);
    const double e = elastic.valueForProgress(std::clamp(d, 0.0, 1.0));
    {
        p.save();
        p.setOpacity(shown);
        const QFontMetrics em(fonts.emoji), wm(fonts.word);
        const double k = at.stampScale;
        // Back to the unscaled size: the painter is scaled by k below, and the fonts are measured
        // at full size.
        const double boxW = at.stamp.width() / k, boxH = at.stamp.height() / k;
        // Comes to 360 * (e - 1) from the resting place: 360 px above it at e = 0, on it at e = 1,
        // and 36 px below when the curve overshoots to 1.1.
        const QPointF centre(at.stamp.center().x(), at.stamp.center().y() + 40 + 360 * e - 400);
        p.translate(centre);
        // The tilt follows the fall: -0.8 rad, about -46 degrees, at the start, upright at e = 1
        // and slightly past it during the overshoot.
        p.rotate((0.8 * e - 0.8) * 180 / std::numbers::pi);
        p.scale(k, k);
        const QRectF box(-boxW / 2.0, -boxH / 2.0, boxW, boxH);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::black, 0.4));
        p.drawRoundedRect(box.translated(0, 8), 20, 20);
        p.setBrush(withAlpha(kc, 0.25));
        p.setPen(QPen(withAlpha(kc, 0.8), 2));
        p.drawRoundedRect(box, 20, 20);
        p.setFont(fonts.emoji);
        p.setPen(Qt::white);
        p.drawText(QRectF(box.left(), box.top() + 10, box.width(), em.height()), Qt::AlignCenter,
                   m_style.emoji);
        p.setFont(fonts.word);
        const QRectF wordRect(box.left(), box.top() + 10 + em.height(), box.width(), wm.height());
        p.setPen(withAlpha(kc, 0.35)); // the glow
        // Four faint copies, 2 px off on each side, lie under the solid word and read as a halo.
        for (const QPointF off : {QPointF(-2, 0), QPointF(2, 0), QPointF(0, -2), QPointF(0, 2)})
            p.drawText(wordRect.translated(off), Qt::AlignCenter, m_style.word);
        p.setPen(kc);
        p.drawText(wordRect, Qt::AlignCenter, m_style.word);
        p.restore();
    }

    // restore() brought back the opacity from before the stamp, so the fade has to be set again.
    // The shake's translation was made before save() and still applies.
    p.setOpacity(shown);
    const QRectF card = at.card;
    p.setPen(QPen(withAlpha(kc, 0.5), 1.5));
    p.setBrush(withAlpha(QColor(10, 10, 10), 0.87));
    p.drawRoundedRect(card, 16, 16);
    double y = card.top() + 16;
    p.setFont(fonts.lead);
    p.setPen(withAlpha(Qt::white, 0.8));
    p.drawText(QRectF(card.left(), y, card.width(), QFontMetrics(fonts.lead).height()),
               Qt::AlignCenter, QStringLiteral("Has sido expulsado de"));
    y += QFontMetrics(fonts.lead).height() + 4;
    p.setFont(fonts.chan);
    p.setPen(Qt::white);
    p.drawText(QRectF(card.left(), y, card.width(), QFontMetrics(fonts.chan).height()),
               Qt::AlignCenter, m_channel);
    y += QFontMetrics(fonts.chan).height() + 8;
    if (!m_reason.isEmpty()) {
        // Box height is the text's height plus 16: reasonHeight() adds 24, and 8 of that is the
        // gap above the box.
        const QRectF whyBox(card.left() + 20, y, card.width() - 40, at.reasonHeight - 8);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kc, 0.15));
        p.drawRoundedRect(whyBox, 8, 8);
        p.setFont(fonts.why);
        p.setPen(Qt::white);
        p.drawText(whyBox.adjusted(10, 4, -10, -4), Qt::AlignCenter | Qt::TextWordWrap, m_reason);
    }

    const QFontMetrics capM(fonts.caption), hintM(fonts.hint);
    p.setFont(fonts.caption);
    p.setPen(withAlpha(Qt::white, 0.6));
    p.drawText(QRectF(0, at.countdown.top(), width(), capM.height()), Qt::AlignCenter,
               QStringLiteral("Reconexión en"));
    p.setPen(QPen(kc, 3));
    p.setBrush(withAlpha(Qt::black, 0.6));
    p.drawEllipse(at.circle);
    p.setFont(fonts.number);
    p.setPen(kc);
    p.drawText(at.circle, Qt::AlignCenter, QString::number(m_countdown));
    p.setFont(fonts.hint);
    p.setPen(withAlpha(Qt::white, 0.4));
    // Placed from the bottom of the countdown area, which layout() ends at the hint's lower edge.
    p.drawText(QRectF(0, at.countdown.bottom() - hintM.height(), width(), hintM.height()),
               Qt::AlignCenter, QStringLiteral("Toca para cerrar antes"));
}

void KickBanner::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Unlike a stop, this plays the exit, and the finished signal then removes the banner. Further
    // clicks during the exit change nothing, as close() acts once.
    m_runner->close();
}

bool KickBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
