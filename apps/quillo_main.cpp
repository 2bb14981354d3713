// quillo: the messenger with its window. Everything between start and end is RunMessenger's.
#include <QApplication>

#include "apps/session_factories.h"
#include "platform/main_loop.h"
#include "ui/app/messenger_start.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return quillo::ui::RunMessenger(quillo::platform::DefaultLoop(),
                                    quillo::RegisterSessionFactories);
}
