#include "winkit/application.h"

namespace winkit {
namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::Current() {
    return g_application;
}

int RunProgram(HINSTANCE instance) {
    Application* app = Application::Current();
    if (app == nullptr)
        return 1;
    app->AttachModule(instance);
    // A program does all its work inside InitInstance (runs its main dialog modally, or
    // makes its one pass): no message pump follows.
    app->InitInstance();
    return app->ExitInstance();
}

}  // namespace winkit
