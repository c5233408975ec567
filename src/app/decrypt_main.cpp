// Reads a conversation saved encrypted (.enc) and prints its text. The key is read from the
// terminal without echo; it never appears on the command line or in a log.
#include "state/export/conversation_export.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::string readKey()
{
    std::fprintf(stderr, "Clave: ");
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios silent = old;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string key;
    std::getline(std::cin, key);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return key;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr,
                     "Uso: tertulix-decrypt ARCHIVO.enc  (la clave se pide por terminal)\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "No se pudo leer el archivo\n");
        return 1;
    }
    const QByteArray data = file.read(256 * 1024 * 1024);
    const std::string key = readKey();
    const auto plain = ConversationExport::decrypt(data, QString::fromStdString(key));
    if (!plain) {
        std::fprintf(stderr, "Clave incorrecta o archivo dañado\n");
        return 1;
    }
    std::fwrite(plain->constData(), 1, size_t(plain->size()), stdout);
    return 0;
}
