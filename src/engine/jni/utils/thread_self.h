#pragma once

#include <thread>

// An owner that ends while running on one of the threads it would wait for (an object destroyed
// from a callback on its own thread) cannot join that thread. Detaches the thread when it is the
// calling one and returns true; returns false, leaving it as it was, otherwise.
bool detach_if_current(std::thread& thread);
