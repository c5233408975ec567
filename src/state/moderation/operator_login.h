#pragma once

#include "state/moderation/operator_feedback.h"

class IRCService;

// "Autenticarse" of the OPER dialog: both fields trimmed and required; OPER goes out with
// them, or the dialog stays open with the reason.
OperatorOutcome submitOperatorLogin(IRCService &irc, const QString &nick, const QString &password);
