// The calls between the program and its web page. The page hands each run an object for the view
// it shows (web/page.js): the xterm.js screen and the keys typed into it, or the plain view's
// lines and the answers sent from it. These calls are its only way in.
//
// The numbers they pass are the values of the enums and attribute bits below; bridge.js, written
// at build time from them (web/page_bridge_names.cpp), names them for the page as PageBridge.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/key_source.h"
#include "screen/text_attribute.h"

namespace tarvelo::page {

constexpr int codeOf(LineKind kind) { return static_cast<int>(kind); }
constexpr int codeOf(Verdict verdict) { return static_cast<int>(verdict); }

// True when the page shows the plain view: the run writes and reads plain lines.
bool plainTextWanted();
// Hands bytes to the view: a frame for xterm.js, which parses it after this call returns, or
// plain text with CR LF line ends.
void writeToScreen(std::string_view bytes);
// The plain view's emphasis for the text written from here on: its attribute byte.
void markAttribute(TextAttribute attribute);
// The plain view's answer controls for the line asked for next.
void offerLine(LineKind kind);
// Either view: statement `number` of `count` is asked next (each time it is asked).
void statementAsked(int number, int count);
// Either view: the verdict's line has been written.
void verdictShown(Verdict verdict);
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
