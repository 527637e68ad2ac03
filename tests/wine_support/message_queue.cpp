/*
 * Drains the calling thread's queue with PeekMessage, turning key messages into character messages
 * before dispatching each.
 */
#include "tests/wine_support/message_queue.h"

#include <windows.h>

namespace vx::test {

void DispatchQueued() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace vx::test
