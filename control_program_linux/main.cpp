#include "foundation/Brand.h"
#include "foundation/EngineAdminCallback.h"
#include "foundation/GuiLog.h"
#include "foundation/MyTranslator.h"
#include "foundation/OrvelqvLibSingleton.h"
#include "foundation/Resources.h"

#include <QApplication>

// A bare start until the full start-up sequence lands: bind and initialise the
// engine, and end cleanly.
int main(int argc, char** argv) {
    initOrvelctlResources();
    Brand::init(false, nullptr);
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    if (!engine->initialize()) {
        GuiLog::Log(GuiLog::fatal) << "main: the device engine cannot be loaded";
        return 1;
    }
    const bool initialised = engine->OqvInitialize(&engineAdminCallback);
    int result = 1;
    if (initialised) {
        QApplication app(argc, argv);
        MyTranslator translator;
        QApplication::installTranslator(&translator);
        result = 0;
    }
    engine->OqvUninitialize();
    engine->shutdown();
    OrvelqvLibSingleton::releaseInstance();
    return result;
}
