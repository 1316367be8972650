/* The least a program can do to produce a given transcript: read its input to the end, then write
 * the fixed bytes in one go. Built once per transcript. */
#include <unistd.h>

#include TRANSCRIPT_HEADER

int main(void) {
  char buffer[4096];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  size_t done = 0;
  const size_t size = sizeof kTranscript - 1; /* the array ends in a zero byte of its own */
  while (done < size) {
    const ssize_t n = write(1, kTranscript + done, size - done);
    if (n <= 0) return 1;
    done += (size_t)n;
  }
  return 0;
}
