#include "browser/page_bridge.h"

#include <emscripten.h>

namespace tarvelo::page {
namespace {

// Module.page is the object web/page.js gives this run.
EM_JS(void, jsWriteToScreen, (const char* data, std::size_t length),
      { Module.page.write(HEAPU8.slice(data, data + length)); });

EM_JS(int, jsPlainTextWanted, (), { return Module.page.plain ? 1 : 0; });

EM_JS(void, jsMarkAttribute, (int attribute), { Module.page.markAttribute(attribute); });

EM_JS(void, jsOfferLine, (int kind), { Module.page.offerLine(kind); });

EM_JS(void, jsStatementAsked, (int number, int count),
      { Module.page.statementAsked(number, count); });

EM_JS(void, jsVerdictShown, (int verdict), { Module.page.verdictShown(verdict); });

EM_JS(std::size_t, jsTakeKeyBytes, (char* buffer, std::size_t capacity), {
  const bytes = Module.page.takeKeys(capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_ASYNC_JS(void, jsWaitForKeyBytes, (int timeoutMilliseconds),
            { await Module.page.waitForKeys(timeoutMilliseconds); });

EM_JS(void, jsDiscardKeyBytes, (), { Module.page.discardKeys(); });

EM_JS(void, jsReportRunEnd, (int status), { Module.onExit(status); });

}  // namespace

bool plainTextWanted() { return jsPlainTextWanted() != 0; }

void markAttribute(TextAttribute attribute) { jsMarkAttribute(attribute); }

void offerLine(LineKind kind) { jsOfferLine(codeOf(kind)); }

void statementAsked(int number, int count) { jsStatementAsked(number, count); }

void verdictShown(Verdict verdict) { jsVerdictShown(codeOf(verdict)); }

void writeToScreen(std::string_view bytes) { jsWriteToScreen(bytes.data(), bytes.size()); }

std::size_t takeKeyBytes(char* buffer, std::size_t capacity) {
  return jsTakeKeyBytes(buffer, capacity);
}

void waitForKeyBytes(int timeoutMilliseconds) { jsWaitForKeyBytes(timeoutMilliseconds); }

void discardKeyBytes() { jsDiscardKeyBytes(); }

void sleep(int milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds)); }

void reportRunEnd(int status) { jsReportRunEnd(status); }

}  // namespace tarvelo::page
