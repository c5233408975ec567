/*
 * Answers help questions from a fixed table, without any network call. voiceAssistantAnswer() logs
 * the question and passes it to helpAnswerFor(), which lower-cases it and tries the rules from top
 * to bottom. The first keyword found settles the answer, so the order of the table is part of its
 * behaviour.
 */
#include "state/web/assistant_answers.h"

#include "base/log.h"

#include <QList>
#include <QStringList>

namespace {

// The keywords are alternatives: any one of them is enough to choose the answer.
struct Rule
{
    // Must be in lower case, since only the question is lowered; a keyword with a capital would
    // never match. Accents count as well: "sesion" does not match "sesión".
    QStringList keywords;
    QString answer;
};

// Narrow rules must stand before broader ones. "Registrar canal #micanal" contains both "registrar
// canal" and "registrar", and gets the channel answer only because that rule comes first. In the
// same way "identificar operador" gets the answer on identifying, not the one on operators.
const QList<Rule> &rules()
{
    // Built on the first call and then kept for the rest of the run, so the reference handed out
    // stays valid.
    static const QList<Rule> table{
        {{QStringLiteral("registrar canal"), QStringLiteral("register channel")},
         QStringLiteral("Para registrar un canal, primero debes ser operador del canal. Luego usa: "
                        "/msg ChanServ REGISTER seguido del nombre del canal. Por ejemplo: /msg "
                        "ChanServ REGISTER #micanal")},
        {{QStringLiteral("registrar"), QStringLiteral("register")},
         QStringLiteral("Para registrar una cuenta en Parlanet, usa el comando: /msg NickServ "
                        "REGISTER seguido de tu contraseña y email. Por ejemplo: /msg NickServ "
                        "REGISTER tuClaveXk45 tucorreo@ejemplo.com")},
        {{QStringLiteral("identificar"), QStringLiteral("login"), QStringLiteral("iniciar sesión")},
         QStringLiteral("Para identificarte, usa: /msg NickServ IDENTIFY seguido de tu contraseña. "
                        "Por ejemplo: /msg NickServ IDENTIFY tuClaveXk45")},
        {{QStringLiteral("contraseña"), QStringLiteral("password"),
          QStringLiteral("cambiar contraseña")},
         QStringLiteral("Para cambiar tu contraseña, usa: /msg NickServ SET PASSWORD seguido de tu "
                        "nueva contraseña. Debes estar identificado primero.")},
        {{QStringLiteral("info"), QStringLiteral("información")},
         QStringLiteral(
             "Para ver información de un nick, usa: /msg NickServ INFO seguido del nick. "
             "Por ejemplo: /msg NickServ INFO nombreUsuario")},
        {{QStringLiteral("operador"), QStringLiteral("op"), QStringLiteral("dar op")},
         QStringLiteral("Para dar operador a un usuario en un canal, usa: /msg ChanServ OP seguido "
                        "del canal y el nick. Por ejemplo: /msg ChanServ OP #micanal "
                        "nombreUsuario")},
        {{QStringLiteral("memo")},
         QStringLiteral("Para enviar un memo, usa: /msg MemoServ SEND seguido del nick y el "
                        "mensaje. Para leer memos: /msg MemoServ READ")},
        {{QStringLiteral("host"), QStringLiteral("hostname")},
         QStringLiteral("Para cambiar tu hostname, usa: /msg HostServ SET seguido del hostname "
                        "deseado. Debes estar identificado.")},
        {{QStringLiteral("radio")},
         QStringLiteral(
             "Parlanet tiene la estación Vexaria Radio. Puedes escucharla desde el panel "
             "de radio en la aplicación, en el canal #VexariaRadio.")},
        {{QStringLiteral("video"), QStringLiteral("videollamada")},
         QStringLiteral("Las videollamadas están disponibles para usuarios que hayan verificado su "
                        "email o tengan más de 7 días registrados. Puedes iniciar una videollamada "
                        "desde el menú del canal.")},
    };
    return table;
}

} // namespace

QString helpAnswerFor(const QString &question)
{
    const QString q = question.toLower();
    for (const Rule &rule : rules()) {
        for (const QString &keyword : rule.keywords) {
            // A plain substring test. "¿Cómo envío un MEMO?" becomes "¿cómo envío un memo?",
            // passes the earlier rules without a match and stops at "memo".
            if (q.contains(keyword))
                return rule.answer;
        }
    }
    // An empty question ends here too, as it contains none of the keywords.
    return QStringLiteral("Lo siento, no tengo información específica sobre esa pregunta. Puedes "
                          "consultar la documentación de Parlanet o preguntar en el canal "
                          "#parlanet. Si tienes una API key de OpenAI configurada, podré darte "
                          "respuestas más detalladas.");
}

QString voiceAssistantAnswer(const QString &question)
{
    TLOG(QStringLiteral("🤖 [VoiceAssistant] Obteniendo respuesta para: \"%1\"").arg(question));
    return helpAnswerFor(question);
}
