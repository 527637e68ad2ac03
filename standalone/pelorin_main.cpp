// The program's one application object; the framework's WinMain runs it.
#include "standalone/pelorin_app.h"

namespace {
CPelorinApp theApp;
}
