/*
 * Sends one OPER line from the dialog's two texts; a blank field or an unsent line keeps the
 * dialog open, and the success notice means sent, not accepted.
 */
#include "state/moderation/operator_login.h"

#include "services/irc/irc_service.h"

OperatorOutcome submitOperatorLogin(IRCService &irc, const QString &nick, const QString &password)
{
    if (nick.trimmed().isEmpty() || password.trimmed().isEmpty())
        return {false, {QStringLiteral("Por favor ingresa un nick y contraseña válidos"), 2000}};
    if (!irc.sendOper(nick, password))
        return {false, OperatorTexts::notSent(QStringLiteral("OPER"))};
    return {true,
            {QStringLiteral("Intentando autenticarse como operador IRC..."), 2000,
             OperatorNotice::Look::operatorOrange}};
}
