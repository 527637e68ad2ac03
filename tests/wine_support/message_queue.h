#pragma once
// The calling thread's message queue, run until it is empty: the condition a test
// waits on after it drove a window of its own thread with sent messages.

namespace vx::test {

// Dispatches every message queued for this thread, paints and due timers included,
// and returns when none is left (which also lets the platform put what was painted on
// the screen).
void DispatchQueued();

}  // namespace vx::test
