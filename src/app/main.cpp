#include "base/log.h"
#include "models/app_defaults.h"
#include "models/network_config.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tertulix"));
    QApplication::setOrganizationName(QStringLiteral("Tertulix"));
    QApplication::setApplicationVersion(QStringLiteral("8.1.4"));

    const NetworkConfig &network = NetworkConfig::current();
    TLOG(QStringLiteral("🚀 [Main] Tertulix %1 · servidor %2")
             .arg(QApplication::applicationVersion(), network.primaryServer));

    // The login screen takes this window over; until then it only says what it is.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tertulix"));
    auto *label = new QLabel(QStringLiteral("Tertulix — cliente de chat de Parlanet"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(960, 640);
    window.show();
    return app.exec();
}
