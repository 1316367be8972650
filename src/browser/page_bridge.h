// The calls between the program and its web page. The page hands each run an object with the
// xterm.js screen and the keys typed into it (web/page.js); these calls are its only way in.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelo::page {

// Hands a frame's bytes to xterm.js, which parses them after this call returns.
void writeToScreen(std::string_view bytes);
// Moves up to `capacity` bytes of typed keys into `buffer`; the number moved.
std::size_t takeKeyBytes(char* buffer, std::size_t capacity);
// Suspends the run (the browser goes on) until key bytes are there, or until the timeout when
// it is not negative.
void waitForKeyBytes(int timeoutMilliseconds);
// Drops the key bytes typed so far.
void discardKeyBytes();
// Suspends the run for a while; keys typed meanwhile are kept.
void sleep(int milliseconds);
// Tells the page that the run ended with `status`. The run then returns from main rather than
// exiting: an exit unwinds the instance by a throw, which a run resumed from a key wait turns
// into a rejected promise nobody can handle.
void reportRunEnd(int status);

}  // namespace tarvelo::page
