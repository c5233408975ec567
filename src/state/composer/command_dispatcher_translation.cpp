// The translator's commands: /t, /traducir, /tradstatus, /tradtest and /tradeclear.
#include "state/composer/command_dispatcher.h"

#include "services/web/message_translator.h"
#include "state/chat/chat_view_state.h"
#include "state/composer/composer_actions.h"
#include "state/messages/auto_translation.h"

#include <QPointer>
#include <algorithm>

// Returns true once one of the five words is claimed, even if the handler then only shows a usage
// toast; false leaves the word to the caller. The match is exact, so the word must arrive in lower
// case and without its slash.
bool CommandDispatcher::handleTranslatorCommand(const QString &word, const QString &text,
                                                const QStringList &a)
{
    static const QStringList words{QStringLiteral("traducir"), QStringLiteral("tradstatus"),
                                   QStringLiteral("tradtest"), QStringLiteral("tradeclear"),
                                   QStringLiteral("t")};
    // The handlers below use translator and channels without testing them again, so this guard is
    // their precondition. The display may be null, and clearTranslatorCache tests it itself.
    if (!words.contains(word) || !m_translation.translator || !m_translation.channels)
        return false;
    if (word == QLatin1String("traducir"))
        setAutoTranslate(a);
    else if (word == QLatin1String("tradstatus"))
        showTranslatorStatus();
    else if (word == QLatin1String("tradtest"))
        testTranslation(a);
    else if (word == QLatin1String("tradeclear"))
        clearTranslatorCache();
    else
        translateAndSend(text);
    return true;
}

void CommandDispatcher::translateAndSend(const QString &input)
{
    // Splitting keeps empty parts, so joining restores the blanks inside the text: "/t hola
    // mundo" gives "t", "hola", "", "mundo", and the text is "hola  mundo". A bare "/t" followed
    // by blanks trims to one word and gets the usage toast.
    const QStringList words = input.mid(1).trimmed().split(u' ');
    if (words.size() < 2)
        return toast(QStringLiteral("Uso: /t <texto> - Traduce al inglés y envía"));
    const QString text = words.mid(1).join(u' ').trimmed();
    if (text.isEmpty())
        return toast(QStringLiteral("[Traductor] No hay texto para traducir"));
    const std::optional<QString> target = m_host.currentTarget();
    if (!target)
        return toast(QStringLiteral("[Traductor] Selecciona un canal o privado"));
    // Sent where the command was typed, whatever is open when the answer comes.
    const QString to = *target;
    // The answer can come after this dispatcher is destroyed. The QPointer is null by then, so the
    // callback tests it before touching any member; the target and the input are captured by value
    // for the same delay.
    const QPointer<CommandDispatcher> self(this);
    m_translation.translator->translateToEnglish(
        text, this, [self, to, input](std::optional<QString> translation, bool failed) {
            if (!self)
                return;
            // An empty translation counts as a failure like a missing one, so no blank message
            // goes out. The failed flag only picks the wording of the toast.
            if (!translation || translation->isEmpty()) {
                // The command as typed goes back, so Enter tries again.
                self->m_host.giveBackText(to, input.trimmed());
                return self->toast(
                    failed ? QStringLiteral("[Traductor] No se pudo traducir: el servicio de "
                                            "traducción no responde. Tu texto sigue en el "
                                            "cuadro de mensaje.")
                           : QStringLiteral("[Traductor] No se pudo traducir. Tu texto sigue "
                                            "en el cuadro de mensaje."),
                    kResultMs);
            }
            // The first character picks the sender: "#ayuda" goes out as a channel message, "ana"
            // as a private one.
            if (to.startsWith(u'#'))
                self->m_actions.sendChannelMessage(to, *translation);
            else
                self->m_actions.sendPrivateMessage(to, *translation);
            self->toast(QStringLiteral("Enviado: ") + *translation);
        });
}

void CommandDispatcher::setAutoTranslate(const QStringList &a)
{
    // The setting is kept per channel, so a private chat is turned away here just like having no
    // chat open.
    const std::optional<QString> target = m_host.currentTarget();
    if (!target || !target->startsWith(u'#'))
        return toast(QStringLiteral(
            "[Traductor] Debes estar en un canal para activar/desactivar la traducción"));
    AutoTranslateChannels &channels = *m_translation.channels;
    // Without an argument the state flips; with one it is set, so repeating "/traducir on" leaves
    // it on. Only the first argument counts, in either case: "OFF" becomes "off" and disables. An
    // unknown word returns before anything changes.
    if (a.isEmpty()) {
        channels.toggle(*target);
    } else {
        const QString choice = a.first().toLower();
        static const QStringList on{QStringLiteral("on"), QStringLiteral("1"),
                                    QStringLiteral("si")};
        static const QStringList off{QStringLiteral("off"), QStringLiteral("0"),
                                     QStringLiteral("no")};
        if (on.contains(choice))
            channels.setEnabled(*target, true);
        else if (off.contains(choice))
            channels.setEnabled(*target, false);
        else
            return toast(QStringLiteral("[Traductor] Uso: /traducir [on|off]"));
    }
    // The state is read back from the channels object, so the same toast is right after a toggle
    // and after an explicit choice.
    toast(QStringLiteral("[Traductor] Traducción automática %1 en %2")
              .arg(channels.isEnabled(*target) ? QStringLiteral("ACTIVADA")
                                               : QStringLiteral("DESACTIVADA"),
                   *target));
}

void CommandDispatcher::showTranslatorStatus()
{
    TranslatorStatus status;
    const QSet<QString> &enabled = m_translation.channels->value();
    status.channels = QStringList(enabled.cbegin(), enabled.cend());
    // A QSet has no fixed order; sorting keeps the list the same from one call to the next.
    std::sort(status.channels.begin(), status.channels.end());
    status.currentTarget = m_host.currentTarget();
    status.cachedMessages = m_translation.translator->cacheSize();
    m_host.showTranslatorStatus(status);
}

// Shows the Spanish translation in a toast only: nothing is sent, and no open chat is needed.
void CommandDispatcher::testTranslation(const QStringList &a)
{
    if (a.isEmpty())
        return toast(QStringLiteral("Uso: /tradtest <texto>"));
    const QString text = a.join(u' ').trimmed();
    if (text.isEmpty())
        return;
    const QPointer<CommandDispatcher> self(this);
    // The callback ignores its second argument because one toast covers both a failed request and
    // a text that needed no translation.
    m_translation.translator->translateToSpanish(
        text, this,
        [self](std::optional<QString> translation, bool) {
            if (!self)
                return;
            if (!translation)
                return self->toast(QStringLiteral("[Test] No se pudo traducir o no es necesario"));
            self->m_host.showTitledToast(QStringLiteral("[Test] Traducido:"), *translation,
                                         kResultMs);
        },
        MessageTranslator::Priority::user);
}

void CommandDispatcher::clearTranslatorCache()
{
    // With a display set, the clearing is left to it; the translator's cache is cleared directly
    // only when there is none.
    if (m_translation.display)
        m_translation.display->clear();
    else
        m_translation.translator->clearCache();
    toast(QStringLiteral("Caché del traductor limpiado"));
}
