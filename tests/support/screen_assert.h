// The GoogleTest form of a screen stated as text (see screen_rows.h):
//   EXPECT_TRUE(screenShows(session.screen(), R"( 4|Answer? 12 )"));
// works on anything captureOf() takes: the pty harness's Emulator, a TextScreen, a capture.
//   EXPECT_TRUE(eventuallyShows(session, R"( 4|Answer? 12 )"));
// waits (PtySession::waitUntil) until the session's screen shows the rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/screen_rows.h"

namespace tarvelo::testing {

inline const ScreenCapture& captureOf(const ScreenCapture& capture) { return capture; }

template <class Screen>
::testing::AssertionResult screenShows(const Screen& screen, std::string_view expected,
                                       const ColourLegend& legend = {}) {
  const std::string mismatch = screenMismatch(captureOf(screen), expected, legend);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << mismatch;
}

// The screen against its recording (screen_rows.h, recordingMismatch):
//   EXPECT_TRUE(matchesRecording(session.screen(), "title", kLegend, {1, 24}));
template <class Screen>
::testing::AssertionResult matchesRecording(const Screen& screen, std::string_view name,
                                            const ColourLegend& legend = {}, RowSpan span = {}) {
  const std::string mismatch = recordingMismatch(captureOf(screen), name, legend, span);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << mismatch;
}

template <class Session>
::testing::AssertionResult eventuallyShows(Session& session, std::string_view expected,
                                           const ColourLegend& legend = {}) {
  std::string mismatch;
  const bool shown = session.waitUntil([&] {
    mismatch = screenMismatch(captureOf(session.screen()), expected, legend);
    return mismatch.empty();
  });
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << mismatch;
}

}  // namespace tarvelo::testing
